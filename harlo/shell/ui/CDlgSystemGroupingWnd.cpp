/*
 * Shows the grouping held by m_rules in two lists and a tree, and turns clicks into calls on it.
 * List items carry a SYSTEM's position and top-level tree items their group's name as user data,
 * and these, not row numbers or displayed text, are what goes back to the rules. After a change
 * the views concerned are rebuilt from m_rules, so they hold no grouping state of their own.
 * m_bFilling separates the tree's own rebuilding from an edit by the user.
 */
#include "ui/CDlgSystemGroupingWnd.h"

#include "ui/CHarloFilePrompt.h"

#include "shell/HarloDlgStringIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <set>

namespace {

// Starts without rows, since FillLists sets their number. Whole rows are selected, which is what
// Selected reads, and items cannot be edited, so names change only in the tree.
QTableWidget* MakeList(const QString& header, const QString& name, QWidget* parent)
{
    auto* list = new QTableWidget(0, 1, parent);
    list->setObjectName(name);
    list->setHorizontalHeaderLabels({header});
    list->setColumnWidth(0, 200);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

} // namespace

CDlgSystemGroupingWnd::CDlgSystemGroupingWnd(CHarloSystemGroup* group, QWidget* parent)
    : QDialog(parent), m_rules(group)
{
    setObjectName(QStringLiteral("Dlg24125"));
    setWindowTitle(QStringLiteral("SYSTEM Groupinjg"));
    auto* layout = new QGridLayout(this);
    m_ungrouped = MakeList(HarloDlgText(HarloDlgStr::ColumnSystemName), QStringLiteral("List1331"), this);
    m_members = MakeList(HarloDlgText(HarloDlgStr::ColumnGroupMembers), QStringLiteral("List1332"), this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree52301"));
    m_tree->setHeaderLabels({QStringLiteral("Group (Click a tree item to change the name)")});
    auto button = [&](const QString& text, int id, void (CDlgSystemGroupingWnd::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        // A push button in a dialog is auto-default unless told otherwise and would take Enter as
        // a click while it has the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    layout->addWidget(m_ungrouped, 0, 0, 3, 1);
    layout->addWidget(button(QStringLiteral("->"), 1321, &CDlgSystemGroupingWnd::AddToGroup), 0, 1);
    layout->addWidget(button(QStringLiteral("<-"), 1322, &CDlgSystemGroupingWnd::RemoveFromGroup), 1, 1);
    layout->addWidget(m_members, 0, 2, 3, 1);
    layout->addWidget(button(QStringLiteral("->"), 1323, &CDlgSystemGroupingWnd::FinishGroup), 0, 3);
    layout->addWidget(m_tree, 0, 4, 3, 1);
    layout->addWidget(button(QStringLiteral("Delete"), 1324, &CDlgSystemGroupingWnd::DeleteGroup), 3, 4);
    layout->addWidget(button(QStringLiteral("Import..."), 1024, &CDlgSystemGroupingWnd::ImportFile), 3, 0);
    layout->addWidget(button(QStringLiteral("Export..."), 1025, &CDlgSystemGroupingWnd::ExportFile), 3, 2);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(box, 4, 0, 1, 5);
    // Neither button calls m_rules: both only close the dialog, with a different result.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The user data still holds the name from before the edit: changing "Roof" to "Floor" calls
    // Rename("Roof", "Floor"). An empty or unchanged text skips the call, and FillTree then puts
    // back the name the rules hold. FillTree deletes the item, so it must not be used after that.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_bFilling || item->parent())
            return;
        const QString old = item->data(0, Qt::UserRole).toString();
        if (item->text(0) != old && !item->text(0).isEmpty())
            m_rules.Rename(old, item->text(0));
        FillTree();
    });
    FillLists();
    FillTree();
}

// Returns positions known to the rules, in row order whatever the order of clicking, because the
// set sorts the rows. If rows 0, 1 and 2 hold positions 0, 2 and 5, selecting row 2 and then row 1
// gives {2, 5}. Each row has an item, as FillLists sets one for each.
std::vector<int> CDlgSystemGroupingWnd::Selected(QTableWidget* list)
{
    std::set<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.insert(index.row());
    std::vector<int> out;
    for (int r : rows)
        out.push_back(list->item(r, 0)->data(Qt::UserRole).toInt());
    return out;
}

void CDlgSystemGroupingWnd::FillLists()
{
    auto fill = [this](QTableWidget* list, const std::vector<int>& positions) {
        list->setRowCount(int(positions.size()));
        for (int r = 0; r < int(positions.size()); ++r) {
            auto* item = new QTableWidgetItem(m_rules.SystemName(positions[size_t(r)]));
            item->setData(Qt::UserRole, positions[size_t(r)]);
            // The table owns the item and deletes the one it replaces.
            list->setItem(r, 0, item);
        }
    };
    fill(m_ungrouped, m_rules.Ungrouped());
    fill(m_members, m_rules.Members());
}

void CDlgSystemGroupingWnd::FillTree()
{
    // Setting data or flags on an item already in the tree emits itemChanged. Without this flag
    // the handler would call FillTree from inside FillTree, again and again.
    m_bFilling = true;
    m_tree->clear();
    for (const auto& group : m_rules.Tree()) {
        auto* root = new QTreeWidgetItem(m_tree, {group.name});
        root->setData(0, Qt::UserRole, group.name);
        // Members keep the default flags, which do not include editing, so only groups can be
        // renamed.
        root->setFlags(root->flags() | Qt::ItemIsEditable);
        for (int p : group.members)
            new QTreeWidgetItem(root, {m_rules.SystemName(p)});
        root->setExpanded(true);
    }
    m_bFilling = false;
}

void CDlgSystemGroupingWnd::AddToGroup()
{
    m_rules.AddToGroup(Selected(m_ungrouped));
    FillLists();
}

void CDlgSystemGroupingWnd::RemoveFromGroup()
{
    m_rules.RemoveFromGroup(Selected(m_members));
    FillLists();
}

// Unlike the two moves above, this also rebuilds the tree, where the finished group is to appear.
void CDlgSystemGroupingWnd::FinishGroup()
{
    m_rules.FinishGroup();
    FillLists();
    FillTree();
}

void CDlgSystemGroupingWnd::DeleteGroup()
{
    // Only a top-level item is a group; with a member or nothing current, the button does nothing.
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->parent())
        return;
    if (m_rules.Delete(item->data(0, Qt::UserRole).toString())) {
        // A selection belongs to row numbers, and after the refill those rows may hold other
        // SYSTEMs.
        m_ungrouped->clearSelection();
        FillLists();
        FillTree();
    }
}

void CDlgSystemGroupingWnd::ImportFile()
{
    const QString path = CHarloFilePrompt::Open(this, QStringLiteral("Import"), HarloDlgText(HarloDlgStr::FilterGroupingText));
    // The views are rebuilt only when Import reports success.
    if (m_rules.Import(path)) {
        FillLists();
        FillTree();
    }
}

void CDlgSystemGroupingWnd::ExportFile()
{
    const QString path = CHarloFilePrompt::Save(this, QStringLiteral("Export"), HarloDlgText(HarloDlgStr::FilterGroupingText),
                                                QStringLiteral("SystemGrouping.txt"));
    if (!path.isEmpty())
        m_rules.Export(path);
}

void CDlgSystemGroupingWnd::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape neither close the dialog nor reach its controls.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here keeps the key from QDialog, which would reject on Escape and click the
        // default button on Enter.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
