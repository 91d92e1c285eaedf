/*
 * Resolves a chosen SYSTEM name to the matching functions in two models, then reads or overwrites
 * their band values. SetSystem and SelectSystem set the state: two guarded models and a SYSTEM
 * name taken from the default model's group. From there GetFunc goes through FindSide, which finds
 * the model's position, maps the name for it and picks the group. Spectra and edits all pass
 * through GetFunc, so without a selected SYSTEM they come back empty or change nothing.
 */
#include "etl/CUserEtlDoc.h"

#include "etl/CExchangeEtl.h"
#include "etl/EtlFuncTypes.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"

CUserEtlDoc::CUserEtlDoc(int kind)
    : m_kind(kind)
{
}

CHarloProject* CUserEtlDoc::Project() const { return GetCurrentHarloProject(); }

// Takes model positions, not SYSTEM indexes, and leaves the selected SYSTEM as it is. Positions
// are resolved once here; IndexOf later follows the model itself.
void CUserEtlDoc::SetSystem(int firstModel, int secondModel)
{
    CHarloProject* project = Project();
    m_models[0] = project ? project->GetModel(firstModel) : nullptr;
    m_models[1] = project ? project->GetModel(secondModel) : nullptr;
}

CHarloModelData* CUserEtlDoc::Model(int side) const
{
    return static_cast<CHarloModelData*>(m_models[side == 0 ? 0 : 1].Get());
}

int CUserEtlDoc::IndexOf(int side) const
{
    const CHarloProject* project = Project();
    const CHarloModelData* model = Model(side);
    // Matches by pointer, so a reordered list still gives the right position. The null tests sit
    // in the loop condition, letting a missing model or project fall through to -1.
    for (int i = 0; model && project && i < project->GetModelCount(); ++i)
        if (project->GetModel(i) == model)
            return i;
    return -1;
}

int CUserEtlDoc::GetFirstModel() const
{
    return IndexOf(0);
}

int CUserEtlDoc::GetSecondModel() const
{
    return IndexOf(1);
}

QString CUserEtlDoc::GetTitle() const
{
    const CHarloModelData* model = Model(0);
    return kTitle.arg(model ? model->GetName() : QString());
}

QList<int> CUserEtlDoc::GetItemTypes() const
{
    // Row numbers passed to GetFunc are positions in these lists: item 1 is DissipationPanel for a
    // structural kind but AbsorptionSource otherwise. Reordering a list changes which function a
    // row edits.
    if (IsStructuralKind(m_kind))
        return {EtlType::Radiation, EtlType::DissipationPanel, EtlType::TransmissionDecay, EtlType::DissipationSource};
    return {EtlType::Insulation, EtlType::AbsorptionSource};
}

QString CUserEtlDoc::ItemTitle(int type)
{
    switch (type) {
    case EtlType::AbsorptionSource: return QStringLiteral("Absorption (Source)");
    case EtlType::Insulation: return QStringLiteral("Insulation");
    case EtlType::Radiation: return QStringLiteral("Radiation");
    case EtlType::DissipationPanel: return QStringLiteral("Dissipation (Panel)");
    case EtlType::TransmissionDecay: return QStringLiteral("Transmisstion Decay");
    case EtlType::DissipationSource: return QStringLiteral("Dissipation (Source)");
    default: return QString();
    }
}

CHarloSystem* CUserEtlDoc::FindSide(int side) const
{
    CHarloProject* project = Project();
    const int index = IndexOf(side);
    const CHarloModelData* model = index >= 0 ? Model(side) : nullptr;
    QString name;
    // The selected name is the common one, and a model may use its own, so it is mapped by the
    // model's current position before any group is searched.
    if (!model || m_systemName.isEmpty()
        || !project->MapName(name, index, IsStructuralKind(m_kind) ? 5 : 0, m_systemName))
        return nullptr;
    // Read-only, the new side shows the values the replacement recorded.
    if (!m_editable && side == 1) {
        const CHarloSystemGroup* group = model->GetReplacingSystemGroup();
        return group ? group->FindSystem(name) : nullptr;
    }
    const CHarloSystemGroup* group = model->GetSystemGroup(m_kind);
    CHarloSystem* system = group ? group->FindSystem(name) : nullptr;
    // A SYSTEM that exists but is not on the model's target counts as absent. The read-only branch
    // above returns without this test.
    return system && model->IsSystemOnTarget(system) ? system : nullptr;
}

QList<std::pair<int, QString>> CUserEtlDoc::GetOfferedSystems() const
{
    QList<std::pair<int, QString>> out;
    CHarloProject* project = Project();
    const CHarloSystemGroup* common = project ? project->GetSystemGroup(m_kind, 1) : nullptr;
    for (int i = 0; common && i < common->GetSystemCount(); ++i) {
        const CHarloSystem* system = common->GetSystem(i);
        if (!system->IsEnabled())
            continue;
        if (!IsStructuralKind(m_kind) && !IsModelSystemOnTarget(system->GetName(), GetSecondModel()))
            continue;
        // A copy carries the same models, kind and edit mode, so FindSide can try each name
        // without disturbing the current selection.
        CUserEtlDoc probe(*this);
        probe.m_systemName = system->GetName();
        // The group index is kept, not the output position, because SelectSystem looks it up in
        // the same group. With A, B disabled and C, the result holds 0 and 2.
        if (probe.FindSide(1))
            out.append({i, system->GetName()});
    }
    return out;
}

void CUserEtlDoc::SelectSystem(int index)
{
    CHarloProject* project = Project();
    const CHarloSystemGroup* common = project ? project->GetSystemGroup(m_kind, 1) : nullptr;
    const CHarloSystem* system = common ? common->GetSystem(index) : nullptr;
    m_system = system ? index : -1;
    m_systemName = system ? system->GetName() : QString();
}

CZoFunc* CUserEtlDoc::GetFunc(int side, int item) const
{
    const QList<int> types = GetItemTypes();
    if (item < 0 || item >= types.size())
        return nullptr;
    return CExchangeEtl::GetLevel2Func(FindSide(side), types[item]);
}

QList<double> CUserEtlDoc::GetFreqs(int item) const
{
    QList<double> out;
    const CZoFunc* current = GetFunc(0, item);
    if (!current || !GetFunc(1, item))
        return out;
    for (int k = 0; k < current->GetDataCount(); ++k)
        out.append(current->DataIndex(k));
    return out;
}

QList<double> CUserEtlDoc::GetValues(int side, int item) const
{
    QList<double> out;
    const CZoFunc* f = GetFunc(side, item);
    const int count = int(GetFreqs(item).size());
    // The length follows the current function's bands so both columns line up. If it has 3 bands
    // and this side 2, the third value is 0.0.
    for (int k = 0; f && k < count; ++k)
        out.append(k < f->GetDataCount() ? f->DataValue(k) : 0.0);
    return out;
}

QStringList CUserEtlDoc::GetHeaders() const
{
    QStringList out{QStringLiteral("Hz")};
    if (m_editable) {
        out << QStringLiteral("Curent [dB]") << QStringLiteral("New [dB]");
    } else {
        const CHarloModelData* a = Model(0);
        const CHarloModelData* b = Model(1);
        out << (a ? a->GetName() : QString()) << (b ? b->GetName() : QString());
    }
    out << QStringLiteral("Diff. [dB]");
    return out;
}

QStringList CUserEtlDoc::GetLegends() const
{
    if (m_editable)
        return {QStringLiteral("Current"), QStringLiteral("New")};
    const QStringList headers = GetHeaders();
    // Relies on GetHeaders putting the two model names right after "Hz".
    return {headers[1], headers[2]};
}

void CUserEtlDoc::SetDifference(int item, int band, const QString& text)
{
    const CZoFunc* current = GetFunc(0, item);
    CZoFunc* fresh = GetFunc(1, item);
    if (!current || !fresh || band < 0 || band >= current->GetDataCount() || band >= fresh->GetDataCount())
        return;
    bool ok = false;
    double diff = text.trimmed().toDouble(&ok);
    if (!ok)
        diff = 0.0;
    // Only the sum is stored: a current value of 40 and "-2.5" give 37.5, while unreadable text
    // makes the new value equal the current one.
    fresh->DataValue(band) = current->DataValue(band) + diff;
}

void CUserEtlDoc::SetNewValue(int item, int band, double value)
{
    CZoFunc* fresh = GetFunc(1, item);
    if (fresh && band >= 0 && band < fresh->GetDataCount())
        fresh->DataValue(band) = value;
}
