#include "element/CChildNameIndex.h"

#include "element/CMElement.h"

namespace {
// Questions answered by scanning after a change before the hash is made: a few scans cost less
// than a hash, and a hash pays only for the many questions that come without a change between.
constexpr int kScansBeforeIndex = 4;
}

CMElement* CChildNameIndex::Find(const CMElement& parent, const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const quint64 generation = parent.GetChildrenGeneration();
    if (!m_made || m_generation != generation) {
        if (m_changedAt != generation) {
            m_changedAt = generation;
            m_scans = 0;
        }
        if (m_scans < kScansBeforeIndex) {
            ++m_scans;
            for (CMElement* child : parent.GetChildren())
                if (child->GetName() == name && (!m_filter || m_filter(child)))
                    return child;
            return nullptr;
        }
        Rebuild(parent);
    }
    return m_byName.value(name, nullptr);
}

void CChildNameIndex::Appended(const CMElement& parent, CMElement* child, quint64 before)
{
    std::lock_guard lock(m_mutex);
    const quint64 generation = parent.GetChildrenGeneration();
    const bool onlyThis = generation == before + 1 && child && child->GetParent() == &parent
        && !parent.GetChildren().empty() && parent.GetChildren().back() == child;
    // Not for a child moved to the end, or a second of its name: which comes first is for a scan.
    if (m_made && m_generation == before && onlyThis && !m_byName.contains(child->GetName())) {
        if (!m_filter || m_filter(child))
            m_byName.insert(child->GetName(), child);
        m_generation = generation;
        return;
    }
    m_made = false;
    // The questions asked before the append count on after it: a container that asks and appends
    // one child after another gets its hash after a few, and keeps it from then on.
    if (onlyThis && m_changedAt == before)
        m_changedAt = generation;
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
