/*
 * Shows the SYSTEMs and parts held by the rules as a two-level tree, and the panels of the chosen
 * part as a checkable list beside it. The tree is built once in the constructor, and its nodes
 * carry indices into the rules' tree. A tick or Check All goes to the rules first, and FillPanels
 * then redraws the list from them, so the list shows what the rules hold.
 */
#include "ui/CDlgDefPartRefAreaWnd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>

CDlgDefPartRefAreaWnd::CDlgDefPartRefAreaWnd(CHarloProject* project, int model, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg24164"));
    setWindowTitle(QStringLiteral("Define Reference Area of Part"));
    // Must come before Tree() is read below, because the tree widget is filled in this one place.
    m_rules.SetModel(project, model);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("CAUTION !  This setting is applied only to sound proof materials."), this),
                      0, 0, 1, 2);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree52301"));
    m_tree->setHeaderHidden(true);
    m_panels = new QTableWidget(0, 1, this);
    m_panels->setObjectName(QStringLiteral("List1151"));
    m_panels->setHorizontalHeaderLabels({QStringLiteral("Panels")});
    m_panels->setColumnWidth(0, 180);
    m_panels->verticalHeader()->hide();
    m_panels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_tree, 1, 0);
    layout->addWidget(m_panels, 1, 1);
    auto* checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    checkAll->setObjectName(QStringLiteral("Check1003"));
    layout->addWidget(checkAll, 2, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(box, 3, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);

    const auto& tree = m_rules.Tree();
    for (int s = 0; s < int(tree.size()); ++s) {
        auto* root = new QTreeWidgetItem(m_tree, {tree[size_t(s)].name});
        // Position identifies a node, not its text: the second part under the first SYSTEM has s =
        // 0 on its root and p = 1 on itself, giving SelectPart(0, 1).
        root->setData(0, Qt::UserRole, s);
        for (int p = 0; p < int(tree[size_t(s)].parts.size()); ++p) {
            auto* child = new QTreeWidgetItem(root, {tree[size_t(s)].parts[size_t(p)].display});
            child->setData(0, Qt::UserRole, p);
        }
        root->setExpanded(true);
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A SYSTEM row leaves the panels as they are.
        if (!item || !item->parent())
            return;
        m_rules.SelectPart(item->parent()->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole).toInt());
        FillPanels();
    });
    connect(m_panels, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_bGuard)
            return;
        m_rules.SetPanelChecked(item->row(), item->checkState() == Qt::Checked);
        FillPanels();
    });
    // One call sets the whole list in the rules and one refill shows it, with no pass through
    // SetPanelChecked for each row.
    connect(checkAll, &QCheckBox::toggled, this, [this](bool checked) {
        m_rules.CheckAll(checked);
        FillPanels();
    });
}

void CDlgDefPartRefAreaWnd::FillPanels()
{
    // setItem emits itemChanged. Without the guard the first row placed would be written back to
    // the rules and start another FillPanels inside this one.
    m_bGuard = true;
    const auto& panels = m_rules.Panels();
    m_panels->setRowCount(int(panels.size()));
    for (int r = 0; r < int(panels.size()); ++r) {
        auto* item = new QTableWidgetItem(panels[size_t(r)].name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(panels[size_t(r)].checked ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, r);
        m_panels->setItem(r, 0, item);
    }
    m_bGuard = false;
}
