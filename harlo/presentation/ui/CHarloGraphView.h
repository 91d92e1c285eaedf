// The base of the design program's result graph views: one chart (lib/graph) that fills the
// view and draws a graph document (CHarloGraphDoc). The chart is made at the first update; the
// program-wide refresh hint rebuilds it completely, in a fixed order: data, titles, axes,
// series, style, options. A range of an axis is applied only when its minimum is below its
// maximum. The view also copies its graph (image and text) and saves the project, never the
// graph, for File Save and Save As.
#pragma once

#include "shell/IHarloView.h"

#include <QWidget>

#include <memory>

class CGraphChart;
class CHarloGraphDoc;
class CHarloViewDoc;
class QImage;
class QVBoxLayout;

class CHarloGraphView : public QWidget, public IHarloView {
    Q_OBJECT
public:
    /// The private hint that redraws every graph (and drops highlights and grabbed lines).
    static constexpr int kHintRedraw = 0x2401;

    /// `graph` is owned; `owner` (may be null) is the document whose updates reach the view.
    CHarloGraphView(std::unique_ptr<CHarloGraphDoc> graph, CHarloViewDoc* owner, QWidget* parent = nullptr);
    ~CHarloGraphView() override;

    CHarloGraphDoc& GetGraphDoc() const { return *m_pGraph; }
    /// Null until the first update.
    CGraphChart* GetChart() const { return m_chart; }
    /// Stops hearing from the owner (it is going).
    void Detach();

    /// Makes the chart when there is none; the refresh hint rebuilds the graph.
    void OnUpdate(IHarloView* sender, int hint) override;
    /// Rebuilds the whole chart from the document; false without a chart.
    virtual bool UpdateGraph();

    /// The chart as drawn now (an empty image before the first update).
    QImage GrabGraph();
    /// The chart's image and the document's text on the clipboard; false when there is no
    /// clipboard.
    bool CopyGraph();

    /// File Save and Save As from a graph window: the project document saves (Save As always
    /// asks for a name). False without a project document.
    static bool OnFileSave();
    static bool OnFileSaveAs();

protected:
    void EnsureChart();
    /// Puts the curves and lines into the chart (the axis kind first: points or frequency).
    virtual void SetGraphData();
    virtual void SetGraphTitles();
    /// Labels and the stored ranges (applied only when minimum < maximum).
    virtual void SetGraphAxes();
    virtual void SetGraphSeries() {}
    /// The common style: values at or below -307 are not drawn (the chart's no-data value).
    virtual void SetGraphStyle() {}
    virtual void SetGraphOptions();
    /// Colour of curve i (the palette's, unless a derived view highlights).
    QColor CurveColor(int curve) const;

    CHarloViewDoc* m_pOwner;

private:
    std::unique_ptr<CHarloGraphDoc> m_pGraph;
    CGraphChart* m_chart = nullptr;
    QVBoxLayout* m_layout;
};
