// Line-junction CLFs by the wave approach, held to the closed forms of plates joined at a line:
// a plate that continues straight across the line transmits everything, and a right-angled
// corner of identical plates (stiff in-plane, so the line only rotates at low frequencies)
// transmits cos^2(psi)/2 of a bending wave arriving at psi from the normal.
//
// Continuous plate: tau = 1 at every angle, so the diffuse-field average
//   tau_bar = integral over 0..pi/2 of tau cos(psi) dpsi = 1 and eta = c_g L / (pi w A)
// (Lyon & DeJong, "Theory and Application of SEA", 1995, ch. 12; Cremer, Heckl & Petersson,
// "Structure-Borne Sound", 3rd ed. 2005, ch. 5).
// Corner of identical plates with the line held in place: normal incidence transmits one half
// (Cremer, Heckl & Petersson, ch. 5, the pinned corner), oblique incidence cos^2(psi)/2, whose
// diffuse average is 1/3. The derivation with near fields: in each plate
// w = e^{j mu x} + r e^{-j mu x} + a e^{-muE x} (incident plate), t e^{-j mu x} + b e^{-muE x}
// (other plate), w(0) = 0 in both, equal moments and opposite slopes at the line give
// t = -j mu / (muE - j mu), so tau = mu^2 / (mu^2 + muE^2) = cos^2 psi / 2.
#include "CalculatorTestSupport.h"

#include "modify/CCalcLineJctClf.h"

#include "model/CASEAModelData.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <random>

using namespace ModifyTest;

namespace {

/// A uniform plate: D = E h^3 / (12 (1 - nu^2)), K = E h / (1 - nu^2).
CCalcLineJctClf::Plate UniformPlate(double h, double E, double rho, double nu, double omega, double phi)
{
    CCalcLineJctClf::Plate p;
    p.m = rho * h;
    p.D = E * h * h * h / (12.0 * (1.0 - nu * nu));
    p.K = E * h / (1.0 - nu * nu);
    p.nu = p.nuK = nu;
    p.kB = BendingWaveNumber(omega, p.m, p.D);
    p.phi = phi;
    return p;
}

CCalcLineJctClf::Plate SteelPlate(double h, double omega, double phi)
{
    return UniformPlate(h, kSteelE, kSteelRho, 0.3, omega, phi);
}

double Corner(double psi)
{
    return 0.5 * std::cos(psi) * std::cos(psi);
}

} // namespace

TEST(LineJctClfWave, TransmissionAtOneAngleMatchesTheClosedForms)
{
    const double omega = kTwoPi * 250.0;
    std::vector<double> tau;
    for (double psiDeg : {0.5, 15.0, 30.0, 45.0, 60.0, 75.0, 85.0}) {
        const double psi = psiDeg * kPi / 180.0;
        const double theta = kPi / 2 - psi; // from the junction line
        SCOPED_TRACE(testing::Message() << "psi=" << psiDeg);
        // In line: a continuous plate.
        CCalcLineJctClf::TauAtAngle({SteelPlate(0.001, omega, 0.0), SteelPlate(0.001, omega, kPi)}, 0, theta, omega,
                                    tau);
        EXPECT_NEAR(tau[1], 1.0, 1e-6);
        // Right angle, either way round.
        for (double phi : {kPi / 2, 3 * kPi / 2}) {
            CCalcLineJctClf::TauAtAngle({SteelPlate(0.001, omega, 0.0), SteelPlate(0.001, omega, phi)}, 0, theta,
                                        omega, tau);
            EXPECT_NEAR(tau[1], Corner(psi), 0.1 * Corner(psi) + 1e-4);
        }
    }
    // A thicker receiving plate has the shorter bending wave number: near grazing incidence the
    // trace runs faster than its bending wave and nothing is transmitted.
    const CCalcLineJctClf::Plate thin = SteelPlate(0.001, omega, 0.0);
    const CCalcLineJctClf::Plate thick = SteelPlate(0.003, omega, kPi / 2);
    const double limit = std::acos(thick.kB / thin.kB); // angle from the line where kt = kB(thick)
    CCalcLineJctClf::TauAtAngle({thin, thick}, 0, 0.5 * limit, omega, tau);
    EXPECT_EQ(tau[1], 0.0);
    CCalcLineJctClf::TauAtAngle({thin, thick}, 0, 0.5 * (limit + kPi / 2), omega, tau);
    EXPECT_GT(tau[1], 0.0);
}

// Angles read from where the plates lie, whatever the sense of their normals: the line is where
// the planes meet, each plate lies on its centre's side of it.
TEST(LineJctClfWave, PanelAnglesComeFromWhereThePlatesLie)
{
    using G = CCalcLineJctClf::PlateGeometry;
    auto deg = [](double rad) { return rad * 180.0 / kPi; };
    // The windscreen (centre ahead of and below the roof's front edge, normal out and up) meets
    // the roof at 143.13 degrees; its normal is 36.87 degrees from the roof's.
    const G roof{{1.9, 0, 1.38}, {0, 0, 1}, 1.95};
    const G screen{{1.4, 0, 1.15}, {-0.6, 0, 0.8}, 2.15};
    const G screenIn{{1.4, 0, 1.15}, {0.6, 0, -0.8}, 2.15};
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({roof, screen}, 0)[1])), 143.13, 0.01);
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({roof, screenIn}, 0)[1])), 143.13, 0.01);
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({roof, screen}, 1)[0])), 143.13, 0.01);
    // A door and its glass, 14 degrees out of line: 166 degrees.
    const G door{{1.9, 0.78, 0.75}, {0, 1, 0}, 1.8}, glass{{1.95, 0.72, 1.15}, {0, 1, 0.25}, 1.3};
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({door, glass}, 0)[1])), 165.96, 0.01);
    // A fold: both plates on the same side of the line, 30 degrees apart.
    const G flat{{0.5, 0, 0}, {0, 0, 1}, 2}, folded{{0.5 * std::cos(kPi / 6), 0, 0.5 * std::sin(kPi / 6)},
                                                     {-std::sin(kPi / 6), 0, std::cos(kPi / 6)}, 2};
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({flat, folded}, 0)[1])), 30.0, 1e-9);
    // Parallel normals, either way: in line.
    const G next{{-0.5, 0, 0}, {0, 0, -2}, 2};
    EXPECT_NEAR(CCalcLineJctClf::PanelAngles({flat, next}, 0)[1], kPi, 1e-12);
    // A 2 degree bend with a 5 cm step puts the planes' line far beyond both plates: the plates
    // open away from each other, nearly in line, not folded back.
    const G stepped{{-0.5, 0, 0.05}, {std::sin(kPi / 90), 0, std::cos(kPi / 90)}, 1.2};
    EXPECT_NEAR(std::abs(deg(CCalcLineJctClf::PanelAngles({flat, stepped}, 0)[1])), 178.0, 1e-6);
    // Centres on the line tell no side: the plates open (90 degrees here, 135 for planes 45 apart).
    const G atLine{{0, 0, 0}, {0, 0, 1}, 0}, upright{{0, 0, 0}, {1, 0, 0}, 0}, slant{{0, 0, 0}, {1, 0, 1}, 0};
    EXPECT_NEAR(deg(std::abs(CCalcLineJctClf::PanelAngles({atLine, upright}, 0)[1])), 90.0, 1e-9);
    EXPECT_NEAR(deg(std::abs(CCalcLineJctClf::PanelAngles({atLine, slant}, 0)[1])), 135.0, 1e-9);
    // A cross: the plates above and below the line stand on opposite sides of the source.
    const G left{{-0.5, 0, 0}, {0, 0, 1}, 2}, right{{0.5, 0, 0}, {0, 0, -1}, 2}, up{{0, 0, 0.5}, {1, 0, 0}, 2},
            down{{0, 0, -0.5}, {1, 0, 0}, 2};
    const std::vector<double> cross = CCalcLineJctClf::PanelAngles({left, up, right, down}, 0);
    EXPECT_EQ(cross[0], 0.0);
    EXPECT_NEAR(std::abs(cross[1]), kPi / 2, 1e-12);
    EXPECT_NEAR(std::abs(cross[2]), kPi, 1e-12);
    EXPECT_NEAR(cross[1] + cross[3], 0.0, 1e-12);
}

TEST(LineJctClfWave, SmallSolverAgreesWithADirectSolveAndSurvivesBreakdown)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 50; ++trial) {
        CCalcLineJctClf::Matrix4 A;
        CCalcLineJctClf::Vector4 b, x;
        Eigen::Matrix4cd a;
        Eigen::Vector4cd v;
        for (int r = 0; r < 4; ++r) {
            b[size_t(r)] = v(r) = {u(gen), u(gen)};
            for (int c = 0; c < 4; ++c)
                A[size_t(r * 4 + c)] = a(r, c) = std::complex<double>(u(gen), u(gen)) + (r == c ? 4.0 : 0.0);
        }
        ASSERT_TRUE(CCalcLineJctClf::Solve4(A, b, x));
        const Eigen::Vector4cd ref = a.fullPivLu().solve(v);
        for (int r = 0; r < 4; ++r)
            EXPECT_LT(std::abs(x[size_t(r)] - ref(r)), 1e-9 * ref.norm());
    }
    // (1, j, 0, 0) . (1, j, 0, 0) = 0: the unconjugated iteration breaks down at once.
    CCalcLineJctClf::Matrix4 I{};
    for (int i = 0; i < 4; ++i)
        I[size_t(i * 5)] = 1.0;
    const CCalcLineJctClf::Vector4 b{std::complex<double>(1.0), std::complex<double>(0.0, 1.0), 0.0, 0.0};
    CCalcLineJctClf::Vector4 x;
    ASSERT_TRUE(CCalcLineJctClf::Solve4(I, b, x));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(std::abs(x[i] - b[i]), 1e-14);
    CCalcLineJctClf::Matrix4 zero{};
    EXPECT_FALSE(CCalcLineJctClf::Solve4(zero, b, x));
}

namespace {

/// Two 1 mm steel plates P1 (1.2 m^2) and P2 (0.8 m^2) meeting along a 1.5 m line, P2's normal
/// given.
QByteArray JunctionModel(const char* normal2)
{
    QByteArray text = "SEAMODEL format=1\n"
                      "BANDS domain=0 first=100 last=8000\n"
                      "FLUID \"Air\" density=1.21 c=343\n"
                      "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077 eta=0.001\n"
                      "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
                      "CAVITY \"C1\" volume=2\n"
                      "SHELL \"P1\" area=1.2 perimeter=4.4 xsection=\"S1\" normal=(0,0,1)\n"
                      "SHELL \"P2\" area=0.8 perimeter=3.6 xsection=\"S1\" normal=";
    text += normal2;
    text += "\nFACE 1 shell=\"P1\" pos=\"C1\"\n"
            "FACE 2 shell=\"P2\" pos=\"C1\"\n"
            "LINEJUNCTION \"J1\" length=1.5 subsystems=(\"P1\",\"P2\")\n"
            "END\n";
    return text;
}

} // namespace

// The CLFs of identical plates from the model's own data: within 10 % of the closed forms at
// three bands, for two plates in line and for a right-angled corner.
TEST(LineJctClfWave, ClfsOfIdenticalPlatesFollowTheClosedForms)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    struct Case { const char* what; const char* normal; double tauBar; };
    const Case cases[] = {{"in line", "(0,0,1)", 1.0}, {"right angle", "(1,0,0)", 1.0 / 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = ImportProject(WriteModel(dir, QStringLiteral("j.ntf"), JunctionModel(c.normal)));
        ASSERT_TRUE(project);
        CASEAModelData* data = project->GetASEAData(false);
        const auto* junction = dynamic_cast<const CModelLineJunction*>(
            data->GetModelData(false)->GetJunctionSet()->GetJunction(QStringLiteral("J1")));
        ASSERT_TRUE(junction);
        CCalcLineJctClf calc(data, junction, 0);
        ASSERT_TRUE(calc.CalcAll()) << qPrintable(calc.GetLastError());
        ASSERT_EQ(calc.GetPanelCount(), 2);
        EXPECT_EQ(calc.GetPanelIndex(0), data->GetEtaMatrix()->GetColIndex(QStringLiteral("P1-F")));
        EXPECT_EQ(calc.GetPanelIndex(1), data->GetEtaMatrix()->GetColIndex(QStringLiteral("P2-F")));
        EXPECT_EQ(calc.GetClf(1, 0), nullptr); // the reverse direction is the caller's reciprocity
        const double* clf = calc.GetClf(0, 1);
        ASSERT_TRUE(clf);
        const double D = BendingStiffness(kSteelE, 0.001);
        const double m = kSteelRho * 0.001;
        for (double f : {200.0, 1000.0, 4000.0}) {
            const int band = data->GetOctaveManager().GetIndex(f);
            const double omega = kTwoPi * data->GetFreq(band);
            const double cg = 2.0 * std::sqrt(omega) * std::pow(D / m, 0.25);
            const double expected = cg * 1.5 * c.tauBar / (kPi * omega * 1.2);
            EXPECT_NEAR(clf[band], expected, 0.1 * expected) << f << " Hz";
        }
    }
}

TEST(LineJctClfWave, JunctionsThatCannotBeComputedAreRejected)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    auto project = ImportProject(WriteModel(dir, QStringLiteral("m.ntf"), JunctionModel("(1,0,0)")));
    ASSERT_TRUE(project);
    CASEAModelData* data = project->GetASEAData(false);
    CModelJunctionSet* set = data->GetModelData(false)->GetJunctionSet();
    // More plates than the calculator's tables hold.
    auto* tooMany = new CModelLineJunction(QStringLiteral("Many"));
    tooMany->SetLength(1.0);
    for (int i = 0; i < 11; ++i)
        tooMany->GetSubsystemTable().Add(QStringLiteral("P%1").arg(i % 2 + 1));
    set->AddJunction(tooMany);
    CCalcLineJctClf a(data, tooMany, 0);
    EXPECT_FALSE(a.CalcAll());
    EXPECT_EQ(a.GetClf(0, 1), nullptr);
    // A plate without a trim set (its set deleted) cannot be prepared.
    const auto* j1 = dynamic_cast<const CModelLineJunction*>(set->GetJunction(QStringLiteral("J1")));
    CZoTrimDatabase* trims = data->GetTrimDatabase();
    trims->DeleteChild(trims->GetTrimSet(QStringLiteral("P2")), true);
    CCalcLineJctClf b(data, j1, 0);
    EXPECT_FALSE(b.CalcAll());
    EXPECT_TRUE(b.GetLastError().contains(QStringLiteral("P2")));
}

namespace {

/// A steel or glass plate in one band, Poisson's ratio its material's.
CCalcLineJctClf::Plate MaterialPlate(double h, double E, double rho, double nu, double omega, double phi)
{
    return UniformPlate(h, E, rho, nu, omega, phi);
}

/// The diffuse-field average integral over 0..pi/2 of sin(theta) tau(theta) d theta, written as
/// the integral of tau over u = cos(theta) from 0 to 1, by the midpoint rule on a fine even
/// grid that knows nothing of where the integrand bends.
std::vector<double> FineAverage(const std::vector<CCalcLineJctClf::Plate>& plates, int source, double omega,
                                int points)
{
    std::vector<double> sum(plates.size(), 0.0), one;
    for (int k = 0; k < points; ++k) {
        CCalcLineJctClf::TauAtTrace(plates, source, (k + 0.5) / points, omega, one);
        for (size_t j = 0; j < sum.size(); ++j)
            sum[j] += one[j] / points;
    }
    return sum;
}

double Db(double a, double b)
{
    return 10.0 * std::log10(a / b);
}

} // namespace

// The angle average against a finely integrated reference of the same single-angle wave model,
// for junctions of equal and unequal plates, from every side that has paths to check, 100 Hz to
// 10 kHz. The earlier 50-step rectangle rule was 1.3 dB high on the L junction of 1 mm and 3 mm
// plates and 2.7 dB on the T junction's straight path at 8 kHz.
TEST(LineJctClfWave, AngleAverageMatchesAFinelyIntegratedReference)
{
    constexpr double kGlassE = 7.0e10, kGlassRho = 2500.0;
    struct Part { double h, E, rho, nu, phi; };
    const Part s1{0.001, kSteelE, kSteelRho, 0.3, 0.0};
    struct Case { const char* what; std::vector<Part> parts; };
    auto at = [](Part p, double phi) { p.phi = phi; return p; };
    const Part s2{0.002, kSteelE, kSteelRho, 0.3, 0.0}, s3{0.003, kSteelE, kSteelRho, 0.3, 0.0};
    const Part g4{0.004, kGlassE, kGlassRho, 0.24, 0.0};
    const Case cases[] = {
        {"coplanar, equal", {s1, at(s1, kPi)}},
        {"coplanar, 1 mm to 3 mm", {s1, at(s3, kPi)}},
        {"L, equal", {s1, at(s1, kPi / 2)}},
        {"L, 1 mm to 3 mm", {s1, at(s3, kPi / 2)}},
        {"L, 3 mm to 1 mm", {s3, at(s1, kPi / 2)}},
        {"L, steel to glass", {s1, at(g4, 2.0)}},
        {"T, 1 mm through, 3 mm stem", {s1, at(s1, kPi), at(s3, kPi / 2)}},
        {"T, from the 3 mm stem", {s3, at(s1, kPi / 2), at(s1, 3 * kPi / 2)}},
        {"cross, 1 mm and 2 mm", {s1, at(s2, kPi / 2), at(s1, kPi), at(s2, 3 * kPi / 2)}},
    };
    for (const Case& c : cases) {
        for (double f : {100.0, 315.0, 1000.0, 8000.0, 10000.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << f << " Hz");
            const double omega = kTwoPi * f;
            std::vector<CCalcLineJctClf::Plate> plates;
            for (const Part& p : c.parts)
                plates.push_back(MaterialPlate(p.h, p.E, p.rho, p.nu, omega, p.phi));
            std::vector<double> tau;
            const int evaluations = CCalcLineJctClf::AveragedTau(plates, 0, omega, CCalcLineJctClf::kTolerance, tau);
            EXPECT_LT(evaluations, 1000);
            const std::vector<double> ref = FineAverage(plates, 0, omega, 30000);
            EXPECT_EQ(tau[0], 0.0);
            for (size_t j = 1; j < plates.size(); ++j) {
                ASSERT_GT(ref[j], 0.0) << j;
                EXPECT_NEAR(Db(tau[j], ref[j]), 0.0, 0.1) << "path to plate " << j;
            }
        }
    }
}

// A continuous plate transmits fully at every angle, so its average is 1 to the quadrature's
// tolerance (the rectangle rule without the end points gave 0.984), for steel and for glass
// with its own Poisson's ratio.
TEST(LineJctClfWave, ContinuousPlateAveragesToOne)
{
    for (double nu : {0.3, 0.24, 0.2}) {
        for (double f : {100.0, 1000.0, 10000.0}) {
            const double omega = kTwoPi * f;
            const std::vector<CCalcLineJctClf::Plate> plates{
                MaterialPlate(0.004, 7.0e10, 2500.0, nu, omega, 0.0),
                MaterialPlate(0.004, 7.0e10, 2500.0, nu, omega, kPi)};
            std::vector<double> tau;
            CCalcLineJctClf::AveragedTau(plates, 0, omega, CCalcLineJctClf::kTolerance, tau);
            EXPECT_NEAR(tau[1], 1.0, 1e-3) << "nu " << nu << ", " << f << " Hz";
        }
    }
}

// The junction takes each plate's Poisson's ratio from its material: a glass plate (0.24)
// continued straight across the line must couple as the continuous plate it is, with the group
// velocity of its own bending stiffness. With 0.3 in the junction its edge stiffness no longer
// fits the bending wave number the model gives, and the coupling goes wrong.
TEST(LineJctClfWave, GlassPlatesUseTheirOwnPoissonRatio)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    const double nu = 0.24, E = 7.0e10, rho = 2500.0, h = 0.004;
    const QByteArray text = "SEAMODEL format=1\n"
                            "BANDS domain=0 first=100 last=10000\n"
                            "FLUID \"Air\" density=1.21 c=343\n"
                            "SOLID \"Glass\" density=2500 E=7e+10 G=28225806451.612904 eta=0.002\n"
                            "UNIFORM \"G4\" material=\"Glass\" thickness=0.004\n"
                            "CAVITY \"C1\" volume=2\n"
                            "SHELL \"P1\" area=1.2 perimeter=4.4 xsection=\"G4\" normal=(0,0,1)\n"
                            "SHELL \"P2\" area=0.8 perimeter=3.6 xsection=\"G4\" normal=(0,0,1)\n"
                            "FACE 1 shell=\"P1\" pos=\"C1\"\n"
                            "FACE 2 shell=\"P2\" pos=\"C1\"\n"
                            "LINEJUNCTION \"J1\" length=1.5 subsystems=(\"P1\",\"P2\")\n"
                            "END\n";
    auto project = ImportProject(WriteModel(dir, QStringLiteral("glass.ntf"), text));
    ASSERT_TRUE(project);
    CASEAModelData* data = project->GetASEAData(false);
    ASSERT_NEAR(data->GetTrimDatabase()->GetTrimSet(QStringLiteral("P1"))->GetPoissonRatio(), nu, 1e-9);
    const auto* junction = dynamic_cast<const CModelLineJunction*>(
        data->GetModelData(false)->GetJunctionSet()->GetJunction(QStringLiteral("J1")));
    ASSERT_TRUE(junction);
    CCalcLineJctClf calc(data, junction, 0);
    ASSERT_TRUE(calc.CalcAll()) << qPrintable(calc.GetLastError());
    const double* clf = calc.GetClf(0, 1);
    ASSERT_TRUE(clf);
    const double D = E * h * h * h / (12.0 * (1.0 - nu * nu));
    const double m = rho * h;
    for (int band = 0; band < data->GetFreqCount(); ++band) {
        const double omega = kTwoPi * data->GetFreq(band);
        const double cg = 2.0 * std::sqrt(omega) * std::pow(D / m, 0.25);
        const double expected = cg * 1.5 / (kPi * omega * 1.2);
        EXPECT_NEAR(Db(clf[band], expected), 0.0, 0.01) << data->GetFreq(band) << " Hz";
    }
}

namespace jct_wave_reference {

// A wave model of plates joined at a line written apart from the calculator: unknowns are the
// amplitudes of the four outgoing waves of every plate (longitudinal, shear, propagating and
// near-field bending) and the line's three displacements and its rotation, in the body's axes;
// the equations are continuity of each plate's edge with the line and the balance of the edge
// loads on the massless line. The powers are those of plane waves: m w^3 k_s / k_B^2 |w|^2 for
// bending, m w^3 k_s |A|^2 / 2 for in-plane waves of displacement k |A|.
// A plate may carry layers bonded to it (a damping sheet): the section is then a laminate of
// isotropic layers, whose in-plane stiffnesses are the sums over the layers (A11 = sum E h /
// (1 - nu^2), A12 = sum nu E h / (1 - nu^2), A66 = sum E h / (2 (1 + nu))) and whose bending
// stiffnesses are taken about its neutral axis (D11, D12 alike with h^3/12 + h d^2), the
// bending-stretching coupling about that axis left out as the thin-plate model does.

using cplx = std::complex<double>;

/// A layer bonded to a plate, outwards from the plate.
struct Layer {
    double h, E, rho, nu;
};

struct Sheet {
    double h, E, rho, nu;
    double angle; ///< direction from the line into the plate, about the line (rad)
    std::vector<Layer> bonded{}; ///< layers bonded to the plate, in order outwards
};

/// Normal wave number of a wave of wave number k that leaves the line or dies away from it.
cplx Leaving(double k, double kt)
{
    const double d = k * k - kt * kt;
    return d >= 0.0 ? cplx(std::sqrt(d), 0.0) : cplx(0.0, -std::sqrt(-d));
}

struct EdgeState {
    cplx u, v, w, slope;     ///< edge motion in the plate's axes (along, into, normal) and its slope
    cplx fx, fs, fw, moment; ///< loads of the line on the plate
};

struct SheetWaves {
    double m, D, nuB, K, nuK, Gh, kB, kL, kS;
};

SheetWaves WavesOf(const Sheet& s, double omega)
{
    std::vector<Layer> layers{{s.h, s.E, s.rho, s.nu}};
    layers.insert(layers.end(), s.bonded.begin(), s.bonded.end());
    SheetWaves w{};
    double a11 = 0.0, a12 = 0.0, first = 0.0, z = 0.0;
    for (const Layer& l : layers) {
        const double q = l.E / (1.0 - l.nu * l.nu);
        w.m += l.rho * l.h;
        a11 += q * l.h;
        a12 += l.nu * q * l.h;
        w.Gh += l.E * l.h / (2.0 * (1.0 + l.nu));
        first += q * l.h * (z + 0.5 * l.h);
        z += l.h;
    }
    const double neutral = first / a11;
    double d11 = 0.0, d12 = 0.0;
    z = 0.0;
    for (const Layer& l : layers) {
        const double q = l.E / (1.0 - l.nu * l.nu);
        const double d = z + 0.5 * l.h - neutral;
        d11 += q * (l.h * l.h * l.h / 12.0 + l.h * d * d);
        d12 += l.nu * q * (l.h * l.h * l.h / 12.0 + l.h * d * d);
        z += l.h;
    }
    w.D = d11;
    w.nuB = d12 / d11;
    w.K = a11;
    w.nuK = a12 / a11;
    w.kB = std::sqrt(omega * std::sqrt(w.m / w.D));
    w.kL = omega * std::sqrt(w.m / w.K);
    w.kS = omega * std::sqrt(w.m / w.Gh);
    return w;
}

/// In-plane wave with edge displacement (u, v) per unit amplitude and normal wave number ks.
EdgeState InPlane(const SheetWaves& p, double nu, double kt, cplx ks, cplx u, cplx v)
{
    const cplx i(0.0, 1.0);
    EdgeState e{u, v, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const cplx ux = -i * kt * u, us = -i * ks * u, vx = -i * kt * v, vs = -i * ks * v;
    e.fs = -p.K * (vs + nu * ux);
    e.fx = -p.Gh * (us + vx);
    return e;
}

/// Bending wave of unit amplitude with normal wave number ks (negative real: arriving).
EdgeState Bending(const SheetWaves& p, double nu, double kt, cplx ks)
{
    const cplx i(0.0, 1.0);
    EdgeState e{0.0, 0.0, 1.0, -i * ks, 0.0, 0.0, 0.0, 0.0};
    e.fw = i * p.D * ks * (ks * ks + (2.0 - nu) * kt * kt);
    e.moment = p.D * (ks * ks + nu * kt * kt);
    return e;
}

/// Bending power transmitted from sheet `source` into every sheet, per unit incident power, for
/// a bending wave arriving at psi from the line's normal; `balance` gets the share of the
/// incident power that the outgoing waves of all sheets carry (1 when the model conserves it).
std::vector<double> Transmission(const std::vector<Sheet>& sheets, int source, double omega, double psi,
                                 double* balance = nullptr)
{
    const int n = int(sheets.size());
    std::vector<SheetWaves> w;
    for (const Sheet& s : sheets)
        w.push_back(WavesOf(s, omega));
    const double kt = w[size_t(source)].kB * std::sin(psi);
    const int size = 4 * n + 4;
    Eigen::MatrixXcd A = Eigen::MatrixXcd::Zero(size, size);
    Eigen::VectorXcd b = Eigen::VectorXcd::Zero(size);
    std::vector<std::array<EdgeState, 4>> states(static_cast<size_t>(n));
    std::vector<std::array<cplx, 4>> normals(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        const SheetWaves& q = w[size_t(p)];
        const cplx kLs = Leaving(q.kL, kt), kSs = Leaving(q.kS, kt), kBs = Leaving(q.kB, kt);
        const cplx kNs(0.0, -std::sqrt(kt * kt + q.kB * q.kB));
        states[size_t(p)] = {InPlane(q, q.nuK, kt, kLs, kt, kLs), InPlane(q, q.nuK, kt, kSs, kSs, -kt),
                             Bending(q, q.nuB, kt, kBs), Bending(q, q.nuB, kt, kNs)};
        normals[size_t(p)] = {kLs, kSs, kBs, kNs};
    }
    const int line = 4 * n;
    for (int p = 0; p < n; ++p) {
        const double c = std::cos(sheets[size_t(p)].angle), s = std::sin(sheets[size_t(p)].angle);
        // Into the plate d = (0, c, s), its normal (0, -s, c); the line moves (X, Y, Z) and turns.
        const double d[3] = {0.0, c, s}, m[3] = {0.0, -s, c};
        auto edge = [&](const EdgeState& e, double sign, int col, bool incident) {
            const cplx rows[4] = {e.u, e.v, e.w, e.slope};
            for (int r = 0; r < 4; ++r) {
                if (incident)
                    b(4 * p + r) -= sign * rows[r];
                else
                    A(4 * p + r, col) += rows[r];
            }
            const cplx loads[4] = {e.fx, e.fs * d[1] + e.fw * m[1], e.fs * d[2] + e.fw * m[2], e.moment};
            for (int r = 0; r < 4; ++r) {
                if (incident)
                    b(line + r) -= sign * loads[r];
                else
                    A(line + r, col) += loads[r];
            }
        };
        for (int k = 0; k < 4; ++k)
            edge(states[size_t(p)][size_t(k)], 1.0, 4 * p + k, false);
        A(4 * p + 0, line + 0) -= 1.0;
        for (int k = 1; k <= 2; ++k) {
            A(4 * p + 1, line + k) -= d[k];
            A(4 * p + 2, line + k) -= m[k];
        }
        A(4 * p + 3, line + 3) -= 1.0;
        if (p == source)
            edge(Bending(w[size_t(p)], w[size_t(p)].nuB, kt, -Leaving(w[size_t(p)].kB, kt)), 1.0, 0, true);
    }
    // Rows and columns of forces and motions differ by many decades: equilibrate first.
    Eigen::VectorXd rowScale(size), colScale(size);
    for (int r = 0; r < size; ++r)
        rowScale(r) = 1.0 / std::max(A.row(r).cwiseAbs().maxCoeff(), 1e-300);
    A = rowScale.asDiagonal() * A;
    b = rowScale.asDiagonal() * b;
    for (int c = 0; c < size; ++c)
        colScale(c) = 1.0 / std::max(A.col(c).cwiseAbs().maxCoeff(), 1e-300);
    A = A * colScale.asDiagonal();
    const Eigen::VectorXcd x = colScale.asDiagonal() * A.fullPivLu().solve(b);

    const SheetWaves& in = w[size_t(source)];
    const double incident = in.m * std::pow(omega, 3) * std::cos(psi) / in.kB;
    std::vector<double> tau(size_t(n), 0.0);
    double out = 0.0;
    for (int p = 0; p < n; ++p) {
        const SheetWaves& q = w[size_t(p)];
        const std::array<cplx, 4>& ks = normals[size_t(p)];
        const double w3 = q.m * std::pow(omega, 3);
        // Only waves that leave the line carry power away (real normal wave number).
        const double bending = ks[2].imag() == 0.0 ? w3 * ks[2].real() / (q.kB * q.kB) * std::norm(x(4 * p + 2)) : 0.0;
        const double lon = ks[0].imag() == 0.0 ? 0.5 * w3 * ks[0].real() * std::norm(x(4 * p)) : 0.0;
        const double shear = ks[1].imag() == 0.0 ? 0.5 * w3 * ks[1].real() * std::norm(x(4 * p + 1)) : 0.0;
        tau[size_t(p)] = p == source ? 0.0 : bending / incident;
        out += bending + lon + shear;
    }
    if (balance)
        *balance = out / incident;
    return tau;
}

/// The diffuse-field average integral over psi from 0 to pi/2 of tau(psi) cos(psi), by Simpson's
/// rule on an even grid of t with psi = pi/2 t^2, which puts more points at the small angles where
/// the in-plane waves' branch points lie at low frequencies.
std::vector<double> Averaged(const std::vector<Sheet>& sheets, int source, double omega, int intervals)
{
    std::vector<double> sum(sheets.size(), 0.0);
    const double step = 1.0 / intervals;
    for (int k = 1; k < intervals; ++k) {
        const double t = k * step;
        const double psi = 0.5 * kPi * t * t;
        const double weight = k % 2 ? 4.0 : 2.0;
        const std::vector<double> tau = Transmission(sheets, source, omega, psi);
        for (size_t j = 0; j < sum.size(); ++j)
            sum[j] += weight * tau[j] * std::cos(psi) * kPi * t;
    }
    for (double& v : sum)
        v *= step / 3.0;
    return sum;
}

} // namespace jct_wave_reference

// The reference wave model holds itself to what it must: every wave it sends away carries the
// incident power between them, a plate continued in line transmits everything, and a corner of
// identical plates transmits cos^2(psi)/2 where the line hardly moves in-plane.
TEST(LineJctClfWave, ReferenceWaveModelConservesPowerAndMeetsTheClosedForms)
{
    using namespace jct_wave_reference;
    const Sheet steel{0.001, kSteelE, kSteelRho, 0.3, 0.0};
    const Sheet glass{0.004, 7.0e10, 2500.0, 0.24, 0.0};
    const Sheet damped{0.0009, kSteelE, kSteelRho, 0.3, 0.0, {{0.003, 1.0e9, 1600.0, 0.43}}};
    auto at = [](Sheet s, double angle) { s.angle = angle; return s; };
    const std::vector<std::vector<Sheet>> junctions = {
        {steel, at(steel, kPi)},       {steel, at(glass, 2.5)}, {glass, at(steel, 0.4)},
        {steel, at(glass, -1.2), at(steel, 2.0)}, {steel, at(steel, kPi / 2), at(glass, kPi), at(steel, -kPi / 2)},
        {damped, at(glass, 2.1)},      {steel, at(damped, kPi / 2), at(damped, -kPi / 2)}};
    for (size_t c = 0; c < junctions.size(); ++c)
        for (double f : {125.0, 2000.0, 9000.0})
            for (double psiDeg : {0.0, 20.0, 50.0, 75.0, 89.0}) {
                double balance = 0.0;
                Transmission(junctions[c], 0, kTwoPi * f, psiDeg * kPi / 180.0, &balance);
                EXPECT_NEAR(balance, 1.0, 1e-8) << "junction " << c << ", " << f << " Hz, psi " << psiDeg;
            }
    for (double psiDeg : {0.0, 30.0, 60.0}) {
        const double psi = psiDeg * kPi / 180.0;
        EXPECT_NEAR(Transmission({steel, at(steel, kPi)}, 0, kTwoPi * 500.0, psi)[1], 1.0, 1e-9);
        const double corner = Transmission({steel, at(steel, kPi / 2)}, 0, kTwoPi * 100.0, psi)[1];
        EXPECT_NEAR(corner, 0.5 * std::cos(psi) * std::cos(psi), 0.02) << psiDeg;
    }
}

namespace {

/// Plates that meet at a line along y through the origin, each given by the direction into it
/// (angle about the line in the x-z plane), its cross-section and the sense of its normal.
struct JunctionPlate {
    double angleDeg;
    const char* xsection;
    double normalSense;
};

QByteArray GeometryJunctionModel(const std::vector<JunctionPlate>& plates)
{
    QByteArray text = "SEAMODEL format=1\n"
                      "BANDS domain=0 first=100 last=8000\n"
                      "FLUID \"Air\" density=1.21 c=343\n"
                      "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077 eta=0.001\n"
                      "SOLID \"Glass\" density=2500 E=7e+10 G=28225806451.612904 eta=0.002\n"
                      "SOLID \"Bitumen\" density=1600 E=1e+09 G=349650349.6503497 eta=0.3\n"
                      "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
                      "UNIFORM \"G4\" material=\"Glass\" thickness=0.004\n"
                      "COMPOSITE \"D9\"\n"
                      "LAYER \"D9\" material=\"Steel\" thickness=9e-04\n"
                      "LAYER \"D9\" material=\"Bitumen\" thickness=0.003\n"
                      "COMPOSITE \"F8\"\n"
                      "LAYER \"F8\" material=\"Steel\" thickness=8e-04\n"
                      "LAYER \"F8\" material=\"Bitumen\" thickness=0.0025\n"
                      "CAVITY \"C1\" volume=2\n";
    QByteArray subsystems;
    for (size_t p = 0; p < plates.size(); ++p) {
        const double a = plates[p].angleDeg * kPi / 180.0;
        const double d[3] = {std::cos(a), 0.0, std::sin(a)};
        // Centre 0.4 m into the plate and 0.3 m along the line; normal y x d, in the sense asked.
        const double s = plates[p].normalSense;
        text += QStringLiteral("SHELL \"P%1\" area=1.2 perimeter=4.4 xsection=\"%2\" center=(%3,0.3,%4) "
                               "normal=(%5,0,%6)\n")
                    .arg(p + 1)
                    .arg(QLatin1String(plates[p].xsection))
                    .arg(0.4 * d[0], 0, 'g', 17)
                    .arg(0.4 * d[2], 0, 'g', 17)
                    .arg(s * d[2], 0, 'g', 17)
                    .arg(-s * d[0], 0, 'g', 17)
                    .toUtf8();
        text += QStringLiteral("FACE %1 shell=\"P%1\" pos=\"C1\"\n").arg(p + 1).toUtf8();
        subsystems += (p ? "," : "") + QStringLiteral("\"P%1\"").arg(p + 1).toUtf8();
    }
    text += "LINEJUNCTION \"J1\" length=1.5 subsystems=(" + subsystems + ")\nEND\n";
    return text;
}

} // namespace

// The CLFs of the analytical update for plates whose angle the calculator reads from the model,
// against the reference wave model at the plates' true angles: folds, a right angle, the bends
// of a windscreen on a roof (143 degrees) and of a door's glass (166), a nearly flat bend, a T
// and a Y, each with the normals in either sense. Reading the angle as that between the normals
// put the windscreen at 37 degrees and the glass at 14, 2 dB and more away.
// Then plates with a damping sheet bonded to them (0.9 mm steel with 3 mm of bitumen, 0.8 mm
// with 2.5 mm, as the sample's dash and floor): their in-plane waves see the section's membrane
// stiffness, ten times what a uniform plate of the same thickness and bending stiffness has.
// Taking that uniform plate's modulus for the in-plane waves too put the damped dash on the
// windscreen 5 dB high at 8 kHz and the damped floor's corners 1 dB low.
TEST(LineJctClfWave, ClfsFollowTheReferenceWaveModelAtTheTrueAngles)
{
    using namespace jct_wave_reference;
    CTestRevoContext context;
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::vector<JunctionPlate> plates;
    };
    const Case cases[] = {
        {"fold 30, normals one way", {{0, "S1", 1}, {30, "G4", 1}}},
        {"fold 30, normals the other way", {{0, "S1", 1}, {30, "G4", -1}}},
        {"right angle", {{0, "S1", 1}, {90, "G4", -1}}},
        {"windscreen on roof, normals out", {{0, "S1", 1}, {143.13, "G4", -1}}},
        {"windscreen on roof, normals alike", {{0, "S1", 1}, {143.13, "G4", 1}}},
        {"door glass, normals out", {{0, "S1", -1}, {166.0, "G4", 1}}},
        {"door glass, normals alike", {{0, "S1", 1}, {166.0, "G4", 1}}},
        {"nearly flat", {{0, "S1", 1}, {176.0, "S1", -1}}},
        {"T", {{0, "S1", 1}, {180, "S1", 1}, {90, "G4", 1}}},
        {"Y", {{0, "S1", -1}, {150, "G4", 1}, {-120, "S1", 1}}},
        {"damped dash on the windscreen", {{0, "D9", 1}, {120, "G4", -1}}},
        {"damped floor on a sill, right angle", {{0, "F8", 1}, {90, "S1", 1}}},
        {"damped floor in line with bare steel", {{0, "F8", 1}, {180, "S1", 1}}},
        {"damped dash, T with a damped floor", {{0, "D9", 1}, {180, "S1", 1}, {-90, "F8", -1}}},
    };
    auto section = [](const char* name, double angle) {
        const Layer bitumen{0.0, 1.0e9, 1600.0, 1.0e9 / (2.0 * 349650349.6503497) - 1.0};
        auto damped = [&](double steel, double sheet) {
            Layer l = bitumen;
            l.h = sheet;
            return Sheet{steel, kSteelE, kSteelRho, 0.3, angle, {l}};
        };
        const QByteArray n(name);
        if (n == "D9")
            return damped(0.0009, 0.003);
        if (n == "F8")
            return damped(0.0008, 0.0025);
        return n == "S1" ? Sheet{0.001, kSteelE, kSteelRho, 0.3, angle} : Sheet{0.004, 7.0e10, 2500.0, 0.24, angle};
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = ImportProject(
            WriteModel(dir, QStringLiteral("g%1.ntf").arg(index++), GeometryJunctionModel(c.plates)));
        ASSERT_TRUE(project);
        CASEAModelData* data = project->GetASEAData(false);
        const auto* junction = dynamic_cast<const CModelLineJunction*>(
            data->GetModelData(false)->GetJunctionSet()->GetJunction(QStringLiteral("J1")));
        ASSERT_TRUE(junction);
        CCalcLineJctClf calc(data, junction, 0);
        ASSERT_TRUE(calc.CalcAll()) << qPrintable(calc.GetLastError());
        std::vector<Sheet> sheets;
        for (const JunctionPlate& p : c.plates)
            sheets.push_back(section(p.xsection, p.angleDeg * kPi / 180.0));
        for (double f : {200.0, 1000.0, 2500.0, 8000.0}) {
            const int band = data->GetOctaveManager().GetIndex(f);
            const double omega = kTwoPi * data->GetFreq(band);
            for (int i = 0; i + 1 < int(sheets.size()); ++i) {
                const std::vector<double> tau = Averaged(sheets, i, omega, 600);
                const SheetWaves in = WavesOf(sheets[size_t(i)], omega);
                const double cg = 2.0 * omega / in.kB;
                for (int j = i + 1; j < int(sheets.size()); ++j) {
                    const double expected = 1.5 * tau[size_t(j)] * cg / (kPi * omega * 1.2);
                    const double* clf = calc.GetClf(i, j);
                    ASSERT_TRUE(clf);
                    EXPECT_NEAR(Db(clf[band], expected), 0.0, 0.05) << f << " Hz, P" << i + 1 << " to P" << j + 1;
                }
            }
        }
    }
}
