#include "automation/CBusNameWait.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Short: the caller's next step waits for the name; a question costs far less than the wait.
constexpr std::chrono::milliseconds kPollInterval(5);

// One thread with an event loop receives the signals of every wait in the process, over a
// session-bus connection of its own: the shared session connection delivers no signal until the
// main thread has run its event loop once, which a program waiting for its server at start has
// not. Both end with the application object (the bus needs one anyway).
const QString kWatchConnection = QStringLiteral("sea-bus-name-watch");
std::mutex g_threadMutex;
QThread* g_thread = nullptr;

// Qt keeps the error of a connection's last blocking call in the connection itself, written by
// the calling thread without a lock. The waits of servers started on several threads at once ask
// over one shared connection (the watch's, or the session bus's), and a question for a name not
// yet owned comes back as an error: two such answers stored at once free the same text twice and
// corrupt the heap of the thread that freed it first. So these questions go one at a time.
std::mutex g_questionMutex;

/// The owner of `name` as the bus tells it over `connection`, which other threads share.
QDBusReply<QString> AskOwner(const QDBusConnection& connection, const QString& name)
{
    std::lock_guard lock(g_questionMutex);
    return connection.interface()->serviceOwner(name);
}

void StopSignalThread()
{
    std::lock_guard lock(g_threadMutex);
    if (!g_thread)
        return;
    g_thread->quit();
    g_thread->wait();
    delete g_thread;
    g_thread = nullptr;
    QDBusConnection::disconnectFromBus(kWatchConnection);
}

/// The thread the watchers live on and the connection they watch over.
QThread* SignalThread(QDBusConnection* connection)
{
    std::lock_guard lock(g_threadMutex);
    if (!g_thread) {
        g_thread = new QThread;
        g_thread->setObjectName(QStringLiteral("bus name signals"));
        g_thread->start();
        qAddPostRoutine(StopSignalThread);
    }
    *connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kWatchConnection);
    return g_thread;
}

} // namespace

struct CBusNameWait::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    QString owner;
};

CBusNameWait::CBusNameWait(const QString& name)
    : m_shared(std::make_shared<Shared>())
{
    // A unique name (":1.42") never changes owner, and a malformed one is refused by the bus.
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char(':')))
        return;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.front().isDigit())
            return;
        for (const QChar c : part)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
                return;
    }
    m_name = name;
    // Without an application object no thread of ours takes signals (a program or test driven
    // from a plain main): the wait then asks the bus now and then, as clients did before.
    if (!QCoreApplication::instance()) {
        m_valid = QDBusConnection::sessionBus().isConnected();
        m_polling = m_valid;
        return;
    }
    QDBusConnection connection(kWatchConnection);
    QThread* thread = SignalThread(&connection);
    if (!connection.isConnected())
        return;
    m_valid = true;
    m_watcher = new QDBusServiceWatcher(name, connection, QDBusServiceWatcher::WatchForRegistration);
    const std::shared_ptr<Shared> shared = m_shared;
    QObject::connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, m_watcher,
                     [shared](const QString&, const QString&, const QString& newOwner) {
                         if (newOwner.isEmpty())
                             return;
                         std::lock_guard lock(shared->mutex);
                         if (shared->owner.isEmpty())
                             shared->owner = newOwner;
                         shared->changed.notify_all();
                     });
    // Signals already queued for the watcher move with it.
    m_watcher->moveToThread(thread);
    // Asked over the connection that carries the watch: its match went to the bus before this
    // question, and the bus handles one connection's messages in order.
    ++m_questions;
    const QDBusReply<QString> reply = AskOwner(connection, name);
    if (reply.isValid() && !reply.value().isEmpty()) {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->owner.isEmpty())
            m_shared->owner = reply.value();
    }
}

CBusNameWait::~CBusNameWait()
{
    // Deleted on its own thread; the signal it may still get only touches the shared state.
    if (m_watcher)
        m_watcher->deleteLater();
}

CBusNameWait::Outcome CBusNameWait::Wait(std::chrono::steady_clock::time_point deadline,
                                         const std::function<bool()>& alive, QString* owner,
                                         std::chrono::milliseconds aliveCheck)
{
    if (!m_valid)
        return Outcome::Refused;
    if (aliveCheck.count() <= 0)
        aliveCheck = std::chrono::milliseconds(20);
    std::unique_lock lock(m_shared->mutex);
    for (;;) {
        if (!m_shared->owner.isEmpty()) {
            if (owner)
                *owner = m_shared->owner;
            return Outcome::Owned;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return Outcome::TimedOut;
        if (alive) {
            lock.unlock();
            const bool stillAlive = alive();
            lock.lock();
            if (!stillAlive && m_shared->owner.isEmpty())
                return Outcome::Gone;
        }
        if (m_polling) {
            lock.unlock();
            ++m_questions;
            const QDBusReply<QString> reply = AskOwner(QDBusConnection::sessionBus(), m_name);
            lock.lock();
            if (reply.isValid() && !reply.value().isEmpty()) {
                m_shared->owner = reply.value();
                continue;
            }
            lock.unlock();
            std::this_thread::sleep_until(std::min(deadline, std::chrono::steady_clock::now() + kPollInterval));
            lock.lock();
            continue;
        }
        // Woken by the signal at once; the interval only bounds how late an end is seen.
        m_shared->changed.wait_until(lock, std::min(deadline, now + aliveCheck),
                                     [this] { return !m_shared->owner.isEmpty(); });
    }
}
