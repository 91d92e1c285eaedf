/*
 * Makes a radio button for each text and uses its position as its id in the group, so that the
 * checked id is the result.
 */
#include "ui/CDlgSelectMode.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSelectMode::CDlgSelectMode(const QStringList& modes, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Select Mode"));
    m_group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < modes.size(); ++i) {
        auto* radio = new QRadioButton(modes[i], this);
        radio->setObjectName(QString::number(4305 + i));
        m_group->addButton(radio, i);
        layout->addWidget(radio);
    }
    SetMode(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectMode::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectMode::reject);
}

// A position without a button is stored but leaves the radios as they are; accept then replaces it
// with the checked one.
void CDlgSelectMode::SetMode(int mode)
{
    m_mode = mode;
    if (QAbstractButton* b = m_group->button(mode))
        b->setChecked(true);
}

void CDlgSelectMode::accept()
{
    // With an empty list of modes nothing is checked and this gives -1.
    m_mode = m_group->checkedId();
    QDialog::accept();
}
