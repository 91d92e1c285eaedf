/*
 * Builds a checkable list from the given texts and hands back list positions, not texts, so equal
 * texts remain distinct. On OK, accept gathers the positions and lets CLockTree::CheckNewLock
 * judge them with both passwords; the results are stored only after it agrees.
 */
#include "ui/CDlgLockItems.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/CLockTree.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

CDlgLockItems::CDlgLockItems(const QStringList& texts, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("New Lock"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4782"));
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The position travels with the item: with three texts and the middle one unchecked,
        // accept collects 0 and 2.
        item->setData(Qt::UserRole, i);
    }
    m_all = new QCheckBox(tr("All"), this);
    m_all->setObjectName(QStringLiteral("1071"));
    m_all->setChecked(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("4566"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_repeat = new QLineEdit(this);
    m_repeat->setObjectName(QStringLiteral("4567"));
    m_repeat->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* form = new QFormLayout;
    form->addRow(tr("Password"), m_edit);
    form->addRow(tr("Password again"), m_repeat);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_all);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Uses clicked, not toggled, so the setChecked call in OnAllBox doesn't call it again.
    connect(m_all, &QCheckBox::clicked, this, &CDlgLockItems::OnAllBox);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLockItems::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLockItems::reject);
}

void CDlgLockItems::OnAllBox(bool checked)
{
    // Changes nothing after a real click, but keeps the box in step when the method is called
    // directly.
    m_all->setChecked(checked);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CDlgLockItems::accept()
{
    std::vector<int> checked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked.push_back(m_list->item(i)->data(Qt::UserRole).toInt());
    // A nonzero result is the id of the message to show. The dialog then stays open with its
    // input, and m_checked and m_password keep their former values.
    if (const int refusal = CLockTree::CheckNewLock(checked, m_edit->text(), m_repeat->text())) {
        CRevoDialogMessages::Show(this, refusal);
        return;
    }
    m_checked = std::move(checked);
    m_password = m_edit->text();
    QDialog::accept();
}
