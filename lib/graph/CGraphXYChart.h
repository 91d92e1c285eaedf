// A chart of curves over a linear x axis (a trade-off curve: mass against SPL change), with
// titles, axes fitted to the points and the origin, and one marker line (vertical at an x or
// horizontal at a y) that a click can place. In the zoom mode a drag with the left button shows
// the values inside its rectangle instead; restoring the view fits the axes again. Whatever is
// set reads back exactly.
// The chart component stays inside this class: callers see points only.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

class QImage;

class CGraphXYChart : public QWidget {
    Q_OBJECT
public:
    explicit CGraphXYChart(QWidget* parent = nullptr);
    ~CGraphXYChart() override;

    /// Removes every curve and the marker; titles stay.
    void ClearSeries();
    /// A curve through `points` in their order, its points drawn; returns its index.
    int AddSeries(const QString& name, const QList<QPointF>& points, const QColor& color);
    int GetSeriesCount() const;
    QString GetSeriesName(int series) const;
    QList<QPointF> GetSeriesPoints(int series) const;

    void SetTitles(const QString& title, const QString& subtitle);
    QString GetTitle() const;
    QString GetSubtitle() const;
    void SetAxisTitles(const QString& x, const QString& y);
    QString GetXAxisTitle() const;
    QString GetYAxisTitle() const;

    /// One marker line: vertical at `at` (an x) or horizontal at `at` (a y).
    void SetMarker(bool vertical, double at, const QColor& color);
    void ClearMarker();
    bool HasMarker() const;

    /// Draws what was set. Setters only record; callers fill everything and then refresh once.
    /// A zoomed view stays zoomed.
    void Refresh();
    /// Zoom mode: a left drag over the plot zooms into its rectangle and a click places nothing.
    /// Otherwise (the default) a left press is a click.
    void SetZoomMode(bool zoom);
    bool IsZoomMode() const;
    /// The axes fitted to the points and the origin again.
    void RestoreView();
    bool IsZoomed() const;
    /// The shown value ranges: x from left to right, y from bottom (top()) to top (bottom()).
    QRectF GetViewRange() const;
    /// The value under a widget point; false outside the plot.
    bool MapToValue(const QPoint& position, double& x, double& y) const;
    /// Widget position of a value.
    QPoint MapToPosition(double x, double y) const;
    QImage Grab();

signals:
    /// A left press on the plot, in chart values.
    void Clicked(double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
