/*
 * Lets the user pick one name from a copied table, with OK disabled until something is picked.
 * SetSubsystemTable starts a new question: it refills the combo, drops the selection and resets
 * the Cancel caption, so SetCancelOption has to come after it. OnSelectionChange enables OK, and
 * accept turns the selected row back into a name of the table.
 */
#include "ui/CDlgReplaceSubsystem.h"

#include "ui/CRevoDialogMessages.h"

#include "model/RevoStringIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgReplaceSubsystem::CDlgReplaceSubsystem(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Replace Subsystem"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("4783"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("4779"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_combo);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgReplaceSubsystem::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgReplaceSubsystem::reject);
    connect(m_combo, &QComboBox::activated, this, &CDlgReplaceSubsystem::OnSelectionChange);
}

void CDlgReplaceSubsystem::SetSubsystemTable(const CZoSubsystemTable& table)
{
    m_table = table;
    m_combo->clear();
    for (int i = 0; i < table.GetCount(); ++i)
        m_combo->addItem(table.GetAt(i), i);
    // QComboBox makes the first item added to an empty list current, so the selection is taken
    // away again. This does not emit activated, hence OK is disabled by hand.
    m_combo->setCurrentIndex(-1);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    SetCancelOption(false);
}

void CDlgReplaceSubsystem::SetSubsystemName(const QString& name) { m_label->setText(name); }

void CDlgReplaceSubsystem::SetCancelOption(bool on)
{
    m_buttons->button(QDialogButtonBox::Cancel)
        ->setText(on ? CRevoDialogMessages::Text(RevoStr::ReplaceCancelCaption) : tr("Cancel"));
}

QString CDlgReplaceSubsystem::GetCancelText() const { return m_buttons->button(QDialogButtonBox::Cancel)->text(); }

bool CDlgReplaceSubsystem::IsOkEnabled() const { return m_buttons->button(QDialogButtonBox::Ok)->isEnabled(); }

void CDlgReplaceSubsystem::OnSelectionChange(int index)
{
    // A direct call may name a row other than the current one. Setting it does not emit activated,
    // so the method is not entered again.
    if (index != m_combo->currentIndex())
        m_combo->setCurrentIndex(index);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(index != -1);
}

void CDlgReplaceSubsystem::accept()
{
    // With no row selected currentData is invalid and gives -1; the dialog then stays open and
    // m_newName is unchanged.
    const int position = m_combo->currentData().isValid() ? m_combo->currentData().toInt() : -1;
    if (position < 0 || position >= m_table.GetCount())
        return;
    m_newName = m_table.GetAt(position);
    QDialog::accept();
}
