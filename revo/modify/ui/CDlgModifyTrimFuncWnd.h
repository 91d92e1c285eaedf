// The function-trim dialog: a trim defined by user functions, its four functions opened in value
// tables and its area density typed in. It works on the layer dialog's copies and reports OK to
// it (closedWith); it lives inside the layer dialog, which closes it when it goes.
#pragma once

#include "modify/CDlgModifyTrimFunc.h"

#include <QDialog>

#include <functional>

class CFuncTableEdit;
class QLineEdit;
class QPushButton;

class CDlgModifyTrimFuncWnd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyTrimFuncWnd(CZoTrim* copy, CZoTrim* partner, QWidget* parent);

    CDlgModifyTrimFunc& Logic() { return m_logic; }
    QPushButton* GetButton(int id) const;
    QLineEdit* GetScalarEdit() const { return m_scalar; }
    /// Runs the value table of a function; the tests answer it themselves.
    std::function<bool(CFuncTableEdit&)> m_runTable;
    void OpenFunction(int index);

    void accept() override;
    void reject() override;

signals:
    void closedWith(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDlgModifyTrimFunc m_logic;
    QLineEdit* m_scalar;
    QPushButton* m_ok;
    bool m_closing = false;
};
