/*
 * Turns clicks in the SYSTEM graph panes into hints for the summary document's views, and hints
 * from a partner pane back into highlights. A click on a curve colours it in its own pane first;
 * UpdateAllViews then passes on the row and curve packed by MakeHint. The receiving pane reads
 * just the curve half. A redraw through UpdateGraph drops the highlight and the tip.
 */
#include "ui/CSystemEtlGraphView.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/CSystemEtlGraphDoc.h"

#include <QToolTip>

CSystemEtlGraphView::CSystemEtlGraphView(CSummaryDoc& doc, QWidget* parent)
    : CSystemEtlGraphView(doc, std::make_unique<CSystemEtlGraphDoc>(doc), parent)
{
}

CSystemEtlGraphView::CSystemEtlGraphView(CSummaryDoc& doc, std::unique_ptr<CSystemEtlGraphDoc> graph,
                                         QWidget* parent)
    : CHarloGraphView(std::move(graph), &doc, parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("SystemEtlGraphView"));
}

CSystemEtlGraphDoc& CSystemEtlGraphView::GetSystemGraph() const
{
    // The cast holds because both constructors hand the base class a CSystemEtlGraphDoc or a class
    // derived from it.
    return static_cast<CSystemEtlGraphDoc&>(GetGraphDoc());
}

void CSystemEtlGraphView::OnUpdate(IHarloView* sender, int hint)
{
    // The chart is made on the first update. Connecting in the same branch keeps later updates
    // from adding a second connection, which would handle each click twice.
    if (!GetChart()) {
        EnsureChart();
        connect(GetChart(), &CGraphChart::Clicked, this, &CSystemEtlGraphView::OnChartClick);
    }
    if (sender && sender != this && dynamic_cast<CSystemEtlGraphView*>(sender)) {
        // The partner pane: a curve to highlight, or a SYSTEM chosen (redraw plain).
        const int curve = hint & 0xFFFF;
        // MakeHint(4, 2) is 0x00040002, so the low word 2 highlights curve 2; a label click sends
        // kNone there and the pane goes back to plain curves.
        if (curve == kNone)
            UpdateGraph();
        else
            HighlightCurve(curve);
    } else if (sender) {
        UpdateGraph();
    } else if (hint == kHintRedraw) {
        UpdateGraph();
    }
}

bool CSystemEtlGraphView::UpdateGraph()
{
    m_nHighlighted = -1;
    m_tip.clear();
    return CHarloGraphView::UpdateGraph();
}

void CSystemEtlGraphView::SetGraphSeries()
{
    // Each SYSTEM's points stand apart: the curves link them only to guide the eye.
}

void CSystemEtlGraphView::HighlightCurve(int n)
{
    CGraphChart* chart = GetChart();
    if (!chart)
        return;
    // An index that matches no series leaves every curve thin and grey.
    m_nHighlighted = n;
    for (int i = 0; i < chart->GetSeriesCount(); ++i)
        chart->SetSeriesStyle(i, i == n ? QColor(255, 0, 0) : QColor(128, 128, 128), i == n ? 3 : 1);
}

void CSystemEtlGraphView::OnChartClick(const CGraphChart::Hit& hit, const QPoint& position)
{
    int row = -1;
    // The meaning of index1 depends on the hit: the curve for a legend entry or data point, but
    // the row for a point label. The tip is set after the broadcast, since an update leading back
    // to UpdateGraph would clear it.
    switch (hit.type) {
    case CGraphChart::Hit::Legend:
        HighlightCurve(hit.index1);
        m_doc.UpdateAllViews(this, MakeHint(kNone, hit.index1));
        return;
    case CGraphChart::Hit::PointLabel:
        row = hit.index1;
        m_doc.UpdateAllViews(this, MakeHint(row, kNone));
        m_tip = GetSystemGraph().TipText(-1, row);
        break;
    case CGraphChart::Hit::DataPoint:
        row = hit.index2;
        HighlightCurve(hit.index1);
        m_doc.UpdateAllViews(this, MakeHint(row, hit.index1));
        m_tip = GetSystemGraph().TipText(hit.index1, row);
        break;
    default:
        // Without a sender the hint reaches the kHintRedraw branch of OnUpdate, so a click
        // elsewhere also removes the highlight in this pane.
        m_doc.UpdateAllViews(nullptr, kHintRedraw);
        return;
    }
    if (!m_tip.isEmpty())
        QToolTip::showText(mapToGlobal(position), m_tip, this);
}

// --- the difference pane ------------------------------------------------------------------------------------

CSystemEtlDiffView::CSystemEtlDiffView(CSummaryDoc& doc, QWidget* parent)
    : CSystemEtlGraphView(doc, std::make_unique<CSystemEtlDiffDoc>(doc), parent)
{
    setObjectName(QStringLiteral("SystemEtlDiffView"));
}

void CSystemEtlDiffView::SetGraphSeries()
{
    GetChart()->SetLegendVisible(0, false);
}
