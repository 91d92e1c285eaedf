/*
 * Builds a check tree from the rules' parts and materials, and on OK writes its check marks back
 * by position. Until then changes live only in the tree, so Cancel has nothing to undo. Tree and
 * rules must keep the same order from the constructor to accept.
 */
#include "ui/CDlgSelCalcPartsWnd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

CDlgSelCalcPartsWnd::CDlgSelCalcPartsWnd(CHarloProject* project, int model, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg5334"));
    setWindowTitle(QStringLiteral("Select parts for IL/Alpha calculation"));
    // The model must be set before Parts() is read for the tree.
    m_rules.SetModel(project, model);
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1011"));
    m_tree->setHeaderLabels({QStringLiteral("Parts Name and Material Name")});
    m_tree->setColumnWidth(0, 300);
    for (const auto& part : m_rules.Parts()) {
        auto* root = new QTreeWidgetItem(m_tree, {part.display});
        // Without the auto-tristate flag a part's box and its materials' boxes stay independent:
        // checking one does not change the other.
        root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
        root->setCheckState(0, part.checked ? Qt::Checked : Qt::Unchecked);
        for (const auto& material : part.materials) {
            auto* child = new QTreeWidgetItem(root, {material.display});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, material.checked ? Qt::Checked : Qt::Unchecked);
        }
        root->setExpanded(true);
    }
    layout->addWidget(m_tree);
    auto* checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    checkAll->setObjectName(QStringLiteral("Check1003"));
    layout->addWidget(checkAll);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Part and materials are each set, since a part does not pass its state down. Clearing the box
    // unchecks them all.
    connect(checkAll, &QCheckBox::toggled, this, [this](bool checked) {
        const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
        for (int p = 0; p < m_tree->topLevelItemCount(); ++p) {
            QTreeWidgetItem* root = m_tree->topLevelItem(p);
            root->setCheckState(0, state);
            for (int m = 0; m < root->childCount(); ++m)
                root->child(m)->setCheckState(0, state);
        }
    });
}

// Positions serve as indexes: the second material of the first part is written as part 0, material
// 1.
void CDlgSelCalcPartsWnd::accept()
{
    for (int p = 0; p < m_tree->topLevelItemCount(); ++p) {
        QTreeWidgetItem* root = m_tree->topLevelItem(p);
        m_rules.SetPartChecked(p, root->checkState(0) == Qt::Checked);
        for (int m = 0; m < root->childCount(); ++m)
            m_rules.SetMaterialChecked(p, m, root->child(m)->checkState(0) == Qt::Checked);
    }
    // The result is kept for IsChanged; the dialog closes whether it is true or false.
    m_bChanged = m_rules.Ok();
    QDialog::accept();
}
