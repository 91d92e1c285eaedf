// The band contribution viewers on the sample car: ranked lists in the three display modes,
// the cavity views of the power viewer and the clipboard text.
#include "CavViewSampleFixture.h"

#include "views/CBandContView.h"

#include "model/CCavPowerCont.h"
#include "model/CHSEAPowerContribution.h"

#include <cmath>

using BandViewsTest = CavViewSampleFixture;

TEST_F(BandViewsTest, PowerViewerListsLargestFirstInEveryModeAndView)
{
    CPcView view(m_result, kCabin);
    ASSERT_EQ(view.GetBand(), 0);
    // Band 2 is selected below, so at least three bands are needed.
    ASSERT_GT(view.GetFreqCount(), 2);
    ASSERT_NE(view.GetCavPowerCont(), nullptr);
    ASSERT_TRUE(view.SetBand(2));
    // Bands count from 0, so the count itself is the first invalid index.
    EXPECT_FALSE(view.SetBand(view.GetFreqCount())); // out of range: nothing changes
    EXPECT_EQ(view.GetBand(), 2);

    for (int v : {CPcView::kContribution, CPcView::kEachPart, CPcView::kTrimAbsorption}) {
        view.SetView(v);
        // The previous round left another mode set, so linear is chosen again before the reference
        // values are taken.
        view.SetMode(CBandContView::kLinear);
        const std::vector<double> linear = view.GetValues();
        const QStringList names = view.GetNames();
        ASSERT_FALSE(linear.empty()) << v;
        // Ascending when read backwards means largest first; equal neighbours are allowed.
        EXPECT_TRUE(std::is_sorted(linear.rbegin(), linear.rend())) << v;
        view.SetMode(CBandContView::kDecibel);
        // The same names in the same order let the loop compare row i with row i.
        ASSERT_EQ(view.GetNames(), names);
        // A linear value of 0.001 must show as -30; zero or less must show the floor, -307.
        for (size_t i = 0; i < linear.size(); ++i)
            EXPECT_NEAR(view.GetValues()[i], linear[i] > 0.0 ? 10.0 * std::log10(linear[i]) : -307.0, 1e-9);
        if (v != CPcView::kContribution) {
            view.SetMode(CBandContView::kPercent);
            double sum = 0.0;
            for (double p : view.GetValues())
                sum += p;
            EXPECT_NEAR(sum, 100.0, 1e-6) << v;
        }
    }
    view.SetView(CPcView::kTrimAbsorption);
    EXPECT_TRUE(view.GetTitle().startsWith(QStringLiteral("Absorbed Power [Cabin front-] at ")));
    // The loop ended in percent mode, while the header checked below carries watts.
    view.SetMode(CBandContView::kLinear);
    const QStringList lines = view.WriteCurrentData().split(QLatin1Char('\n'));
    // One header line plus one line per row. The split keeps empty parts, so a trailing line break
    // would make the count one too large.
    ASSERT_EQ(lines.size(), int(view.GetValues().size()) + 1);
    EXPECT_EQ(lines[0], view.GetTitle() + QStringLiteral("\t[W]"));
    // "%g" keeps six significant digits, so the expected text is formatted the same way instead of
    // being parsed back.
    EXPECT_EQ(lines[1], view.GetNames()[0] + QLatin1Char('\t') + QString::asprintf("%g", view.GetValues()[0]));
}

TEST_F(BandViewsTest, PlateTargetHasNoCavityViewsAndKeepsItsList)
{
    CPcView view(m_result, QStringLiteral("Dash upper-F"));
    EXPECT_EQ(view.GetCavPowerCont(), nullptr);
    const QStringList names = view.GetNames();
    // Without cavity data, choosing another view must leave the list as it was.
    view.SetView(CPcView::kEachPart);
    EXPECT_EQ(view.GetNames(), names);
    EXPECT_TRUE(view.GetTitle().isEmpty());
}

TEST_F(BandViewsTest, InputViewerRanksTheSources)
{
    CIcView view(m_result, kCabin);
    ASSERT_GT(view.GetValues().size(), 0u);
    // No mode is set here, so a sum of 100 also shows that this viewer starts in percent.
    double sum = 0.0;
    for (double p : view.GetValues())
        sum += p;
    EXPECT_NEAR(sum, 100.0, 1e-6);
    // The argument is the power of ten written after the unit.
    EXPECT_EQ(view.GetAxisTitle(2), QStringLiteral("Energy(%) x10^2"));
    // Unscaled values carry only their unit, never "x10^0".
    EXPECT_EQ(view.GetAxisTitle(0), QStringLiteral("Energy(%)"));
    EXPECT_EQ(view.GetAxisTitle(-3), QStringLiteral("Energy(%) x10^-3"));
    // The fixture feeds its one watt into the engine bay, so that source must head the list.
    EXPECT_EQ(view.GetNames()[0], QStringLiteral("Engine bay-"));
}
