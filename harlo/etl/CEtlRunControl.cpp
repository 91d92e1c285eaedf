/*
 * Lets the calculation's thread wait for its workers in short slices, so that the progress sink's
 * messages are still handled between waits, both during the run and while stopping it.
 */
#include "etl/CEtlRunControl.h"

#include "core/CProgressState.h"

#include <chrono>

bool CEtlRunControl::WaitForEvent(int ms)
{
    std::unique_lock lock(m_mutex);
    const bool woke = m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_events != m_seen; });
    // Notifies are counted, so one that came before the wait ends it at once, and several merge:
    // with 5 events against 3 seen, one call returns true and the next one waits.
    m_seen = m_events;
    return woke;
}

void CEtlRunControl::Pump(CProgressState* progress)
{
    AdvanceProgress(progress, TakeSteps());
    if (progress && progress->GetSink())
        progress->GetSink()->PumpMessages();
    WaitForEvent(100);
}

void CEtlRunControl::StopWorkers(CProgressState* progress, const std::function<bool()>& anyRunning,
                                 const std::function<void(bool force)>& signal, int graceMs, int laterMs)
{
    Abort();
    const auto waitFor = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (anyRunning() && std::chrono::steady_clock::now() < end) {
            if (progress && progress->GetSink())
                progress->GetSink()->PumpMessages();
            WaitForEvent(50);
        }
    };
    waitFor(graceMs);
    // With graceMs 1000 and laterMs 500, workers that never end hold the caller for about 2
    // seconds.
    for (bool force : {false, true}) {
        if (!anyRunning())
            break;
        signal(force);
        waitFor(laterMs);
    }
}
