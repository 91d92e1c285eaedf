/*
 * Holds a name beside the edit field: SetName sets both, and only accept copies the field back, so
 * after Cancel GetName still returns the name given at the start.
 */
#include "ui/CDlgRename.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgRename::CDlgRename(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Rename"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("4566"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRename::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRename::reject);
}

void CDlgRename::SetName(const QString& name)
{
    m_name = name;
    m_edit->setText(name);
}

void CDlgRename::accept()
{
    m_name = m_edit->text();
    QDialog::accept();
}
