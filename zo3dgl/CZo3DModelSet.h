// The id-keyed set of a model's vertices, facets or surfaces: a model group with a map from
// member id to member that hands out the lowest free running number of a type code. The map
// holds the members without owning them (their scene parents do) and walks them in the order
// the archive writes them.
#pragma once

#include "zo3dgl/CZo3DGroup.h"
#include "zo3dgl/CZoIdMap.h"

template <class T>
class CZo3DModelSet : public CZo3DModelGroup {
public:
    explicit CZo3DModelSet(CZo3DModel* model = nullptr) : CZo3DModelGroup(model) {}

    /// The first id (n << 16) | type, n from 1, that is no key of the map. Shows "Too Many
    /// Objects. (>0xFFFF)" and throws cause 1 when every running number is a key.
    virtual void GetUniqueID(WORD type, DWORD& id)
    {
        if (!m_map.FirstFreeId(type, id)) {
            ZoShowMessage(QStringLiteral("Too Many Objects. (>0xFFFF)"));
            throw CZoException(GetID(), CZoException::tooManyObjects, QString());
        }
    }
    /// True when the id is a key with a member.
    virtual bool IsMember(DWORD id) const
    {
        const T* const* member = m_map.Find(id);
        return member && *member;
    }
    /// The member of a key, null when none.
    T* Lookup(DWORD id) const
    {
        const T* const* member = m_map.Find(id);
        return member ? const_cast<T*>(*member) : nullptr;
    }
    int GetMemberCount() const { return m_map.GetCount(); }
    /// Calls f(member) for every member with a value, in map order.
    template <class F>
    void ForEachMember(F&& f) const
    {
        m_map.ForEach([&](DWORD, T* member) {
            if (member)
                f(member);
        });
    }
    const CZoIdMap<T*>& GetIdMap() const { return m_map; }

protected:
    CZoIdMap<T*> m_map;
};
