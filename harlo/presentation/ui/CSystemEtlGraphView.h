// The summary controller's graph panes over SYSTEMs (horizontal axis setting 1): the value
// matrix, one curve per model column and one point per SYSTEM row (CSystemEtlGraphView,
// above), and each curve's difference from the reference model with the acoustic error bars
// (CSystemEtlDiffView, below). Clicking a SYSTEM's label or one of its points selects that
// SYSTEM's row in the table; clicking a curve highlights the model in both charts.
#pragma once

#include "ui/CHarloGraphView.h"

#include "graph/CGraphChart.h"

class CSummaryDoc;
class CSystemEtlGraphDoc;

class CSystemEtlGraphView : public CHarloGraphView {
    Q_OBJECT
public:
    /// The hint a SYSTEM graph sends: the row in the high word (kNone: no row), the curve in the
    /// low word (kNone: no curve).
    static constexpr int kNone = 0xFFFF;
    static int MakeHint(int row, int curve) { return ((row & 0xFFFF) << 16) | (curve & 0xFFFF); }

    explicit CSystemEtlGraphView(CSummaryDoc& doc, QWidget* parent = nullptr);

    CSystemEtlGraphDoc& GetSystemGraph() const;
    void OnUpdate(IHarloView* sender, int hint) override;
    bool UpdateGraph() override;
    void HighlightCurve(int n);
    int GetHighlightedCurve() const { return m_nHighlighted; }
    void OnChartClick(const CGraphChart::Hit& hit, const QPoint& position);
    const QString& GetTipText() const { return m_tip; }

protected:
    CSystemEtlGraphView(CSummaryDoc& doc, std::unique_ptr<CSystemEtlGraphDoc> graph, QWidget* parent);
    void SetGraphSeries() override;

    CSummaryDoc& m_doc;

private:
    int m_nHighlighted = -1;
    QString m_tip;
};

class CSystemEtlDiffView : public CSystemEtlGraphView {
    Q_OBJECT
public:
    explicit CSystemEtlDiffView(CSummaryDoc& doc, QWidget* parent = nullptr);

protected:
    void SetGraphSeries() override;
};
