// A modeless edit dialog opened from another dialog, which it tells how it closed (closedWith),
// once, whether by OK, Cancel or its parent closing it. Escape does not close it: a stray key
// would throw away the edits.
#pragma once

#include <QDialog>

#include <functional>

class CFuncTableEdit;

class CChildEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit CChildEditDialog(QWidget* parent);

    /// Runs a value table (a function, a layer's modulus); the tests answer it themselves.
    std::function<bool(CFuncTableEdit&)> m_runTable;

    void reject() override;

signals:
    /// The dialog closes: true after OK.
    void closedWith(bool ok);

protected:
    /// Closes after OK, once the dialog's own checks passed.
    void AcceptChecked();
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closing = false;
};
