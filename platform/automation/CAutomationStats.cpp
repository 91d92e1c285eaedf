/*
 * Keeps a lock-free total of calls and, separately, a mutex-guarded count by member; switching the
 * tally on clears the earlier counts, switching it off leaves them readable.
 */
#include "automation/CAutomationStats.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<long long> g_callsSent{0};
std::atomic<bool> g_tally{false};
std::mutex g_tallyMutex;
std::map<QString, long long> g_byMember;
} // namespace

void CAutomationStats::CountCall()
{
    g_callsSent.fetch_add(1, std::memory_order_relaxed);
}

bool CAutomationStats::Tallying()
{
    return g_tally.load(std::memory_order_relaxed);
}

void CAutomationStats::CountMember(const QString& member)
{
    std::lock_guard lock(g_tallyMutex);
    ++g_byMember[member];
}

long long CAutomationStats::CallsSent()
{
    return g_callsSent.load(std::memory_order_relaxed);
}

void CAutomationStats::SetTallyByMember(bool on)
{
    std::lock_guard lock(g_tallyMutex);
    if (on)
        g_byMember.clear();
    g_tally.store(on);
}

std::map<QString, long long> CAutomationStats::CallsByMember()
{
    // The map is copied under the lock, so later counting does not change what the caller holds.
    std::lock_guard lock(g_tallyMutex);
    return g_byMember;
}
