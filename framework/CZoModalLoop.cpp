#include "framework/CZoModalLoop.h"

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

struct Run {
    CZoModalLoop::Kind kind;
    QPointer<QObject> window; ///< a run whose window went away takes no input at all
};

std::vector<Run>& Runs()
{
    static std::vector<Run> runs;
    return runs;
}

/// What a blocked deleteLater() was meant for: deleted once no run holds it.
std::vector<QPointer<QObject>>& Deferred()
{
    static std::vector<QPointer<QObject>> deferred;
    return deferred;
}

bool FollowsParents(const QObject* receiver, const QObject* window)
{
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (o == window)
            return true;
    }
    return false;
}

CZoModalLoop::WindowTest g_windowTest = &FollowsParents;

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

/// Whether a running window is `object` or lies inside it (deleting it would delete the window).
bool HeldByRun(const QObject* object)
{
    for (const Run& run : Runs()) {
        if (run.window && FollowsParents(run.window, object))
            return true;
    }
    return false;
}

bool IsUserInput(QEvent::Type type)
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

// Sits on the application while any run is open: input and the window manager's close reach the
// innermost run's window only, and nothing a run holds is deleted under it.
class Guard : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (Runs().empty() || watched->isWindowType())
            return false; // a native window passes its input on to its widgets, checked there
        const QEvent::Type type = event->type();
        if (type == QEvent::DeferredDelete) {
            if (!HeldByRun(watched))
                return false;
            Deferred().emplace_back(watched);
            return true;
        }
        const bool input = IsUserInput(type);
        const bool userClose = type == QEvent::Close && event->spontaneous();
        if (!input && !userClose)
            return false;
        const Run& run = Runs().back();
        if (run.window && g_windowTest(watched, run.window))
            return false;
        event->ignore();
        return true;
    }
};

Guard& TheGuard()
{
    static Guard guard;
    return guard;
}

void Enter(CZoModalLoop::Kind kind, QObject* window)
{
    if (Runs().empty())
        QCoreApplication::instance()->installEventFilter(&TheGuard());
    Runs().push_back({kind, window});
    g_kind.store(int(kind), std::memory_order_relaxed);
    g_running.fetch_add(1, std::memory_order_relaxed);
}

void Leave()
{
    Runs().pop_back();
    g_kind.store(int(Runs().empty() ? CZoModalLoop::Kind::Work : Runs().back().kind), std::memory_order_relaxed);
    g_running.fetch_sub(1, std::memory_order_relaxed);
    // What the closed run kept alive goes now, from the loop the run returns to.
    std::vector<QPointer<QObject>> still;
    for (const QPointer<QObject>& object : std::exchange(Deferred(), {})) {
        if (!object)
            continue;
        if (HeldByRun(object))
            still.push_back(object);
        else
            object->deleteLater();
    }
    Deferred() = std::move(still);
    if (Runs().empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&TheGuard());
}

} // namespace

CZoModalLoop::CScope::CScope(Kind kind, QObject* window)
{
    if (!IsMainThread())
        return;
    Enter(kind, window);
    m_entered = true;
}

CZoModalLoop::CScope::~CScope()
{
    if (m_entered)
        Leave();
}

bool CZoModalLoop::IsRunning()
{
    return g_running.load(std::memory_order_relaxed) > 0;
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

void CZoModalLoop::Pump(QObject* window, QEventLoop::ProcessEventsFlags flags)
{
    if (!QCoreApplication::instance())
        return;
    if (!IsMainThread()) {
        QCoreApplication::processEvents(flags | QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const CScope scope(Kind::Work, window);
    if (!window)
        flags |= QEventLoop::ExcludeUserInputEvents;
    // Posted events (the bus's calls among them) go too, even when the caller came from a source
    // the event loop does not enter again.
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
    const CScope scope(kind, window);
    if (!window)
        flags |= QEventLoop::ExcludeUserInputEvents;
    return loop.exec(flags);
}

void CZoModalLoop::SetWindowTest(WindowTest test)
{
    g_windowTest = test ? test : &FollowsParents;
}
