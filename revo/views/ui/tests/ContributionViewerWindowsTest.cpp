// The contribution viewer windows on the sample car: each draws the viewer its automation
// object serves (a switch through the object shows in the window), the controls sit where the
// layout puts them, one window of a kind per result, and an image of each viewer is written to
// the build folder (viewer-grabs/).
#include "CavViewSampleFixture.h"

#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgCavIcView.h"
#include "views/ui/CDlgCavPcPartView.h"
#include "views/ui/CDlgCavPcView.h"
#include "views/ui/CDlgColorBar.h"
#include "views/ui/CDlgUserContWnd.h"
#include "views/ui/CDlgSelectSPLsSrcWnd.h"

#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "automation/CRevoViewerRegistry.h"
#include "views/CBandContView.h"
#include "views/CCavIcView.h"
#include "views/CCavPcPartView.h"
#include "views/CCavPcView.h"
#include "views/CCavViewPalette.h"

#include "element/CZoVecFunc.h"
#include "graph/CGraphBarChart.h"
#include "graph/CGraphChart.h"
#include "graph/CGraphLegend.h"
#include "element/CZoFunc.h"
#include "framework/ui/CZoModalDialogs.h"
#include "modify/ui/CDlgTrimAbsGraph.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"
#include "shell/CDlgUserCont.h"
#include "shell/CRevoProject.h"
#include "shell/RevoAppStringIds.h"
#include "model/CHSEARegOptions.h"
#include "settings/CSettingsStore.h"

#include "SeaWindowCloses.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QButtonGroup>
#include <QImage>
#include <QLineEdit>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QPointer>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <QToolTip>

#include <cmath>
#include <functional>
#include <memory>

namespace {

/// Shows the window at a fixed size and writes its image; the path written, empty on failure.
QString WriteGrab(QWidget& window, const QString& name)
{
    window.resize(820, 560);
    window.show();
    QApplication::processEvents();
    const QString folder = QStringLiteral(SEA_BUILD_DIR) + QStringLiteral("/viewer-grabs");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = window.grab().toImage();
    return !image.isNull() && image.save(path) ? path : QString();
}

/// What a chart draws once it has settled: the same texts two passes of the event loop in a
/// row, the title among them; empty when that does not happen within five seconds.
QStringList SettledTexts(const std::function<QStringList()>& drawn, const QString& title)
{
    QDeadlineTimer deadline(5000);
    QStringList last;
    for (;;) {
        QApplication::processEvents();
        const QStringList now = drawn();
        if (now.contains(title) && now == last)
            return now;
        if (deadline.hasExpired())
            return {};
        last = now;
    }
}

/// The drawn texts that a chart had to cut.
QStringList CutTexts(const QStringList& drawn)
{
    QStringList cut;
    for (const QString& text : drawn)
        if (text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026)))
            cut << text;
    return cut;
}

/// What a title bar needs for the window's caption: the text in bold and, for the icon and
/// three buttons, four times the line height.
int TitleBarNeeds(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * metrics.height();
}

QColor RowColour(uint32_t rgb)
{
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

/// Every legend entry shows its whole name beside its swatch.
void ExpectWholeNames(const CGraphLegend& legend)
{
    for (int e = 0; e < legend.GetEntryCount(); ++e)
        EXPECT_GE(legend.viewport()->width(),
                  legend.iconSize().width() + legend.fontMetrics().horizontalAdvance(legend.GetEntryName(e)))
            << legend.GetEntryName(e).toStdString();
}

class ContributionViewerWindowsTest : public CavViewSampleFixture {
protected:
    void TearDown() override
    {
        CloseColorBarDialog();
        if (m_result)
            CRevoViewerRegistry::CloseAll(m_result);
    }
};

} // namespace

TEST_F(ContributionViewerWindowsTest, CavityPowerWindowDrawsTheAutomationViewersData)
{
    CRevoCavPcViewAuto* object = CRevoCavPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(object, nullptr);
    CDlgCavPcView window(object->View());
    const QString title = m_result->GetParent()->GetName() + QStringLiteral(" - ") + m_result->GetName();
    EXPECT_EQ(window.windowTitle(), title);

    // View 0: one stacked series per row with the row's values over the bands.
    const CZoVecFunc& data = *object->View().GetCurrentData();
    CGraphBarChart& chart = *window.ContributionChart();
    ASSERT_EQ(chart.GetSeriesCount(), data.GetSubsystemCount());
    for (int r = 0; r < data.GetSubsystemCount(); ++r) {
        EXPECT_EQ(chart.GetSeriesName(r), data.GetSubsystem(r));
        const QList<double> values = chart.GetSeriesValues(r);
        for (int b = 0; b < data.GetDataCount(); ++b)
            EXPECT_DOUBLE_EQ(values[b], data.DataValue(b, r));
    }
    EXPECT_EQ(chart.GetTitle(), QStringLiteral("Power Contributions [Cabin front-]"));
    EXPECT_FALSE(WriteGrab(window, QStringLiteral("cavity-power-contribution")).isEmpty());

    // A switch through the object is what the window shows once it refreshes.
    object->SwitchToEachPartContributionView();
    window.UpdateView();
    EXPECT_TRUE(window.ViewRadio(CCavPcView::kEachPart)->isChecked());
    EXPECT_EQ(chart.GetTitle(), QStringLiteral("Power Contributions(Subsystems) [Cabin front-]"));
    EXPECT_EQ(chart.GetHintLabels().size(), 3);
    EXPECT_FALSE(WriteGrab(window, QStringLiteral("cavity-power-each-part")).isEmpty());
    object->SwitchToAWeightView();
    object->SwitchToSplView();
    window.UpdateView();
    EXPECT_TRUE(window.SplChart()->isVisible());
    EXPECT_FALSE(chart.isVisible());
    EXPECT_EQ(window.SplChart()->GetSeriesCount(), object->View().GetRowTable().GetCount() + 3);
    EXPECT_TRUE(window.WeightingRadio(1)->isChecked());
    EXPECT_FALSE(WriteGrab(window, QStringLiteral("cavity-power-spl")).isEmpty());

    // Layout: chart over all but the bottom 100 pixels, two rows of view radios, the combo last.
    window.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(window.SplChart()->geometry(), QRect(5, 5, 790, 500));
    EXPECT_EQ(window.ViewRadio(0)->y(), 515);
    EXPECT_EQ(window.ViewRadio(3)->y(), 545);
    EXPECT_EQ(window.ReferenceCombo()->y(), 575);
    EXPECT_EQ(window.WeightingRadio(1)->pos(), QPoint(695, 515));
    EXPECT_EQ(window.WeightingRadio(0)->pos(), QPoint(745, 515));
}

// What the window shows at the size it opens with: the stacked dB bars name every row that
// draws a bar in the row's own colour, the SPL view names every curve (the totals too) in the
// colour it is drawn with, and no title, tick or band label is cut to "...".
TEST_F(ContributionViewerWindowsTest, CavityPowerLegendsNameWhatIsDrawnInItsColourAndNoTextIsCut)
{
    CRevoCavPcViewAuto* object = CRevoCavPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(object, nullptr);
    CDlgCavPcView window(object->View());
    window.show();
    const CCavViewBase& view = object->View();
    const std::vector<uint32_t>& colours = view.GetColors();

    // View 0: the rows with a level in some band, each with an entry in its palette colour.
    CGraphBarChart& bars = *window.ContributionChart();
    const CZoVecFunc& data = *view.GetCurrentData();
    QStringList drawing;
    for (int r = 0; r < data.GetSubsystemCount(); ++r)
        for (int b = 0; b < data.GetDataCount(); ++b)
            if (data.DataValue(b, r) > 0.0) {
                drawing << data.GetSubsystem(r);
                break;
            }
    ASSERT_GT(view.GetRowTable().GetCount(), 30) << "more rows than a chart's own legend holds";
    const CGraphLegend* legend = bars.GetLegend();
    ASSERT_NE(legend, nullptr);
    const QStringList barTexts = SettledTexts([&] { return bars.GetDrawnTexts(); }, bars.GetTitle());
    ASSERT_FALSE(barTexts.isEmpty()) << "the chart settles";
    EXPECT_TRUE(CutTexts(barTexts).isEmpty()) << CutTexts(barTexts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(barTexts.contains(QStringLiteral("3150")));
    EXPECT_TRUE(legend->isVisible());
    QStringList named;
    for (int e = 0; e < legend->GetEntryCount(); ++e) {
        named << legend->GetEntryName(e);
        const int row = view.GetRowTable().GetIndex(legend->GetEntryName(e));
        ASSERT_GE(row, 0) << legend->GetEntryName(e).toStdString();
        EXPECT_EQ(legend->GetEntrySwatchColor(e), RowColour(colours[size_t(row)])) << named.back().toStdString();
    }
    EXPECT_EQ(named, drawing);
    ExpectWholeNames(*legend);
    EXPECT_GE(window.width(), TitleBarNeeds(window)) << window.windowTitle().toStdString();

    // The SPL view: one entry per curve with a point, the two totals included.
    object->SwitchToSplView();
    window.UpdateView();
    CGraphChart& spl = *window.SplChart();
    const CGraphLegend* curves = spl.GetSideLegend();
    ASSERT_NE(curves, nullptr);
    const QStringList splTexts = SettledTexts([&] { return spl.GetDrawnTexts(); }, spl.GetTitle());
    ASSERT_FALSE(splTexts.isEmpty()) << "the chart settles";
    EXPECT_TRUE(CutTexts(splTexts).isEmpty()) << CutTexts(splTexts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(splTexts.contains(QStringLiteral("SPL Diff. [dB]")));
    EXPECT_TRUE(curves->isVisible());
    QStringList withPoints;
    for (int s = 0; s < spl.GetSeriesCount(); ++s)
        if (!spl.GetSeriesPoints(s).isEmpty())
            withPoints << spl.GetSeriesName(s);
    QStringList entries;
    for (int e = 0; e < curves->GetEntryCount(); ++e) {
        const QString name = curves->GetEntryName(e);
        entries << name;
        const int row = view.GetRowTable().GetIndex(name);
        QColor expected;
        if (row >= 0)
            expected = RowColour(colours[size_t(row)]);
        else if (name == view.GetCurrentOAData()->GetName())
            expected = QColor(255, 0, 0);
        else if (name == view.GetChangedTotal()->GetName())
            expected = QColor(255, 0, 255);
        else if (name == QStringLiteral("SPL Diff."))
            expected = QColor(0, 128, 0);
        EXPECT_EQ(curves->GetEntrySwatchColor(e), expected) << name.toStdString();
        EXPECT_EQ(spl.GetSeriesColor(curves->GetEntrySeries(e)), expected) << name.toStdString();
    }
    EXPECT_EQ(entries, withPoints);
    EXPECT_TRUE(entries.contains(view.GetCurrentOAData()->GetName()));
    EXPECT_TRUE(entries.contains(view.GetChangedTotal()->GetName()));
    ExpectWholeNames(*curves);

    // Narrower, the band labels thin out rather than being cut.
    window.resize(560, window.height());
    const QStringList narrow = SettledTexts([&] { return spl.GetDrawnTexts(); }, spl.GetTitle());
    ASSERT_FALSE(narrow.isEmpty()) << "the chart settles";
    EXPECT_TRUE(CutTexts(narrow).isEmpty()) << CutTexts(narrow).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(narrow.contains(QStringLiteral("100")));
}

TEST_F(ContributionViewerWindowsTest, InputAndByPartWindowsDrawTheirViewers)
{
    CRevoCavIcViewAuto* ic = CRevoCavIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(ic, nullptr);
    CDlgCavIcView icWindow(ic->View());
    ic->SwitchToContributionView();
    icWindow.UpdateView();
    const CZoVecFunc& icData = *ic->View().GetCurrentData();
    ASSERT_EQ(icWindow.ContributionChart()->GetSeriesCount(), icData.GetSubsystemCount());
    // Percent shares: the drawn band makes a hundred.
    for (int b = 0; b < icData.GetDataCount(); ++b) {
        double sum = 0.0;
        for (int s = 0; s < icWindow.ContributionChart()->GetSeriesCount(); ++s)
            sum += icWindow.ContributionChart()->GetSeriesValues(s)[b];
        EXPECT_NEAR(sum, 100.0, 1e-6) << b;
    }
    EXPECT_FALSE(WriteGrab(icWindow, QStringLiteral("cavity-input-contribution")).isEmpty());

    CRevoCavPcPartViewAuto* part = CRevoCavPcPartViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(part, nullptr);
    CDlgCavPcPartView partWindow(part->View());
    EXPECT_EQ(partWindow.WeightingRadio(0), nullptr); // no weighting by part
    const CZoVecFunc& partData = *part->View().GetCurrentData();
    ASSERT_EQ(partWindow.ContributionChart()->GetSeriesCount(), partData.GetSubsystemCount());
    EXPECT_EQ(partWindow.ContributionChart()->GetSeriesName(0), partData.GetSubsystem(0));
    EXPECT_FALSE(WriteGrab(partWindow, QStringLiteral("cavity-power-by-part")).isEmpty());
    part->SwitchToTrimAbsorptionView();
    partWindow.UpdateView();
    EXPECT_TRUE(partWindow.ContributionChart()->GetTitle().startsWith(QStringLiteral("Absorbed Power(Parts)")));
    EXPECT_FALSE(WriteGrab(partWindow, QStringLiteral("cavity-absorption-by-part")).isEmpty());
}

TEST_F(ContributionViewerWindowsTest, BandWindowsShowAtMostTwentyBarsOfTheAutomationList)
{
    CRevoPcViewAuto* pc = CRevoPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(pc, nullptr);
    CDlgPcView pcWindow(static_cast<CPcView&>(pc->View()));
    pc->SetFreqIndex(3);
    pc->SwitchToDecibelView();
    pcWindow.Refresh();
    const int n = pc->SubsystemCount();
    ASSERT_GT(n, 0);
    CDlgColorBar* bar = GetColorBarDialog();
    ASSERT_NE(bar, nullptr) << "a refresh opens the colour bar";
    double min = 0, max = 0;
    int k = 0;
    bar->GetScale(min, max, k);
    const QStringList bars = pcWindow.Chart()->GetCategories();
    ASSERT_EQ(bars.size(), std::min(n, CBandContView::kMaxBars));
    for (int i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i], pc->Subsystem(i));
        EXPECT_FLOAT_EQ(float(pcWindow.Chart()->GetSeriesValues(0)[i]), float(pc->CurrentValue(i) * std::pow(10.0, -k)));
    }
    EXPECT_EQ(pcWindow.Chart()->GetValueAxisTitle(),
              k == 0 ? QStringLiteral("Power(dB)") : QStringLiteral("Power(dB) x10^%1").arg(k));
    EXPECT_EQ(pcWindow.BandCombo()->currentIndex(), 3);
    // At the size it opens with, the title and every bar's name show whole.
    pcWindow.show();
    const QStringList drawn = SettledTexts([&] { return pcWindow.Chart()->GetDrawnTexts(); }, pcWindow.Chart()->GetTitle());
    ASSERT_FALSE(drawn.isEmpty()) << "the chart settles";
    EXPECT_TRUE(CutTexts(drawn).isEmpty()) << CutTexts(drawn).join(QStringLiteral(" | ")).toStdString();
    for (const QString& name : bars)
        EXPECT_TRUE(drawn.contains(name)) << name.toStdString();
    // The colour bar's caption names its unit whole above its narrow scale.
    bar->show();
    QApplication::processEvents();
    EXPECT_GE(bar->width(), TitleBarNeeds(*bar)) << bar->windowTitle().toStdString();
    EXPECT_FALSE(WriteGrab(pcWindow, QStringLiteral("band-power-contribution")).isEmpty());

    CRevoIcViewAuto* ic = CRevoIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(ic, nullptr);
    CDlgIcView icWindow(static_cast<CIcView&>(ic->View()));
    EXPECT_EQ(icWindow.Chart()->GetCategories().size(), std::min(ic->SubsystemCount(), CBandContView::kMaxBars));
    EXPECT_EQ(bar->GetLinkedResult(), m_result);
    EXPECT_FALSE(WriteGrab(icWindow, QStringLiteral("band-input-contribution")).isEmpty());
}

TEST_F(ContributionViewerWindowsTest, BandWindowsDrawOnTheColourBarsScale)
{
    CRevoPcViewAuto* pc = CRevoPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(pc, nullptr);
    CDlgPcView window(static_cast<CPcView&>(pc->View()));
    CDlgColorBar* bar = GetColorBarDialog();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(CDlgBandViewBase::FindOpen(m_result), &window);
    struct Case {
        void (CRevoBandViewAuto::*mode)();
        const char* unit;
    };
    for (const Case& c : {Case{&CRevoBandViewAuto::SwitchToPercentView, "%"},
                          Case{&CRevoBandViewAuto::SwitchToLinearView, "linear"},
                          Case{&CRevoBandViewAuto::SwitchToDecibelView, "dB"}}) {
        (pc->*c.mode)();
        window.Refresh();
        ASSERT_GT(pc->SubsystemCount(), 0) << c.unit;
        // The bar's own rule on the largest value: the chart's range and power of ten are its.
        const double largest = pc->CurrentValue(0);
        const int k = CColorBarScale::ExponentOf(largest);
        double min = 0, max = 0;
        int barK = 0;
        bar->GetScale(min, max, barK);
        EXPECT_EQ(barK, k) << c.unit;
        EXPECT_EQ(max, std::ceil(largest * std::pow(10.0, -k))) << c.unit;
        EXPECT_TRUE(bar->windowTitle().contains(QLatin1String(c.unit))) << c.unit;
        EXPECT_EQ(window.Chart()->GetValueRange(), std::make_pair(min, max)) << c.unit;
        // Bars stand on the bottom of the axis (levels in dB may all lie below zero).
        EXPECT_EQ(window.Chart()->GetBarBase(), min) << c.unit;
        const QString axis = window.Chart()->GetValueAxisTitle();
        EXPECT_TRUE(k == 0 ? !axis.contains(QLatin1String("x10^")) : axis.endsWith(QStringLiteral(" x10^%1").arg(k)))
            << c.unit << " " << axis.toStdString();
    }

    // Typed limits redraw the chart on them without recomputing the list.
    pc->SwitchToLinearView();
    window.Refresh();
    const QList<double> drawn = window.Chart()->GetSeriesValues(0);
    double min = 0, max = 0;
    int k = 0;
    bar->GetScale(min, max, k);
    bar->GetMaxEdit()->setText(QString::number(max * 2));
    bar->GetMinEdit()->setText(QStringLiteral("1"));
    bar->accept();
    EXPECT_EQ(window.Chart()->GetValueRange(), std::make_pair(1.0, max * 2));
    EXPECT_EQ(window.Chart()->GetBarBase(), 1.0);
    EXPECT_EQ(window.Chart()->GetSeriesValues(0), drawn);
    // A fixed range holds while the band changes.
    bar->GetFixedRangeBox()->setChecked(true);
    pc->SetFreqIndex(pc->FreqCount() - 1);
    window.Refresh();
    EXPECT_EQ(window.Chart()->GetValueRange(), std::make_pair(1.0, max * 2));
    EXPECT_EQ(window.BandCombo()->currentIndex(), pc->FreqCount() - 1);

    // With the bar closed the chart stays as it was until a refresh opens the bar again.
    CloseColorBarDialog();
    window.Redraw();
    EXPECT_EQ(window.Chart()->GetValueRange(), std::make_pair(1.0, max * 2));
    window.Refresh();
    ASSERT_NE(GetColorBarDialog(), nullptr);
    EXPECT_FALSE(GetColorBarDialog()->GetFixedRangeBox()->isChecked()) << "a new bar fits the values";
}

TEST_F(ContributionViewerWindowsTest, CopyPutsTheViewersTextOnTheClipboard)
{
    QClipboard* clipboard = QApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);

    CRevoCavIcViewAuto* cavity = CRevoCavIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(cavity, nullptr);
    CDlgCavIcView cavityWindow(cavity->View());
    for (int view : {int(CCavIcView::kSplContribution), int(CCavIcView::kSpl)}) {
        cavity->View().SetView(view);
        clipboard->clear();
        const QString text = cavity->View().WriteCurrentData();
        ASSERT_FALSE(text.isEmpty()) << view;
        EXPECT_TRUE(cavityWindow.CopyCurrentData()) << view;
        EXPECT_EQ(clipboard->text(), text) << view;
    }

    CRevoPcViewAuto* band = CRevoPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(band, nullptr);
    CDlgPcView bandWindow(static_cast<CPcView&>(band->View()));
    band->SetFreqIndex(2);
    clipboard->clear();
    EXPECT_TRUE(bandWindow.CopyCurrentData());
    EXPECT_EQ(clipboard->text(), band->View().WriteCurrentData());
}

TEST_F(ContributionViewerWindowsTest, OneWindowOfAKindPerResultAndTheyCloseWithTheResult)
{
    QPointer<QWidget> first = CContributionViewers::Open(9601, m_result, kCabin, nullptr);
    ASSERT_TRUE(first);
    QPointer<QWidget> second = CContributionViewers::Open(9601, m_result, kCabin, nullptr);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first); // opening again closed the first
    QPointer<QWidget> input = CContributionViewers::Open(9701, m_result, kCabin, nullptr);
    QPointer<QWidget> parts = CContributionViewers::Open(10001, m_result, kCabin, nullptr);
    ASSERT_TRUE(input);
    ASSERT_TRUE(parts);
    EXPECT_EQ(CContributionViewers::Find(9600, m_result), second.data());
    EXPECT_EQ(CContributionViewers::Open(9801, m_result, kCabin, nullptr), nullptr); // not a contribution viewer

    // Deleting the result closes every window on it.
    m_result->GetParent()->DeleteChild(m_result);
    m_result = nullptr;
    EXPECT_FALSE(second);
    EXPECT_FALSE(input);
    EXPECT_FALSE(parts);
}

// A viewer normalised by a result of the base model lets go of it when that result is deleted
// (deleting a result closes its own viewers, not those that compare with it): the combo says
// "normalized by NONE" and no longer lists it, and the chart shows the viewer's own percentages
// again, as before the reference was chosen.
TEST_F(ContributionViewerWindowsTest, AViewerLetsGoOfItsDeletedReferenceResult)
{
    struct Case {
        const char* window;
        std::function<std::unique_ptr<CDlgCavViewBase>()> open;
        int percentView;
    };
    const Case cases[] = {
        {"cavity power", [this] { return std::make_unique<CDlgCavPcView>(m_result, kCabin); }, CCavPcView::kContribution},
        {"cavity input", [this] { return std::make_unique<CDlgCavIcView>(m_result, kCabin); }, CCavIcView::kContribution},
        {"power by part", [this] { return std::make_unique<CDlgCavPcPartView>(m_result, kCabin); },
         CCavPcPartView::kTransmission},
    };
    const auto bars = [](const CDlgCavViewBase& window) {
        std::vector<QList<double>> values;
        for (int r = 0; r < window.ContributionChart()->GetSeriesCount(); ++r)
            values.push_back(window.ContributionChart()->GetSeriesValues(r));
        return values;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        CHSEAResultData* reference = Solve(0);
        ASSERT_NE(reference, nullptr);
        const QString name = reference->GetName();
        const std::unique_ptr<CDlgCavViewBase> window = c.open();
        window->View().SetView(c.percentView);
        window->UpdateView();
        const auto own = bars(*window);
        ASSERT_FALSE(own.empty());

        QComboBox& combo = *window->ReferenceCombo();
        const int at = combo.findText(name);
        ASSERT_GE(at, 0);
        combo.setCurrentIndex(at);
        emit combo.activated(at);
        ASSERT_EQ(window->View().GetReference(), reference);
        ASSERT_NE(bars(*window), own); // normalised by the reference

        reference->GetParent()->DeleteChild(reference);
        QApplication::processEvents();
        EXPECT_EQ(window->View().GetReference(), nullptr);
        EXPECT_EQ(combo.currentText(), QStringLiteral("normalized by NONE"));
        EXPECT_EQ(combo.findText(name), -1);
        EXPECT_EQ(bars(*window), own);
        // Every view draws without it.
        for (int v = 0; v < window->View().GetViewCount(); ++v) {
            if (!window->View().IsViewEnabled(v))
                continue;
            window->View().SetView(v);
            window->UpdateView();
        }
    }
}

TEST_F(ContributionViewerWindowsTest, MiddleClickOnABarOpensTheRowsAbsorptionChart)
{
    CRevoCavPcViewAuto* object = CRevoCavPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(object, nullptr);
    CDlgCavPcView window(object->View());
    window.resize(820, 560);
    window.show();
    QApplication::processEvents();
    CGraphBarChart& chart = *window.ContributionChart();
    // Inside the bar of the first row that has one in the first band (the bars are stacked).
    int row = -1;
    double below = 0.0, value = 0.0;
    for (int r = 0; r < chart.GetSeriesCount() && row < 0; ++r) {
        value = chart.GetSeriesValues(r).value(0);
        if (value > 0.0)
            row = r;
        else
            below += value;
    }
    ASSERT_GE(row, 0);
    // A tenth of a band right of the bar's centre: the hit test reads between a band and the
    // next, so the left half of the first bar (a pixel's rounding left of 0) hits nothing.
    emit chart.Clicked(Qt::MiddleButton, chart.MapToPosition(0.1, below + 0.5 * value));
    CDlgTrimAbsGraph* graph = GetTrimAbsGraphDialog();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(chart.GetSeriesName(row).startsWith(graph->GetRow())) << graph->GetRow().toStdString();
    CloseTrimAbsGraphDialog();
}


// A click on a row opens the factor dialog of the view: its template, its choices, the factor it
// shows; what the user enters there becomes the row's factor. The third form refuses a current
// factor outside 0..100.
TEST_F(ContributionViewerWindowsTest, ClickedRowsOpenTheFactorDialogOfTheirView)
{
    const QString shell = QStringLiteral("Dash upper");
    struct Seen {
        QString name;       // the dialog's template
        QStringList radios; // its choices, by control id
        QString row;
        QString current;
    } seen;
    // The user reads the dialog, types `value`, picks `choice` (-1: none) and presses OK.
    double value = 0.0;
    int choice = -1;
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&](QDialog& d) {
        auto* dialog = qobject_cast<CDlgUserContWnd*>(&d);
        ASSERT_NE(dialog, nullptr);
        seen.name = dialog->objectName();
        seen.radios.clear();
        if (dialog->GetChoice())
            for (QAbstractButton* b : dialog->GetChoice()->buttons())
                seen.radios << b->objectName();
        seen.row = dialog->GetNameEdit()->text();
        seen.current = dialog->GetPercentEdit()->text();
        dialog->GetValueEdit()->setText(QString::number(value));
        if (choice >= 0)
            dialog->GetChoice()->button(choice)->setChecked(true);
        dialog->accept();
    });

    // The power viewer: each-part view (three choices), contribution and absorption views (the third form).
    CDlgCavPcView pc(m_result, kCabin);
    auto& pcView = static_cast<CCavPcView&>(pc.View());
    pcView.SetView(CCavPcView::kEachPart);
    pc.UpdateView();
    int row = pcView.GetRowTable().GetIndex(shell);
    ASSERT_GE(row, 0);
    value = 3.0;
    choice = CDlgUserCont::kRemoveRow;
    pc.EditFactor(row);
    EXPECT_EQ(seen.name, QStringLiteral("5097"));
    EXPECT_EQ(seen.radios, (QStringList{"4305", "4306", "4309"}));
    EXPECT_EQ(seen.row, shell);
    EXPECT_EQ(pcView.GetFactor(CCavViewBase::kContributionFactors, row), 0.0);
    pcView.ResetFactors(CCavViewBase::kContributionFactors);

    pcView.SetView(CCavPcView::kContribution);
    pc.UpdateView();
    row = pcView.GetRowTable().GetIndex(shell);
    ASSERT_GE(row, 0);
    choice = -1;
    value = 2.0;
    pc.EditFactor(row);
    EXPECT_EQ(seen.name, QStringLiteral("5098"));
    EXPECT_TRUE(seen.radios.isEmpty());
    EXPECT_EQ(seen.current, QStringLiteral("1"));
    EXPECT_EQ(pcView.GetFactor(CCavViewBase::kContributionFactors, row), 2.0);
    // Shown again: the current factor is the one entered.
    value = 1.5;
    pc.EditFactor(row);
    EXPECT_EQ(seen.current, QStringLiteral("2"));
    EXPECT_EQ(pcView.GetFactor(CCavViewBase::kContributionFactors, row), 1.5);

    // The input viewer edits in percent.
    CRevoCavIcViewAuto* ic = CRevoCavIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(ic, nullptr);
    CDlgCavIcView icWindow(ic->View());
    ic->SwitchToContributionView();
    icWindow.UpdateView();
    ASSERT_GT(ic->View().GetRowTable().GetCount(), 0);
    value = 40.0;
    icWindow.EditFactor(0);
    EXPECT_EQ(seen.name, QStringLiteral("5098"));
    EXPECT_EQ(seen.current, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(ic->View().GetFactor(CCavViewBase::kContributionFactors, 0), 0.4);

    // The viewer by part: the transmitted power takes a value or the row's removal.
    CRevoCavPcPartViewAuto* part = CRevoCavPcPartViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(part, nullptr);
    CDlgCavPcPartView partWindow(part->View());
    ASSERT_GT(part->View().GetRowTable().GetCount(), 0);
    value = 0.5;
    choice = CDlgUserCont::kUseValue;
    partWindow.EditFactor(0);
    EXPECT_EQ(seen.name, QStringLiteral("5102"));
    EXPECT_EQ(seen.radios, (QStringList{"4305", "4306"}));
    EXPECT_DOUBLE_EQ(part->View().GetFactor(CCavViewBase::kContributionFactors, 0), 0.5);
    choice = CDlgUserCont::kRemoveRow;
    partWindow.EditFactor(0);
    EXPECT_EQ(part->View().GetFactor(CCavViewBase::kContributionFactors, 0), 0.0);
    CZoModalDialogs::SetAnswer(previous);

    // The third form: a current factor above 100 % is refused with the range message, and the
    // factor stays; 100 passes.
    CDlgUserCont2 form;
    form.m_name = shell;
    form.m_percent = 100.0f;
    CDlgUserContWnd third(form);
    EXPECT_EQ(third.GetChoice(), nullptr);
    m_host.ui.messages.clear();
    third.GetPercentEdit()->setText(QStringLiteral("101"));
    third.accept();
    EXPECT_NE(third.result(), QDialog::Accepted);
    EXPECT_EQ(m_host.ui.messages, QStringList{QStringLiteral("Enter a number between 0 and 100.")});
    EXPECT_EQ(form.m_percent, 100.0f);
    third.GetPercentEdit()->setText(QStringLiteral("100"));
    third.accept();
    EXPECT_EQ(third.result(), QDialog::Accepted);
}

// A factor set above 100 % is the row's current factor when its dialog opens again: OK takes
// it back as the dialog showed it, in the input viewer (percent) as in the power viewer, and the
// new value is applied; a current factor the user types above 100 is still refused.
TEST_F(ContributionViewerWindowsTest, AFactorAbove100PercentIsTakenBackAsShown)
{
    QString current;
    QStringList refusals;
    double value = 0.0;
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&](QDialog& d) {
        auto* dialog = qobject_cast<CDlgUserContWnd*>(&d);
        ASSERT_NE(dialog, nullptr);
        current = dialog->GetPercentEdit()->text();
        dialog->GetValueEdit()->setText(QString::number(value));
        m_host.ui.messages.clear();
        dialog->accept();
        refusals << m_host.ui.messages;
        if (dialog->result() != QDialog::Accepted)
            dialog->reject();
    });
    CRevoCavIcViewAuto* ic = CRevoCavIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(ic, nullptr);
    CDlgCavIcView icWindow(ic->View());
    CDlgCavPcView pcWindow(m_result, kCabin);
    const struct {
        const char* viewer;
        CDlgCavViewBase* window;
        int view;
        double above, shown, next, factor;
    } cases[] = {{"input viewer", &icWindow, CCavIcView::kContribution, 150.0, 150.0, 80.0, 0.8},
                 {"power viewer", &pcWindow, CCavPcView::kContribution, 150.0, 150.0, 2.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewer);
        CCavViewBase& view = c.window->View();
        view.SetView(c.view);
        c.window->UpdateView();
        ASSERT_GT(view.GetRowTable().GetCount(), 0);
        refusals.clear();
        value = c.above;
        c.window->EditFactor(0);
        value = c.next;
        c.window->EditFactor(0);
        EXPECT_EQ(current, QString::number(c.shown));
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
        EXPECT_DOUBLE_EQ(view.GetFactor(CCavViewBase::kContributionFactors, 0), c.factor);
    }
    CZoModalDialogs::SetAnswer(previous);

    // Typed by the user, a current factor above 100 stays refused.
    CDlgUserCont2 form;
    form.m_percent = 150.0f;
    CDlgUserContWnd dialog(form);
    m_host.ui.messages.clear();
    dialog.GetPercentEdit()->setText(QStringLiteral("120"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_host.ui.messages, QStringList{QStringLiteral("Enter a number between 0 and 100.")});
    dialog.GetPercentEdit()->setText(QStringLiteral("150"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ContributionViewerWindowsTest, EachPartFactorChoicesAndTheShellsIL0Model)
{
    const QString shell = QStringLiteral("Dash upper");
    CHSEAResultData* base = Solve(0);
    ASSERT_NE(base, nullptr);
    CDlgCavPcView window(base, kCabin);
    auto& view = static_cast<CCavPcView&>(window.View());
    view.SetView(CCavPcView::kEachPart);
    window.UpdateView();
    const int row = view.GetRowTable().GetIndex(shell);
    const int cavityRow = view.GetRowTable().GetIndex(kCabin);
    ASSERT_GE(row, 0);
    ASSERT_GE(cavityRow, 0);

    // The dialog: a cavity row only takes a value; a value that is no number is refused.
    CDlgUserCont cavityForm;
    cavityForm.m_name = kCabin;
    CDlgUserContWnd cavityDialog(cavityForm);
    EXPECT_TRUE(cavityDialog.GetChoice()->button(CDlgUserCont::kUseValue)->isEnabled());
    EXPECT_FALSE(cavityDialog.GetChoice()->button(CDlgUserCont::kRemoveRow)->isEnabled());
    EXPECT_FALSE(cavityDialog.GetChoice()->button(CDlgUserCont::kIL0Model)->isEnabled());
    CDlgUserCont shellForm;
    shellForm.m_name = shell;
    CDlgUserContWnd shellDialog(shellForm);
    EXPECT_TRUE(shellDialog.GetChoice()->button(CDlgUserCont::kIL0Model)->isEnabled());
    m_host.ui.messages.clear();
    shellDialog.GetValueEdit()->setText(QStringLiteral("abc"));
    shellDialog.accept();
    EXPECT_NE(shellDialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_host.ui.messages.size(), 1);
    shellDialog.GetValueEdit()->setText(QStringLiteral("2.5"));
    shellDialog.accept();
    EXPECT_EQ(shellDialog.result(), QDialog::Accepted);
    EXPECT_EQ(shellForm.m_value, 2.5);

    // Choices 0 and 1 set the row's factor (a negative value counts as 0).
    struct Case {
        int choice;
        double value;
        double factor;
    };
    for (const Case& c : {Case{CDlgUserCont::kUseValue, 2.5, 2.5}, Case{CDlgUserCont::kUseValue, -3.0, 0.0},
                          Case{CDlgUserCont::kRemoveRow, 7.0, 0.0}}) {
        window.ApplyPowerFactor(row, c.choice, c.value);
        EXPECT_EQ(view.GetFactor(CCavViewBase::kContributionFactors, row), c.factor) << c.choice << " " << c.value;
        EXPECT_TRUE(window.ContributionChart()->GetTitle().startsWith(QStringLiteral("Changed Power Contributions")));
    }
    view.ResetFactors(CCavViewBase::kContributionFactors);

    // IL=0: a Cancel on the question builds nothing.
    CRevoProject& project = m_doc.GetProject();
    const int models = project.GetModelProjectCount();
    m_host.ui.answers = {IRevoUserInteraction::kIdCancel};
    EXPECT_EQ(window.OpenIL0Model(row), nullptr);
    EXPECT_EQ(project.GetModelProjectCount(), models);

    // OK builds the model (the shell's trim insulates nothing), solves the same input on it and
    // opens its viewer on the contribution view; more power comes through the shell there.
    m_host.ui.answers = {IRevoUserInteraction::kIdOk};
    QPointer<QWidget> opened = window.OpenIL0Model(row);
    ASSERT_TRUE(opened) << m_host.ui.messages.join('\n').toStdString();
    CHSEAProject* il0 = project.FindModelProject(CCavPcView::IL0ModelName(shell));
    ASSERT_NE(il0, nullptr);
    EXPECT_EQ(project.GetModelProjectCount(), models + 1);
    auto* il0Window = qobject_cast<CDlgCavPcView*>(opened.data());
    ASSERT_NE(il0Window, nullptr);
    auto& il0View = static_cast<CCavPcView&>(il0Window->View());
    EXPECT_EQ(il0View.GetResult()->GetParent(), il0);
    EXPECT_EQ(il0View.GetResult()->GetName(), base->GetName());
    EXPECT_EQ(il0View.GetView(), int(CCavPcView::kContribution));
    const int il0Row = il0View.GetRowTable().GetIndex(shell);
    ASSERT_GE(il0Row, 0);
    double before = 0.0, after = 0.0;
    for (int b = 0; b < base->GetOctaveManager().GetFreqCount(); ++b) {
        before += view.RowPower(row, b);
        after += il0View.RowPower(il0Row, b);
    }
    EXPECT_GT(after, before);
    EXPECT_FALSE(WriteGrab(*il0Window, QStringLiteral("cavity-power-il0-model")).isEmpty());

    // Again: the model and its result are found, nothing is asked or built.
    const int asked = m_host.ui.messages.size();
    CHSEAResultData* il0Result = il0View.GetResult();
    QPointer<QWidget> again = window.OpenIL0Model(row);
    ASSERT_TRUE(again);
    EXPECT_FALSE(opened) << "the result's earlier viewer closed";
    EXPECT_EQ(m_host.ui.messages.size(), asked);
    EXPECT_EQ(project.GetModelProjectCount(), models + 1);
    EXPECT_EQ(static_cast<CDlgCavPcView*>(again.data())->View().GetResult(), il0Result);
    delete again.data();
}

TEST_F(ContributionViewerWindowsTest, SplViewWorksWithTheOneSourceList)
{
    auto window = std::make_unique<CDlgCavPcView>(m_result, kCabin);
    CCavViewBase& view = window->View();
    window->show();
    EXPECT_EQ(GetSelectSPLsSrcWindow(), nullptr) << "no list outside the SPL view";
    view.SetView(CCavPcView::kSpl);
    window->UpdateView();
    CDlgSelectSPLsSrcWnd* list = GetSelectSPLsSrcWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    CDlgSelectSPLsSrc& logic = list->GetLogic();
    ASSERT_EQ(logic.EntryCount(), view.GetRowTable().GetCount());
    const auto checkedTotal = [&] {
        std::vector<double> total;
        for (int b = 0; b < view.GetChangedTotal()->GetDataCount(); ++b)
            total.push_back(view.GetChangedTotal()->DataValue(b));
        return total;
    };
    const std::vector<double> all = checkedTotal();

    // The loudest row at the first band: unchecking it lowers the checked total there.
    int loud = 0;
    for (int r = 1; r < view.GetRowTable().GetCount(); ++r)
        if (view.GetCurrentData()->DataValue(0, r) > view.GetCurrentData()->DataValue(0, loud))
            loud = r;
    logic.OnEntryClicked(loud);
    EXPECT_EQ(view.GetCheckState(loud), CCavViewBase::kUnchecked);
    EXPECT_LT(checkedTotal()[0], all[0]);
    // Hidden (third state): no curve, but it counts in the checked total again.
    logic.OnEntryClicked(loud);
    logic.OnSelectionChange(loud);
    logic.OnThirdStateBox(true);
    EXPECT_EQ(view.GetCheckState(loud), CCavViewBase::kHidden);
    EXPECT_EQ(checkedTotal(), all);
    EXPECT_TRUE(window->SplChart()->GetSeriesPoints(loud).isEmpty()) << "no drawn point";
    int other = -1;
    for (int r = 0; r < view.GetRowTable().GetCount() && other < 0; ++r)
        if (r != loud && view.GetCurrentData()->DataValue(0, r) > CCavViewBase::kNoLevel)
            other = r;
    ASSERT_GE(other, 0);
    EXPECT_FALSE(window->SplChart()->GetSeriesPoints(other).isEmpty());
    // The "all" box off unchecks every row but the hidden one.
    logic.OnAllBox(false);
    for (int r = 0; r < view.GetRowTable().GetCount(); ++r)
        EXPECT_EQ(view.GetCheckState(r), r == loud ? int(CCavViewBase::kHidden) : int(CCavViewBase::kUnchecked)) << r;

    // A point picked on a row's curve selects that row in the list and tells its level.
    int quiet = -1;
    for (int r = 0; r < view.GetRowTable().GetCount(); ++r)
        if (r != loud && view.GetCurrentData()->DataValue(0, r) > CCavViewBase::kNoLevel
            && (quiet < 0 || view.GetCurrentData()->DataValue(0, r) < view.GetCurrentData()->DataValue(0, quiet)))
            quiet = r;
    ASSERT_GE(quiet, 0);
    CGraphChart* spl = window->SplChart();
    const QPoint at = spl->MapToPosition(0, spl->GetSeriesPoints(quiet).first());
    const CGraphChart::Hit hit = spl->HitTest(at);
    ASSERT_EQ(hit.type, CGraphChart::Hit::DataPoint);
    ASSERT_LT(hit.index1, view.GetRowTable().GetCount()) << "a row's curve, not a total";
    ASSERT_NE(hit.index1, loud);
    QWidget* target = spl->childAt(at);
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(spl, at));
    ASSERT_GE(logic.Selection(), 0);
    EXPECT_EQ(logic.EntryData(logic.Selection()), hit.index1);
    EXPECT_EQ(list->GetList()->currentRow(), logic.Selection());
    EXPECT_TRUE(QToolTip::text().startsWith(view.GetRowTable().GetAt(hit.index1) + " [")) << QToolTip::text().toStdString();
    // A total's curve is no row: the list keeps its selection.
    const int selected = logic.Selection();
    const QPoint onTotal = spl->MapToPosition(0, spl->GetSeriesPoints(view.GetRowTable().GetCount() + 1).first());
    if (spl->HitTest(onTotal).index1 >= view.GetRowTable().GetCount()) {
        QWidget* totalTarget = spl->childAt(onTotal);
        ASSERT_TRUE(totalTarget);
        QTest::mouseClick(totalTarget, Qt::LeftButton, {}, totalTarget->mapFrom(spl, onTotal));
        EXPECT_EQ(logic.Selection(), selected);
    }

    // Another view hides the list; the viewer's end closes it.
    view.SetView(CCavPcView::kContribution);
    window->UpdateView();
    ASSERT_EQ(GetSelectSPLsSrcWindow(), list);
    EXPECT_FALSE(list->isVisible());
    window.reset();
    EXPECT_EQ(GetSelectSPLsSrcWindow(), nullptr);
    EXPECT_EQ(GetSelectSPLsSrcDialog(), nullptr);
}

// With the settings flag on, the contribution chart adds one running sum per drawn row (0.99 of
// the stack up to that row) as a line over the bars, the first past the leading shells marked;
// with the flag off again only the bars are drawn.
TEST_F(ContributionViewerWindowsTest, CumulativeSeriesFollowTheSettingsFlag)
{
    CSettingsStore store(CHSEARegOptions().GetKeyPath());
    ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegCumulativeSeries), 1));
    CRevoCavPcViewAuto* object = CRevoCavPcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(object, nullptr);
    CDlgCavPcView window(object->View());
    const CZoVecFunc& data = *object->View().GetCurrentData();
    CGraphBarChart& chart = *window.ContributionChart();
    const int n = data.GetSubsystemCount();
    ASSERT_GE(n, 2);
    ASSERT_EQ(chart.GetSeriesCount(), 2 * n);
    QStringList names;
    for (int r = 0; r < n; ++r)
        names << data.GetSubsystem(r);
    const int leading = CCavViewPalette::CountLeadingStructuralRows(names);
    int marks = 0;
    for (int b = 0; b < data.GetDataCount(); ++b) {
        double running = 0.0;
        for (int r = 0; r < n; ++r) {
            EXPECT_FALSE(chart.IsLineSeries(r));
            running += 0.99 * data.DataValue(b, r);
            ASSERT_TRUE(chart.IsLineSeries(n + r));
            EXPECT_FALSE(chart.IsOnSecondAxis(n + r)) << "the sums share the bars' axis";
            EXPECT_NEAR(chart.GetSeriesValues(n + r)[b], running, 1e-9 * std::max(1.0, std::abs(running)));
            if (b == 0 && chart.IsSeriesMarked(n + r)) {
                ++marks;
                EXPECT_EQ(r, leading) << "the first row past the leading structural rows";
            }
        }
    }
    EXPECT_EQ(marks, leading < n ? 1 : 0);
    EXPECT_FALSE(WriteGrab(window, QStringLiteral("cavity-power-cumulative")).isEmpty());

    ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegCumulativeSeries), 0));
    window.UpdateView();
    EXPECT_EQ(chart.GetSeriesCount(), n);
}

// Every contribution viewer, closed by its title bar's close and by Escape, goes, is no longer
// found, and opens again on the same result; so does the colour bar of the band windows.
TEST_F(ContributionViewerWindowsTest, EveryCloseOfAViewerLeavesItGoneAndItOpensAgain)
{
    const struct {
        const char* name;
        int command;
    } viewers[] = {{"power contribution", 9501}, {"cavity power contribution", 9601},
                   {"cavity input contribution", 9701}, {"input contribution", 9901},
                   {"part contribution", 10001}};
    const struct {
        const char* name;
        std::function<void(QWidget*)> press;
    } closes[] = {
        {"the title bar's close",
         [](QWidget* w) {
             SeaWindowCloses::PressWindowClose(w);
         }},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    const auto settle = [] {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const auto& v : viewers) {
        for (const auto& c : closes) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            QPointer<QWidget> window = CContributionViewers::Open(v.command, m_result, kCabin, nullptr);
            ASSERT_TRUE(window);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            c.press(window);
            settle();
            EXPECT_TRUE(window.isNull()) << "the window is still there";
            EXPECT_EQ(CContributionViewers::Find(v.command, m_result), nullptr);
            QPointer<QWidget> again = CContributionViewers::Open(v.command, m_result, kCabin, nullptr);
            EXPECT_TRUE(again) << "it does not open again";
            if (again)
                again->close();
            settle();
        }
    }

    // The colour bar of a band window: its title bar's close and Escape end it, the band window
    // stays, and the next band window brings the bar back.
    for (const auto& c : closes) {
        SCOPED_TRACE(std::string("colour bar, ") + c.name);
        QPointer<QWidget> band = CContributionViewers::Open(9501, m_result, kCabin, nullptr);
        ASSERT_TRUE(band);
        QPointer<CDlgColorBar> bar(GetColorBarDialog());
        ASSERT_TRUE(bar);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        c.press(bar);
        settle();
        EXPECT_TRUE(bar.isNull()) << "the colour bar is still there";
        EXPECT_EQ(GetColorBarDialog(), nullptr);
        EXPECT_TRUE(band) << "the band window went with its colour bar";
        band = CContributionViewers::Open(9501, m_result, kCabin, nullptr);
        ASSERT_TRUE(band);
        EXPECT_NE(GetColorBarDialog(), nullptr) << "the colour bar does not come back";
        band->close();
        settle();
    }
}
