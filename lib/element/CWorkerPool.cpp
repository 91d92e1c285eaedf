#include "element/CWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers - 1));
    try {
        for (int t = 1; t < workers; ++t)
            pool.emplace_back(loop, t);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one share the items.
    }
    loop(0);
    for (std::thread& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}
