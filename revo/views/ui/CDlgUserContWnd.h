// The factor dialogs of the cavity contribution viewers (templates 5097, 5102, 5098): the row, its
// current factor, a new value and, in two of the forms, what to do with the row. The values and
// their checks are the given CDlgUserCont form's (the 0..100 check of the third form, the choices
// a cavity row does not take); the caller presets the name and factor and reads the values after OK.
#pragma once

#include <QDialog>
#include <QString>

class CDlgUserCont;
class QButtonGroup;
class QLineEdit;

class CDlgUserContWnd : public QDialog {
    Q_OBJECT
public:
    /// `form` (not owned) holds the values; its preset name, factor and value are shown.
    explicit CDlgUserContWnd(CDlgUserCont& form, QWidget* parent = nullptr);

    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetPercentEdit() const { return m_percent; }
    QLineEdit* GetValueEdit() const { return m_value; }
    /// The radios by the choice's values (CDlgUserCont::Choice); null for the form without one.
    QButtonGroup* GetChoice() const { return m_choice; }
    /// The form takes the controls' values; refused values keep the dialog open, saying why.
    void accept() override;

private:
    CDlgUserCont& m_form;
    QLineEdit* m_name;
    QLineEdit* m_percent;
    QLineEdit* m_value;
    QButtonGroup* m_choice = nullptr;
    QString m_shownPercent; // the current factor as the dialog opened with it
};
