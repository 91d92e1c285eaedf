// The summary's graphs on the sample design project with ETLs as a calculation leaves them: the
// row graph shows the selected SYSTEM's ETLs band by band, the difference graph is model minus
// reference, a cell is the mean the window names, "Copy Graph" puts an image and the numbers on
// the clipboard, the SYSTEM graphs replace the row graphs when the horizontal axis changes, the
// ETL graph window opens from a row and the settings of a replaced model from the model
// information. Images of each are written into the build folder. Also the graph view base:
// a manual range only when its minimum is below its maximum, and File Save saves the project.
#include "SummaryWinTestSupport.h"

#include "ui/CEtlGraphFrame.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloGraphView.h"
#include "ui/CSummaryGraphView.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CSystemEtlGraphView.h"
#include "ui/SummaryCommandIds.h"
#include "ui/tests/ModalTestSupport.h"

#include "presentation/CEtlGraphResultDoc.h"
#include "presentation/CHarloGraphDoc.h"
#include "presentation/CSummaryGraphDoc.h"
#include "presentation/CSystemEtlGraphDoc.h"

#include "shell/HarloCommandIds.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CDlgExchangedModelInfo.h"
#include "etl/ui/CEtlGraphWindow.h"
#include "gfx/COctaveManager.h"
#include "graph/CGraphChart.h"

#include <QRadioButton>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>

namespace {

const int kComponents[3] = {EtlType::AbsorptionTarget, EtlType::AbsorptionSource, EtlType::Insulation};

class SummaryGraphsTest : public SummaryWinTest {
protected:
    /// The sample, open, its acoustic SYSTEMs with components that differ by model, SYSTEM and
    /// band; then the acoustic summary.
    CSummaryFrame* OpenWithEtls()
    {
        OpenSample();
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m) {
            CHarloModelData* model = project->GetModel(m);
            CHarloSystemGroup* group = model->GetSystemGroup(2);
            for (int i = 0; group && i < group->GetSystemCount(); ++i) {
                CZoFunc* plain = group->GetSystem(i)->GetOrAddSystemEtl(false, model->GetOctaveManager());
                if (!plain)
                    continue;
                const char* names[3] = {EtlText::AbsorptionTarget, EtlText::AbsorptionSource, EtlText::Insulation};
                for (int k = 0; k < 3; ++k) {
                    CZoFunc* f = GetOrAddEtlFunc(QLatin1String(names[k]), kComponents[k], plain, model->GetOctaveManager());
                    for (int b = 0; b < f->GetDataCount(); ++b)
                        f->DataValue(b) = 5.0 * (k + 1) + 1.3 * m + 0.7 * i + 0.11 * b + 0.02 * b * b * (m % 2);
                }
            }
        }
        // The base model is the reference: the differences are differences.
        project->SetReferenceModel(1);
        Frame().resize(1400, 900);
        Frame().show();
        CSummaryFrame* frame = OpenSummary(2);
        if (frame) {
            frame->resize(1300, 700);
            frame->show();
            QApplication::processEvents();
        }
        return frame;
    }
    /// The acoustic SYSTEM ETL of a row in a model at a project band: the sum of the components
    /// at the model's band nearest to the band's centre.
    double Etl(const CSummaryDoc& doc, int row, int model, double centre)
    {
        const CHarloModelData* data = Project()->GetModel(model);
        const CHarloSystem* system = doc.FindRowSystem(row, model);
        CZoFunc* plain = system ? system->GetSystemEtl(false) : nullptr;
        const int b = data->GetNearestFreqIndex(centre);
        if (!plain || b < 0)
            return CHarloGraphDoc::kNoData;
        double sum = 0.0;
        for (int type : kComponents)
            sum += FindFuncOfType(type, plain)->DataValue(b);
        return sum;
    }
    static void Save(QWidget* w, const char* name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QStringLiteral(SEA_BINARY_DIR "/") + QLatin1String(name))) << name;
    }
};

TEST_F(SummaryGraphsTest, RowGraphsShowTheSelectedSystemsEtlsAndTheirDifferences)
{
    CSummaryFrame* frame = OpenWithEtls();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    ASSERT_GE(doc.GetColumnCount(), 2);
    ASSERT_GT(doc.GetRowCount(), 1);
    auto* graph = dynamic_cast<CSummaryGraphView*>(frame->GetGraphView());
    auto* diff = dynamic_cast<CSummaryDiffView*>(frame->GetDiffView());
    ASSERT_TRUE(graph && diff);
    // The table takes three fifths of the width, the row graph 60 % of the graphs' height.
    const QList<int> panes = frame->GetPaneSplitter()->sizes();
    EXPECT_NEAR(double(panes[0]) / (panes[0] + panes[1]), 0.6, 0.05);
    const QList<int> heights = frame->GetGraphSplitter()->sizes();
    EXPECT_NEAR(double(heights[0]) / (heights[0] + heights[1]), 0.6, 0.02);
    frame->resize(1200, 820);
    QApplication::processEvents();
    const QList<int> after = frame->GetGraphSplitter()->sizes();
    EXPECT_NEAR(double(after[0]) / (after[0] + after[1]), 0.6, 0.02);

    // Select the second SYSTEM: both graphs follow, point by point.
    frame->GetView()->SelectRow(CSummaryView::kFirstDataRow + 1, true);
    const int row = 1;
    CGraphChart* chart = graph->GetChart();
    CGraphChart* diffChart = diff->GetChart();
    ASSERT_TRUE(chart && diffChart);
    ASSERT_EQ(chart->GetSeriesCount(), doc.GetColumnCount());
    ASSERT_EQ(diffChart->GetSeriesCount(), doc.GetColumnCount());
    EXPECT_EQ(chart->GetTitle(), QStringLiteral("SYSTEM ETL [%1]").arg(doc.GetRowSubsystem(row)));
    const int refColumn = doc.GetReferenceColumn();
    ASSERT_GE(refColumn, 0);
    const COctaveManager* bands = Project()->GetFreqBands();
    int drawn = 0;
    for (int c = 0; c < doc.GetColumnCount(); ++c) {
        const int model = doc.GetColumnModels()[c];
        const int refModel = doc.GetColumnModels()[refColumn];
        const QList<QPointF> points = chart->GetSeriesPoints(c);
        const QList<QPointF> diffs = diffChart->GetSeriesPoints(c);
        if (!doc.FindRowSystem(row, model)) {
            // A model without the SYSTEM draws nothing in either chart.
            EXPECT_TRUE(points.isEmpty() && diffs.isEmpty()) << c;
            continue;
        }
        ++drawn;
        ASSERT_EQ(points.size(), bands->GetFreqCount()) << c;
        ASSERT_EQ(diffs.size(), bands->GetFreqCount()) << c;
        for (int i = 0; i < bands->GetFreqCount(); ++i) {
            EXPECT_NEAR(points[i].x(), bands->GetFreq(i), 1e-6 * bands->GetFreq(i));
            EXPECT_NEAR(points[i].y(), Etl(doc, row, model, bands->GetFreq(i)), 1e-9) << c << " band " << i;
            const double ref = Etl(doc, row, refModel, bands->GetFreq(i));
            EXPECT_NEAR(diffs[i].y(), Etl(doc, row, model, bands->GetFreq(i)) - (ref > -307.0 ? ref : 0.0), 1e-9)
                << c << " band " << i;
        }
    }
    EXPECT_GE(drawn, 2);
    EXPECT_FALSE(diffChart->IsLegendVisible(0));
    EXPECT_TRUE(diffChart->GetTitle().startsWith(QStringLiteral("Diff. from [")));

    // A click on a curve highlights that model in both charts and tells its value; a click on
    // empty chart area drops the highlight.
    CGraphChart::Hit hit;
    hit.type = CGraphChart::Hit::DataPoint;
    hit.index1 = 1;
    hit.index2 = 4;
    graph->OnChartClick(hit, QPoint(50, 50));
    EXPECT_EQ(graph->GetHighlightedCurve(), 1);
    EXPECT_EQ(diff->GetHighlightedCurve(), 1);
    EXPECT_EQ(graph->GetTipText(),
              QString::asprintf("%+.1f - %dHz", Etl(doc, row, doc.GetColumnModels()[1], bands->GetFreq(4)),
                                int(bands->GetFreq(4))));
    graph->OnChartClick(CGraphChart::Hit(), QPoint(5, 5));
    EXPECT_EQ(graph->GetHighlightedCurve(), -1);
    EXPECT_EQ(diff->GetHighlightedCurve(), -1);

    // The line under the bar names the mean and the bands; every cell is that mean of its
    // SYSTEM ETL, recomputed from the functions.
    const QString said = frame->GetAverageLabel()->text();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("arithmetic mean in dB of \"SYSTEM ETL\" over the bands ([0-9.]+)-([0-9.]+) Hz"))
            .match(said);
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    const double lo = m.captured(1).toDouble(), hi = m.captured(2).toDouble();
    EXPECT_FALSE(frame->GetAverageLabel()->toolTip().isEmpty());
    const CZoMatFunc* matrix = doc.GetValueMatrix();
    for (int r = 0; r < doc.GetRowCount(); ++r) {
        for (int c = 0; c < doc.GetColumnCount(); ++c) {
            const int model = doc.GetColumnModels()[c];
            const COctaveManager* own = Project()->GetModel(model)->GetOctaveManager();
            if (!doc.FindRowSystem(r, model) || !own)
                continue;
            double sum = 0.0;
            int n = 0;
            for (int b = 0; b < own->GetFreqCount(); ++b) {
                if (own->GetFreq(b) >= lo * 0.999 && own->GetFreq(b) <= hi * 1.001)
                    sum += Etl(doc, r, model, own->GetFreq(b)), ++n;
            }
            ASSERT_GT(n, 0);
            EXPECT_NEAR(matrix->DataValue(0, r, c), sum / n, 1e-9) << r << " " << c;
        }
    }

    // "Copy Graph": the graphs' image and their numbers.
    m_ui->messages.clear();
    frame->OnCommand(SummaryCmd::CopyGraph);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasImage());
    EXPECT_FALSE(qvariant_cast<QImage>(copied->imageData()).isNull());
    EXPECT_EQ(copied->text(), doc.CopyGraphText());
    EXPECT_TRUE(copied->text().startsWith(doc.GetRowSubsystem(row)));
    // The graphs went on the clipboard, so the message must not speak of the table.
    EXPECT_EQ(m_ui->messages, QStringList{QStringLiteral("The graphs and their data were copied to clipboard.")});

    Save(frame, "summary-with-graphs.png");
    Save(frame->GetGraphSplitter(), "summary-frequency-graphs.png");

    // The coherence kind shows the averaging limits as two lines; a click grabs the lower one
    // and the next click sets the limit where it is dropped (the band range follows inside its
    // old start and end).
    ASSERT_NE(frame->GetBar()->Radio(7), nullptr);
    frame->GetBar()->Radio(7)->click();
    QApplication::processEvents();
    ASSERT_TRUE(doc.IsCoherenceKind());
    // A coherence has no unit: the line under the bar and its tip speak of no dB.
    const QString coherence = frame->GetAverageLabel()->text();
    EXPECT_TRUE(coherence.contains(QStringLiteral("arithmetic mean of \"Exp. Coherence\" over the bands")))
        << coherence.toStdString();
    EXPECT_FALSE(coherence.contains(QStringLiteral("dB"))) << coherence.toStdString();
    EXPECT_FALSE(frame->GetAverageLabel()->toolTip().contains(QStringLiteral("dB")))
        << frame->GetAverageLabel()->toolTip().toStdString();
    ASSERT_EQ(graph->GetChart()->GetVerticalLineCount(), 2);
    CGraphChart::Hit line;
    line.type = CGraphChart::Hit::VerticalLine;
    line.index1 = 0;
    graph->OnChartClick(line, QPoint());
    EXPECT_EQ(graph->GetGrabbedLine(), 0);
    const int start = Project()->GetFreqRangeStart(2);
    const QPoint at = graph->GetChart()->MapToPosition(0, QPointF(bands->GetFreq(start + 3), 0.5));
    graph->OnChartClick(line, at);
    EXPECT_EQ(graph->GetGrabbedLine(), -1);
    EXPECT_NEAR(Project()->GetFreqLower(2), bands->GetFreq(start + 3), 1e-6);
    EXPECT_EQ(Project()->GetFreqRangeStart(2), start + 3);
    EXPECT_EQ(graph->GetChart()->GetVerticalLineCount(), 2);
    EXPECT_NEAR(graph->GetChart()->GetVerticalLineX(0), bands->GetFreq(start + 3), 1e-6);
}

TEST_F(SummaryGraphsTest, SystemGraphsReplaceTheRowGraphsAndSelectRows)
{
    CSummaryFrame* frame = OpenWithEtls();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    // What the options sheet does when the horizontal axis becomes "SYSTEM".
    Project()->SetHorizontalAxis(1);
    Project()->SetReferenceModel(0); // the target model: no values
    ASSERT_TRUE(doc.ApplyHorizontalAxis());
    ASSERT_TRUE(frame->CreateGraphPanes());
    doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
    QApplication::processEvents();
    auto* graph = dynamic_cast<CSystemEtlGraphView*>(frame->GetGraphView());
    auto* diff = dynamic_cast<CSystemEtlDiffView*>(frame->GetDiffView());
    ASSERT_TRUE(graph && diff);
    CGraphChart* chart = graph->GetChart();
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->IsPointAxis());
    EXPECT_EQ(chart->GetPointLabels().size(), doc.GetRowCount());
    EXPECT_EQ(chart->GetTitle(), QStringLiteral("SYSTEM ETL [%1]").arg(CSummaryGraphDoc::AverageRangeText(doc)));
    const CZoMatFunc* matrix = doc.GetValueMatrix();
    for (int c = 0; c < doc.GetColumnCount(); ++c) {
        const QList<QPointF> points = chart->GetSeriesPoints(c);
        int k = 0;
        for (int r = 0; r < doc.GetRowCount(); ++r) {
            const double v = matrix->DataValue(0, r, c);
            if (v == 0.0)
                continue;
            ASSERT_LT(k, points.size());
            EXPECT_EQ(points[k].x(), r + 1.0);
            EXPECT_NEAR(points[k].y(), v, 1e-9);
            ++k;
        }
        EXPECT_EQ(k, points.size());
    }
    EXPECT_TRUE(diff->GetChart()->GetSubtitle().contains(QStringLiteral("the curves are the values")))
        << diff->GetChart()->GetSubtitle().toStdString();
    // A click on a SYSTEM's label selects its row in the table.
    CGraphChart::Hit hit;
    hit.type = CGraphChart::Hit::PointLabel;
    hit.index1 = doc.GetRowCount() - 1;
    graph->OnChartClick(hit, QPoint(10, 10));
    EXPECT_EQ(frame->GetView()->GetSelectedDocRow(), doc.GetRowCount() - 1);
    EXPECT_TRUE(graph->GetTipText().endsWith(doc.GetRowSubsystem(doc.GetRowCount() - 1)));
    // "Copy Graph" on this axis copies the table's numbers.
    frame->OnCommand(SummaryCmd::CopyGraph);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), doc.CopyTableText());
    Save(frame, "summary-with-system-graphs.png");
    Save(frame->GetGraphSplitter(), "summary-system-graphs.png");

    // Back to frequency: the row graphs return in the same window.
    Project()->SetHorizontalAxis(0);
    ASSERT_TRUE(doc.ApplyHorizontalAxis());
    ASSERT_TRUE(frame->CreateGraphPanes());
    doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
    EXPECT_NE(dynamic_cast<CSummaryGraphView*>(frame->GetGraphView()), nullptr);
    EXPECT_EQ(SummaryFrame(), frame);
}

TEST_F(SummaryGraphsTest, EtlWindowsOpenFromTheSummaryAndTheModelInformation)
{
    CSummaryFrame* frame = OpenWithEtls();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    // A double click on a row opens the ETL graph window with that row's curves.
    ASSERT_TRUE(frame->OpenRowEtlGraph(1));
    auto* etl = dynamic_cast<CEtlGraphResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kEtlGraph));
    ASSERT_NE(etl, nullptr);
    CEtlGraphFrame* etlFrame = nullptr;
    for (QMdiSubWindow* w : Frame().GetMdiArea()->subWindowList())
        etlFrame = etlFrame ? etlFrame : qobject_cast<CEtlGraphFrame*>(w);
    ASSERT_NE(etlFrame, nullptr);
    const CEtlGraphDoc& curves = etlFrame->GetWindow()->GetDocument();
    const CZoVecFunc* bands = doc.GetRowBands();
    // One curve per model that has the SYSTEM, in column order.
    int k = 0;
    for (int c = 0; c < doc.GetColumnCount(); ++c) {
        const int model = doc.GetColumnModels()[c];
        if (!doc.FindRowSystem(1, model))
            continue;
        ASSERT_LT(k, curves.GetCurveCount());
        EXPECT_EQ(curves.GetCurveNames()[k], bands->GetSubsystem(c));
        for (int i = 0; i < bands->GetDataCount(); ++i)
            EXPECT_NEAR(curves.GetCurveData()[k][i], Etl(doc, 1, model, bands->DataIndex(i)), 1e-9);
        ++k;
    }
    EXPECT_EQ(curves.GetCurveCount(), k);
    const int curveCount = k;
    EXPECT_TRUE(curves.GetTitle1().endsWith(doc.GetRowSubsystem(1)));
    EXPECT_EQ(etlFrame->GetWindow()->GetChart()->GetSeriesCount(), curves.HasDifference() ? 3 : curves.GetCurveCount());
    // A program-wide refresh keeps the copied curves (the functions made for the request are gone).
    m_app->UpdateAllDocuments();
    EXPECT_EQ(etlFrame->GetWindow()->GetDocument().GetCurveCount(), curveCount);
    etlFrame->resize(1000, 500);
    Save(etlFrame, "etl-graph-window.png");
    // Another row replaces the curves of the same window.
    ASSERT_TRUE(frame->OpenRowEtlGraph(0));
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kEtlGraph), etl);
    EXPECT_TRUE(etlFrame->GetWindow()->GetDocument().GetTitle1().endsWith(doc.GetRowSubsystem(0)));
    // "X" closes it with its document.
    etlFrame->GetWindow()->GetCloseButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kEtlGraph), nullptr);

    // The model information of a model the ETL replacement made shows its settings.
    const int last = Project()->GetModelCount() - 1;
    Project()->GetModel(last)->SetID(HarloType::ReplacedModelAc);
    m_app->RunWizardBar(HarloCmd::ModelInfo, last);
    CDlgExchangedModelInfo* info = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        info = info ? info : qobject_cast<CDlgExchangedModelInfo*>(w);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->GetInfo().GetModel(), last);
    Save(info, "replaced-model-settings.png");
    CloseExchangedModelInfoDialog();
}

// "Edit Input Subsystems" clears a model's ETLs: its functions stay without values. The row
// graphs draw no point of that model and no difference for it, also once the saved project is
// opened again; the other models keep their curves.
TEST_F(SummaryGraphsTest, AModelWhoseEtlsWereClearedDrawsNoPoint)
{
    CSummaryFrame* frame = OpenWithEtls();
    ASSERT_NE(frame, nullptr);
    int cleared = -1;
    for (int m = 0; m < Project()->GetModelCount(); ++m)
        cleared = Project()->GetModel(m)->GetName() == QLatin1String("Modified 2") ? m : cleared;
    ASSERT_GE(cleared, 0);
    bool removed = false;
    OnModal<CDlgEditInputSubsystemsWnd>([&removed](CDlgEditInputSubsystemsWnd* inputs) {
        const QList<QListWidgetItem*> found = inputs->List()->findItems(QStringLiteral("Engine bay"), Qt::MatchExactly);
        removed = found.size() == 1;
        if (removed) {
            found.front()->setSelected(true);
            ButtonOf(inputs, 4538)->click();
        }
        ClickOk(inputs);
    });
    m_app->GetHarloDoc()->EditInputSubsystems(cleared, 2);
    ASSERT_TRUE(removed) << "the model's input subsystems list the engine bay";

    const auto expectCurves = [&](const char* when) {
        CSummaryFrame* summary = SummaryFrame();
        ASSERT_NE(summary, nullptr) << when;
        CSummaryDoc& doc = summary->GetSummaryDoc();
        const int column = doc.GetColumnOfModel(cleared);
        ASSERT_GE(column, 0) << when;
        auto* graph = dynamic_cast<CSummaryGraphView*>(summary->GetGraphView());
        auto* diff = dynamic_cast<CSummaryDiffView*>(summary->GetDiffView());
        ASSERT_TRUE(graph && diff) << when;
        const int bands = Project()->GetFreqBands()->GetFreqCount();
        int rows = 0;
        for (int row = 0; row < doc.GetRowCount(); ++row) {
            if (!doc.FindRowSystem(row, cleared))
                continue;
            ++rows;
            summary->GetView()->SelectRow(CSummaryView::kFirstDataRow + row, true);
            for (int c = 0; c < doc.GetColumnCount(); ++c) {
                const int model = doc.GetColumnModels()[c];
                const qsizetype expected = c == column || !doc.FindRowSystem(row, model) ? 0 : bands;
                EXPECT_EQ(graph->GetChart()->GetSeriesPoints(c).size(), expected)
                    << when << ": " << doc.GetRowSubsystem(row).toStdString() << ", column " << c;
                EXPECT_EQ(diff->GetChart()->GetSeriesPoints(c).size(), expected)
                    << when << ": " << doc.GetRowSubsystem(row).toStdString() << ", column " << c;
            }
        }
        EXPECT_GT(rows, 0) << when << ": the cleared model keeps its SYSTEMs";
    };
    expectCurves("cleared");

    ASSERT_TRUE(m_app->GetHarloDoc()->AutoSave());
    SummaryFrame()->close();
    m_app->CloseMainDocument();
    ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
    ASSERT_NE(OpenSummary(2), nullptr);
    expectCurves("reopened");
}

/// A graph of one curve with the ranges the test sets.
class RangeGraphDoc : public CHarloGraphDoc {
public:
    RangeGraphDoc() : CHarloGraphDoc(nullptr) {}
    int GetCurveCount() const override { return 1; }
    void UpdateCurves() override
    {
        m_x = {100.0, 200.0, 400.0};
        m_values = {{41.0, CHarloGraphDoc::kNoData, 47.0}};
        m_names = {QStringLiteral("m")};
        m_yLabel = QStringLiteral("[dB]");
        m_xLabel = kFreqHeader;
    }
    void SetRanges(double x0, double x1, double y0, double y1) { m_xMin = x0, m_xMax = x1, m_yMin = y0, m_yMax = y1; }
};

TEST_F(SummaryGraphsTest, GraphViewAppliesARangeOnlyWhenItsMinimumIsBelowItsMaximum)
{
    auto owned = std::make_unique<RangeGraphDoc>();
    RangeGraphDoc* graph = owned.get();
    CHarloGraphView view(std::move(owned), nullptr);
    view.resize(500, 300);
    EXPECT_EQ(view.GetChart(), nullptr);
    // An update with another hint makes the chart but draws nothing.
    view.OnUpdate(nullptr, 0);
    ASSERT_NE(view.GetChart(), nullptr);
    EXPECT_EQ(view.GetChart()->GetSeriesCount(), 0);
    struct Case {
        double y0, y1;
        std::pair<double, double> shown;
    };
    for (const Case& c : {Case{0, 0, {41, 47}}, Case{60, 20, {41, 47}}, Case{20, 60, {20, 60}}}) {
        graph->SetRanges(0, 0, c.y0, c.y1);
        view.OnUpdate(nullptr, IHarloView::kHintRefresh);
        EXPECT_EQ(view.GetChart()->GetValueRange(0), c.shown) << c.y0 << " " << c.y1;
        EXPECT_EQ(view.GetChart()->GetSeriesPoints(0).size(), 2) << "no data is not drawn";
    }
    graph->SetRanges(10, 10000, 0, 0);
    view.OnUpdate(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(view.GetChart()->GetBandRange(), std::make_pair(10.0, 10000.0));
    graph->SetRanges(5000, 10, 0, 0);
    view.OnUpdate(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(view.GetChart()->GetBandRange(), std::make_pair(100.0, 1000.0)) << "the data's decades";
    EXPECT_TRUE(view.CopyGraph());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Freq.[Hz]\tm")));
}

TEST_F(SummaryGraphsTest, FileSaveFromAGraphWindowSavesTheProject)
{
    EXPECT_FALSE(CHarloGraphView::OnFileSave()) << "no project document";
    OpenSample();
    const QByteArray before = ProjectFileHash();
    Project()->SetErrorLimit(2.5);
    EXPECT_TRUE(CHarloGraphView::OnFileSave());
    EXPECT_NE(ProjectFileHash(), before);
    // Save As asks for a name even though the project has one; the program's file prompt gets
    // the answer, so nothing waits for a window to show.
    const QString copy = Path(QStringLiteral("copy.hlo"));
    const CHarloFilePrompt::Answer previous =
        CHarloFilePrompt::SetAnswer([&](const CHarloFilePrompt::Request&) { return QStringList{copy}; });
    EXPECT_TRUE(CHarloGraphView::OnFileSaveAs());
    const QList<CHarloFilePrompt::Request> asked = CHarloFilePrompt::Requests();
    CHarloFilePrompt::SetAnswer(previous);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().kind, CHarloFilePrompt::Kind::Save);
    EXPECT_EQ(asked.front().title, QStringLiteral("Save As"));
    EXPECT_EQ(asked.front().suffix, QStringLiteral("hlo"));
    EXPECT_TRUE(QFile::exists(copy));
}

} // namespace

TEST_F(SummaryGraphsTest, DeltaVvlGraphOfTheFemTransfer)
{
    // What the FEM transfer bar's "Calculate Vibration Velocity Level" opens: each model's
    // "dVVL" of the SYSTEM in the ETL graph window, titled "Delta VVL [dB]".
    OpenSample();
    CHarloProject* project = Project();
    ASSERT_NE(project, nullptr);
    CHarloModelData* model = project->GetModel(1);
    const COctaveManager* bands = model->GetOctaveManager();
    CZoFunc* etl = model->GetSystemGroup(2)->GetSystem(0)->GetOrAddSystemEtl(true, bands);
    auto* dvvl = new CZoFunc(QStringLiteral("dVVL"), etl->GetDataCount(), etl, 37);
    for (int i = 0; i < dvvl->GetDataCount(); ++i) {
        dvvl->DataIndex(i) = bands->GetFreq(i);
        dvvl->DataValue(i) = -3.0 + 0.25 * i;
    }
    CZoArray<int> models;
    models.Add(1);
    models.Add(0);
    ASSERT_NE(m_app->OpenEtlGraph(models, {dvvl, nullptr}, {model->GetName(), QString()},
                                  QStringLiteral("Delta VVL [dB]"), QString()),
              nullptr);
    CEtlGraphFrame* graph = nullptr;
    for (QMdiSubWindow* w : Frame().GetMdiArea()->subWindowList())
        graph = graph ? graph : qobject_cast<CEtlGraphFrame*>(w);
    ASSERT_NE(graph, nullptr);
    const CEtlGraphDoc& curves = graph->GetWindow()->GetDocument();
    EXPECT_EQ(curves.GetTitle1(), QStringLiteral("Delta VVL [dB]"));
    ASSERT_GE(curves.GetCurveCount(), 1);
    EXPECT_EQ(curves.GetCurveNames()[0], model->GetName());
    EXPECT_NEAR(curves.GetCurveData()[0][2], -2.5, 1e-12);
    graph->resize(900, 450);
    Save(graph, "dvvl-graph-window.png");
}
