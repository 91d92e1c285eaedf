// The one way the programs run a nested event loop: a modal dialog, a context menu, a progress
// window's pump, a wait for a worker thread, a child program or a reply. Each run enters a scope
// here, and while any is open:
// - each program's automation call gate answers a call that could change, delete or replace
//   something busy (error 1, worded after RunningKind()); calls that only read still answer;
// - user input reaches only the run's own window (the dialog, the menu, the progress window's
//   Cancel) and what it opened; no other window is used or closed (toolbars, modeless windows,
//   the close boxes of child windows and of the main window);
// - the run's window, and every window that holds it, is not deleted: a deleteLater() meant for
//   it waits until the run has returned.
// Dialogs and menus run through CZoModalDialogs; everything else through Pump, Wait or Run here.
// A test scans the product sources for any other processEvents or exec().
#pragma once

#include <QEventLoop>

class QObject;

class CZoModalLoop {
public:
    /// What holds the program: the gates answer a refused call in words for it.
    enum class Kind { Dialog, Menu, Work };

    /// Marks one run; runs nest (a dialog opened from a dialog, a message box from a progress).
    /// Only the main thread enters one.
    class CScope {
    public:
        /// `window` is the one window user input reaches while the scope is the innermost one
        /// (nullptr: none), kept from deletion until the scope ends.
        CScope(Kind kind, QObject* window);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        bool m_entered = false;
    };

    /// True while any run's scope is open (asked from any thread).
    static bool IsRunning();
    /// The innermost run's kind; Work when none runs.
    static Kind RunningKind();
    /// The innermost run's window (main thread; nullptr when none): logic that waits inside a
    /// dialog's run (a solve started by its OK) keeps that dialog's Cancel live with it.
    static QObject* RunningWindow();

    /// Handles the waiting events once inside a Work scope with `window` as its window; without a
    /// window, user input waits until the program is idle again. On a worker thread only that
    /// thread's events are handled (never a call, never input).
    static void Pump(QObject* window = nullptr, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    /// As Pump, again and again for `ms` milliseconds (a window drawing before its picture).
    static void Wait(int ms, QObject* window = nullptr);
    /// Runs `loop` until it quits, inside a scope of `kind` with `window` as its window.
    static int Run(QEventLoop& loop, QObject* window = nullptr, Kind kind = Kind::Work,
                   QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

    /// Whether `receiver` (a widget, an action) belongs to `window` or to what it opened. The
    /// windows' library installs a test that knows popups and child windows; the default follows
    /// the object's parents.
    using WindowTest = bool (*)(const QObject* receiver, const QObject* window);
    static void SetWindowTest(WindowTest test);
};
