/*
 * Draws bars per category, side by side or stacked, with lines over them on the same value axis or
 * on a second one at the right. The setters and the Add methods only record data in Impl; Refresh
 * then throws away the drawn series and axes and builds them anew, so changes show after the next
 * Refresh. Category labels are fitted there and again whenever the plot area changes. Mouse events
 * of the inner view are passed on as signals in this widget's coordinates, which MapToValue turns
 * into chart values and MapToPosition gives back.
 */
#include "graph/CGraphBarChart.h"
#include "graph/CGraphChart.h"
#include "graph/CGraphLegend.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The no-data value itself counts as none, as do smaller values, NaN and the infinities.
bool HasData(double v) { return std::isfinite(v) && v > CGraphBarChart::kNoData; }

} // namespace

// The upper part holds the widgets, which live as long as this object; the axes and bars belong to
// the chart and are replaced by each Refresh, so no pointer to them may be kept across one. The
// rest is the recorded content Refresh draws from.
struct CGraphBarChart::Impl {
    // Values belong to categories by index. The list may be shorter than the categories, which
    // leaves the rest without data, or longer, in which case the surplus is not drawn.
    struct Series {
        QString name;
        QColor color;
        QList<double> values;
        bool line = false;
        bool second = false;
        bool marked = false;
    };
    QChartView* view = nullptr;
    QWidget* viewport = nullptr;
    QChart* chart = nullptr;
    QLabel* hints = nullptr;
    CGraphLegend* legend = nullptr;
    // Only the wish: the legend also stays hidden while it has no entries.
    bool legendShown = true;
    QAbstractBarSeries* bars = nullptr;
    QBarCategoryAxis* x = nullptr;
    QFont labelFont; ///< the category labels' font the chart's theme gives
    QValueAxis* y = nullptr;
    QValueAxis* y2 = nullptr;
    QValueAxis* yBars = nullptr; ///< hidden: the bars' heights above a base other than 0
    bool stacked = true;
    double base = 0.0;
    QStringList categories;
    std::vector<Series> series;
    QString title;
    QString xTitle;
    QString yTitle;
    QString y2Title;
    std::optional<std::pair<double, double>> range;
    // The number of steps along a fixed range, not of tick marks; unused when the range is found
    // from the data.
    int ticks = 0;
    QStringList hintLabels;
};

CGraphBarChart::CGraphBarChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->chart = new QChart;
    // The chart's own legend cannot scroll: a cavity's many rows would push its last entries
    // off the window. The list beside the plot shows them all.
    d->chart->legend()->setVisible(false);
    d->view = new QChartView(d->chart, this);
    d->view->setRenderHint(QPainter::Antialiasing, false);
    d->view->setMouseTracking(true);
    d->viewport = d->view->viewport();
    // Without tracking, move events come only while a button is held, and Hovered would not follow
    // a free pointer.
    d->viewport->setMouseTracking(true);
    // The view's mouse events arrive at its viewport, so the filter has to sit there and not on
    // the view.
    d->viewport->installEventFilter(this);
    // The signal comes from within the chart's layout, and fitting the labels changes that layout
    // again. Queued, the fitting runs after the layout has finished.
    connect(d->chart, &QChart::plotAreaChanged, this, [this] { FitCategoryLabels(); }, Qt::QueuedConnection);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(d->view, 1);
    d->legend = new CGraphLegend(this);
    d->legend->hide();
    row->addWidget(d->legend);
    layout->addLayout(row, 1);
    d->hints = new QLabel(this);
    d->hints->hide();
    layout->addWidget(d->hints);
    // Builds the axes for the empty chart, so that the other methods find them from the start.
    Refresh();
}

CGraphBarChart::~CGraphBarChart()
{
    // The child widgets are deleted by QWidget's destructor, after Impl is gone. The filter reads
    // Impl, so it is taken off while both still exist.
    if (d->viewport)
        d->viewport->removeEventFilter(this);
}

void CGraphBarChart::SetStacked(bool stacked) { d->stacked = stacked; }
// Kept but not applied while the bars are stacked: stacks always rise from 0.
void CGraphBarChart::SetBarBase(double base) { d->base = base; }
double CGraphBarChart::GetBarBase() const { return d->base; }
void CGraphBarChart::SetCategories(const QStringList& labels) { d->categories = labels; }
QStringList CGraphBarChart::GetCategories() const { return d->categories; }
// Indices handed out before become invalid, and the next series added gets 0 again. The drawn
// chart keeps the old series until Refresh.
void CGraphBarChart::ClearSeries() { d->series.clear(); }

// The returned index is the series' place in the order of adding, shared by bars and lines. It is
// the handle for the calls that take a series and stays valid until ClearSeries.
int CGraphBarChart::AddBarSeries(const QString& name, const QList<double>& values, const QColor& color)
{
    d->series.push_back({name, color, values, false, false, false});
    return int(d->series.size()) - 1;
}

int CGraphBarChart::AddLineSeries(const QString& name, const QList<double>& values, const QColor& color,
                                  ELineAxis axis)
{
    d->series.push_back({name, color, values, true, axis == ELineAxis::Second, false});
    return int(d->series.size()) - 1;
}

// An index out of range is ignored. The mark shows only on lines of the first axis, which Refresh
// then draws thick and dashed; bars and lines of the second axis look the same with it.
void CGraphBarChart::SetSeriesMarked(int series, bool marked)
{
    if (series >= 0 && series < GetSeriesCount())
        d->series[size_t(series)].marked = marked;
}

bool CGraphBarChart::IsSeriesMarked(int series) const
{
    return series >= 0 && series < GetSeriesCount() && d->series[size_t(series)].marked;
}

bool CGraphBarChart::IsOnSecondAxis(int series) const
{
    return series >= 0 && series < GetSeriesCount() && d->series[size_t(series)].second;
}

int CGraphBarChart::GetSeriesCount() const { return int(d->series.size()); }

QString CGraphBarChart::GetSeriesName(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].name : QString();
}

QColor CGraphBarChart::GetSeriesColor(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].color : QColor();
}

QList<double> CGraphBarChart::GetSeriesValues(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].values : QList<double>();
}

bool CGraphBarChart::IsLineSeries(int series) const
{
    return series >= 0 && series < GetSeriesCount() && d->series[size_t(series)].line;
}

void CGraphBarChart::SetTitle(const QString& title) { d->title = title; }
QString CGraphBarChart::GetTitle() const { return d->title; }
void CGraphBarChart::SetCategoryAxisTitle(const QString& title) { d->xTitle = title; }
QString CGraphBarChart::GetCategoryAxisTitle() const { return d->xTitle; }

// A missing range, or one whose end is not above its start, lets Refresh find the range from the
// data; the tick count is then ignored too.
void CGraphBarChart::SetValueAxis(const QString& title, std::optional<std::pair<double, double>> range, int ticks)
{
    d->yTitle = title;
    d->range = range;
    d->ticks = ticks;
}

QString CGraphBarChart::GetValueAxisTitle() const { return d->yTitle; }

// Gives the range of the axis as last drawn, which may be wider than the data after rounding and
// does not yet know a range set since the last Refresh.
std::pair<double, double> CGraphBarChart::GetValueRange() const
{
    return d->y ? std::make_pair(d->y->min(), d->y->max()) : std::make_pair(0.0, 1.0);
}

void CGraphBarChart::SetSecondAxisTitle(const QString& title) { d->y2Title = title; }
QString CGraphBarChart::GetSecondAxisTitle() const { return d->y2Title; }
void CGraphBarChart::SetHintLabels(const QStringList& labels) { d->hintLabels = labels; }
QStringList CGraphBarChart::GetHintLabels() const { return d->hintLabels; }
void CGraphBarChart::SetLegendVisible(bool visible) { d->legendShown = visible; }
CGraphLegend* CGraphBarChart::GetLegend() const { return d->legend; }

// The order matters: old series go before the axes they hang on, the bars and first-axis lines are
// measured before the left range is set, and the hidden bar axis follows the shown one last.
void CGraphBarChart::Refresh()
{
    QChart* chart = d->chart;
    chart->removeAllSeries();
    // Removing an axis hands its ownership back to the caller, so it is deleted here. The loop
    // runs over a copy of the list and is not disturbed by the removal.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    d->bars = nullptr;
    chart->setTitle(d->title);

    d->x = new QBarCategoryAxis;
    // The axis draws its labels as rich text: a "<" or "&" of a label must stay a character.
    QStringList labels;
    for (const QString& c : d->categories)
        labels << c.toHtmlEscaped();
    d->x->append(labels);
    d->x->setTitleText(d->xTitle);
    chart->addAxis(d->x, Qt::AlignBottom);
    // Taken from the new axis before the fitting may shrink it, so that repeated fittings start
    // from the full size and a wider window gets its large labels back.
    d->labelFont = d->x->labelsFont();
    FitCategoryLabels();
    d->y = new QValueAxis;
    d->y->setTitleText(d->yTitle);
    chart->addAxis(d->y, Qt::AlignLeft);
    // The chart's bars always rise from 0: bars above another base are drawn as their heights
    // over it, on a hidden axis that spans the same plot as the shown one shifted by the base.
    const double base = d->stacked ? 0.0 : d->base;
    d->yBars = nullptr;
    if (base != 0.0) {
        d->yBars = new QValueAxis;
        d->yBars->setVisible(false);
        chart->addAxis(d->yBars, Qt::AlignLeft);
    }

    QAbstractBarSeries* bars = d->stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                          : static_cast<QAbstractBarSeries*>(new QBarSeries);
    bars->setBarWidth(0.8);
    // The range starts at the base, so the foot of the bars stays in view even when all values lie
    // on one side of it.
    double low = base, high = base;
    // Stacked bars grow up from 0 with the positive values and down with the negative ones, so the
    // two are summed apart. Values of 3, 2 and -1 in one category reach from -1 to 5, not to 4.
    std::vector<double> positive(size_t(d->categories.size()), 0.0), negative(positive.size(), 0.0);
    // Set by lines on the second axis only; it decides whether that axis is made.
    bool anyLine = false;
    double lineLow = 0.0, lineHigh = 0.0;
    for (const Impl::Series& s : d->series) {
        if (s.line) {
            anyLine = anyLine || s.second;
            continue;
        }
        auto* set = new QBarSet(s.name);
        set->setColor(s.color);
        set->setBorderColor(s.color.darker(120));
        for (int i = 0; i < d->categories.size(); ++i) {
            // A missing value becomes the base and so a bar of no height. It can't be left out,
            // since the later values would move to the wrong categories. With a base of 20, a
            // value of 50 is stored as 30 and a missing one as 0.
            const double v = i < s.values.size() && HasData(s.values[i]) ? s.values[i] : base;
            set->append(v - base);
            if (d->stacked)
                (v >= 0 ? positive : negative)[size_t(i)] += v;
            else {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        bars->append(set);
    }
    if (d->stacked)
        for (size_t i = 0; i < positive.size(); ++i) {
            high = std::max(high, positive[i]);
            low = std::min(low, negative[i]);
        }
    // A series must belong to the chart before axes can be attached to it, here and for the lines
    // below.
    chart->addSeries(bars);
    bars->attachAxis(d->x);
    bars->attachAxis(d->yBars ? d->yBars : d->y);
    d->bars = bars;
    // Lines over the bars share the bars' axis and range.
    for (const Impl::Series& s : d->series) {
        if (!s.line || s.second)
            continue;
        auto* line = new QLineSeries;
        line->setName(s.name);
        QPen pen(s.color, s.marked ? 3.0 : 1.5);
        if (s.marked)
            pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        // Category i lies at x = i, so the index serves as the coordinate and the points stand
        // over the middle of their bars. A value without data adds no point, and the line joins
        // its neighbours directly.
        for (int i = 0; i < s.values.size() && i < d->categories.size(); ++i) {
            if (!HasData(s.values[i]))
                continue;
            line->append(i, s.values[i]);
            low = std::min(low, s.values[i]);
            high = std::max(high, s.values[i]);
        }
        chart->addSeries(line);
        line->attachAxis(d->x);
        line->attachAxis(d->y);
        if (s.name.isEmpty())
            for (QLegendMarker* marker : chart->legend()->markers(line))
                marker->setVisible(false);
    }

    if (anyLine) {
        d->y2 = new QValueAxis;
        d->y2->setTitleText(d->y2Title);
        chart->addAxis(d->y2, Qt::AlignRight);
        // The second range starts from the first value found and not from 0, so that a curve
        // between 70 and 90 fills the height of the plot.
        bool first = true;
        for (const Impl::Series& s : d->series) {
            if (!s.line || !s.second)
                continue;
            auto* line = new QLineSeries;
            line->setName(s.name);
            line->setColor(s.color);
            for (int i = 0; i < s.values.size() && i < d->categories.size(); ++i) {
                if (!HasData(s.values[i]))
                    continue;
                line->append(i, s.values[i]);
                lineLow = first ? s.values[i] : std::min(lineLow, s.values[i]);
                lineHigh = first ? s.values[i] : std::max(lineHigh, s.values[i]);
                first = false;
            }
            chart->addSeries(line);
            line->attachAxis(d->x);
            line->attachAxis(d->y2);
        }
        // A flat or nearly flat curve gets a range at least 1 wide: 70 alone gives 69.5 to 70.5.
        // With no data at all the range is -0.5 to 0.5.
        if (lineHigh - lineLow < 1.0) {
            lineLow -= 0.5;
            lineHigh += 0.5;
        }
        d->y2->setRange(lineLow, lineHigh);
    } else {
        d->y2 = nullptr;
    }

    if (d->range && d->range->second > d->range->first) {
        d->y->setRange(d->range->first, d->range->second);
        // Tick marks stand at both ends, so there is one more of them than steps: 5 steps over 0
        // to 100 need 6 marks, 20 apart.
        if (d->ticks > 0)
            d->y->setTickCount(d->ticks + 1);
    } else {
        // Happens when there are no values, or none that differ from the base; an axis needs some
        // extent.
        if (high <= low)
            high = low + 1.0;
        d->y->setRange(low, high);
        d->y->applyNiceNumbers();
    }
    // Must come after the rounding above, which may move both ends. With a base of 20 and a shown
    // range of 0 to 100, the hidden axis runs from -20 to 80, so a stored height of 30 ends level
    // with 50.
    if (d->yBars)
        d->yBars->setRange(d->y->min() - base, d->y->max() - base);
    d->hints->setText(d->hintLabels.join(QLatin1Char(' ')));
    d->hints->setVisible(!d->hintLabels.isEmpty());

    // The legend names what the plot draws: a named series with at least one bar of some
    // height or one point of a line. Series that draw nothing would show colours seen nowhere.
    std::vector<CGraphLegend::Entry> entries;
    // Each entry carries the index of its series, because skipped series make the entry's own
    // position differ from it.
    for (size_t i = 0; i < d->series.size(); ++i) {
        const Impl::Series& s = d->series[i];
        if (s.name.isEmpty())
            continue;
        bool draws = false;
        // A bar at the base has no height and does not count, while a line's point there is still
        // seen.
        for (int c = 0; c < s.values.size() && c < d->categories.size() && !draws; ++c)
            draws = HasData(s.values[c]) && (s.line || s.values[c] != base);
        if (draws)
            entries.push_back({s.name, s.color, s.line, int(i)});
    }
    d->legend->SetEntries(entries);
    d->legend->setVisible(d->legendShown && !entries.empty());
    // Its width follows its names now, not at the next pass of the event loop.
    layout()->activate();
}

QStringList CGraphBarChart::GetDrawnTexts() const
{
    return CGraphChart::DrawnTextsOf(*d->view->scene());
}

// Chooses the angle and font size of the category labels from the width each category has. Refresh
// calls it for the new axis, and the chart's layout calls it again whenever the plot area changes.
void CGraphBarChart::FitCategoryLabels()
{
    if (!d->x)
        return;
    // Labels wider than their category's share of the plot (many bands, long subsystem names)
    // are turned upright, where they take the height they need. A label is never cut: the
    // chart's own rule gives a label less than its category's share and cuts it to "...", so
    // that names differing at their end ("Floor seat-L", "Floor seat-R") read the same.
    const QFontMetrics metrics(d->labelFont);
    int widest = 0;
    for (const QString& c : d->categories)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    // Before the first layout the plot has no width, so four fifths of the view stand in for it;
    // the signal for the changed plot area later brings the real one.
    const double plot = d->chart->plotArea().width() > 0.0 ? d->chart->plotArea().width() : 0.8 * d->view->width();
    const double share = d->categories.isEmpty() ? plot : plot / double(d->categories.size());
    // More than 12 categories are turned whatever their width. Otherwise the widest name needs two
    // average characters of room: in a 600 pixel plot with 10 categories the share is 60, and a
    // name of 50 with characters of 7 needs 64 and is turned.
    const bool turn = d->categories.size() > 12 || widest + 2 * metrics.averageCharWidth() > share;
    // Upright, a label is as wide as its line is high; the chart drops the first and the last
    // label when that is more than their category's share: many categories in a narrow plot
    // take a smaller font instead.
    QFont font = d->labelFont;
    // A font set in pixels reports a negative point size and is left as it is.
    if (turn && share > 0.0 && font.pointSizeF() > 0.0) {
        // Measured as the chart measures a label: a text item of the label's rich text.
        QGraphicsTextItem probe;
        probe.document()->setDocumentMargin(0.5);
        // One label is enough to measure, as the height of a single line comes from the font and
        // not from its text.
        const auto tall = [&](const QFont& f) {
            probe.setFont(f);
            probe.setHtml(d->categories.isEmpty() ? QStringLiteral("0") : d->categories.front().toHtmlEscaped());
            return probe.boundingRect().height() + 1.0;
        };
        // Goes down in half points and stops at 5, even if the labels are still too high for their
        // share then.
        while (font.pointSizeF() > 5.0 && tall(font) > share)
            font.setPointSizeF(std::max(5.0, font.pointSizeF() - 0.5));
    }
    // Setting the same values again could start another layout, whose signal leads back here.
    // Leaving when nothing changes ends that circle.
    if ((d->x->labelsAngle() != 0) == turn && !d->x->truncateLabels() && d->x->labelsFont() == font)
        return;
    d->x->setLabelsAngle(turn ? -90 : 0);
    d->x->setTruncateLabels(false);
    d->x->setLabelsFont(font);
}

// Takes a position in this widget and gives x as a category position, with 0 at the middle of the
// first category, and y on the shown left axis. Outside the plot area it returns false and leaves
// x and y untouched.
bool CGraphBarChart::MapToValue(const QPoint& position, double& x, double& y) const
{
    if (!d->bars)
        return false;
    const QPointF scene = d->view->mapToScene(d->view->mapFrom(this, position));
    const QPointF inChart = d->chart->mapFromScene(scene);
    if (!d->chart->plotArea().contains(inChart))
        return false;
    const QPointF value = d->chart->mapToValue(inChart, d->bars);
    x = value.x();
    // The bars are measured on the hidden axis, so the distance between the two axes, which is the
    // base, is added back: with 0 shown and -20 hidden at the bottom, a height of 30 reads as 50.
    y = value.y() + (d->yBars ? d->y->min() - d->yBars->min() : 0.0);
    return true;
}

// The way back from MapToValue, with the base taken off before the bars' axis is used. Values
// outside the range are not held back and give positions outside the plot.
QPoint CGraphBarChart::MapToPosition(double x, double y) const
{
    if (!d->bars)
        return QPoint();
    const double shift = d->yBars ? d->y->min() - d->yBars->min() : 0.0;
    const QPointF inChart = d->chart->mapToPosition(QPointF(x, y - shift), d->bars);
    const QPoint inView = d->view->mapFromScene(d->chart->mapToScene(inChart));
    return d->view->mapTo(this, inView);
}

QImage CGraphBarChart::Grab()
{
    return grab().toImage();
}

// Reports presses and moves but does not consume them, so the view still handles every event
// itself.
bool CGraphBarChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->viewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is moved from the viewport to this widget, as MapToValue expects it, so
            // a receiver can pass it on unchanged.
            emit Clicked(int(mouse->button()), d->viewport->mapTo(this, mouse->position().toPoint()));
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            emit Hovered(d->viewport->mapTo(this, mouse->position().toPoint()));
        }
    }
    return QWidget::eventFilter(watched, event);
}
