/*
 * Shows a name mapping table in a grid and passes the user's actions to a rules object, which
 * holds the cells and does the changes. A chosen category loads a table, and the buttons and
 * shortcuts cut, paste, copy or reset it. When the rules report a change, the whole grid is filled
 * again from them, so the grid is a view and never the source. Text typed into the common name
 * column goes the other way, straight into the rules. OK lets the rules finish before the dialog
 * closes.
 */
#include "ui/CDlgBenchmarkMappingTableWnd.h"

#include "shell/HarloDlgStringIds.h"

#include "core/IHarloUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// Column 0 has the number colour and the columns from 2 on the model name colour. Column 1, the
// only editable one, keeps the normal background.
const QColor kNumber(204, 255, 204);
const QColor kModelName(255, 255, 204);
const QColor kGrey(208, 208, 208);

} // namespace

// The grid is filled once at the end with no category chosen, so it must cope with what the rules
// hold at that point.
CDlgBenchmarkMappingTableWnd::CDlgBenchmarkMappingTableWnd(CHarloProject* project, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), m_rules(project)
{
    setObjectName(QStringLiteral("Dlg5349"));
    setWindowTitle(QStringLiteral("Name Mapping Table of Competing Car Model"));
    setSizeGripEnabled(true);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* item = new QGroupBox(QStringLiteral("Name Mapping Item"), this);
    auto* itemRow = new QHBoxLayout(item);
    m_category = new QComboBox(item);
    m_category->setObjectName(QStringLiteral("Combo27024"));
    m_category->addItems(CDlgBenchmarkMappingTable::Categories());
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so the user
    // has to choose a category.
    m_category->setCurrentIndex(-1);
    itemRow->addWidget(m_category);
    top->addWidget(item);
    auto* mapping = new QGroupBox(QStringLiteral("Name Mapping"), this);
    auto* mapRow = new QHBoxLayout(mapping);
    // Makes a button whose object name carries its id, connects it to a slot of this class and
    // returns it, so that a caller can add a tooltip.
    auto add = [&](QLayout* row, QWidget* parentWidget, const QString& text, int id, void (CDlgBenchmarkMappingTableWnd::*slot)()) {
        auto* b = new QPushButton(text, parentWidget);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        // Push buttons in a dialog are auto-default in Qt. Turning this off keeps Enter from
        // pressing Cut or Paste in place of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    add(mapRow, mapping, HarloDlgText(HarloDlgStr::TipCut), 57635, &CDlgBenchmarkMappingTableWnd::Cut)->setToolTip(HarloDlgText(HarloDlgStr::TipCut));
    add(mapRow, mapping, HarloDlgText(HarloDlgStr::TipPaste), 57637, &CDlgBenchmarkMappingTableWnd::Paste)->setToolTip(HarloDlgText(HarloDlgStr::TipPaste));
    add(mapRow, mapping, QStringLiteral("Copy Table"), 23118, &CDlgBenchmarkMappingTableWnd::CopyTable);
    add(mapRow, mapping, QStringLiteral("Paste Table"), 23119, &CDlgBenchmarkMappingTableWnd::PasteTable);
    add(mapRow, mapping, QStringLiteral("Initialize Table"), 23120, &CDlgBenchmarkMappingTableWnd::InitializeTable);
    top->addWidget(mapping);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button8"));
    ok->setDefault(true);
    // accept is virtual, so this connection still reaches the override below, which finishes the
    // rules.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(ok);
    layout->addLayout(top);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("Grid52501"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(15);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(m_grid, 1);

    for (const QKeySequence& keys : {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &CDlgBenchmarkMappingTableWnd::Cut);
    for (const QKeySequence& keys : {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &CDlgBenchmarkMappingTableWnd::Paste);
    // The activated signal comes only from a choice by the user, so SelectCategory can set the
    // index itself without being called again.
    connect(m_category, &QComboBox::activated, this, &CDlgBenchmarkMappingTableWnd::SelectCategory);
    // The signal also fires while FillGrid puts items in. The flag keeps those from being written
    // back as edits, and the column test limits it to common names.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_bFilling && item->column() == 1)
            m_rules.SetCommonName(item->row(), item->text());
    });
    FillGrid();
}

// Rebuilds headers and cells from the rules, as the number of columns and rows can differ between
// categories.
void CDlgBenchmarkMappingTableWnd::FillGrid()
{
    // Must be set before the first change to the grid and cleared after the last one, or each
    // inserted common name would be taken for typing.
    m_bFilling = true;
    const QStringList headers = m_rules.Headers();
    m_grid->clear();
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setColumnWidth(0, 40);
    for (int c = 1; c < headers.size(); ++c)
        m_grid->setColumnWidth(c, 200);
    m_grid->setRowCount(m_rules.GetRowCount());
    for (int r = 0; r < m_rules.GetRowCount(); ++r) {
        for (int c = 0; c < headers.size(); ++c) {
            const auto& cell = m_rules.GetCell(r, c);
            auto* item = new QTableWidgetItem(cell.text);
            // Without the editable flag the edit triggers of the grid have no effect, so only
            // column 1 opens an editor.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == 0) {
                item->setBackground(kNumber);
                item->setTextAlignment(Qt::AlignCenter);
            } else if (c == 1) {
                flags |= Qt::ItemIsEditable;
            } else {
                item->setBackground(kModelName);
            }
            if (cell.grey)
                item->setForeground(kGrey);
            item->setFlags(flags);
            // The grid takes ownership of the item and deletes it when it is replaced or cleared.
            m_grid->setItem(r, c, item);
        }
    }
    m_bFilling = false;
}

void CDlgBenchmarkMappingTableWnd::SelectCategory(int category)
{
    // Called from code, this brings the combo box into line; after a user's choice the index
    // already matches.
    if (m_category->currentIndex() != category)
        m_category->setCurrentIndex(category);
    m_rules.SelectCategory(category);
    FillGrid();
}

void CDlgBenchmarkMappingTableWnd::Cut()
{
    // The set sorts the rows and drops repeats, so ranges 2 to 4 and 3 to 5 give 2, 3, 4, 5. The
    // column is the left one of the first range.
    std::set<int> rows;
    int column = -1;
    for (const QTableWidgetSelectionRange& range : m_grid->selectedRanges()) {
        if (column < 0)
            column = range.leftColumn();
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            rows.insert(r);
    }
    // With no selection the current cell is cut. With no current cell either, the rules get column
    // -1 and no rows.
    if (rows.empty() && m_grid->currentRow() >= 0) {
        rows.insert(m_grid->currentRow());
        column = m_grid->currentColumn();
    }
    if (m_rules.Cut(column, std::vector<int>(rows.begin(), rows.end())))
        FillGrid();
}

void CDlgBenchmarkMappingTableWnd::Paste()
{
    // The current row is used only when nothing is selected; with several ranges the top of the
    // last one counts.
    int row = m_grid->currentRow();
    for (const QTableWidgetSelectionRange& range : m_grid->selectedRanges())
        row = range.topRow();
    if (m_rules.Paste(row))
        FillGrid();
}

void CDlgBenchmarkMappingTableWnd::CopyTable()
{
    const QString text = m_rules.CopyText();
    // Without a category the clipboard keeps its content and no "copied" message appears.
    if (m_rules.GetCategory() < 0)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgClipboardNotOpened));
        return;
    }
    clipboard->setText(text);
    HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgTableCopied));
}

void CDlgBenchmarkMappingTableWnd::PasteTable()
{
    if (m_rules.GetCategory() < 0)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgClipboardNotOpened));
        return;
    }
    // The grid is refilled only when the rules accepted the text, so a refused paste leaves the
    // view as it is.
    if (m_rules.PasteText(clipboard->text()))
        FillGrid();
}

void CDlgBenchmarkMappingTableWnd::InitializeTable()
{
    if (m_rules.Initialize())
        FillGrid();
}

// The rules finish first, while the dialog is still open. Esc in a QDialog leads to reject, which
// does not pass through here.
void CDlgBenchmarkMappingTableWnd::accept()
{
    m_rules.Ok();
    QDialog::accept();
}
