/*
 * Keeps the cavity pairs of a run in two parallel lists that belong to the caller, where position
 * i of both makes one pair. Add and Delete change both lists together so that they stay in step.
 * Rows sorts by name for display but carries each pair's real position, which is what Delete
 * expects.
 */
#include "etl/CDlgSelTargetCavity.h"

#include "core/CHarloModelData.h"

#include <algorithm>

CDlgSelTargetCavity::CDlgSelTargetCavity(const CHarloModelData* model, CZoArray<int>* targets, CZoArray<int>* sources)
    : m_pModel(model), m_pTargets(targets), m_pSources(sources)
{
    if (!model)
        return;
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    for (int i = 0; i < cavities.GetSize(); ++i) {
        // Input cavities are left out, but the index stays the position in the full list: with
        // cavity 1 an input, the choices are 0 and 2.
        if (cavities.GetAt(i)->nInput == 0)
            m_choices.emplace_back(cavities.GetAt(i)->strName, i);
    }
}

QString CDlgSelTargetCavity::CavityName(int index) const
{
    const TagSubsystemList* cavities = m_pModel ? &m_pModel->GetSubsystemList(2) : nullptr;
    return cavities && index >= 0 && index < cavities->GetSize() ? cavities->GetAt(index)->strName : QString();
}

bool CDlgSelTargetCavity::Add(int target, bool changeSource, int source)
{
    if (!m_pTargets || !m_pSources || target < 0)
        return false;
    if (!changeSource)
        source = -1;
    else if (source < 0)
        return false;
    // Done before the search for duplicates, so that (1, 1) and (1, -1) count as the same pair.
    if (source == target)
        source = -1;
    for (int i = 0; i < m_pTargets->GetSize() && i < m_pSources->GetSize(); ++i) {
        if ((*m_pTargets)[i] == target && (*m_pSources)[i] == source)
            return false;
    }
    m_pTargets->Add(target);
    m_pSources->Add(source);
    return true;
}

void CDlgSelTargetCavity::Delete(const std::vector<int>& pairs)
{
    if (!m_pTargets || !m_pSources)
        return;
    std::vector<int> order = pairs;
    // Removal runs from the highest position down, because each one shifts the pairs behind it. A
    // repeated position must go too, or {1, 1} would delete two pairs.
    std::sort(order.begin(), order.end(), std::greater<int>());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (int p : order) {
        if (p >= 0 && p < m_pTargets->GetSize() && p < m_pSources->GetSize()) {
            m_pTargets->RemoveAt(p);
            m_pSources->RemoveAt(p);
        }
    }
}

std::vector<CDlgSelTargetCavity::Row> CDlgSelTargetCavity::Rows() const
{
    std::vector<Row> rows;
    for (int i = 0; m_pTargets && m_pSources && i < m_pTargets->GetSize() && i < m_pSources->GetSize(); ++i) {
        const int source = (*m_pSources)[i];
        rows.push_back({CavityName((*m_pTargets)[i]), source < 0 ? QString() : CavityName(source), i});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.target < b.target; });
    return rows;
}
