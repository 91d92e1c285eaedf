// The pure parts of the cavity viewers' charts: the seeded palette and its colour conversion,
// the leading structural rows, the 100-row limit, the percent normalisation and the hit test.
#include "views/CCavViewPalette.h"
#include "views/CCavViewSeries.h"

#include "element/CZoVecFunc.h"

#include <gtest/gtest.h>

#include <set>

TEST(CavViewChartTest, HsvToRgbOverTheSixSectors)
{
    struct Case {
        double h;
        uint32_t rgb;
    };
    // Full saturation and value: the pure colours at the sector starts and a mid-sector mix.
    const Case cases[] = {
        {0, 0x0000ff},   {60, 0x00ffff},  {120, 0x00ff00}, {180, 0xffff00},
        {240, 0xff0000}, {300, 0xff00ff}, {30, 0x007fff},  {330, 0x7f00ff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCavViewPalette::HsvToRgb(c.h, 255, 255), c.rgb) << c.h;
    // No saturation gives grey of the value.
    EXPECT_EQ(CCavViewPalette::HsvToRgb(200, 0, 100), 100u + 256u * 100u + 65536u * 100u);
}

TEST(CavViewChartTest, PaletteIsSeededFullValueForFewRowsAndUsesEverySlot)
{
    const auto a = CCavViewPalette::MakePalette(0, 350, 160, 3, 5, 7);
    EXPECT_EQ(a, CCavViewPalette::MakePalette(0, 350, 160, 3, 5, 7));
    // Fewer than 8 rows: value 255 and saturation 255 / divisor for every colour.
    std::set<uint32_t> expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(CCavViewPalette::HsvToRgb(int(0 + i * 350.0 / 5), 255 / 3, 255));
    EXPECT_EQ(std::set<uint32_t>(a.begin(), a.end()), expected);

    const auto many = CCavViewPalette::MakePalette(20, 340, 80, 2, 40, 0);
    ASSERT_EQ(many.size(), 40u);
    for (uint32_t c : many)
        EXPECT_NE(c, 0u); // every slot was filled
}

TEST(CavViewChartTest, LeadingStructuralRows)
{
    EXPECT_EQ(CCavViewPalette::CountLeadingStructuralRows({}), 0);
    EXPECT_EQ(CCavViewPalette::CountLeadingStructuralRows({"Cabin-", "Roof"}), 0);
    EXPECT_EQ(CCavViewPalette::CountLeadingStructuralRows({"Roof", "Dash", "Cabin-", "Trunk-"}), 1);
    EXPECT_EQ(CCavViewPalette::CountLeadingStructuralRows({"Roof", "Dash"}), 2);
}

TEST(CavViewChartTest, MarkedCumulativeSeriesIsTheFirstShownRowPastTheLimit)
{
    struct Case {
        std::vector<int> shown;
        int limit;
        int marked;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 1, 1},
        {{0, 1, 2, 3}, 0, 0},
        {{0, 2, 5, 7}, 3, 2},   // rows left out of the top rows: the next shown one
        {{0, 1, 2}, 3, -1},     // every row is a leading structural row
        {{}, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCavViewSeries::MarkedCumulative(c.shown, c.limit), c.marked) << c.limit;
}

TEST(CavViewChartTest, TopRowsNormalisationAndHitTest)
{
    // 101 rows: the one with the smallest sum (row 50) is left out, the rest keep row order.
    CZoSubsystemTable rows;
    for (int r = 0; r < 101; ++r)
        rows.Add(QStringLiteral("P%1").arg(r));
    CZoVecFunc data(QString(), rows, 2);
    for (int r = 0; r < 101; ++r)
        for (int b = 0; b < 2; ++b)
            data.DataValue(b, r) = r == 50 ? 0.1 : 1.0 + r;
    const std::vector<int> top = CCavViewSeries::SelectTopRows(data);
    ASSERT_EQ(top.size(), 100u);
    EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
    EXPECT_EQ(std::find(top.begin(), top.end(), 50), top.end());
    EXPECT_EQ(CCavViewSeries::SelectTopRows(data, 101).size(), 101u);

    // Normalisation: each band makes 100, times 10^((l1 - l0)/10) with reference levels.
    std::vector<std::vector<double>> series{{1.0, 3.0}, {3.0, 1.0}};
    CCavViewSeries::NormalizeToPercent(series);
    EXPECT_DOUBLE_EQ(series[0][0], 25.0);
    EXPECT_DOUBLE_EQ(series[1][0], 75.0);
    std::vector<std::vector<double>> scaled{{1.0, 0.0}, {1.0, 0.0}};
    const std::vector<double> viewed{73.0, 60.0}, reference{70.0, 60.0};
    CCavViewSeries::NormalizeToPercent(scaled, &viewed, &reference);
    EXPECT_NEAR(scaled[0][0] + scaled[1][0], 100.0 * std::pow(10.0, 0.3), 1e-9);
    EXPECT_EQ(scaled[0][1], 0.0); // a band of nothing stays
    // A band whose viewed or reference level is missing (a band the solve left out) has no share:
    // nothing is drawn there, neither bars nor running sums, and a point there hits nothing.
    std::vector<std::vector<double>> gaps{{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}};
    const std::vector<double> viewedGaps{73.0, -307.0, 60.0}, referenceGaps{70.0, 60.0, -307.0};
    CCavViewSeries::NormalizeToPercent(gaps, &viewedGaps, &referenceGaps);
    for (const auto& values : gaps) {
        EXPECT_NEAR(values[0], 50.0 * std::pow(10.0, 0.3), 1e-9);
        EXPECT_EQ(values[1], -307.0);
        EXPECT_EQ(values[2], -307.0);
    }
    const auto sums = CCavViewSeries::Cumulative(gaps);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_NEAR(sums[1][0], 0.99 * 100.0 * std::pow(10.0, 0.3), 1e-9);
    EXPECT_EQ(sums[1][1], -307.0);
    EXPECT_EQ(CCavViewSeries::HitTest(gaps, 1.5, 1.0), -1);

    // Hit test on stacked series {2, 4} and {2, 4}: between bands the stack edge is interpolated.
    const std::vector<std::vector<double>> stack{{2.0, 4.0}, {2.0, 4.0}};
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 0.0, 1.0), 0);
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 0.0, 3.0), 1);
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 0.5, 3.5), 1);  // first edge at 3 there
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 0.5, 2.5), 0);
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 0.0, 5.0), -1); // above the stack
    EXPECT_EQ(CCavViewSeries::HitTest(stack, 1.0, 1.0), -1); // the last band has no right neighbour
    EXPECT_EQ(CCavViewSeries::HitTest(stack, -0.5, 1.0), -1);
}
