// A category chart: bars over labelled points (stacked or side by side), one or more bar
// series on the main value axis and line series on a second axis (a difference curve), with
// titles, a fixed or fitted value range with even ticks, and hint labels under the plot. The
// contribution viewers draw with it. Whatever is set reads back exactly (titles, labels,
// values), since clipboard headers and data tips are built from what the chart holds.
// The chart component stays inside this class: callers see categories and values only.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class CGraphLegend;
class QImage;

class CGraphBarChart : public QWidget {
    Q_OBJECT
public:
    /// Values at or below this are "no data": line points with it are not drawn.
    static constexpr double kNoData = -307.0;

    explicit CGraphBarChart(QWidget* parent = nullptr);
    ~CGraphBarChart() override;

    /// Stacked bars (the cavity viewers) or side by side (one series: the band viewers).
    void SetStacked(bool stacked);
    /// The value side-by-side bars rise from (0 by default): levels in dB rise from the bottom of
    /// their axis, whatever its sign. Stacked bars always rise from 0.
    void SetBarBase(double base);
    double GetBarBase() const;
    void SetCategories(const QStringList& labels);
    QStringList GetCategories() const;

    /// Removes every series; titles, axes and categories stay.
    void ClearSeries();
    /// A bar series over the categories on the main axis; returns its index.
    int AddBarSeries(const QString& name, const QList<double>& values, const QColor& color);
    enum class ELineAxis { Second, Main };
    /// A line over the categories, on the second axis (a difference) or on the main axis over
    /// the bars (running sums); returns its index. A main-axis line without a name stays out of
    /// the legend.
    int AddLineSeries(const QString& name, const QList<double>& values, const QColor& color,
                      ELineAxis axis = ELineAxis::Second);
    /// A marked line is drawn wider and dashed (where one kind of rows gives way to another).
    void SetSeriesMarked(int series, bool marked);
    bool IsSeriesMarked(int series) const;
    bool IsOnSecondAxis(int series) const;
    int GetSeriesCount() const;
    QString GetSeriesName(int series) const;
    QColor GetSeriesColor(int series) const;
    QList<double> GetSeriesValues(int series) const;
    bool IsLineSeries(int series) const;

    void SetTitle(const QString& title);
    QString GetTitle() const;
    void SetCategoryAxisTitle(const QString& title);
    QString GetCategoryAxisTitle() const;
    /// The main value axis: title, and a fixed range with `ticks` even intervals, or a fitted one.
    void SetValueAxis(const QString& title, std::optional<std::pair<double, double>> range = std::nullopt, int ticks = 0);
    QString GetValueAxisTitle() const;
    std::pair<double, double> GetValueRange() const;
    void SetSecondAxisTitle(const QString& title);
    QString GetSecondAxisTitle() const;
    /// Short texts under the plot (how to use the chart); empty hides them.
    void SetHintLabels(const QStringList& labels);
    QStringList GetHintLabels() const;
    /// Shows or hides the legend beside the plot (shown by default); it lists the named
    /// series that draw something, in the order they were added.
    void SetLegendVisible(bool visible);
    CGraphLegend* GetLegend() const;

    /// Draws what was set. Setters only record; callers fill everything and then refresh once.
    void Refresh();
    /// The category position (category i at i) and main-axis value under a widget point;
    /// false outside the plot.
    bool MapToValue(const QPoint& position, double& x, double& y) const;
    /// Widget position of a category position and main-axis value.
    QPoint MapToPosition(double x, double y) const;

    /// The chart as it is drawn now.
    QImage Grab();
    /// Every text the plot draws now (titles, axis titles, tick and category labels), as drawn:
    /// a label the chart had to cut reads with "...".
    QStringList GetDrawnTexts() const;

signals:
    /// A press on the plot: the button (Qt::MouseButton) and where (widget coordinates).
    void Clicked(int button, const QPoint& position);
    /// The mouse moved over the plot (widget coordinates).
    void Hovered(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitCategoryLabels();
    struct Impl;
    std::unique_ptr<Impl> d;
};
