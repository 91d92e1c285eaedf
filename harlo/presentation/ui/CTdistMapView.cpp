/*
 * Paints one slot of the thickness map and maps thickness to colour. Draw does all the painting:
 * paintEvent calls it for the screen and the frame's GrabPane for an image, so both show the same
 * picture. It takes the colour range from the project on each call, and the scale and the cells
 * share one colour table. The view registers with the document in its constructor and must leave
 * it through Detach before the document goes.
 */
#include "ui/CTdistMapView.h"

#include "presentation/CTdistMapDoc.h"

#include "core/CHarloProject.h"

#include <QPainter>
#include <QPolygon>

namespace {

QColor FromRgb(uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void DrawMapText(QPainter& p, int x, int y, int height, const QString& text)
{
    QFont f = p.font();
    // A pixel size below 1 is not valid for a QFont.
    f.setPixelSize(std::max(height, 1));
    p.setFont(f);
    const QRect box = p.fontMetrics().boundingRect(text);
    p.fillRect(QRect(x, y, box.width() + 2, p.fontMetrics().height()), Qt::white);
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to make y the top of the text and match
    // the white box behind it.
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

} // namespace

const std::array<uint32_t, 16>& ThicknessColours()
{
    // The fractions of the table, times 255 and truncated.
    static const float table[16][3] = {{0, 0, 1},       {0, 0.26f, 1},    {0, 0.53f, 1},    {0, 0.80f, 1},
                                       {0, 1, 0.94f},   {0, 1, 0.68f},    {0, 1, 0.39f},    {0, 1, 0.13f},
                                       {0.13f, 1, 0},   {0.39f, 1, 0},    {0.68f, 1, 0},    {0.94f, 1, 0},
                                       {1, 0.80f, 0},   {1, 0.53f, 0},    {1, 0.26f, 0},    {1, 0, 0}};
    // The table is built on the first call and kept, so the returned reference stays valid. Entry
    // 1, for example, is 0, 0.26 and 1: 0.26 * 255 = 66.3 is cut to 66, giving 0x0042FF.
    static const std::array<uint32_t, 16> colours = [] {
        std::array<uint32_t, 16> c{};
        for (int i = 0; i < 16; ++i)
            c[size_t(i)] = (uint32_t(table[i][0] * 255.0f) << 16) | (uint32_t(table[i][1] * 255.0f) << 8)
                           | uint32_t(table[i][2] * 255.0f);
        return c;
    }();
    return colours;
}

int GetThicknessColorIndex(double value, double a, double b)
{
    // The ends may come in either order. For 0 to 16 the step is 1: 3.5 gives index 3, 15.5 gives
    // 15, and so does 40, as values above the range keep the top colour. A value of -1 gets no
    // colour.
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double step = (hi - lo) * 0.0625;
    if (value < lo)
        return -1;
    if (value > hi - step)
        return 15;
    // A range of zero width has no steps: a value at its ends is the lowest colour.
    if (step <= 0.0)
        return 0;
    // The clamp keeps a quotient changed by rounding inside the table.
    return std::clamp(int((value - lo) / step), 0, 15);
}

CTdistMapView::CTdistMapView(CTdistMapDoc& doc, int slot, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_slot(slot)
{
    setObjectName(QStringLiteral("CTdistMapView%1").arg(slot));
    setMinimumSize(200, 150);
    doc.AddView(this);
}

CTdistMapView::~CTdistMapView()
{
    Detach();
}

void CTdistMapView::Detach()
{
    // The frame's CloseFrame and the destructor both come here; the flag lets only the first call
    // reach the document.
    if (m_bAttached)
        m_doc.RemoveView(this);
    m_bAttached = false;
}

void CTdistMapView::OnUpdate(IHarloView*, int)
{
    update();
    emit Updated();
}

void CTdistMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p, rect());
}

void CTdistMapView::Draw(QPainter& p, const QRect& rc) const
{
    // Font, pen and brush change below; the matching restore gives the caller its painter back as
    // it was.
    p.save();
    p.fillRect(rc, Qt::white);
    DrawMapText(p, rc.left() + 5, rc.top() + 5, 12, m_doc.GetPartName() + QStringLiteral(" - ") + m_doc.GetModelName(m_slot));

    const CHarloProject* project = m_doc.GetProject();
    const int lo = project ? project->GetColorRangeMin() : 0;
    const int hi = project ? project->GetColorRangeMax() : 0;
    // Integer division: a height of 560 gives 560 / 16 = 35, then 35 / 4 = 8. Below 64 the side is
    // 0 and the squares are left out.
    const int d = ScaleSquare(rc.height());
    QRect square(rc.right() + 1 - d - 15, rc.top() + 15, d, d);
    DrawMapText(p, square.left(), rc.top() + d, 8, QString::number(hi));
    // The squares run from the highest colour at the right to the lowest at the left. After the
    // loop the rectangle stands one side further left, where the lower end's label goes.
    for (int i = 15; i >= 0; --i) {
        if (d > 0)
            p.fillRect(square, FromRgb(ThicknessColours()[size_t(i)]));
        square.translate(-d, 0);
    }
    DrawMapText(p, square.left(), rc.top() + d, 8, QString::number(lo));

    const QRect map(QPoint(rc.left() + 5, rc.top() + 45), QPoint(rc.right() + 1 - 5, rc.bottom() + 1 - 5));
    const CTdistSlot& slot = m_doc.GetSlot(m_slot);
    const double w = slot.maxX - slot.minX;
    const double h = slot.maxY - slot.minY;
    // Without bounds of some extent the cells have nothing to be placed against.
    if (slot.hasBounds && w > 0.0 && h > 0.0 && map.width() > 0 && map.height() > 0) {
        const double aw = map.width(), ah = map.height();
        // Each axis is stretched on its own to fill the map area, so proportions are not kept.
        // With minX 100, w 200 and a map 400 wide, x = 150 lands 100 pixels from the left edge.
        // minY is at the top.
        const auto mx = [&](double x) { return int(aw * (x - slot.minX) / w) + map.left(); };
        const auto my = [&](double y) { return int(ah * (y - slot.minY) / h) + map.top(); };
        const double g = slot.gridSize;
        for (const TDNODE& cell : slot.cells) {
            const int index = GetThicknessColorIndex(cell.thickness, lo, hi);
            if (index < 0)
                continue;
            const QColor colour = FromRgb(ThicknessColours()[size_t(index)]);
            const QRect r(QPoint(mx(cell.x), my(cell.y)), QPoint(mx(cell.x + g), my(cell.y + g)));
            // The pen has the fill's colour, so the one-pixel border covers the seams between
            // neighbouring cells.
            p.setPen(QPen(colour, 1));
            p.setBrush(colour);
            p.drawRect(r.normalized());
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        for (const auto& outline : slot.outlines) {
            if (outline.empty())
                continue;
            QPolygon poly;
            for (const iPOINT& v : outline)
                poly << QPoint(mx(v.x), my(v.y));
            // drawPolyline does not close a shape, so the first point is repeated. Empty outlines
            // are skipped above because they have no first point.
            poly << poly.front();
            p.drawPolyline(poly);
        }
    }
    p.restore();
}
