/*
 * Runs posted jobs one at a time on a worker thread and turns their calls into blocking D-Bus
 * messages on a connection found by name. A job calls back into Call, which notes each returned
 * object path in m_held. Run releases those paths once the job returns and only then clears
 * m_pending. There is a single job slot, so wait for Pending() to turn false before posting again.
 */
#include "CScriptCaller.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cstdio>

namespace {
const QString kInterface = QStringLiteral("com.vornhalworks.Automation");
const QString kConnection = QStringLiteral("sea-campaign-script");
} // namespace

CScriptCaller::CScriptCaller(QString service) : m_service(std::move(service))
{
    // Started in the body, not the initialiser list: m_thread is declared before the mutex and
    // condition variable that Run uses.
    m_thread = std::thread([this] { Run(); });
}

CScriptCaller::~CScriptCaller()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Waits for a running job to finish; one not yet picked up is dropped, as Run tests m_stop
    // first.
    m_thread.join();
}

void CScriptCaller::Post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_busy = 0;
        // Set under the lock, so the worker cannot finish the job and clear the flag before it is
        // set.
        m_pending = true;
    }
    m_wake.notify_all();
}

void CScriptCaller::Run()
{
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_job; });
            if (m_stop)
                break;
            job = std::move(m_job);
            // A moved-from std::function may still test true, which would end the next wait at
            // once.
            m_job = nullptr;
        }
        const QString said = job(*this);
        ReleaseHeld();
        std::fprintf(stderr, "campaign: script: %s\n", qPrintable(said));
        std::fflush(stderr);
        m_pending = false;
    }
    QDBusConnection::disconnectFromBus(kConnection);
}

CScriptCaller::Reply CScriptCaller::Call(const QString& path, const QString& member, int flags,
                                         const QVariantList& args, int timeoutMs)
{
    Reply reply;
    if (path.isEmpty()) {
        reply.error = QStringLiteral("no object");
        return reply;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, kInterface, QStringLiteral("Invoke"));
    QVariantList wrapped;
    for (const QVariant& a : args)
        wrapped << QVariant::fromValue(QDBusVariant(a));
    message << member << flags << QVariant::fromValue(wrapped);
    const QDBusMessage answer = QDBusConnection(kConnection).call(message, QDBus::Block, timeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        // The tab belongs to the test: "1\tbusy" counts as busy, "12\tother" does not.
        reply.busy = answer.errorName() == QLatin1String("com.vornhalworks.Automation.Error") &&
                     answer.errorMessage().startsWith(QLatin1String("1\t"));
        if (reply.busy)
            ++m_busy;
        reply.error = answer.errorName() + QLatin1Char(' ') + QString(answer.errorMessage()).replace(QLatin1Char('\t'), QLatin1Char(' '));
        return reply;
    }
    reply.ok = true;
    if (!answer.arguments().isEmpty()) {
        QVariant v = answer.arguments().constFirst();
        if (v.canConvert<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        if (v.canConvert<QDBusObjectPath>() && v.userType() == qMetaTypeId<QDBusObjectPath>()) {
            const QString p = v.value<QDBusObjectPath>().path();
            // A path returned twice is listed twice and so gets two Release calls.
            m_held << p;
            v = p;
        }
        reply.value = v;
    }
    return reply;
}

QString CScriptCaller::PathOf(const Reply& reply)
{
    if (!reply.ok)
        return {};
    const QString p = reply.value.toString();
    // An empty result passed on to Call yields "no object" without a message, so chained look-ups
    // need no checks between them.
    return p.startsWith(QLatin1Char('/')) ? p : QString();
}

QString CScriptCaller::Said(const Reply& reply)
{
    return reply.ok ? QStringLiteral("ok ") + reply.value.toString() : reply.error;
}

void CScriptCaller::ReleaseHeld()
{
    for (const QString& p : std::as_const(m_held)) {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, p, kInterface, QStringLiteral("Release"));
        QDBusConnection(kConnection).call(message, QDBus::Block, 60000);
    }
    m_held.clear();
}
