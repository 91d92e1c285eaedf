/*
 * Draws a graph document into a chart and keeps the two in step through update hints from the
 * owning view document. The first update of any kind makes the chart; the refresh hint then has
 * the document recompute its curves and runs the Set steps, which derived views can override one
 * by one. Copying takes the image from the chart but the text from the document. Saving goes to
 * the application's project document.
 */
#include "ui/CHarloGraphView.h"

#include "presentation/CHarloGraphDoc.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloViewDoc.h"

#include "graph/CGraphChart.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QVBoxLayout>

CHarloGraphView::CHarloGraphView(std::unique_ptr<CHarloGraphDoc> graph, CHarloViewDoc* owner, QWidget* parent)
    : QWidget(parent)
    , m_pOwner(owner)
    , m_pGraph(std::move(graph))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_pOwner)
        m_pOwner->AddView(this);
}

CHarloGraphView::~CHarloGraphView() { Detach(); }

void CHarloGraphView::Detach()
{
    if (m_pOwner)
        m_pOwner->RemoveView(this);
    // Clearing the owner makes a second call harmless: the destructor calls Detach again after an
    // explicit one.
    m_pOwner = nullptr;
}

void CHarloGraphView::EnsureChart()
{
    if (m_chart)
        return;
    m_chart = new CGraphChart(this);
    m_layout->addWidget(m_chart);
}

void CHarloGraphView::OnUpdate(IHarloView*, int hint)
{
    EnsureChart();
    if (hint == kHintRefresh)
        UpdateGraph();
}

bool CHarloGraphView::UpdateGraph()
{
    if (!m_chart)
        return false;
    // The curves are brought up to date first, because the steps below read them from the
    // document.
    m_pGraph->UpdateCurves();
    SetGraphData();
    SetGraphTitles();
    SetGraphAxes();
    SetGraphSeries();
    SetGraphStyle();
    SetGraphOptions();
    m_chart->update();
    return true;
}

QColor CHarloGraphView::CurveColor(int curve) const { return CGraphChart::PaletteColor(curve); }

void CHarloGraphView::SetGraphData()
{
    const CHarloGraphDoc& g = *m_pGraph;
    // Data is added, not replaced, so without this each refresh would draw the curves and lines
    // once more.
    m_chart->ClearSeries();
    if (g.IsPointAxis()) {
        m_chart->SetPointAxis(g.GetXLabel(), g.GetPointLabels());
    } else {
        // The frequency axis spans the stored range, else the decades of the data.
        auto range = std::make_pair(g.GetXMin(), g.GetXMax());
        // A stored pair that IsManualRange rejects gives way to a range derived from the x values.
        if (!CHarloGraphDoc::IsManualRange(range.first, range.second))
            range = CHarloGraphDoc::DecadeRange(g.GetX());
        m_chart->SetBandAxis(g.GetXLabel(), g.GetX(), range.first, range.second);
    }
    const QStringList& names = g.GetCurveNames();
    // A curve without a name is still drawn: with three curves and two names the third gets an
    // empty name.
    for (int c = 0; c < g.GetValues().size(); ++c)
        m_chart->AddSeries(0, c < names.size() ? names[c] : QString(), g.GetX(), g.GetValues()[c], CurveColor(c));
    for (const CHarloGraphDoc::Line& line : g.GetLines()) {
        // A line tied to a curve takes that curve's colour; a negative curve index means the line
        // brings its own rgb.
        const QColor color = line.curve >= 0 ? CurveColor(line.curve) : QColor(QRgb(line.rgb));
        if (line.vertical)
            m_chart->AddVerticalLine(0, line.x1, color);
        else
            m_chart->AddSegment(0, QPointF(line.x1, line.y1), QPointF(line.x2, line.y2), color);
    }
}

void CHarloGraphView::SetGraphTitles() { m_chart->SetTitles(m_pGraph->GetTitle(), m_pGraph->GetSubtitle()); }

void CHarloGraphView::SetGraphAxes()
{
    const CHarloGraphDoc& g = *m_pGraph;
    if (!g.IsPointAxis() && CHarloGraphDoc::IsManualRange(g.GetXMin(), g.GetXMax()))
        m_chart->SetBandAxis(g.GetXLabel(), g.GetX(), g.GetXMin(), g.GetXMax());
    // Left empty when the stored y range is not a manual one, so the chart is given the label
    // without limits.
    std::optional<std::pair<double, double>> y;
    if (CHarloGraphDoc::IsManualRange(g.GetYMin(), g.GetYMax()))
        y = std::make_pair(g.GetYMin(), g.GetYMax());
    m_chart->SetValueAxis(0, g.GetYLabel(), y);
}

void CHarloGraphView::SetGraphOptions()
{
    // The chart offers no menu of its own: copying goes through the window's "Copy Graph".
    m_chart->setContextMenuPolicy(Qt::NoContextMenu);
}

QImage CHarloGraphView::GrabGraph() { return m_chart ? m_chart->Grab() : QImage(); }

bool CHarloGraphView::CopyGraph()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setImageData(GrabGraph());
    data->setText(m_pGraph->WriteText());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

bool CHarloGraphView::OnFileSave()
{
    CHarloApp* app = CHarloApp::Current();
    CHarloDocument* doc = app ? app->GetProjectDocument() : nullptr;
    return doc && doc->DoFileSave();
}

bool CHarloGraphView::OnFileSaveAs()
{
    CHarloApp* app = CHarloApp::Current();
    CHarloDocument* doc = app ? app->GetProjectDocument() : nullptr;
    return doc && doc->SaveAs(QString());
}
