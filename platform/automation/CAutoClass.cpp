/*
 * Registers automation classes for the process and translates member names to dispatch ids and
 * back. An id holds the number of m_base steps in its upper 16 bits and the member's one-based
 * position in the lower 16, so ids depend on the order of Add calls.
 */
#include "automation/CAutoClass.h"

#include <algorithm>
#include <mutex>

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::vector<const CAutoClass& (*)()> getters;
};

ClassRegistry& Registry()
{
    // Created on first use, so registration also works during static initialisation.
    static ClassRegistry registry;
    return registry;
}

} // namespace

bool RegisterAutoClass(const CAutoClass& (*getter)())
{
    ClassRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (std::find(registry.getters.begin(), registry.getters.end(), getter) == registry.getters.end())
        registry.getters.push_back(getter);
    return true;
}

std::vector<const CAutoClass*> CAutoClass::Registered()
{
    // Getters run after the lock is released; one that registers a class would otherwise deadlock.
    std::vector<const CAutoClass& (*)()> getters;
    {
        ClassRegistry& registry = Registry();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        getters = registry.getters;
    }
    std::vector<const CAutoClass*> classes;
    for (auto getter : getters) {
        const CAutoClass* cls = &getter();
        if (std::find(classes.begin(), classes.end(), cls) == classes.end())
            classes.push_back(cls);
    }
    return classes;
}

CAutoClass& CAutoClass::Add(CAutoMember member)
{
    // Growth can move the members, invalidating pointers MemberOf returned earlier.
    m_members.push_back(std::move(member));
    return *this;
}

DISPID CAutoClass::GetIDOfName(const QString& name) const
{
    int level = 0;
    // Starts at the most derived class, so its members hide base members of the same name.
    for (const CAutoClass* cls = this; cls; cls = cls->m_base, ++level) {
        const auto& members = cls->m_members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return MakeDispID(level, int(i) + 1);
        }
    }
    return DISPID_UNKNOWN;
}

const CAutoMember* CAutoClass::MemberOf(DISPID dispid) const
{
    if (dispid <= 0)
        return nullptr;
    // 0x00010002 means one step up, second member.
    const int level = int((dispid >> 16) & 0xffff);
    const int position = int(dispid & 0xffff);
    const CAutoClass* cls = this;
    for (int i = 0; i < level && cls; ++i)
        cls = cls->m_base;
    if (!cls || position < 1 || position > int(cls->m_members.size()))
        return nullptr;
    return &cls->m_members[std::size_t(position) - 1];
}
