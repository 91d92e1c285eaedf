#include "shell/CRevoElementWatch.h"

#include "element/CMElement.h"

#include <algorithm>

CRevoElementWatch& CRevoElementWatch::Instance()
{
    static CRevoElementWatch watch;
    return watch;
}

int CRevoElementWatch::Subscribe(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void CRevoElementWatch::Unsubscribe(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const Entry& e) { return e.id == id; }),
                      m_listeners.end());
}

void CRevoElementWatch::ElementDeleting(CMElement* element)
{
    if (!element)
        return;
    // A listener often closes its window, which unsubscribes it (and maybe others): walk a copy
    // of the ids and call only those still registered.
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const Entry& e : m_listeners)
        ids.push_back(e.id);
    for (int id : ids) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_listeners.end())
            continue;
        Listener call = it->listener; // the entry may go while it runs
        call(element);
    }
}

bool CRevoElementWatch::IsInSubtree(const CMElement* element, const CMElement* root)
{
    if (!root)
        return false;
    for (const CMElement* e = element; e; e = e->GetParent())
        if (e == root)
            return true;
    return false;
}
