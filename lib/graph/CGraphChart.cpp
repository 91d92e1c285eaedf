/*
 * Draws curves over a frequency or point axis in one or more stacked panes, with vertical lines
 * and segments as extra marks, and turns mouse events into hits, drags and moves. Impl holds what
 * the caller set; the Qt chart objects are made from it and can be thrown away, which Rebuild does
 * when the number of panes or a value scale changes. Curves and marks run through ToAxis as they
 * are added, so the axis kind has to be set before them. Adding or clearing curves refits the
 * value axis, and that in turn stretches the vertical lines.
 */
#include "graph/CGraphChart.h"
#include "graph/CGraphLegend.h"
#include "graph/CLogAxisTicks.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// How near (pixels) a press must be to a point to pick it for dragging.
constexpr double kPickDistance = 10.0;

// Three significant digits above 1000 and four below: 1250 gives "1.25k", 12500 gives "12.5k".
// BandLabelStep measures these same texts, so a change of format changes the thinning too.
QString BandText(double f)
{
    // Band centres as users read them: 31.5 stays 31.5, 1000 becomes 1k.
    if (f >= 1000.0) {
        const double k = f / 1000.0;
        return QString::number(k, 'g', 3) + QLatin1Char('k');
    }
    return QString::number(f, 'g', 4);
}

// NaN and infinities count as no data as well, so they cannot spoil the minimum and maximum that
// FittedRange gathers.
bool HasData(double v) { return std::isfinite(v) && v > CGraphChart::kNoData; }

} // namespace

// The caller's settings next to the Qt objects drawn from them. Positions are kept in the caller's
// units (frequency or point number); logarithms are taken when something is put on an axis.
struct CGraphChart::Impl {
    // One chart with its own value axis. The pointers are replaced by Rebuild, while `log`,
    // `yLabel`, `range` and `stretch` outlive it.
    struct Pane {
        QChartView* view = nullptr;
        QWidget* viewport = nullptr; ///< the view's, kept: the filter may hear from it while the view goes
        QChart* chart = nullptr;
        QCategoryAxis* x = nullptr;
        QAbstractAxis* y = nullptr; ///< a QValueAxis, or a QLogValueAxis when `log`
        /// On a logarithmic pane the axis drawn in place of `y` (hidden, it still places the
        /// curves), over the logarithms of the range: it labels the values of CLogAxisTicks.
        QCategoryAxis* yTicks = nullptr;
        bool log = false;
        QString yLabel;
        // The range asked for, or nothing for a fitted one. It stays stored even while a
        // logarithmic pane cannot use it.
        std::optional<std::pair<double, double>> range;
        int stretch = 1;
    };
    // A curve as it was given, with the values that are not drawn still in place. Indexes into
    // `values` can therefore differ from indexes into the points of `line`.
    struct Series {
        int pane = 0;
        QString name;
        // The colour the curve was added with. SetSeriesStyle changes the pen of `line` and leaves
        // this one as it is.
        QColor color;
        QList<double> freqs;
        QList<double> values;
        bool drag = false;
        int width = 2;
        // Owned by the chart of its pane once added there; removing it from the chart hands it
        // back, so whoever removes it deletes it.
        QLineSeries* line = nullptr;
    };
    /// A drawn line that is no curve: a vertical line (x only) or a segment.
    struct Mark {
        int pane = 0;
        bool vertical = false;
        QPointF from;
        QPointF to;
        QColor color;
        QLineSeries* line = nullptr;
    };
    QVBoxLayout* layout = nullptr; ///< the panes, top to bottom
    CGraphLegend* sideLegend = nullptr;
    bool sideLegendOn = false;
    int bandStep = 1; ///< every how many band centres carry a label
    // Holds at least one pane from the constructor on: SetPanes ignores an empty list, and the
    // clamps to GetPaneCount() - 1 rely on it.
    std::vector<Pane> panes;
    std::vector<Series> series;
    QString title;
    QString subtitle;
    QString xLabel;
    QList<double> centres;
    // True for evenly spaced points numbered from 1, false for frequencies on a logarithmic scale.
    bool pointAxis = false;
    QStringList pointLabels;
    std::vector<Mark> marks;
    double xMin = 10.0;
    double xMax = 10000.0;
    // The curve and value index being dragged, both -1 when no drag is under way. Set by a press,
    // cleared by the release.
    int dragSeries = -1;
    int dragIndex = -1;
};

namespace {

// The horizontal axis is a linear QCategoryAxis, so the logarithm is taken by hand: 1000 Hz sits
// at 3. Callers keep x above zero, since a frequency of zero has no logarithm.
double ToAxis(bool pointAxis, double x) { return pointAxis ? x : std::log10(x); }

// QLogValueAxis and QValueAxis share no base with min() and max(), hence the casts. Both give
// plain values: a log axis from 0.01 reads 0.01, not -2. Pass a pane's `y`, not its `yTicks`,
// which holds logarithms.
double AxisMin(const QAbstractAxis* axis)
{
    if (const auto* log = qobject_cast<const QLogValueAxis*>(axis))
        return log->min();
    return static_cast<const QValueAxis*>(axis)->min();
}

double AxisMax(const QAbstractAxis* axis)
{
    if (const auto* log = qobject_cast<const QLogValueAxis*>(axis))
        return log->max();
    return static_cast<const QValueAxis*>(axis)->max();
}

void SetAxisRange(QAbstractAxis* axis, double lo, double hi)
{
    if (auto* log = qobject_cast<QLogValueAxis*>(axis))
        log->setRange(lo, hi);
    else
        static_cast<QValueAxis*>(axis)->setRange(lo, hi);
}
// The inverse of ToAxis: 3 on a frequency axis gives 1000 back, and a point number stays as it is.
double FromAxis(bool pointAxis, double x) { return pointAxis ? x : std::pow(10.0, x); }

} // namespace

CGraphChart::CGraphChart(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Impl>())
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    d->layout = new QVBoxLayout;
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    outer->addLayout(d->layout, 1);
    d->sideLegend = new CGraphLegend(this);
    d->sideLegend->hide();
    outer->addWidget(d->sideLegend);
    // A click in the side legend leaves by the same signal as a press on a pane. The position sent
    // is the middle of the legend, not the place of the press.
    connect(d->sideLegend, &CGraphLegend::EntryClicked, this, [this](int series) {
        Hit hit;
        hit.type = Hit::Legend;
        hit.index1 = series;
        hit.pane = GetSeriesPane(series);
        emit Clicked(hit, d->sideLegend->geometry().center());
    });
    // Rebuild makes charts for the entries already in the list, so the first pane has to exist
    // before it runs.
    d->panes.resize(1);
    Rebuild();
}

CGraphChart::~CGraphChart()
{
    // The views go while this object is whole: their last events still reach the filter.
    for (Impl::Pane& pane : d->panes) {
        // The filter goes first, then the view, then the pointers: deleting the view sends events,
        // and the filter would look them up in panes that are half gone.
        if (pane.viewport)
            pane.viewport->removeEventFilter(this);
        delete pane.view;
        pane.view = nullptr;
        pane.viewport = nullptr;
    }
}

// Indexes wrap round the eight colours in both directions: 9 gives the second colour, and -1 gives
// the last, as ((-1 % 8) + 8) % 8 is 7.
QColor CGraphChart::PaletteColor(int i)
{
    static const QColor colors[] = {QColor(0, 128, 255), QColor(0, 128, 0),   QColor(255, 0, 0),
                                    QColor(123, 54, 120), QColor(255, 128, 0), QColor(0, 160, 160),
                                    QColor(128, 128, 0),  QColor(128, 0, 255)};
    const int n = int(std::size(colors));
    return colors[((i % n) + n) % n];
}

// Makes the charts, axes and views again from the stored settings, then puts curves and marks back
// through the public adders. Pointers to charts, axes or lines taken before the call must not be
// used after it.
void CGraphChart::Rebuild()
{
    for (Impl::Pane& pane : d->panes) {
        if (pane.view) {
            pane.viewport->removeEventFilter(this);
            d->layout->removeWidget(pane.view);
            // Off the window at once; a nested loop under way (the view's own menu) may still
            // hold it, the event loop deletes it.
            pane.view->setParent(nullptr);
            pane.view->deleteLater();
            pane.view = nullptr;
            pane.viewport = nullptr;
        }
    }
    // The old lines belong to the charts just given up. The legend code skips a null line, so
    // nothing reads them before AddSeries makes new ones.
    for (Impl::Series& s : d->series)
        s.line = nullptr;
    for (size_t i = 0; i < d->panes.size(); ++i) {
        Impl::Pane& pane = d->panes[i];
        pane.chart = new QChart;
        pane.chart->setMargins(QMargins(4, 2, 4, 2));
        pane.x = new QCategoryAxis;
        pane.x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        pane.yTicks = nullptr;
        if (pane.log) {
            // The log axis labels whole decades only, and drops the lowest one's label.
            pane.y = new QLogValueAxis;
            pane.y->setVisible(false);
            // Spans the logarithms of the same range as the hidden axis, so its labels line up
            // with the curves that `y` places.
            pane.yTicks = new QCategoryAxis;
            pane.yTicks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        } else {
            pane.y = new QValueAxis;
        }
        pane.chart->addAxis(pane.x, Qt::AlignBottom);
        pane.chart->addAxis(pane.y, Qt::AlignLeft);
        if (pane.yTicks)
            pane.chart->addAxis(pane.yTicks, Qt::AlignLeft);
        // Either each chart shows its own legend or the side legend stands for them all.
        pane.chart->legend()->setVisible(!d->sideLegendOn);
        pane.chart->legend()->setAlignment(Qt::AlignRight);
        // Band labels are never cut: they are thinned to the room the plot has instead.
        pane.x->setTruncateLabels(false);
        // Queued, so that the labels are set again from the event loop and not inside the layout
        // pass that reported the change.
        connect(pane.chart, &QChart::plotAreaChanged, this, [this] { FitBandLabels(); }, Qt::QueuedConnection);
        pane.view = new QChartView(pane.chart, this);
        pane.view->setRenderHint(QPainter::Antialiasing);
        pane.viewport = pane.view->viewport();
        // Without tracking, Qt reports moves only while a button is held, and MouseMoved would be
        // silent on a plain hover.
        pane.viewport->setMouseTracking(true);
        pane.viewport->installEventFilter(this);
        d->layout->addWidget(pane.view, pane.stretch);
    }
    // Titles and axes come before the curves: AddSeries converts its points by the axis kind and
    // attaches them to axes that must already be in the chart.
    SetTitles(d->title, d->subtitle);
    if (d->pointAxis)
        SetPointAxis(d->xLabel, d->pointLabels);
    else
        SetBandAxis(d->xLabel, d->centres, d->xMin, d->xMax);
    for (size_t i = 0; i < d->panes.size(); ++i)
        SetValueAxis(int(i), d->panes[i].yLabel, d->panes[i].range);
    // AddSeries appends to the list it would be read from, so the list is moved out first. Adding
    // in the old order keeps each curve's index, which callers hold.
    std::vector<Impl::Series> kept;
    kept.swap(d->series);
    for (const Impl::Series& s : kept) {
        const int index = AddSeries(s.pane, s.name, s.freqs, s.values, s.color);
        d->series[size_t(index)].drag = s.drag;
    }
    // Marks go back in the same order for the same reason. The adders clamp the pane, so a mark of
    // a pane that went away lands on the last one left.
    std::vector<Impl::Mark> marks;
    marks.swap(d->marks);
    for (const Impl::Mark& m : marks) {
        if (m.vertical)
            AddVerticalLine(m.pane, m.from.x(), m.color);
        else
            AddSegment(m.pane, m.from, m.to, m.color);
    }
    FitPaneHeights();
    UpdateSideLegend();
}

void CGraphChart::FitPaneHeights()
{
    // A pane keeps room for its value axis's title along the plot and three tick labels, and
    // below the plot for the band labels (and the frequency axis's title on the last pane):
    // a small difference pane otherwise shows its ticks and titles as "...".
    for (size_t i = 0; i < d->panes.size(); ++i) {
        Impl::Pane& pane = d->panes[i];
        if (d->panes.size() == 1) {
            pane.view->setMinimumHeight(0); // one pane takes the whole chart
            continue;
        }
        const QFontMetrics title(pane.y->titleFont());
        const QFontMetrics labels(pane.y->labelsFont());
        const bool last = i + 1 == d->panes.size();
        // With a title 80 wide and 15 high and label lines of 14, the plot needs max(80 + 15, 4 *
        // 14) = 95. The last pane adds 2 * 14 + 2 * 15 = 58 below it, and 30 more for the room
        // above (title line spacing 15): 183 in all.
        const int plot = std::max(title.horizontalAdvance(pane.yLabel) + title.height(), 4 * labels.lineSpacing());
        const int below = 2 * labels.lineSpacing() + (last ? 2 * title.lineSpacing() : 0);
        pane.view->setMinimumHeight(plot + below + 2 * title.lineSpacing());
    }
}

// Runs when a plot area changes size. Setting labels can change the plot area again and call this
// once more; comparing with the step in use ends that round as soon as the step stays the same.
void CGraphChart::FitBandLabels()
{
    if (d->pointAxis || d->panes.empty() || d->centres.isEmpty())
        return;
    const int step = BandLabelStep();
    if (step != d->bandStep)
        SetBandAxis(d->xLabel, d->centres, d->xMin, d->xMax);
}

// Finds the smallest step at which neighbouring labels have room, measured on the first pane. With
// 600 pixels over 10 to 10000 a decade takes 200. Bands 0.1 decade apart are then 20 pixels from
// each other, so labels needing 50 fail at steps 1 (20) and 2 (40) and fit at step 3 (60).
int CGraphChart::BandLabelStep() const
{
    const QList<double>& c = d->centres;
    const Impl::Pane& pane = d->panes.front();
    const double width = pane.chart->plotArea().width();
    // Before the first layout there is no width to measure. A guess by count stands in until
    // plotAreaChanged brings FitBandLabels.
    if (width <= 0.0)
        return c.size() > 12 ? 3 : 1;
    const QFontMetrics metrics(pane.x->labelsFont());
    int widest = 0;
    for (double f : c)
        widest = std::max(widest, metrics.horizontalAdvance(BandText(f)));
    // The widest label plus one average character of air on either side, used for every pair
    // whatever the texts in it.
    const double room = widest + 2 * metrics.averageCharWidth();
    const double perDecade = width / (std::log10(d->xMax) - std::log10(d->xMin));
    for (int step = 1; step < c.size(); ++step) {
        bool fits = true;
        // Walks the centres from the first in strides of `step`, as SetBandAxis does when it
        // places labels, so exactly the labelled pairs are tested.
        for (int i = 0; i + step < c.size() && fits; i += step)
            fits = c[i] <= 0.0 || (std::log10(c[i + step]) - std::log10(c[i])) * perDecade >= room;
        if (fits)
            return step;
    }
    // No step fits: only the first centre gets a label. The lower bound of 1 matters for an empty
    // list, as SetBandAxis adds the step in its loop and would not advance by 0.
    return std::max<int>(1, int(c.size()));
}

// Sets the built-in legend of every pane to the opposite state, which overrides earlier calls of
// SetLegendVisible.
void CGraphChart::SetSideLegend(bool on)
{
    d->sideLegendOn = on;
    for (Impl::Pane& pane : d->panes)
        pane.chart->legend()->setVisible(!on);
    UpdateSideLegend();
}

// Null while the side legend is off, so callers have to check.
CGraphLegend* CGraphChart::GetSideLegend() const
{
    return d->sideLegendOn ? d->sideLegend : nullptr;
}

void CGraphChart::UpdateSideLegend()
{
    if (!d->sideLegendOn) {
        d->sideLegend->hide();
        return;
    }
    // The curves drawn, in the colour they are drawn with: a curve without a point has none.
    std::vector<CGraphLegend::Entry> entries;
    for (size_t i = 0; i < d->series.size(); ++i) {
        const Impl::Series& s = d->series[i];
        // The colour comes from the line because SetSeriesStyle may have changed it. The last
        // field is the curve's own index, not its row: with curve 0 unnamed, the first row carries
        // 1.
        if (s.line && !s.name.isEmpty() && s.line->count() > 0)
            entries.push_back({s.name, s.line->color(), true, int(i)});
    }
    d->sideLegend->SetEntries(entries);
    d->sideLegend->setVisible(!entries.empty());
    // Its width follows its names now, not at the next pass of the event loop.
    layout()->activate();
}

// Reads titles and labels from the scene's text items instead of the settings, so it shows what
// was really drawn, cuts included. Plain text is taken, so a title with a subtitle comes as one
// text with a line break and no markup.
QStringList CGraphChart::DrawnTextsOf(const QGraphicsScene& scene)
{
    QStringList texts;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        if (!item->isVisible())
            continue;
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
        else if (auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item); simple && !simple->text().isEmpty())
            texts << simple->text();
    }
    return texts;
}

QStringList CGraphChart::GetDrawnTexts() const
{
    QStringList texts;
    for (const Impl::Pane& pane : d->panes)
        texts << DrawnTextsOf(*pane.view->scene());
    return texts;
}

// Removes curves and marks alike; titles, axes and panes stay. Indexes handed out before are void
// afterwards.
void CGraphChart::ClearSeries()
{
    for (Impl::Series& s : d->series) {
        if (s.line) {
            // removeSeries gives the line back to the caller, so it has to be deleted here.
            d->panes[size_t(s.pane)].chart->removeSeries(s.line);
            delete s.line;
        }
    }
    d->series.clear();
    for (Impl::Mark& m : d->marks) {
        if (m.line) {
            d->panes[size_t(m.pane)].chart->removeSeries(m.line);
            delete m.line;
        }
    }
    d->marks.clear();
    // With nothing left to draw, panes without a usable fixed range fall back to the default range
    // of FittedRange.
    for (size_t i = 0; i < d->panes.size(); ++i)
        FitValueAxis(int(i));
    UpdateSideLegend();
}

void CGraphChart::SetTitles(const QString& title, const QString& subtitle)
{
    d->title = title;
    d->subtitle = subtitle;
    if (d->panes.empty() || !d->panes[0].chart)
        return;
    // QChart reads its title as HTML, which is how the subtitle gets its own line. Escaping keeps
    // a "<" or "&" in the caller's text from being taken for markup.
    QString text = title.toHtmlEscaped();
    if (!subtitle.isEmpty())
        text += QStringLiteral("<br>") + subtitle.toHtmlEscaped();
    d->panes[0].chart->setTitle(text);
}

QString CGraphChart::GetTitle() const { return d->title; }
QString CGraphChart::GetSubtitle() const { return d->subtitle; }

void CGraphChart::SetPanes(const QList<int>& stretch)
{
    // The same number of panes needs no new charts, only new proportions. An empty list changes
    // nothing.
    if (stretch.isEmpty() || int(stretch.size()) == GetPaneCount()) {
        for (int i = 0; i < int(stretch.size()); ++i) {
            d->panes[size_t(i)].stretch = std::max(1, stretch[i]);
            d->layout->setStretch(i, d->panes[size_t(i)].stretch);
        }
        return;
    }
    // Series of panes that go away move to the last pane left.
    const int count = int(stretch.size());
    // Done before Rebuild, which adds each curve to the pane stored here: going from three panes
    // to one, a curve of pane 2 gets min(2, 0) = 0.
    for (Impl::Series& s : d->series)
        s.pane = std::min(s.pane, count - 1);
    d->panes.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        d->panes[size_t(i)].stretch = std::max(1, stretch[i]);
    Rebuild();
}

int CGraphChart::GetPaneCount() const { return int(d->panes.size()); }

void CGraphChart::SetBandAxis(const QString& label, const QList<double>& centres, double min, double max)
{
    d->xLabel = label;
    d->centres = centres;
    d->pointAxis = false;
    // Both ends must be positive for the logarithm and in order. A minimum of 0 becomes 10, and 20
    // with a maximum of 5 becomes 20 to 200.
    d->xMin = min > 0.0 ? min : 10.0;
    d->xMax = max > d->xMin ? max : d->xMin * 10.0;
    // Has to follow the assignments above, since BandLabelStep reads the centres and the range
    // from `d`.
    const int step = BandLabelStep();
    d->bandStep = step;
    for (Impl::Pane& pane : d->panes) {
        // The old labels go first: QCategoryAxis wants unique labels, and a new start value must
        // lie below the end of a first category already there.
        for (const QString& old : pane.x->categoriesLabels())
            pane.x->remove(old);
        // The panes share the frequency axis: its title goes under the last one only.
        pane.x->setTitleText(&pane == &d->panes.back() ? label : QString());
        pane.x->setRange(std::log10(d->xMin), std::log10(d->xMax));
        pane.x->setStartValue(std::log10(d->xMin));
        // QCategoryAxis takes a category only if its value lies above the one before, so the
        // centres must ascend.
        for (int i = 0; i < centres.size(); i += step) {
            if (centres[i] > 0.0)
                pane.x->append(BandText(centres[i]), std::log10(centres[i]));
        }
    }
}

// The labels on the axis after thinning, which can be fewer than the centres given.
QStringList CGraphChart::GetBandLabels() const
{
    return d->panes.empty() ? QStringList() : d->panes[0].x->categoriesLabels();
}

QString CGraphChart::GetBandAxisLabel() const { return d->xLabel; }

std::pair<double, double> CGraphChart::GetBandRange() const { return {d->xMin, d->xMax}; }

void CGraphChart::SetValueAxis(int pane, const QString& label, std::optional<std::pair<double, double>> range)
{
    if (pane < 0 || pane >= GetPaneCount())
        return;
    Impl::Pane& p = d->panes[size_t(pane)];
    p.yLabel = label;
    p.range = range;
    // Both axes get the title: FitPaneHeights measures with `y`, which is hidden on a logarithmic
    // pane, and the reader sees the one on `yTicks`.
    p.y->setTitleText(label);
    if (p.yTicks)
        p.yTicks->setTitleText(label);
    FitValueAxis(pane);
    FitPaneHeights();
}

// Values of zero or below vanish from the drawing on a logarithmic scale but stay in the stored
// curve, so they show again when the pane goes back to linear.
void CGraphChart::SetValueScale(int pane, bool logarithmic)
{
    if (pane < 0 || pane >= GetPaneCount() || d->panes[size_t(pane)].log == logarithmic)
        return;
    d->panes[size_t(pane)].log = logarithmic;
    // The axis is of another class: the panes are made again with what they show.
    Rebuild();
}

bool CGraphChart::IsValueScaleLog(int pane) const
{
    return pane >= 0 && pane < GetPaneCount() && d->panes[size_t(pane)].log;
}

// The one rule for whether a value shows: 0 and -5 do on a linear pane and do not on a logarithmic
// one. Adding, fitting, hit testing and dragging share it, and they must agree or point indexes
// would drift apart. A pane out of range is treated as linear.
bool CGraphChart::Drawn(int pane, double value) const
{
    return HasData(value) && (value > 0.0 || pane < 0 || pane >= GetPaneCount() || !d->panes[size_t(pane)].log);
}

QString CGraphChart::GetValueAxisLabel(int pane) const
{
    return pane >= 0 && pane < GetPaneCount() ? d->panes[size_t(pane)].yLabel : QString();
}

// The range the axis has now, fitted or fixed, in plain values on a logarithmic pane too.
std::pair<double, double> CGraphChart::GetValueRange(int pane) const
{
    if (pane < 0 || pane >= GetPaneCount())
        return {0.0, 0.0};
    return {AxisMin(d->panes[size_t(pane)].y), AxisMax(d->panes[size_t(pane)].y)};
}

// Call it after any change to the curves, segments or range of a pane; it does not check the
// index.
void CGraphChart::FitValueAxis(int pane)
{
    Impl::Pane& p = d->panes[size_t(pane)];
    const auto [lo, hi] = FittedRange(pane);
    SetAxisRange(p.y, lo, hi);
    if (p.yTicks) {
        for (const QString& old : p.yTicks->categoriesLabels())
            p.yTicks->remove(old);
        // A range of 0.01 to 100 becomes -2 to 2 here, with the tick for 1 at 0. It must match the
        // range of `y`, or the labels would stand beside the wrong heights.
        p.yTicks->setRange(std::log10(lo), std::log10(hi));
        p.yTicks->setStartValue(std::log10(lo));
        for (const CLogAxisTicks::Tick& tick : CLogAxisTicks::Of(lo, hi))
            p.yTicks->append(tick.text, std::log10(tick.value));
    }
    // Last, because the vertical lines take their ends from the range just set.
    PlaceVerticalLines(pane);
}

// A usable fixed range wins; otherwise the range comes from the drawn values of the pane's curves
// and segments, rounded outwards.
std::pair<double, double> CGraphChart::FittedRange(int pane) const
{
    const Impl::Pane& p = d->panes[size_t(pane)];
    // A logarithmic axis has no zero: a range that reaches it is no range there.
    if (p.range && (!p.log || p.range->first > 0.0))
        return *p.range;
    // Starts the wrong way round so that the first value sets both ends. If `lo` is still above
    // `hi` afterwards, nothing was drawn.
    double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
    for (const Impl::Series& s : d->series) {
        if (s.pane != pane)
            continue;
        for (double v : s.values) {
            if (Drawn(pane, v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    for (const Impl::Mark& m : d->marks) {
        // A vertical line follows the range and has no height of its own; its stored y of 0 would
        // pull zero into the range.
        if (m.pane != pane || m.vertical)
            continue;
        for (double v : {m.from.y(), m.to.y()}) {
            if (Drawn(pane, v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    if (lo > hi)
        return {p.log ? 1e-3 : 0.0, 1.0};
    if (p.log) {
        // Whole decades round the data.
        lo = std::pow(10.0, std::floor(std::log10(lo)));
        // Data from 0.03 to 5 gives 0.01 to 10. A lone value of 10 would give 10 to 10, so the
        // line below widens it to 10 to 100.
        hi = std::pow(10.0, std::ceil(std::log10(hi)));
        return {lo, hi > lo ? hi : lo * 10.0};
    }
    // Round outwards to tens of dB (or to a unit for small spans).
    const double span = hi - lo;
    // 42.3 to 67.8 spans 25.5, takes steps of 10 and becomes 40 to 70; 61.2 to 66.2 takes steps of
    // 1 and becomes 61 to 67.
    const double step = span > 20.0 ? 10.0 : (span > 2.0 ? 1.0 : 0.1);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Equal ends would leave an axis without height: a lone value of 0 becomes 0 to 0.1.
    if (hi <= lo)
        hi = lo + step;
    return {lo, hi};
}

void CGraphChart::PlaceVerticalLines(int pane)
{
    // A vertical line runs over the whole value range, whatever it becomes.
    const Impl::Pane& p = d->panes[size_t(pane)];
    for (Impl::Mark& m : d->marks) {
        if (m.pane != pane || !m.vertical || !m.line)
            continue;
        const double x = ToAxis(d->pointAxis, m.from.x());
        m.line->replace(QList<QPointF>{QPointF(x, AxisMin(p.y)), QPointF(x, AxisMax(p.y))});
    }
}

// Returns the index by which the other methods know the curve. On a point axis `freqs` holds point
// numbers from 1.
int CGraphChart::AddSeries(int pane, const QString& name, const QList<double>& freqs, const QList<double>& values,
                           const QColor& color)
{
    pane = std::clamp(pane, 0, GetPaneCount() - 1);
    Impl::Series s;
    s.pane = pane;
    s.name = name;
    // The list does not hold the new curve yet, so its size is the index it will get: the first
    // curve takes palette colour 0.
    s.color = color.isValid() ? color : PaletteColor(int(d->series.size()));
    s.freqs = freqs;
    s.values = values;
    s.line = new QLineSeries;
    s.line->setName(name);
    s.line->setColor(s.color);
    // A curve with a single drawn point has no line segment; the point marker keeps it visible.
    s.line->setPointsVisible(true);
    // The shorter list decides when the lengths differ. Skipped values leave no gap: the line
    // joins the drawn points on either side.
    for (int i = 0; i < std::min(freqs.size(), values.size()); ++i) {
        if (freqs[i] > 0.0 && Drawn(pane, values[i]))
            s.line->append(ToAxis(d->pointAxis, freqs[i]), values[i]);
    }
    Impl::Pane& p = d->panes[size_t(pane)];
    // The line must be in the chart before axes can be attached to it.
    p.chart->addSeries(s.line);
    s.line->attachAxis(p.x);
    s.line->attachAxis(p.y);
    d->series.push_back(s);
    // Follows push_back, because FittedRange looks through the stored curves and would miss the
    // new one.
    FitValueAxis(pane);
    UpdateSideLegend();
    return int(d->series.size()) - 1;
}

int CGraphChart::GetSeriesCount() const { return int(d->series.size()); }

QString CGraphChart::GetSeriesName(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].name : QString();
}

int CGraphChart::GetSeriesPane(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].pane : -1;
}

QColor CGraphChart::GetSeriesColor(int series) const
{
    return series >= 0 && series < GetSeriesCount() ? d->series[size_t(series)].color : QColor();
}

// The points as drawn, with x back in the caller's units. Values that are not drawn are missing,
// so the positions here may not match the indexes SetPointValue takes.
QList<QPointF> CGraphChart::GetSeriesPoints(int series) const
{
    QList<QPointF> out;
    if (series < 0 || series >= GetSeriesCount())
        return out;
    for (const QPointF& p : d->series[size_t(series)].line->points())
        out.append(QPointF(FromAxis(d->pointAxis, p.x()), p.y()));
    return out;
}

// Changes the stored value and moves the drawn point without refitting the value axis, so the
// scale stands still under the mouse during a drag.
void CGraphChart::SetPointValue(int series, int index, double value)
{
    if (series < 0 || series >= GetSeriesCount())
        return;
    Impl::Series& s = d->series[size_t(series)];
    if (index < 0 || index >= s.values.size() || index >= s.freqs.size())
        return;
    s.values[index] = value;
    // The drawn points skip no-data values: find the drawn position of this one.
    int drawn = 0;
    // Counts the drawn points before this one by the test AddSeries used: in 60, no data, 62 the
    // value at index 2 is drawn point 1.
    for (int i = 0; i < index; ++i)
        drawn += (s.freqs[i] > 0.0 && Drawn(s.pane, s.values[i])) ? 1 : 0;
    if (drawn < s.line->count() && Drawn(s.pane, value))
        s.line->replace(drawn, ToAxis(d->pointAxis, s.freqs[index]), value);
}

bool CGraphChart::IsLegendVisible(int pane) const
{
    return pane >= 0 && pane < GetPaneCount() && d->panes[size_t(pane)].chart->legend()->isVisible();
}

void CGraphChart::EnableDrag(int series, bool enable)
{
    if (series >= 0 && series < GetSeriesCount())
        d->series[size_t(series)].drag = enable;
}

// Goes from value to chart, to view, to this widget. Positions of zero or below have no place on
// the axis and give a null point, as does a pane out of range.
QPoint CGraphChart::MapToPosition(int pane, const QPointF& value) const
{
    if (pane < 0 || pane >= GetPaneCount() || value.x() <= 0.0)
        return QPoint();
    const Impl::Pane& p = d->panes[size_t(pane)];
    QLineSeries* any = nullptr;
    for (const Impl::Series& s : d->series) {
        // The chart needs a line to know which axes to map by; the curves of a pane share both
        // axes, so whichever comes last will do.
        if (s.pane == pane)
            any = s.line;
    }
    const QPointF scene = p.chart->mapToPosition(QPointF(ToAxis(d->pointAxis, value.x()), value.y()), any);
    const QPoint inView = p.view->mapFromScene(scene);
    return p.view->viewport()->mapTo(const_cast<CGraphChart*>(this), inView);
}

// The way back from MapToPosition: widget to viewport, to scene, to value, with x returned in the
// caller's units.
QPointF CGraphChart::MapToValue(int pane, const QPoint& position) const
{
    if (pane < 0 || pane >= GetPaneCount())
        return QPointF();
    const Impl::Pane& p = d->panes[size_t(pane)];
    const QPoint inView = p.view->viewport()->mapFrom(const_cast<CGraphChart*>(this), position);
    const QPointF value = p.chart->mapToValue(p.view->mapToScene(inView));
    return QPointF(FromAxis(d->pointAxis, value.x()), value.y());
}

// Point i is placed at i + 1, which keeps positions above zero as the adders require. Three labels
// stand at 1, 2 and 3 on an axis from 0.5 to 3.5; an empty list still gets 0.5 to 1.5.
void CGraphChart::SetPointAxis(const QString& label, const QStringList& pointLabels)
{
    d->xLabel = label;
    d->pointLabels = pointLabels;
    d->pointAxis = true;
    // Half a point of room at either end, so the first and last points are not on the frame.
    d->xMin = 0.5;
    d->xMax = std::max<double>(1.5, pointLabels.size() + 0.5);
    for (Impl::Pane& pane : d->panes) {
        for (const QString& old : pane.x->categoriesLabels())
            pane.x->remove(old);
        pane.x->setTitleText(&pane == &d->panes.back() ? label : QString());
        pane.x->setRange(d->xMin, d->xMax);
        pane.x->setStartValue(d->xMin);
        for (int i = 0; i < pointLabels.size(); ++i) {
            // Category labels must be unique: equal texts are told apart by invisible padding.
            QString text = pointLabels[i];
            // Adds one zero-width space per clash, so a third "A" carries two. The stored list
            // keeps the plain texts, and GetPointLabels returns those.
            while (pane.x->categoriesLabels().contains(text))
                text += QChar(0x200B);
            pane.x->append(text, i + 1.0);
        }
    }
}

bool CGraphChart::IsPointAxis() const { return d->pointAxis; }

QStringList CGraphChart::GetPointLabels() const { return d->pointAxis ? d->pointLabels : QStringList(); }

// An invalid colour means the one the curve was added with. The side legend is filled again
// because it shows the pen's colour.
void CGraphChart::SetSeriesStyle(int series, const QColor& color, int width)
{
    if (series < 0 || series >= GetSeriesCount())
        return;
    Impl::Series& s = d->series[size_t(series)];
    s.width = width;
    QPen pen(color.isValid() ? color : s.color);
    pen.setWidth(width);
    s.line->setPen(pen);
    UpdateSideLegend();
}

// Holds until SetSideLegend or Rebuild sets the legends again.
void CGraphChart::SetLegendVisible(int pane, bool visible)
{
    if (pane >= 0 && pane < GetPaneCount())
        d->panes[size_t(pane)].chart->legend()->setVisible(visible);
}

namespace {

/// A line series that is no curve: drawn, but not in the legend.
QLineSeries* AddMarkSeries(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, const QColor& color)
{
    auto* line = new QLineSeries;
    QPen pen(color);
    pen.setWidth(2);
    line->setPen(pen);
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    // The legend makes its marker when the series is added, so hiding it has to come after
    // addSeries. HitTest leaves hidden markers out of its rows.
    for (QLegendMarker* marker : chart->legend()->markers(line))
        marker->setVisible(false);
    return line;
}

} // namespace

// Returns an index into the list shared with segments: after one segment the first vertical line
// gets 1. MoveVerticalLine and GetVerticalLineX take this index, not a count of vertical lines. A
// position of zero or below gives -1 and draws nothing.
int CGraphChart::AddVerticalLine(int pane, double x, const QColor& color)
{
    pane = std::clamp(pane, 0, GetPaneCount() - 1);
    if (x <= 0.0)
        return -1;
    Impl::Pane& p = d->panes[size_t(pane)];
    Impl::Mark m;
    m.pane = pane;
    m.vertical = true;
    m.from = m.to = QPointF(x, 0.0);
    m.color = color;
    m.line = AddMarkSeries(p.chart, p.x, p.y, color);
    d->marks.push_back(m);
    // Only the line's ends need setting; vertical lines have no say in the value range, so no
    // refit is due.
    PlaceVerticalLines(pane);
    return int(d->marks.size()) - 1;
}

// Ignores the index of a segment, and a position of zero or below, so a stored position stays one
// the axis can show.
void CGraphChart::MoveVerticalLine(int line, double x)
{
    if (line < 0 || line >= int(d->marks.size()) || !d->marks[size_t(line)].vertical || x <= 0.0)
        return;
    d->marks[size_t(line)].from.setX(x);
    PlaceVerticalLines(d->marks[size_t(line)].pane);
}

int CGraphChart::GetVerticalLineCount() const
{
    return int(std::count_if(d->marks.begin(), d->marks.end(), [](const Impl::Mark& m) { return m.vertical; }));
}

// 0 stands for "no such line"; it cannot be a real position, as lines are accepted above zero
// only.
double CGraphChart::GetVerticalLineX(int line) const
{
    return line >= 0 && line < int(d->marks.size()) && d->marks[size_t(line)].vertical ? d->marks[size_t(line)].from.x()
                                                                                       : 0.0;
}

// Unlike a vertical line, a segment counts in the fitted range, so the axis is fitted once it is
// in the list. The index comes from the same list as that of the vertical lines.
int CGraphChart::AddSegment(int pane, const QPointF& from, const QPointF& to, const QColor& color)
{
    pane = std::clamp(pane, 0, GetPaneCount() - 1);
    if (from.x() <= 0.0 || to.x() <= 0.0)
        return -1;
    Impl::Pane& p = d->panes[size_t(pane)];
    Impl::Mark m;
    m.pane = pane;
    m.from = from;
    m.to = to;
    m.color = color;
    m.line = AddMarkSeries(p.chart, p.x, p.y, color);
    m.line->append(ToAxis(d->pointAxis, from.x()), from.y());
    m.line->append(ToAxis(d->pointAxis, to.x()), to.y());
    d->marks.push_back(m);
    FitValueAxis(pane);
    return int(d->marks.size()) - 1;
}

int CGraphChart::GetSegmentCount() const
{
    return int(std::count_if(d->marks.begin(), d->marks.end(), [](const Impl::Mark& m) { return !m.vertical; }));
}

// Tries the legend, data points, vertical lines and point labels in that order, and the first
// match wins. A press that meets none of them still reports its pane.
CGraphChart::Hit CGraphChart::HitTest(const QPoint& position) const
{
    Hit hit;
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (d->panes[size_t(i)].view->geometry().contains(position))
            hit.pane = i;
    }
    if (hit.pane < 0)
        return hit;
    const Impl::Pane& p = d->panes[size_t(hit.pane)];
    // Legend, plot area and vertical lines are compared in scene coordinates, data points in
    // widget coordinates.
    const QPointF scene = p.view->mapToScene(p.view->viewport()->mapFrom(const_cast<CGraphChart*>(this), position));
    const QRectF plot = p.chart->plotArea();
    // The legend: its visible entries stacked from its top.
    QLegend* legend = p.chart->legend();
    if (legend->isVisible() && legend->geometry().contains(scene)) {
        std::vector<int> entries;
        for (QLegendMarker* marker : legend->markers()) {
            if (!marker->isVisible())
                continue;
            for (int s = 0; s < GetSeriesCount(); ++s) {
                // Rows are matched to curves by their line, as hidden markers make row numbers and
                // curve indexes differ.
                if (d->series[size_t(s)].line == marker->series())
                    entries.push_back(s);
            }
        }
        if (!entries.empty()) {
            const QRectF box = legend->geometry();
            const double each = box.height() / double(entries.size());
            // Splits the height evenly among the rows: with 3 rows in 90 pixels, a press 65 from
            // the top falls in row 2. The clamp catches the bottom edge, which would come out as
            // 3.
            const int k = std::clamp(int((scene.y() - box.top()) / each), 0, int(entries.size()) - 1);
            hit.type = Hit::Legend;
            hit.index1 = entries[size_t(k)];
        }
        return hit;
    }
    // A data point near the press.
    double best = kPickDistance;
    for (int s = 0; s < GetSeriesCount(); ++s) {
        const Impl::Series& series = d->series[size_t(s)];
        if (series.pane != hit.pane)
            continue;
        // Skips what AddSeries skipped but counts in the stored values, so index2 can be handed to
        // SetPointValue as it is.
        for (int i = 0; i < std::min(series.freqs.size(), series.values.size()); ++i) {
            if (!Drawn(series.pane, series.values[i]) || series.freqs[i] <= 0.0)
                continue;
            const QPoint at = MapToPosition(hit.pane, QPointF(series.freqs[i], series.values[i]));
            const double distance = std::hypot(double(at.x() - position.x()), double(at.y() - position.y()));
            // Strictly nearer, so a press exactly 10 pixels away misses, and of two points equally
            // near the earlier one is kept.
            if (distance < best) {
                best = distance;
                hit.type = Hit::DataPoint;
                hit.index1 = s;
                hit.index2 = i;
            }
        }
    }
    if (hit.type != Hit::None)
        return hit;
    // A vertical line within a few pixels.
    for (int m = 0; m < int(d->marks.size()); ++m) {
        const Impl::Mark& mark = d->marks[size_t(m)];
        if (mark.pane != hit.pane || !mark.vertical || scene.y() < plot.top() || scene.y() > plot.bottom())
            continue;
        // Only x is compared, so any height on the axis would do; the minimum is one that is valid
        // on both kinds of scale.
        const QPointF at = p.chart->mapToPosition(QPointF(ToAxis(d->pointAxis, mark.from.x()), AxisMin(p.y)), mark.line);
        if (std::abs(at.x() - scene.x()) <= 4.0) {
            hit.type = Hit::VerticalLine;
            hit.index1 = m;
            return hit;
        }
    }
    // A point label under the plot area.
    if (d->pointAxis && !d->pointLabels.isEmpty() && scene.y() > plot.bottom() && scene.x() >= plot.left()
        && scene.x() <= plot.right()) {
        const double x = p.chart->mapToValue(scene).x();
        // Each label answers for half a point to either side: 2.3 rounds to 2 and gives index 1.
        // At the far end of three labels 3.5 rounds to 4, and the index 3 is turned away below.
        const int k = int(std::lround(x)) - 1;
        if (k >= 0 && k < d->pointLabels.size()) {
            hit.type = Hit::PointLabel;
            hit.index1 = k;
        }
    }
    return hit;
}

QImage CGraphChart::Grab()
{
    return grab().toImage();
}

// Watches the viewports of the panes, as the views would otherwise keep the mouse to themselves.
// Returning true keeps an event from the view, which is done for the events of a drag.
bool CGraphChart::eventFilter(QObject* watched, QEvent* event)
{
    int pane = -1;
    for (size_t i = 0; i < d->panes.size(); ++i) {
        if (d->panes[i].viewport && d->panes[i].viewport == watched)
            pane = int(i);
    }
    if (pane < 0)
        return QWidget::eventFilter(watched, event);
    auto* viewport = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Turned into this widget's coordinates, which MapToPosition, HitTest and the signals use.
        const QPoint at = viewport->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        double best = kPickDistance;
        for (int s = 0; s < GetSeriesCount(); ++s) {
            const Impl::Series& series = d->series[size_t(s)];
            // Takes the nearest point among the curves open to dragging in this pane; other curves
            // do not get in the way even when they are closer.
            if (!series.drag || series.pane != pane)
                continue;
            for (int i = 0; i < std::min(series.freqs.size(), series.values.size()); ++i) {
                if (!Drawn(series.pane, series.values[i]) || series.freqs[i] <= 0.0)
                    continue;
                const QPoint p = MapToPosition(pane, QPointF(series.freqs[i], series.values[i]));
                const double distance = std::hypot(double(p.x() - at.x()), double(p.y() - at.y()));
                if (distance < best) {
                    best = distance;
                    d->dragSeries = s;
                    d->dragIndex = i;
                }
            }
        }
        // A press that starts a drag sends no Clicked; the signals of the drag follow instead.
        if (d->dragSeries >= 0)
            return true;
        emit Clicked(HitTest(at), at);
        return false;
    }
    case QEvent::MouseMove:
        if (d->dragSeries >= 0) {
            const QPoint at = viewport->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
            // Only the height is taken from the mouse: a dragged point keeps its frequency.
            const double value = MapToValue(pane, at).y();
            SetPointValue(d->dragSeries, d->dragIndex, value);
            emit PointDragging(d->dragSeries, d->dragIndex, value, at);
            return true;
        }
        emit MouseMoved(pane, viewport->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::MouseButtonRelease:
        if (d->dragSeries >= 0) {
            const QPoint at = viewport->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
            const double value = MapToValue(pane, at).y();
            const int s = d->dragSeries, i = d->dragIndex;
            // The drag is over before PointDropped goes out, so a slot that causes further mouse
            // events does not find it still running.
            d->dragSeries = d->dragIndex = -1;
            SetPointValue(s, i, value);
            emit PointDropped(s, i, value);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
