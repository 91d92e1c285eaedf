#include "automation/CAutomationStats.h"

#include <atomic>

namespace {
std::atomic<long long> g_callsSent{0};
} // namespace

void CAutomationStats::CountCall()
{
    g_callsSent.fetch_add(1, std::memory_order_relaxed);
}

long long CAutomationStats::CallsSent()
{
    return g_callsSent.load(std::memory_order_relaxed);
}
