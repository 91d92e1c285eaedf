/*
 * Holds the selection that an L6 result document works on and answers questions about it. SetData
 * turns two model numbers into guarded pointers in m_pair and stores the part's row; GetPartName
 * reads that row in a model's own list, and GetPartResult looks the name up in the slot's SYSTEM.
 * UpdateNames refreshes the cached captions, so it has to run again after new data is stored.
 */
#include "analyses/CL6GraphDoc.h"

#include "analyses/CMakeL6Results.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoStringList.h"

CL6GraphDoc::CL6GraphDoc() : CL6GraphDoc(GetCurrentHarloProject()) {}

CL6GraphDoc::CL6GraphDoc(CHarloProject* project) : m_pProject(project) {}

CL6GraphDoc::~CL6GraphDoc() = default;

void CL6GraphDoc::SetData(int model0, CHarloSystem* system0, int model1, CHarloSystem* system1, int row)
{
    const int models[2] = {model0, model1};
    CHarloSystem* systems[2] = {system0, system1};
    for (int slot = 0; slot < 2; ++slot) {
        // A negative model number or a missing project stores a null model; the SYSTEM of the slot
        // is stored all the same.
        CHarloModelData* model = m_pProject && models[slot] >= 0 ? m_pProject->GetModel(models[slot]) : nullptr;
        m_pair.Set(slot, model, systems[slot]);
    }
    m_row = row;
}

CHarloModelData* CL6GraphDoc::GetModel(int slot) const
{
    return m_pair.GetModel(slot);
}

CHarloSystem* CL6GraphDoc::GetSystem(int slot) const
{
    return m_pair.GetSystem(slot);
}

int CL6GraphDoc::GetModelIndex(int slot) const
{
    return m_pair.GetModelIndex(m_pProject, slot);
}

bool CL6GraphDoc::HasLostData() const
{
    return m_pair.HasLostData();
}

void CL6GraphDoc::SetGoneNotice(std::function<void()> gone)
{
    m_pair.SetGoneNotice(gone);
}

bool CL6GraphDoc::GetPartName(int slot, QString& name) const
{
    name.clear();
    const CHarloModelData* model = GetModel(slot);
    const CZoStringList* list = model ? model->GetNameList(CMakeL6Results::kPartNames) : nullptr;
    // The row is tested against this model's own list, whose length need not match the other
    // model's; a row outside it gives false and an empty name.
    if (m_row < 0 || !list || m_row >= list->GetCount())
        return false;
    name = list->GetAt(m_row);
    return !name.isEmpty();
}

CMirelData* CL6GraphDoc::GetPartResult(int slot, const QString& name, int group) const
{
    const CHarloSystem* system = GetSystem(slot);
    return system ? dynamic_cast<CMirelData*>(system->GetMirelPartFunc(name, group)) : nullptr;
}

void CL6GraphDoc::UpdateNames()
{
    for (int slot = 0; slot < 2; ++slot) {
        const CHarloModelData* model = GetModel(slot);
        m_names[slot] = model ? model->GetName() : QString();
    }
    const CZoStringList* display = m_pProject ? m_pProject->GetNameList(CMakeL6Results::kPartNames, 1) : nullptr;
    // The title comes from the project's list, not from a slot's model. Rows count from 0, so row
    // 3 in a list of 3 is outside and gives an empty title.
    m_title = display && m_row >= 0 && m_row < display->GetCount() ? display->GetAt(m_row) : QString();
}

QString CL6GraphDoc::SystemName() const
{
    const CHarloSystem* system = GetSystem(0);
    return system ? system->GetName() : QString();
}
