/*
 * Looks up how a replaced model relates to its base and source models and turns that into texts
 * and lists for display. The constructor resolves the base model once and keeps guarded pointers,
 * while indices are searched anew on each query because positions in the project can change.
 * FindModel does the lookup by stored ID with the comment text as fallback. The list and text
 * queries return empty results when something they need has gone.
 */
#include "etl/CExchangedModelInfo.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"

// An invalid index leaves the model pointer empty: GetModel then gives -1, IsGone gives true and
// the kind stays acoustic.
CExchangedModelInfo::CExchangedModelInfo(int model)
    : m_project(GetCurrentHarloProject())
{
    CHarloProject* project = m_project.Get();
    CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    if (!data)
        return;
    m_model.Reset(data);
    const CHarloSystemGroup* group = data->GetReplacingSystemGroup();
    // Only the first SYSTEM is examined, so the group is taken to be of one kind. An empty or
    // absent group keeps the default kind 2.
    if (group && group->GetSystemCount() > 0 && group->GetSystem(0)->GetID() == HarloType::StructuralSystem)
        m_kind = kHarloKindStructural;
    m_baseModel.Reset(project->GetModel(FindModel(*project, model, HarloKey::ReplacedBaseModelId, true)));
    // Remembers whether a base was found at all, so that IsGone can tell a base that disappeared
    // later from one that was not there to begin with.
    m_hadBase = bool(m_baseModel);
}

// Compares pointers, not names or IDs. A null model or a missing project ends the loop at once and
// gives -1.
int CExchangedModelInfo::IndexOf(const CHarloModelData* model) const
{
    const CHarloProject* project = m_project.Get();
    for (int i = 0; model && project && i < project->GetModelCount(); ++i)
        if (project->GetModel(i) == model)
            return i;
    return -1;
}

int CExchangedModelInfo::GetModel() const
{
    return IndexOf(m_model.Get());
}

int CExchangedModelInfo::GetBaseModel() const
{
    return IndexOf(m_baseModel.Get());
}

bool CExchangedModelInfo::IsGone() const
{
    return !m_project || !m_model || (m_hadBase && !m_baseModel);
}

// All three guards get the notice, so it may arrive more than once if several of these elements
// go.
void CExchangedModelInfo::SetGoneNotice(const CMElementGuard::Notice& gone)
{
    m_project.SetNotice(gone);
    m_model.SetNotice(gone);
    m_baseModel.SetNotice(gone);
}

// The stored ID is tried first; the comment is read only when the ID leads to no model. For a
// comment such as "x [A] y [B]", the last brackets give B and the first give A. Returns -1 when
// neither way finds a model.
int CExchangedModelInfo::FindModel(const CHarloProject& project, int model, int key, bool lastBrackets)
{
    const CHarloModelData* data = project.GetModel(model);
    if (!data)
        return -1;
    const int found = project.FindModelById(GetStdIntData(data, key, -1));
    if (found >= 0)
        return found;
    const QString& comment = data->GetComment();
    const int open = lastBrackets ? int(comment.lastIndexOf(QLatin1Char('['))) : int(comment.indexOf(QLatin1Char('[')));
    // In first mode the closing bracket is searched after the opening one, so a stray "]" in front
    // does no harm. In last mode an unclosed "[" at the end puts close before open, which the
    // check below rejects.
    const int close = lastBrackets ? int(comment.lastIndexOf(QLatin1Char(']'))) : int(comment.indexOf(QLatin1Char(']'), open + 1));
    if (open < 0 || close < 0 || close <= open)
        return -1;
    return project.FindModel(comment.mid(open + 1, close - open - 1));
}

QString CExchangedModelInfo::GetBaseName() const
{
    const CHarloModelData* base = m_baseModel.Get();
    return base ? base->GetName() : QString();
}

QString CExchangedModelInfo::GetSourceText() const
{
    const CHarloProject* project = m_project.Get();
    const int model = GetModel();
    if (!project || model < 0)
        return QString();
    const int source = FindModel(*project, model, HarloKey::EtlSourceModelId, false);
    // The user-definition model shares the replaced model's ID.
    if (source >= 0 && source == GetBaseModel())
        return kUserDefined;
    const CHarloModelData* data = project->GetModel(source);
    return data ? data->GetName() : QString();
}

QString CExchangedModelInfo::GetFlankingText() const
{
    const CHarloModelData* data = m_model.Get();
    if (!data)
        return QString();
    if (data->GetID() == HarloType::ReplacedModelAc)
        return QStringLiteral("without flanking");
    if (data->GetID() == HarloType::ReplacedModelSt)
        return QStringLiteral("with flanking");
    return QString();
}

// Reports the first obstacle found, in order of importance. A lost project also ends in the first
// message, as GetModel is -1 without one.
QString CExchangedModelInfo::WhyNoGraph() const
{
    const CHarloModelData* data = m_model.Get();
    if (!data || GetModel() < 0)
        return QStringLiteral("The model is no longer in the project.");
    if (GetBaseModel() < 0)
        return QStringLiteral("The model whose ETLs were replaced is no longer in the project: "
                              "nothing is left to compare with.");
    if (!data->GetReplacingSystemGroup())
        return QStringLiteral("The model holds no replaced ETLs.");
    return {};
}

// Walks the SYSTEMs of the default model's group and keeps those that are enabled, have a name in
// this model and are present in its replacing group. The index returned is the one GetPlates
// expects.
QList<std::pair<int, QString>> CExchangedModelInfo::GetSystems() const
{
    QList<std::pair<int, QString>> out;
    const CHarloProject* project = m_project.Get();
    const CHarloModelData* data = m_model.Get();
    const int model = GetModel();
    const CHarloSystemGroup* common = project ? project->GetSystemGroup(m_kind, 1) : nullptr;
    if (!data || model < 0 || GetBaseModel() < 0 || !common || !data->GetReplacingSystemGroup())
        return out;
    for (int i = 0; i < common->GetSystemCount(); ++i) {
        const CHarloSystem* system = common->GetSystem(i);
        QString mapped;
        // The name kind passed to MapName depends on the SYSTEM kind: 5 for structural and 0
        // otherwise. GetPlates has to use the same choice to reach the same SYSTEM.
        if (system->IsEnabled() && project->MapName(mapped, model, IsStructuralKind(m_kind) ? 5 : 0, system->GetName())
            && data->GetReplacingSystemGroup()->FindSystem(mapped))
            out.append({i, system->GetName()});
    }
    return out;
}

// Goes from the common SYSTEM to the model's own one by its mapped name, then through its panels
// to their plates. An index or name that cannot be resolved gives an empty list.
QList<CExchangedModelInfo::Plate> CExchangedModelInfo::GetPlates(int systemIndex) const
{
    QList<Plate> out;
    const CHarloProject* project = m_project.Get();
    const CHarloModelData* data = m_model.Get();
    const int model = GetModel();
    const CHarloSystemGroup* common = project ? project->GetSystemGroup(m_kind, 1) : nullptr;
    const CHarloSystem* system = common ? common->GetSystem(systemIndex) : nullptr;
    QString mapped;
    if (!data || model < 0 || !system || !project->MapName(mapped, model, IsStructuralKind(m_kind) ? 5 : 0, system->GetName()))
        return out;
    const CHarloSystemGroup* group = data->GetSystemGroup(m_kind);
    const CHarloSystem* own = group ? group->FindSystem(mapped) : nullptr;
    if (!own)
        return out;
    const bool structural = IsStructuralKind(m_kind);
    const TagPartsGroupList& parts = data->GetPartsGroupList(structural ? 1 : 2);
    const TagSubsystemList& plates = data->GetSubsystemList(1);
    const TagSubsystemList& cavities = data->GetSubsystemList(2);
    // Parts groups can share plates; this list makes each plate appear once, at its first
    // occurrence.
    CZoArray<int> seen;
    for (int panel : own->GetPanels()) {
        const TAG_PARTSGROUP* part = parts.GetAt(panel);
        for (int q : part ? part->plates : CZoArray<int>()) {
            if (q < 0 || seen.Find(q) >= 0)
                continue;
            seen.Add(q);
            const TAG_CAVITYFACE* face = FindCavityFace(q, data->GetCavityFaceList());
            const TAG_SUBSYSTEM* plate = plates.GetAt(q);
            // Structural plates count when their face is flagged, the same flag
            // CExchangeEtlSt::ReplaceSystems tests; for the acoustic kind the plate's own
            // nReserved decides.
            if (!face || !plate || !(structural ? face->nFlag : plate->nReserved))
                continue;
            // A negative cavity index means no subsystem on that side, which is shown as an empty
            // name.
            const TAG_SUBSYSTEM* s1 = face->nCavity1 >= 0 ? cavities.GetAt(face->nCavity1) : nullptr;
            const TAG_SUBSYSTEM* s2 = face->nCavity2 >= 0 ? cavities.GetAt(face->nCavity2) : nullptr;
            out.append({plate->strName, q, s1 ? s1->strName : QString(), s2 ? s2->strName : QString()});
        }
    }
    return out;
}
