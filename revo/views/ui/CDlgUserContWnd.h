// The input window of a user-defined contribution (templates 5097, 5102, 5098): a name, a
// percentage, a value and, in two of the forms, a choice. The values and their checks are the
// given CDlgUserCont form's; the caller presets the name and reads the values after OK.
#pragma once

#include <QDialog>

class CDlgUserCont;
class QButtonGroup;
class QLineEdit;

class CDlgUserContWnd : public QDialog {
    Q_OBJECT
public:
    /// Positions of the choice (radio buttons 4305 on).
    static constexpr int kChoiceCount = 5;

    /// `form` (not owned) holds the values; its preset name is shown.
    explicit CDlgUserContWnd(CDlgUserCont& form, QWidget* parent = nullptr);

    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetPercentEdit() const { return m_percent; }
    QLineEdit* GetValueEdit() const { return m_value; }
    /// Null for the form without a choice.
    QButtonGroup* GetChoice() const { return m_choice; }
    /// The form takes the controls' values; refused values keep the dialog open.
    void accept() override;

private:
    CDlgUserCont& m_form;
    QLineEdit* m_name;
    QLineEdit* m_percent;
    QLineEdit* m_value;
    QButtonGroup* m_choice = nullptr;
};
