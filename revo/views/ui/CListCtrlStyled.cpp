/*
 * Keeps a style record for each row and cell beside the table widget's own items, and paints cells
 * from those records. The setters find a record through GetCellRecord and change it, and the
 * delegate asks ResolveCellStyle for the result at each paint. Row i of the table must match
 * m_rows[i], so rows and columns have to be added and removed through this class's own methods;
 * Qt's insertRow, removeRow or sorting would not move the records. Columns go in before rows,
 * because a row's text needs an item in column 0.
 */
#include "views/ui/CListCtrlStyled.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <atomic>

namespace {
// One count for all lists in the process. It covers row records only, not the cell records inside
// them.
std::atomic<int> s_liveRecords{0};

// Counts row records, so a test can see that deleting rows frees them.
std::unique_ptr<iLS_item> NewRowRecord()
{
    ++s_liveRecords;
    return std::unique_ptr<iLS_item>(new iLS_item);
}

// Frees the row's cell records with it, as the row record owns them. The null test makes sure the
// count drops once per record.
void FreeRowRecord(std::unique_ptr<iLS_item>& record)
{
    if (record) {
        record.reset();
        --s_liveRecords;
    }
}
} // namespace

// Paints each cell with its record's colours and font, as the custom-draw notifications did.
class CListCtrlStyled::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CListCtrlStyled* list)
        : QStyledItemDelegate(list)
        , m_pList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const CellLook look = m_pList->ResolveCellStyle(index.row(), index.column(), selected);
        // The painter is shared with the other cells, so the pen and font set here must not leak
        // into them.
        painter->save();
        painter->fillRect(option.rect, look.background);
        painter->setPen(look.text);
        painter->setFont(look.font ? *look.font : option.font);
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment a = align.isValid() ? Qt::Alignment(align.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Measured after setFont, because a bold cell font is wider and would otherwise be elided
        // too late.
        const QFontMetrics fm(painter->font());
        painter->drawText(textRect, int(a | Qt::AlignVCenter) | Qt::TextSingleLine,
                          fm.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

private:
    // Not owned; the list is this delegate's parent.
    CListCtrlStyled* m_pList;
};

CListCtrlStyled::CListCtrlStyled(QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
    setItemDelegate(new Delegate(this));
    // Taken once from the active palette, so selected rows look the same when the list loses the
    // focus, and a later palette change does not reach them.
    m_selText = palette().color(QPalette::Active, QPalette::HighlightedText);
    m_selBack = palette().color(QPalette::Active, QPalette::Highlight);
}

CListCtrlStyled::~CListCtrlStyled()
{
    // The vector would free the records by itself, but only DeleteItem also lowers the live count.
    DeleteAllItems();
}

int CListCtrlStyled::LiveRecordCount()
{
    return s_liveRecords.load();
}

int CListCtrlStyled::InsertColumn(int index, const QString& heading, Qt::Alignment format, int width, int subItem)
{
    if (index < 0)
        return -1;
    index = std::min(index, columnCount());
    insertColumn(index);
    auto* head = new QTableWidgetItem(heading);
    head->setTextAlignment(format | Qt::AlignVCenter);
    setHorizontalHeaderItem(index, head);
    if (width != -1)
        setColumnWidth(index, width);
    (void)subItem; // a sub-item number only matters to the list view's own bookkeeping
    // Every row gets a record for the new column: cell position index - 1, or 0 for index 0.
    const size_t position = index == 0 ? 0 : size_t(index - 1);
    // In a list of three columns each row holds cells for columns 1 and 2. A column inserted at 2
    // gets position 1, and the old column 2 record moves on to serve column 3. Inserting at 0
    // leaves the row record, with its style and user data, standing for column 0.
    for (auto& row : m_rows) {
        const size_t at = std::min(position, row->cells.size());
        row->cells.insert(row->cells.begin() + std::ptrdiff_t(at), std::make_unique<iLS_item>());
    }
    for (int r = 0; r < rowCount(); ++r) {
        auto* it = new QTableWidgetItem();
        it->setTextAlignment(format | Qt::AlignVCenter);
        setItem(r, index, it);
    }
    return index;
}

int CListCtrlStyled::InsertItem(int row, const QString& text, bool hasUserData, std::int32_t userData)
{
    // Out-of-range positions are moved to the nearest end: with 5 rows, -1 becomes 0 and 99
    // becomes 5. The returned index is the one really used.
    row = std::clamp(row, 0, rowCount());
    std::unique_ptr<iLS_item> record = NewRowRecord();
    if (hasUserData) {
        record->userData = userData;
        record->userDataSet = true;
    }
    for (int c = 1; c < columnCount(); ++c)
        record->cells.push_back(std::make_unique<iLS_item>());
    // The record goes in before the table row, so anything that reacts to the new row already
    // finds its record at the same index.
    m_rows.insert(m_rows.begin() + row, std::move(record));
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c) {
        auto* it = new QTableWidgetItem(c == 0 ? text : QString());
        if (const QTableWidgetItem* head = horizontalHeaderItem(c))
            it->setTextAlignment(Qt::Alignment(head->textAlignment()));
        setItem(row, c, it);
    }
    return row;
}

bool CListCtrlStyled::SetItemData(int row, std::int32_t value)
{
    iLS_item* record = GetCellRecord(row, 0);
    if (!record)
        return false;
    record->userData = value;
    record->userDataSet = true;
    return true;
}

std::int32_t CListCtrlStyled::GetItemData(int row) const
{
    // A stored 0 and a row without data look the same to the caller.
    const iLS_item* record = GetCellRecord(row, 0);
    return record && record->userDataSet ? record->userData : 0;
}

bool CListCtrlStyled::SetItemText(int row, int column, const QString& text)
{
    QTableWidgetItem* it = item(row, column);
    if (!it)
        return false;
    it->setText(text);
    return true;
}

QString CListCtrlStyled::GetItemText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

// Column k maps to cells[k - 1]. The list keeps ownership; the pointer stays good while other rows
// come and go, until its own row is deleted.
iLS_item* CListCtrlStyled::GetCellRecord(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return nullptr;
    iLS_item* record = m_rows[size_t(row)].get();
    if (column == 0)
        return record;
    return size_t(column - 1) < record->cells.size() ? record->cells[size_t(column - 1)].get() : nullptr;
}

bool CListCtrlStyled::SetCellStyle(int row, int column, int flags, bool redraw)
{
    iLS_item* record = GetCellRecord(row, column);
    if (!record)
        return false;
    // The flags replace the old ones: passing kBold alone also switches off a text colour set
    // earlier. Dropping the font makes ResolveCellStyle build a new one. With redraw false a
    // caller can style many cells and repaint once.
    record->styleFlags = flags;
    record->fontStyleSet = (flags & iLS_item::kFontMask) != 0;
    record->font.reset();
    if (redraw)
        viewport()->update();
    return true;
}

bool CListCtrlStyled::SetCellBkColor(int row, int column, const QColor& color, bool redraw)
{
    iLS_item* record = GetCellRecord(row, column);
    if (!record)
        return false;
    record->bkColor = color;
    if (redraw)
        viewport()->update();
    return true;
}

bool CListCtrlStyled::SetCellTextColor(int row, int column, const QColor& color, bool redraw)
{
    iLS_item* record = GetCellRecord(row, column);
    if (!record)
        return false;
    record->textColor = color;
    if (redraw)
        viewport()->update();
    return true;
}

bool CListCtrlStyled::DeleteItem(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    // Erasing alone would free the record without lowering the count.
    FreeRowRecord(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    removeRow(row);
    return true;
}

bool CListCtrlStyled::DeleteAllItems()
{
    while (!m_rows.empty())
        DeleteItem(0);
    // Also removes table rows that have no record.
    setRowCount(0);
    return true;
}

// Selection overrides the colours but not the font. Flags 0x11 (bold and text colour) on an
// unselected cell give its own text colour, the palette's base as background and, as 0x11 & 0x0F
// is not 0, a bold font.
CListCtrlStyled::CellLook CListCtrlStyled::ResolveCellStyle(int row, int column, bool selected) const
{
    CellLook look;
    const iLS_item* record = GetCellRecord(row, column);
    const QPalette& pal = palette();
    if (selected)
        look.text = m_selText;
    else if (record && (record->styleFlags & iLS_item::kTextColor))
        look.text = record->textColor;
    else
        look.text = pal.color(QPalette::Text);
    if (selected)
        look.background = m_selBack;
    else if (record && (record->styleFlags & iLS_item::kBkColor))
        look.background = record->bkColor;
    else
        look.background = pal.color(QPalette::Base);
    if (record && (record->styleFlags & iLS_item::kFontMask)) {
        // The font is cached in the record although this method is const. It starts from the
        // list's font at that moment, so a later change of the list's font shows only after
        // SetCellStyle has dropped the cache.
        auto* mutableRecord = const_cast<iLS_item*>(record);
        if (!mutableRecord->font) {
            QFont f = font();
            f.setWeight((record->styleFlags & iLS_item::kBold) ? QFont::Bold : QFont::Normal);
            f.setItalic(record->styleFlags & iLS_item::kItalic);
            f.setUnderline(record->styleFlags & iLS_item::kUnderline);
            f.setStrikeOut(record->styleFlags & iLS_item::kStrikeOut);
            mutableRecord->font = f;
        }
        look.font = mutableRecord->font;
    }
    return look;
}
