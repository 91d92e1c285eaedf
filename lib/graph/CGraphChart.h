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

    /// The graph as it is drawn now.
    QImage Grab();

signals:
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
    void FitValueAxis(int pane);
};
