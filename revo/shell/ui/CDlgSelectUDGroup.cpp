/*
 * Asks for a group name and one of three data kinds, and keeps both only on OK, where an empty
 * name is replaced by the default one.
 */
#include "ui/CDlgSelectUDGroup.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSelectUDGroup::CDlgSelectUDGroup(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("User Data Group"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("4566"));
    m_types = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    const char* labels[] = {"User CLFs", "User total DLFs", "Input powers"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(tr(labels[i]), this);
        // The object names run from 4305 to 4307, while the button ids 0 to 2 are what accept
        // stores and GetDataType translates.
        radio->setObjectName(QString::number(4305 + i));
        m_types->addButton(radio, i);
        layout->addWidget(radio);
    }
    m_types->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectUDGroup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectUDGroup::reject);
}

int CDlgSelectUDGroup::GetDataType() const
{
    // Works on the position stored by accept, not on the radio checked at the moment. Before any
    // OK that position is 0, which gives 58.
    switch (m_radio) {
    case 0: return 58;
    case 1: return 59;
    case 2: return 60;
    default: return -1;
    }
}

void CDlgSelectUDGroup::accept()
{
    m_name = m_edit->text();
    if (m_name.isEmpty()) {
        // Only an empty text gets the default; a name of blanks is kept as typed. The edit is
        // updated too, so it shows the name that was taken.
        m_name = QString::fromLatin1(kDefaultName);
        m_edit->setText(m_name);
    }
    m_radio = m_types->checkedId();
    QDialog::accept();
}
