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

CCalcLineJctClf::Plate SteelPlate(double h, double omega, double phi)
{
    CCalcLineJctClf::Plate p;
    p.h = h;
    p.E = kSteelE;
    p.m = kSteelRho * h;
    p.kB = BendingWaveNumber(omega, p.m, BendingStiffness(kSteelE, h));
    p.phi = phi;
    return p;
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

TEST(LineJctClfWave, PanelAngleTreatsParallelNormalsAsInLine)
{
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -2}, side[3] = {3, 0, 0}, slant[3] = {1, 0, 1};
    EXPECT_NEAR(CCalcLineJctClf::PanelAngle(up, up), kPi, 1e-12);
    EXPECT_NEAR(CCalcLineJctClf::PanelAngle(up, down), kPi, 1e-12);
    EXPECT_NEAR(CCalcLineJctClf::PanelAngle(up, side), kPi / 2, 1e-12);
    EXPECT_NEAR(CCalcLineJctClf::PanelAngle(up, slant), kPi / 4, 1e-12);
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
    CCalcLineJctClf::Plate p;
    p.h = h;
    p.E = E;
    p.m = rho * h;
    p.nu = nu;
    p.kB = BendingWaveNumber(omega, p.m, E * h * h * h / (12.0 * (1.0 - nu * nu)));
    p.phi = phi;
    return p;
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
