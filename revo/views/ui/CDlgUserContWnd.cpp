#include "ui/CDlgUserContWnd.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/CDlgUserCont.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

CDlgUserContWnd::CDlgUserContWnd(CDlgUserCont& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(tr("User Contribution"));
    m_name = new QLineEdit(form.m_name, this);
    m_name->setObjectName(QString::number(CDlgUserCont::kNameControl));
    m_percent = new QLineEdit(QString::number(double(form.m_percent)), this);
    m_percent->setObjectName(QString::number(CDlgUserCont::kPercentControl));
    m_value = new QLineEdit(QString::number(form.m_value), this);
    m_value->setObjectName(QString::number(CDlgUserCont::kValueControl));
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Name"), m_name);
    layout->addRow(tr("Percent"), m_percent);
    layout->addRow(tr("Value"), m_value);
    if (form.HasChoice()) {
        m_choice = new QButtonGroup(this);
        const std::vector<int> disabled = form.DisabledControls();
        for (int i = 0; i < kChoiceCount; ++i) {
            const int id = CDlgUserCont::kFirstChoice + i;
            auto* radio = new QRadioButton(tr("Choice %1").arg(i + 1), this);
            radio->setObjectName(QString::number(id));
            radio->setEnabled(std::find(disabled.begin(), disabled.end(), id) == disabled.end());
            m_choice->addButton(radio, i);
            layout->addRow(radio);
        }
        if (QAbstractButton* b = m_choice->button(form.m_choice))
            b->setChecked(true);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUserContWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgUserContWnd::reject);
}

void CDlgUserContWnd::accept()
{
    bool percentOk = false;
    bool valueOk = false;
    const float percent = m_percent->text().trimmed().toFloat(&percentOk);
    const double value = m_value->text().trimmed().toDouble(&valueOk);
    if (!percentOk || !valueOk || !std::isfinite(percent) || !std::isfinite(value)) {
        CRevoDialogMessages::ShowText(this, tr("Please enter a number."));
        (percentOk ? m_value : m_percent)->setFocus();
        return;
    }
    // The form is checked with the new values and keeps its old ones when they are refused.
    const QString savedName = m_form.m_name;
    const float savedPercent = m_form.m_percent;
    const double savedValue = m_form.m_value;
    const int savedChoice = m_form.m_choice;
    m_form.m_name = m_name->text();
    m_form.m_percent = percent;
    m_form.m_value = value;
    if (m_choice)
        m_form.m_choice = m_choice->checkedId();
    QString message;
    if (!m_form.Validate(&message)) {
        CRevoDialogMessages::ShowText(this, message);
        m_form.m_name = savedName;
        m_form.m_percent = savedPercent;
        m_form.m_value = savedValue;
        m_form.m_choice = savedChoice;
        m_percent->setFocus();
        return;
    }
    QDialog::accept();
}
