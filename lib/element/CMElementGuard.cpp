#include "element/CMElementGuard.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace {

// Guards by element. Elements also die on worker threads (temporary copies of an analytical
// build), hence the lock, shared by those that only look; the count lets an element skip it
// while nothing is guarded at all.
struct GuardRegistry {
    std::shared_mutex lock;
    std::unordered_multimap<const CMElement*, CMElementGuard*> guards;
    std::atomic<int> count{0};
};

GuardRegistry& GetGuardRegistry()
{
    // Never destroyed: an element of static lifetime may die after it would.
    static GuardRegistry* registry = new GuardRegistry;
    return *registry;
}

// The guards whose notices this thread is calling: a notice may destroy another guard of the
// list (closing a window that holds one), which must then not be called. One list per nested
// destruction.
thread_local std::vector<std::vector<CMElementGuard*>*> t_firingGuards;

} // namespace

CMElementGuard::CMElementGuard(CMElement* element, Notice gone) : m_gone(std::move(gone))
{
    m_element.store(element, std::memory_order_release);
    Register();
}

CMElementGuard::~CMElementGuard()
{
    Unregister();
    for (std::vector<CMElementGuard*>* firing : t_firingGuards)
        std::replace(firing->begin(), firing->end(), this, static_cast<CMElementGuard*>(nullptr));
}

void CMElementGuard::Reset(CMElement* element)
{
    if (element == Get())
        return;
    Unregister();
    m_element.store(element, std::memory_order_release);
    Register();
}

void CMElementGuard::Register()
{
    CMElement* element = Get();
    if (!element)
        return;
    GuardRegistry& registry = GetGuardRegistry();
    std::unique_lock<std::shared_mutex> hold(registry.lock);
    registry.guards.emplace(element, this);
    registry.count.fetch_add(1, std::memory_order_release);
}

void CMElementGuard::Unregister()
{
    GuardRegistry& registry = GetGuardRegistry();
    std::unique_lock<std::shared_mutex> hold(registry.lock);
    CMElement* element = m_element.load(std::memory_order_acquire);
    if (!element)
        return;
    auto [first, last] = registry.guards.equal_range(element);
    for (auto it = first; it != last; ++it) {
        if (it->second == this) {
            registry.guards.erase(it);
            registry.count.fetch_sub(1, std::memory_order_release);
            break;
        }
    }
    m_element.store(nullptr, std::memory_order_release);
}

void CMElementGuard::ElementDestroyed(const CMElement* element)
{
    GuardRegistry& registry = GetGuardRegistry();
    if (registry.count.load(std::memory_order_acquire) == 0)
        return;
    {
        std::shared_lock<std::shared_mutex> look(registry.lock);
        if (registry.guards.find(element) == registry.guards.end())
            return;
    }
    std::vector<CMElementGuard*> firing;
    {
        std::unique_lock<std::shared_mutex> hold(registry.lock);
        auto [first, last] = registry.guards.equal_range(element);
        for (auto it = first; it != last; ++it) {
            it->second->m_element.store(nullptr, std::memory_order_release);
            firing.push_back(it->second);
        }
        registry.guards.erase(first, last);
        registry.count.fetch_sub(int(firing.size()), std::memory_order_release);
    }
    if (firing.empty())
        return;
    // Every guard reads null before the first notice runs: a notice that looks at a sibling
    // window's element finds it gone too.
    t_firingGuards.push_back(&firing);
    for (CMElementGuard*& guard : firing) {
        if (!guard || !guard->m_gone)
            continue;
        Notice call = guard->m_gone; // the guard may go while its notice runs
        call();
    }
    t_firingGuards.pop_back();
}
