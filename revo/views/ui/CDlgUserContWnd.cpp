/*
 * Edits a contribution form that belongs to the caller. The constructor builds the fields from the
 * form and adds radio buttons only for the choices the form offers. On OK, accept parses the
 * numbers, puts them into the form and lets the form validate itself, restoring the old contents
 * if it refuses. The form is held by reference and must outlive the window.
 */
#include "views/ui/CDlgUserContWnd.h"

#include "views/ui/CViewClipboard.h"

#include "model/IRevoUserInteraction.h"
#include "shell/CDlgUserCont.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

// An unknown control number gives an empty label.
QString ChoiceText(int control)
{
    switch (control) {
    case 4305: return QObject::tr("Use the value");
    case 4306: return QObject::tr("Remove the row (factor 0)");
    case 4309: return QObject::tr("IL=0 model of the shell");
    default: return QString();
    }
}

} // namespace

CDlgUserContWnd::CDlgUserContWnd(CDlgUserCont& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    // The form arrives as its base type, so its run-time type selects the template number; the
    // base template is the fallback.
    setObjectName(QString::number(dynamic_cast<CDlgUserCont2*>(&form)   ? CDlgUserCont2::kTemplate
                                  : dynamic_cast<CDlgUserCont1*>(&form) ? CDlgUserCont1::kTemplate
                                                                        : CDlgUserCont::kTemplate));
    setWindowTitle(tr("User Contribution"));
    m_name = new QLineEdit(form.m_name, this);
    m_name->setObjectName(QString::number(CDlgUserCont::kNameControl));
    // The row is the one clicked: shown, not chosen here.
    m_name->setReadOnly(true);
    // Six digits suit a float: 0.1f shows as 0.1, where ten digits would show 0.1000000015.
    m_percent = new QLineEdit(QString::number(double(form.m_percent), 'g', 6), this);
    m_percent->setObjectName(QString::number(CDlgUserCont::kPercentControl));
    m_value = new QLineEdit(QString::number(form.m_value, 'g', 10), this);
    m_value->setObjectName(QString::number(CDlgUserCont::kValueControl));
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Row"), m_name);
    layout->addRow(tr("Current factor"), m_percent);
    layout->addRow(tr("New value"), m_value);
    const std::vector<int> choices = form.ChoiceControls();
    if (!choices.empty()) {
        m_choice = new QButtonGroup(this);
        const std::vector<int> disabled = form.DisabledControls();
        // The button id is the position in the form's choice list, not the control number. With
        // choices 4305, 4306 and 4309, m_choice 2 means 4309.
        for (size_t i = 0; i < choices.size(); ++i) {
            auto* radio = new QRadioButton(ChoiceText(choices[i]), this);
            radio->setObjectName(QString::number(choices[i]));
            radio->setEnabled(std::find(disabled.begin(), disabled.end(), choices[i]) == disabled.end());
            m_choice->addButton(radio, int(i));
            layout->addRow(radio);
        }
        // A stored choice outside the list has no button, so none starts checked.
        if (QAbstractButton* b = m_choice->button(form.m_choice))
            b->setChecked(true);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUserContWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgUserContWnd::reject);
    m_value->setFocus();
    m_value->selectAll();
    // Kept so that accept can tell an untouched factor from a retyped one.
    m_shownPercent = m_percent->text();
    m_form.Opened();
}

void CDlgUserContWnd::accept()
{
    bool percentOk = false;
    bool valueOk = false;
    // The shown factor left as it is keeps its exact value (its text is rounded).
    const bool percentShown = m_percent->text() == m_shownPercent;
    // A factor of one third shows as 0.333333; left alone, it stays the full float instead of
    // becoming the rounded text.
    const float percent = percentShown ? m_form.m_percent : m_percent->text().trimmed().toFloat(&percentOk);
    // No parsing happens for an untouched factor, so its flag has to be set here.
    percentOk = percentOk || percentShown;
    const double value = m_value->text().trimmed().toDouble(&valueOk);
    if (!percentOk || !valueOk || !std::isfinite(percent) || !std::isfinite(value)) {
        CViewClipboard::Message(tr("Please enter a number."), IRevoUserInteraction::kIconWarning);
        // The factor is looked at first: when both fields are wrong, the focus goes there.
        QLineEdit* wrong = percentOk && std::isfinite(percent) ? m_value : m_percent;
        wrong->setFocus();
        wrong->selectAll();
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
    // checkedId is -1 when no button is checked, and Validate then sees that value.
    if (m_choice)
        m_form.m_choice = m_choice->checkedId();
    QString message;
    // Validate takes no values, only the place for its message, so the new ones must already be in
    // the form.
    if (!m_form.Validate(&message)) {
        CViewClipboard::Message(message, IRevoUserInteraction::kIconWarning);
        m_form.m_name = savedName;
        m_form.m_percent = savedPercent;
        m_form.m_value = savedValue;
        m_form.m_choice = savedChoice;
        m_percent->setFocus();
        m_percent->selectAll();
        return;
    }
    QDialog::accept();
}
