/*
 * Records curves, titles, axis titles and one marker in a private struct and rebuilds a Qt Charts
 * chart from that record. The setters touch only the record, so a change shows at the next
 * Refresh, which throws away the chart's series and axes and makes new ones. Mouse events reach
 * the class through an event filter on the chart view's viewport: a press either emits Clicked
 * with chart values or starts a drag whose release stores a zoom range and refreshes. Pixel and
 * value mapping both go through the first series of the last Refresh.
 */
#include "graph/CGraphXYChart.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QRubberBand>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

struct CGraphXYChart::Impl {
    struct Series {
        QString name;
        QColor color;
        QList<QPointF> points;
    };
    // The raw pointers own nothing: the view is a child widget, the chart belongs to the view, and
    // axes and series belong to the chart until Refresh replaces them.
    QChartView* view = nullptr;
    QWidget* viewport = nullptr;
    QChart* chart = nullptr;
    QValueAxis* x = nullptr;
    QValueAxis* y = nullptr;
    QLineSeries* first = nullptr; ///< the series values are mapped with
    std::vector<Series> series;
    QString title;
    QString subtitle;
    QString xTitle;
    QString yTitle;
    bool marker = false;
    bool vertical = false;
    // An x value when `vertical` is set, otherwise a y value.
    double at = 0.0;
    QColor markerColor;
    bool zoomMode = false;
    std::optional<QRectF> zoomed; ///< the value ranges a drag chose; none: fitted
    QRubberBand* band = nullptr;
    QPoint dragStart;             ///< in viewport pixels, while a drag runs
    bool dragging = false;
};

CGraphXYChart::CGraphXYChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->chart = new QChart;
    d->chart->legend()->setAlignment(Qt::AlignRight);
    d->view = new QChartView(d->chart, this);
    d->viewport = d->view->viewport();
    d->viewport->installEventFilter(this);
    layout->addWidget(d->view, 1);
    Refresh();
}

CGraphXYChart::~CGraphXYChart()
{
    // The viewport outlives `d`, since QWidget's destructor deletes child widgets after the
    // members are gone; the filter, which reads `d`, comes off first.
    if (d->viewport)
        d->viewport->removeEventFilter(this);
}

void CGraphXYChart::ClearSeries()
{
    // The zoom range is kept, so new curves appear in the old zoom until RestoreView.
    d->series.clear();
    d->marker = false;
}

int CGraphXYChart::AddSeries(const QString& name, const QList<QPointF>& points, const QColor& color)
{
    d->series.push_back(Impl::Series{name, color, points});
    // The index is the place in the vector and stays valid until ClearSeries, the one call that
    // removes curves.
    return int(d->series.size()) - 1;
}

int CGraphXYChart::GetSeriesCount() const { return int(d->series.size()); }

QString CGraphXYChart::GetSeriesName(int series) const
{
    // An index out of range, negative included, gives an empty string; the cast to size_t comes
    // only after that check.
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].name : QString();
}

QList<QPointF> CGraphXYChart::GetSeriesPoints(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].points : QList<QPointF>();
}

void CGraphXYChart::SetTitles(const QString& title, const QString& subtitle)
{
    d->title = title;
    d->subtitle = subtitle;
}

QString CGraphXYChart::GetTitle() const { return d->title; }
QString CGraphXYChart::GetSubtitle() const { return d->subtitle; }

void CGraphXYChart::SetAxisTitles(const QString& x, const QString& y)
{
    d->xTitle = x;
    d->yTitle = y;
}

QString CGraphXYChart::GetXAxisTitle() const { return d->xTitle; }
QString CGraphXYChart::GetYAxisTitle() const { return d->yTitle; }

void CGraphXYChart::SetMarker(bool vertical, double at, const QColor& color)
{
    d->marker = true;
    d->vertical = vertical;
    d->at = at;
    d->markerColor = color;
}

void CGraphXYChart::ClearMarker() { d->marker = false; }
bool CGraphXYChart::HasMarker() const { return d->marker; }

void CGraphXYChart::Refresh()
{
    // Deletes the series objects too, so `first` dangles until it is reset below.
    d->chart->removeAllSeries();
    for (QAbstractAxis* axis : d->chart->axes()) {
        // removeAxis hands ownership back to the caller, hence the delete.
        d->chart->removeAxis(axis);
        delete axis;
    }
    d->first = nullptr;
    d->chart->setTitle(d->subtitle.isEmpty() ? d->title : d->title + QLatin1Char('\n') + d->subtitle);

    // The axes take the points and the origin, with a little room around them.
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    // Starting from 0 keeps the origin in view: x values from 2 to 10 give 0 to 10, and with 5 %
    // room the axis runs from -0.5 to 10.5. A NaN coordinate fails both comparisons and leaves the
    // bounds alone.
    for (const Impl::Series& s : d->series)
        for (const QPointF& p : s.points) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    // Without any extent, as with no points, the room is 1 on each side, so the axis runs from -1
    // to 1 and never has zero width.
    const double dx = x1 > x0 ? 0.05 * (x1 - x0) : 1.0;
    const double dy = y1 > y0 ? 0.05 * (y1 - y0) : 1.0;
    d->x = new QValueAxis;
    d->y = new QValueAxis;
    if (d->zoomed) {
        d->x->setRange(d->zoomed->left(), d->zoomed->right());
        d->y->setRange(d->zoomed->top(), d->zoomed->bottom());
    } else {
        d->x->setRange(x0 - dx, x1 + dx);
        d->y->setRange(y0 - dy, y1 + dy);
    }
    d->x->setTitleText(d->xTitle);
    d->y->setTitleText(d->yTitle);
    d->chart->addAxis(d->x, Qt::AlignBottom);
    d->chart->addAxis(d->y, Qt::AlignLeft);

    auto attach = [&](QLineSeries* line) {
        // The series must be in the chart before an axis can be attached to it, and the axes were
        // added above for the same reason.
        d->chart->addSeries(line);
        line->attachAxis(d->x);
        line->attachAxis(d->y);
    };
    for (const Impl::Series& s : d->series) {
        auto* line = new QLineSeries;
        line->setName(s.name);
        line->setColor(s.color);
        line->setPointsVisible(true);
        line->append(s.points);
        attach(line);
        if (!d->first)
            d->first = line;
    }
    if (!d->first) {
        // The axes need a series to map clicks with, even without points.
        d->first = new QLineSeries;
        attach(d->first);
        for (auto* m : d->chart->legend()->markers(d->first))
            m->setVisible(false);
    }
    // Drawn last, so it never becomes `first`, and as a two-point series across the current axis
    // ranges, so it spans the plot when zoomed as well.
    if (d->marker) {
        auto* line = new QLineSeries;
        line->setColor(d->markerColor);
        if (d->vertical)
            line->append({QPointF(d->at, d->y->min()), QPointF(d->at, d->y->max())});
        else
            line->append({QPointF(d->x->min(), d->at), QPointF(d->x->max(), d->at)});
        attach(line);
        // Legend markers exist only once the series is in the chart, so hiding them follows
        // attach.
        for (auto* m : d->chart->legend()->markers(line))
            m->setVisible(false);
    }
}

void CGraphXYChart::SetZoomMode(bool zoom)
{
    d->zoomMode = zoom;
    // Switching the mode in mid-drag abandons the drag; its release then zooms nothing.
    d->dragging = false;
    if (d->band)
        d->band->hide();
}

bool CGraphXYChart::IsZoomMode() const { return d->zoomMode; }

void CGraphXYChart::RestoreView()
{
    d->zoomed.reset();
    Refresh();
}

bool CGraphXYChart::IsZoomed() const { return d->zoomed.has_value(); }

QRectF CGraphXYChart::GetViewRange() const
{
    if (!d->x || !d->y)
        return QRectF();
    return QRectF(QPointF(d->x->min(), d->y->min()), QPointF(d->x->max(), d->y->max()));
}

// Goes from widget to view, scene and chart coordinates, then to values. On false, `x` and `y` are
// left untouched.
bool CGraphXYChart::MapToValue(const QPoint& position, double& x, double& y) const
{
    const QPointF scene = d->view->mapToScene(d->view->mapFrom(this, position));
    const QPointF inChart = d->chart->mapFromScene(scene);
    if (!d->first || !d->chart->plotArea().contains(inChart))
        return false;
    const QPointF value = d->chart->mapToValue(inChart, d->first);
    x = value.x();
    y = value.y();
    return true;
}

// The reverse path, without a plot area check. The result is rounded to whole pixels, so mapping
// back gives a value only near the original.
QPoint CGraphXYChart::MapToPosition(double x, double y) const
{
    if (!d->first)
        return QPoint();
    const QPointF inChart = d->chart->mapToPosition(QPointF(x, y), d->first);
    const QPoint inView = d->view->mapFromScene(d->chart->mapToScene(inChart));
    return d->view->mapTo(this, inView);
}

QImage CGraphXYChart::Grab()
{
    return grab().toImage();
}

bool CGraphXYChart::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != d->viewport
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const auto at = [&] { return mouse->position().toPoint(); };
    double x = 0.0, y = 0.0;
    switch (type) {
    case QEvent::MouseButtonPress:
        // Event positions are in viewport pixels while MapToValue expects this widget's, hence the
        // mapTo.
        if (mouse->button() != Qt::LeftButton || !MapToValue(d->viewport->mapTo(this, at()), x, y))
            break;
        if (!d->zoomMode) {
            emit Clicked(x, y);
            // The press still goes on to the view after Clicked; only events of a zoom drag are
            // swallowed by returning true.
            break;
        }
        d->dragging = true;
        d->dragStart = at();
        if (!d->band)
            d->band = new QRubberBand(QRubberBand::Rectangle, d->viewport);
        d->band->setGeometry(QRect(d->dragStart, QSize()));
        d->band->show();
        return true;
    case QEvent::MouseMove:
        if (d->dragging) {
            d->band->setGeometry(QRect(d->dragStart, at()).normalized());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (d->dragging && mouse->button() == Qt::LeftButton) {
            d->dragging = false;
            d->band->hide();
            double x0 = 0.0, y0 = 0.0;
            // A rectangle with both corners on the plot and some extent zooms; a click does not.
            const QRect drag = QRect(d->dragStart, at()).normalized();
            // QRect counts both corner pixels: a click in place is 1 by 1 and zooms nothing, while
            // (10, 10) to (12, 12) is 3 by 3 and does.
            if (drag.width() > 2 && drag.height() > 2 && MapToValue(d->viewport->mapTo(this, d->dragStart), x0, y0)
                && MapToValue(d->viewport->mapTo(this, at()), x, y)) {
                // A drag may run in any direction, and pixel y grows downwards while values grow
                // upwards, so the corners are sorted: values (2, 8) and (6, 3) give x 2 to 6 and y
                // 3 to 8, with top() the lower y.
                d->zoomed = QRectF(QPointF(std::min(x0, x), std::min(y0, y)), QPointF(std::max(x0, x), std::max(y0, y)));
                Refresh();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
