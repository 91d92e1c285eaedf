#include "etl/CEtlWorkEstimate.h"

#include "etl/CEtlCalc.h"

#include "automation/CNameMapping.h"
#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <thread>

namespace {

/// Middle-target items of one SYSTEM: one per cavity of the SYSTEM other than the target, and
/// the last one toward the target (as the acoustic engine lists them).
int MiddleTargetItems(const CHarloModelData* model, const CHarloSystem* system)
{
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, false);
    const QString target = model->GetTargetCavityName();
    int count = 1;
    for (int c : cavities) {
        const TAG_SUBSYSTEM* s = model->GetSubsystemList(2).GetAt(c);
        if (s && IsCavityName(s->strName) && s->strName != target)
            ++count;
    }
    return count;
}

/// Whether an acoustic SYSTEM joins the model's cavity `cavity` (an unknown cavity, -1, counts:
/// the estimate errs toward the longer run).
bool IsOnCavity(const CHarloModelData* model, const CHarloSystem* system, int cavity)
{
    if (cavity < 0)
        return true;
    for (int panel : system->GetPanels()) {
        if (model->IsPartsGroupOnCavity(panel, cavity, 2, 2))
            return true;
    }
    return false;
}

/// The model's cavity for the default model's target cavity, as the engine maps it when it
/// sets the pair; by name where the mapping has none yet.
int TargetOf(const CHarloProject& project, int model, int target)
{
    const CHarloModelData* def = project.GetModel(CNameMapping::kDefaultModel);
    const TAG_SUBSYSTEM* cavity = def ? def->GetSubsystemList(2).GetAt(target) : nullptr;
    const CHarloModelData* m = project.GetModel(model);
    if (!cavity || !m)
        return -1;
    if (model == CNameMapping::kDefaultModel)
        return target;
    QString mapped;
    if (project.MapName(mapped, model, CNameMapping::kTargetCavities, cavity->strName)) {
        const int index = m->FindSubsystem(mapped, 2);
        if (index >= 0)
            return index;
    }
    return m->FindSubsystem(cavity->strName, 2);
}

} // namespace

CEtlWorkEstimate CEtlWorkEstimate::Count(const CHarloProject& project, int kind, const CZoArray<int>& targets,
                                         const std::vector<CEtlModelPlan>& plans, bool recalculate, int threads)
{
    CEtlWorkEstimate estimate;
    const bool acoustic = kind != 1;
    CZoArray<int> pairs = targets;
    if (pairs.GetSize() == 0)
        pairs.Add(project.GetTargetModel());
    double itemSeconds = 0.0;
    double modelSeconds = 0.0;
    double analysisSeconds = 0.0;
    double engineItemSeconds = 0.0;
    for (const CEtlModelPlan& plan : plans) {
        CHarloModelData* model = project.GetModel(plan.model);
        CHarloSystemGroup* group = model ? model->GetSystemGroup(acoustic ? 2 : 1) : nullptr;
        if (!group)
            continue;
        const int level = std::clamp(acoustic ? plan.level : std::min(plan.level, 4), 2, 5);
        // Each model is solved over its own bands.
        const COctaveManager* freqs = model->GetOctaveManager();
        const int bands = freqs ? freqs->GetFreqCount() : 0;
        estimate.bands = std::max(estimate.bands, bands);
        const double bandScale = double(std::max(bands, 1)) / kReferenceBands;
        for (int target : pairs) {
            const int cavity = acoustic ? TargetOf(project, plan.model, target) : -1;
            int items = 0;
            int systems = 0; // SYSTEM items, without middle targets
            for (int j = 0; j < group->GetSystemCount(); ++j) {
                CHarloSystem* system = group->GetSystem(j);
                if (!system->IsEnabled() || (acoustic && !IsOnCavity(model, system, cavity)))
                    continue;
                if (plan.redo || !CEtlCalc::IsResultComplete(model, system, level, recalculate)) {
                    ++items;
                    ++systems;
                }
                if (acoustic && plan.middleTargetLevel >= 1)
                    items += MiddleTargetItems(model, system);
            }
            if (items == 0)
                continue;
            if (acoustic && level == 5)
                analysisSeconds += systems * (kItemSeconds[3] - kItemSeconds[2]) * bandScale;
            engineItemSeconds += systems * kItemSeconds[std::min(level, 4) - 2] * bandScale;
            estimate.items += items;
            estimate.models += 1;
            itemSeconds += items * kItemSeconds[level - 2] * bandScale;
            modelSeconds += kModelSeconds * bandScale;
        }
    }
    // Items run side by side on the workers; measured, each further worker adds about half
    // of one (the model programs share the session bus and the machine).
    int workers = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::clamp(workers, 1, std::max(estimate.items, 1));
    const double parallel = 1.0 + 0.5 * (workers - 1);
    estimate.seconds = itemSeconds / parallel + modelSeconds;
    estimate.engineSeconds = engineItemSeconds / parallel + modelSeconds;
    estimate.analysisSeconds = analysisSeconds;
    return estimate;
}

double CEtlWorkEstimate::ItemSeconds(int level, int bands, int parts, bool middleTarget)
{
    const double bandScale = double(std::max(bands, 1)) / kReferenceBands;
    level = std::clamp(level, 2, 5);
    if (middleTarget)
        return 0.1 * kItemSeconds[0] * bandScale;
    // Levels 2 and 3 solve a fixed set of variants; from level 4 on, the variants per part
    // come on top (kItemSeconds assumes kReferenceParts of them).
    if (level < 4)
        return kItemSeconds[level - 2] * bandScale;
    const double fixed = kItemSeconds[1];
    const double perPart = (kItemSeconds[level - 2] - fixed) / kReferenceParts;
    return (fixed + perPart * std::max(parts, 0)) * bandScale;
}

std::vector<CEtlModelPlan> CEtlWorkEstimate::CurrentPlans(const CHarloProject& project)
{
    std::vector<CEtlModelPlan> plans;
    CZoArray<int> models;
    GetEtlCalcModelIndices(&project, models);
    for (int index : models) {
        const CHarloModelData* model = project.GetModel(index);
        CEtlModelPlan plan;
        plan.model = index;
        plan.level = CEtlCalc::RequestedLevel(model);
        plan.middleTargetLevel = model->GetMiddleTargetLevel();
        plans.push_back(plan);
    }
    return plans;
}
