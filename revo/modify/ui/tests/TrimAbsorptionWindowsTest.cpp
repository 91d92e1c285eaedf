// The trim absorption charts and the trim gap list, offscreen, on the sample car: the chart of a
// shell capped at 1, a row without a curve that keeps the data while the titles follow, the part
// chart's average, and the gap list that opens the layer dialog on a gap and counts its OK.
// Images of the windows are written beside the test (dialog-shots/).
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgTrimAbsGraph.h"
#include "ui/CDlgTrimGapListWnd.h"

#include "graph/CGraphChart.h"

#include "element/CZoFunc.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kFloor = QStringLiteral("Floor front-L");

void Shoot(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral("dialog-shots"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/") + name + QStringLiteral(".png"));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(path)) << qPrintable(path);
}

class TrimAbsorptionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_project, nullptr);
        ASSERT_NE(m_project->GetASEAData()->UpdateCavityFunc(kFootwell), nullptr);
    }
    void TearDown() override
    {
        CloseTrimAbsGraphDialog();
        CloseTrimAbsPartGraphDialog();
    }
    TestDocument m_doc;
    CHSEAProject* m_project = nullptr;
};

TEST_F(TrimAbsorptionWindowsTest, ChartsDrawTheRowsTheViewersPick)
{
    CDlgTrimAbsGraph* chart = OpenTrimAbsGraphDialog(m_project, kFootwell + QStringLiteral("-"), nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(OpenTrimAbsGraphDialog(m_project, kFootwell, nullptr), nullptr); // one at a time
    chart->SetCavity(kFloor + QStringLiteral("-"), 1.0);
    EXPECT_EQ(chart->GetRow(), kFloor);
    CGraphChart* graph = chart->GetChart();
    ASSERT_EQ(graph->GetSeriesCount(), 1);
    const auto points = graph->GetSeriesPoints(0);
    EXPECT_FALSE(points.isEmpty());
    EXPECT_EQ(graph->GetTitle(), QStringLiteral("Trim Absorption [Floor front-L]"));
    EXPECT_EQ(graph->GetSubtitle(), QStringLiteral("Cavity: Footwell front-C-L,   alpha x   1.0"));
    EXPECT_EQ(graph->GetBandAxisLabel(), QStringLiteral("Freq. [Hz]"));
    Shoot(chart, QStringLiteral("trim-absorption-chart"));

    // A large factor: every value at 1.
    chart->SetCavity(kFloor, 1e9);
    for (const QPointF& p : graph->GetSeriesPoints(0))
        EXPECT_LE(p.y(), 1.0);
    // A row the cavity function does not know keeps the curve; the titles follow.
    chart->SetCavity(QStringLiteral("Hood"), 2.0);
    EXPECT_EQ(graph->GetSeriesCount(), 1);
    EXPECT_EQ(graph->GetSeriesName(0), kFloor);
    EXPECT_EQ(graph->GetTitle(), QStringLiteral("Trim Absorption [Hood]"));

    // Escape does not close it.
    chart->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(chart, &escape);
    EXPECT_TRUE(chart->isVisible());

    // The part chart averages the part's shells.
    auto* part = new CZoSheetMetal;
    part->SetPartName(QStringLiteral("Front floor"));
    part->SetPlateList({kFloor});
    m_project->GetASEAData()->GetTrimDatabase()->AddSheetMetal(part);
    CDlgTrimAbsPartGraph* partChart = OpenTrimAbsPartGraphDialog(m_project, kFootwell, nullptr);
    ASSERT_NE(partChart, nullptr);
    partChart->SetCavity(QStringLiteral("Front floor"), 1.0);
    chart->SetCavity(kFloor, 1.0);
    ASSERT_EQ(partChart->GetChart()->GetSeriesCount(), 1);
    EXPECT_EQ(partChart->GetChart()->GetSeriesPoints(0), chart->GetChart()->GetSeriesPoints(0)); // one shell
}

TEST_F(TrimAbsorptionWindowsTest, GapListOpensTheLayerDialogOnAGap)
{
    CASEAModelData* data = m_project->GetASEAData();
    CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet(kFloor);
    CZoTrimMap* map = set->GetTrimMap(set->GetFace(kFootwell));
    {
        // Without gaps the list is empty and Edit does nothing.
        CDlgTrimGapListWnd empty(map, data, data->GetModelData(), data->GetTrimDatabase(), kFloor, kFootwell);
        EXPECT_EQ(empty.GetList()->rowCount(), 0);
        empty.findChild<QPushButton*>(QStringLiteral("1013"))->click();
        EXPECT_EQ(GetModifyLayerDialog(), nullptr);
    }
    auto* gap = new CZoTrimGap;
    gap->SetName(QStringLiteral("Seat rail"));
    gap->SetLength(0.45);
    gap->CreateWidthFunc(data->GetOctaveManager(), 0.003);
    map->AddTrimGap(gap);
    CDlgTrimGapListWnd list(map, data, data->GetModelData(), data->GetTrimDatabase(), kFloor, kFootwell);
    ASSERT_EQ(list.GetList()->rowCount(), 1);
    EXPECT_EQ(list.GetList()->item(0, 1)->text(), QStringLiteral("Seat rail"));
    EXPECT_EQ(list.GetList()->columnCount(), 3 + data->GetFreqCount());
    // Length and widths in metres, as the headers say, in fixed notation.
    EXPECT_EQ(list.GetList()->horizontalHeaderItem(2)->text(), QStringLiteral("Length(m)"));
    EXPECT_EQ(list.GetList()->item(0, 2)->text(), QStringLiteral("0.450"));
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        EXPECT_EQ(list.GetList()->horizontalHeaderItem(3 + b)->text(),
                  QString::asprintf("%g Hz\nWidth(m)", data->GetFreq(b)));
        EXPECT_EQ(list.GetList()->item(0, 3 + b)->text(), QStringLiteral("0.00300")) << b;
    }
    list.show();
    Shoot(&list, QStringLiteral("trim-gap-list"));
    list.GetList()->setCurrentCell(0, 0);
    list.findChild<QPushButton*>(QStringLiteral("1013"))->click();
    CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
    ASSERT_NE(layers, nullptr);
    EXPECT_FALSE(list.IsEdited());
    layers->reject();
    QApplication::processEvents();
    EXPECT_FALSE(list.IsEdited());
    // The list's end closes an open layer dialog with it.
    list.EditGap(0);
    ASSERT_NE(GetModifyLayerDialog(), nullptr);
    list.reject();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyLayerDialog(), nullptr);
}

} // namespace
