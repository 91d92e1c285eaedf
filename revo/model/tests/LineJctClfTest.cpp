// The built-in line-junction calculator: the bending-wave transmission of a junction held in
// translation, and the CLFs it gives for the plates of a model junction.
#include "model/CStdLineJctClf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Plate = CStdLineJctClf::Plate;

Plate SteelPlate(double thickness, double f)
{
    const double E = 2.1e11, rho = 7850.0, nu = 0.3;
    Plate p;
    p.m = rho * thickness;
    p.B = E * thickness * thickness * thickness / (12.0 * (1.0 - nu * nu));
    const double w = 6.28318530717959 * f;
    p.k = std::pow(w * w * p.m / p.B, 0.25);
    return p;
}

} // namespace

TEST(LineJctClfTest, NormalIncidenceMatchesTheMomentJunctionFormula)
{
    // tau_ij = 2 psi_i psi_j / (sum psi)^2 with psi = B k: 1/2 at an L of equal plates, 1/8 to
    // each arm of an X.
    const Plate a = SteelPlate(0.001, 1000.0);
    const Plate b = SteelPlate(0.002, 1000.0);
    struct Case {
        std::vector<Plate> plates;
        std::vector<double> expected;
    };
    const double psiA = a.B * a.k, psiB = b.B * b.k;
    const double sumT = 2 * psiA + psiB;
    const std::vector<Case> cases = {
        {{a, a}, {0.0, 0.5}},
        {{a, a, a, a}, {0.0, 0.125, 0.125, 0.125}},
        {{a, a, b}, {0.0, 2 * psiA * psiA / (sumT * sumT), 2 * psiA * psiB / (sumT * sumT)}},
    };
    std::vector<double> tau;
    for (size_t c = 0; c < cases.size(); ++c) {
        CStdLineJctClf::Transmission(cases[c].plates, 0, 0.0, tau);
        ASSERT_EQ(tau.size(), cases[c].expected.size());
        for (size_t i = 0; i < tau.size(); ++i)
            EXPECT_NEAR(tau[i], cases[c].expected[i], 1e-12) << "case " << c << " plate " << i;
    }
}

TEST(LineJctClfTest, ObliqueWavesConserveEnergyAndAveragesAreReciprocal)
{
    const Plate thin = SteelPlate(0.0008, 800.0);
    const Plate thick = SteelPlate(0.003, 800.0);
    const std::vector<Plate> plates{thin, thick, thin};
    std::vector<double> tau;
    for (double theta = 0.0; theta < 1.57; theta += 0.1) {
        CStdLineJctClf::Transmission(plates, 0, theta, tau);
        double sum = 0.0;
        for (double t : tau) {
            EXPECT_GE(t, 0.0);
            sum += t;
        }
        EXPECT_LE(sum, 1.0 + 1e-12) << theta;
    }
    // Beyond the thick plate's critical angle nothing reaches it from the thin one.
    CStdLineJctClf::Transmission(plates, 0, 1.5, tau);
    EXPECT_EQ(tau[1], 0.0);
    EXPECT_GT(tau[2], 0.0);

    // Diffuse-field reciprocity: k_i tau_ij = k_j tau_ji.
    std::vector<double> from0, from1;
    CStdLineJctClf::AveragedTransmission(plates, 0, 2000, from0);
    CStdLineJctClf::AveragedTransmission(plates, 1, 2000, from1);
    EXPECT_NEAR(thin.k * from0[1], thick.k * from1[0], 1e-3 * thin.k * from0[1]);
}
