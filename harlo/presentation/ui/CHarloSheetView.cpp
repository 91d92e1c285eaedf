/*
 * Lays out, paints and exports the grid of a design sheet, with header rows that stay in place
 * while the body scrolls. OnInitialUpdate builds the sheet and later refresh hints refill it; both
 * then renew the scroll ranges and emit Updated for the surrounding frame. Window, image and PDF
 * share PaintCells and the same font in table pixels, so they break lines alike. Sizes come from
 * the grid's row heights and column widths, and mouse positions are turned back into cells by the
 * same sums.
 */
#include "ui/CHarloSheetView.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CSheetPagePlan.h"

#include "shell/CHarloCommandTarget.h"

#include "archive/CAtomicFile.h"
#include "framework/ui/CZoPrintJob.h"

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace {

// Takes the colour as 0xRRGGBB and ignores higher bits: 0x4472C4 gives 68, 114, 196.
QColor FromRgb(uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The index of the last header row, not a count: rows 0 to 5 are header and the body starts at row
// 6.
constexpr int kHeaderRows = 5;
// Shared by measuring and painting of row heads, so that a text wraps in the row just as it was
// measured.
constexpr int kLabelFlags = Qt::AlignLeft | Qt::TextWordWrap;
const QColor kGridLine(192, 192, 192);
const QColor kHeaderBack(240, 240, 240);

} // namespace

CHarloSheetView::CHarloSheetView(CHarloSheetDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_doc(doc)
{
    setObjectName(doc.IsStructural() ? QStringLiteral("CHarloSheetViewSt") : QStringLiteral("CHarloSheetViewAc"));
    m_sheet = CHarloSheet::Create(doc);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    // Lets the sheet ask how high a text becomes when wrapped to a width. The large height of the
    // rectangle keeps it from limiting the result.
    m_sheet->measureText = [this](const QString& text, int width) {
        return TableFontMetrics().boundingRect(QRect(0, 0, width, 100000), kLabelFlags, text).height();
    };
    viewport()->setBackgroundRole(QPalette::Base);
    doc.AddView(this);
}

CHarloSheetView::~CHarloSheetView()
{
    Detach();
}

void CHarloSheetView::Detach()
{
    // The frame detaches the view when it closes and the destructor calls this again; the flag
    // makes sure the view is removed once.
    if (m_bAttached)
        m_doc.RemoveView(this);
    m_bAttached = false;
}

void CHarloSheetView::OnInitialUpdate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sheet->Build();
    QApplication::restoreOverrideCursor();
    // Comes after the build because the ranges depend on the grid's final size.
    UpdateScrollBars();
    viewport()->update();
    emit Updated();
}

void CHarloSheetView::OnUpdate(IHarloView* sender, int hint)
{
    // The engine's workers write the tree while a calculation runs: the sheet waits for the
    // refresh that follows it.
    if (hint == kHintRefresh && sender != this && m_sheet->IsBuilt() && !CHarloCommandTarget::IsBusy()) {
        m_sheet->Refill();
        UpdateScrollBars();
        viewport()->update();
    }
    // Sent for every hint, even when the sheet was not refilled, so the frame can renew its button
    // states while a calculation runs too.
    emit Updated();
}

// Adds the widths of the columns before this one: with widths 30, 50 and 40, column 2 starts at
// 80. RowTop does the same with heights.
int CHarloSheetView::ColumnLeft(int column) const
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += m_sheet->Grid().GetColumnWidth(c);
    return x;
}

int CHarloSheetView::RowTop(int row) const
{
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += m_sheet->Grid().GetRowHeight(r);
    return y;
}

int CHarloSheetView::HeaderHeight() const
{
    // The top of the first body row: six header rows of 20 pixels give 120.
    return RowTop(kHeaderRows + 1);
}

QSize CHarloSheetView::TableSize() const
{
    const CSheetGrid& g = m_sheet->Grid();
    // GetColCount and GetRowCount act as last indexes here, since column 0 and row 0 are part of
    // the table; one more gives the end of the last one.
    return QSize(ColumnLeft(g.GetColCount() + 1) + 1, RowTop(g.GetRowCount() + 1) + 1);
}

// Paints an inclusive block of cells. The offsets say where the block's first cell goes, not where
// cell 0,0 would be, so callers can place any strip anywhere.
void CHarloSheetView::PaintCells(QPainter& p, int firstRow, int lastRow, int firstColumn, int lastColumn, int yOffset,
                                 int xOffset) const
{
    const CSheetGrid& g = m_sheet->Grid();
    const QFontMetrics fm(p.font());
    int y = yOffset;
    for (int r = firstRow; r <= lastRow; ++r) {
        const int h = g.GetRowHeight(r);
        int x = xOffset;
        bool firstShown = true;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int w = g.GetColumnWidth(c);
            if (w <= 0)
                continue;
            // A block may begin inside a spanned cell, whose text belongs to a column further
            // left. If column 2 spans to 5 and the block starts at 4, the search goes back to 2
            // and its content is drawn over columns 4 and 5. Hidden columns are skipped before
            // this, so the search happens at the first visible one.
            int owner = c;
            if (firstShown)
                while (owner > 0 && g.At(r, owner).covered)
                    --owner;
            firstShown = false;
            const CSheetCell& cell = g.At(r, owner);
            // Covered cells further right paint nothing, as their area was filled with the
            // spanning cell; x still moves on below.
            if (h > 0 && !cell.covered) {
                int width = w;
                // The span is cut at the block's last column, so that it does not run into the
                // next strip or off the page.
                for (int k = c + 1; k <= std::min(cell.coverTo, lastColumn); ++k)
                    width += g.GetColumnWidth(k);
                const QRect rect(x, y, width, h);
                // Values are white even in header rows, other header cells grey; a colour set on
                // the cell wins over both.
                QColor back = cell.value ? QColor(Qt::white)
                                         : (r <= kHeaderRows ? kHeaderBack : QColor(Qt::white));
                if (cell.background != CSheetCell::kNoColour)
                    back = FromRgb(cell.background);
                p.fillRect(rect, back);
                p.setPen(kGridLine);
                if (!cell.noRightLine)
                    p.drawLine(rect.topRight(), rect.bottomRight());
                // Body rows show no horizontal lines unless a border is set.
                if (r <= kHeaderRows)
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
                // Drawn after the grey header line because it covers the same pixels.
                if (cell.bottomBorder) {
                    p.setPen(QPen(Qt::black, 1));
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
                }
                if (!cell.text.isEmpty()) {
                    p.setPen(cell.value && !cell.enabled ? QColor(96, 96, 96) : QColor(Qt::black));
                    const QRect inner = rect.adjusted(3, 1, -3, -1);
                    if (cell.value) {
                        p.drawText(inner, Qt::AlignRight | Qt::AlignTop,
                                   fm.elidedText(cell.text, Qt::ElideRight, std::max(inner.width(), 0)));
                    } else if (r > kHeaderRows) {
                        // Row heads whole, wrapped; in a row made taller for a long one they start
                        // at its top, on the line of its values.
                        const int v = h > CSheetGrid::kDefaultHeight ? Qt::AlignTop : Qt::AlignVCenter;
                        p.drawText(inner, kLabelFlags | v, cell.text);
                    } else {
                        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                                   fm.elidedText(cell.text, Qt::ElideRight, std::max(inner.width(), 0)));
                    }
                }
            }
            x += w;
        }
        y += h;
    }
}

// Gives the metrics of the font SetTableFont paints with; if the two differed, measured row
// heights would no longer fit the wrapped text.
QFontMetrics CHarloSheetView::TableFontMetrics() const
{
    QFont f = font();
    f.setPixelSize(QFontInfo(font()).pixelSize());
    return QFontMetrics(f);
}

void CHarloSheetView::SetTableFont(QPainter& painter) const
{
    // The table is laid out in screen pixels and the painter scales it to its device: a point
    // size would be resolved at the device's own resolution (1200 dpi on a printer) and then
    // scaled once more. The text keeps its size in the table's pixels.
    QFont f = font();
    f.setPixelSize(QFontInfo(font()).pixelSize());
    painter.setFont(f);
}

void CHarloSheetView::Render(QPainter& painter) const
{
    painter.save();
    SetTableFont(painter);
    painter.fillRect(QRect(QPoint(0, 0), TableSize()), Qt::white);
    PaintCells(painter, 0, m_sheet->Grid().GetRowCount(), 0, m_sheet->Grid().GetColCount(), 0, 0);
    painter.restore();
}

QImage CHarloSheetView::GrabTable() const
{
    QImage image(TableSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(painter);
    return image;
}

bool CHarloSheetView::PrintToPdf(const QString& path, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString reason = CZoPrintJob::Print(printer, m_doc.GetSystemName(), [this](QPainter& painter,
                                                                                     QPagedPaintDevice& pdf) {
        // The table at the size the window shows it, 96 of its pixels an inch: its 9-point text
        // stays 9 points on paper, readable, and a wide sheet goes on over further pages.
        const QRect page = pdf.pageLayout().paintRectPixels(pdf.logicalDpiX());
        // At 1200 dpi the scale is 12.5, so a printable width of 13200 device pixels holds 1056
        // table pixels. The plan works in table pixels, hence the division of the page size.
        const double scale = pdf.logicalDpiX() / 96.0;
        const std::vector<CSheetPagePlan::Page> pages =
            CSheetPagePlan::Plan(m_sheet->Grid(), kHeaderRows, int(page.width() / scale), int(page.height() / scale));
        painter.scale(scale, scale);
        SetTableFont(painter);
        const int header = HeaderHeight();
        for (size_t i = 0; i < pages.size(); ++i) {
            // The first page is already open when the painter starts, so a new one is begun only
            // from the second on.
            if (i > 0 && !pdf.newPage())
                return QStringLiteral("the PDF could not be written");
            int x = 0;
            const std::vector<int> rows = CSheetPagePlan::RowsOf(pages[i]);
            for (const auto& [first, last] : pages[i].columns) {
                // Each page repeats the header rows, limited to the columns it shows.
                PaintCells(painter, 0, kHeaderRows, first, last, 0, x);
                // The page's rows one under the other: a strip leaves out the rows showing
                // nothing in its columns.
                int y = header;
                // Rows are painted singly because a page's list may have gaps: rows 6 and 9 of 20
                // pixels under a header of 120 land at 120 and 140.
                for (int r : rows) {
                    PaintCells(painter, r, r, first, last, y, x);
                    y += m_sheet->Grid().GetRowHeight(r);
                }
                x += CSheetPagePlan::RunWidth(m_sheet->Grid(), first, last);
            }
        }
        return QString();
    });
    if (error)
        *error = reason;
    // An empty reason means success, here and in SaveImage.
    return reason.isEmpty();
}

bool CHarloSheetView::SaveImage(const QString& path, QString* error) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The PNG is made in memory first, so a failed encoding leaves the target file untouched.
    if (!GrabTable().save(&buffer, "PNG")) {
        if (error)
            *error = QStringLiteral("%1: the image could not be made").arg(path);
        return false;
    }
    const QString reason = CAtomicFile::Write(path, buffer.data());
    if (error)
        *error = reason;
    return reason.isEmpty();
}

void CHarloSheetView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (!m_sheet->IsBuilt())
        return;
    SetTableFont(p);
    const int dx = -horizontalScrollBar()->value();
    const int dy = -verticalScrollBar()->value();
    const int header = HeaderHeight();
    p.save();
    // The body is clipped below the header. With a header of 120 and a scroll of 50, row 6 starts
    // at 70 and its part above 120 stays hidden.
    p.setClipRect(QRect(0, header, viewport()->width(), viewport()->height()));
    PaintCells(p, kHeaderRows + 1, m_sheet->Grid().GetRowCount(), 0, m_sheet->Grid().GetColCount(), header + dy, dx);
    p.restore();
    // Painted after the clip is lifted, at a fixed top; it follows only the horizontal scroll.
    PaintCells(p, 0, kHeaderRows, 0, m_sheet->Grid().GetColCount(), 0, dx);
}

bool CHarloSheetView::CellAt(const QPoint& pos, int& row, int& column) const
{
    const CSheetGrid& g = m_sheet->Grid();
    const int x = pos.x() + horizontalScrollBar()->value();
    const int header = HeaderHeight();
    // Header rows do not scroll vertically. With a header of 120 and a scroll of 50, a click at
    // 130 means table position 180, while one at 100 stays 100.
    const int y = pos.y() < header ? pos.y() : pos.y() + verticalScrollBar()->value();
    row = -1;
    column = -1;
    // Rows of no height cannot match, since the position would have to be both at and above the
    // same edge. The same holds for hidden columns.
    for (int r = 0, top = 0; r <= g.GetRowCount(); top += g.GetRowHeight(r), ++r)
        if (y >= top && y < top + g.GetRowHeight(r))
            row = r;
    for (int c = 0, left = 0; c <= g.GetColCount(); left += g.GetColumnWidth(c), ++c)
        if (x >= left && x < left + g.GetColumnWidth(c))
            column = c;
    if (row < 0 || column < 0)
        return false;
    // A click on a spanned cell is a click on the cell that spans it.
    while (column > 0 && g.At(row, column).covered)
        --column;
    return true;
}

void CHarloSheetView::mouseReleaseEvent(QMouseEvent* event)
{
    int row, column;
    // CellAt comes last, so row and column are set whenever Click is reached; a click outside the
    // table is ignored.
    if (event->button() == Qt::LeftButton && !CHarloCommandTarget::IsBusy()
        && CellAt(event->position().toPoint(), row, column)) {
        m_sheet->Click(row, column);
        viewport()->update();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHarloSheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CHarloSheetView::UpdateScrollBars()
{
    const QSize table = TableSize();
    const QSize view = viewport()->size();
    // The range is the part that does not fit: a table of 1500 in a view of 900 scrolls by 600,
    // and a smaller table by 0.
    horizontalScrollBar()->setRange(0, std::max(0, table.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, table.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}
