// A full disk without a disk: while a CFileSizeLimit lives, no file of this process may grow past
// the given size, and a write past it fails with "File too large" instead of ending the process.
// Tests of savers and writers use it to see what a full disk does, hermetically and as any user.
// A server the test started gets the same through CServerFileSizeLimit.
#pragma once

#include <csignal>

#include <sys/resource.h>
#include <sys/types.h>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
};

/// While it lives, programs this process starts ignore SIGXFSZ (an ignored signal stays ignored
/// across exec), so that a file size limit set on them later fails their writes instead of
/// ending them.
class CFileSizeSignalIgnored {
public:
    CFileSizeSignalIgnored() : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {}
    ~CFileSizeSignalIgnored() { std::signal(SIGXFSZ, m_signal); }
    CFileSizeSignalIgnored(const CFileSizeSignalIgnored&) = delete;
    CFileSizeSignalIgnored& operator=(const CFileSizeSignalIgnored&) = delete;

private:
    void (*m_signal)(int) = nullptr;
};

/// A full disk for a server the test started (within CFileSizeSignalIgnored): while it lives, no
/// file of process `pid` may grow past `bytes`.
class CServerFileSizeLimit {
public:
    CServerFileSizeLimit(pid_t pid, rlim_t bytes) : m_pid(pid)
    {
        m_set = ::prlimit(pid, RLIMIT_FSIZE, nullptr, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = m_set && ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
    ~CServerFileSizeLimit()
    {
        if (m_set)
            ::prlimit(m_pid, RLIMIT_FSIZE, &m_old, nullptr);
    }
    CServerFileSizeLimit(const CServerFileSizeLimit&) = delete;
    CServerFileSizeLimit& operator=(const CServerFileSizeLimit&) = delete;

    /// False when the limit could not be set (the test should fail then).
    bool IsSet() const { return m_set; }

private:
    pid_t m_pid;
    rlimit m_old{};
    bool m_set = false;
};
