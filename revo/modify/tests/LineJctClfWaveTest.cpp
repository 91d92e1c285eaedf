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
