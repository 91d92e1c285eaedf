#include "ipc/CNamedMutex.h"
#include "ipc/CProgressMemory.h"

#include <gtest/gtest.h>

#include <climits>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Values = CProgressMemory::Values;

TEST(ProgressText, AccumulatesAsTheStatusBarPublishes)
{
    // Ranges add to the first two numbers, steps to the third; nothing is ever reset.
    QByteArray t = "0,0,0";
    t = *CProgressMemory::Accumulate(t, 0, 50, 0);
    EXPECT_EQ(t, "0,50,0");
    for (int i = 0; i < 3; ++i)
        t = *CProgressMemory::Accumulate(t, 0, 0, 1);
    EXPECT_EQ(t, "0,50,3");
    t = *CProgressMemory::Accumulate(t, 0, 20, 0);
    EXPECT_EQ(t, "0,70,3");

    // The range message with its step: (0, 21, step 1), then a plain range 0..100.
    t = *CProgressMemory::Accumulate("0,0,0", 0, 21, 1);
    EXPECT_EQ(t, "0,21,1");
    EXPECT_EQ(*CProgressMemory::Accumulate(t, 0, 100, 0), "0,121,1");
}

TEST(ProgressText, SumsAreNotCutToSixteenBits)
{
    // 21 × 2000 items passes 32767; the published range must stay positive and exact.
    QByteArray t = "0,0,0";
    for (int i = 0; i < 2; ++i)
        t = *CProgressMemory::Accumulate(t, 0, 21 * 2000, 0);
    EXPECT_EQ(t, "0,84000,0");
    // Past 32 bits the sums stop at the limit rather than wrapping negative.
    const auto big = CProgressMemory::Accumulate("0,2147483000,5", 0, 1000, 0);
    EXPECT_EQ(*big, "0,2147483647,5");
    const auto low = CProgressMemory::Accumulate("-2147483000,0,0", -1000, 0, 0);
    EXPECT_EQ(*low, "-2147483648,0,0");
}

TEST(ProgressText, MalformedTextIsLeftAlone)
{
    const char* bad[] = {"", "1,2", "a,b,c", "1,,3", "1,2,x", "1.5,2,3"};
    for (const char* text : bad) {
        EXPECT_FALSE(CProgressMemory::Accumulate(text, 0, 1, 1).has_value()) << text;
        EXPECT_FALSE(CProgressMemory::Parse(text).has_value()) << text;
    }
    // More than three fields: the first three count.
    EXPECT_EQ(*CProgressMemory::Parse("4,5,6,7"), (Values{4, 5, 6}));
    EXPECT_EQ(*CProgressMemory::Parse(" 4, 5 ,6"), (Values{4, 5, 6}));
}

TEST(ProgressMemory, NothingHappensBeforeItIsMade)
{
    CProgressMemory mem;
    EXPECT_FALSE(mem.IsMapped());
    EXPECT_TRUE(mem.ReadText().isEmpty());
    EXPECT_FALSE(mem.AddRange(0, 50));
    EXPECT_FALSE(mem.Step());
    EXPECT_FALSE(mem.WriteText("1,2,3"));
}

TEST(ProgressMemory, MadeWithZerosReadByNameAndRemovedAtTheEnd)
{
    // This process's own pid: the memory of a pid whose process has ended is removed as stale.
    const qint64 pid = ::getpid();
    {
        CProgressMemory mem;
        ASSERT_TRUE(mem.Create(pid));
        EXPECT_EQ(mem.ReadText(), "0,0,0");
        Values v{-1, -1, -1};
        QString error;
        ASSERT_TRUE(CProgressMemory::Read(pid, &v, &error)) << error.toStdString();
        EXPECT_EQ(v, (Values{0, 0, 0}));

        EXPECT_TRUE(mem.AddRange(0, 50));
        EXPECT_TRUE(mem.Step());
        EXPECT_TRUE(mem.Step());
        // The descriptor may go; the view keeps working.
        mem.CloseHandle();
        EXPECT_TRUE(mem.AddRangeAndStep(0, 21, 1));
        ASSERT_TRUE(CProgressMemory::Read(pid, &v, &error));
        EXPECT_EQ(v, (Values{0, 71, 3}));

        // A text that overflows the 1024 bytes is cut, still terminated.
        EXPECT_TRUE(mem.WriteText(QByteArray(5000, '7')));
        EXPECT_EQ(mem.ReadText().size(), CProgressMemory::kSize - 1);
        EXPECT_FALSE(CProgressMemory::Read(pid, &v, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("not three numbers")));
    }
    Values v;
    QString error;
    EXPECT_FALSE(CProgressMemory::Read(pid, &v, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Revo_SHARED_MEMOR_"))) << error.toStdString();
}

// Runs `body` in a forked child; the child reports on `toParent` and waits on `fromParent`.
struct ForkedChild {
    pid_t pid = -1;
    int toParent[2] = {-1, -1};
    int fromParent[2] = {-1, -1};

    template <class Body>
    explicit ForkedChild(Body body)
    {
        if (::pipe(toParent) != 0 || ::pipe(fromParent) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(toParent[0]);
            ::close(fromParent[1]);
            body(toParent[1], fromParent[0]);
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(fromParent[0]);
    }
    ~ForkedChild()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(toParent[0]);
        ::close(fromParent[1]);
    }
    char Receive()
    {
        char c = 0;
        return ::read(toParent[0], &c, 1) == 1 ? c : 0;
    }
    void Send(char c) { [[maybe_unused]] auto n = ::write(fromParent[1], &c, 1); }
    int Wait()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

void Signal(int fd, char c)
{
    [[maybe_unused]] auto n = ::write(fd, &c, 1);
}

char Await(int fd)
{
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

TEST(ProgressMemory, AnotherProcessSeesTheWritersNumbers)
{
    ForkedChild child([](int out, int in) {
        CProgressMemory mem;
        if (!mem.Create()) {
            Signal(out, 'F');
            return;
        }
        mem.AddRange(0, 50);
        for (int i = 0; i < 3; ++i)
            mem.Step();
        mem.AddRange(0, 20);
        Signal(out, 'R');
        Await(in);
        mem.Destroy(); // _exit runs no destructors
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.Receive(), 'R');
    Values v;
    QString error;
    ASSERT_TRUE(CProgressMemory::Read(child.pid, &v, &error)) << error.toStdString();
    EXPECT_EQ(v, (Values{0, 70, 3}));

    const pid_t pid = child.pid;
    child.Send('Q');
    child.Wait();
    EXPECT_FALSE(CProgressMemory::Read(pid, &v, &error));
}

TEST(ProgressMemory, TheMemoryOfAKilledServerIsRemovedByWhoeverFindsItDead)
{
    // A server killed while it published progress: its memory outlives it.
    auto killedServer = [] {
        ForkedChild child([](int out, int in) {
            CProgressMemory mem;
            Signal(out, mem.Create() ? 'M' : 'F');
            Await(in); // never answered: killed
        });
        EXPECT_EQ(child.Receive(), 'M');
        const pid_t pid = child.pid;
        ::kill(pid, SIGKILL);
        child.Wait();
        return qint64(pid);
    };
    auto exists = [](qint64 pid) {
        const int fd = shm_open(CProgressMemory::SegmentName(pid).constData(), O_RDONLY, 0);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    };

    // The next server, when it makes its own memory; the memory of a live process stays.
    const qint64 first = killedServer();
    ASSERT_TRUE(exists(first));
    {
        CProgressMemory next;
        ASSERT_TRUE(next.Create());
        EXPECT_FALSE(exists(first));
        CProgressMemory::RemoveStale();
        EXPECT_TRUE(exists(::getpid()));
    }
    // A client that reads the dead server's progress.
    const qint64 second = killedServer();
    ASSERT_TRUE(exists(second));
    Values v;
    QString error;
    EXPECT_FALSE(CProgressMemory::Read(second, &v, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ended"))) << error.toStdString();
    EXPECT_FALSE(exists(second));
    // A client about to start a server.
    const qint64 third = killedServer();
    CProgressMemory::RemoveStale();
    EXPECT_FALSE(exists(third));
}

TEST(NamedMutex, ReleasedWhenItsHolderExitsOrIsKilled)
{
    // A holder that exits without unlocking.
    {
        ForkedChild child([](int out, int) {
            CNamedMutex mutex(QString::fromLatin1(CNamedMutex::kProgressMutexName));
            Signal(out, mutex.Lock() ? 'L' : 'F');
            ::_exit(0);
        });
        ASSERT_EQ(child.Receive(), 'L');
        child.Wait();
        CNamedMutexLocker lock(CNamedMutex::ProgressMutex(), 30000);
        EXPECT_TRUE(lock.Locked());
    }
    // A holder killed while it holds the lock: the progress memory stays readable.
    {
        CProgressMemory mem;
        ASSERT_TRUE(mem.Create());
        ForkedChild child([](int out, int in) {
            CNamedMutex mutex(QString::fromLatin1(CNamedMutex::kProgressMutexName));
            Signal(out, mutex.Lock() ? 'L' : 'F');
            Await(in); // never answered: killed holding the lock
        });
        ASSERT_EQ(child.Receive(), 'L');
        {
            CNamedMutexLocker held(CNamedMutex::ProgressMutex(), 0);
            EXPECT_FALSE(held.Locked()) << "the child holds the lock";
        }
        ::kill(child.pid, SIGKILL);
        const int status = child.Wait();
        EXPECT_TRUE(WIFSIGNALED(status));
        Values v;
        EXPECT_TRUE(CProgressMemory::Read(::getpid(), &v));
        EXPECT_EQ(v, (Values{0, 0, 0}));
    }
}

TEST(NamedMutex, SeparateInstancesExcludeEachOther)
{
    CNamedMutex a(QStringLiteral("SeaIpcTestMutex"));
    CNamedMutex b(QStringLiteral("SeaIpcTestMutex"));
    ASSERT_TRUE(a.IsValid());
    ASSERT_TRUE(a.Lock());
    EXPECT_FALSE(b.Lock(0));
    a.Unlock();
    EXPECT_TRUE(b.Lock(0));
    b.Unlock();
    shm_unlink("/SeaIpcTestMutex");
}

} // namespace
