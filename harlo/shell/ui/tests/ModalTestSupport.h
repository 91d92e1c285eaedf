// Window tests that answer modal dialogs: an action runs on the next modal dialog of a type as
// soon as it shows, while the call that opened it blocks.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <functional>

/// The dialogs an OnModal action is working in right now: a long step there (a model program
/// that reads a file) is not a dialog left unanswered.
inline QSet<const QWidget*>& ModalsInAction()
{
    static QSet<const QWidget*> dialogs;
    return dialogs;
}

/// Runs `act` on the next modal dialog of type T once it is the active modal widget.
template <class T>
void OnModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            ModalsInAction().insert(dialog);
            act(dialog);
            ModalsInAction().remove(dialog);
        }
    });
    timer->start();
}

inline QPushButton* ButtonOf(QWidget* dialog, int id)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("Button%1").arg(id));
}

/// The dialog's OK button when it has a button box, else its accept().
inline void ClickOk(QDialog* dialog)
{
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            ok->click();
            return;
        }
    }
    dialog->accept();
}
