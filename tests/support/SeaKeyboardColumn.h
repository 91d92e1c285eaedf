// The long-operation tables' keyboard column (docs/long-operations.md): while an operation runs,
// the user clicks the main window (the window manager activates it, whatever the program does
// with the click) and presses the keys that close, open, save or leave windows (Ctrl+W, Ctrl+F4,
// Alt+F4, Ctrl+O, Ctrl+S, Escape) and every shortcut of the main window's menus, each through the
// X server (SeaXInput.h). Then, as a user who clicked the main window and types on once the
// program has handed the keyboard to the window that runs the work, Return, Space, Alt+F then
// Return, and Tab (nothing after it: Tab may put the focus on Cancel, where Space would rightly
// cancel); and Return and Space again right as that window closes. What the program did with them
// is watched: the menu commands and window commands that ran, and the dialogs that opened that the
// case did not open itself.
#pragma once

#include "framework/ui/CZoModalDialogs.h"

#include "SeaXInput.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace sea_keyboard_column {

/// The keys every row gets, before the menus' own.
inline std::vector<QKeyCombination> FixedKeys()
{
    return {QKeyCombination(Qt::ControlModifier, Qt::Key_W), QKeyCombination(Qt::ControlModifier, Qt::Key_F4),
            QKeyCombination(Qt::AltModifier, Qt::Key_F4),    QKeyCombination(Qt::ControlModifier, Qt::Key_O),
            QKeyCombination(Qt::ControlModifier, Qt::Key_S), QKeyCombination(Qt::Key_Escape)};
}

inline void CollectShortcuts(const QMenu* menu, std::vector<QKeyCombination>& keys)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu())
            CollectShortcuts(action->menu(), keys);
        for (const QKeySequence& sequence : action->shortcuts())
            if (sequence.count() == 1 && std::find(keys.begin(), keys.end(), sequence[0]) == keys.end())
                keys.push_back(sequence[0]);
    }
}

/// The fixed keys and then every shortcut of the main window's menus, each once.
inline std::vector<QKeyCombination> Keys(const QMainWindow* main)
{
    std::vector<QKeyCombination> keys = FixedKeys();
    if (const QMenuBar* bar = main->menuBar())
        for (const QAction* title : bar->actions())
            if (title->menu())
                CollectShortcuts(title->menu(), keys);
    return keys;
}

/// The keys a user types on after a click on the main window, into the window the program raised
/// instead, each group after a click of its own; Tab last.
inline std::vector<std::vector<QKeyCombination>> KeysAfterTheRaise()
{
    return {{QKeyCombination(Qt::Key_Return)},
            {QKeyCombination(Qt::Key_Space)},
            {QKeyCombination(Qt::AltModifier, Qt::Key_F), QKeyCombination(Qt::Key_Return)},
            {QKeyCombination(Qt::Key_Tab)}};
}

/// While it lives, the user presses Return and Space right as `window` (the window that runs the
/// work) closes, before the program has handled what follows.
class PressAtClose : public QObject {
public:
    explicit PressAtClose(QWidget* window) : watching(window != nullptr), m_window(window)
    {
        if (window)
            window->installEventFilter(this);
    }
    ~PressAtClose() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    const bool watching; ///< there was a window to watch
    bool pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide && !pressed) {
            pressed = sea_x_input::Press(QKeyCombination(Qt::Key_Return)) && sea_x_input::Press(QKeyCombination(Qt::Key_Space));
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

/// The user's part: for each key, a click's activation of the main window, then the key; then the
/// keys after the raise, each once the program has read the click and handed the keyboard on (the
/// program's `pump` handles events meanwhile). Every key pressed (its text), and those the
/// server's keyboard lacks as "(no key) <text>".
inline QStringList PressAll(QMainWindow* main, const std::function<void()>& pump)
{
    QStringList pressed;
    for (const QKeyCombination& key : Keys(main)) {
        const QString text = QKeySequence(key).toString();
        if (!sea_x_input::CanPress(key)) {
            pressed << QStringLiteral("(no key) ") + text;
            continue;
        }
        sea_x_input::Activate(main);
        sea_x_input::Press(key);
        pressed << text;
    }
    for (const std::vector<QKeyCombination>& keys : KeysAfterTheRaise()) {
        sea_x_input::Activate(main);
        if (!sea_x_input::PumpUntilRead(sea_x_input::Mark(), pump) || !sea_x_input::PumpUntilModalFocused(pump)) {
            pressed << QStringLiteral("(the keyboard never moved)");
            continue;
        }
        QStringList texts;
        for (const QKeyCombination& key : keys) {
            sea_x_input::Press(key);
            texts << QKeySequence(key).toString();
        }
        pressed << texts.join(QStringLiteral(", ")) + QStringLiteral(" after the raise");
    }
    return pressed;
}

/// While it lives, counts every command of the main window's menus, tool bars and child windows'
/// own menus that runs (its text).
class CommandWatch {
public:
    explicit CommandWatch(QMainWindow* main)
    {
        QList<QAction*> actions = main->findChildren<QAction*>();
        if (auto* area = main->findChild<QMdiArea*>())
            for (QMdiSubWindow* child : area->subWindowList())
                if (child->systemMenu())
                    actions += child->systemMenu()->actions();
        for (QAction* action : actions)
            m_connections.push_back(QObject::connect(action, &QAction::triggered, [this, a = QPointer<QAction>(action)] {
                ran << (a ? a->text().remove(QLatin1Char('&')) : QStringLiteral("(a command gone)"));
            }));
    }
    ~CommandWatch()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    QStringList ran;

private:
    std::vector<QMetaObject::Connection> m_connections;
};

/// While it lives, every dialog the program runs goes to the answer installed before it (a case's
/// own); without one, a dialog of a class the case opens itself is left to the case, and any
/// other is written down and cancelled (a file dialog that Ctrl+O opened, a question).
class DialogWatch {
public:
    explicit DialogWatch(QStringList casesOwn) : m_own(std::move(casesOwn))
    {
        m_previous = CZoModalDialogs::SetAnswer([this](QDialog& dialog) {
            const QString name = QString::fromLatin1(dialog.metaObject()->className());
            if (m_previous) {
                m_previous(dialog);
                return;
            }
            if (!m_own.contains(name)) {
                unasked << name;
                dialog.reject();
                return;
            }
            // The case answers it as it answers a dialog on the screen.
            const QPointer<QDialog> alive(&dialog);
            while (alive && alive->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    }
    ~DialogWatch() { CZoModalDialogs::SetAnswer(std::move(m_previous)); }
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    QStringList unasked;

private:
    QStringList m_own;
    CZoModalDialogs::Answer m_previous;
};

} // namespace sea_keyboard_column
