// The main-thread watch: half a second of work on the main thread outside any run is a gap over a
// bound of 0.3 s, reported with where it was; the same work inside a run of CZoModalLoop, or half
// a second of waiting for events, is none; the time the main thread waits for a processor that
// another thread holds is not counted.
#include "framework/CZoMainThreadWatch.h"
#include "framework/CZoModalLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <functional>
#include <thread>

namespace {

constexpr double kBound = 0.3;

// Named, so that the sampled frames can show it.
__attribute__((noinline)) void SleepHalfASecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    asm volatile(""); // keeps the call a call
}

/// Posts `work` to an object named "sleeper" and lets the event loop deliver it.
void PostAndDeliver(const std::function<void()>& work)
{
    QObject sleeper;
    sleeper.setObjectName(QStringLiteral("sleeper"));
    bool ran = false;
    QMetaObject::invokeMethod(&sleeper, [&] { work(); ran = true; }, Qt::QueuedConnection);
    while (!ran)
        QCoreApplication::processEvents();
}

struct WatchCase {
    const char* name;
    std::function<void()> act;
    bool over;          ///< a gap over the bound is reported
    const char* where;  ///< what its report says of where it was
};

TEST(MainThreadWatchTest, ReportsWorkOutsideARunAndNothingElse)
{
    const std::vector<WatchCase> cases = {
        {"a posted call outside a run", [] { PostAndDeliver(&SleepHalfASecond); }, true, "in MetaCall to QObject 'sleeper'"},
        {"work called from outside the event loop", &SleepHalfASecond, true, "no event delivered in it"},
        {"the same call inside a run",
         [] {
             QEventLoop loop;
             QMetaObject::invokeMethod(&loop, [&loop] { SleepHalfASecond(); loop.quit(); }, Qt::QueuedConnection);
             CZoModalLoop::Run(loop);
         },
         false, ""},
        {"a run opened inside the call: the call's work before it counts",
         [] {
             PostAndDeliver([] {
                 SleepHalfASecond();
                 QEventLoop loop;
                 QTimer::singleShot(0, &loop, &QEventLoop::quit);
                 CZoModalLoop::Run(loop);
             });
         },
         true, "in MetaCall to QObject 'sleeper'"},
        {"a run's pumps between short pieces of work",
         [] {
             for (int i = 0; i < 10; ++i) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                 CZoModalLoop::Pump();
             }
         },
         false, ""},
        {"the event loop waiting for a timer",
         [] {
             QEventLoop loop;
             QTimer::singleShot(500, &loop, &QEventLoop::quit);
             loop.exec(); // the main loop's wait, not a run of the program's
         },
         false, ""},
    };
    CZoMainThreadWatch& watch = CZoMainThreadWatch::Start(kBound);
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        watch.Restart();
        c.act();
        const std::vector<CZoMainThreadWatch::Gap> over = watch.Over();
        ASSERT_EQ(over.size(), c.over ? 1u : 0u) << watch.Report().toStdString();
        if (!c.over)
            continue;
        EXPECT_GE(over[0].seconds, 0.5);
        EXPECT_LT(over[0].seconds, 2.0);
        EXPECT_NE(over[0].where.indexOf(QLatin1String(c.where)), -1) << over[0].where.toStdString();
        // The main thread's frames, sampled while it worked.
        EXPECT_NE(over[0].where.indexOf(QLatin1String("#0 ")), -1) << over[0].where.toStdString();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        EXPECT_NE(over[0].where.indexOf(QLatin1String("SleepHalfASecond")), -1) << over[0].where.toStdString();
#endif
#endif
    }
    CZoMainThreadWatch::Stop();
}

/// The main thread's own processor time, in seconds.
double OwnSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST(MainThreadWatchTest, TimeWaitingForAProcessorIsNotTheProgramsOwn)
{
    // The main thread and a spinning thread share one processor: 0.4 s of the main thread's own
    // work takes about twice that long, and the watch counts the 0.4 s.
    cpu_set_t all;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(all), &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(one), &one), 0);
    std::atomic<bool> spin{true};
    std::thread other([&] {
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        while (spin.load(std::memory_order_relaxed)) {
        }
    });
    CZoMainThreadWatch& watch = CZoMainThreadWatch::Start(0.6);
    watch.Restart();
    const auto began = std::chrono::steady_clock::now();
    const double own = OwnSeconds();
    while (OwnSeconds() - own < 0.4) {
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::vector<CZoMainThreadWatch::Gap> longest = watch.Longest();
    const std::vector<CZoMainThreadWatch::Gap> over = watch.Over();
    spin.store(false);
    other.join();
    pthread_setaffinity_np(pthread_self(), sizeof(all), &all);
    CZoMainThreadWatch::Stop();
    ASSERT_GT(wall, 0.6) << "the other thread did not share the processor";
    EXPECT_TRUE(over.empty()) << over[0].where.toStdString();
    ASSERT_FALSE(longest.empty());
    EXPECT_GE(longest[0].seconds, 0.39);
    EXPECT_LT(longest[0].seconds, 0.55);
    EXPECT_NE(longest[0].where.indexOf(QLatin1String("waiting for a processor")), -1) << longest[0].where.toStdString();
}

} // namespace
