/*
 * Supplies the common part of the grid views: fonts, cell styles, fill control and copying. A
 * derived class provides SetupGrid and FillGrid; OnInitialUpdate has to run first, since OnUpdate
 * ignores refreshes until the grid is set up. m_bFilling is raised around both steps so that a
 * derived class can tell its own cell changes from the user's.
 */
#include "ui/CHarloTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>
#include <climits>
#include <map>

namespace {

/// Marks a value that is a number (the grid's number flag).
constexpr int kNumberRole = Qt::UserRole + 1;

// Qt stacks override cursors, so each set needs one restore; the destructor gives it on every way
// out, and nested guards work.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CHarloTableView::CHarloTableView(QWidget* parent)
    : QTableView(parent)
    , m_model(new QStandardItemModel(this))
    , m_normalFont(kFontFamily)
{
    m_normalFont.setPointSize(kFontPointSize);
    m_normalFont.setWeight(QFont::Normal);
    // Copied after family and size are set, so the two fonts differ only in weight.
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(QFont::Bold);
    setFont(m_normalFont);
    setModel(m_model);
    setWordWrap(false);
}

CHarloTableView::~CHarloTableView() = default;

void CHarloTableView::OnInitialUpdate()
{
    CWaitCursor wait;
    m_bFilling = true;
    SetupGrid();
    m_bSetUp = true;
    m_bFilling = false;
    RunFill();
}

void CHarloTableView::OnUpdate(IHarloView* sender, int hint)
{
    if (sender == this || hint != kHintRefresh || !m_bSetUp)
        return;
    CWaitCursor wait;
    RunFill();
}

void CHarloTableView::RunFill()
{
    m_bFilling = true;
    FillGrid();
    m_bFilling = false;
    ++m_nFills;
}

bool CHarloTableView::HasSelection() const
{
    return selectionModel() && selectionModel()->hasSelection();
}

bool CHarloTableView::CopySelection()
{
    if (!HasSelection())
        return false;
    // Ordered maps sort the cells by row and column, since selectedIndexes() promises no order.
    std::map<int, std::map<int, QString>> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        cells[index.row()][index.column()] = index.data().toString();
    // Every line spans the same columns, so a ragged selection keeps its shape when pasted. With A
    // and B in columns 1 and 3 of one row and C in column 2 of the next, first is 1 and last is 3:
    // the lines hold A, blank, B and blank, C, blank.
    int first = INT_MAX, last = -1;
    for (const auto& [row, columns] : cells) {
        first = std::min(first, columns.begin()->first);
        last = std::max(last, columns.rbegin()->first);
    }
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList fields;
        for (int c = first; c <= last; ++c) {
            const auto it = columns.find(c);
            fields << (it == columns.end() ? QString() : it->second);
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return true;
}

void CHarloTableView::SetStyleIntValue(QStandardItem* item, long n)
{
    if (!item)
        return;
    // Both calls can raise the model's itemChanged signal, so a caller outside a fill should raise
    // the filling flag first.
    item->setText(QString::asprintf("%ld", n));
    item->setData(true, kNumberRole);
}

void CHarloTableView::ApplyHeaderStyle(QStandardItem* item) const
{
    item->setBackground(Qt::white);
    item->setForeground(Qt::black);
    item->setFont(m_normalFont);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
}

void CHarloTableView::ApplyCellStyle(QStandardItem* item) const
{
    item->setForeground(Qt::black);
    item->setFont(m_normalFont);
    item->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}
