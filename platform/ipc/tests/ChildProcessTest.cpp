/*
 * Runs real child processes to check starting, waiting, ending and reaping, then checks the memory
 * figures against a fixed text and the live /proc. The children are /bin/sh and sleep, so both
 * must exist on the machine.
 */
#include "ipc/CChildProcess.h"
#include "ipc/CProcessInfo.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(ChildProcess, ExitCodesAndStartFailures)
{
    CChildProcess p;
    QString error;
    ASSERT_TRUE(p.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")},
                        &error))
        << error.toStdString();
    EXPECT_GT(p.Pid(), 0);
    EXPECT_TRUE(p.WaitForExit(-1));
    EXPECT_TRUE(p.HasExited());
    EXPECT_EQ(p.ExitCode(), 3);
    EXPECT_EQ(p.ExitSignal(), 0);
    EXPECT_FALSE(p.IsRunning());

    CChildProcess missing;
    EXPECT_FALSE(missing.Start(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/program")));
    // A failed start returns before any field is set, so the pid keeps its initial 0.
    EXPECT_EQ(missing.Pid(), 0);
}

TEST(ChildProcess, EndStopsAChildThatWillNotQuit)
{
    CChildProcess p;
    ASSERT_TRUE(p.Start(QStringLiteral("sleep"), {QStringLiteral("60")}));
    EXPECT_TRUE(p.IsRunning());
    // A timeout of 0 polls once and returns while the child sleeps on.
    EXPECT_FALSE(p.WaitForExit(0));
    p.End(0);
    EXPECT_TRUE(p.HasExited());
    // With no grace End goes straight to SIGTERM, which sleep does not catch, so SIGKILL is not
    // reached.
    EXPECT_EQ(p.ExitSignal(), SIGTERM);

    // The destructor ends a child that is still running.
    pid_t pid = 0;
    {
        CChildProcess q;
        ASSERT_TRUE(q.Start(QStringLiteral("sleep"), {QStringLiteral("60")}));
        pid = q.Pid();
    }
    // A dead child that was not reaped would still accept signal 0, so a failure here shows that
    // the destructor collected it.
    EXPECT_NE(::kill(pid, 0), 0) << "the child was reaped";
}

TEST(ProcessInfo, ReadsProcFigures)
{
    const QByteArray status = "Name:\tx\nVmHWM:\t    2048 kB\nVmRSS:\t 1024 kB\nBad:\t12 MB\n"
                              "Neg:\t-4 kB\n";
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "VmHWM"), 2048LL * 1024);
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "VmRSS"), 1024LL * 1024);
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "VmPeak"), -1);
    // The unit must be "kB"; "12 MB" is refused, not converted.
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "Bad"), -1);
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "Neg"), -1);
    EXPECT_EQ(CProcessInfo::ParseKbField(status, "Vm"), -1);

    // The kernel samples the peak lazily, so it may lag the current size a little.
    EXPECT_GT(CProcessInfo::PeakMemory(), 0);
    EXPECT_GT(CProcessInfo::WorkingSet(), 0);
    EXPECT_GT(CProcessInfo::AvailableMemory(), 0);

    CChildProcess child;
    ASSERT_TRUE(child.Start(QStringLiteral("sleep"), {QStringLiteral("60")}));
    EXPECT_GT(CProcessInfo::PeakMemory(child.Pid()), 0);
    child.End(0);
    // Pid still returns the old number after End, but reaping removed its /proc entry, so the read
    // comes back empty and gives -1.
    EXPECT_EQ(CProcessInfo::PeakMemory(child.Pid()), -1);
}

} // namespace
