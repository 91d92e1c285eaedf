// The worker pool: every item once, however many threads; no more threads than cores or items;
// an item's exception reaches the caller.
#include "element/CWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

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
