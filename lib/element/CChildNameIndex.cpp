#include "element/CChildNameIndex.h"

#include "element/CMElement.h"

CMElement* CChildNameIndex::Find(const CMElement& parent, const QString& name) const
{
    std::lock_guard lock(m_mutex);
    if (!m_made || m_generation != parent.GetChildrenGeneration())
        Rebuild(parent);
    return m_byName.value(name, nullptr);
}

void CChildNameIndex::Appended(const CMElement& parent, CMElement* child, quint64 before)
{
    std::lock_guard lock(m_mutex);
    if (!m_made || m_generation != before || parent.GetChildrenGeneration() != before + 1 || !child
        || child->GetParent() != &parent || parent.GetChildren().empty() || parent.GetChildren().back() != child) {
        m_made = false; // made again at the next question
        return;
    }
    if (m_byName.contains(child->GetName())) {
        m_made = false; // a child moved to the end, or a second of its name: which comes first is for a scan
        return;
    }
    if (!m_filter || m_filter(child))
        m_byName.insert(child->GetName(), child);
    m_generation = parent.GetChildrenGeneration();
}

void CChildNameIndex::Rebuild(const CMElement& parent) const
{
    m_byName.clear();
    m_byName.reserve(qsizetype(parent.GetChildren().size()));
    for (CMElement* child : parent.GetChildren())
        if ((!m_filter || m_filter(child)) && !m_byName.contains(child->GetName()))
            m_byName.insert(child->GetName(), child);
    m_generation = parent.GetChildrenGeneration();
    m_made = true;
}
