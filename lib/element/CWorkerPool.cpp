#include "element/CWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

std::atomic<int> g_maxWorkers{0};

// The cores this process may run on: hardware_concurrency ignores CPU affinity, and on a runner
// pinned to two of many cores more threads than that only contend.
int AvailableCores()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    int cores = hardware > 0 ? int(hardware) : 1;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        cores = std::min(cores, CPU_COUNT(&set));
#endif
    return cores;
}

/// Threads kept between runs, each waiting for its next task: the updates of a copied model run
/// many short parallel steps, and starting and ending their threads every time cost more than
/// some of the steps. A thread is never shared by two runs at once (a run takes parked threads
/// or starts new ones), so runs inside runs cannot wait on each other.
class ParkedThreads {
public:
    ParkedThreads() { pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild); }

    /// Runs `task` on a parked thread, else on a new one, and then `finished` once the thread is
    /// parked again (so that a run that follows finds it); throws std::system_error (and neither
    /// is called) when no thread can be had.
    void Start(std::function<void()> task, std::function<void()> finished)
    {
        Slot* slot = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_parked.empty()) {
                slot = m_parked.back();
                m_parked.pop_back();
            }
        }
        if (!slot) {
            auto fresh = std::make_unique<Slot>();
            fresh->task = std::move(task);
            fresh->finished = std::move(finished);
            std::thread(&ParkedThreads::Serve, this, fresh.get()).detach();
            fresh.release(); // the thread's own from now on
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(slot->mutex);
            slot->task = std::move(task);
            slot->finished = std::move(finished);
        }
        slot->wake.notify_one();
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> task;     ///< the next task; empty while parked
        std::function<void()> finished; ///< called once the task is done and the thread parked
    };

    void Serve(Slot* slot)
    {
        for (;;) {
            std::function<void()> task, finished;
            {
                std::unique_lock<std::mutex> lock(slot->mutex);
                slot->wake.wait(lock, [slot] { return bool(slot->task); });
                task = std::move(slot->task);
                finished = std::move(slot->finished);
                slot->task = nullptr;
                slot->finished = nullptr;
            }
            task();
            task = nullptr;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_parked.push_back(slot);
            }
            finished();
        }
    }

    // A child process made by fork has none of the parked threads (only the thread that forked):
    // it starts with none parked. The list is held across the fork so that it is whole in both.
    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    std::mutex m_mutex;
    std::vector<Slot*> m_parked;
};

// Never destroyed: threads parked when the process ends end with it.
ParkedThreads& Parked()
{
    static ParkedThreads* const parked = new ParkedThreads;
    return *parked;
}

void ParkedThreads::BeforeFork()
{
    Parked().m_mutex.lock();
}

void ParkedThreads::AfterForkInParent()
{
    Parked().m_mutex.unlock();
}

void ParkedThreads::AfterForkInChild()
{
    ParkedThreads& parked = Parked();
    parked.m_parked.clear(); // their threads are the parent's
    parked.m_mutex.unlock();
}

} // namespace

int CWorkerPool::WorkerCount(int items)
{
    if (items <= 1)
        return 1;
    // Asked once: the system answers from files, and the short updates of the trim calculations
    // ask for every template they solve.
    static const int cores = AvailableCores();
    int workers = cores;
    if (const int limit = g_maxWorkers.load(); limit > 0)
        workers = std::min(workers, limit);
    return std::clamp(std::min(workers, items), 1, std::max(1, workers));
}

void CWorkerPool::SetMaxWorkers(int workers)
{
    g_maxWorkers.store(std::max(0, workers));
}

int CWorkerPool::GetMaxWorkers()
{
    return g_maxWorkers.load();
}

void CWorkerPool::Run(int count, const std::function<void(int)>& work, int minItemsPerWorker)
{
    if (count > 0)
        Run(count, WorkerCount(count / std::max(1, minItemsPerWorker)), [&work](int item, int) { work(item); });
}

void CWorkerPool::Run(int count, int workers, const std::function<void(int item, int worker)>& work)
{
    if (count <= 0)
        return;
    workers = std::clamp(workers, 1, count);
    if (workers == 1) {
        for (int i = 0; i < count; ++i)
            work(i, 0);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto loop = [&](int worker) {
        for (int i = next++; i < count && !failed.load(); i = next++) {
            try {
                work(i, worker);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    // The helpers count themselves out once parked again, under the lock and notifying before
    // they let go of it: once the count is zero no helper touches this frame again, and the next
    // run finds them parked.
    std::mutex doneMutex;
    std::condition_variable done;
    int running = 0;
    for (int t = 1; t < workers; ++t) {
        {
            const std::lock_guard<std::mutex> lock(doneMutex);
            ++running;
        }
        try {
            Parked().Start([&loop, t] { loop(t); },
                           [&] {
                               const std::lock_guard<std::mutex> lock(doneMutex);
                               --running;
                               done.notify_one();
                           });
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one share the items.
            const std::lock_guard<std::mutex> lock(doneMutex);
            --running;
            break;
        }
    }
    loop(0);
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [&running] { return running == 0; });
    }
    if (error)
        std::rethrow_exception(error);
}
