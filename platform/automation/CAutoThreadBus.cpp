/*
 * Opens a session-bus connection under a fresh counter-based name, makes it the calling thread's
 * default, and on destruction restores the earlier default before releasing the name.
 */
#include "automation/CAutoThreadBus.h"

#include "automation/CDispatch.h"

#include <atomic>

namespace {

std::atomic<int> g_counter{0};

QString NewName()
{
    return QStringLiteral("sea-thread-bus-%1").arg(++g_counter);
}

} // namespace

CAutoThreadBus::CAutoThreadBus()
    : m_name(NewName())
    , m_conn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name))
{
    m_previous = CDispatch::SetThreadConnection(&m_conn);
}

CAutoThreadBus::~CAutoThreadBus()
{
    CDispatch::SetThreadConnection(m_previous);
    QDBusConnection::disconnectFromBus(m_name);
}
