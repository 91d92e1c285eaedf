// The contribution table window's bars: the 20 largest of a power-contribution table by rank,
// and an input contribution whose silent source is drawn as 0 outside the axis range.
#include "views/CContributionBars.h"

#include "model/CHSEAPowerContribution.h"
#include "model/CInputContribution.h"

#include <gtest/gtest.h>

// The powers rise from 1e-6 to 25e-6, so rank reverses the table: S24 comes first, and the
// twentieth bar is S5 with 6e-6.
TEST(ContributionBarsTest, TwentyLargestPowersByRankWithTheirDecades)
{
    CZoSubsystemTable table;
    for (int i = 0; i < 25; ++i)
        table.Add(QStringLiteral("S%1").arg(i));
    CHSEAPowerContribution power(QStringLiteral("Cabin-"), table, 1);
    for (int i = 0; i < 25; ++i)
        *power.GetDataPointer(0, i, CHSEAPowerContribution::kPower) = 1e-6 * (i + 1);
    // The powers were written straight into the table's cells, so Recalculate has to come after
    // the last of them and before Fill, which takes the bars by rank.
    power.Recalculate();
    CContributionBars bars;
    ASSERT_TRUE(bars.Fill(&power, 0));
    ASSERT_EQ(bars.labels.size(), 20);
    EXPECT_EQ(bars.labels.first(), "S24");
    EXPECT_EQ(bars.labels.last(), "S5");
    EXPECT_DOUBLE_EQ(bars.values.first(), 25e-6);
    // The range covers only the bars drawn, 6e-6 to 25e-6, widened to whole decades. Had S0 with
    // its 1e-6 counted, the axis would start a decade lower, as the last case of the test below
    // shows.
    EXPECT_DOUBLE_EQ(bars.min, 1e-6);
    EXPECT_DOUBLE_EQ(bars.max, 1e-4);
    EXPECT_EQ(bars.title, power.GetName());

    // Fill accepts a plain element and tells its kind at run time, so a wrong kind shows as false.
    CMElement other(QStringLiteral("not a contribution"));
    EXPECT_FALSE(bars.Fill(&other, 0));
}

TEST(ContributionBarsTest, SilentSourcesAreDrawnAsZeroAndLeftOutOfTheRange)
{
    CZoSubsystemTable sources;
    for (const char* s : {"Hood-F", "Dash-F", "Floor-F"})
        sources.Add(QString::fromLatin1(s));
    CInputContribution input(QStringLiteral("Input contribution"), sources, 1);
    const double raw[] = {2e-3, 0.0, 5e-5};
    for (int s = 0; s < 3; ++s)
        *input.GetDataPointer(0, s, CInputContribution::kRaw) = raw[s];
    // Ranking moves the silent Dash-F behind Floor-F, so the 0 is the last bar. The range comes
    // from 5e-5 and 2e-3 alone, as 0 has no decade on a logarithmic axis.
    input.Recalculate();
    CContributionBars bars;
    ASSERT_TRUE(bars.Fill(&input, 0));
    ASSERT_EQ(bars.values.size(), 3);
    EXPECT_EQ(bars.labels.first(), "Hood-F");
    EXPECT_EQ(bars.values.last(), 0.0);
    EXPECT_DOUBLE_EQ(bars.min, 1e-5);
    EXPECT_DOUBLE_EQ(bars.max, 1e-2);
}

// Every bar drawn stands clear of the axis's bottom: a value just over a whole decade (the
// sample's 0.00101 W at 250 Hz) gets the decade below as well.
TEST(ContributionBarsTest, TheAxisTakesInEveryBarWithRoomBelowTheSmallest)
{
    // 0.00101 is only 1 % above 1e-3 and 1e-3 lies right on it, so both axes start at 1e-4. 0.5 is
    // five times 0.1, which is room enough.
    const struct {
        QList<double> powers;
        double min, max;
    } cases[] = {
        {{0.2, 0.05, 0.00101, 0.00101}, 1e-4, 1.0},
        {{0.5, 0.5}, 0.1, 1.0},
        {{3e-3, 1e-3}, 1e-4, 1e-2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.powers.first());
        CZoSubsystemTable table;
        for (int i = 0; i < c.powers.size(); ++i)
            table.Add(QStringLiteral("S%1").arg(i));
        CHSEAPowerContribution power(QStringLiteral("Cabin-"), table, 1);
        for (int i = 0; i < c.powers.size(); ++i)
            *power.GetDataPointer(0, i, CHSEAPowerContribution::kPower) = c.powers[i];
        power.Recalculate();
        CContributionBars bars;
        ASSERT_TRUE(bars.Fill(&power, 0));
        EXPECT_DOUBLE_EQ(bars.min, c.min);
        EXPECT_DOUBLE_EQ(bars.max, c.max);
        // The room is a ratio, not a distance, because the axis runs in decades.
        for (double v : bars.values)
            EXPECT_GE(v, CContributionBars::kLeastRise * bars.min) << v;
    }
}
