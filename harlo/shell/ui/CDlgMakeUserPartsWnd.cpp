/*
 * Shows a CDlgMakeUserParts as a name field, three side buttons and two or three check lists, and
 * carries the user's changes back to it. The rules object holds the truth: a check goes through
 * OnItemChanged or a Check All box into the rules, and Fill then rebuilds the lists and the OK
 * state from them. Name and side take another way, read from the rules once after Init and written
 * back only in accept. m_bFilling keeps Fill's own changes from coming back as user input.
 */
#include "ui/CDlgMakeUserPartsWnd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The rules are kept by reference and must outlive the dialog. IsStructural is asked before Init
// runs, because it decides which lists and boxes get built.
CDlgMakeUserPartsWnd::CDlgMakeUserPartsWnd(CDlgMakeUserParts& rules, QWidget* parent)
    : QDialog(parent), m_rules(rules)
{
    const bool st = rules.IsStructural();
    setObjectName(st ? QStringLiteral("Dlg24185") : QStringLiteral("Dlg5070"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Edit name of new SYSTEM."), this));
    auto* nameRow = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1311"));
    nameRow->addWidget(m_name);
    m_side = new QButtonGroup(this);
    const char* sides[] = {"Center", "Left", "Right"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QLatin1String(sides[i]), this);
        // The names go up in steps of two (Radio1128, Radio1130, Radio1132), while the group ids
        // 0, 1 and 2 are the values that m_side of the rules takes.
        radio->setObjectName(QStringLiteral("Radio%1").arg(1128 + 2 * i));
        m_side->addButton(radio, i);
        nameRow->addWidget(radio);
    }
    layout->addLayout(nameRow);

    auto* lists = new QGridLayout;
    auto makeList = [&](int id, const QString& label, int column) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List%1").arg(id));
        lists->addWidget(new QLabel(label, this), 0, column);
        lists->addWidget(list, 1, column);
        // Ids map to slots by their distance from 1331, so list 1333 lands in m_lists[2]. Another
        // id would need a larger array.
        m_lists[id - 1331] = list;
        // itemChanged also fires when code sets a check state, hence the m_bFilling test. The id
        // and the list are captured by value, as makeList's locals are gone when the signal comes.
        connect(list, &QListWidget::itemChanged, this, [this, id, list](QListWidgetItem* item) {
            if (!m_bFilling)
                OnItemChanged(id, list->row(item), item->checkState() == Qt::Checked);
        });
    };
    m_checkPanels = new QCheckBox(QStringLiteral("Check All"), this);
    if (st) {
        makeList(1331, QStringLiteral("1) Select structural inputs."), 0);
        makeList(1332, QStringLiteral("2) Select related panels."), 1);
        makeList(1333, QStringLiteral("3) Select cavities to add to SYSTEM."), 2);
        m_checkPanels->setObjectName(QStringLiteral("Check1351"));
        m_checkCavities = new QCheckBox(QStringLiteral("Check All"), this);
        m_checkCavities->setObjectName(QStringLiteral("Check1352"));
        lists->addWidget(m_checkPanels, 2, 1);
        lists->addWidget(m_checkCavities, 2, 2);
        // The clicked signal comes only from the user; setChecked in code does not send it, so the
        // dialog can set this box without changing the rules.
        connect(m_checkCavities, &QCheckBox::clicked, this, [this](bool checked) {
            m_rules.CheckAllCavities(checked);
            Fill();
        });
    } else {
        makeList(1331, QStringLiteral("Select cavities to add to SYSTEM."), 0);
        makeList(1332, QStringLiteral("Select related panels."), 1);
        m_checkPanels->setObjectName(QStringLiteral("Check1003"));
        lists->addWidget(m_checkPanels, 2, 1);
    }
    connect(m_checkPanels, &QCheckBox::clicked, this, [this](bool checked) {
        m_rules.CheckAllPanels(checked);
        Fill();
    });
    layout->addLayout(lists);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Title, name and side are read from the rules only after Init has run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rules.Init();
    QApplication::restoreOverrideCursor();
    setWindowTitle(m_rules.GetTitle());
    m_name->setText(m_rules.m_name);
    // m_side must be 0 to 2 here: the group has no button for another id and would return null.
    m_side->button(m_rules.m_side)->setChecked(true);
    // In edit mode name and side are fixed; accept leaves them out as well.
    if (m_rules.IsEditMode()) {
        m_name->setEnabled(false);
        for (QAbstractButton* b : m_side->buttons())
            b->setEnabled(false);
    }
    m_checkPanels->setChecked(true);
    // The acoustic form has no such box, and the pointer stays null.
    if (m_checkCavities)
        m_checkCavities->setChecked(false);
    Fill();
}

// In the acoustic form 1333 also gives null, since no list was made for that slot.
QListWidget* CDlgMakeUserPartsWnd::List(int id) const
{
    return id >= 1331 && id <= 1333 ? m_lists[id - 1331] : nullptr;
}

// The panels' box is named Check1351 or Check1003 depending on the form, so every id but 1352
// leads to it. In the acoustic form 1352 gives null.
QCheckBox* CDlgMakeUserPartsWnd::CheckAllBox(int id) const
{
    if (id == 1352)
        return m_checkCavities;
    return m_checkPanels;
}

void CDlgMakeUserPartsWnd::Fill()
{
    // Set before the first item is made, because each setCheckState below sends itemChanged.
    m_bFilling = true;
    const bool st = m_rules.IsStructural();
    auto fill = [](QListWidget* list, const std::vector<CDlgMakeUserParts::Item>& items) {
        if (!list)
            return;
        list->clear();
        for (const auto& it : items) {
            auto* item = new QListWidgetItem(it.name, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(it.checked ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, it.index);
        }
    };
    fill(m_lists[0], st ? m_rules.Inputs() : m_rules.Cavities());
    fill(m_lists[1], m_rules.Panels());
    if (st)
        fill(m_lists[2], m_rules.Cavities());
    m_ok->setEnabled(m_rules.IsOkEnabled());
    m_bFilling = false;
}

// The row counts as an index into the rules' list, which holds because Fill adds the items in that
// order. Id 1331 means inputs in the structural form and cavities in the acoustic one; 1332 means
// panels in both.
void CDlgMakeUserPartsWnd::OnItemChanged(int id, int row, bool checked)
{
    const bool st = m_rules.IsStructural();
    if (id == 1332) {
        m_rules.SetPanelChecked(row, checked);
    } else if (id == 1331) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (st)
            m_rules.SetInputChecked(row, checked);
        else
            m_rules.SetCavityChecked(row, checked);
        QApplication::restoreOverrideCursor();
        // New related panels start checked.
        m_checkPanels->setChecked(true);
    } else {
        m_rules.SetCavityChecked(row, checked);
    }
    Fill();
}

void CDlgMakeUserPartsWnd::accept()
{
    if (!m_rules.IsEditMode()) {
        m_rules.m_name = m_name->text();
        // checkedId is -1 when no button is checked; max turns that into 0, Center.
        m_rules.m_side = std::max(0, m_side->checkedId());
    }
    // When the rules refuse, the dialog stays open with the user's entries.
    if (m_rules.Ok()) {
        m_name->setText(m_rules.m_name);
        QDialog::accept();
    }
}
