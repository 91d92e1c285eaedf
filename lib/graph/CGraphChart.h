// A result graph over frequency bands: a logarithmic frequency axis labelled at the band
// centres, value axes in dB, legends and the suite's colour palette. A graph has one or more
// panes stacked by relative height that share the frequency range (a difference curve gets a
// small pane of its own below the curves). Points of a series may be dragged vertically.
// The chart component stays inside this class: callers see frequencies and values only.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QGraphicsScene;
class CGraphLegend;
class QImage;

class CGraphChart : public QWidget {
    Q_OBJECT
public:
    /// Values at or below this are "no data" and are not drawn.
    static constexpr double kNoData = -307.0;

    explicit CGraphChart(QWidget* parent = nullptr);
    ~CGraphChart() override;

    /// Colour i of the palette (the first three: blue, green, red; it repeats).
    static QColor PaletteColor(int i);

    /// Removes every series; titles, axes and panes stay.
    void ClearSeries();
    void SetTitles(const QString& title, const QString& subtitle);
    QString GetTitle() const;
    QString GetSubtitle() const;

    /// Panes from top to bottom with their relative heights (one pane of height 1 by default).
    void SetPanes(const QList<int>& stretch);
    int GetPaneCount() const;

    /// The frequency axis of every pane: logarithmic from `min` to `max` Hz, labelled at the
    /// given band centres; with more than 12 bands only every third is labelled.
    void SetBandAxis(const QString& label, const QList<double>& centres, double min, double max);
    QStringList GetBandLabels() const;
    QString GetBandAxisLabel() const;
    std::pair<double, double> GetBandRange() const;

    /// A pane's value axis: its label and a fixed range, or none for a range that fits the data.
    void SetValueAxis(int pane, const QString& label, std::optional<std::pair<double, double>> range = std::nullopt);
    QString GetValueAxisLabel(int pane) const;
    /// A pane's value axis logarithmic (values at or below 0 are then not drawn) or linear, the
    /// default.
    void SetValueScale(int pane, bool logarithmic);
    bool IsValueScaleLog(int pane) const;
    std::pair<double, double> GetValueRange(int pane) const;

    /// Adds a curve to a pane: frequencies and values, the palette colour of its position when
    /// `color` is not valid. Returns its index.
    int AddSeries(int pane, const QString& name, const QList<double>& freqs, const QList<double>& values,
                  const QColor& color = QColor());
    int GetSeriesCount() const;
    QString GetSeriesName(int series) const;
    int GetSeriesPane(int series) const;
    QColor GetSeriesColor(int series) const;
    /// The drawn points as (frequency, value); no-data points are left out.
    QList<QPointF> GetSeriesPoints(int series) const;
    /// Moves point `index` (in the order the frequencies were given) to a new value.
    void SetPointValue(int series, int index, double value);
    bool IsLegendVisible(int pane) const;

    /// Lets the user drag the points of a series up and down.
    void EnableDrag(int series, bool enable = true);
    /// Widget position of a (frequency, value) in a pane, and back.
    QPoint MapToPosition(int pane, const QPointF& value) const;
    QPointF MapToValue(int pane, const QPoint& position) const;

    /// The horizontal axis of every pane as numbered points 1..n, each with its label (linear):
    /// series then give point positions (1-based) where a band axis takes frequencies. A
    /// SetBandAxis afterwards returns to the frequency axis.
    void SetPointAxis(const QString& label, const QStringList& pointLabels);
    bool IsPointAxis() const;
    QStringList GetPointLabels() const;

    /// Colour and pen width of a drawn series (highlighting); the palette colour stays its own.
    void SetSeriesStyle(int series, const QColor& color, int width = 2);
    void SetLegendVisible(int pane, bool visible);
    /// One legend for all panes as a list beside them (it scrolls, so no entry is lost) in
    /// place of each pane's own; it lists the named curves that draw a point.
    void SetSideLegend(bool on);
    /// The list legend, null while it is off.
    CGraphLegend* GetSideLegend() const;

    /// A vertical line across a pane at x (a frequency, or a point position), not in the legend.
    int AddVerticalLine(int pane, double x, const QColor& color);
    void MoveVerticalLine(int line, double x);
    int GetVerticalLineCount() const;
    double GetVerticalLineX(int line) const;
    /// A straight segment in a pane (error bars), not in the legend; its ends count for the
    /// value range that fits the data.
    int AddSegment(int pane, const QPointF& from, const QPointF& to, const QColor& color);
    int GetSegmentCount() const;

    /// What lies under a widget position: a legend entry (index1 = series), a point label of a
    /// point axis (index1 = point, 0-based), a data point (index1 = series, index2 = point in
    /// the order given) or a vertical line (index1 = line).
    struct Hit {
        enum Type { None = 0, Legend = 1, PointLabel = 2, DataPoint = 5, VerticalLine = 10 };
        Type type = None;
        int index1 = -1;
        int index2 = -1;
        int pane = -1;
    };
    Hit HitTest(const QPoint& position) const;

    /// The graph as it is drawn now.
    QImage Grab();
    /// Every text the panes draw now (titles, axis titles, tick and band labels, legends), as
    /// drawn: a label the chart had to cut reads with "...".
    QStringList GetDrawnTexts() const;
    /// The visible, non-empty texts of one scene, bottom first (the bar chart reads its own the same way).
    static QStringList DrawnTextsOf(const QGraphicsScene& scene);

signals:
    /// A press that started no drag: what it hit (type None for empty chart area).
    void Clicked(const CGraphChart::Hit& hit, const QPoint& position);
    /// The mouse moved over a pane (widget coordinates).
    void MouseMoved(int pane, const QPoint& position);
    /// A point is being dragged: its new value and where the mouse is (widget coordinates).
    void PointDragging(int series, int index, double value, const QPoint& position);
    /// The drag ended with this value.
    void PointDropped(int series, int index, double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void Rebuild();
    /// True when a value is drawn in the pane (data, and above 0 on a logarithmic axis).
    bool Drawn(int pane, double value) const;
    void FitValueAxis(int pane);
    /// The value range a pane shows: its fixed one, or one round its drawn values.
    std::pair<double, double> FittedRange(int pane) const;
    void PlaceVerticalLines(int pane);
    void FitPaneHeights();
    /// Every how many band centres get a label so that each label has room for its whole text.
    int BandLabelStep() const;
    void FitBandLabels();
    void UpdateSideLegend();
};
