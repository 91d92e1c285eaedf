/*
 * Asks for a row's new factor and what to do with the row, and hands the answer back in the
 * caller's form. The constructor fills the widgets from the form; accept checks the input, stores
 * value and choice in the form and closes. Cancelling leaves the form as it was.
 */
#include "views/ui/CDlgPowerFactor.h"

#include "views/RevoViewsStringIds.h"
#include "views/ui/CViewClipboard.h"

#include "model/IRevoUserInteraction.h"
#include "shell/CDlgUserCont.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

// The form is kept by reference and must outlive the dialog.
CDlgPowerFactor::CDlgPowerFactor(CDlgUserCont& form, QWidget* parent)
    : QDialog(parent), m_form(form), m_value(new QLineEdit(QString::number(form.m_value), this)),
      m_choice(new QButtonGroup(this))
{
    setWindowTitle(tr("Power Factor"));
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Subsystem"), new QLabel(form.m_name, this));
    layout->addRow(tr("Current factor"), new QLabel(QString::number(double(form.m_percent)), this));
    layout->addRow(tr("New value"), m_value);
    // Radios 4305, 4306 and 4309 of the template, in this order.
    const int ids[] = {CDlgUserCont::kFirstChoice, CDlgUserCont::kFirstChoice + 1, CDlgUserCont::kFirstChoice + 4};
    const QString labels[] = {tr("Use the value"), tr("Remove the subsystem"), tr("IL=0 model")};
    const std::vector<int> disabled = form.DisabledControls();
    // Control number and label pair up by position, and the index becomes the button id, so the
    // order must match the Choice enum: index 2 is control 4309 and kIL0Model.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(labels[i], this);
        radio->setObjectName(QString::number(ids[i]));
        radio->setEnabled(std::find(disabled.begin(), disabled.end(), ids[i]) == disabled.end());
        m_choice->addButton(radio, i);
        layout->addRow(radio);
    }
    // Starts here whatever choice the form holds.
    m_choice->button(kUseValue)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPowerFactor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPowerFactor::reject);
}

void CDlgPowerFactor::accept()
{
    bool ok = false;
    const double value = m_value->text().trimmed().toDouble(&ok);
    const int choice = m_choice->checkedId();
    // Only the first choice reads the value.
    if (choice == kUseValue && (!ok || !std::isfinite(value))) {
        CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgLimitNotNumber), IRevoUserInteraction::kIconWarning);
        m_value->setFocus();
        m_value->selectAll();
        return;
    }
    // The other choices still store a readable number. With "abc" typed and the row removed, the
    // form keeps its old value and the dialog closes.
    if (ok && std::isfinite(value))
        m_form.m_value = value;
    m_form.m_choice = choice;
    QDialog::accept();
}
