#include "framework/CZoModalLoop.h"

#include <atomic>

namespace {

// Dialogs run on the main thread; the gate may be asked from a server's thread.
std::atomic<int> g_running{0};

} // namespace

CZoModalLoop::CScope::CScope()
{
    g_running.fetch_add(1, std::memory_order_relaxed);
}

CZoModalLoop::CScope::~CScope()
{
    g_running.fetch_sub(1, std::memory_order_relaxed);
}

bool CZoModalLoop::IsRunning()
{
    return g_running.load(std::memory_order_relaxed) > 0;
}
