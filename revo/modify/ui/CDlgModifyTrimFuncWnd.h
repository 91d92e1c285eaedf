// The function-trim dialog: a trim defined by user functions, its four functions opened in value
// tables and its area density typed in. It works on the layer dialog's copies and reports OK to
// it (closedWith); it lives inside the layer dialog, which closes it when it goes.
#pragma once

#include "modify/CDlgModifyTrimFunc.h"
#include "ui/CChildEditDialog.h"

class QLineEdit;
class QPushButton;

class CDlgModifyTrimFuncWnd : public CChildEditDialog {
    Q_OBJECT
public:
    CDlgModifyTrimFuncWnd(CZoTrim* copy, CZoTrim* partner, QWidget* parent);

    CDlgModifyTrimFunc& Logic() { return m_logic; }
    QPushButton* GetButton(int id) const;
    QLineEdit* GetScalarEdit() const { return m_scalar; }
    void OpenFunction(int index);

    void accept() override;

private:
    CDlgModifyTrimFunc m_logic;
    QLineEdit* m_scalar;
    QPushButton* m_ok;
};
