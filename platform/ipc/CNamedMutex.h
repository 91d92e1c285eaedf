// A lock shared by every process of the user under one name, released by the system when its
// holder dies: an flock on a small shared-memory object of that name. A crashed writer of the
// progress memory therefore never leaves its readers blocked.
#pragma once

#include <QString>

#include <mutex>

class CNamedMutex {
public:
    /// The one lock that guards every model program's progress memory.
    static constexpr const char* kProgressMutexName = "MMFMutex";

    /// Opens (or makes) the lock object "/<name>"; IsValid tells whether that worked.
    explicit CNamedMutex(const QString& name);
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    const QString& Name() const { return m_name; }

    /// Waits for the lock; a negative timeout waits for ever. False on timeout or error.
    bool Lock(int timeoutMs = -1);
    void Unlock();

    /// The process-wide instance of "MMFMutex".
    static CNamedMutex& ProgressMutex();

private:
    bool Reopen();

    QString m_name;
    int m_fd = -1;
    int m_pid = 0; // a forked child must not share the parent's open lock file

    // flock is per open file; this keeps two threads sharing one instance apart.
    std::timed_mutex m_local;
};

/// Holds a CNamedMutex for one scope; Locked() is false when it could not be taken.
class CNamedMutexLocker {
public:
    explicit CNamedMutexLocker(CNamedMutex& mutex, int timeoutMs = -1)
        : m_mutex(mutex), m_locked(mutex.Lock(timeoutMs)) {}
    ~CNamedMutexLocker()
    {
        if (m_locked)
            m_mutex.Unlock();
    }
    CNamedMutexLocker(const CNamedMutexLocker&) = delete;
    CNamedMutexLocker& operator=(const CNamedMutexLocker&) = delete;
    bool Locked() const { return m_locked; }

private:
    CNamedMutex& m_mutex;
    bool m_locked;
};
