#include "framework/CZoModalLoop.h"
#include "framework/CZoUserInput.h"

#include "framework/CZoMainThreadWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Runs are entered on the main thread; the gates may ask from a server's thread.
std::atomic<int> g_running{0};
std::atomic<int> g_kind{int(CZoModalLoop::Kind::Work)};

struct OpenRun {
    int id;
    CZoModalLoop::Kind kind;
    QPointer<QObject> window; ///< a run whose window went away takes no input at all
};

std::vector<OpenRun>& Runs()
{
    static std::vector<OpenRun> runs;
    return runs;
}

/// What waits for the program to be idle: deletions (a window's deleteLater, Dispose, a closed
/// document) and work (a close that was refused while its window took part in a run).
std::vector<QPointer<QObject>>& Deferred()
{
    static std::vector<QPointer<QObject>> deferred;
    return deferred;
}

std::vector<std::function<void()>>& IdleWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

std::vector<QString>& OperationNames()
{
    static std::vector<QString> names;
    return names;
}

int g_nextId = 0;
bool g_workSinceIdle = false; ///< a Work run was open since the program was last idle
bool g_settling = false; ///< the guard stays for input from before work ended (the rules' mark)
bool g_idleNeeded = false; ///< something waits for the main loop (or the rules changed windows)
bool g_idlePosted = false;
CZoModalLoop::IWindowRules* g_rules = nullptr;

bool FollowsParents(const QObject* receiver, const QObject* window)
{
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (o == window)
            return true;
    }
    return false;
}

bool AnyWork()
{
    const std::vector<OpenRun>& runs = Runs();
    return std::any_of(runs.begin(), runs.end(), [](const OpenRun& r) { return r.kind == CZoModalLoop::Kind::Work; });
}

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}


bool Takes(const QObject* receiver, const OpenRun& run)
{
    if (!run.window)
        return false;
    return g_rules ? g_rules->Takes(receiver, run.window, run.kind) : FollowsParents(receiver, run.window);
}

/// Whether a deletion of `object` waits for the main loop: it holds a run's window, or it is a
/// window at all (a member on the stack may still use it).
bool DeletionWaits(const QObject* object)
{
    return CZoModalLoop::IsHeld(object) || (g_rules && object->isWidgetType() && g_rules->IsWindow(object));
}

void Release();

/// A call posted through Post, on its way to the event loop or waiting for the runs to end.
struct Posted {
    QPointer<QObject> context;
    bool hadContext = false;
    std::function<void()> work;
    QString refused; ///< dropped with this text when it finds a run open; empty: waits
};

/// Calls that came while a run not their own was open, waiting for it to end.
std::vector<Posted>& WaitingPosts()
{
    static std::vector<Posted> waiting;
    return waiting;
}

/// Whether a posted call may run now: no run is open, or its context lies in the innermost
/// run's window.
bool MayRun(const Posted& posted)
{
    if (Runs().empty())
        return true;
    QObject* window = Runs().back().window;
    return posted.context && window && FollowsParents(posted.context, window);
}

void Deliver(Posted posted);

/// The receiver's thread delivers it: the programs' windows and the application live on the
/// main thread.
void Queue(Posted posted)
{
    QObject* receiver = posted.context ? posted.context.data() : QCoreApplication::instance();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, [posted = std::move(posted)] { Deliver(posted); }, Qt::QueuedConnection);
}

void Deliver(Posted posted)
{
    if (posted.hadContext && !posted.context)
        return;
    if (MayRun(posted))
        posted.work();
    else if (posted.refused.isEmpty())
        WaitingPosts().push_back(std::move(posted));
    else if (g_rules)
        g_rules->Tell(posted.refused);
}

/// A run ended: the calls it kept waiting go to the event loop again (not from here: the member
/// that ran the loop is still on the stack).
void RequeueWaiting()
{
    std::vector<Posted>& waiting = WaitingPosts();
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->hadContext && !it->context) {
            it = waiting.erase(it);
        } else if (MayRun(*it)) {
            Posted ready = std::move(*it);
            it = waiting.erase(it);
            Queue(std::move(ready));
        } else {
            ++it;
        }
    }
}

// Sits on the application while any run is open: input and closes reach the innermost run's
// window only, and no window is deleted under a run. Also hears that the program is idle again.
class Guard : public QObject {
public:
    static QEvent::Type IdleType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != IdleType())
            return QObject::event(event);
        g_idlePosted = false;
        // Delivered inside a later run of the same member: that run's end posts it again.
        if (Runs().empty())
            Release();
        return true;
    }

    /// Work has ended but input from before its end may still come: what Qt had already read of it
    /// goes nowhere, quietly, outside long work. True when `event` is dropped.
    bool DropsInputFromBefore(QEvent& event)
    {
        if (!g_rules || !g_rules->InputPending()) {
            g_settling = false;
            if (Runs().empty())
                QCoreApplication::instance()->removeEventFilter(this);
            return false;
        }
        const QEvent::Type type = event.type();
        if (AnyWork() || !event.spontaneous() || !(ZoIsUserInput(type) || type == QEvent::ShortcutOverride))
            return false;
        event.ignore();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (g_settling && DropsInputFromBefore(*event))
            return true;
        if (Runs().empty())
            return false;
        if (type == QEvent::DeferredDelete) {
            if (watched == this || !DeletionWaits(watched))
                return false;
            Deferred().emplace_back(watched);
            g_idleNeeded = true;
            return true;
        }
        if (watched->isWindowType())
            return false; // a native window passes its input on to its widgets, checked there
        const bool input = ZoIsUserInput(type);
        const bool close = type == QEvent::Close;
        if (!input && !close)
            return false;
        const OpenRun& run = Runs().back();
        // The run's own window answers its close; its input goes where the rules say.
        if (close ? run.window && FollowsParents(watched, run.window) : Takes(watched, run))
            return false;
        if (close && !event->spontaneous()) {
            // The program's own close: whatever does not hold a run closes as it asks, a window
            // that takes part in one closes once the program is idle again.
            if (!CZoModalLoop::IsHeld(watched))
                return false;
            CZoModalLoop::WhenIdle([window = QPointer<QObject>(watched)] {
                if (window)
                    QMetaObject::invokeMethod(window, "close", Qt::DirectConnection);
            });
        } else if (g_rules) {
            g_rules->Refused(watched, *event, run.kind, run.window);
        }
        event->ignore();
        return true;
    }
};

Guard& TheGuard()
{
    static Guard guard;
    return guard;
}

/// Work ended: the rules mark the window system's queue, and the guard stays until what came
/// before the mark has been read.
void MarkInput()
{
    if (!g_rules || !QCoreApplication::instance() || !g_rules->MarkInput())
        return;
    g_settling = true;
    QCoreApplication::instance()->installEventFilter(&TheGuard());
}

void PostIdle()
{
    if (!g_idleNeeded || g_idlePosted || !QCoreApplication::instance())
        return;
    g_idlePosted = true;
    QCoreApplication::postEvent(&TheGuard(), new QEvent(Guard::IdleType()));
}

// Control is back in the main loop: what waited for it happens now, in the order it was asked.
void Release()
{
    g_idleNeeded = false;
    // Input from before the work's end may have waited for the main loop (a key pressed as the
    // work's window closed).
    if (std::exchange(g_workSinceIdle, false))
        MarkInput();
    for (const std::function<void()>& work : std::exchange(IdleWork(), {}))
        work();
    for (const QPointer<QObject>& object : std::exchange(Deferred(), {})) {
        if (object)
            delete object.data();
    }
    if (g_rules)
        g_rules->Idle();
}

int Enter(CZoModalLoop::Kind kind, QObject* window)
{
    if (Runs().empty())
        QCoreApplication::instance()->installEventFilter(&TheGuard());
    const int id = ++g_nextId;
    Runs().push_back({id, kind, window});
    g_kind.store(int(kind), std::memory_order_relaxed);
    g_running.fetch_add(1, std::memory_order_relaxed);
    CZoMainThreadWatch::RunEntered();
    if (kind == CZoModalLoop::Kind::Work) {
        g_idleNeeded = true; // the rules' busy look ends only in the main loop
        g_workSinceIdle = true;
    }
    if (g_rules)
        g_rules->Entered(kind, window);
    return id;
}

void Leave(int id)
{
    std::vector<OpenRun>& runs = Runs();
    const auto it = std::find_if(runs.begin(), runs.end(), [id](const OpenRun& r) { return r.id == id; });
    if (it == runs.end())
        return;
    const bool work = it->kind == CZoModalLoop::Kind::Work;
    runs.erase(it);
    g_kind.store(int(runs.empty() ? CZoModalLoop::Kind::Work : runs.back().kind), std::memory_order_relaxed);
    g_running.fetch_sub(1, std::memory_order_relaxed);
    CZoMainThreadWatch::RunLeft();
    if (work && !AnyWork())
        MarkInput();
    if (!WaitingPosts().empty() && QCoreApplication::instance())
        RequeueWaiting();
    if (!runs.empty() || !QCoreApplication::instance())
        return;
    if (!g_settling)
        QCoreApplication::instance()->removeEventFilter(&TheGuard());
    // The run may have ended inside a member that runs on (a message box follows, another pump):
    // what waits goes from the main loop, which alone delivers this with no run open.
    PostIdle();
}

} // namespace

CZoModalLoop::CScope::CScope(Kind kind, QObject* window)
{
    if (IsMainThread())
        m_id = Enter(kind, window);
}

CZoModalLoop::CScope::~CScope()
{
    if (m_id)
        Leave(m_id);
}

CZoModalLoop::COperation::COperation(const QString& name)
{
    if (!IsMainThread())
        return;
    OperationNames().push_back(name);
    m_named = true;
}

CZoModalLoop::COperation::~COperation()
{
    if (m_named)
        OperationNames().pop_back();
}

QString CZoModalLoop::OperationName()
{
    if (!IsMainThread() || OperationNames().empty())
        return QString();
    return OperationNames().back();
}

QObject* CZoModalLoop::OperationWindow()
{
    if (!IsMainThread())
        return nullptr;
    const std::vector<OpenRun>& runs = Runs();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->kind == Kind::Work && it->window)
            return it->window;
    }
    return nullptr;
}

bool CZoModalLoop::IsRunning()
{
    return g_running.load(std::memory_order_relaxed) > 0;
}

bool CZoModalLoop::IsWorking()
{
    return IsMainThread() && AnyWork();
}

CZoModalLoop::Kind CZoModalLoop::RunningKind()
{
    return Kind(g_kind.load(std::memory_order_relaxed));
}

QObject* CZoModalLoop::RunningWindow()
{
    if (!IsMainThread() || Runs().empty())
        return nullptr;
    return Runs().back().window;
}

bool CZoModalLoop::IsHeld(const QObject* object)
{
    if (!object || !IsMainThread())
        return false;
    for (const OpenRun& run : Runs()) {
        if (run.window && FollowsParents(run.window, object))
            return true;
    }
    return false;
}

void CZoModalLoop::WhenIdle(std::function<void()> work)
{
    if (!work)
        return;
    if (!IsMainThread() || Runs().empty()) {
        work();
        return;
    }
    IdleWork().push_back(std::move(work));
    g_idleNeeded = true;
}

void CZoModalLoop::Post(QObject* context, std::function<void()> work, const QString& refused)
{
    if (!work || !QCoreApplication::instance())
        return;
    Queue(Posted{QPointer<QObject>(context), context != nullptr, std::move(work), refused});
}

void CZoModalLoop::Dispose(QObject* object)
{
    if (!object)
        return;
    if (!IsMainThread() || Runs().empty()) {
        delete object;
        return;
    }
    if (g_rules && object->isWidgetType())
        g_rules->Withdraw(object);
    Deferred().emplace_back(object);
    g_idleNeeded = true;
}

void CZoModalLoop::Pump(QObject* window, QEventLoop::ProcessEventsFlags flags)
{
    if (!QCoreApplication::instance())
        return;
    if (!IsMainThread()) {
        QCoreApplication::processEvents(flags | QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const CScope scope(Kind::Work, window);
    flags &= ~QEventLoop::ExcludeUserInputEvents;
    // Posted events (the bus's calls among them) go too, even when the caller came from a source
    // the event loop does not enter again. The user's input is read and dropped by the guard
    // unless it goes to the window: kept back, it would act once the work is over.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(flags);
}

void CZoModalLoop::Wait(int ms, QObject* window)
{
    QElapsedTimer timer;
    timer.start();
    do {
        Pump(window);
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(0, ms - timer.elapsed())));
    } while (timer.elapsed() < ms);
}

int CZoModalLoop::Run(QEventLoop& loop, QObject* window, Kind kind, QEventLoop::ProcessEventsFlags flags)
{
    if (!IsMainThread())
        return loop.exec(flags | QEventLoop::ExcludeUserInputEvents);
    const CScope scope(kind, window);
    return loop.exec(flags & ~QEventLoop::ExcludeUserInputEvents);
}

void CZoModalLoop::SetWindowRules(IWindowRules* rules)
{
    g_rules = rules;
}

bool ZoIsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
