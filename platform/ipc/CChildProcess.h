// A child process this program started and therefore owns: its pid comes from our own spawn,
// never from a peer's reply, and stays ours until we reap it, so ending it can never hit an
// unrelated process that reused the number.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

class CChildProcess {
public:
    CChildProcess() = default;
    /// Ends a child that still runs (see End) and reaps it.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    /// Starts `program` with `arguments`, inheriting the environment and standard streams.
    /// False with a message when it cannot be started (or a child is already held).
    bool Start(const QString& program, const QStringList& arguments, QString* error = nullptr);

    /// The child's pid; 0 when none was started.
    pid_t Pid() const { return m_pid; }
    bool IsRunning();
    /// Waits until the child ends; a negative timeout waits for ever. True when it has ended.
    bool WaitForExit(int timeoutMs);
    void Terminate(); // SIGTERM
    void Kill();      // SIGKILL
    /// Gives the child `graceMs` to end by itself, then SIGTERM, then SIGKILL; always reaps.
    void End(int graceMs);

    bool HasExited() const { return m_exited; }
    /// Exit status when it ended normally, -1 otherwise.
    int ExitCode() const { return m_exitCode; }
    /// The signal that ended it, 0 when it ended normally.
    int ExitSignal() const { return m_exitSignal; }

private:
    bool Reap(bool block);

    pid_t m_pid = 0;
    bool m_exited = false;
    int m_exitCode = -1;
    int m_exitSignal = 0;
};
