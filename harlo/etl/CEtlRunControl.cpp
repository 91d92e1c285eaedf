#include "etl/CEtlRunControl.h"

#include <chrono>

bool CEtlRunControl::WaitForEvent(int ms)
{
    std::unique_lock lock(m_mutex);
    const bool woke = m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_events != m_seen; });
    m_seen = m_events;
    return woke;
}
