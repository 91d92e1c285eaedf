/*
 * Edits pairs of target and source cavities through a CDlgSelTargetCavity, which is given the
 * caller's two arrays. The combo boxes supply the cavity indices for Add, the selected table rows
 * supply the pair numbers for Delete, and Fill redraws the table from the rules afterwards. OK
 * only closes the dialog, with no further step to apply the changes.
 */
#include "ui/CDlgSelTargetCavityWnd.h"

#include "framework/ui/CColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <set>

CDlgSelTargetCavityWnd::CDlgSelTargetCavityWnd(const CHarloModelData* model, CZoArray<int>* targets,
                                               CZoArray<int>* sources, QWidget* parent)
    : QDialog(parent), m_rules(model, targets, sources)
{
    setObjectName(QStringLiteral("Dlg24174"));
    setWindowTitle(QStringLiteral("Select Target Cavities for Calculation"));
    auto* layout = new QGridLayout(this);
    auto* targetLabel = new QLabel(QStringLiteral("Target Cavity"), this);
    auto* sourceLabel = new QLabel(QStringLiteral("Source Cavity"), this);
    targetLabel->setAlignment(Qt::AlignCenter);
    sourceLabel->setAlignment(Qt::AlignCenter);
    m_targets = new QComboBox(this);
    m_targets->setObjectName(QStringLiteral("Combo1341"));
    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("Combo1342"));
    // Both boxes offer the same choices. The cavity index travels as item data, so Add does not
    // depend on an entry's position in the box.
    for (const auto& [name, index] : m_rules.Choices()) {
        m_targets->addItem(name, index);
        m_sources->addItem(name, index);
    }
    // Qt makes the first entry added to an empty box current, so the choice is cleared here and
    // nothing counts as picked until the user picks it.
    m_targets->setCurrentIndex(-1);
    m_sources->setCurrentIndex(-1);
    m_change = new QCheckBox(QStringLiteral("Change Source"), this);
    m_change->setObjectName(QStringLiteral("Check1123"));
    auto* add = new CColorButton(QStringLiteral("&Add ->"), this);
    add->setObjectName(QStringLiteral("Button4537"));
    add->SetColors(Qt::black, QColor(204, 153, 255));
    // Push buttons in a dialog are auto-default otherwise, and Enter could then press this one
    // instead of OK.
    add->setAutoDefault(false);
    m_pairs = new QTableWidget(0, 2, this);
    m_pairs->setObjectName(QStringLiteral("List1331"));
    m_pairs->setHorizontalHeaderLabels({QStringLiteral("Target Cavity"), QStringLiteral("Source Cavity")});
    m_pairs->setColumnWidth(0, 150);
    m_pairs->setColumnWidth(1, 150);
    m_pairs->verticalHeader()->hide();
    m_pairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pairs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* del = new QPushButton(QStringLiteral("&Delete"), this);
    del->setObjectName(QStringLiteral("Button4538"));
    del->setAutoDefault(false);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(targetLabel, 0, 0);
    layout->addWidget(m_targets, 1, 0);
    layout->addWidget(sourceLabel, 2, 0);
    layout->addWidget(m_sources, 3, 0);
    layout->addWidget(m_change, 4, 0);
    layout->addWidget(add, 1, 1);
    layout->addWidget(m_pairs, 0, 2, 5, 1);
    layout->addWidget(del, 5, 2);
    layout->addWidget(box, 6, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(add, &QPushButton::clicked, this, &CDlgSelTargetCavityWnd::Add);
    connect(del, &QPushButton::clicked, this, &CDlgSelTargetCavityWnd::Delete);
    connect(m_change, &QCheckBox::toggled, m_sources, &QWidget::setEnabled);
    m_change->setChecked(false);
    // A new check box is already unticked, so the line above emits no toggled signal and the
    // source box has to be disabled directly.
    m_sources->setEnabled(false);
    Fill();
}

void CDlgSelTargetCavityWnd::Fill()
{
    const auto rows = m_rules.Rows();
    m_pairs->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* target = new QTableWidgetItem(rows[size_t(r)].target);
        // The pair number is stored in the row's first cell, where Delete looks it up; the row's
        // position is not taken for it.
        target->setData(Qt::UserRole, rows[size_t(r)].pair);
        m_pairs->setItem(r, 0, target);
        m_pairs->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].source));
    }
}

void CDlgSelTargetCavityWnd::Add()
{
    // No choice is passed as -1 and left to the rules to judge. The source goes along even when
    // "Change Source" is unticked, together with that state, and the table is redrawn only if Add
    // returns true.
    const int target = m_targets->currentIndex() < 0 ? -1 : m_targets->currentData().toInt();
    const int source = m_sources->currentIndex() < 0 ? -1 : m_sources->currentData().toInt();
    if (m_rules.Add(target, m_change->isChecked(), source))
        Fill();
}

void CDlgSelTargetCavityWnd::Delete()
{
    // The set drops repeats and sorts: selected rows with pair numbers 7, 3 and 7 are passed as 3,
    // 7. The numbers are read before Fill replaces the items that hold them.
    std::set<int> pairs;
    for (const QModelIndex& index : m_pairs->selectionModel()->selectedRows())
        pairs.insert(m_pairs->item(index.row(), 0)->data(Qt::UserRole).toInt());
    m_rules.Delete(std::vector<int>(pairs.begin(), pairs.end()));
    Fill();
}
