/*
 * Draws a table's rows through its own delegate and edits one cell at a time in a line edit laid
 * over the viewport. A left click on an already selected row goes from mousePressEvent to
 * BeginLabelEdit, which finds the column and opens the editor; Return, Escape or loss of focus
 * lead to EndLabelEdit, which writes or drops the text and announces a change. The edit row and
 * column are shared state: painting reads them to drop the highlight and blank the edited cell, so
 * they must be set and reset along with the editor.
 */
#include "modify/ui/CEditListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace revo {

namespace {
// The shortened text was built in a buffer of this size; longer texts are cut to fit it first.
constexpr int kFitBufferSize = 1024;
} // namespace

// Paints the rows as the owner-drawn list did: highlight across the whole row (to the client
// width), each cell's text fitted with "..." and no text under the open editor.
class CEditListCtrl::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CEditListCtrl* list)
        : QStyledItemDelegate(list)
        , m_pList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An open editor turns the highlight off for the whole list, although the row stays
        // selected in the selection model until the edit ends.
        const bool editing = m_pList->m_nEditColumn >= 0;
        const bool highlight = (option.state & QStyle::State_Selected) && !editing;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, highlight ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base));
        painter->setPen(highlight ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text));
        const int column = index.column();
        const bool beingEdited = editing && index.row() == m_pList->m_nEditRow && column == m_pList->m_nEditColumn;
        if (!beingEdited) {
            // Column 0 has a margin of 2 pixels on each side and the others 6: a cell 80 pixels
            // wide leaves 76 or 68 for its text.
            const QRect cell = column == 0 ? option.rect.adjusted(2, 0, -2, 0) : option.rect.adjusted(6, 0, -6, 0);
            // Cells take their horizontal alignment from the column's header item, not from their
            // own item; without a header item they are left-aligned.
            const QVariant align = m_pList->horizontalHeaderItem(column)
                ? QVariant(m_pList->horizontalHeaderItem(column)->textAlignment())
                : QVariant();
            const Qt::Alignment h = align.isValid() ? (Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
            const QString text = FitTextToWidth(QFontMetrics(painter->font()), index.data().toString(), cell.width());
            painter->drawText(cell, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

private:
    CEditListCtrl* m_pList;
};

CLVEdit::CLVEdit(CEditListCtrl* list, int x, int y)
    : QLineEdit(list->viewport())
    , m_pList(list)
    , m_x(x)
    , m_y(y)
{
    move(x, y);
}

void CLVEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    // The editor stays over the column it was opened for.
    if (pos() != QPoint(m_x, m_y))
        move(m_x, m_y);
}

void CLVEdit::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape are accepted and not passed on, because an ignored key would travel up to
    // the parent widgets, where a dialog reacts to both.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        m_pList->EndLabelEdit(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        m_pList->EndLabelEdit(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CLVEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Hiding the editor in EndLabelEdit can itself take the focus away; by then the list has let
    // go of it, so this test keeps the edit from ending twice.
    if (m_pList->GetEditor() == this)
        m_pList->EndLabelEdit(true);
}

CEditListCtrl::CEditListCtrl(QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
    setItemDelegate(new Delegate(this));
}

CEditListCtrl::~CEditListCtrl()
{
    // Editors (also ones already ended and waiting for deletion) go while the list is whole, so
    // no focus change reaches them from a half-destroyed list.
    m_pEdit = nullptr;
    qDeleteAll(viewport()->findChildren<CLVEdit*>(Qt::FindDirectChildrenOnly));
}

QString CEditListCtrl::FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width)
{
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return text;
    const QString copy = text.left(kFitBufferSize - 1);
    const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    // With 10 pixels for each letter and dot, ABCDEFGH in 68 pixels shrinks from 7 letters to 3,
    // since 30 + 30 fits and 40 + 30 does not. One letter is kept however narrow the column is, so
    // the result can be wider than asked.
    qsizetype n = copy.size() - 1;
    while (n > 1 && metrics.horizontalAdvance(copy.left(n)) + dotsWidth > width)
        --n;
    return copy.left(std::max<qsizetype>(n, 1)) + dots;
}

int CEditListCtrl::ColumnFromPoint(int row, const QPoint& point) const
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return -1;
    const int top = rowViewportPosition(row);
    if (point.y() < top || point.y() >= top + rowHeight(row))
        return -1;
    const QHeaderView* header = horizontalHeader();
    const int labelLeft = columnViewportPosition(0);
    const int labelRight = labelLeft + columnWidth(0);
    if (point.x() >= labelLeft && point.x() < labelRight)
        return 0;
    // Walks the columns in the order shown, skipping column 0 and hidden ones. With widths 100, 50
    // and 60 and the label at 0, x = 160 lies past 100 to 149 and falls in 150 to 209, the third
    // column.
    int left = labelRight;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical == 0 || header->isSectionHidden(logical))
            continue;
        const int width = columnWidth(logical);
        if (point.x() >= left && point.x() < left + width)
            return logical;
        left += width;
    }
    return -1;
}

bool CEditListCtrl::BeginLabelEdit(const QPoint& point)
{
    if (m_pEdit)
        EndLabelEdit(true);
    const int row = rowAt(point.y());
    if (row < 0 || !selectionModel()->isRowSelected(row, QModelIndex()))
        return false;
    const int column = ColumnFromPoint(row, point);
    if (column < 0)
        return false;
    const int x = columnViewportPosition(column);
    // The editor overlaps the row by a pixel above and below: a row at 20 with height 18 gets an
    // editor at 19 with height 20.
    const int y = rowViewportPosition(row) - 1;
    m_pEdit = new CLVEdit(this, x, y);
    m_pEdit->resize(columnWidth(column), rowHeight(row) + 2);
    const QTableWidgetItem* it = item(row, column);
    m_pEdit->setText(it ? it->text() : QString());
    m_pEdit->selectAll();
    m_nEditRow = row;
    m_nEditColumn = column;
    m_pEdit->show();
    m_pEdit->setFocus(Qt::OtherFocusReason);
    viewport()->update();
    return true;
}

void CEditListCtrl::EndLabelEdit(bool accepted)
{
    if (!m_pEdit)
        return;
    CLVEdit* edit = m_pEdit;
    m_pEdit = nullptr;
    const int row = m_nEditRow;
    const int column = m_nEditColumn;
    const QString text = edit->text();
    edit->hide();
    // The call can come from the editor's own key or focus handler, so the object must outlive it.
    edit->deleteLater();
    // Empty text counts as no change, so the cell keeps its old text.
    if (accepted && !text.isEmpty() && row >= 0 && row < rowCount()) {
        QTableWidgetItem* it = item(row, column);
        if (!it || it->text() != text) {
            if (it)
                it->setText(text);
            else
                setItem(row, column, new QTableWidgetItem(text));
            // During the signal GetEditColumn() still gives this column, while GetEditor() is
            // already null and GetLastEditColumn() still names the previous edit's column.
            emit cellEdited(column, this);
        }
    }
    // In every case the row is no longer selected nor focused.
    clearSelection();
    setCurrentIndex(QModelIndex());
    m_nLastEditColumn = column;
    m_nEditColumn = -1;
    m_nEditRow = -1;
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_pEdit) {
        const QPoint pos = event->position().toPoint();
        const int row = rowAt(pos.y());
        // A click on the selected row edits the clicked column, as the label editor of the list
        // view starts on a click on an already selected item.
        if (row >= 0 && selectionModel()->isRowSelected(row, QModelIndex())) {
            // A refused edit, such as a click right of the last column, falls through to the
            // normal press handling.
            if (BeginLabelEdit(pos))
                return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void CEditListCtrl::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    // A selected row's highlight reaches the client's right edge (less 2 pixels), also where
    // the columns end short of it.
    if (m_nEditColumn >= 0 || columnCount() == 0)
        return;
    // With columns ending at 300 and a client width of 400, the edge is 398 and the fill covers
    // 300 to 397.
    const int last = horizontalHeader()->logicalIndex(columnCount() - 1);
    const int rowRight = columnViewportPosition(last) + columnWidth(last);
    const int edge = m_nClientWidth - 2;
    if (rowRight >= edge)
        return;
    QPainter painter(viewport());
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const int top = rowViewportPosition(index.row());
        painter.fillRect(QRect(rowRight, top, edge - rowRight, rowHeight(index.row())), highlight);
    }
}

void CEditListCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    m_nClientWidth = viewport()->width();
}

} // namespace revo
