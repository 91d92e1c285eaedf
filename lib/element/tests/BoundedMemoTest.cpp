// The memo that threads of an update share: what any thread stored is found by every other,
// equal keys give the value stored, forgetting empties it whichever part of it a key lies in,
// and it stays within its bound (it starts over rather than grows).
#include "element/CBoundedMemo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string Key(int i)
{
    std::string key;
    CBoundedMemo<double>::Append(key, i);
    CBoundedMemo<double>::Append(key, 0.5 * i);
    return key;
}

} // namespace

TEST(BoundedMemoTest, ThreadsFindWhatOthersStoredAndForgetAllEmptiesIt)
{
    CBoundedMemo<double> memo(100000);
    constexpr int kThreads = 8, kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&memo, t] {
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i)
                memo.Store(Key(i), 3.0 * i);
        });
    for (std::thread& t : threads)
        t.join();
    int found = 0;
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        double v = -1.0;
        if (memo.Find(Key(i), v) && v == 3.0 * i)
            ++found;
    }
    EXPECT_EQ(found, kThreads * kPerThread);
    double v = -1.0;
    EXPECT_FALSE(memo.Find(Key(kThreads * kPerThread), v));

    CBoundedMemoBase::ForgetAll();
    found = 0;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        found += memo.Find(Key(i), v) ? 1 : 0;
    EXPECT_EQ(found, 0);
}

TEST(BoundedMemoTest, StaysWithinItsBound)
{
    CBoundedMemo<double> memo(1000);
    for (int i = 0; i < 50000; ++i)
        memo.Store(Key(i), double(i));
    int found = 0;
    double v = 0.0;
    for (int i = 0; i < 50000; ++i)
        found += memo.Find(Key(i), v) ? 1 : 0;
    EXPECT_GT(found, 0);
    EXPECT_LE(found, 1000);
}
