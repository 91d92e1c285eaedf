#include "etl/CExchangedModelInfo.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"

CExchangedModelInfo::CExchangedModelInfo(int model)
    : m_pProject(GetCurrentHarloProject())
    , m_model(model)
{
    const CHarloModelData* data = m_pProject ? m_pProject->GetModel(model) : nullptr;
    if (!data)
        return;
    const CHarloSystemGroup* group = data->GetReplacingSystemGroup();
    if (group && group->GetSystemCount() > 0 && group->GetSystem(0)->GetID() == HarloType::StructuralSystem)
        m_kind = kHarloKindStructural;
    m_baseModel = FindModel(*m_pProject, model, HarloKey::ReplacedBaseModelId, true);
}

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
    const int close = lastBrackets ? int(comment.lastIndexOf(QLatin1Char(']'))) : int(comment.indexOf(QLatin1Char(']'), open + 1));
    if (open < 0 || close < 0 || close <= open)
        return -1;
    return project.FindModel(comment.mid(open + 1, close - open - 1));
}

QString CExchangedModelInfo::GetBaseName() const
{
    const CHarloModelData* base = m_pProject ? m_pProject->GetModel(m_baseModel) : nullptr;
    return base ? base->GetName() : QString();
}

QString CExchangedModelInfo::GetSourceText() const
{
    if (!m_pProject)
        return QString();
    const int source = FindModel(*m_pProject, m_model, HarloKey::EtlSourceModelId, false);
    // The user-definition model shares the replaced model's ID.
    if (source >= 0 && source == m_baseModel)
        return kUserDefined;
    const CHarloModelData* data = m_pProject->GetModel(source);
    return data ? data->GetName() : QString();
}

QString CExchangedModelInfo::GetFlankingText() const
{
    const CHarloModelData* data = m_pProject ? m_pProject->GetModel(m_model) : nullptr;
    if (!data)
        return QString();
    if (data->GetID() == HarloType::ReplacedModelAc)
        return QStringLiteral("without flanking");
    if (data->GetID() == HarloType::ReplacedModelSt)
        return QStringLiteral("with flanking");
    return QString();
}

bool CExchangedModelInfo::CanShowGraph() const
{
    const CHarloModelData* data = m_pProject ? m_pProject->GetModel(m_model) : nullptr;
    return m_baseModel >= 0 && data && data->GetReplacingSystemGroup();
}

QList<std::pair<int, QString>> CExchangedModelInfo::GetSystems() const
{
    QList<std::pair<int, QString>> out;
    const CHarloModelData* data = m_pProject ? m_pProject->GetModel(m_model) : nullptr;
    const CHarloSystemGroup* common = m_pProject ? m_pProject->GetSystemGroup(m_kind, 1) : nullptr;
    if (!data || m_baseModel < 0 || !common || !data->GetReplacingSystemGroup())
        return out;
    for (int i = 0; i < common->GetSystemCount(); ++i) {
        const CHarloSystem* system = common->GetSystem(i);
        QString mapped;
        if (system->IsEnabled() && m_pProject->MapName(mapped, m_model, IsStructuralKind(m_kind) ? 5 : 0, system->GetName())
            && data->GetReplacingSystemGroup()->FindSystem(mapped))
            out.append({i, system->GetName()});
    }
    return out;
}

QList<CExchangedModelInfo::Plate> CExchangedModelInfo::GetPlates(int systemIndex) const
{
    QList<Plate> out;
    const CHarloModelData* data = m_pProject ? m_pProject->GetModel(m_model) : nullptr;
    const CHarloSystemGroup* common = m_pProject ? m_pProject->GetSystemGroup(m_kind, 1) : nullptr;
    const CHarloSystem* system = common ? common->GetSystem(systemIndex) : nullptr;
    QString mapped;
    if (!data || !system || !m_pProject->MapName(mapped, m_model, IsStructuralKind(m_kind) ? 5 : 0, system->GetName()))
        return out;
    const CHarloSystemGroup* group = data->GetSystemGroup(m_kind);
    const CHarloSystem* own = group ? group->FindSystem(mapped) : nullptr;
    if (!own)
        return out;
    const bool structural = IsStructuralKind(m_kind);
    const TagPartsGroupList& parts = data->GetPartsGroupList(structural ? 1 : 2);
    const TagSubsystemList& plates = data->GetSubsystemList(1);
    const TagSubsystemList& cavities = data->GetSubsystemList(2);
    CZoArray<int> seen;
    for (int panel : own->GetPanels()) {
        const TAG_PARTSGROUP* part = parts.GetAt(panel);
        for (int q : part ? part->plates : CZoArray<int>()) {
            if (q < 0 || seen.Find(q) >= 0)
                continue;
            seen.Add(q);
            const TAG_CAVITYFACE* face = FindCavityFace(q, data->GetCavityFaceList());
            const TAG_SUBSYSTEM* plate = plates.GetAt(q);
            if (!face || !plate || !(structural ? face->nFlag : plate->nReserved))
                continue;
            const TAG_SUBSYSTEM* s1 = face->nCavity1 >= 0 ? cavities.GetAt(face->nCavity1) : nullptr;
            const TAG_SUBSYSTEM* s2 = face->nCavity2 >= 0 ? cavities.GetAt(face->nCavity2) : nullptr;
            out.append({plate->strName, q, s1 ? s1->strName : QString(), s2 ? s2->strName : QString()});
        }
    }
    return out;
}
