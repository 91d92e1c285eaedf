// Window tests that answer modal dialogs: an action runs on the next modal dialog of a type as
// soon as it shows, while the call that opened it blocks.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

/// The dialogs an OnModal action is working in right now: a long step there (a model program
/// that reads a file) is not a dialog left unanswered.
inline QSet<const QWidget*>& ModalsInAction()
{
    static QSet<const QWidget*> dialogs;
    return dialogs;
}

/// Runs `act` on the next modal dialog of type T once it is the active modal widget. A dialog
/// that has not shown within five minutes fails the test, and whatever modal dialog shows instead
/// is closed, so that the call waiting for it returns.
template <class T>
void OnModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            ModalsInAction().insert(dialog);
            act(dialog);
            ModalsInAction().remove(dialog);
            return;
        }
        if (started->elapsed() < 300000 || !ModalsInAction().isEmpty())
            return;
        timer->stop();
        timer->deleteLater();
        QWidget* other = QApplication::activeModalWidget();
        ADD_FAILURE() << "the modal dialog " << T::staticMetaObject.className() << " did not show within 300 s"
                      << (other ? " (" + std::string(other->metaObject()->className()) + " shows instead)" : std::string());
        if (auto* dialog = qobject_cast<QDialog*>(other))
            dialog->reject();
    });
    timer->start();
}

/// While it lives, hands every modal dialog of type T to `act` as soon as it is the active modal
/// widget. When another modal dialog stays on top for five minutes, so that the call waiting for
/// T would never return, the test fails naming both and that dialog is closed.
template <class T>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        m_since.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    /// The dialogs answered so far.
    int Count() const { return m_count; }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            ++m_count;
            m_since.restart();
            ModalsInAction().insert(dialog);
            m_act(dialog);
            ModalsInAction().remove(dialog);
            return;
        }
        if (modal != m_other) {
            m_other = modal;
            m_since.restart();
        }
        if (!modal || ModalsInAction().contains(modal) || m_since.elapsed() < 300000)
            return;
        ADD_FAILURE() << "the modal dialog " << T::staticMetaObject.className() << " did not show within 300 s; "
                      << modal->metaObject()->className() << " \"" << modal->windowTitle().toStdString()
                      << "\" shows instead";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    std::function<void(T*)> m_act;
    QTimer m_timer;
    QElapsedTimer m_since;
    QWidget* m_other = nullptr;
    int m_count = 0;
};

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
