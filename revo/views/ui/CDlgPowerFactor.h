// The factor dialog of a row in the cavity power viewer's "each part" view (template 5097): the
// row, its current factor, a new value and what to do: use the value, remove the row (factor 0)
// or build the shell's IL=0 model. A cavity row only takes a value.
#pragma once

#include <QDialog>

class CDlgUserCont;
class QButtonGroup;
class QLineEdit;

class CDlgPowerFactor : public QDialog {
    Q_OBJECT
public:
    enum Choice { kUseValue = 0, kRemoveRow = 1, kIL0Model = 2 };

    /// `form` (not owned): the row name and current factor shown, the value and choice read
    /// back after OK.
    explicit CDlgPowerFactor(CDlgUserCont& form, QWidget* parent = nullptr);

    QLineEdit* GetValueEdit() const { return m_value; }
    QButtonGroup* GetChoice() const { return m_choice; }
    /// Takes the value and the choice; a value that is not a number keeps the dialog open.
    void accept() override;

private:
    CDlgUserCont& m_form;
    QLineEdit* m_value;
    QButtonGroup* m_choice;
};
