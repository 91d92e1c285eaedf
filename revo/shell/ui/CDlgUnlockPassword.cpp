/*
 * Checks a typed password against one lock of a model's protection and closes with OK only on a
 * match, so the caller may take an accepted dialog as proof of the password.
 */
#include "ui/CDlgUnlockPassword.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/RevoShellStringIds.h"

#include "model/CModelProtection.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

// The protection is kept by reference and read on every OK, so it has to outlive the dialog, and
// the position must keep naming the same lock while the dialog is open.
CDlgUnlockPassword::CDlgUnlockPassword(const CModelProtection& protection, int position, QWidget* parent)
    : QDialog(parent), m_protection(protection), m_position(position)
{
    setWindowTitle(tr("Unlock"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("4566"));
    m_edit->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUnlockPassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgUnlockPassword::reject);
    m_edit->setFocus();
}

void CDlgUnlockPassword::accept()
{
    if (m_protection.CheckPasswordAt(m_position, m_edit->text())) {
        QDialog::accept();
        return;
    }
    // QDialog::accept is not reached on this path, so the number of tries is not limited here.
    CRevoDialogMessages::Show(this, RevoShellStr::MsgWrongPassword);
    m_edit->clear();
    m_edit->setFocus();
}
