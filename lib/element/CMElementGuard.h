// A weak handle on an element for whatever outlives one call: a window showing an element's data,
// a table editing a function. It reads null once the element is destroyed, by whatever path (its
// parent deleted, its owner emptied by an import or an automation client, the document reopened),
// and calls its notice then, so that its window closes or refreshes instead of touching freed
// memory. Elements without a guard pay one atomic load when they die.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

class CMElement;

class CMElementGuard {
public:
    /// Called once, on the thread that destroys the element, while the element is going: it must
    /// not touch the element (nor its parents' other data, which may be mid-destruction).
    using Notice = std::function<void()>;

    CMElementGuard() = default;
    explicit CMElementGuard(CMElement* element, Notice gone = {});
    ~CMElementGuard();
    CMElementGuard(const CMElementGuard&) = delete;
    CMElementGuard& operator=(const CMElementGuard&) = delete;

    /// Watches `element` (null: nothing) instead of the former one; the notice stays.
    void Reset(CMElement* element);
    void SetNotice(Notice gone) { m_gone = std::move(gone); }
    /// The element, null when none was given or it is gone.
    CMElement* Get() const { return m_element.load(std::memory_order_acquire); }
    explicit operator bool() const { return Get() != nullptr; }

    /// The element destructor's call: nulls every guard of `element`, then calls their notices.
    static void ElementDestroyed(const CMElement* element);

private:
    void Register();
    void Unregister();

    std::atomic<CMElement*> m_element{nullptr};
    Notice m_gone;
};

/// The typed form: a guard that hands back the class it was given.
template <class T>
class CMElementPtr : public CMElementGuard {
public:
    CMElementPtr() = default;
    explicit CMElementPtr(T* element, Notice gone = {}) : CMElementGuard(element, std::move(gone)) {}
    void Reset(T* element) { CMElementGuard::Reset(element); }
    T* Get() const { return static_cast<T*>(CMElementGuard::Get()); }
    T* operator->() const { return Get(); }
};

/// A guard that can be copied, for lists of elements that travel by value (a result window's
/// route data): the copies share one guard, so they read null together once the element goes.
class CMElementHandle {
public:
    CMElementHandle() = default;
    CMElementHandle(std::nullptr_t) {}
    CMElementHandle(CMElement* element) : m_guard(element ? std::make_shared<CMElementGuard>(element) : nullptr) {}
    /// The element, null when none was given or it is gone.
    CMElement* Get() const { return m_guard ? m_guard->Get() : nullptr; }
    operator CMElement*() const { return Get(); }
    /// Whether an element was given that is gone since.
    bool IsGone() const { return m_guard && !m_guard->Get(); }
    /// The notice of the shared guard (see CMElementGuard::SetNotice); nothing without an element.
    void SetNotice(CMElementGuard::Notice gone) const
    {
        if (m_guard)
            m_guard->SetNotice(std::move(gone));
    }

private:
    std::shared_ptr<CMElementGuard> m_guard;
};
