#include "etl/CEtlCalcCommand.h"

#include "etl/CEtlCalcAc.h"
#include "etl/CEtlCalcSt.h"
#include "etl/CEtlWorkEstimate.h"

#include "automation/CProjectManager.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

/// Shows the progress to a monitor and turns its cancel request into the window's Cancel; a
/// window that was showing the progress goes on showing it.
class CMonitorSink : public IProgressSink {
public:
    CMonitorSink(CProgressState& state, IEtlCalcMonitor& monitor, std::unique_ptr<IProgressSink> window)
        : m_state(state), m_monitor(monitor), m_window(std::move(window))
    {
    }
    void ShowState(const CProgressState& state) override
    {
        if (m_window)
            m_window->ShowState(state);
        m_monitor.OnProgress(state);
    }
    void EnableCancel(bool enable) override
    {
        if (m_window)
            m_window->EnableCancel(enable);
    }
    void PumpMessages() override
    {
        if (m_window)
            m_window->PumpMessages();
        m_monitor.PumpEvents();
        if (!m_cancelled && m_monitor.IsCancelRequested()) {
            m_cancelled = true;
            m_state.OnCancel();
        }
    }
    std::unique_ptr<IProgressSink> TakeWindow() { return std::move(m_window); }

private:
    CProgressState& m_state;
    IEtlCalcMonitor& m_monitor;
    std::unique_ptr<IProgressSink> m_window;
    bool m_cancelled = false;
};

/// One line per model ticked for the calculation that cannot take part, with the reason.
/// The target model (0) holds target values and usually no project of its own: it is named only
/// when `withTarget`.
QStringList LeftOutModels(const CHarloProject& project, bool withTarget)
{
    QStringList lines;
    for (int i = withTarget ? 0 : 1; i < project.GetModelCount(); ++i) {
        const CHarloModelData* model = project.GetModel(i);
        if (!model || !model->GetCalcCheck())
            continue;
        // The same test as the list of models the engines calculate.
        const CRevoProject* link = model->GetLink();
        QString why;
        if (!link)
            why = QStringLiteral("it has no model-program project");
        else if (link->GetInputPowerFileCount() == 0)
            why = link->GetProjectFile().isEmpty() ? QStringLiteral("it has no model-program project")
                                                   : QStringLiteral("it has no input power");
        if (!why.isEmpty())
            lines << QStringLiteral("Model \"%1\" is left out of the calculation: %2.").arg(model->GetName(), why);
    }
    return lines;
}

/// The level dialog's choice applied to every model the calculation takes.
void ApplyLevels(CHarloProject& project, const CEtlCalcRequest& request)
{
    CZoArray<int> models;
    GetEtlCalcModelIndices(&project, models);
    for (int i : models) {
        CHarloModelData* model = project.GetModel(i);
        if (request.level >= 2)
            model->SetCalcLevelLimit(std::min(request.level, 5));
        if (request.kind == kHarloKindAcoustic && request.middleTargetLevel >= 0)
            model->SetMiddleTargetLevel(std::min(request.middleTargetLevel, 2));
    }
}

/// Whether an acoustic run of `request` takes a model to level 5.
bool RequestsLevel5(const CHarloProject& project, const CEtlCalcRequest& request)
{
    if (request.kind == kHarloKindStructural)
        return false;
    CZoArray<int> models;
    GetEtlCalcModelIndices(&project, models);
    for (int i : models) {
        const int level = request.level >= 2 ? request.level : project.GetModel(i)->GetCalcLevelLimit();
        if (level >= 5)
            return true;
    }
    return false;
}

/// Whether a SYSTEM of the model that the analysis takes (enabled, on the target) is below level 5.
bool LacksLevel5(const CHarloModelData& model)
{
    const CHarloSystemGroup* group = model.GetSystemGroup(kHarloKindAcoustic);
    for (int j = 0; group && j < group->GetSystemCount(); ++j) {
        const CHarloSystem* system = group->GetSystem(j);
        if (system && system->IsEnabled() && model.IsSystemIndexOnTarget(j, kHarloKindAcoustic)
            && system->GetCalculatedLevel() < 5)
            return true;
    }
    return false;
}

/// Saves the design project in place when it is a program's document with a file; a caller
/// without one (a script's project) writes the file itself. False when the save failed.
bool SaveProject()
{
    auto* doc = dynamic_cast<CHarloDoc*>(GetCurrentHarloDocument());
    if (!doc || doc->GetPathName().isEmpty())
        return true;
    return doc->AutoSave();
}

struct Registrar {
    Registrar() { CEtlCalcCommand::InstallHooks(); }
} g_registrar;

} // namespace

namespace {

CEtlCalcCommand::AcousticAnalysis& AcousticAnalysisHook()
{
    static CEtlCalcCommand::AcousticAnalysis hook;
    return hook;
}

} // namespace

void CEtlCalcCommand::SetAcousticAnalysis(AcousticAnalysis analysis)
{
    AcousticAnalysisHook() = std::move(analysis);
}

bool CEtlCalcCommand::HasAcousticAnalysis()
{
    return bool(AcousticAnalysisHook());
}

void CEtlCalcCommand::InstallHooks()
{
    CProjectManager::SetPartsLoader([](int, CHarloModelData& model, CHarloSystem& system, int, bool force) {
        CEtlCalcSystem item(&model, &system, 0);
        return item.LoadPartsData(force);
    });
}

CEtlCalcOutcome CEtlCalcCommand::Run(const CEtlCalcRequest& request, IEtlCalcMonitor* monitor)
{
    CEtlCalcOutcome outcome;
    // Until the engine has run, nothing is committed.
    outcome.unchanged = true;
    CHarloProject* project = GetCurrentHarloProject();
    if (!project) {
        outcome.message = QStringLiteral("No design project is open.");
        return outcome;
    }
    // The results go into the project's file: a file another program holds is not calculated.
    if (auto* doc = dynamic_cast<CHarloDoc*>(GetCurrentHarloDocument())) {
        if (const QString why = doc->WriteRefusal(); !why.isEmpty()) {
            outcome.message = why;
            HarloUser().ShowMessage(why);
            return outcome;
        }
    }
    CZoArray<int> targets = request.targets;
    CZoArray<int> sources = request.sources;
    if (targets.GetSize() == 0) {
        targets.Add(project->GetTargetModel());
        sources.RemoveAll();
        sources.Add(project->GetCurrentSource());
    }
    if (request.kind == kHarloKindAcoustic && project->GetTargetModel() < 0 && request.targets.GetSize() == 0) {
        outcome.message = kNoTarget;
        HarloUser().ShowMessage(outcome.message);
        return outcome;
    }
    // Every ticked model takes part or is named with the reason; with none left nothing runs,
    // and that is no success.
    CZoArray<int> taking;
    GetEtlCalcModelIndices(project, taking);
    if (taking.GetSize() == 0) {
        outcome.message = kNothingToCalculate;
        outcome.failures = LeftOutModels(*project, true);
        return outcome;
    }
    outcome.leftOut = LeftOutModels(*project, false);
    // Level 5 is level 4 and the analysis after it: without the analysis the SYSTEMs would
    // stay at level 4 behind a "complete".
    if (!HasAcousticAnalysis() && RequestsLevel5(*project, request)) {
        outcome.message = kNoLevel5;
        return outcome;
    }
    // The level choice belongs to the command: one cancelled before it kept anything gives the
    // models theirs back.
    std::vector<int> middleLevels;
    for (int i = 0; i < project->GetModelCount(); ++i)
        middleLevels.push_back(project->GetModel(i)->GetMiddleTargetLevel());
    std::vector<bool> hadMiddleLevel;
    for (int i = 0; i < project->GetModelCount(); ++i)
        hadMiddleLevel.push_back(project->GetModel(i)->GetZoStdDataList().Find(HarloKey::MiddleTargetLevel) >= 0);
    ApplyLevels(*project, request);

    CProgressDlgScope progressScope;
    CProgressState* progress = progressScope.Get();
    CMonitorSink* monitorSink = nullptr;
    if (monitor) {
        auto sink = std::make_unique<CMonitorSink>(*progress, *monitor, progress->DetachSink());
        monitorSink = sink.get();
        progress->AttachSink(std::move(sink));
    }
    // However the run ends, a failure thrown included: the window this call opened closes, and
    // one the caller opened gets its own share and sink back (the monitor ends with this call).
    const bool hadShare = progress->HasShare();
    const double shareFrom = hadShare ? progress->GetShareFrom() : 0.0;
    const double shareTo = hadShare ? progress->GetShareTo() : 1.0;
    bool progressEnded = false;
    const auto endProgress = [&] {
        if (std::exchange(progressEnded, true))
            return;
        if (progressScope.Owns()) {
            progressScope.Close();
            return;
        }
        if (hadShare)
            progress->SetShare(shareFrom, shareTo);
        else
            progress->ClearShare();
        if (monitorSink && progress->GetSink() == monitorSink) {
            auto sink = progress->DetachSink();
            progress->AttachSink(monitorSink->TakeWindow());
        }
    };
    const auto endProgressAnyway = qScopeGuard(endProgress);
    // One bar over the whole command: the engine fills its share, the level-5 analysis after
    // it the rest, each by its estimated length.
    const bool withAnalysis = request.kind != kHarloKindStructural && AcousticAnalysisHook();
    double engineShare = 1.0;
    if (withAnalysis) {
        const CEtlWorkEstimate estimate =
            CEtlWorkEstimate::Count(*project, request.kind, targets, CEtlWorkEstimate::CurrentPlans(*project),
                                    request.recalculate, request.threads);
        const double all = estimate.engineSeconds + estimate.analysisSeconds;
        if (all > 0.0)
            engineShare = std::clamp(estimate.engineSeconds / all, 0.05, 1.0);
    }
    const double shareSplit = shareFrom + engineShare * (shareTo - shareFrom);
    progress->SetShare(shareFrom, shareSplit);
    bool ok = false;
    bool cancelled = false;
    {
        std::unique_ptr<CEtlCalc> engine;
        if (request.kind == kHarloKindStructural) {
            auto st = std::make_unique<CEtlCalcSt>();
            st->SetMaxThreads(request.threads);
            st->SetRecalculate(request.recalculate);
            st->SetWorkDocuments(request.documents);
            ok = st->Calculate(targets);
            engine = std::move(st);
        } else {
            auto ac = std::make_unique<CEtlCalcAc>();
            ac->SetMaxThreads(request.threads);
            ac->SetRecalculate(request.recalculate);
            ac->SetWorkDocuments(request.documents);
            ok = ac->Calculate(targets, sources);
            engine = std::move(ac);
        }
        cancelled = engine->WasCancelled();
        // A cancelled engine commits nothing; a failed one what succeeded, which may be nothing.
        outcome.unchanged = cancelled || !engine->HasCommitted();
        outcome.failures = engine->GetFailures();
        outcome.messages = engine->GetMessages();
        outcome.items = engine->GetItemCount();
    }
    if (ok && !cancelled && withAnalysis) {
        // The analysis's share starts where the engine's ended, also before it sets its range.
        progress->SetShare(shareSplit, shareTo);
        SetProgressRange(progress, 0, 1, 1);
        ok = AcousticAnalysisHook()(outcome);
        cancelled = outcome.cancelled;
        if (outcome.analysed > 0)
            outcome.unchanged = false;
    } else if (!cancelled && request.kind != kHarloKindStructural && AcousticAnalysisHook()) {
        // The analysis follows only a whole run: a model whose SYSTEMs it had to raise to level
        // 5 is told it did not run; one at level 5 already asked for nothing.
        for (int i : taking) {
            const CHarloModelData* model = project->GetModel(i);
            if (CEtlCalc::RequestedLevel(model) >= 5 && LacksLevel5(*model))
                outcome.failures << QStringLiteral("Model [%1]: the TL/IL/absorption analysis of level 5 was skipped, "
                                                   "since not every SYSTEM above was calculated.")
                                        .arg(model->GetName());
        }
    }
    // A finished command leaves the whole bar full.
    if (ok && !cancelled)
        progress->Complete();
    endProgress();
    // A Cancel that kept the ETLs keeps the choice they were calculated with.
    if (cancelled && outcome.unchanged) {
        for (int i = 0; i < project->GetModelCount() && i < int(middleLevels.size()); ++i) {
            CHarloModelData* model = project->GetModel(i);
            if (hadMiddleLevel[size_t(i)])
                model->SetMiddleTargetLevel(middleLevels[size_t(i)]);
            else
                RemoveStdData(model, HarloKey::MiddleTargetLevel);
        }
    }
    // What a run committed is kept, whatever ended it: the engine saved its ETLs, and the
    // analysis commits each SYSTEM as it finishes, so the project is saved again, also when only
    // some of them reached level 5 before a failure or a Cancel.
    bool saved = true;
    if (outcome.analysed > 0 && !SaveProject()) {
        ok = false;
        saved = false;
        outcome.failures << QStringLiteral("The design project could not be saved.");
    }
    outcome.ok = ok && !cancelled;
    outcome.cancelled = cancelled;
    // A run the user stopped did not fail: the last message says so, and what it left.
    outcome.message = outcome.ok ? CHarloDoc::kProcessComplete
                      : cancelled && saved ? (outcome.unchanged ? kProcessCancelled : kAnalysisCancelled)
                                           : CHarloDoc::kProcessFailed;
    return outcome;
}
