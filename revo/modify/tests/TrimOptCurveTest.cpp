// The trade-off curve of the trim optimisation: where the rankings' shells land on it and how
// many shells a click on it picks.
#include "modify/CDlgTrimOptChart.h"

#include <gtest/gtest.h>

namespace {

TrimOptShell Shell(const char* name, double dSPL, double mass, bool shown = true)
{
    TrimOptShell r;
    r.name = QString::fromLatin1(name);
    r.dSPL = dSPL;
    r.mass = mass;
    r.shown = shown;
    return r;
}

} // namespace

// Two fibre shells and one trim shown (a hidden one of each left out): the fibre part runs from
// the origin to the left with the best shell nearest the origin, the trim part to the right.
TEST(TrimOptCurve, CumulativePointsOfBothRankings)
{
    CDlgTrimOptChart curve;
    curve.Build({Shell("A", -3.0, 1.0), Shell("hidden", -9.0, 9.0, false), Shell("B", -1.0, 2.0)},
                {Shell("C", 2.0, 4.0), Shell("hidden", 5.0, 1.0, false)});
    ASSERT_EQ(curve.GetILInfCount(), 2);
    const auto& inf = curve.GetSubset(0);
    const auto& il0 = curve.GetSubset(1);
    ASSERT_EQ(inf.size(), 3u);
    ASSERT_EQ(il0.size(), 3u);
    // Point 1 holds A alone, point 0 A and B together.
    EXPECT_DOUBLE_EQ(inf[1].x, -1.0);
    EXPECT_DOUBLE_EQ(inf[1].y, -3.0);
    EXPECT_DOUBLE_EQ(inf[0].x, -3.0);
    EXPECT_DOUBLE_EQ(inf[0].y, -4.0);
    EXPECT_DOUBLE_EQ(il0[0].x, -3.0);
    EXPECT_DOUBLE_EQ(il0[0].y, 0.0);
    EXPECT_DOUBLE_EQ(il0[2].x, 4.0);
    EXPECT_DOUBLE_EQ(il0[2].y, 2.0);
    EXPECT_DOUBLE_EQ(inf[2].x, 4.0);
    EXPECT_DOUBLE_EQ(inf[2].y, 0.0);
}

TEST(TrimOptCurve, ClickPicksTheShellsOfABudgetOrAGoal)
{
    CDlgTrimOptChart curve;
    curve.Build({Shell("A", -3.0, 1.0), Shell("B", -1.0, 2.0)}, {Shell("C", 2.0, 4.0), Shell("D", 1.0, 1.0)});
    using ERanking = CDlgTrimOptResult::ERanking;
    struct Case {
        double x, y;
        bool any;
        ERanking ranking;
        int count;
    };
    const Case cases[] = {
        {4.5, 1.0, true, ERanking::IL0, 1},     // within C's 4 kg, not with D (5 kg)
        {3.0, 1.0, true, ERanking::IL0, 0},     // below the first shell's mass
        {9.0, 1.0, true, ERanking::IL0, 2},     // beyond every point
        {-1.0, -4.5, true, ERanking::ILInf, 2}, // a goal beyond both: A and B
        {-1.0, -3.5, true, ERanking::ILInf, 1}, // A's -3 dB stays short of -3.5, with B -4 goes past
        {-1.0, -2.0, true, ERanking::ILInf, 0}, // A alone goes past -2 dB already
        {-1.0, -0.5, true, ERanking::ILInf, 0}, // above every point: nothing to pick
        {1.0, -1.0, false, ERanking::ILInf, 0}, // neither side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const CDlgTrimOptChart::Pick pick = curve.Click(c.x, c.y);
        EXPECT_EQ(pick.any, c.any);
        EXPECT_EQ(pick.count, c.count);
        if (c.any)
            EXPECT_EQ(pick.ranking, c.ranking);
    }
    // Without points every click picks nothing.
    CDlgTrimOptChart empty;
    empty.Build({}, {});
    EXPECT_EQ(empty.Click(1.0, 1.0).count, 0);
    EXPECT_EQ(empty.Click(-1.0, -1.0).count, 0);
}
