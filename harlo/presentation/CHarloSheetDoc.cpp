/*
 * Resolves the sheet's stored positions and SYSTEM name against the current project on each call,
 * so no model or SYSTEM pointer is kept between calls. A position outside the list turns into -1
 * and then into null, which makes it read like a missing model. Renew runs the same lookup to
 * decide whether the sheet still has anything to show.
 */
#include "presentation/CHarloSheetDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"

CHarloProject* CHarloSheetDoc::GetProject() const
{
    return GetCurrentHarloProject();
}

void CHarloSheetDoc::SetSystem(const QString& name, int kind)
{
    RouteData().systemName = name;
    RouteData().kind = kind;
}

int CHarloSheetDoc::GetModelIndex(int i) const
{
    return i >= 0 && i < GetModelCount() ? GetModels()[i] : -1;
}

CHarloModelData* CHarloSheetDoc::GetModel(int i) const
{
    const CHarloProject* project = GetProject();
    const int index = GetModelIndex(i);
    return project && index >= 0 ? project->GetModel(index) : nullptr;
}

CHarloSystem* CHarloSheetDoc::GetSystem(int i) const
{
    const int index = GetModelIndex(i);
    if (index < 0 || !GetProject())
        return nullptr;
    return FindModelSystemMapped(GetSystemName(), index, IsStructural() ? 1 : 2);
}

int CHarloSheetDoc::GetFemModels(CZoArray<int>& list) const
{
    list.RemoveAll();
    for (int i = 0; i < GetModelCount(); ++i) {
        const CHarloModelData* model = GetModel(i);
        if (model && model->GetSourceType() == kFennicSource && model->GetID() == kFemModelType)
            list.Add(GetModels()[i]);
    }
    return list.GetSize();
}

bool CHarloSheetDoc::Renew()
{
    if (!GetProject() || GetSystemName().isEmpty())
        return true;
    for (int i = 0; i < GetModelCount(); ++i)
        if (GetSystem(i)) {
            m_hadSystem = true;
            return true;
        }
    // A SYSTEM that was never found does not close the sheet: the loss counts only after an
    // earlier lookup succeeded.
    m_gone = m_hadSystem;
    return !m_gone;
}
