// The one way the programs run a nested event loop: a modal dialog, a menu (the programs' own and
// Qt's: the windows' library enters a scope for every menu shown), a progress window's pump, a
// wait for a worker thread, a child program or a reply. Each run enters a scope here, and while
// any is open:
// - each program's automation call gate answers a call that could change, delete or replace
//   something busy (error 1, worded after RunningKind()); calls that only read still answer;
// - user input reaches only the run's own window and what it opened. A long operation's window
//   (its progress window, or the window that started it) is modal for the whole program until
//   control is back in the main event loop, so the window system refuses the rest as under a
//   modal dialog; an operation without a window of its own takes no input at all: what the user
//   does meanwhile is dropped, never kept for later. The user sees why (the windows' library).
//   What the user gave before the work ended but the program reads only after it (a key pressed
//   as a progress window closes) is dropped too: as work ends, the windows' library marks the
//   window system's queue, and what comes before the mark does not act;
// - nothing that takes part in a run is closed, and no window or document is deleted, until
//   control is back in the program's main event loop: a run's window and the windows that hold
//   it refuse any close but their own, and every window's or document's deletion (deleteLater,
//   Dispose, a document's close) waits until then, whatever member on the stack still uses it.
// Dialogs and menus run through CZoModalDialogs; everything else through Pump, Wait or Run here.
// Tests scan the product sources for any other processEvents or exec(), and for a window deleted
// with a plain delete (Dispose or deleteLater instead).
#pragma once

#include <QEventLoop>
#include <QString>

#include <functional>

class QEvent;
class QObject;

class CZoModalLoop {
public:
    /// What holds the program: the gates answer a refused call in words for it.
    enum class Kind { Dialog, Menu, Work };

    /// Marks one run; runs nest (a dialog opened from a dialog, a message box from a progress),
    /// and a menu's may end before the one it opened inside. Only the main thread enters one.
    class CScope {
    public:
        /// `window` is the one window user input reaches while the scope is the innermost one
        /// (nullptr: none).
        CScope(Kind kind, QObject* window);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        int m_id = 0;
    };

    /// Names a long operation that has no window of its own while it lives (main thread; they
    /// nest): the program says what it is busy with when it refuses the user's input meanwhile.
    class COperation {
    public:
        explicit COperation(const QString& name);
        ~COperation();
        COperation(const COperation&) = delete;
        COperation& operator=(const COperation&) = delete;

    private:
        bool m_named = false;
    };
    /// The innermost operation's name (main thread; empty when none is named).
    static QString OperationName();
    /// The innermost open long operation's window (main thread; nullptr when none has one).
    static QObject* OperationWindow();

    /// True while any run's scope is open (asked from any thread).
    static bool IsRunning();
    /// Whether a run of long work is open (main thread).
    static bool IsWorking();
    /// The innermost run's kind; Work when none runs.
    static Kind RunningKind();
    /// The innermost run's window (main thread; nullptr when none): logic that waits inside a
    /// dialog's run (a solve started by its OK) keeps that dialog's Cancel live with it.
    static QObject* RunningWindow();

    /// Whether `object` takes part in an open run: it is a run's window or holds one (its parent,
    /// the frame it shows in). Its close and deletion wait until the program is idle again.
    static bool IsHeld(const QObject* object);
    /// Runs `work` once no run is open any more and control is back in the program's main event
    /// loop; at once when no run is open now (or off the main thread).
    static void WhenIdle(std::function<void()> work);
    /// Runs `work` later from the event loop (callable from any thread), never inside a run it
    /// does not belong to: a posted call is delivered by whichever loop runs next, a dialog's
    /// opened meanwhile among them. At delivery it runs when no run is open, or when `context`
    /// lies in the innermost run's window (a dialog closing itself). Otherwise a call with
    /// `refused` empty waits for the runs in its way to end (a window whose data went still
    /// closes), and one with a text (a user's command, a close box) is dropped and the program
    /// shows the text. Nothing runs once `context` (if given) is gone.
    static void Post(QObject* context, std::function<void()> work, const QString& refused = QString());
    /// Deletes `object` (a window): at once when no run is open, else it hides now and goes once
    /// control is back in the main loop. The only way the programs delete a window outright.
    static void Dispose(QObject* object);

    /// Handles the waiting events once inside a Work scope with `window` as its window; without a
    /// window the user's input is dropped. On a worker thread only that thread's events are
    /// handled (never a call, never input).
    static void Pump(QObject* window = nullptr, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    /// As Pump, again and again for `ms` milliseconds (a window drawing before its picture).
    static void Wait(int ms, QObject* window = nullptr);
    /// Runs `loop` until it quits, inside a scope of `kind` with `window` as its window.
    static int Run(QEventLoop& loop, QObject* window = nullptr, Kind kind = Kind::Work,
                   QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

    /// What the windows' library adds to the runs; the core knows no widget.
    class IWindowRules {
    public:
        virtual ~IWindowRules() = default;
        /// Whether the user's input to `receiver` (a widget, an action, a shortcut) reaches the
        /// innermost run, of `kind`, with `window`.
        virtual bool Takes(const QObject* receiver, const QObject* window, Kind kind) const = 0;
        /// Whether `object` is a window (top-level or a child window of a workspace).
        virtual bool IsWindow(const QObject* object) const = 0;
        /// A run was entered: a long operation's window becomes modal, the program looks busy.
        virtual void Entered(Kind kind, QObject* window) = 0;
        /// The user's input `event` to `receiver` was dropped in a run of `kind` with `window`.
        virtual void Refused(const QObject* receiver, const QEvent& event, Kind kind, QObject* window) = 0;
        /// Control is back in the main loop: what Entered changed is as before.
        virtual void Idle() = 0;
        /// Work ended (its last run closed, or control is back in the main loop after it): the
        /// rules mark the window system's queue behind the input it holds now and drop the
        /// presses read before the mark outside long work. False: no queue to mark.
        virtual bool MarkInput() = 0;
        /// Whether input from before the latest mark may still reach the program.
        virtual bool InputPending() const = 0;
        /// Tells the user why something they asked for was not done (the main windows' status).
        virtual void Tell(const QString& text) = 0;
        /// Takes a window whose deletion waits off the screen and out of what lists it (a
        /// workspace's child windows).
        virtual void Withdraw(QObject* window) = 0;
    };
    /// Installs the windows' library's rules (it does so when it loads); null: widgets unknown,
    /// input reaches the run's window and its children by their parents.
    static void SetWindowRules(IWindowRules* rules);
};
