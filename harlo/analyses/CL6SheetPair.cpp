/*
 * Keeps two models and two SYSTEMs in guards and remembers which of them were really set.
 * HasLostData compares the two: a slot that was set but whose guard now reads null has lost its
 * object, while a slot that was never set has not.
 */
#include "analyses/CL6SheetPair.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"

void CL6SheetPair::Set(int slot, CHarloModelData* model, CHarloSystem* system)
{
    const int s = Slot(slot);
    m_model[s].Reset(model);
    m_system[s].Reset(system);
    // Setting a slot again rewrites its flags, which also ends an earlier loss in that slot.
    m_stored[s] = model != nullptr;
    m_stored[2 + s] = system != nullptr;
}

CHarloModelData* CL6SheetPair::GetModel(int slot) const
{
    return m_model[Slot(slot)].Get();
}

CHarloSystem* CL6SheetPair::GetSystem(int slot) const
{
    return m_system[Slot(slot)].Get();
}

int CL6SheetPair::GetModelIndex(const CHarloProject* project, int slot) const
{
    const CHarloModelData* model = GetModel(slot);
    // The position is searched by pointer at each call, so it stays right after models change
    // places.
    for (int i = 0; model && project && i < project->GetModelCount(); ++i)
        if (project->GetModel(i) == model)
            return i;
    return -1;
}

bool CL6SheetPair::HasLostData() const
{
    for (int s = 0; s < 2; ++s)
        if ((m_stored[s] && !m_model[s]) || (m_stored[2 + s] && !m_system[s]))
            return true;
    return false;
}

void CL6SheetPair::SetGoneNotice(const std::function<void()>& gone)
{
    for (int s = 0; s < 2; ++s) {
        m_model[s].SetNotice(gone);
        m_system[s].SetNotice(gone);
    }
}
