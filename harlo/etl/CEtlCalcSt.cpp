/*
 * Runs the structural calculation once per target cavity and splits the result of a SYSTEM into
 * the shares of its parts. Calculate selects a target, lets the base class run the items that
 * BuildSystemList lists, and commits once at the end; the other overrides do the work on a single
 * item. A share is found by difference: a model project is edited so that some layers, dampings or
 * leaks are gone, the same quantity is evaluated again, and the two results are subtracted. Models
 * of source type 2 take their radiation and dissipation splits from a reference model instead, so
 * CalcUpperLevels must fill those base parts before CalcPartsEtl reads them.
 */
#include "etl/CEtlCalcSt.h"

#include "etl/CEtlCalcSystemSt.h"
#include "etl/EtlFuncTypes.h"

#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

namespace {

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// A null parent gives null, so the result of a search can be passed in unchecked. A child of that
// type which is not a CZoFunc gives null too.
CZoFunc* ChildOfType(CZoFunc* parent, int type)
{
    return parent ? DynamicDowncast<CZoFunc>(parent->FindOneChild(type)) : nullptr;
}

} // namespace

CEtlCalcSt::CEtlCalcSt()
    : CEtlCalc(kHarloKindStructural)
{
}

bool CEtlCalcSt::Calculate(const CZoArray<int>& targets)
{
    CZoArray<int> models;
    GetEtlCalcModelIndices(m_pProject, models);
    // Ownership is decided before the progress is opened, because the test asks whether one
    // already existed. A progress that was set beforehand is used as it is.
    if (!m_pProgress) {
        m_ownsProgress = GetProgressDlg() == nullptr;
        m_pProgress = OpenProgressDlg(nullptr);
    }
    BeginTargets(targets.GetSize());

    const int savedTarget = m_pProject ? m_pProject->GetTargetModel() : -1;
    // The control, the failures, the messages and the item count belong to one command, so they
    // are cleared here once and then add up over the targets.
    m_control.Reset();
    m_failures.clear();
    m_messages.clear();
    m_itemCount = 0;
    m_inCommand = true;
    // Setting a pair may fill the models' name lists; a cancelled command gives them back.
    const std::vector<std::vector<CZoStringList>> names = SaveNameLists();
    CProjectManager manager(m_pProject, m_pDoc);
    bool ok = true;
    // The first run that fails ends the loop, and the targets after it are not calculated. The
    // break, not a return, makes sure that the target, the progress and the commit below are still
    // dealt with.
    for (int i = 0; i < targets.GetSize(); ++i) {
        m_targetIndex = i;
        manager.SetTarget(targets[i]);
        if (!Run(models)) {
            ok = false;
            break;
        }
    }
    // The target goes back before the name lists do: selecting a pair may fill those lists, so
    // restoring them first would let this call change them again.
    manager.SetTarget(savedTarget);
    if (WasCancelled())
        RestoreNameLists(names);
    EndTargets();
    m_inCommand = false;
    // One commit serves the whole command, and it is also reached after a failed or cancelled run.
    Commit();
    // An item can fail without stopping its run, so the recorded failures count as well as the
    // result of the loop.
    return ok && !HasFailures();
}

// Collects the enabled structural SYSTEMs of the given models. An index without a model, or a
// model without a structural group, adds nothing.
void CEtlCalcSt::BuildSystemList(const CZoArray<int>& models)
{
    for (int index : models) {
        CHarloModelData* model = m_pProject ? m_pProject->GetModel(index) : nullptr;
        CHarloSystemGroup* group = model ? model->GetSystemGroup(kHarloKindStructural) : nullptr;
        for (int j = 0; group && j < group->GetSystemCount(); ++j) {
            CHarloSystem* system = group->GetSystem(j);
            if (system->IsEnabled())
                AddSystemItem(model, system);
        }
    }
}

void CEtlCalcSt::AddSystemItem(CHarloModelData* model, CHarloSystem* system)
{
    // A complete SYSTEM gets no item at all, so a repeated command works only on what is still
    // open.
    if (IsSystemResultComplete(model, system))
        return;
    AddItem(std::make_unique<CEtlCalcSystemSt>(model, system));
}

// Prepares the parts before the base class calculates the upper levels. The part lists must be
// loaded first, as the splits loop over them. For source type 2 the reference model is evaluated
// first, and for model ID 130 a second one as kind 2.
bool CEtlCalcSt::CalcUpperLevels(CEtlCalcSystem* base)
{
    // AddSystemItem creates only CEtlCalcSystemSt items, which is what makes this static cast
    // valid. An item of another class must not enter the list.
    auto* item = static_cast<CEtlCalcSystemSt*>(base);
    ResetPartsEtl(item, true);
    item->LoadPartsData(false);
    if (item->m_pModel->GetSourceType() == 2) {
        if (!CalcBasePartsEtl(item, 1))
            return false;
        if (item->m_pModel->GetID() == 130 && !CalcBasePartsEtl(item, 2))
            return false;
        // CalcBasePartsEtl leaves the driver on a reference model. Without this line the levels
        // that follow would be read from that model and not from the item's own.
        item->m_revo->SetModelIndex(item->GetRefModelIndex(true));
    }
    return CEtlCalc::CalcUpperLevels(item);
}

// Evaluates a reference model into the parts ETL of the given kind. With model ID 130 and project
// index 5, GetRefModelIndex(false) gives 3, so kind 1 reads model 3 and kind 2 reads model 4. The
// steps are joined with &&, so the first failure skips the rest.
bool CEtlCalcSt::CalcBasePartsEtl(CEtlCalcSystemSt* item, int kind)
{
    item->m_revo->SetModelIndex(item->GetRefModelIndex(false) + (kind == 2 ? 1 : 0));
    item->IsolateSystem();
    CZoFunc* parts = item->m_pSystem->GetOrAddPartsEtl(item->m_pModel->GetOctaveManager(), kind);
    return SplitTargetAbsorption(item, parts, kind) && SplitRadiation(item, parts, kind)
        && SplitPanelDissipation(item, parts, kind);
}

// Calculates the radiation from the loss factors of the target cavity and of the panels without
// input, both read as calculated values from the current model. Kind 2 stops at this total.
// Otherwise the bare panel comes first, because the damping split subtracts against it.
bool CEtlCalcSt::SplitRadiation(CEtlCalcSystemSt* item, CZoFunc* parts, int kind)
{
    CZoFunc* radiation = item->GetOrAddFunc(Text(EtlText::Radiation), EtlType::Radiation, parts);
    EtlSpectrum tc, tp;
    item->GetTdlf(tc, item->m_targetName, false, true);
    item->GetPanelTdlfAverage(tp, item->m_nonInputPanels, false, true);
    item->CalcRadiation(tc, tp, radiation);
    if (kind == 2)
        return true;
    CZoFunc* panel = CalcPanelEtl(radiation, item, kind);
    if (!panel || !CalcSoundProofEtl(radiation, item, kind))
        return false;
    return CalcDampingEtl(radiation, panel, item, kind);
}

// Turns the mean loss factor of the panels without input into a level. Kind 2 needs only this
// total, while the other kinds go on to split it into damping and the panel itself.
bool CEtlCalcSt::SplitPanelDissipation(CEtlCalcSystemSt* item, CZoFunc* parts, int kind)
{
    CZoFunc* dissipation = item->GetOrAddFunc(Text(EtlText::DissipationPanel), EtlType::DissipationPanel, parts);
    EtlSpectrum tp;
    item->GetPanelTdlfAverage(tp, item->m_nonInputPanels, false, true);
    CEtlCalcSystem::SetAbsorptionLevel(tp, dissipation);
    if (kind == 2)
        return true;
    return SplitDissipation(dissipation, item);
}

// Copies the five items of level 2 into the plain parts ETL and then splits the absorption, the
// radiation and the panel dissipation. The transmission and source items stay unsplit.
bool CEtlCalcSt::CalcPartsEtl(CEtlCalcSystem* base)
{
    auto* item = static_cast<CEtlCalcSystemSt*>(base);
    CZoFunc* parts = item->m_pSystem->GetPartsEtl(0);
    CZoFunc* absorption = CopyL2Item(parts, item, Text(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget);
    CZoFunc* radiation = CopyL2Item(parts, item, Text(EtlText::Radiation), EtlType::Radiation);
    CZoFunc* dissipation = CopyL2Item(parts, item, Text(EtlText::DissipationPanel), EtlType::DissipationPanel);
    CopyL2Item(parts, item, Text(EtlText::TransmissionDecayL2), EtlType::TransmissionDecay);
    CopyL2Item(parts, item, Text(EtlText::DissipationSource), EtlType::DissipationSource);
    // For source type 2 the radiation and dissipation splits are carried over from the base parts,
    // and no model variant is run here. The absorption gets its correction in CalcCorrections.
    if (item->m_pModel->GetSourceType() == 2)
        return SplitRadiationFromBase(radiation, item) && SplitDissipationFromBase(dissipation, item);
    CZoArray<int> target;
    target.Add(item->GetTargetCavityIndex());
    if (!SplitAbsorption(absorption, item, item->GetLayerParts(), target))
        return false;
    // A null panel stands for a cancel or a failed variant. It must be caught here, as
    // CalcDampingEtl subtracts it.
    CZoFunc* panel = CalcPanelEtl(radiation, item, 1);
    if (!panel || !CalcSoundProofEtl(radiation, item, 1) || !CalcDampingEtl(radiation, panel, item, 1))
        return false;
    return SplitDissipation(dissipation, item);
}

void CEtlCalcSt::CalcCorrections(CEtlCalcSystem* base)
{
    CZoFunc* parts = ResetPartsEtl(base, false);
    CZoFunc* absorption = CopyL2Item(parts, base, Text(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget);
    // The final level 2 also takes the input plates' measured losses into the source item: the
    // unsplit copies follow, so that the parts ETL stays the sum of its five items.
    CopyL2Item(parts, base, Text(EtlText::TransmissionDecayL2), EtlType::TransmissionDecay);
    CopyL2Item(parts, base, Text(EtlText::DissipationSource), EtlType::DissipationSource);
    if (base->m_pModel->GetSourceType() == 2)
        CorrectAbsorptionFromBase(absorption, base);
    else
        FixCavityItself(absorption);
}

// ---------------------------------------------------------------- variants

bool CEtlCalcSt::RadiationVariant(IEtlModelProject& project, CEtlCalcSystemSt* item, CZoFunc* func)
{
    // The edited project rebuilds its data first, and only then is the SYSTEM isolated: the
    // rebuild brings back the full loss factors, so an isolation done earlier would be lost.
    project.UpdateModelData();
    item->IsolateSystem();
    EtlSpectrum tc, tp;
    item->GetTdlf(tc, item->m_targetName, false, true);
    item->GetPanelTdlfAverage(tp, item->m_nonInputPanels, false, true);
    item->CalcRadiation(tc, tp, func);
    return true;
}

bool CEtlCalcSt::DissipationVariant(IEtlModelProject& project, CEtlCalcSystemSt* item, CZoFunc* func)
{
    // Follows the same order as RadiationVariant, rebuild before isolate, but only the panels'
    // mean loss factor is needed here.
    project.UpdateModelData();
    item->IsolateSystem();
    EtlSpectrum tp;
    item->GetPanelTdlfAverage(tp, item->m_nonInputPanels, false, true);
    CEtlCalcSystem::SetAbsorptionLevel(tp, func);
    return true;
}

// Evaluates an edited project by the volume-weighted loss factor of the cavities. Measured values
// are preferred here, whereas the radiation and dissipation variants read calculated ones.
void CEtlCalcSt::UpdateModelData(IEtlModelProject& project, CEtlCalcSystem* item, CZoFunc* func,
                                 const CZoArray<int>& cavities)
{
    project.UpdateModelData();
    item->IsolateSystem();
    EtlSpectrum eta;
    item->GetCavityTdlfAverage(eta, cavities, true, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, func);
}

// Pairs an edit of the model project with the radiation evaluation. The lambda refers to the
// arguments of this call, so it may be used only until the call returns.
CZoFunc* CEtlCalcSt::RadiationVariantOf(CEtlCalcSystemSt* item, bool reuse, CZoFunc* parent, const QString& name,
                                        int type, const std::function<void(IEtlModelProject&)>& edit, bool keep)
{
    return Variant(item, reuse, parent, name, type, edit,
                   [&](IEtlModelProject& p, CZoFunc* f) { return RadiationVariant(p, item, f); }, keep);
}

// The dissipation counterpart of RadiationVariantOf, with reuse fixed to true and keep to false.
CZoFunc* CEtlCalcSt::DissipationVariantOf(CEtlCalcSystemSt* item, CZoFunc* parent, const QString& name, int type,
                                          const std::function<void(IEtlModelProject&)>& edit)
{
    return Variant(item, true, parent, name, type, edit,
                   [&](IEtlModelProject& p, CZoFunc* f) { return DissipationVariant(p, item, f); }, false);
}

// F enters holding the variant's values and leaves holding the scaled difference. With P = 52, F =
// 45 and x = 1 a band becomes 7. Bands that P does not have keep their old value in F.
void CEtlCalcSt::ApplyDifference(CZoFunc* f, const CZoFunc* p, double x)
{
    if (!f || !p)
        return;
    for (int i = 0; i < f->GetDataCount() && i < p->GetDataCount(); ++i)
        f->DataValue(i) = x * (p->DataValue(i) - f->DataValue(i));
}

// Evaluates the radiation of the bare panel, with layers, leaks and damping removed. The function
// keeps its absolute values and is not turned into a difference, because CalcDampingEtl still
// needs it as an operand.
CZoFunc* CEtlCalcSt::CalcPanelEtl(CZoFunc* radiation, CEtlCalcSystemSt* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    return RadiationVariantOf(item, kind != 0, radiation, Text(EtlText::Panel), EtlType::Panel,
                              [&](IEtlModelProject& p) {
                                  item->StripPanelLayers(p);
                                  item->StripLeaksAndDamping(p);
                              },
                              true);
}

// Finds what the sound-proof layers contribute: the radiation minus the radiation without layers.
// With 50 in a band as built and 58 stripped, the total is -8. Null means cancelled or failed.
CZoFunc* CEtlCalcSt::CalcSoundProofEtl(CZoFunc* radiation, CEtlCalcSystemSt* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    CZoFunc* total = RadiationVariantOf(item, kind != 0, radiation, Text(EtlText::SoundProofTotal),
                                        EtlType::SoundProofTotal,
                                        [&](IEtlModelProject& p) { item->StripPanelLayers(p); }, false);
    if (!total)
        return nullptr;
    ApplyDifference(total, radiation, 1.0);
    if (StepAndCheckCancel(item))
        return nullptr;
    // Up to level 3 only the total is wanted. It is returned as the sign of success, since null
    // would read as a failure.
    if (RequestedLevel(item->m_pModel) <= 3)
        return total;
    CZoArray<int> target;
    target.Add(item->GetTargetCavityIndex());
    // Repeats the comparison with only the faces towards the target cavity stripped, and only on
    // the SYSTEM's own panels. The single parts below become children of this function.
    CZoFunc* side = RadiationVariantOf(item, true, total, Text(EtlText::SoundProofTarget), EtlType::SoundProofTarget,
                                       [&](IEtlModelProject& p) { item->StripCavityFaces(p, target, false, true); },
                                       false);
    if (!side)
        return nullptr;
    ApplyDifference(side, radiation, 1.0);
    if (StepAndCheckCancel(item))
        return nullptr;
    const TagEtlPartsList& layers = item->GetLayerParts();
    for (int i = 0; i < layers.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return nullptr;
        const TAG_ETLPARTS& part = *layers.GetAt(i);
        // A part with no entry on the target cavity could not change this side, so no variant is
        // run for it.
        if (!IsPartOnCavities(item, part, target))
            continue;
        CZoFunc* f = RadiationVariantOf(item, true, side, part.strText2, EtlType::LayerPart,
                                        [&](IEtlModelProject& p) {
                                            CZoArray<int> touched;
                                            item->RemovePartLayers(p, part, target, touched);
                                        },
                                        false);
        // A part whose variant fails is left out while the loop goes on; a cancel is noticed at
        // the start of the next turn or at the end.
        if (f)
            ApplyDifference(f, radiation, 1.0);
    }
    return StepAndCheckCancel(item) ? nullptr : total;
}

// Splits off the damping's share of the radiation. It needs the bare panel function from
// CalcPanelEtl and compares it with the one MakePanelDampingFunc derives from the radiation.
bool CEtlCalcSt::CalcDampingEtl(CZoFunc* radiation, CZoFunc* panel, CEtlCalcSystemSt* item, int kind)
{
    if (IsAbortRequested(item))
        return false;
    const COctaveManager* bands = item->m_pModel->GetOctaveManager();
    CZoFunc* panelDamping = MakePanelDampingFunc(radiation, item->m_pSystem, bands);
    CZoFunc* total = item->GetOrAddFunc(Text(EtlText::DampingTotal), EtlType::DampingTotal, radiation);
    Subtract(total, panelDamping, panel);
    if (StepAndCheckCancel(item))
        return false;
    if (RequestedLevel(item->m_pModel) <= 3)
        return true;
    const TagEtlPartsList& damping = item->GetDampingParts();
    for (int i = 0; i < damping.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return false;
        const TAG_ETLPARTS& part = *damping.GetAt(i);
        // Layers of a kept group are never removed by the item, so a variant for such a part would
        // change nothing.
        if (item->m_keptGroups.GetIndex(part.strText1) >= 0)
            continue;
        CZoFunc* f = RadiationVariantOf(item, true, total, part.strText2, EtlType::DampingPart,
                                        [&](IEtlModelProject& p) {
                                            CZoArray<int> touched;
                                            item->RemovePartDamping(p, part, touched);
                                            // The bare panel was evaluated without its sound-proof
                                            // layers, so they go here too; otherwise their effect
                                            // would mix into the damping part.
                                            item->StripPanelLayers(p);
                                        },
                                        false);
        if (f)
            Subtract(f, panelDamping, f);
    }
    return !StepAndCheckCancel(item);
}

// Splits the dissipation in two: the difference made by removing leaks and damping, and the rest,
// which belongs to the panel itself. Above level 3 each damping part is then removed alone and
// compared with the full dissipation.
bool CEtlCalcSt::SplitDissipation(CZoFunc* dissipation, CEtlCalcSystemSt* item)
{
    if (IsAbortRequested(item))
        return false;
    CZoFunc* total = DissipationVariantOf(item, dissipation, Text(EtlText::DampingTotal), EtlType::DampingTotal,
                                          [&](IEtlModelProject& p) { item->StripLeaksAndDamping(p); });
    if (!total)
        return false;
    // The total serves as operand and as result. It must hold the difference before the panel's
    // own share is taken from it below.
    Subtract(total, dissipation, total);
    if (StepAndCheckCancel(item))
        return false;
    CZoFunc* itself = item->GetOrAddFunc(Text(EtlText::PanelItself), EtlType::PanelItself, dissipation);
    Subtract(itself, dissipation, total);
    if (StepAndCheckCancel(item))
        return false;
    if (RequestedLevel(item->m_pModel) <= 3)
        return true;
    const TagEtlPartsList& damping = item->GetDampingParts();
    for (int i = 0; i < damping.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return false;
        const TAG_ETLPARTS& part = *damping.GetAt(i);
        if (item->m_keptGroups.GetIndex(part.strText1) >= 0)
            continue;
        CZoFunc* f = DissipationVariantOf(item, total, part.strText2, EtlType::DampingPart, [&](IEtlModelProject& p) {
            CZoArray<int> touched;
            item->RemovePartDamping(p, part, touched);
        });
        if (f)
            Subtract(f, dissipation, f);
    }
    return !StepAndCheckCancel(item);
}

// ---------------------------------------------------------------- source type 2

bool CEtlCalcSt::SplitRadiationFromBase(CZoFunc* radiation, CEtlCalcSystemSt* item)
{
    // Reads the three shares CalcBasePartsEtl stored for kind 1. If one of them is not there the
    // split fails before anything is written, and a null base leads to the same result.
    CZoFunc* base = FindFuncOfType(EtlType::Radiation, item->m_pSystem->GetPartsEtl(1));
    CZoFunc* panel = ChildOfType(base, EtlType::Panel);
    CZoFunc* damping = ChildOfType(base, EtlType::DampingTotal);
    CZoFunc* sound = ChildOfType(base, EtlType::SoundProofTotal);
    if (!panel || !damping || !sound)
        return false;
    EtlSpectrum d1, d2;
    CarryOverDeltas(item, EtlType::Radiation, d1, d2);
    // The damping share is taken over without a correction, hence the empty spectrum; the deltas
    // go to the sound-proof total and to the panel.
    SetPlus(item->GetOrAddFunc(Text(EtlText::DampingTotal), EtlType::DampingTotal, radiation), damping, {});
    SetPlus(item->GetOrAddFunc(Text(EtlText::SoundProofTotal), EtlType::SoundProofTotal, radiation), sound, d1);
    SetPlus(item->GetOrAddFunc(Text(EtlText::Panel), EtlType::Panel, radiation), panel, d2);
    return true;
}

bool CEtlCalcSt::SplitDissipationFromBase(CZoFunc* dissipation, CEtlCalcSystemSt* item)
{
    // Works as SplitRadiationFromBase does, but here both shares receive a delta: the first goes
    // to the damping and the second to the panel itself.
    CZoFunc* base = FindFuncOfType(EtlType::DissipationPanel, item->m_pSystem->GetPartsEtl(1));
    CZoFunc* damping = ChildOfType(base, EtlType::DampingTotal);
    CZoFunc* itself = ChildOfType(base, EtlType::PanelItself);
    if (!damping || !itself)
        return false;
    EtlSpectrum d1, d2;
    CarryOverDeltas(item, EtlType::DissipationPanel, d1, d2);
    SetPlus(item->GetOrAddFunc(Text(EtlText::DampingTotal), EtlType::DampingTotal, dissipation), damping, d1);
    SetPlus(item->GetOrAddFunc(Text(EtlText::PanelItself), EtlType::PanelItself, dissipation), itself, d2);
    return true;
}
