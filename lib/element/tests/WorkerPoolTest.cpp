// The worker pool: every item once, however many threads; no more threads than cores or items;
// an item's exception reaches the caller.
#include "element/CWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class WorkerPoolTest : public ::testing::Test {
protected:
    void TearDown() override { CWorkerPool::SetMaxWorkers(0); }
};

} // namespace

TEST_F(WorkerPoolTest, RunsEveryItemOnceOnAtMostTheAllowedThreads)
{
    const unsigned hardware = std::thread::hardware_concurrency();
    for (const int limit : {0, 1, 2, 64}) {
        SCOPED_TRACE(limit);
        CWorkerPool::SetMaxWorkers(limit);
        for (const int count : {0, 1, 3, 1000}) {
            SCOPED_TRACE(count);
            std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
            std::mutex mutex;
            std::set<std::thread::id> threads;
            CWorkerPool::Run(
                count,
                [&](int i) {
                    ++calls[size_t(i)];
                    const std::lock_guard<std::mutex> lock(mutex);
                    threads.insert(std::this_thread::get_id());
                },
                1);
            for (const auto& c : calls)
                EXPECT_EQ(c.load(), 1);
            const int workers = CWorkerPool::WorkerCount(count);
            EXPECT_GE(workers, 1);
            EXPECT_LE(workers, std::max(1, count));
            EXPECT_LE(workers, limit > 0 ? limit : workers);
            EXPECT_LE(workers, hardware > 0 ? int(hardware) : workers);
            EXPECT_LE(int(threads.size()), workers);
            if (workers == 1 && count > 0) {
                EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
            }
        }
    }
}

TEST_F(WorkerPoolTest, FewItemsRunOnTheCallingThread)
{
    std::set<std::thread::id> threads;
    CWorkerPool::Run(3, [&](int) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(WorkerPoolTest, ItemExceptionReachesTheCaller)
{
    for (const int limit : {1, 0}) {
        SCOPED_TRACE(limit);
        CWorkerPool::SetMaxWorkers(limit);
        std::atomic<int> done{0};
        EXPECT_THROW(CWorkerPool::Run(
                         200,
                         [&](int i) {
                             if (i == 7)
                                 throw std::runtime_error("item 7");
                             ++done;
                         },
                         1),
                     std::runtime_error);
        if (limit == 1) {
            EXPECT_EQ(done.load(), 7); // on one thread the hand-out stops at the failed item
        }
    }
}

// Threads outlive their run: each run on four threads is served by the same three helpers as
// the one before (a thread's own counter sees every run) instead of starting threads of its own.
TEST_F(WorkerPoolTest, ThreadsOfOneRunServeTheNext)
{
    constexpr int kWorkers = 4, kRuns = 20;
    thread_local int t_lastRun = -1;
    thread_local int t_runsServed = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<std::thread::id, int> served; // helper thread -> runs it served, when last seen
    for (int run = 0; run < kRuns; ++run) {
        int here = 0;
        bool allCame = true;
        CWorkerPool::Run(kWorkers, kWorkers, [&](int, int) {
            if (t_lastRun != run) {
                t_lastRun = run;
                ++t_runsServed;
            }
            // Each item waits for the others, so that every item has a thread of its own.
            std::unique_lock<std::mutex> lock(mutex);
            ++here;
            arrived.notify_all();
            if (!arrived.wait_for(lock, std::chrono::seconds(30), [&] { return here == kWorkers; }))
                allCame = false;
            if (std::this_thread::get_id() != mainThread)
                served[std::this_thread::get_id()] = t_runsServed;
        });
        ASSERT_TRUE(allCame) << "run " << run << ": only " << here << " of " << kWorkers << " items started in 30 s";
    }
    ASSERT_EQ(served.size(), size_t(kWorkers - 1));
    for (const auto& [thread, runs] : served)
        EXPECT_EQ(runs, kRuns);
}

// A run inside a run's item (an update that solves a template whose own update runs in parallel)
// finishes, on threads of its own, and every inner item runs once.
TEST_F(WorkerPoolTest, RunsInsideRunsFinish)
{
    CWorkerPool::SetMaxWorkers(4);
    constexpr int kOuter = 16, kInner = 64;
    std::vector<std::atomic<int>> calls(size_t(kOuter * kInner));
    CWorkerPool::Run(
        kOuter,
        [&](int outer) {
            CWorkerPool::Run(
                kInner, [&](int inner) { ++calls[size_t(outer * kInner + inner)]; }, 1);
        },
        1);
    for (const auto& c : calls)
        EXPECT_EQ(c.load(), 1);
}

// A child process made by fork (a test that kills a model program at some step, a crash
// handler) has none of the parent's threads: its runs start threads of their own and finish.
TEST_F(WorkerPoolTest, RunsFinishInAForkedChild)
{
    std::atomic<int> parentItems{0};
    CWorkerPool::Run(4, 4, [&](int, int) { ++parentItems; }); // threads parked in the parent
    ASSERT_EQ(parentItems.load(), 4);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> items{0};
        CWorkerPool::Run(64, 4, [&](int, int) { ++items; });
        ::_exit(items.load() == 64 ? 0 : 1);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child's run did not finish within a minute";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
