// How a calculation runs its items, each on a model-program process and worker thread of its own
// (the panels of the TL/IL/absorption analysis, the cases of a flat sample): the user-interface
// thread starts one worker per item as the ETL engine's admission rule allows (processors and
// memory), each worker claims the next queued item, and the run waits until no worker runs.
// Stopping frees the workers that wait on their processes by ending those processes.
//
// An item has `std::atomic<int> state` with the states Queued and Claimed, a
// `std::unique_ptr<CEtlWorker> thread`, `GetPeakMemory()` and `SignalProcess(bool force)`.
#pragma once

#include "core/CProgressState.h"
#include "etl/CEtlAdmission.h"
#include "etl/CEtlRunControl.h"
#include "etl/CEtlWorker.h"

#include "automation/COleException.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/// What an item's worker says of the exception that ended it: a model program that ended under
/// the item (killed, crashed) is named as such.
inline QString DescribeItemFailure(const std::exception& e)
{
    if (const auto* ole = dynamic_cast<const COleException*>(&e)) {
        const QString why = ole->m_strText.isEmpty() ? COleException::DescribeCode(ole->m_sc) : ole->m_strText;
        if (ole->m_sc == RPC_E_SERVER_UNAVAILABLE || ole->m_sc == RPC_E_DISCONNECTED)
            return QStringLiteral("the model program ended during the calculation (%1).").arg(why);
        return why;
    }
    if (const auto* disp = dynamic_cast<const COleDispatchException*>(&e))
        return disp->m_strDescription;
    return QString::fromLocal8Bit(e.what());
}

template <class Item>
class CCalcItemRun {
public:
    using Items = std::vector<std::unique_ptr<Item>>;

    /// Over the calculation's items, run control and claim lock, which outlive it.
    CCalcItemRun(Items& items, CEtlRunControl& control, std::mutex& mutex)
        : m_items(items), m_control(control), m_mutex(mutex)
    {
    }

    /// A new run: no memory limit learnt yet; at most `maxThreads` workers (0: the processors).
    void Reset(int maxThreads)
    {
        m_lastLimit = -1;
        m_processors = CEtlAdmission::ProcessorCount();
        if (maxThreads > 0)
            m_processors = std::min(m_processors, maxThreads);
    }

    /// Starts a worker for every item (`start` with its index), each once admitted, then waits
    /// until none runs. `checkAbort` throws to end the run early; the caller then stops the
    /// workers (StopAll).
    template <class Check, class Start>
    void RunAll(CProgressState* progress, Check checkAbort, Start start)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            for (;;) {
                checkAbort();
                if (Admit(progress))
                    break;
            }
            start(i);
        }
        for (;;) {
            checkAbort();
            if (!AnyRunning())
                return;
            m_control.Pump(progress);
        }
    }

    /// The position of the first queued item, now claimed by the calling worker; -1 when none.
    int ClaimNext()
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_items.size(); ++i) {
            int queued = Item::Queued;
            if (m_items[i]->state.compare_exchange_strong(queued, Item::Claimed))
                return int(i);
        }
        return -1;
    }

    bool AnyRunning() const
    {
        for (const auto& item : m_items) {
            if (item->thread && item->thread->IsRunning())
                return true;
        }
        return false;
    }

    /// Aborts and waits for the workers; those still waiting after `graceMs` on their model
    /// program are freed by ending its process.
    void StopAll(CProgressState* progress, int graceMs)
    {
        m_control.StopWorkers(
            progress, [this] { return AnyRunning(); },
            [this](bool force) {
                for (const auto& item : m_items)
                    item->SignalProcess(force);
            },
            graceMs, graceMs);
    }

private:
    /// One turn: true when another worker may start. While a started worker has not its process
    /// running yet (its item queued or claimed), the memory it will take is unknown: the turn waits.
    bool Admit(CProgressState* progress)
    {
        int pending = 0, running = 0;
        uint64_t peak = 0;
        for (const auto& item : m_items) {
            const int s = item->state.load();
            pending += s == Item::Queued || s == Item::Claimed ? 1 : 0;
            running += item->thread && item->thread->IsRunning() ? 1 : 0;
            peak = std::max(peak, item->GetPeakMemory());
        }
        if (pending > 0) {
            m_control.Pump(progress);
            return false;
        }
        // An unreadable memory status admits by processors alone (CEtlAdmission), never waits forever.
        const EtlAdmissionDecision d = CEtlAdmission::DecideNow(running, m_processors, m_lastLimit, peak);
        SetProgressStatus(progress, d.status, true);
        if (d.admit)
            return true;
        m_lastLimit = running;
        m_control.Pump(progress);
        return false;
    }

    Items& m_items;
    CEtlRunControl& m_control;
    std::mutex& m_mutex;
    int m_lastLimit = -1;
    int m_processors = 1;
};
