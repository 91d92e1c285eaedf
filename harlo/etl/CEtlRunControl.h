// What a running calculation shares between its user-interface thread and its workers: the
// abort request (sticky: once set by a Cancel or an error it stays set, so no check can swallow
// it), the progress steps the workers made (the user-interface thread moves the bar by them)
// and a wake-up for the waiting loop. Every member may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class CProgressState;

class CEtlRunControl {
public:
    /// Asks every worker to stop at its next check.
    void Abort() { m_abort.store(true); Notify(); }
    /// Abort because the user cancelled (also remembered as such).
    void Cancel() { m_cancelled.store(true); Abort(); }
    bool IsAborted() const { return m_abort.load(); }
    bool IsCancelled() const { return m_cancelled.load(); }
    /// Starts a new run: no abort, no steps.
    void Reset()
    {
        m_abort.store(false);
        m_cancelled.store(false);
        m_steps.store(0);
    }

    /// A worker made one progress step.
    void Step() { m_steps.fetch_add(1); }
    /// The steps made since the last call.
    int TakeSteps() { return m_steps.exchange(0); }
    /// A worker moved the bar `n` steps on at once.
    void AddSteps(int n) { m_steps.fetch_add(n); }

    /// A worker's state changed (its process is up, it ended).
    void Notify()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_events;
        }
        m_cv.notify_all();
    }
    /// Waits up to `ms` for a Notify since the last wait; true when one came.
    bool WaitForEvent(int ms);
    /// One turn of a waiting calculation's loop: the steps the workers made go to the progress
    /// bar, the window's messages are handled, then it waits for a worker's event (at most 100 ms).
    void Pump(CProgressState* progress);

    /// Aborts and waits for the workers to end: up to graceMs for them to stop at their next
    /// check, then, while any still runs, frees the ones waiting on a model program by ending
    /// its process (signal(false) asks it to end, signal(true) kills it), each time waiting up
    /// to laterMs more. Threads are never killed. Pumps the progress sink while waiting.
    void StopWorkers(CProgressState* progress, const std::function<bool()>& anyRunning,
                     const std::function<void(bool force)>& signal, int graceMs, int laterMs);

private:
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_steps{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long long m_events = 0;
    long long m_seen = 0;
};
