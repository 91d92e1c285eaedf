// The summary controller's graph panes over frequency: the selected row's band values, one
// curve per model column (CSummaryGraphView, above), and their differences from the reference
// model (CSummaryDiffView, below). They redraw when the table selects a row. Clicking a curve
// or its legend entry highlights that model in both charts and shows its value; clicking empty
// chart area drops the highlight. For the coherence kind the averaging limits are two vertical
// lines: a click grabs one, it follows the mouse, and the next click sets the limit there.
#pragma once

#include "ui/CHarloGraphView.h"

#include "graph/CGraphChart.h"

#include <functional>

class CSummaryDoc;
class CSummaryGraphDoc;

class CSummaryGraphView : public CHarloGraphView {
    Q_OBJECT
public:
    explicit CSummaryGraphView(CSummaryDoc& doc, QWidget* parent = nullptr);

    CSummaryGraphDoc& GetSummaryGraph() const;
    void OnUpdate(IHarloView* sender, int hint) override;
    bool UpdateGraph() override;

    /// Curve n red and thick, the others grey.
    void HighlightCurve(int n);
    int GetHighlightedCurve() const { return m_nHighlighted; }
    /// A chart click, as the chart reports it.
    void OnChartClick(const CGraphChart::Hit& hit, const QPoint& position);
    /// -1 none, 0 the lower, 1 the upper limit line.
    int GetGrabbedLine() const { return m_nGrabbedLine; }
    /// Told after a limit-line drop changed the band range (the frame refreshes the program).
    void SetLimitsMovedHandler(std::function<void()> handler) { m_onLimitsMoved = std::move(handler); }
    /// The tip shown last (empty when hidden).
    const QString& GetTipText() const { return m_tip; }

protected:
    CSummaryGraphView(CSummaryDoc& doc, std::unique_ptr<CSummaryGraphDoc> graph, QWidget* parent);
    void SetGraphStyle() override;
    /// True when `sender` is the partner pane (the other of the two graphs).
    virtual bool IsPartner(IHarloView* sender) const;
    void ShowDataTip(int curve, int point, const QPoint& position);
    void HideDataTip();
    void OnMouseMoved(int pane, const QPoint& position);

    CSummaryDoc& m_doc;

private:
    void GrabOrDropLine(int index, const QPoint& position);

    int m_nHighlighted = -1;
    int m_nGrabbedLine = -1;
    QString m_tip;
    std::function<void()> m_onLimitsMoved;
};

class CSummaryDiffView : public CSummaryGraphView {
    Q_OBJECT
public:
    explicit CSummaryDiffView(CSummaryDoc& doc, QWidget* parent = nullptr);

protected:
    void SetGraphSeries() override;
    bool IsPartner(IHarloView* sender) const override;
};
