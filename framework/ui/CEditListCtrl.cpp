/*
 * Lets a table's cells be edited through editors laid over its viewport. A mouse press is resolved
 * by CellFromPoint and handed to BeginCellEdit or BeginCellChoice, which both have
 * PrepareEditorRect scroll and measure before they create anything. The editor later calls
 * NotifyEndEdit, which emits the signal and then lets the virtual OnEndCellEdit store the result.
 * No member holds the open editor: it is looked up among the viewport's children by object name
 * and its "ended" property.
 */
#include "framework/ui/CEditListCtrl.h"

#include "framework/ui/CInPlaceEdit.h"
#include "framework/ui/CInPlaceList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

CEditListCtrl::CEditListCtrl(QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own item editors stay off, so mousePressEvent alone decides when an editor opens.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Columns may be as narrow as the user drags them; the editors check the width themselves.
    horizontalHeader()->setMinimumSectionSize(0);
    // Sideways the list scrolls by pixels, so an editor can be lined up with a column.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling moves the focus to the list first, which ends an open editor and keeps its text.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnScrolled(); });
    // actionTriggered reports user scrolling but not setValue(), so the scrolling done in
    // PrepareEditorRect does not end an editor.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnScrolled(); });
}

CEditListCtrl::~CEditListCtrl()
{
    // An editor still open goes first, so no focus change reaches it while the list is half gone.
    qDeleteAll(viewport()->findChildren<CInPlaceEdit*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(viewport()->findChildren<CInPlaceList*>(Qt::FindDirectChildrenOnly));
}

QString CEditListCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void CEditListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // A cell has no item until one is set; the table takes ownership of the new one.
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QWidget* CEditListCtrl::GetOpenEditor() const
{
    // An ended editor remains a child until its deferred deletion runs, so the property is needed
    // to tell it from one still in use.
    for (QWidget* w : viewport()->findChildren<QWidget*>(QString::number(kEditorId), Qt::FindDirectChildrenOnly)) {
        if (auto* e = qobject_cast<CInPlaceEdit*>(w); e && !e->property("ended").toBool())
            return e;
        if (auto* l = qobject_cast<CInPlaceList*>(w); l && !l->property("ended").toBool())
            return l;
    }
    return nullptr;
}

int CEditListCtrl::CellFromPoint(const QPoint& point, int* column) const
{
    if (column)
        *column = -1;
    const int rows = rowCount();
    if (rows == 0)
        return -1;
    int top = rowAt(0);
    if (top < 0)
        top = 0;
    // The page size is estimated from the top row's height: a viewport of 200 pixels and rows of
    // 20 give 10, and rows top to top + 10 are tried. A zero height would divide by zero, so then
    // all rows are tried.
    const int perPage = rowHeight(top) > 0 ? viewport()->height() / rowHeight(top) : rows;
    const int last = std::min(rows - 1, top + perPage);
    const QHeaderView* header = horizontalHeader();
    for (int row = top; row <= last; ++row) {
        if (isRowHidden(row))
            continue;
        const int y = rowViewportPosition(row);
        if (point.y() < y || point.y() >= y + rowHeight(row))
            continue;
        // Walk the columns from the row's left edge (moved by the horizontal scroll position).
        int left = -horizontalOffset();
        // Columns are walked in the order shown on screen, which differs from the logical order
        // once they are moved; the caller gets the logical index.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            const int width = header->sectionSize(logical);
            // Both edges count, so on a shared border the left column wins: with two columns 50
            // wide, x = 50 belongs to the first.
            if (point.x() >= left && point.x() <= left + width) {
                if (column)
                    *column = logical;
                return row;
            }
            left += width;
        }
        // The point is level with this row but beside its columns; `column` is still -1.
        return -1;
    }
    return -1;
}

// Shared by both kinds of editor. `rect` is written only on success, but the list may have been
// scrolled even when the result is false.
bool CEditListCtrl::PrepareEditorRect(int row, int column, int minWidth, QRect& rect)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    // Only the row is brought into view here; the horizontal position is the next step's.
    const int horizontal = horizontalScrollBar()->value();
    scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(horizontal);
    if (rowViewportPosition(row) + rowHeight(row) < 0 || rowViewportPosition(row) > viewport()->height())
        return false;
    const int width = columnWidth(column);
    if (width < minWidth)
        return false;
    const QHeaderView* header = horizontalHeader();
    int offset = 0;
    // Adds up the visible columns shown to the left of this one, giving its distance from the
    // start of the row.
    for (int visual = 0; visual < header->visualIndex(column); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            offset += header->sectionSize(logical);
    }
    int boundsLeft = -horizontalOffset();
    const int clientRight = viewport()->width();
    // A column starting outside the viewport is scrolled to its left edge. With offset 300 and a
    // scroll position of 400 the sum is -100, so the position becomes 300. The scroll bar may
    // clamp the value, hence boundsLeft is read again.
    if (offset + boundsLeft < 0 || offset + boundsLeft > clientRight) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + offset + boundsLeft);
        boundsLeft = -horizontalOffset();
    }
    // For a column at offset 100, 80 wide and unscrolled, left is 104 and right is 181, or the
    // viewport's width if that is less.
    const int left = boundsLeft + offset + 4;
    const int right = std::min(left + width - 3, clientRight);
    const int top = rowViewportPosition(row);
    // This QRect constructor includes both corner points, hence the two subtractions of one.
    rect = QRect(QPoint(left, top), QPoint(right - 1, top + rowHeight(row) - 1));
    return true;
}

CInPlaceEdit* CEditListCtrl::BeginCellEdit(int row, int column)
{
    QRect rect;
    // A column 4 pixels wide or narrower has no room for an edit box.
    if (!PrepareEditorRect(row, column, 5, rect))
        return nullptr;
    // Created only after the checks, so a refusal leaves nothing to remove. The viewport is its
    // parent, and the box deletes itself when the edit ends.
    auto* edit = new CInPlaceEdit(this, row, column, GetItemText(row, column));
    const QTableWidgetItem* head = horizontalHeaderItem(column);
    // The box follows the column header's alignment; anything but right or centred becomes left.
    const Qt::Alignment format = head ? Qt::Alignment(head->textAlignment()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    edit->setAlignment((format & (Qt::AlignRight | Qt::AlignHCenter)) ? (format | Qt::AlignVCenter)
                                                                     : (Qt::AlignLeft | Qt::AlignVCenter));
    edit->setGeometry(rect);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return edit;
}

CInPlaceList* CEditListCtrl::BeginCellChoice(int row, int column, const QStringList& choices)
{
    QRect rect;
    if (!PrepareEditorRect(row, column, 10, rect))
        return nullptr;
    auto* list = new CInPlaceList(this, row, column, choices, GetItemText(row, column));
    // The selection field is as high as a row; the drop-down part reaches six rows down.
    rect.setHeight(rowHeight(row));
    list->setGeometry(rect);
    list->setMaxVisibleItems(6);
    list->show();
    list->setFocus(Qt::OtherFocusReason);
    return list;
}

void CEditListCtrl::NotifyEndEdit(int row, int column, const std::optional<QString>& text)
{
    // The signal goes out before the cell is written, so a directly connected slot still finds the
    // old text in the cell.
    emit endCellEdit(row, column, text.value_or(QString()), !text.has_value());
    OnEndCellEdit(row, column, text);
}

void CEditListCtrl::OnEndCellEdit(int row, int column, const std::optional<QString>& text)
{
    // An empty string is a value and clears the cell; only a missing value leaves it as it was.
    if (text)
        SetItemText(row, column, *text);
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        int column = -1;
        const int row = CellFromPoint(event->position().toPoint(), &column);
        if (row >= 0) {
            // Read before this press changes the selection, otherwise the first click on a row
            // would already open an editor.
            const bool selected = selectionModel()->isRowSelected(row, QModelIndex());
            // The edit box takes precedence if a column is both editable and a choice. Either
            // branch returns without the base class, even if no editor could be opened.
            if (IsCellEditable(column) && selected) {
                BeginCellEdit(row, column);
                return;
            }
            if (IsCellChoice(column) && selected) {
                QStringList choices;
                FillCellChoices(choices, row, column);
                BeginCellChoice(row, column, choices);
                return;
            }
            selectRow(row);
            setCurrentCell(row, column);
        }
    }
    QTableWidget::mousePressEvent(event);
}

void CEditListCtrl::OnScrolled()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Without an active window no focus change arrives; end the editor all the same.
    if (QWidget* editor = GetOpenEditor()) {
        if (auto* e = qobject_cast<CInPlaceEdit*>(editor))
            e->EndEdit();
        else if (auto* l = qobject_cast<CInPlaceList*>(editor))
            l->EndEdit();
    }
}

void CPartsListCtrl::SetDisplayOrder(int row, int order)
{
    // Setting an item's text emits itemChanged during the call, so directly connected slots see
    // IsUpdating() as true and can tell this write from others.
    m_bUpdating = true;
    SetItemText(row, 1, order > 0 ? QString::number(order) : QString());
    m_bUpdating = false;
}

// Replaces the plain write of the base class: the typed text is reduced to a number first. "12abc"
// stores 12, while "abc" and "-5" both become 0 and empty the cell.
void CPartsListCtrl::OnEndCellEdit(int row, int column, const std::optional<QString>& text)
{
    if (!text || column != 1)
        return;
    // As atoi: leading blanks and sign, then digits; anything else ends the number.
    const QString t = text->trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long value = 0;
    // The bound is tested before each multiplication, so value reaches 9999999999 at most and
    // cannot overflow; further digits are dropped.
    while (i < t.size() && t[i].isDigit() && value < 1000000000LL)
        value = value * 10 + t[i++].digitValue();
    if (negative)
        value = -value;
    // Clamped to the range of int: 9999999999 becomes 2147483647.
    SetDisplayOrder(row, value < 0 ? 0 : int(std::min<long long>(value, 0x7FFFFFFF)));
}
