// Textbook cases the trim physics must reproduce.
#include "trim/CZoAcousticConst.h"
#include "trim/CZoDampingLayer.h"
#include "trim/CZoLeak.h"
#include "trim/CZoMassLaw.h"
#include "trim/CZoPlateWave.h"
#include "trim/CZoPorousModel.h"
#include "trim/CZoTransferMatrix.h"

#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace ZoAcoustic;

namespace {
double TL(double tau)
{
    return -10.0 * std::log10(tau);
}
} // namespace

TEST(TrimPhysics, LimpPanelFollowsMassLaw)
{
    struct Case { double m, f, maxAngle; };
    const Case cases[] = {{5.0, 500.0, 0.0}, {10.0, 1000.0, 0.0}, {2.0, 2000.0, 0.0},
                          {10.0, 2000.0, 78.0}, {20.0, 1000.0, 78.0}, {8.0, 4000.0, 60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m=" << c.m << " f=" << c.f << " angle=" << c.maxAngle);
        auto tau = [&](double m, double f) {
            CZoTransferMatrix tm;
            tm.AddLimpPanel(m);
            return tm.FieldTau(f, c.maxAngle, 200);
        };
        // The transfer matrix of a limp panel is the mass law itself.
        EXPECT_NEAR(tau(c.m, c.f), CZoMassLaw::FieldTau(c.m, kTwoPi * c.f, c.maxAngle, 200, kRho0, kC0), 1e-12);
        EXPECT_NEAR(TL(tau(2 * c.m, c.f)) - TL(tau(c.m, c.f)), 6.02, 0.5);
        EXPECT_NEAR(TL(tau(c.m, 2 * c.f)) - TL(tau(c.m, c.f)), 6.02, 0.5);
    }
    // Normal incidence against the closed form.
    const double x = kTwoPi * 1000.0 * 10.0 / (2.0 * kRho0 * kC0);
    EXPECT_NEAR(TL(CZoMassLaw::FieldTau(10.0, kTwoPi * 1000.0, 0.0, 10, kRho0, kC0)), 10.0 * std::log10(1.0 + x * x), 1e-9);
    // Field incidence transmits more than normal incidence.
    EXPECT_GT(CZoMassLaw::FieldTau(10.0, kTwoPi * 1000.0, 78.0, 100, kRho0, kC0),
              CZoMassLaw::FieldTau(10.0, kTwoPi * 1000.0, 0.0, 100, kRho0, kC0));
}

TEST(TrimPhysics, DoubleWallDipsAtMassAirMassResonance)
{
    struct Case { double m1, m2, d; };
    const Case cases[] = {{10.0, 5.0, 0.05}, {8.0, 8.0, 0.02}, {4.0, 1.0, 0.1}};
    for (const Case& c : cases) {
        const double f0 = std::sqrt(kRho0 * kC0 * kC0 * (c.m1 + c.m2) / (c.d * c.m1 * c.m2)) / kTwoPi;
        CZoTransferMatrix tm;
        tm.AddLimpPanel(c.m1);
        tm.AddAir(c.d);
        tm.AddLimpPanel(c.m2);
        double fmin = 0.0, tlMin = 1e9;
        for (double f = f0 / 4.0; f < f0 * 4.0; f *= 1.005) {
            const double tl = TL(tm.Tau(f, 0.0));
            if (tl < tlMin) {
                tlMin = tl;
                fmin = f;
            }
        }
        SCOPED_TRACE(testing::Message() << "f0=" << f0 << " dip at " << fmin);
        EXPECT_LE(std::abs(std::log2(fmin / f0)), 1.0 / 6.0);
        // At the dip the double wall is worse than one panel of the total mass.
        CZoTransferMatrix single;
        single.AddLimpPanel(c.m1 + c.m2);
        EXPECT_LT(tlMin, TL(single.Tau(fmin, 0.0)));
    }
}

TEST(TrimPhysics, HardBackedPorousLayerMatchesMiki)
{
    const double sigmas[] = {5000.0, 20000.0, 60000.0};
    const double thicknesses[] = {0.025, 0.05};
    const double freqs[] = {125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0};
    for (double sigma : sigmas) {
        for (double d : thicknesses) {
            for (double f : freqs) {
                // Miki 1990, written out here independently of the library.
                const double X = f / sigma;
                const std::complex<double> Zc = kRho0 * kC0 * std::complex<double>(1 + 0.0699 * std::pow(X, -0.632), -0.107 * std::pow(X, -0.632));
                const std::complex<double> k = kTwoPi * f / kC0 * std::complex<double>(1 + 0.1093 * std::pow(X, -0.618), -0.1597 * std::pow(X, -0.618));
                const std::complex<double> Zs = -std::complex<double>(0, 1) * Zc / std::tan(k * d);
                const double expected = 1.0 - std::norm((Zs - kRho0 * kC0) / (Zs + kRho0 * kC0));

                CZoTransferMatrix tm;
                tm.AddFluid([sigma](double ff) { return CZoPorousModel::MikiFluid(ff, sigma); }, d);
                SCOPED_TRACE(testing::Message() << "sigma=" << sigma << " d=" << d << " f=" << f);
                EXPECT_NEAR(tm.HardBackedAbsorption(f, 0.0), expected, 0.02);
                EXPECT_NEAR(CZoPorousModel::HardBackedAbsorption(CZoPorousModel::MikiFluid(f, sigma), f, d), expected, 0.02);
            }
        }
    }
}

TEST(TrimPhysics, JcaTendsToAirForAnOpenMaterial)
{
    // Tiny flow resistivity, porosity 1, tortuosity 1, large pores: the layer is air.
    const CZoEquivalentFluid fl = CZoPorousModel::JCA(1000.0, 1e-3, 1.0, 1.0, 0.1, 0.1);
    EXPECT_NEAR(fl.rho.real(), kRho0, 1e-3 * kRho0);
    EXPECT_NEAR(std::abs(fl.K), kGamma * kP0, 0.01 * kGamma * kP0);
    // A realistic foam absorbs more when thicker (low frequency).
    const auto jca = [](double f) { return CZoPorousModel::JCA(f, 15000.0, 0.98, 1.05, 100e-6, 200e-6); };
    EXPECT_LT(CZoPorousModel::HardBackedAbsorption(jca(250.0), 250.0, 0.01),
              CZoPorousModel::HardBackedAbsorption(jca(250.0), 250.0, 0.05));
}

TEST(TrimPhysics, FreeDampingLayerFollowsRossKerwinUngar)
{
    struct Case { double e, h; };
    const Case cases[] = {{0.01, 1.0}, {0.001, 2.0}, {0.05, 0.5}, {0.02, 3.0}};
    const double E1 = 2.1e11, h1 = 0.001, eta2 = 0.4;
    for (const Case& c : cases) {
        CZoDampingLayerProps plate{E1, 0.0, h1, 7800.0, 0.3};
        CZoDampingLayerProps coat{c.e * E1, eta2, c.h * h1, 1500.0, 0.3};
        const CZoCompositePlate comp = CZoDampingLayer::Composite({plate, coat});
        const double e = c.e, h = c.h;
        // Oberst's free-layer result, the two-layer case of Ross, Kerwin and Ungar.
        const double h2 = h * h, h3 = h2 * h, h4 = h3 * h;
        const double expected = eta2 * e * h * (3 + 6 * h + 4 * h2 + 2 * e * h3 + e * e * h4) /
                                ((1 + e * h) * (1 + 4 * e * h + 6 * e * h2 + 4 * e * h3 + e * e * h4));
        SCOPED_TRACE(testing::Message() << "e=" << e << " h=" << h);
        EXPECT_NEAR(comp.eta, expected, 1e-9 * expected);
        EXPECT_NEAR(comp.m, 7800.0 * h1 + 1500.0 * c.h * h1, 1e-12);
        EXPECT_GT(comp.B, CZoPlateWave::BendingStiffness(E1, h1, 0.3));
    }
    // A bare plate keeps its own loss factor and stiffness.
    const CZoCompositePlate bare = CZoDampingLayer::Composite({{E1, 0.003, h1, 7800.0, 0.3}});
    EXPECT_NEAR(bare.eta, 0.003, 1e-15);
    EXPECT_NEAR(bare.B, CZoPlateWave::BendingStiffness(E1, h1, 0.3), 1e-9);
}

TEST(TrimPhysics, PlateBendingWaves)
{
    const double E = 2.1e11, h = 0.002, nu = 0.3, rho = 7800.0, A = 1.5;
    const double D = E * h * h * h / (12 * (1 - nu * nu));
    const double m = rho * h;
    EXPECT_NEAR(CZoPlateWave::ModalDensity(A, m, D), A * std::sqrt(m / D) / (4 * kPi), 1e-15);
    const double fc = CZoPlateWave::CriticalFrequency(m, D, kC0);
    EXPECT_NEAR(fc, 6000.0, 200.0); // 2 mm steel: about 6 kHz
    // At coincidence the bending wave number equals the acoustic one.
    EXPECT_NEAR(CZoPlateWave::WaveNumber(kTwoPi * fc, m, D), kTwoPi * fc / kC0, 1e-9);
    // Radiation efficiency: small well below coincidence, about 1 well above, rising between.
    const double P = 5.0;
    EXPECT_LT(CZoPlateWave::RadiationEfficiency(fc / 20, fc, A, P, kC0), 0.05);
    EXPECT_NEAR(CZoPlateWave::RadiationEfficiency(fc * 10, fc, A, P, kC0), 1.0, 0.06);
    EXPECT_LT(CZoPlateWave::RadiationEfficiency(fc / 10, fc, A, P, kC0), CZoPlateWave::RadiationEfficiency(fc / 3, fc, A, P, kC0));
    // Band average lies within the band's extremes; bad input gives 0, not NaN.
    const double s = CZoPlateWave::BandRadiationEfficiency(900, 1100, A, m, D, P, kC0);
    EXPECT_GT(s, CZoPlateWave::RadiationEfficiency(900, fc, A, P, kC0) * 0.99);
    EXPECT_LT(s, CZoPlateWave::RadiationEfficiency(1100, fc, A, P, kC0) * 1.01);
    EXPECT_EQ(CZoPlateWave::BandRadiationEfficiency(900, 1100, 0.0, m, D, P, kC0), 0.0);
    EXPECT_EQ(CZoPlateWave::BandRadiationEfficiency(900, 1100, A, -1.0, D, P, kC0), 0.0);
}

// At coincidence a finite panel radiates with the plateau of Leppington, Broadbent & Heron
// ("The acoustic radiation efficiency of rectangular panels", Proc. R. Soc. Lond. A 382 (1982)
// 245-271), as EN 12354-1:2000 Annex B writes it for an l1 x l2 panel:
//   sigma(fc) = sqrt(2 pi fc (l1 + l2) / (16 c0)).
// The infinite-plate strip estimate 2 sqrt(a / lambda_c) of a square is 2.26 times that.
TEST(TrimPhysics, RadiationAtCoincidenceIsTheFinitePanelPlateau)
{
    struct Panel { const char* what; double l1, l2, h, E, rho, nu; };
    const Panel panels[] = {
        {"4 mm glass 1.2 x 0.8 m", 1.2, 0.8, 0.004, 7.0e10, 2500.0, 0.24},
        {"0.8 mm steel 1.5 x 1.0 m", 1.5, 1.0, 0.0008, 2.1e11, 7850.0, 0.3},
        {"3 mm glass 0.6 x 0.5 m", 0.6, 0.5, 0.003, 7.0e10, 2500.0, 0.24},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.what);
        const double m = p.rho * p.h;
        const double D = CZoPlateWave::BendingStiffness(p.E, p.h, p.nu);
        const double fc = CZoPlateWave::CriticalFrequency(m, D, kC0);
        const double A = p.l1 * p.l2, P = 2.0 * (p.l1 + p.l2);
        const double published = std::sqrt(2.0 * kPi * fc * (p.l1 + p.l2) / (16.0 * kC0));
        EXPECT_NEAR(CZoPlateWave::RadiationEfficiency(fc, fc, A, P, kC0), std::max(published, 1.0),
                    1e-9 * published);
        // Without a perimeter the panel is taken square.
        const double square = std::sqrt(2.0 * kPi * fc * 2.0 * std::sqrt(A) / (16.0 * kC0));
        EXPECT_NEAR(CZoPlateWave::RadiationEfficiency(fc, fc, A, 0.0, kC0), std::max(square, 1.0), 1e-9 * square);
    }
}

TEST(TrimPhysics, LeakClfRelation)
{
    CZoCircLeak hole;
    ASSERT_TRUE(hole.SetParams(0.001, 0.01, 0.0));
    CZoSlitLeak slit;
    ASSERT_TRUE(slit.SetParams(0.002, 0.001, 0.5, 0.0));
    CZoRectLeak rect;
    ASSERT_TRUE(rect.SetParams(0.001, 0.02, 0.05, 0.0));
    const CZoLeak* leaks[] = {&hole, &slit, &rect};
    const double V = 2.5;
    for (const CZoLeak* leak : leaks) {
        for (double f : {100.0, 1000.0, 5000.0}) {
            const double w = kTwoPi * f;
            const double tau = leak->Tau(f, kC0);
            SCOPED_TRACE(testing::Message() << "kind " << leak->GetKind() << " f=" << f);
            EXPECT_GT(tau, 0.0);
            EXPECT_NEAR(leak->CalcLeakClf(0, w, kC0, V), kC0 * leak->Area(0) * tau / (4 * w * V), 1e-15);
        }
        EXPECT_EQ(leak->CalcLeakClf(0, 1000.0, kC0, 0.0), 0.0);
        EXPECT_EQ(leak->CalcLeakClf(0, 0.0, kC0, V), 0.0);
    }
    EXPECT_NEAR(hole.Area(0), kPi * 1e-4, 1e-15);
    EXPECT_NEAR(slit.Area(0), 0.0005, 1e-15);
    // A large hole in a thin wall passes sound like an opening at high frequency.
    CZoCircLeak big;
    ASSERT_TRUE(big.SetParams(0.001, 0.1, 0.0));
    EXPECT_NEAR(big.Tau(8000.0, kC0), 1.0, 0.1);
    // A seal's flow resistance lowers the transmission.
    CZoSlitLeak sealed;
    ASSERT_TRUE(sealed.SetParams(0.002, 0.001, 0.5, 5000.0));
    EXPECT_LT(sealed.Tau(1000.0, kC0), slit.Tau(1000.0, kC0));

    // A measured TL replaces the model in its band.
    COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 1000.0);
    CZoFunc* tl = hole.CreateTL(bands);
    ASSERT_EQ(tl->GetDataCount(), bands.GetFreqCount());
    tl->DataValue(3) = 10.0;
    const double w = kTwoPi * bands.GetFreq(3);
    EXPECT_NEAR(hole.CalcLeakClf(3, w, kC0, V), kC0 * hole.Area(3) * 0.1 / (4 * w * V), 1e-15);
}

TEST(TrimPhysics, LeakRefusesImpossibleDimensions)
{
    CZoSlitLeak slit;
    EXPECT_FALSE(slit.SetParams(0.002, 0.001, 0.0, 0.0));   // no length
    EXPECT_FALSE(slit.SetParams(-0.002, 0.001, 0.5, 0.0));  // negative depth
    EXPECT_FALSE(slit.SetParams(0.002, 0.001, 0.5, -1.0));  // negative resistance
    EXPECT_FALSE(slit.SetParams(0.002, NAN, 0.5, 0.0));
    CZoCircLeak hole;
    EXPECT_FALSE(hole.SetParams(0.001, 0.0, 0.0));
    CZoRectLeak rect;
    EXPECT_FALSE(rect.SetParams(0.001, 0.02, -0.05, 0.0));
    // Refused values leave the leak unchanged (and harmless).
    EXPECT_EQ(slit.GetLength(), 0.0);
    EXPECT_EQ(slit.Tau(1000.0, kC0), 0.0);
    EXPECT_EQ(slit.CalcLeakClf(0, 6283.0, kC0, 1.0), 0.0);
}
