// The windows' side of the nested runs (CZoModalLoop), installed when the windows' library loads:
// - which window a user's input goes to: a widget by its parents (a popup by the widget it belongs
//   to), an action or shortcut by the widgets that show it (a menu's command by the window whose
//   menu it is, never by the menu as "a popup");
// - a long operation's own top-level window (its progress window, the dialog whose OK started
//   it) is modal for the whole program, so that Qt refuses the rest of the program's windows
//   their clicks, keys and the window manager's activation as under a modal dialog, until control
//   is back in the main loop; a long operation whose window lies inside another one (a child
//   window of the workspace) or that has none takes no input at all;
// - while a long operation runs, the cursor over the other windows says the program is busy;
// - the main windows' status bars say what the program is busy with (its window's status tip or
//   title) while a long operation's window runs, and when the program drops a click or key; a
//   dropped one also brings the running window to the front and beeps (a click on a window that
//   the modal one blocks activates the modal one instead, the window system's own answer).
#pragma once

#include "framework/CZoModalLoop.h"

#include <QCursor>
#include <QPointer>
#include <QString>

#include <vector>

class QStatusBar;
class QWidget;

class CZoWindowRules : public CZoModalLoop::IWindowRules {
public:
    static CZoWindowRules& Instance();

    /// What a main window's status bar says when the user's input is refused while a run with
    /// `window` (a long operation's; null: none) runs: the window's status tip or title, else
    /// the operation's name (CZoModalLoop::COperation), else an enclosing run's window's.
    static QString BusyText(const QObject* window);
    /// How long that text stays (milliseconds).
    static constexpr int kBusyTextTime = 5000;

    bool Takes(const QObject* receiver, const QObject* window, CZoModalLoop::Kind kind) const override;
    bool IsWindow(const QObject* object) const override;
    void Entered(CZoModalLoop::Kind kind, QObject* window) override;
    void Refused(const QObject* receiver, const QEvent& event, CZoModalLoop::Kind kind, QObject* window) override;
    void Idle() override;
    bool MarkInput() override;
    bool InputPending() const override;
    void Withdraw(QObject* window) override;
    void Tell(const QString& text) override;

private:
    void ShowBusyCursor(const QWidget* runWindow);
    void MakeModal(QWidget* window);
    /// Every main window's status bar shows `text` (for `ms` milliseconds; 0: until idle).
    void SayBusy(const QString& text, int ms);
    /// The busy text goes from the status bars that still show it.
    void ClearBusy();

    struct CursorKept {
        QPointer<QWidget> window;
        bool hadOwn = false; ///< the window had a cursor of its own, `cursor`
        QCursor cursor;
    };
    std::vector<CursorKept> m_busyCursors;
    std::vector<QPointer<QWidget>> m_madeModal;
    /// Shows `window` again with `modality` where it was on the screen: the window system takes
    /// a change of modality only as the window maps.
    static void Remap(QWidget* window, Qt::WindowModality modality);
    std::vector<QPointer<QStatusBar>> m_busyBars; ///< cleared at idle where they still say so
};
