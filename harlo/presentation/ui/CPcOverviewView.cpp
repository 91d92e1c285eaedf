/*
 * Draws one case of the document as stacked layers over frequency bands and shows a tooltip for
 * the layer under a resting mouse. Recompute derives a factor per band that stretches the shown
 * entries to 100 percent; Draw and HitEntry both use these factors, so they must be renewed
 * whenever the shares or the shown entries change. A mouse move restarts a timer, whose timeout
 * leads through ShowTip and TipText to HitEntry.
 */
#include "ui/CPcOverviewView.h"

#include "presentation/CPcOverviewDoc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// The lowest byte is red and the third is blue: 0x00FF8000 becomes red 0, green 128, blue 255.
QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CPcOverviewView::CPcOverviewView(CPcOverviewDoc& doc, int caseIndex, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_case(caseIndex)
{
    setObjectName(QStringLiteral("CPcOverviewView%1").arg(caseIndex));
    setMouseTracking(true);
    setMinimumSize(240, 200);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTipDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The pointer may have left the widget during the delay, so its current position is
        // checked before the tip appears.
        if (rect().contains(mapFromGlobal(QCursor::pos())) && m_pending == m_last)
            ShowTip();
    });
    doc.AddView(this);
    Recompute();
}

CPcOverviewView::~CPcOverviewView()
{
    Detach();
}

void CPcOverviewView::Detach()
{
    // The flag makes a second call harmless: the frame detaches the view on closing, and the
    // destructor calls this again.
    if (m_bAttached)
        m_doc.RemoveView(this);
    m_bAttached = false;
}

void CPcOverviewView::OnUpdate(IHarloView* sender, int hint)
{
    if (hint == kHintRefresh && sender != this) {
        // The curves must be updated first, since Recompute reads the shares from them.
        m_doc.UpdateCurves();
        Recompute();
    }
    update();
}

// Fills one factor per band. Shown shares of 30 and 20 add up to 50, so the factor is 2 and they
// are drawn as 60 and 40. A band whose shown shares add up to nothing gets 0, which avoids a
// division by zero.
void CPcOverviewView::Recompute()
{
    m_scale.clear();
    if (m_case < 0 || m_case >= m_doc.GetCurveCount())
        return;
    const CPcOverviewDoc::Case& c = m_doc.GetCase(m_case);
    for (const auto& row : c.share) {
        double sum = 0.0;
        for (int e = 0; e < int(row.size()); ++e)
            if (m_doc.IsEntryShown(m_case, e))
                sum += row[size_t(e)];
        m_scale.push_back(sum > 0.0 ? 100.0 / sum : 0.0);
    }
}

int CPcOverviewView::SeriesCount() const
{
    if (m_case < 0 || m_case >= m_doc.GetCurveCount())
        return 0;
    return 2 * int(m_doc.GetCase(m_case).shown.size()) + 1;
}

// Finds the shown entry at band position p and height y in percent, or -1. The variables lower and
// upper are the running stack heights at bands b and b + 1, and the layer's top is interpolated
// between them: with 40 and 60 at p = 2.25 it lies at 45, so y = 44 hits this entry and y = 45
// goes on to the next.
int CPcOverviewView::HitEntry(double p, double y) const
{
    if (m_case < 0 || m_case >= m_doc.GetCurveCount())
        return -1;
    const CPcOverviewDoc::Case& c = m_doc.GetCase(m_case);
    const int b = int(p);
    // Both neighbouring bands are read below, so b + 1 has to be a valid index too.
    if (p < 0.0 || b + 1 >= int(c.share.size()))
        return -1;
    double lower = 0.0, upper = 0.0;
    for (int e = 0; e < int(c.entries.size()); ++e) {
        if (!m_doc.IsEntryShown(m_case, e))
            continue;
        lower += m_scale[size_t(b)] * c.share[size_t(b)][size_t(e)];
        upper += m_scale[size_t(b + 1)] * c.share[size_t(b + 1)][size_t(e)];
        if (y < lower + (upper - lower) * (p - b))
            return e;
    }
    return -1;
}

QString CPcOverviewView::TipText(double p, double y) const
{
    const int e = HitEntry(p, y);
    if (e < 0)
        return {};
    const CPcOverviewDoc::Case& c = m_doc.GetCase(m_case);
    // Rounds to the nearest band, 2.4 to 2 and 2.6 to 3. The tip gives the document's own share,
    // not the stretched one, so with hidden entries it can be less than the drawn height.
    const int band = int(p + 0.5);
    return QString::asprintf("%s [%gHz %.1f%%]", c.entries[e].toUtf8().constData(), c.freqs[size_t(band)],
                             c.share[size_t(band)][size_t(e)]);
}

QRect CPcOverviewView::PlotRect(const QRect& rc) const
{
    return rc.adjusted(50, 50, -15, -45);
}

void CPcOverviewView::Draw(QPainter& p, const QRect& rc) const
{
    p.save();
    p.fillRect(rc, Qt::white);
    if (m_case < 0 || m_case >= m_doc.GetCurveCount()) {
        p.restore();
        return;
    }
    const CPcOverviewDoc::Case& c = m_doc.GetCase(m_case);
    const QRect plot = PlotRect(rc);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(rc.left(), rc.top() + 4, rc.width(), 20), Qt::AlignHCenter, c.modelName);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(rc.left(), rc.top() + 24, rc.width(), 20), Qt::AlignHCenter, m_doc.GetSubtitle());
    const int bands = int(c.share.size());
    // A single band is centred, as bands - 1 would divide by zero.
    const auto X = [&](int k) { return bands > 1 ? plot.left() + plot.width() * k / (bands - 1) : plot.center().x(); };
    const auto Y = [&](double v) { return plot.bottom() - plot.height() * v / 100.0; };
    if (bands > 0) {
        std::vector<double> below(size_t(bands), 0.0);
        for (int e : [&] {
                 std::vector<int> order;
                 for (int i = 0; i < int(c.entries.size()); ++i)
                     if (m_doc.IsEntryShown(m_case, i))
                         order.push_back(i);
                 return order;
             }()) {
            // Each layer runs along its top edge and back along the previous layer's top, which is
            // why above becomes below at the end of the pass.
            std::vector<double> above(below);
            for (int k = 0; k < bands; ++k)
                above[size_t(k)] += m_scale[size_t(k)] * c.share[size_t(k)][size_t(e)];
            QPainterPath layer;
            layer.moveTo(X(0), Y(below[0]));
            for (int k = 0; k < bands; ++k)
                layer.lineTo(X(k), Y(above[size_t(k)]));
            for (int k = bands - 1; k >= 0; --k)
                layer.lineTo(X(k), Y(below[size_t(k)]));
            layer.closeSubpath();
            p.fillPath(layer, FromColorRef(c.colours[size_t(e)]));
            const bool panelEnd = e == c.lastPanelEntry;
            p.setPen(QPen(panelEnd ? QColor(255, 0, 0) : QColor(128, 128, 128), panelEnd ? 2 : 1));
            for (int k = 0; k + 1 < bands; ++k)
                p.drawLine(QPointF(X(k), Y(above[size_t(k)])), QPointF(X(k + 1), Y(above[size_t(k + 1)])));
            below = std::move(above);
        }
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    for (int v = 0; v <= 100; v += 20) {
        p.drawText(QRect(rc.left(), int(Y(v)) - 8, 45, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    // From 12 bands on only every third is labelled, so 18 bands get six labels.
    for (int k = 0; k < bands; ++k)
        if (bands < 12 || k % 3 == 0)
            p.drawText(QRect(X(k) - 30, plot.bottom() + 2, 60, 16), Qt::AlignHCenter, QString::asprintf("%g", c.freqs[size_t(k)]));
    p.drawText(QRect(plot.left(), plot.bottom() + 20, plot.width(), 18), Qt::AlignHCenter, QStringLiteral("Frequency[Hz]"));
    p.drawText(QRect(rc.left() + 2, plot.top() - 20, 40, 16), Qt::AlignLeft, QStringLiteral("[%]"));
    p.restore();
}

void CPcOverviewView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p, rect());
}

void CPcOverviewView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Only a real change of position restarts the delay, so the tip waits until the mouse rests.
    if (pos != m_last) {
        m_pending = pos;
        m_timer.start();
    }
    m_last = pos;
    QWidget::mouseMoveEvent(event);
}

void CPcOverviewView::ShowTip()
{
    m_tip.clear();
    if (m_case >= 0 && m_case < m_doc.GetCurveCount()) {
        const QRect plot = PlotRect(rect());
        const int bands = int(m_doc.GetCase(m_case).share.size());
        if (bands > 1 && plot.width() > 0 && plot.height() > 0) {
            // Inverts the X and Y mappings of Draw, so both must change together. In a plot 600
            // pixels wide with 7 bands, 150 pixels from the left gives p = 1.5.
            const double p = double(m_last.x() - plot.left()) * (bands - 1) / plot.width();
            const double y = double(plot.bottom() - m_last.y()) * 100.0 / plot.height();
            m_tip = TipText(p, y);
        }
    }
    if (m_tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(m_last + QPoint(10, -10)), m_tip, this);
}
