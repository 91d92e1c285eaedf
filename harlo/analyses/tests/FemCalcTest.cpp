// The numbers of the FEM transfer values: the bending stiffness with its fixed constant, the
// equivalent stiffness found again from the panel response, a panel without stiffness, and the
// level change the panels' masses make.
#include "analyses/CFemCalc.h"

#include "core/HarloSharedFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FemCalc, StiffnessUsesTheFixedConstant)
{
    EXPECT_DOUBLE_EQ(CFemCalc::Stiffness(2.1e11, 0.001, 0.3), 2.1e11 * 1e-9 * 0.08333 / (1.0 - 0.09));
    EXPECT_EQ(CFemCalc::Stiffness(2.1e11, 0.001, 1.0), 0.0);
    EXPECT_EQ(CFemCalc::Stiffness(0.0, 0.001, 0.3), 0.0);
}

TEST(FemCalc, EquivalentStiffnessIsFoundFromTheResponse)
{
    // A 0.8 mm steel panel of 1.2 m^2 with a 4.4 m edge.
    const double area = 1.2, perimeter = 4.4, m = 7800.0 * 0.0008;
    const double d = CFemCalc::Stiffness(2.1e11, 0.0008, 0.3);
    for (double f : {100.0, 500.0, 2000.0, 8000.0}) {
        // Unchanged inputs: the root is the start itself (ratio 1).
        const double target = CalcPanelResponse(f, area, m, d, perimeter);
        EXPECT_DOUBLE_EQ(CFemCalc::SolveStiffness(f, area, m, d, perimeter, target), d) << f;
        // The response of a stiffer panel leads back to that stiffness.
        const double stiffer = CalcPanelResponse(f, area, m, 1.5 * d, perimeter);
        const double found = CFemCalc::SolveStiffness(f, area, m, d, perimeter, stiffer);
        const double back = CalcPanelResponse(f, area, m, found, perimeter);
        EXPECT_NEAR(back, stiffer, 1e-3 * std::abs(stiffer) + 1e-6) << f;
    }
    // No stiffness to start from, or a target no stiffness reaches: 0.
    EXPECT_EQ(CFemCalc::SolveStiffness(500.0, area, m, 0.0, perimeter, 1.0), 0.0);
    EXPECT_EQ(CFemCalc::SolveStiffness(500.0, area, m, d, perimeter, -1.0), 0.0);
}

TEST(FemCalc, DoublingEveryAreaDensityRaisesTheMassTermByThreeDecibels)
{
    const std::vector<double> areas{1.2, 0.8};
    const std::vector<double> initial{6.24, 7.8};
    EXPECT_DOUBLE_EQ(CFemCalc::MassTerm(areas, initial, initial), 0.0);
    EXPECT_NEAR(CFemCalc::MassTerm(areas, {12.48, 15.6}, initial), 10.0 * std::log10(2.0), 1e-12);
    EXPECT_EQ(CFemCalc::MassTerm({}, {}, {}), 0.0);
}

} // namespace
