/*
 * Builds a lock between processes from flock on a shared-memory object, paired with a timed mutex
 * for the threads of one process. Lock takes the thread mutex first and the flock second, and
 * gives the mutex back if the flock fails. Unlock goes in reverse and must follow a successful
 * Lock.
 */
#include "ipc/CNamedMutex.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

CNamedMutex::CNamedMutex(const QString& name)
    : m_name(name)
{
    Reopen();
}

bool CNamedMutex::Reopen()
{
    if (m_fd >= 0)
        ::close(m_fd);
    const QByteArray path = "/" + m_name.toUtf8();
    m_fd = shm_open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    m_pid = int(::getpid());
    return m_fd >= 0;
}

CNamedMutex::~CNamedMutex()
{
    // The object stays: other processes share it, like a named mutex that outlives its users.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CNamedMutex::Lock(int timeoutMs)
{
    // flock belongs to the open file, which a fork shares: a child takes its own.
    if (m_pid != int(::getpid()) && !Reopen())
        return false;
    if (m_fd < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    // Both waits share this one deadline, so time spent on the thread mutex shortens the wait for
    // the flock.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    if (timeoutMs < 0) {
        m_local.lock();
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_local.unlock();
                return false;
            }
        }
        return true;
    }
    if (!m_local.try_lock_until(deadline))
        return false;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        // EWOULDBLOCK means another holder and EINTR a signal; both are retried until the
        // deadline, other errors end the wait at once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
            m_local.unlock();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CNamedMutex::Unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    // Released last: a thread let in earlier would share this open file, and our LOCK_UN would
    // drop its flock.
    m_local.unlock();
}

CNamedMutex& CNamedMutex::ProgressMutex()
{
    static CNamedMutex mutex(QString::fromLatin1(kProgressMutexName));
    return mutex;
}
