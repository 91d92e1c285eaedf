// The power-contribution overview's document: shares of the total power with the floor for no
// contribution, the panel and cavity groups, the colours, the choice of the 100 shown entries
// and the clipboard text.
#include "SummaryFixture.h"

#include "presentation/CPcOverviewDoc.h"

#include "core/CCasePcData.h"
#include "element/CZoSubsystemTable.h"

#include <set>

namespace {

// Builds contribution cases by hand and opens them in the overview document. `m_pc` is declared
// after the project and so is destroyed before it.
class PcOverviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SummaryFixture::Build(m_doc.project, {QStringLiteral("Dash")});
        // The model's subsystem list gets Dash, and the first test expects it in the panel group
        // together with "<Leak>", with Cab behind them.
        auto* dash = new TAG_SUBSYSTEM;
        dash->strName = QStringLiteral("Dash");
        m_doc.project.GetModel(1)->GetSubsystemList(1).Add(dash);
    }
    /// An input-contribution case of model 1 over two bands: names and powers per band.
    CCasePcData* MakeCase(const QStringList& names, const std::vector<std::vector<double>>& powers)
    {
        CZoSubsystemTable table;
        for (const QString& n : names)
            table.Add(n);
        table.Add(QStringLiteral("Total")); // the last column is not a contributor
        // Third-octave bands from 100 to 125 Hz are exactly two, so `powers` may have at most two
        // rows.
        const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 125.0);
        auto* c = new CCasePcData(CCasePcData::kInputPc, table, bands, QStringLiteral("Input PC"),
                                  CCasePcData::kInputPcTypeId, m_doc.project.GetModel(1));
        // Band first, then contributor. The Total column is left unset, so the expected shares
        // rest on the sum of the contributors.
        for (int b = 0; b < int(powers.size()); ++b)
            for (int s = 0; s < int(powers[size_t(b)].size()); ++s)
                c->SetValue(b, s, powers[size_t(b)][size_t(s)]);
        return c;
    }
    void Open(CCasePcData* c)
    {
        CZoArray<int> models;
        models.Add(0);
        models.Add(1);
        m_pc.RouteData().title = QStringLiteral("Input Contribution");
        m_pc.RouteData().subtitle = QStringLiteral("Engine");
        // Models and cases go in pairs: model 0 has none, model 1 has `c`.
        m_pc.SetCases(models, {nullptr, c});
        m_pc.UpdateCurves();
    }

    SummaryTestDocument m_doc;
    CPcOverviewDoc m_pc;
};

TEST_F(PcOverviewTest, SharesOfTheTotalPowerInPanelAndCavityGroups)
{
    Open(MakeCase({QStringLiteral("Dash"), QStringLiteral("<Leak>"), QStringLiteral("Cab"), QStringLiteral("Other")},
                  {{1, 1, 2, 4}, {0, 0, 0, 0}}));
    ASSERT_EQ(m_pc.GetCurveCount(), 1); // the model without a case is left out
    const CPcOverviewDoc::Case& c = m_pc.GetCase(0);
    EXPECT_EQ(c.modelName, QStringLiteral("Default"));
    EXPECT_EQ(c.entries, QStringList({QStringLiteral("Dash"), QStringLiteral("<Leak>"), QStringLiteral("Cab")}));
    EXPECT_EQ(c.lastPanelEntry, 1);
    // The first band adds up to 1 + 1 + 2 + 4 = 8, so Dash has 1/8 = 12.5 % and Cab 2/8 = 25 %.
    // The second band has no power at all: its shares are the floor instead of a division by zero,
    // and the text leaves those cells empty.
    EXPECT_DOUBLE_EQ(c.share[0][0], 12.5);
    EXPECT_DOUBLE_EQ(c.share[0][2], 25.0); // "Other" takes its part of the total without an entry
    EXPECT_DOUBLE_EQ(c.share[1][1], CPcOverviewDoc::kFloor);
    EXPECT_EQ(c.shown, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(m_pc.WriteText(), QStringLiteral("Input Contribution\nEngine\nDefault\nFreq.[Hz]\tDash\t<Leak>\tCab\n"
                                               "100\t12.5\t12.5\t25\n125\t\t\t\n\n"));
}

TEST_F(PcOverviewTest, ColoursAreFixedHuesInAFixedPseudoRandomOrder)
{
    // Red is in the lowest byte and blue in the highest: hue 0 gives 0x0000FF. Without saturation
    // the hue does not matter, and 200 gives 0xC8 three times.
    struct Case {
        int h, s, v;
        uint32_t rgb;
    } cases[] = {{0, 255, 255, 0x0000FF}, {120, 255, 255, 0x00FF00}, {240, 255, 255, 0xFF0000},
                 {60, 0, 200, 0xC8C8C8}, {300, 255, 255, 0xFF00FF}};
    for (const Case& c : cases)
        EXPECT_EQ(CPcOverviewDoc::HsvToRgb(c.h, c.s, c.v), c.rgb) << c.h;
    const std::vector<uint32_t> seven = CPcOverviewDoc::MakeColourTable(7, 160, 1);
    std::set<uint32_t> expected;
    // Seven colours spread over hues 0 to 300 lie 300 / 6 = 50 apart. Compared as sets, since the
    // table shuffles them; the next check shows that equal arguments give the same order again.
    for (int h = 0; h <= 300; h += 50)
        expected.insert(CPcOverviewDoc::HsvToRgb(h, 255, 255));
    EXPECT_EQ(std::set<uint32_t>(seven.begin(), seven.end()), expected);
    EXPECT_EQ(CPcOverviewDoc::MakeColourTable(7, 160, 1), seven);
    EXPECT_TRUE(CPcOverviewDoc::MakeColourTable(0, 80, 3).empty());
}

TEST_F(PcOverviewTest, AtMostTheHundredLargestEntriesAreShown)
{
    // Up to 100 entries keep their own order, even the one without power. From 101 on they are
    // sorted by size and cut.
    for (int count : {100, 101}) {
        QStringList names;
        std::vector<double> powers;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("<L%1>").arg(i);
            // Entry i has the power 1 + i, so of 101 entries the last one, 100, is the largest and
            // entry 0 is the one dropped.
            powers.push_back(i == 0 ? 0.0 : 1.0 + i); // entry 0 is the smallest
        }
        Open(MakeCase(names, {powers, powers}));
        const CPcOverviewDoc::Case& c = m_pc.GetCase(0);
        ASSERT_EQ(c.shown.size(), 100u) << count;
        if (count == 100) {
            EXPECT_EQ(c.shown.front(), 0);
            EXPECT_EQ(c.shown.back(), 99);
        } else {
            EXPECT_EQ(c.shown.front(), 100); // the largest first
            EXPECT_FALSE(m_pc.IsEntryShown(0, 0));
        }
    }
}

} // namespace
