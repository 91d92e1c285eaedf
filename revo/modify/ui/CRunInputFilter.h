// While a long run works with its dialog open (a solve, the trim optimisation), user input
// reaches only that dialog (its Cancel button) and the windows the run itself shows (its
// messages, a popup of the dialog): the other windows stay painted but cannot change the model
// under the run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>

class QWidget;

class CRunInputFilter : public QObject {
public:
    /// Filters the whole application's input for the filter's life.
    explicit CRunInputFilter(QWidget* dialog);
    ~CRunInputFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakesInput(QWidget* window) const;

    QPointer<QWidget> m_dialog;
    /// The windows shown since the run began: the run's own, as nothing else can open one.
    QList<QPointer<QWidget>> m_runWindows;
};
