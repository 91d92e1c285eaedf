// While a long run works with its dialog open (a solve, the trim optimisation), user input
// reaches only that dialog (its Cancel button) and the modal windows the run itself shows: the
// other windows stay painted but cannot change the model under the run.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CRunInputFilter : public QObject {
public:
    /// Filters the whole application's input for the filter's life.
    explicit CRunInputFilter(QWidget* dialog);
    ~CRunInputFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_dialog;
};
