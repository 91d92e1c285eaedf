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

#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "automation/CRevoViewerRegistry.h"
#include "views/CBandContView.h"
#include "views/CCavIcView.h"
#include "views/CCavPcPartView.h"
#include "views/CCavPcView.h"

#include "element/CZoVecFunc.h"
#include "graph/CGraphBarChart.h"
#include "graph/CGraphChart.h"
#include "modify/ui/CDlgTrimAbsGraph.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QRadioButton>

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

class ContributionViewerWindowsTest : public CavViewSampleFixture {
protected:
    void TearDown() override
    {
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
    const QStringList bars = pcWindow.Chart()->GetCategories();
    ASSERT_EQ(bars.size(), std::min(n, CBandContView::kMaxBars));
    for (int i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i], pc->Subsystem(i));
        EXPECT_FLOAT_EQ(float(pcWindow.Chart()->GetSeriesValues(0)[i]), float(pc->CurrentValue(i)));
    }
    EXPECT_TRUE(pcWindow.Chart()->GetValueAxisTitle().startsWith(QStringLiteral("Power(dB)  x10^")));
    EXPECT_EQ(pcWindow.BandCombo()->currentIndex(), 3);
    EXPECT_FALSE(WriteGrab(pcWindow, QStringLiteral("band-power-contribution")).isEmpty());

    CRevoIcViewAuto* ic = CRevoIcViewAuto::Open(m_result, kCabin, nullptr);
    ASSERT_NE(ic, nullptr);
    CDlgIcView icWindow(static_cast<CIcView&>(ic->View()));
    EXPECT_EQ(icWindow.Chart()->GetCategories().size(), std::min(ic->SubsystemCount(), CBandContView::kMaxBars));
    EXPECT_FALSE(WriteGrab(icWindow, QStringLiteral("band-input-contribution")).isEmpty());

    // The scale never has a zero step, and a linear list gets a power of ten.
    const CDlgBandViewBase::Scale flat = CDlgBandViewBase::FitScale({0.0, 0.0}, CBandContView::kLinear);
    EXPECT_GT(flat.max, flat.min);
    const CDlgBandViewBase::Scale watts = CDlgBandViewBase::FitScale({543.0, 300.0, 20.0}, CBandContView::kLinear);
    EXPECT_EQ(watts.exponent, 1);
    EXPECT_EQ(watts.max, 55.0);
    EXPECT_EQ(watts.min, 0.0);
    const CDlgBandViewBase::Scale levels = CDlgBandViewBase::FitScale({85.3, 60.0, 40.2, -307.0}, CBandContView::kDecibel);
    EXPECT_EQ(levels.max, 86.0);
    EXPECT_EQ(levels.min, 40.0);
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
    emit chart.Clicked(Qt::MiddleButton, chart.MapToPosition(0.0, below + 0.5 * value));
    CDlgTrimAbsGraph* graph = GetTrimAbsGraphDialog();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(chart.GetSeriesName(row).startsWith(graph->GetRow())) << graph->GetRow().toStdString();
    CloseTrimAbsGraphDialog();
}

