// A dialog that runs long work with itself open and live (a solve, the trim optimisation). While
// the run works, Cancel or closing the window asks the run to stop instead: the run's handler is
// still on the stack, so the dialog goes only once the run has ended.
#pragma once

#include <QDialog>

class CRunDialog : public QDialog {
    Q_OBJECT
public:
    explicit CRunDialog(QWidget* parent);

protected:
    virtual bool IsRunWorking() const = 0;
    virtual void RequestRunCancel() = 0;
    /// The window closes: the dialog stops being the program's open instance.
    virtual void Closed() = 0;

    /// True when a run works; it has been asked to stop.
    bool CancelRun();
    void closeEvent(QCloseEvent* event) override;
};
