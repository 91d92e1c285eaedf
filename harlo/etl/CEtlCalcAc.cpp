/*
 * Splits the acoustic ETL of a SYSTEM into the contributions that make it up, by solving edited
 * variants of the model and taking differences between the results. Calculate runs the targets in
 * turn and holds the commit to the end; BuildSystemList makes the work items, and ThreadBody sends
 * each to the normal levels or to the middle-target path. Both paths share one split of the
 * insulation, in which the leak total must exist before the sound proofing and the panel before
 * the damping. Models of source type 2 split their base model project first and carry that
 * insulation split over with corrections. The item carries the state the steps share, such as the
 * middle mode.
 */
#include "etl/CEtlCalcAc.h"

#include "etl/CEtlCalcSystemAc.h"
#include "etl/EtlFuncTypes.h"

#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

namespace {

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

CZoArray<int> One(int value)
{
    CZoArray<int> list;
    list.Add(value);
    return list;
}

} // namespace

CEtlCalcAc::CEtlCalcAc()
    : CEtlCalc(kHarloKindAcoustic)
{
}

// ---------------------------------------------------------------- the command

bool CEtlCalcAc::Calculate(const CZoArray<int>& targets, const CZoArray<int>& sources)
{
    // The model list is taken once and serves every target of the command.
    CZoArray<int> models;
    GetEtlCalcModelIndices(m_pProject, models);
    if (!m_pProgress) {
        // Ownership has to be decided before the window is opened: a window that was already there
        // belongs to someone else and must not be closed by this engine.
        m_ownsProgress = GetProgressDlg() == nullptr;
        m_pProgress = OpenProgressDlg(nullptr);
    }
    BeginTargets(targets.GetSize());

    const int savedTarget = m_pProject ? m_pProject->GetTargetModel() : -1;
    const int savedSource = m_pProject ? m_pProject->GetCurrentSource() : -1;
    m_control.Reset();
    m_failures.clear();
    m_messages.clear();
    m_itemCount = 0;
    // While this is set, Run keeps its results for the commit at the end, so that a Cancel during
    // a later target also leaves the results of the earlier ones out of the project.
    m_inCommand = true;
    // Setting a pair may fill the models' name lists; a cancelled command gives them back.
    const std::vector<std::vector<CZoStringList>> names = SaveNameLists();
    CProjectManager manager(m_pProject, m_pDoc);
    bool ok = true;
    // The first target whose run fails ends the loop. A target without a matching source gets -1:
    // with three targets and two sources, the third target runs with source -1.
    for (int i = 0; i < targets.GetSize(); ++i) {
        m_targetIndex = i;
        manager.SetTarget(targets[i]);
        manager.SetSource(i < sources.GetSize() ? sources[i] : -1);
        if (!Run(models)) {
            ok = false;
            break;
        }
    }
    // The user's selection is put back before the commit. The name lists are restored after these
    // two calls, because setting a target may itself fill them.
    manager.SetTarget(savedTarget);
    manager.SetSource(savedSource);
    if (WasCancelled())
        RestoreNameLists(names);
    EndTargets();
    m_inCommand = false;
    // Called on failure too: what succeeded is kept, while a Cancel commits nothing. It has to
    // follow the reset of m_inCommand, as the command is over by then.
    Commit();
    // A run may go on past a failed model or item, so the failure list is checked as well as the
    // result of the loop.
    return ok && !HasFailures();
}

// Walks the models in the order given and their SYSTEMs in group order; this is also the order of
// the commit. A missing model or group adds nothing, and a SYSTEM counts only when it is enabled
// and on the current target.
void CEtlCalcAc::BuildSystemList(const CZoArray<int>& models)
{
    for (int index : models) {
        CHarloModelData* model = m_pProject ? m_pProject->GetModel(index) : nullptr;
        CHarloSystemGroup* group = model ? model->GetSystemGroup(kHarloKindAcoustic) : nullptr;
        for (int j = 0; group && j < group->GetSystemCount(); ++j) {
            CHarloSystem* system = group->GetSystem(j);
            if (!system->IsEnabled() || !model->IsSystemIndexOnTarget(j, kHarloKindAcoustic))
                continue;
            AddSystemItem(model, system);
            // Called whether or not the SYSTEM itself was added: complete results of the SYSTEM do
            // not keep its middle targets from being calculated.
            AddMiddleTargetItems(model, system);
        }
    }
}

void CEtlCalcAc::AddSystemItem(CHarloModelData* model, CHarloSystem* system)
{
    if (IsSystemResultComplete(model, system))
        return;
    AddItem(std::make_unique<CEtlCalcSystemAc>(model, system));
}

// Lists one item per named cavity of the SYSTEM other than the target, then a final one for the
// target itself with mode 1. A SYSTEM on cavities A, B and target T gives three items: A, B and
// the final T. Nothing is listed below middle-target level 1.
void CEtlCalcAc::AddMiddleTargetItems(CHarloModelData* model, CHarloSystem* system)
{
    if (model->GetMiddleTargetLevel() < 1)
        return;
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, false);
    const QString target = model->GetTargetCavityName();
    for (int c : cavities) {
        const TAG_SUBSYSTEM* s = model->GetSubsystemList(2).GetAt(c);
        if (!s || !IsCavityName(s->strName) || s->strName == target)
            continue;
        auto item = std::make_unique<CEtlCalcSystemAc>(model, system);
        // Must be set before AddItem takes the item: a value of 0 or more is what makes ThreadBody
        // choose the middle-target path.
        item->m_middleTarget = c;
        AddItem(std::move(item));
    }
    auto last = std::make_unique<CEtlCalcSystemAc>(model, system);
    last->m_middleTarget = model->FindSubsystem(target, 2);
    last->m_middleMode = 1;
    AddItem(std::move(last));
}

bool CEtlCalcAc::ThreadBody(int index)
{
    auto* item = static_cast<CEtlCalcSystemAc*>(m_items.GetAt(index));
    // An item from AddSystemItem never has its middle target set here, so it goes to CalcSystem.
    // RunGuarded turns an escaping exception into a failed item and an aborted run.
    return RunGuarded(item, [&] { return item->m_middleTarget >= 0 ? RunMiddleTarget(item) : CalcSystem(item); });
}

// ---------------------------------------------------------------- upper levels

bool CEtlCalcAc::CalcUpperLevels(CEtlCalcSystem* base)
{
    auto* item = static_cast<CEtlCalcSystemAc*>(base);
    // Starts from cleared parts; CalcCorrections later passes false instead, since it works on the
    // splits made in between.
    ResetPartsEtl(item, true);
    item->LoadPartsData(false);
    if (item->m_pModel->GetSourceType() == 2) {
        // The base split comes first because SplitInsulationFromBase reads its four insulation
        // parts from the parts ETL of kind 1.
        if (!CalcBasePartsEtl(item, 1))
            return false;
        if (item->m_pModel->GetID() == 130 && !CalcBasePartsEtl(item, 2))
            return false;
        // CalcBasePartsEtl has moved the model program to a base project; the levels of the base
        // class need the item's own project again.
        item->m_revo->SetModelIndex(item->GetRefModelIndex(true));
    }
    return CEtlCalc::CalcUpperLevels(item);
}

// Makes the parts ETL of one base project. Kind 1 uses the reference project and kind 2 the one
// right after it, so a reference index of 4 gives projects 4 and 5. The three splits run in order
// and the first failure ends them.
bool CEtlCalcAc::CalcBasePartsEtl(CEtlCalcSystemAc* item, int kind)
{
    item->m_revo->SetModelIndex(item->GetRefModelIndex(false) + (kind == 2 ? 1 : 0));
    item->IsolateSystem();
    // Each variant ends by reopening the project to drop its edits, so the isolated state is saved
    // before the first variant is made.
    item->m_revo->SaveProject();
    CZoFunc* parts = item->m_pSystem->GetOrAddPartsEtl(item->m_pModel->GetOctaveManager(), kind);
    return SplitTargetAbsorption(item, parts, kind) && SplitSourceAbsorption(item, parts, kind)
        && SplitInsulation(item, parts, kind);
}

// Source-side counterpart of SplitTargetAbsorption. The level is averaged over the source
// cavities, while the layer split works on the input cavities. Kind 2 writes the level and no
// split.
bool CEtlCalcAc::SplitSourceAbsorption(CEtlCalcSystemAc* item, CZoFunc* parts, int kind)
{
    CZoFunc* b = item->GetOrAddFunc(Text(EtlText::AbsorptionSource), EtlType::AbsorptionSource, parts);
    CZoArray<int> sources, inputs;
    item->GetSourceCavities(sources);
    item->GetInputCavities(inputs);
    EtlSpectrum eta;
    if (kind == 2) {
        item->GetCavityTdlfAverage(eta, sources, true, true);
        CEtlCalcSystem::SetAbsorptionLevel(eta, b);
        return true;
    }
    // The split needs the level without experimental data, because UpdateModelData measures its
    // variants with the same flags; otherwise the differences would mix two kinds of level.
    item->GetCavityTdlfAverage(eta, sources, false, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, b);
    if (!SplitAbsorption(b, item, item->GetCavityLayerParts(), inputs))
        return false;
    // Now the level with experimental data replaces the one the split was made on, and
    // FixCavityItself makes the children add up to it again.
    item->GetCavityTdlfAverage(eta, sources, true, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, b);
    FixCavityItself(b);
    return true;
}

// Solves the base project unedited, then splits the result. Unlike SplitInsulationParts it treats
// every missing total, the panel included, as a failure. Kind 2 stops after the insulation itself.
bool CEtlCalcAc::SplitInsulation(CEtlCalcSystemAc* item, CZoFunc* parts, int kind)
{
    CZoFunc* insulation = item->GetOrAddFunc(Text(EtlText::Insulation), EtlType::Insulation, parts);
    CZoArray<int> sources;
    item->GetSourceCavities(sources);
    std::unique_ptr<IEtlSolveResult> result = item->SolveInputs(sources);
    if (!result)
        return false;
    EtlSpectrum targetTdlf, sourceTdlf;
    // The same flags as in SolveInsulationVariant, so that the unedited insulation and its
    // variants can be subtracted from each other.
    item->GetTdlf(targetTdlf, item->m_targetName, false, true);
    item->GetCavityTdlfAverage(sourceTdlf, sources, false, true);
    item->CalcInsulation(*result, targetTdlf, sources, sourceTdlf, insulation);
    if (kind == 2)
        return true;
    CZoFunc* panel = CalcPanelEtl(insulation, item, kind);
    if (!panel)
        return false;
    CZoFunc* leak = CalcLeakEtl(insulation, item, kind);
    if (!leak || !CalcSoundProofEtl(insulation, leak, item, kind))
        return false;
    return CalcDampingEtl(insulation, panel, item, kind) != nullptr;
}

bool CEtlCalcAc::CalcPartsEtl(CEtlCalcSystem* base)
{
    auto* item = static_cast<CEtlCalcSystemAc*>(base);
    CZoFunc* parts = item->m_pSystem->GetPartsEtl(0);
    CZoFunc* target = CopyL2Item(parts, item, Text(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget);
    CZoFunc* insulation = CopyL2Item(parts, item, Text(EtlText::Insulation), EtlType::Insulation);
    CZoFunc* source = CopyL2Item(parts, item, Text(EtlText::AbsorptionSource), EtlType::AbsorptionSource);
    item->LoadPartsData(false);
    // Source type 2 takes its insulation split from the base here and leaves the absorption to
    // CalcCorrections, so no variant is solved on this path.
    if (item->m_pModel->GetSourceType() == 2)
        return SplitInsulationFromBase(insulation, item);
    CZoArray<int> inputs;
    item->GetInputCavities(inputs);
    if (!SplitAbsorption(target, item, item->GetLayerParts(), One(item->GetTargetCavityIndex())))
        return false;
    if (!SplitAbsorption(source, item, item->GetCavityLayerParts(), inputs))
        return false;
    return SplitInsulationParts(insulation, item, 1);
}

bool CEtlCalcAc::SplitInsulationParts(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind)
{
    // A panel that could not be evaluated does not stop the split, but without its values the
    // damping split is not made.
    CZoFunc* panel = CalcPanelEtl(insulation, item, kind);
    CZoFunc* leak = CalcLeakEtl(insulation, item, kind);
    if (!leak)
        return false;
    // The result is not checked: a sound-proofing split that cannot be made leaves the panel, leak
    // and damping splits in place.
    CalcSoundProofEtl(insulation, leak, item, kind);
    if (panel)
        CalcDampingEtl(insulation, panel, item, kind);
    return true;
}

// Brings the absorption splits into line with their L2 levels: source type 2 takes the base's
// split with the differences added, the others have the cavity's own share adjusted.
void CEtlCalcAc::CalcCorrections(CEtlCalcSystem* base)
{
    auto* item = static_cast<CEtlCalcSystemAc*>(base);
    CZoFunc* parts = ResetPartsEtl(item, false);
    CZoFunc* target = CopyL2Item(parts, item, Text(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget);
    CZoFunc* source = CopyL2Item(parts, item, Text(EtlText::AbsorptionSource), EtlType::AbsorptionSource);
    if (item->m_pModel->GetSourceType() == 2) {
        CorrectAbsorptionFromBase(target, item);
        CorrectAbsorptionFromBase(source, item);
    } else {
        FixCavityItself(target);
        FixCavityItself(source);
    }
}

// ---------------------------------------------------------------- variants

CZoFunc* CEtlCalcAc::InsulationVariant(CEtlCalcSystemAc* item, bool reuse, CZoFunc* parent, const QString& name,
                                       int type, const std::function<void(IEtlModelProject&)>& edit, bool keep)
{
    return Variant(item, reuse, parent, name, type, edit,
                   [&](IEtlModelProject& p, CZoFunc* f) { return SolveInsulationVariant(p, item, f); }, keep);
}

// Evaluates one variant after its edits were made in the project. The edits are pushed into the
// data sets first, as the solve would not see them otherwise. The target name is reset on both
// ways out, so a failed solve leaves no changed name for the next variant.
bool CEtlCalcAc::SolveInsulationVariant(IEtlModelProject& project, CEtlCalcSystemAc* item, CZoFunc* func)
{
    project.UpdateModelData();
    item->IsolateSystem();
    CZoArray<int> sources;
    item->GetSourceCavities(sources);
    std::unique_ptr<IEtlSolveResult> result = item->SolveInputs(sources);
    if (!result) {
        item->ResetTargetName();
        return false;
    }
    EtlSpectrum targetTdlf, sourceTdlf;
    item->GetTdlf(targetTdlf, item->m_targetName, false, true);
    item->GetCavityTdlfAverage(sourceTdlf, sources, false, true);
    item->CalcInsulation(*result, targetTdlf, sources, sourceTdlf, func);
    item->ResetTargetName();
    return true;
}

void CEtlCalcAc::UpdateModelData(IEtlModelProject& project, CEtlCalcSystem* base, CZoFunc* func,
                                 const CZoArray<int>& cavities)
{
    auto* item = static_cast<CEtlCalcSystemAc*>(base);
    project.UpdateModelData();
    item->IsolateSystem();
    EtlSpectrum eta;
    item->GetCavityTdlfAverage(eta, cavities, false, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, func);
    item->ResetTargetName();
}

// Sets f to x * ((p - q) - f), band by band, up to the shortest of the three. With p the
// insulation and q the leak total, p - q is the insulation without leaks. For p = 40, q = -6 and f
// = 34, x = 1 gives 12, what the removed layers contributed. A missing function leaves f
// untouched.
void CEtlCalcAc::ApplyDifference(CZoFunc* f, const CZoFunc* p, const CZoFunc* q, double x)
{
    if (!f || !p || !q)
        return;
    for (int i = 0; i < f->GetDataCount() && i < p->GetDataCount() && i < q->GetDataCount(); ++i)
        f->DataValue(i) = x * ((p->DataValue(i) - q->DataValue(i)) - f->DataValue(i));
}

// The panel's share is the insulation of the stripped variant itself, not a difference. The
// function is kept even when the evaluation fails, but null is then returned, so callers must not
// use its values.
CZoFunc* CEtlCalcAc::CalcPanelEtl(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    return InsulationVariant(item, kind != 0, insulation, Text(EtlText::Panel), EtlType::Panel,
                   [&](IEtlModelProject& p) { item->StripPanels(p); }, true);
}

CZoFunc* CEtlCalcAc::CalcLeakEtl(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    CZoFunc* total = nullptr;
    if (item->GetLeakParts().GetSize() == 0) {
        // Nothing leaks: the function is there with nothing in it, so the splits add up.
        total = item->GetOrAddFunc(Text(EtlText::LeakTotal), EtlType::LeakTotal, insulation);
    } else {
        total = InsulationVariant(item, kind != 0, insulation, Text(EtlText::LeakTotal), EtlType::LeakTotal,
                        [&](IEtlModelProject& p) { item->RemoveAllLeaks(p); }, true);
        if (!total)
            return nullptr;
        // Until here the function holds the insulation with all leaks removed; it becomes the loss
        // through them. An insulation of 40 that would be 46 without leaks gives -6.
        Subtract(total, insulation, total);
    }
    if (StepAndCheckCancel(item))
        return nullptr;
    if (RequestedLevel(item->m_pModel) <= 3)
        return total;
    const TagEtlPartsList& leaks = item->GetLeakParts();
    for (int i = 0; i < leaks.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return nullptr;
        const TAG_ETLPARTS& part = *leaks.GetAt(i);
        // The factor -1 turns the difference round, giving the variant with this one leak minus
        // the insulation without any. With 40, a total of -6 and a variant of 43 the part is -3. A
        // variant that fails is removed and the loop goes on.
        if (CZoFunc* f = InsulationVariant(item, true, total, part.strText2, EtlType::LeakPart,
                                 [&](IEtlModelProject& p) { item->KeepOnlyLeak(p, part); }, false))
            ApplyDifference(f, insulation, total, -1.0);
    }
    return StepAndCheckCancel(item) ? nullptr : total;
}

// Builds a tree: the total, below it the target and source sides, and below each side its layer
// parts. Each variant also removes all leaks, because it is compared with insulation - leakTotal,
// which has none; leakTotal must therefore be final before this is called.
CZoFunc* CEtlCalcAc::CalcSoundProofEtl(CZoFunc* insulation, CZoFunc* leakTotal, CEtlCalcSystemAc* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    CZoFunc* total = InsulationVariant(item, kind != 0, insulation, Text(EtlText::SoundProofTotal), EtlType::SoundProofTotal,
                             [&](IEtlModelProject& p) {
                                 item->RemoveAllLeaks(p);
                                 item->StripPanelLayers(p);
                             },
                             false);
    if (!total)
        return nullptr;
    ApplyDifference(total, insulation, leakTotal, 1.0);
    if (StepAndCheckCancel(item))
        return nullptr;
    // The sides and their layers are made from level 4 on; level 3 ends with the total.
    if (RequestedLevel(item->m_pModel) < 4)
        return total;
    struct Side {
        CZoArray<int> cavities;
        const char* name;
        int type;
    };
    Side sides[2] = {{{}, EtlText::SoundProofTarget, EtlType::SoundProofTarget},
                     {{}, EtlText::SoundProofSource, EtlType::SoundProofSource}};
    item->GetReceiverCavities(sides[0].cavities);
    item->GetInputCavities(sides[1].cavities);
    for (const Side& side : sides) {
        CZoFunc* f = InsulationVariant(item, true, total, Text(side.name), side.type,
                             [&](IEtlModelProject& p) {
                                 item->RemoveAllLeaks(p);
                                 item->StripCavityFaces(p, side.cavities, false, true);
                             },
                             false);
        if (f)
            ApplyDifference(f, insulation, leakTotal, 1.0);
        // A side that could not be evaluated gets no layer parts, and the other side is still
        // tried.
        if (f && !StepAndCheckCancel(item)) {
            const TagEtlPartsList& layers = item->GetLayerParts();
            for (int i = 0; i < layers.GetSize(); ++i) {
                // This leaves the layer loop alone; the check at the end of the side then returns
                // null.
                if (IsAbortRequested(item))
                    break;
                const TAG_ETLPARTS& part = *layers.GetAt(i);
                // A layer part that does not lie on this side's cavities would give a variant
                // without any change, so it gets no function here.
                if (!IsPartOnCavities(item, part, side.cavities))
                    continue;
                CZoFunc* g = InsulationVariant(item, true, f, part.strText2, EtlType::LayerPart,
                                     [&](IEtlModelProject& p) {
                                         item->RemoveAllLeaks(p);
                                         CZoArray<int> touched;
                                         item->RemovePartLayers(p, part, side.cavities, touched);
                                     },
                                     false);
                if (g)
                    ApplyDifference(g, insulation, leakTotal, 1.0);
            }
        }
        if (StepAndCheckCancel(item))
            return nullptr;
    }
    return total;
}

// The damping total is the panel with its damping less the bare panel: 34 and 30 give 4. A part is
// found by removing its damping alone: if 32.5 remains of the 34, the part contributes 1.5.
CZoFunc* CEtlCalcAc::CalcDampingEtl(CZoFunc* insulation, CZoFunc* panel, CEtlCalcSystemAc* item, int kind)
{
    if (IsAbortRequested(item))
        return nullptr;
    const COctaveManager* bands = item->m_pModel->GetOctaveManager();
    CZoFunc* panelDamping = MakePanelDampingFunc(insulation, item->m_pSystem, bands);
    CZoFunc* total = item->GetOrAddFunc(Text(EtlText::DampingTotal), EtlType::DampingTotal, insulation);
    Subtract(total, panelDamping, panel);
    if (StepAndCheckCancel(item))
        return nullptr;
    if (RequestedLevel(item->m_pModel) <= 3)
        return total;
    const TagEtlPartsList& damping = item->GetDampingParts();
    for (int i = 0; i < damping.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return nullptr;
        const TAG_ETLPARTS& part = *damping.GetAt(i);
        // Parts of a kept group get no function of their own; their share stays within the total.
        if (item->m_keptGroups.GetIndex(part.strText1) >= 0)
            continue;
        CZoFunc* f = InsulationVariant(item, true, total, part.strText2, EtlType::DampingPart,
                             [&](IEtlModelProject& p) {
                                 item->RemoveAllLeaks(p);
                                 CZoArray<int> touched;
                                 item->RemovePartDamping(p, part, touched);
                                 // Leaks and panel layers are removed as well, so that the variant
                                 // differs from panelDamping by this part's damping and by nothing
                                 // else.
                                 item->StripPanelLayers(p);
                             },
                             false);
        if (f)
            Subtract(f, panelDamping, f);
    }
    return StepAndCheckCancel(item) ? nullptr : total;
}

// ---------------------------------------------------------------- source type 2

bool CEtlCalcAc::SplitInsulationFromBase(CZoFunc* insulation, CEtlCalcSystemAc* item)
{
    CZoFunc* base = FindFuncOfType(EtlType::Insulation, item->m_pSystem->GetPartsEtl(1));
    CZoFunc* panel = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::Panel)) : nullptr;
    CZoFunc* damping = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::DampingTotal)) : nullptr;
    CZoFunc* sound = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::SoundProofTotal)) : nullptr;
    CZoFunc* leak = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::LeakTotal)) : nullptr;
    if (!panel || !damping || !sound || !leak)
        return false;
    EtlSpectrum d1, d2;
    CarryOverDeltas(item, EtlType::Insulation, d1, d2);
    const EtlSpectrum none;
    // The two deltas go to different parts: the second to the panel, the first to the sound
    // proofing. Damping and leaks are copied unchanged. A base panel of 30 with a second delta of
    // 1.5 becomes 31.5.
    SetPlus(item->GetOrAddFunc(Text(EtlText::Panel), EtlType::Panel, insulation), panel, d2);
    SetPlus(item->GetOrAddFunc(Text(EtlText::DampingTotal), EtlType::DampingTotal, insulation), damping, none);
    SetPlus(item->GetOrAddFunc(Text(EtlText::SoundProofTotal), EtlType::SoundProofTotal, insulation), sound, d1);
    SetPlus(item->GetOrAddFunc(Text(EtlText::LeakTotal), EtlType::LeakTotal, insulation), leak, none);
    return true;
}

// ---------------------------------------------------------------- middle targets

bool CEtlCalcAc::RunMiddleTarget(CEtlCalcSystemAc* item)
{
    item->StartRevo();
    item->CalcMiddleTarget();
    if (item->m_pModel->GetMiddleTargetLevel() < 2)
        return true;
    CZoFunc* group = item->m_pSystem->GetMiddleTargetEtls();
    item->LoadPartsData(false);
    // A split that cannot be made leaves the item's L2 functions as they are.
    if (item->m_middleMode == 1)
        SplitFinalMiddleTarget(item, group);
    else
        SplitMiddleTarget(item, group);
    return true;
}

bool CEtlCalcAc::SplitMiddleTarget(CEtlCalcSystemAc* item, CZoFunc* group)
{
    CZoFunc* middle = FindFuncByName(item->GetMiddleTargetName(), group);
    if (!middle)
        return false;
    // The first part that cannot be split ends the chain, so later ones stay without children; the
    // caller still counts the item as done.
    return SplitMiddleTargetAbsorption(item, middle)
        && SplitMiddleTargetInsulation(item, middle, EtlType::InsulationFromSource, 2)
        && SplitMiddleTargetInsulation(item, middle, EtlType::InsulationToTarget, 3);
}

bool CEtlCalcAc::SplitMiddleTargetAbsorption(CEtlCalcSystemAc* item, CZoFunc* middle)
{
    CZoFunc* a = DynamicDowncast<CZoFunc>(middle->FindOneChild(EtlType::AbsorptionTarget));
    if (!a)
        return false;
    // An existing sound-proofing total marks the split as already made, and it is not made twice.
    if (a->FindOneChild(EtlType::SoundProofTotal))
        return true;
    return SplitAbsorption(a, item, item->GetLayerParts(), One(item->m_middleTarget));
}

bool CEtlCalcAc::SplitMiddleTargetInsulation(CEtlCalcSystemAc* item, CZoFunc* middle, int type, int mode)
{
    CZoFunc* x = DynamicDowncast<CZoFunc>(middle->FindOneChild(type));
    if (!x)
        return false;
    if (x->FindOneChild(EtlType::SoundProofTotal))
        return true;
    // SplitInsulationParts takes no mode, so the item carries it: 2 for the insulation from the
    // source, 3 for that to the target.
    item->m_middleMode = mode;
    if (!SplitInsulationParts(x, item, 1))
        return false; // the mode stays: the item ends here
    item->m_middleMode = 0;
    return true;
}

// Splits the direct insulation of the final item. False means that there was no such function; a
// split that fails is not reported.
bool CEtlCalcAc::SplitFinalMiddleTarget(CEtlCalcSystemAc* item, CZoFunc* group)
{
    CZoFunc* x = group ? DynamicDowncast<CZoFunc>(group->FindOneChild(EtlType::Direct)) : nullptr;
    if (!x)
        return false;
    if (x->FindOneChild(EtlType::SoundProofTotal))
        return true;
    SplitInsulationParts(x, item, 1);
    return true;
}
