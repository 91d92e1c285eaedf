#include "graph/CBarChart.h"

#include "graph/CGraphChart.h"
#include "graph/CLogAxisTicks.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLogValueAxis>

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

struct CBarChart::Impl {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
    QBarSeries* series = nullptr;
    QBarCategoryAxis* x = nullptr;
    QLogValueAxis* y = nullptr;  ///< places the bars; hidden
    QCategoryAxis* yTicks = nullptr; ///< drawn in its place over the logarithms: the values of CLogAxisTicks
    QStringList labels;
    QList<double> values;
    double min = 1e-3;
    double max = 1.0;
};

CBarChart::CBarChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->chart = new QChart;
    d->chart->legend()->hide();
    d->series = new QBarSeries;
    d->series->setLabelsVisible(true);
    d->series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    d->series->setLabelsAngle(-90);
    d->series->setLabelsPrecision(3);
    d->chart->addSeries(d->series);
    d->x = new QBarCategoryAxis;
    // The log axis labels whole decades only, and drops the lowest one's label.
    d->y = new QLogValueAxis;
    d->y->setVisible(false);
    d->yTicks = new QCategoryAxis;
    d->yTicks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    d->chart->addAxis(d->x, Qt::AlignBottom);
    d->chart->addAxis(d->y, Qt::AlignLeft);
    d->chart->addAxis(d->yTicks, Qt::AlignLeft);
    d->series->attachAxis(d->x);
    d->series->attachAxis(d->y);
    d->view = new QChartView(d->chart, this);
    d->view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
    // The plot's width is known once the chart is laid out, and changes with the window.
    connect(d->chart, &QChart::plotAreaChanged, this, [this] { FitLabels(); }, Qt::QueuedConnection);
}

CBarChart::~CBarChart() = default;

void CBarChart::SetTitle(const QString& title)
{
    d->chart->setTitle(title);
}

QString CBarChart::GetTitle() const
{
    return d->chart->title();
}

void CBarChart::SetValueAxis(const QString& label, double min, double max)
{
    d->y->setTitleText(label);
    d->yTicks->setTitleText(label);
    if (min > 0.0 && max > min) {
        d->min = min;
        d->max = max;
    }
    d->y->setRange(d->min, d->max);
    for (const QString& old : d->yTicks->categoriesLabels())
        d->yTicks->remove(old);
    d->yTicks->setRange(std::log10(d->min), std::log10(d->max));
    d->yTicks->setStartValue(std::log10(d->min));
    for (const CLogAxisTicks::Tick& tick : CLogAxisTicks::Of(d->min, d->max))
        d->yTicks->append(tick.text, std::log10(tick.value));
}

QString CBarChart::GetValueAxisLabel() const
{
    return d->y->titleText();
}

std::pair<double, double> CBarChart::GetValueRange() const
{
    return {d->y->min(), d->y->max()};
}

void CBarChart::SetBars(const QStringList& labels, const QList<double>& values)
{
    d->labels = labels;
    d->values = values;
    d->series->clear();
    auto* set = new QBarSet(QString());
    // A logarithmic axis has no zero: a bar of 0 or less stands on the axis's bottom.
    for (double v : values)
        *set << std::max(v, d->min);
    d->series->append(set);
    d->x->clear();
    d->x->append(labels);
    FitLabels();
}

void CBarChart::FitLabels()
{
    const QFontMetrics metrics(d->x->labelsFont());
    int widest = 0;
    for (const QString& label : d->labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const double plot = d->chart->plotArea().width() > 0.0 ? d->chart->plotArea().width() : 0.8 * d->view->width();
    const double share = d->labels.isEmpty() ? plot : plot / double(d->labels.size());
    const bool turn = widest + 2 * metrics.averageCharWidth() > share;
    // Never cut: the chart's own rule cuts a label that fits its share to "...".
    if ((d->x->labelsAngle() != 0) == turn && !d->x->truncateLabels())
        return;
    d->x->setLabelsAngle(turn ? -90 : 0);
    d->x->setTruncateLabels(false);
}

void CBarChart::Render(QPainter& painter, const QSizeF& size)
{
    // The chart is laid out again at the page's size, so that its texts keep their size and
    // only the plot grows, then goes back to the window's size.
    const QSizeF own = d->chart->size();
    const auto layOut = [this](const QSizeF& at) {
        d->chart->resize(at);
        d->chart->layout()->activate();
        FitLabels();
        d->chart->layout()->activate();
    };
    layOut(size);
    d->view->scene()->render(&painter, QRectF(QPointF(0.0, 0.0), size), QRectF(d->chart->pos(), size),
                             Qt::IgnoreAspectRatio);
    layOut(own);
}

QStringList CBarChart::GetDrawnTexts() const
{
    return CGraphChart::DrawnTextsOf(*d->view->scene());
}

QStringList CBarChart::GetBarLabels() const
{
    return d->labels;
}

QList<double> CBarChart::GetBarValues() const
{
    return d->values;
}
