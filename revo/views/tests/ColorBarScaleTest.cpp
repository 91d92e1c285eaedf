// The colour bar's scale: exponent and limits from a viewer's values, the bins' colours, typed
// limits and the fixed range.
#include "views/CColorBarScale.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The labels run in bar order, from the upper limit at the top to bin 0 at the bottom, so one list
// comparison covers both text and order.
QStringList Texts(const CColorBarScale& s)
{
    QStringList out;
    for (const auto& row : s.GetRows())
        out << row.text;
    return out;
}

} // namespace

TEST(ColorBarScaleTest, ExponentKeepsOneDigitBeforeThePoint)
{
    // Dividing by 10^k leaves two digits before the point: 543 / 10 = 54.3, 12345 / 10^3 = 12.345
    // and 0.5 / 10^-2 = 50. The values 5 and 0 stay at k = 0.
    const std::pair<double, int> cases[] = {{543, 1}, {85, 0}, {5, 0}, {0.5, -2}, {0.0, 0}, {12345, 3}};
    for (const auto& [value, k] : cases)
        EXPECT_EQ(CColorBarScale::ExponentOf(value), k) << value;
}

TEST(ColorBarScaleTest, LinearValuesScaleFromZeroToTheCeilingOfTheLargest)
{
    CColorBarScale s;
    // The largest value sets both k and the top: 543 becomes 54.3, which rounds up to 55. The
    // smallest, 2.0 after scaling, is ignored because linear scales start at 0.
    s.SetValues(CColorBarScale::kLinear, {543, 300, 20});
    EXPECT_EQ(s.GetExponent(), 1);
    EXPECT_EQ(s.GetExponentText(), "x10^1");
    EXPECT_EQ(s.GetMaxText(), "55.0");
    EXPECT_EQ(s.GetMinText(), "0.0");
    // The upper limit on top, then bins 9 down to 0 labelled with their lower limits (step 5.5).
    EXPECT_EQ(Texts(s), (QStringList{"55.0", "49.5", "44.0", "38.5", "33.0", "27.5", "22.0", "16.5", "11.0", "5.5",
                                     "0.0"}));
    // Ten bins need eleven labels, so the row of the upper limit belongs to no bin and carries -1.
    EXPECT_EQ(s.GetRows().front().bin, -1);
    EXPECT_EQ(s.GetRows()[1].bin, 9);
    EXPECT_EQ(s.GetRows().back().bin, 0);
    // 543 -> 54.3 lies above 55 - 5.5; 300 -> 30 in bin 5; 20 -> 2 in bin 0.
    EXPECT_EQ(s.GetBin(543), 9);
    EXPECT_EQ(s.GetBin(300), 5);
    EXPECT_EQ(s.GetBin(20), 0);
    EXPECT_EQ(s.GetBin(-1000), 0) << "below the minimum";
    EXPECT_EQ(s.GetBin(1e9), 9) << "far above the maximum";
}

TEST(ColorBarScaleTest, DecibelValuesSpanFloorToCeiling)
{
    CColorBarScale s;
    // Unlike the linear mode, the lower end follows the data: 40.2 goes down to 40 and 85.3 up to
    // 86.
    s.SetValues(CColorBarScale::kDecibel, {85.3, 70.0, 55.1, 40.2});
    EXPECT_EQ(s.GetExponent(), 0);
    EXPECT_EQ(s.GetMaxText(), "86.0");
    EXPECT_EQ(s.GetMinText(), "40.0");
    double min = 0, max = 0;
    // Starts at a value this scale cannot give, so the 0 checked below must have been written by
    // GetScale.
    int k = -9;
    s.GetScale(min, max, k);
    EXPECT_DOUBLE_EQ(min, 40.0);
    EXPECT_DOUBLE_EQ(max, 86.0);
    EXPECT_EQ(k, 0);
}

TEST(ColorBarScaleTest, AllZeroValuesGiveBinZeroInsteadOfDividingByZero)
{
    CColorBarScale s;
    // Both limits are 0 here, so the bins have no width to divide by.
    s.SetValues(CColorBarScale::kPercent, {0, 0, 0});
    EXPECT_EQ(s.GetMaxText(), "0.0");
    for (double v : {0.0, 1.0, -1.0, 1e300})
        EXPECT_EQ(s.GetBin(v), 0) << v;
    CColorBarScale empty;
    EXPECT_EQ(empty.GetBin(5.0), 0) << "no scale at all";
}

TEST(ColorBarScaleTest, FixedRangeKeepsLimitsAndColoursButFollowsTheMode)
{
    CColorBarScale s;
    s.SetValues(CColorBarScale::kLinear, {543, 300, 20});
    // Fixed only after the first values, so that there are limits (0 to 55) and k = 1 to hold
    // while the decibel values come in.
    s.SetFixedRange(true);
    s.SetValues(CColorBarScale::kDecibel, {90, 10});
    EXPECT_EQ(s.GetMode(), CColorBarScale::kDecibel);
    EXPECT_EQ(s.GetMaxText(), "55.0");
    EXPECT_EQ(s.GetExponent(), 1);
    EXPECT_EQ(s.GetBin(300), 5);
}

TEST(ColorBarScaleTest, TypedLimitsAreCheckedAndKeepTheScaling)
{
    CColorBarScale s;
    s.SetValues(CColorBarScale::kLinear, {543, 300, 20});
    using E = CColorBarScale::ELimits;
    // The comma is refused as a decimal sign, 1e999 overflows a double, and equal limits would
    // leave the bins no width.
    const struct {
        const char* max;
        const char* min;
        E result;
    } refused[] = {{"abc", "0", E::MaxNotNumber}, {"10", "1,5", E::MinNotNumber}, {"", "0", E::MaxNotNumber},
                   {"1e999", "0", E::MaxNotNumber}, {"20", "20", E::MaxNotAbove}, {"5", "20", E::MaxNotAbove}};
    for (const auto& c : refused) {
        EXPECT_EQ(s.ApplyLimits(c.max, c.min), c.result) << c.max << " " << c.min;
        EXPECT_EQ(s.GetMaxText(), "55.0") << "nothing changes";
        EXPECT_EQ(s.GetExponentText(), "x10^1");
    }
    // Typed limits are in scaled units and may have blanks round them. Bins are now (40.5 - 20) /
    // 10 = 2.05 wide.
    EXPECT_EQ(s.ApplyLimits(" 40.5 ", "20"), E::Applied);
    EXPECT_EQ(s.GetMaxText(), "40.5");
    EXPECT_EQ(s.GetMinText(), "20.0");
    EXPECT_TRUE(s.GetExponentText().isEmpty());
    EXPECT_EQ(s.GetExponent(), 1) << "values stay scaled by the previous k";
    EXPECT_EQ(s.GetBin(300), 4); // 30 in [28.2, 30.25)
}

TEST(ColorBarScaleTest, BinColoursFollowTheTable)
{
    EXPECT_EQ(CColorBarScale::BinRgb(0), 0x0000FFu);
    EXPECT_EQ(CColorBarScale::BinRgb(1), 0x0087FFu); // 0.53 x 255 = 135.15
    EXPECT_EQ(CColorBarScale::BinRgb(9), 0xFF0000u);
    EXPECT_EQ(CColorBarScale::BinRgb(42), 0xFF0000u) << "clamped";
    EXPECT_EQ(CColorBarScale::ModeUnit(0), "%");
    EXPECT_EQ(CColorBarScale::ModeUnit(1), "linear");
    EXPECT_EQ(CColorBarScale::ModeUnit(2), "dB");
}
