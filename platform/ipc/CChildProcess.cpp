/*
 * Spawns one child and follows it through waitpid until its end has been collected. Start stores
 * the pid and clears the exit fields of any earlier child; Reap is the one place that calls
 * waitpid and records how the child ended. The methods that wait, signal or end the child go
 * through Reap, so a pid is signalled only while its exit is still uncollected.
 */
#include "ipc/CChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CChildProcess::~CChildProcess()
{
    if (m_pid > 0 && !m_exited)
        End(0);
}

bool CChildProcess::Start(const QString& program, const QStringList& arguments, QString* error)
{
    if (m_pid > 0 && !m_exited) {
        if (error)
            *error = QStringLiteral("A child process is already running.");
        return false;
    }
    std::vector<std::string> args;
    args.push_back(program.toLocal8Bit().toStdString());
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit().toStdString());
    // These pointers refer into the strings of args, so args must be complete first: a later
    // push_back could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // A program with a slash is used as a path; a bare name such as "sleep" is searched for in
    // PATH.
    const int rc = program.contains(QLatin1Char('/'))
        ? posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
        : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns its error number instead of setting errno, so rc is what strerror gets.
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("Cannot start \"%1\": %2")
                         .arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return false;
    }
    m_pid = pid;
    m_exited = false;
    m_exitCode = -1;
    m_exitSignal = 0;
    return true;
}

bool CChildProcess::Reap(bool block)
{
    if (m_pid <= 0 || m_exited)
        return m_exited;
    int status = 0;
    pid_t r;
    do {
        // With WNOHANG a child that still runs gives 0, which matches neither branch below and
        // leaves m_exited false.
        r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == m_pid) {
        m_exited = true;
        if (WIFEXITED(status))
            m_exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            m_exitSignal = WTERMSIG(status);
    } else if (r < 0) {
        // Somebody else reaped it (ECHILD): it is gone all the same.
        m_exited = true;
    }
    return m_exited;
}

bool CChildProcess::IsRunning()
{
    return m_pid > 0 && !Reap(false);
}

bool CChildProcess::WaitForExit(int timeoutMs)
{
    if (m_pid <= 0)
        return true;
    if (timeoutMs < 0)
        return Reap(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Reap comes before the clock check, so a timeout of 0 still polls once.
    while (!Reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CChildProcess::Terminate()
{
    // Until reaped the pid cannot be reused, so the signal reaches our own child.
    if (m_pid > 0 && !Reap(false))
        ::kill(m_pid, SIGTERM);
}

void CChildProcess::Kill()
{
    if (m_pid > 0 && !Reap(false))
        ::kill(m_pid, SIGKILL);
}

void CChildProcess::End(int graceMs)
{
    if (m_pid <= 0 || WaitForExit(graceMs))
        return;
    Terminate();
    if (WaitForExit(3000))
        return;
    Kill();
    WaitForExit(-1);
}
