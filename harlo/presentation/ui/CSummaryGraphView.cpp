/*
 * Turns the document's updates and the user's chart clicks into redraws, highlights and limit
 * changes for the two summary graphs. An update sent by the table rebuilds the chart, while one
 * sent by the other graph carries a curve number to highlight. A click on a curve goes the
 * opposite way: the clicked pane highlights it, then sends its number through the document. Both
 * panes share this code and differ in their graph document, partner test and legend. A rebuild
 * forgets the highlight, the tip and a grabbed limit line.
 */
#include "ui/CSummaryGraphView.h"

#include "ui/CSummaryView.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryGraphDoc.h"

#include <QToolTip>

namespace {

const QColor kHighlight(255, 0, 0);
const QColor kDimmed(128, 128, 128);

} // namespace

CSummaryGraphView::CSummaryGraphView(CSummaryDoc& doc, QWidget* parent)
    : CSummaryGraphView(doc, std::make_unique<CSummaryGraphDoc>(doc), parent)
{
}

CSummaryGraphView::CSummaryGraphView(CSummaryDoc& doc, std::unique_ptr<CSummaryGraphDoc> graph, QWidget* parent)
    : CHarloGraphView(std::move(graph), &doc, parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("SummaryGraphView"));
}

CSummaryGraphDoc& CSummaryGraphView::GetSummaryGraph() const
{
    // The cast holds because both constructors store a CSummaryGraphDoc, and CSummaryDiffDoc
    // converts to one.
    return static_cast<CSummaryGraphDoc&>(GetGraphDoc());
}

bool CSummaryGraphView::IsPartner(IHarloView* sender) const
{
    return dynamic_cast<CSummaryDiffView*>(sender) != nullptr;
}

void CSummaryGraphView::OnUpdate(IHarloView* sender, int hint)
{
    // The chart is made at the first update, whoever sent it; connecting in the same branch keeps
    // later updates from connecting the signals again.
    if (!GetChart()) {
        EnsureChart();
        connect(GetChart(), &CGraphChart::Clicked, this, &CSummaryGraphView::OnChartClick);
        connect(GetChart(), &CGraphChart::MouseMoved, this, &CSummaryGraphView::OnMouseMoved);
    }
    // A refill of the table reaches the graphs through its row selection only.
    if (dynamic_cast<CSummaryView*>(sender))
        UpdateGraph();
    else if (sender && IsPartner(sender))
        HighlightCurve(hint);
    else if (!sender && hint == kHintRedraw)
        UpdateGraph();
}

bool CSummaryGraphView::UpdateGraph()
{
    m_nGrabbedLine = -1;
    m_nHighlighted = -1;
    HideDataTip();
    return CHarloGraphView::UpdateGraph();
}

void CSummaryGraphView::SetGraphStyle()
{
    // The limit lines are part of the document's lines (drawn with the data).
}

void CSummaryGraphView::HighlightCurve(int n)
{
    CGraphChart* chart = GetChart();
    if (!chart)
        return;
    m_nHighlighted = n;
    // An n that matches no series, such as -1, greys every curve.
    for (int i = 0; i < chart->GetSeriesCount(); ++i)
        chart->SetSeriesStyle(i, i == n ? kHighlight : kDimmed, i == n ? 3 : 1);
}

void CSummaryGraphView::OnChartClick(const CGraphChart::Hit& hit, const QPoint& position)
{
    switch (hit.type) {
    case CGraphChart::Hit::Legend:
    case CGraphChart::Hit::DataPoint:
        HighlightCurve(hit.index1);
        // IsPartner rejects the sending pane itself, so the highlight above must be set directly;
        // the other pane takes the curve number from the hint.
        m_doc.UpdateAllViews(this, hit.index1);
        if (hit.type == CGraphChart::Hit::DataPoint)
            ShowDataTip(hit.index1, hit.index2, position);
        break;
    case CGraphChart::Hit::VerticalLine:
        GrabOrDropLine(hit.index1, position);
        break;
    default:
        if (m_nGrabbedLine >= 0) {
            // The grabbed line follows the mouse: a click anywhere drops it there.
            GrabOrDropLine(m_nGrabbedLine, position);
            break;
        }
        // The null sender makes both panes rebuild, which is what clears the highlight.
        m_doc.UpdateAllViews(nullptr, kHintRedraw);
        break;
    }
}

void CSummaryGraphView::ShowDataTip(int curve, int point, const QPoint& position)
{
    m_tip = GetSummaryGraph().TipText(curve, point);
    if (!m_tip.isEmpty())
        QToolTip::showText(mapToGlobal(position), m_tip, this);
}

void CSummaryGraphView::HideDataTip()
{
    m_tip.clear();
    QToolTip::hideText();
}

void CSummaryGraphView::OnMouseMoved(int pane, const QPoint& position)
{
    CGraphChart* chart = GetChart();
    if (m_nGrabbedLine < 0 || !chart)
        return;
    const double f = chart->MapToValue(pane, position).x();
    chart->MoveVerticalLine(m_nGrabbedLine, CSummaryGraphDoc::LimitLineX(GetSummaryGraph().GetX(), f));
}

void CSummaryGraphView::GrabOrDropLine(int index, const QPoint& position)
{
    if (!GetSummaryGraph().HasLimitLines())
        return;
    if (m_nGrabbedLine < 0) {
        m_nGrabbedLine = index;
        return;
    }
    const double f = GetChart()->MapToValue(0, position).x();
    // Released before the limit is set, so that the handler and the redraw run with no line
    // grabbed.
    m_nGrabbedLine = -1;
    if (GetSummaryGraph().MoveLimit(index, f) && m_onLimitsMoved)
        m_onLimitsMoved();
    // Sent even when MoveLimit returns false, because the mouse has already moved the drawn line.
    m_doc.UpdateAllViews(nullptr, kHintRedraw);
}

// --- the difference pane ------------------------------------------------------------------------------------

CSummaryDiffView::CSummaryDiffView(CSummaryDoc& doc, QWidget* parent)
    : CSummaryGraphView(doc, std::make_unique<CSummaryDiffDoc>(doc), parent)
{
    setObjectName(QStringLiteral("SummaryDiffView"));
}

bool CSummaryDiffView::IsPartner(IHarloView* sender) const
{
    // A difference pane is also a CSummaryGraphView, so the first cast alone would accept this
    // pane as its own partner.
    return dynamic_cast<CSummaryGraphView*>(sender) && !dynamic_cast<CSummaryDiffView*>(sender);
}

void CSummaryDiffView::SetGraphSeries()
{
    // The row graph above names the models.
    GetChart()->SetLegendVisible(0, false);
}
