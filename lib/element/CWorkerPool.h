// Runs independent items of a calculation on worker threads: the items are handed out one by one
// from a shared counter, so a slow item holds up no others. The calling thread works too. Used
// for the pure parts of long updates, whose results are applied afterwards on the calling thread
// in the items' order, so that they do not depend on how many threads ran.
#pragma once

#include <functional>

class CWorkerPool {
public:
    /// The threads Run uses for `items` items: the cores this process may run on (never more
    /// than std::thread::hardware_concurrency), at most SetMaxWorkers' limit, at most `items`,
    /// at least 1.
    static int WorkerCount(int items);
    /// A limit on the threads (tests and benchmarks compare 1 with many); 0 removes it.
    static void SetMaxWorkers(int workers);
    static int GetMaxWorkers();

    /// Calls work(i) once for every i in [0, count) and returns when all have returned, on
    /// WorkerCount(count / minItemsPerWorker) threads: a few short items are done sooner here than
    /// threads are started for them. An exception thrown by an item stops the hand-out of further
    /// items and is thrown again here (the first one, when several are).
    static void Run(int count, const std::function<void(int)>& work, int minItemsPerWorker = 4);
    /// The same on exactly `workers` threads (at least 1, the calling thread among them), each
    /// item told which of them runs it (0 to workers - 1): for work that needs a workspace per
    /// thread, made beforehand.
    static void Run(int count, int workers, const std::function<void(int item, int worker)>& work);
};
