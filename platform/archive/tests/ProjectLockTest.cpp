// One writer per project: a program holding a project's file makes another's hold fail at once,
// naming the holder, whether the holder runs or is stopped; the hold goes when the holder lets go
// or dies, and leaves no file behind.
#include "archive/CProjectLock.h"

#include "archive/CAtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A child process that holds `project` until it is told to let go (a byte on its pipe) or is
/// killed.
class CHoldingChild {
public:
    explicit CHoldingChild(const QString& project)
    {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            CProjectLock lock;
            const char held = lock.TryHold(project, nullptr) ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            char c;
            (void)::read(go[0], &c, 1);
            lock.Release();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        char held = 0;
        m_held = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~CHoldingChild() { End(SIGKILL); }
    bool Held() const { return m_held; }
    pid_t Pid() const { return m_pid; }
    /// Lets go of the hold and ends.
    void Release()
    {
        (void)::write(m_go, "x", 1);
        End(0);
    }
    void End(int signal)
    {
        if (m_pid <= 0)
            return;
        if (signal != 0)
            ::kill(m_pid, signal);
        ::kill(m_pid, SIGCONT);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_go);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_held = false;
};

} // namespace

TEST(ProjectLock, AnotherProgramsHoldIsRefusedAtOnceNamingItUntilItEnds)
{
    QTemporaryDir dir, markers;
    CAtomicFile::SetMarkerFolder(markers.path());
    struct MarkersBack {
        ~MarkersBack() { CAtomicFile::SetMarkerFolder(QString()); }
    } markersBack;
    const QString project = dir.filePath(QStringLiteral("car.hlo"));
    enum class End { LetsGo, Killed };
    for (const bool stopped : {false, true}) {
        for (const End end : {End::LetsGo, End::Killed}) {
            SCOPED_TRACE(std::string(stopped ? "stopped" : "running") + (end == End::Killed ? ", killed" : ", lets go"));
            CHoldingChild child(project);
            ASSERT_TRUE(child.Held());
            if (stopped)
                ::kill(child.Pid(), SIGSTOP);
            CProjectLock lock;
            QString holder;
            EXPECT_FALSE(lock.TryHold(project, &holder));
            EXPECT_TRUE(holder.endsWith(QStringLiteral("(process id %1)").arg(child.Pid()))) << holder.toStdString();
            EXPECT_TRUE(lock.Project().isEmpty());
            if (end == End::Killed) {
                child.End(SIGKILL);
                // The file a killed holder leaves goes at the next start.
                EXPECT_TRUE(QFileInfo::exists(CProjectLock::LockPath(project)));
                CAtomicFile::RemoveStaleTemporaries();
                EXPECT_FALSE(QFileInfo::exists(CProjectLock::LockPath(project)));
            } else {
                child.Release();
            }
            EXPECT_TRUE(lock.TryHold(project, &holder));
            EXPECT_EQ(lock.Project(), QFileInfo(project).absoluteFilePath());
            lock.Release();
            EXPECT_FALSE(QFileInfo::exists(CProjectLock::LockPath(project))) << "no lock file is left";
        }
    }

    // A start while the project is held leaves the holder's file.
    {
        CHoldingChild child(project);
        ASSERT_TRUE(child.Held());
        CAtomicFile::RemoveStaleTemporaries();
        EXPECT_TRUE(QFileInfo::exists(CProjectLock::LockPath(project)));
        child.Release();
        EXPECT_FALSE(QFileInfo::exists(CProjectLock::LockPath(project)));
        EXPECT_TRUE(QDir(markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Within one program too, one hold at a time; another project is held beside it.
    CProjectLock first, second, other;
    ASSERT_TRUE(first.TryHold(project, nullptr));
    EXPECT_TRUE(first.TryHold(project, nullptr)) << "held already";
    QString holder;
    EXPECT_FALSE(second.TryHold(project, &holder));
    EXPECT_TRUE(holder.endsWith(QStringLiteral("(process id %1)").arg(::getpid()))) << holder.toStdString();
    EXPECT_TRUE(other.TryHold(dir.filePath(QStringLiteral("van.hlo")), nullptr));
    // A hold passed on is never let go of in between.
    CProjectLock moved = std::move(first);
    EXPECT_TRUE(first.Project().isEmpty());
    EXPECT_FALSE(second.TryHold(project, nullptr));
    moved.Release();
    EXPECT_TRUE(second.TryHold(project, nullptr));
}
