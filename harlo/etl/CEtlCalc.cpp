#include "etl/CEtlCalc.h"

#include "etl/CEtlAdmission.h"
#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlRevoStarter.h"
#include "etl/CEtlWorkDocuments.h"
#include "etl/CEtlWorkEstimate.h"
#include "etl/CEtlWorker.h"
#include "etl/EtlFuncTypes.h"

#include "automation/COleException.h"
#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <csignal>

namespace {

/// The text of an exception that ended a worker's step.
QString DescribeFailure(const std::exception& e)
{
    if (const auto* ole = dynamic_cast<const COleException*>(&e))
        return ole->m_strText.isEmpty() ? COleException::DescribeCode(ole->m_sc) : ole->m_strText;
    if (const auto* disp = dynamic_cast<const COleDispatchException*>(&e))
        return disp->m_strDescription;
    return QString::fromLocal8Bit(e.what());
}

/// A model program that ended under the item (killed, crashed): that item fails, the others go on.
bool IsProcessLost(const std::exception& e)
{
    const auto* ole = dynamic_cast<const COleException*>(&e);
    return ole && (ole->m_sc == RPC_E_SERVER_UNAVAILABLE || ole->m_sc == RPC_E_DISCONNECTED);
}

CEtlCalc::ItemStartedHook& ItemStarted()
{
    static CEtlCalc::ItemStartedHook hook;
    return hook;
}

CEtlCalc::WorkTimeHook& WorkTime()
{
    static CEtlCalc::WorkTimeHook hook;
    return hook;
}

/// Tells the work-time hook, if any, how long the scope's work took.
class WorkTimer {
public:
    WorkTimer(int kind, int pass, QString label)
        : m_kind(kind)
        , m_pass(pass)
        , m_label(std::move(label))
        , m_begin(std::chrono::steady_clock::now())
    {
    }
    ~WorkTimer()
    {
        if (const CEtlCalc::WorkTimeHook& hook = WorkTime())
            hook(m_kind, m_pass, m_label, m_begin, std::chrono::steady_clock::now());
    }
    WorkTimer(const WorkTimer&) = delete;
    WorkTimer& operator=(const WorkTimer&) = delete;

private:
    int m_kind;
    int m_pass;
    QString m_label;
    std::chrono::steady_clock::time_point m_begin;
};

} // namespace

void CEtlCalc::SetItemStartedHook(ItemStartedHook hook)
{
    ItemStarted() = std::move(hook);
}

void CEtlCalc::SetWorkTimeHook(WorkTimeHook hook)
{
    WorkTime() = std::move(hook);
}

void GetEtlCalcModelIndices(const CHarloProject* project, CZoArray<int>& out)
{
    out.RemoveAll();
    for (int i = 0; project && i < project->GetModelCount(); ++i) {
        const CHarloModelData* model = project->GetModel(i);
        const CRevoProject* link = model ? model->GetLink() : nullptr;
        if (model->GetCalcCheck() && link && link->GetInputPowerFileCount() > 0)
            out.Add(i);
    }
}

CEtlCalc::ModelRun::~ModelRun()
{
    // The worker goes before the driver it uses.
    worker.reset();
}

CEtlCalc::CEtlCalc(int kind)
    : m_pDoc(GetCurrentHarloDocument())
    , m_pProject(m_pDoc ? m_pDoc->GetProject() : nullptr)
    , m_kind(kind)
    , m_ownDocuments(std::make_unique<CEtlWorkDocuments>())
    , m_pDocuments(m_ownDocuments.get())
{
}

void CEtlCalc::SetWorkDocuments(CEtlWorkDocuments* documents)
{
    m_pDocuments = documents ? documents : m_ownDocuments.get();
}

CEtlCalc::~CEtlCalc()
{
    // Workers of an interrupted command still stop at their next check.
    m_control.Abort();
    m_items.RemoveAll();
    m_models.clear();
    m_doneItems.clear();
    m_doneModels.clear();
    if (m_ownsProgress && m_pProgress)
        CloseProgressDlg();
}

int CEtlCalc::Processors() const
{
    const int cpus = CEtlAdmission::ProcessorCount();
    return m_maxThreads > 0 ? m_maxThreads : cpus;
}

int CEtlCalc::ServerThreads() const
{
    // Items side by side each get their share of the cores: every model program running its
    // updates on all of them only makes them wait for each other.
    if (m_processors <= 1)
        return 0;
    return std::max(1, CEtlAdmission::ProcessorCount() / m_processors);
}

int CEtlCalc::RequestedLevel(const CHarloModelData* model)
{
    // The level dialog stores 2 to 5; an untouched model keeps its limit (6), which asks for
    // everything, that is level 5.
    const int level = model ? model->GetCalcLevelLimit() : 2;
    return std::clamp(level, 2, 5);
}

// ---------------------------------------------------------------- messages

QString CEtlCalc::LabelOf(const CEtlCalcSystem* item) const
{
    if (!item || !item->m_pModel)
        return QString();
    QString system = item->m_pTargetSystem ? item->m_pTargetSystem->GetName() : QString();
    if (const auto* ac = dynamic_cast<const CEtlCalcSystemAc*>(item)) {
        if (ac->m_middleMode == 1)
            system += QStringLiteral(" (Direct)");
        else if (ac->m_middleTarget >= 0)
            system += QStringLiteral(" (middle target %1)").arg(ac->GetMiddleTargetName());
    }
    return QStringLiteral("Model [%1], SYSTEM [%2]: ").arg(item->m_pModel->GetName(), system);
}

void CEtlCalc::AddFailure(const QString& text)
{
    std::lock_guard lock(m_messageMutex);
    m_failures.append(text);
}

void CEtlCalc::AddMessage(const QString& text)
{
    std::lock_guard lock(m_messageMutex);
    m_messages.append(text);
}

// ---------------------------------------------------------------- the run

void CEtlCalc::RetireRun()
{
    for (auto& item : m_items.TakeAll())
        m_doneItems.push_back(std::move(item));
    for (auto& run : m_models)
        m_doneModels.push_back(std::move(run));
    m_models.clear();
}

bool CEtlCalc::IsModelFailed(const CHarloModelData* model) const
{
    for (const auto& run : m_models) {
        if (run->model == model && run->failed.load())
            return true;
    }
    return false;
}

bool CEtlCalc::Run(const CZoArray<int>& models)
{
    const bool alone = !m_inCommand;
    if (alone) {
        m_control.Reset();
        m_failures.clear();
        m_messages.clear();
        m_itemCount = 0;
    }
    RetireRun();
    BuildSystemList(models);
    bool ok = true;
    if (m_items.GetSize() > 0) {
        if (!m_pProgress) {
            // A window someone else opened stays theirs to close.
            m_ownsProgress = GetProgressDlg() == nullptr;
            m_pProgress = OpenProgressDlg(nullptr);
        }
        if (alone)
            BeginTargets(1);
        BeginRunProgress(models);
        m_order = AdmissionOrder();
        m_itemsStartedInPass1 = false;
        // An item a source of whose SYSTEM gets no input power in its model would give an ETL
        // without that source's path: it is refused, by name, before any program starts, and
        // none is started for it.
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CEtlCalcSystem* item = m_items.GetAt(i);
            if (item->GetTargetCavityIndex() == -1)
                continue;
            if (const QString why = item->MissingInputReason(); !why.isEmpty()) {
                item->m_state.store(4);
                AddFailure(LabelOf(item) + why);
                FinishItemProgress(item);
            }
        }
        ok = CalcTargetSpls(models);
        if (ok) {
            m_lastLimit = -1;
            m_processors = Processors();
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CEtlCalcSystem* item = m_items.GetAt(i);
                if (item->HasRevoStarter() && !IsModelFailed(item->m_pModel)) {
                    // What pass 1 saved for the item is in the work copy of its model's document.
                    item->SetRevoDocument(m_pDocuments->WorkPathOf(item->GetRevoDocumentPath()));
                    item->OpenRevoDocumentAhead();
                }
            }
            try {
                for (int k = 0; k < int(m_order.size()); ++k) {
                    const int i = m_order[size_t(k)];
                    CEtlCalcSystem* item = m_items.GetAt(i);
                    if (item->m_state.load() == 4)
                        continue; // refused above, before any program started
                    // The items of a model without target SPLs cannot be right: they are left out.
                    if (IsModelFailed(item->m_pModel)) {
                        item->m_state.store(4);
                        AddFailure(LabelOf(item) + QStringLiteral("not calculated: the target SPLs of its model failed."));
                        FinishItemProgress(item);
                        continue;
                    }
                    ShowItemProgress(item->m_pTargetSystem->GetName(), item->m_pModel->GetName());
                    StartItemsAhead(k);
                    StartItemThread(i, k);
                }
                while (!WaitItemThreads()) {
                }
            } catch (const CEtlAbort&) {
                StopAll();
                ok = false;
            }
            if (!ok && !m_control.IsCancelled())
                NameItemsLeftOut();
        }
        // Programs started for items that never took them end here (every worker has ended).
        m_starting.clear();
        std::vector<std::shared_ptr<CEtlRevoStarter>> untaken;
        for (int i = 0; i < m_items.GetSize(); ++i)
            untaken.push_back(m_items.GetAt(i)->TakeRevoStarter());
        CEtlRevoStarter::EndAll(std::move(untaken));
    }
    // The steps of the items that ended after the last pump reach the bar too.
    if (m_pProgress)
        AdvanceProgress(m_pProgress, m_control.TakeSteps());
    if (alone) {
        EndTargets();
        Commit();
    }
    return ok;
}

void CEtlCalc::NameItemsLeftOut()
{
    std::lock_guard lock(m_messageMutex);
    const QStringList told = m_failures;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const CEtlCalcSystem* item = m_items.GetAt(i);
        if (item->m_state.load() == 4 || item->m_succeeded || item->GetTargetCavityIndex() == -1)
            continue;
        const QString label = LabelOf(item);
        if (std::any_of(told.begin(), told.end(), [&](const QString& f) { return f.startsWith(label); }))
            continue;
        m_failures.append(label + QStringLiteral("not calculated: the run stopped at the failure above."));
    }
}

void CEtlCalc::ShowItemProgress(const QString& system, const QString& model)
{
    if (!m_pProgress)
        return;
    SetProgressMessage(m_pProgress, QString::fromLatin1(kItemMessage).arg(system, model), true);
    const CHarloModelData* def = m_pProject ? m_pProject->GetModel(1) : nullptr;
    const int target = m_pProject ? m_pProject->GetTargetModel() : -1;
    if (!def || target < 0)
        return;
    const TagSubsystemList& cavities = def->GetSubsystemList(2);
    const QString targetName = cavities.GetAt(target) ? cavities.GetAt(target)->strName : QString();
    const int source = m_pProject->GetCurrentSource();
    if (source < 0) {
        SetProgressSubMessage(m_pProgress, QString::fromLatin1(kAllInputsToTarget).arg(targetName), true);
    } else {
        const QString sourceName = cavities.GetAt(source) ? cavities.GetAt(source)->strName : QString();
        SetProgressSubMessage(m_pProgress, QString::fromLatin1(kSourceToTarget).arg(sourceName, targetName), true);
    }
}

bool CEtlCalc::IsSystemResultComplete(CHarloModelData* model, CHarloSystem* system) const
{
    return IsResultComplete(model, system, RequestedLevel(model), m_recalculate);
}

bool CEtlCalc::IsResultComplete(CHarloModelData* model, CHarloSystem* system, int level, bool recalculate)
{
    if (!model || !system || recalculate)
        return false;
    CZoFunc* flanking = system->GetSystemEtl(true);
    if (!flanking || !system->GetSystemEtl(false))
        return false;
    if (CProjectManager::GetBandAverage(flanking, 0, flanking->GetDataCount() - 1) == 0.0)
        return false;
    const int done = system->GetCalculatedLevel();
    if (level >= 2 && done < 2)
        return false;
    if (level >= 3 && (done < 3 || !system->GetPartsEtl(0)))
        return false;
    if (level >= 4 && (done < 4 || !system->GetPartsEtl(0)))
        return false;
    return true;
}

CEtlCalcSystem* CEtlCalc::AddItem(std::unique_ptr<CEtlCalcSystem> item)
{
    CHarloModelData* model = item->m_pModel;
    // The parts the user left unselected stay in place.
    item->m_keptGroups = model->GetCalcTextList();
    if (const CZoStringList* groups = model->GetPartEntryList(4))
        item->m_keptPairGroups = *groups;
    if (const CZoStringList* numbers = model->GetPartEntryList(5))
        item->m_keptPairNumbers = *numbers;
    item->SetRunControl(&m_control);
    item->EnableStaging();
    ++m_itemCount;
    if (m_recalculate)
        item->ForgetPairResults();
    return m_items.Add(std::move(item));
}

std::vector<std::vector<CZoStringList>> CEtlCalc::SaveNameLists() const
{
    std::vector<std::vector<CZoStringList>> lists;
    for (int m = 0; m < (m_pProject ? m_pProject->GetModelCount() : 0); ++m) {
        lists.emplace_back();
        for (int kind = 0; kind < CHarloModelData::kNameListCount; ++kind)
            lists.back().push_back(*m_pProject->GetModel(m)->GetNameList(kind));
    }
    return lists;
}

void CEtlCalc::RestoreNameLists(const std::vector<std::vector<CZoStringList>>& lists)
{
    for (size_t m = 0; m < lists.size() && int(m) < m_pProject->GetModelCount(); ++m) {
        for (int kind = 0; kind < CHarloModelData::kNameListCount; ++kind)
            *m_pProject->GetModel(int(m))->GetNameList(kind) = lists[m][size_t(kind)];
    }
}

// ---------------------------------------------------------------- waiting and stopping

void CEtlCalc::Pump()
{
    // Woken at once when a worker's process is up or a worker ends.
    m_control.Pump(m_pProgress);
}

void CEtlCalc::CheckAbort(bool pass1)
{
    if (m_pProgress && CheckProgressCanceled(m_pProgress))
        m_control.Cancel();
    if (pass1) {
        for (const auto& run : m_models) {
            if (run->error.load())
                m_control.Abort();
        }
    } else {
        for (int i = 0; i < m_items.GetSize(); ++i) {
            if (m_items.GetAt(i)->m_error.load())
                m_control.Abort();
        }
    }
    if (m_control.IsAborted())
        throw CEtlAbort();
}

void CEtlCalc::ShowStatus(int running, uint64_t maxPeak)
{
    if (!m_pProgress)
        return;
    SetProgressStatus(m_pProgress, CEtlAdmission::DecideNow(running, m_processors, m_lastLimit, maxPeak).status, true);
}

void CEtlCalc::StopAll()
{
    const auto anyRunning = [this] {
        for (int i = 0; i < m_items.GetSize(); ++i) {
            if (m_items.GetAt(i)->m_pThread && m_items.GetAt(i)->m_pThread->IsRunning())
                return true;
        }
        for (const auto& run : m_models) {
            if (run->worker && run->worker->IsRunning())
                return true;
        }
        return false;
    };
    // A worker waiting on a model program that is busy or does not answer is freed by ending
    // that process.
    m_control.StopWorkers(
        m_pProgress, anyRunning,
        [this](bool force) {
            for (int i = 0; i < m_items.GetSize(); ++i)
                m_items.GetAt(i)->SignalProcess(force);
            for (auto& run : m_models)
                SignalModelProcess(*run, force);
        },
        m_stopGraceMs, 2000);
    // Every worker ends on its own now; none is killed.
    for (int i = 0; i < m_items.GetSize(); ++i)
        m_items.GetAt(i)->m_pThread.reset();
    for (auto& run : m_models)
        run->worker.reset();
}

// ---------------------------------------------------------------- pass 1

std::unique_ptr<CHarloModelData> CEtlCalc::MakeStage(CHarloModelData* model)
{
    auto stage = std::make_unique<CHarloModelData>();
    stage->SetName(model->GetName());
    stage->SetID(model->GetID());
    stage->SetModelId(model->GetModelId());
    stage->SetSourceType(model->GetSourceType());
    if (const COctaveManager* bands = model->GetOctaveManager())
        stage->CreateOctaveManager(bands->GetDomainType(), bands->GetStartFreq(), bands->GetEndFreq());
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    for (int i = 0; i < cavities.GetSize(); ++i)
        stage->GetSubsystemList(2).Add(new TAG_SUBSYSTEM(*cavities.GetAt(i)));
    stage->SetTargetCavity(model->GetTargetCavity());
    stage->SetSourceCavity(model->GetSourceCavity());
    auto* link = new CRevoProject(stage.get());
    if (const CRevoProject* own = model->GetLink())
        *link = *own;
    return stage;
}

bool CEtlCalc::NeedsTargetSpls(const CHarloModelData* model) const
{
    return model && model->GetCalcCheck() && !model->GetTargetCavityName().isEmpty()
        && (model->GetPairLevel() < 0 || m_recalculate);
}

bool CEtlCalc::CalcTargetSpls(const CZoArray<int>& models)
{
    m_lastLimit = -1;
    m_processors = Processors();
    const auto endUntaken = [this] {
        std::vector<std::shared_ptr<CEtlRevoStarter>> untaken;
        for (auto& [index, starter] : m_modelStarters)
            untaken.push_back(std::move(starter));
        m_modelStarters.clear();
        CEtlRevoStarter::EndAll(std::move(untaken));
    };
    try {
        for (int k = 0; k < models.GetSize(); ++k) {
            const int index = models[k];
            CHarloModelData* model = m_pProject ? m_pProject->GetModel(index) : nullptr;
            if (m_pProgress && model) {
                SetProgressMessage(m_pProgress, kTargetSplMessage, true);
                SetProgressSubMessage(m_pProgress, QString::fromLatin1(kModelSubMessage).arg(model->GetName()), true);
            }
            StartModelThread(index);
            // The models' runs go one after the other (they save into one document): the next
            // one's program starts while this one runs.
            for (int next = k + 1; next < models.GetSize(); ++next) {
                CHarloModelData* later = m_pProject ? m_pProject->GetModel(models[next]) : nullptr;
                if (!NeedsTargetSpls(later))
                    continue;
                if (!m_modelStarters.count(models[next]))
                    m_modelStarters[models[next]] =
                        std::make_shared<CEtlRevoStarter>(nullptr, 0, [this] { m_control.Notify(); }, 0);
                break;
            }
        }
        while (!WaitModelThreads()) {
        }
    } catch (const CEtlAbort&) {
        StopAll();
        endUntaken();
        return false;
    }
    endUntaken();
    return true;
}

void CEtlCalc::StartModelThread(int modelIndex)
{
    CHarloModelData* model = m_pProject ? m_pProject->GetModel(modelIndex) : nullptr;
    if (!NeedsTargetSpls(model))
        return;
    const CRevoProject* link = model->GetLink();
    const QString projectFile = link ? MakeProjectFilePath(link->GetProjectFile(), model->GetSourceType(), 0) : QString();
    while (!AdmitModelThread(projectFile)) {
    }
    auto run = std::make_unique<ModelRun>();
    run->model = model;
    run->stage = MakeStage(model);
    run->projectFile = projectFile;
    run->workFile = m_pDocuments->Acquire(projectFile, &run->copyError);
    run->revo = CEtlCalcSystem::MakeRevo();
    if (const auto started = m_modelStarters.find(modelIndex); started != m_modelStarters.end()) {
        run->starter = std::move(started->second);
        m_modelStarters.erase(started);
    }
    run->stage->SetCalcState(1);
    // The model program's start (state 3) is what the admission loop waits for.
    run->stage->SetCalcStateListener([this] { m_control.Notify(); });
    ModelRun* raw = run.get();
    m_models.push_back(std::move(run));
    raw->worker = std::make_unique<CEtlWorker>(
        [this] {
            const int position = ClaimNextModel();
            if (position < 0)
                return;
            const WorkTimer timer(m_kind, 1, QStringLiteral("Model [%1]").arg(m_models[size_t(position)]->model->GetName()));
            CalcModelTargetSpl(position);
        },
        [this, raw](const QString& text) {
            raw->messages << text;
            AddMessage(QStringLiteral("Model [%1]: %2").arg(raw->model->GetName(), text));
        },
        [this] { m_control.Notify(); }, [this] { m_control.Abort(); });
}

bool CEtlCalc::AdmitModelThread(const QString& projectFile)
{
    CheckAbort(true);
    int pending = 0, running = 0;
    uint64_t maxPeak = 0;
    bool sameFileBusy = false;
    for (const auto& run : m_models) {
        const int state = run->stage->GetCalcState();
        if (state == 1 || state == 2)
            ++pending;
        if (run->worker && run->worker->IsRunning()) {
            ++running;
            // Two processes saving one project file would lose one's work: one at a time.
            sameFileBusy = sameFileBusy || (!projectFile.isEmpty() && run->projectFile == projectFile);
        } else {
            run->worker.reset();
        }
        maxPeak = std::max(maxPeak, uint64_t(run->stage->GetServerMemory()));
    }
    if (pending > 0) {
        Pump();
        return false;
    }
    const EtlAdmissionDecision d = CEtlAdmission::DecideNow(running, m_processors, m_lastLimit, maxPeak);
    SetProgressStatus(m_pProgress, d.status, true);
    if (d.admit && !sameFileBusy)
        return true;
    m_lastLimit = running;
    Pump();
    return false;
}

bool CEtlCalc::WaitModelThreads()
{
    int running = 0;
    uint64_t maxPeak = 0;
    for (const auto& run : m_models) {
        if (run->worker && run->worker->IsRunning())
            ++running;
        else
            run->worker.reset();
        maxPeak = std::max(maxPeak, uint64_t(run->stage->GetServerMemory()));
    }
    ShowStatus(running, maxPeak);
    CheckAbort(true);
    if (running == 0)
        return true;
    bool starting = false;
    for (const auto& run : m_models) {
        const int state = run->stage->GetCalcState();
        starting = starting || state == 1 || state == 2;
    }
    if (!starting)
        StartItemsDuringPass1();
    Pump();
    return false;
}

void CEtlCalc::StartItemsDuringPass1()
{
    // Once the last model's run is up (the starts would only slow down the runs before it,
    // which the items wait for), the first items' programs start while it calculates. With the
    // model running and the next one's program, no more processes than workers. They open the
    // document that pass saves once it is done.
    if (m_itemsStartedInPass1)
        return;
    m_itemsStartedInPass1 = true;
    StartItemsAhead(0, std::max(0, m_processors - 2));
}

int CEtlCalc::ClaimNextModel()
{
    std::lock_guard lock(m_claimMutex);
    for (size_t i = 0; i < m_models.size(); ++i) {
        if (m_models[i]->stage->GetCalcState() == 1) {
            m_models[i]->stage->SetCalcState(2);
            return int(i);
        }
    }
    return -1;
}

void CEtlCalc::EndModelRevo(ModelRun& run)
{
    {
        std::lock_guard lock(run.processMutex);
        run.ending = true;
    }
    try {
        run.revo->Quit();
    } catch (const std::exception&) {
        // The process has ended already.
    }
    m_control.Notify();
}

void CEtlCalc::OpenModelRevo(ModelRun& run)
{
    const qsizetype told = run.messages.size();
    bool started = false;
    try {
        run.revo->Connect();
        started = true;
        run.revo->Open();
        return;
    } catch (const CHarloUserException&) {
        // A program that came up but cannot open the document would fail the same way again.
        if (started)
            throw;
    } catch (const std::exception& e) {
        if (!IsProcessLost(e))
            throw;
    }
    // A program that failed to start (it ended before it claimed its bus name) or ended as it
    // came up, before its document was open, is replaced once, as an item's program started
    // ahead is: the model's SYSTEMs do not fail for it. What the first one said is no reason for
    // the run: a second failure gives its own.
    run.messages.resize(told);
    try {
        run.revo->Quit();
    } catch (const std::exception&) {
        // It has ended: nothing to ask it.
    }
    run.revo = CEtlCalcSystem::MakeRevo();
    run.revo->AttachModelData(run.stage->GetLink(), run.stage->GetSourceType());
    if (!run.workFile.isEmpty())
        run.revo->SetProjectFilePath(run.workFile);
    run.revo->Open();
}

bool CEtlCalc::SignalModelProcess(ModelRun& run, bool force)
{
    std::lock_guard lock(run.processMutex);
    if (run.ending)
        return false;
    const IHarloServerConnection* connection = run.stage->GetServerConnection();
    const int64_t pid = connection ? connection->GetProcessID() : 0;
    if (pid <= 0)
        return false;
    ::kill(pid_t(pid), force ? SIGKILL : SIGTERM);
    return true;
}

bool CEtlCalc::CalcModelTargetSpl(int position)
{
    ModelRun& run = *m_models[size_t(position)];
    CHarloModelData* stage = run.stage.get();
    const QString label = QStringLiteral("Model [%1]: ").arg(run.model->GetName());
    if (run.starter) {
        // The program started ahead opens the run's document now, once the run before it has
        // saved it. One that ended meanwhile fails that open and gives nothing: the run starts a
        // program of its own, as an item does.
        if (run.copyError.isEmpty())
            run.starter->OpenDocument(stage->GetLink(), stage->GetSourceType(), run.workFile);
        if (std::unique_ptr<IEtlRevo> started = run.starter->Take())
            run.revo = std::move(started);
        run.starter.reset();
    }
    // A program taken over with the document open is attached to it already.
    const bool opened = run.revo->HasOpenProject();
    if (!opened)
        run.revo->AttachModelData(stage->GetLink(), stage->GetSourceType());
    bool ok = false;
    QString why = run.copyError;
    try {
        if (why.isEmpty()) {
            // The user's document changes only with the commit: the run saves into its copy.
            if (!run.workFile.isEmpty() && !opened)
                run.revo->SetProjectFilePath(run.workFile);
            if (!opened)
                OpenModelRevo(run);
            ok = run.revo->RunModelCalculation(stage);
        }
        if (ok)
            run.revo->UpdateExpTDLFData();
    } catch (const CHarloUserException&) {
        ok = false;
    } catch (const std::exception& e) {
        ok = false;
        why = DescribeFailure(e);
    }
    if (!ok) {
        stage->SetCalcState(4);
        run.failed.store(true);
        // The model program's own words say why.
        if (why.isEmpty())
            why = run.messages.isEmpty() ? QStringLiteral("the target SPLs could not be calculated.")
                                         : QStringLiteral("the target SPLs could not be calculated: ")
                      + run.messages.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!m_control.IsAborted())
            AddFailure(label + why);
        EndModelRevo(run);
        return false;
    }
    stage->SetPairLevel(0);
    if (StepAndCheckCancel()) {
        run.error.store(1);
        EndModelRevo(run);
        return false;
    }
    stage->SetCalcState(0);
    run.succeeded = true;
    EndModelRevo(run);
    return true;
}

// ---------------------------------------------------------------- pass 2

std::vector<int> CEtlCalc::AdmissionOrder()
{
    // Longest first: a long item admitted last would run on alone after the others ended. The
    // order of the list (and so of the commit) stays as it is.
    std::vector<std::pair<double, int>> work;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CEtlCalcSystem* item = m_items.GetAt(i);
        const COctaveManager* bands = item->m_pModel ? item->m_pModel->GetOctaveManager() : nullptr;
        work.emplace_back(CEtlWorkEstimate::ItemSeconds(RequestedLevel(item->m_pModel), bands ? bands->GetFreqCount() : 0,
                                                        item->CountParts(), item->IsMiddleTargetItem()),
                          i);
    }
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> order;
    for (const auto& [seconds, i] : work)
        order.push_back(i);
    return order;
}

void CEtlCalc::StartItemsAhead(int from, int beforeDocument)
{
    // An item's start holds the admission of every other item; started here, it overlaps the
    // work of the running items instead. While threads are free (the first items) their starts
    // go side by side; then a few ahead (more on more processors) keep up with the items that
    // end, without many idle processes.
    const int ahead = beforeDocument >= 0 ? beforeDocument
                                          : std::max(1 + m_processors / 4, m_processors - m_items.CountRunningThreads());
    std::erase_if(m_starting, [](const std::shared_ptr<CEtlRevoStarter>& s) { return s->IsDone(); });
    // One more process must fit in memory as the admission counts it.
    if (int(m_starting.size()) < ahead && !CEtlAdmission::DecideNow(0, 1, -1, m_items.GetMaxPeakMemory()).admit)
        return;
    int next = 0;
    for (int k = from; k < int(m_order.size()) && next < ahead && int(m_starting.size()) < ahead; ++k) {
        CEtlCalcSystem* item = m_items.GetAt(m_order[size_t(k)]);
        // Only items not yet admitted: an admitted item's starter belongs to its worker.
        if (item->m_state.load() != 0 || IsModelFailed(item->m_pModel) || item->GetTargetCavityIndex() == -1)
            continue;
        ++next;
        if (item->HasRevoStarter())
            continue;
        const int sourceType = item->m_pModel ? item->m_pModel->GetSourceType() : 0;
        std::shared_ptr<CEtlRevoStarter> starter;
        if (beforeDocument >= 0) {
            starter = std::make_shared<CEtlRevoStarter>(item->m_pRevoLink, sourceType, [this] { m_control.Notify(); },
                                                        ServerThreads());
        } else {
            item->SetRevoDocument(m_pDocuments->WorkPathOf(item->GetRevoDocumentPath()));
            // Its end wakes the admission loop, which then starts the next one.
            starter = std::make_shared<CEtlRevoStarter>(item->m_pRevoLink, sourceType, item->m_revoDocument,
                                                        [this] { m_control.Notify(); }, ServerThreads());
        }
        item->SetRevoStarter(starter);
        m_starting.push_back(std::move(starter));
    }
}

void CEtlCalc::StartItemThread(int index, int position)
{
    while (!AdmitItemThread()) {
        StartItemsAhead(position);
    }
    CEtlCalcSystem* item = m_items.GetAt(index);
    // What pass 1 saved for the item is in the work copy of its model's document.
    item->SetRevoDocument(m_pDocuments->WorkPathOf(item->GetRevoDocumentPath()));
    if (item->m_revo)
        item->m_revo->SetServerThreads(ServerThreads());
    item->m_state.store(1);
    item->m_pThread = std::make_unique<CEtlWorker>(
        [this] {
            const int position = ClaimNextItem();
            if (position < 0)
                return;
            CEtlCalcSystem* claimed = m_items.GetAt(position);
            const WorkTimer timer(m_kind, 2, LabelOf(claimed));
            const bool ok = ThreadBody(position);
            FinishItemProgress(claimed);
            claimed->m_succeeded = ok && claimed->m_error.load() == 0 && !m_control.IsCancelled();
            try {
                claimed->EndRevo();
            } catch (const std::exception&) {
                // The process has ended already.
            }
        },
        [this, item](const QString& text) {
            item->m_messages << text;
            AddMessage(LabelOf(item) + text);
        },
        [this] { m_control.Notify(); },
        [this] { m_control.Abort(); });
}

bool CEtlCalc::AdmitItemThread()
{
    CheckAbort(false);
    if (m_items.CountPending() > 0) {
        Pump();
        return false;
    }
    const int running = m_items.CountRunningThreads();
    const EtlAdmissionDecision d =
        CEtlAdmission::DecideNow(running, m_processors, m_lastLimit, m_items.GetMaxPeakMemory());
    SetProgressStatus(m_pProgress, d.status, true);
    if (d.admit)
        return true;
    m_lastLimit = running;
    Pump();
    return false;
}

bool CEtlCalc::WaitItemThreads()
{
    const int running = m_items.CountRunningThreads();
    ShowStatus(running, m_items.GetMaxPeakMemory());
    CheckAbort(false);
    if (running == 0)
        return true;
    Pump();
    return false;
}

int CEtlCalc::ClaimNextItem()
{
    std::lock_guard lock(m_claimMutex);
    for (int i = 0; i < m_items.GetSize(); ++i) {
        int queued = 1;
        if (m_items.GetAt(i)->m_state.compare_exchange_strong(queued, 2))
            return i;
    }
    return -1;
}

bool CEtlCalc::ThreadBody(int index)
{
    CEtlCalcSystem* item = m_items.GetAt(index);
    return RunGuarded(item, [&] { return CalcSystem(item); });
}

bool CEtlCalc::RunGuarded(CEtlCalcSystem* item, const std::function<bool()>& work)
{
    if (item->GetTargetCavityIndex() == -1) {
        item->m_state.store(4);
        return true;
    }
    QString why;
    bool ok = false;
    bool lost = false;
    try {
        ok = work();
    } catch (const CHarloUserException&) {
        // The message went to the item's messages, which a window running the command does not
        // show: the failure carries it.
        why = item->m_messages.isEmpty()
            ? QStringLiteral("stopped after the message above.")
            : QStringLiteral("stopped: ")
                + item->m_messages.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    } catch (const std::exception& e) {
        why = DescribeFailure(e);
        lost = IsProcessLost(e);
    }
    if (lost && !m_control.IsAborted()) {
        // Its own process only: the item fails as a calculation that did not complete does.
        AddFailure(LabelOf(item) + QStringLiteral("its model program ended during the calculation (") + why
                   + QStringLiteral(")."));
        return false;
    }
    if (!why.isEmpty()) {
        // An error ends the whole run: the other workers stop at their next check.
        item->m_error.store(1);
        if (!m_control.IsAborted())
            AddFailure(LabelOf(item) + why);
        m_control.Abort();
        return false;
    }
    if (!ok && !m_control.IsAborted()) {
        QString text = QStringLiteral("the calculation did not complete.");
        if (!item->m_messages.isEmpty())
            text = QStringLiteral("the calculation did not complete: ")
                + item->m_messages.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        AddFailure(LabelOf(item) + text);
    }
    return ok;
}

bool CEtlCalc::CalcSystem(CEtlCalcSystem* item)
{
    const int level = RequestedLevel(item->m_pModel);
    const COctaveManager* bands = item->m_pModel->GetOctaveManager();
    item->m_pSystem->GetOrAddSystemEtl(true, bands);
    item->m_pSystem->GetOrAddSystemEtl(false, bands);
    item->m_pSystem->GetOrAddPartsEtl(bands, 0);
    item->StartRevo();
    if (const ItemStartedHook& hook = ItemStarted())
        hook(LabelOf(item), item->m_processId.load());
    if (!item->ReadExpData())
        return false;
    if (StepAndCheckCancel(item))
        return false;
    if (!item->PrepareCalcProject())
        return false;
    if (level <= 2)
        return FinishL2(item);
    if (StepAndCheckCancel(item))
        return false;
    if (item->m_pSystem->GetCalculatedLevel() < level)
        return CalcUpperLevels(item);
    return true;
}

bool CEtlCalc::FinishL2(CEtlCalcSystem* item)
{
    item->CalcL2(true, false);
    item->m_pSystem->SetCalculatedLevel(2);
    return true;
}

bool CEtlCalc::CalcUpperLevels(CEtlCalcSystem* item)
{
    item->CalcL2(false, false);
    if (!CalcPartsEtl(item))
        return false;
    item->CalcL2(true, true);
    CalcCorrections(item);
    // Level 5 is the TL/IL/absorption analysis': it raises the SYSTEM when it finishes, so that
    // results it has not replaced yet never pass for those of the new ETLs.
    item->m_pSystem->SetCalculatedLevel(std::min(RequestedLevel(item->m_pModel), 4));
    return !StepAndCheckCancel(item);
}

bool CEtlCalc::StepAndCheckCancel(CEtlCalcSystem* item)
{
    if (item) {
        const int expected = ExpectedItemSteps(item);
        ++item->m_progressSteps;
        // The item's share spread over its steps; its last part comes when it ends.
        const int64_t due = expected > 0 ? int64_t(item->m_progressUnits) * item->m_progressSteps / expected : 0;
        const int given = int(std::clamp<int64_t>(due, 0, std::max(item->m_progressUnits - 1, 0)));
        if (given > item->m_unitsGiven) {
            m_control.AddSteps(given - item->m_unitsGiven);
            item->m_unitsGiven = given;
        }
    } else {
        m_control.AddSteps(m_modelSteps);
    }
    const bool stop = m_control.IsAborted();
    if (stop && item)
        item->m_error.store(1);
    return stop;
}

bool CEtlCalc::IsAbortRequested(CEtlCalcSystem* item)
{
    const bool stop = m_control.IsAborted();
    if (stop && item)
        item->m_error.store(1);
    return stop;
}

// ---------------------------------------------------------------- commit

void CEtlCalc::CommitModelRun(ModelRun& run)
{
    CHarloModelData* model = run.model;
    CHarloModelData* stage = run.stage.get();
    // The SPL functions and contribution cases the run made, in place of their namesakes.
    std::vector<CMElement*> made;
    for (CMElement* child : stage->GetChildren()) {
        if (child->GetID() != HarloType::ModelLink)
            made.push_back(child);
    }
    for (CMElement* child : made) {
        stage->DeleteChild(child, false);
        if (CMElement* old = model->FindOneChild(child->GetName(), child->GetID())) {
            const int at = model->IndexOfChild(old);
            model->DeleteChild(old, true);
            model->InsertChild(at, child);
        } else {
            model->AddChild(child);
        }
    }
    CRevoProject* link = model->GetLink();
    const CRevoProject* staged = stage->GetLink();
    for (int i = 0; link && staged && i < link->GetInputPowerFileCount(); ++i)
        link->SetInputPowerDataName(i, staged->GetInputPowerDataName(i));
    // The data names now in the project are those of the run's copy of the document.
    m_pDocuments->MarkCommitted(run.projectFile);
    // The pair the run was for, whatever pair the project shows now.
    const int target = stage->GetTargetCavity();
    const int source = stage->GetSourceCavity() >= 0 ? stage->GetSourceCavity() : target;
    if (target >= 0) {
        LevelMatrix& levels = model->GetLevelMatrix();
        ::GrowLevelMatrix(levels, std::max({model->GetSubsystemList(2).GetSize(), target + 1, source + 1}));
        levels[target][source] = 0;
    }
}

void CEtlCalc::Commit()
{
    RetireRun();
    bool changed = false;
    // A Cancel leaves the project as it was before the command.
    if (!m_control.IsCancelled()) {
        for (auto& run : m_doneModels) {
            if (run->succeeded) {
                CommitModelRun(*run);
                changed = true;
            }
        }
        for (auto& item : m_doneItems) {
            if (item->m_succeeded) {
                item->CommitResults();
                changed = true;
            }
        }
    }
    m_doneModels.clear();
    m_doneItems.clear();
    m_committed = changed;
    if (m_pDocuments != m_ownDocuments.get()) {
        // The caller puts its copies in place with the project it saves.
        if (changed && m_save)
            m_save();
        return;
    }
    if (m_control.IsCancelled()) {
        m_pDocuments->Discard();
        return;
    }
    auto* doc = dynamic_cast<CHarloDoc*>(m_pDoc);
    if (changed && !m_save && doc && !doc->GetPathName().isEmpty()) {
        // The project and the model documents its new data names point into change as one: a
        // program killed between the renames is completed by the next start.
        for (const QString& why : m_pDocuments->CommitWithDocument(*doc))
            AddFailure(why);
        return;
    }
    for (const QString& why : m_pDocuments->Commit())
        AddFailure(why);
    if (changed && m_save)
        m_save();
}

// ---------------------------------------------------------------- the split toolkit

void CEtlCalc::Subtract(CZoFunc* out, const CZoFunc* a, const CZoFunc* b)
{
    if (!out || !a || !b)
        return;
    for (int i = 0; i < out->GetDataCount() && i < a->GetDataCount() && i < b->GetDataCount(); ++i)
        out->DataValue(i) = a->DataValue(i) - b->DataValue(i);
}

void CEtlCalc::CopyValues(CZoFunc* out, const CZoFunc* from)
{
    if (!out || !from)
        return;
    for (int i = 0; i < out->GetDataCount() && i < from->GetDataCount(); ++i)
        out->DataValue(i) = from->DataValue(i);
}

CZoFunc* CEtlCalc::ResetPartsEtl(CEtlCalcSystem* item, bool clear)
{
    CZoFunc* parts = item->m_pSystem->GetOrAddPartsEtl(item->m_pModel->GetOctaveManager(), 0);
    if (clear)
        parts->RemoveAll();
    CopyValues(parts, item->m_pSystem->GetSystemEtl(false));
    return parts;
}

CZoFunc* CEtlCalc::CopyL2Item(CZoFunc* parent, CEtlCalcSystem* item, const QString& name, int type)
{
    CZoFunc* f = item->GetOrAddFunc(name, type, parent);
    CopyValues(f, FindFuncOfType(type, item->m_pSystem->GetSystemEtl(false)));
    return f;
}

bool CEtlCalc::IsPartOnCavities(CEtlCalcSystem* item, const TAG_ETLPARTS& part, const CZoArray<int>& cavities) const
{
    // A group the user left unselected stays in place: no function of its own.
    if (item->m_keptGroups.GetIndex(part.strText1) >= 0)
        return false;
    for (int c : part.arrays[3]) {
        if (cavities.Find(c) >= 0)
            return true;
    }
    return false;
}

bool CEtlCalc::SplitAbsorption(CZoFunc* absorption, CEtlCalcSystem* item, const TagEtlPartsList& parts,
                               const CZoArray<int>& cavities)
{
    if (IsAbortRequested(item))
        return false;
    CZoFunc* itself = CalcCavityItself(absorption, item, cavities);
    if (!itself || StepAndCheckCancel(item))
        return false;
    CZoFunc* total = CalcSoundProofTotal(absorption, item, itself);
    if (StepAndCheckCancel(item))
        return false;
    if (RequestedLevel(item->m_pModel) <= 3)
        return true;
    for (int i = 0; i < parts.GetSize(); ++i) {
        if (IsAbortRequested(item))
            return false;
        if (IsPartOnCavities(item, *parts.GetAt(i), cavities))
            CalcLayerPartEtl(total, absorption, item, *parts.GetAt(i), cavities);
    }
    return !StepAndCheckCancel(item);
}

CZoFunc* CEtlCalc::CalcCavityItself(CZoFunc* absorption, CEtlCalcSystem* item, const CZoArray<int>& cavities)
{
    std::unique_ptr<IEtlModelProject> project;
    int index = 0;
    if (!item->AddCalcModelProject(&index, project, true))
        return nullptr;
    CZoFunc* itself = item->GetOrAddFunc(QString::fromLatin1(EtlText::CavityItself), EtlType::CavityItself, absorption);
    item->StripCavityFaces(*project, cavities, false, false);
    UpdateModelData(*project, item, itself, cavities);
    project.reset();
    item->ReopenProject();
    return itself;
}

CZoFunc* CEtlCalc::CalcSoundProofTotal(CZoFunc* absorption, CEtlCalcSystem* item, CZoFunc* cavityItself)
{
    CZoFunc* total = item->GetOrAddFunc(QString::fromLatin1(EtlText::SoundProofTotal), EtlType::SoundProofTotal, absorption);
    Subtract(total, absorption, cavityItself);
    return total;
}

void CEtlCalc::CalcLayerPartEtl(CZoFunc* soundProof, CZoFunc* absorption, CEtlCalcSystem* item,
                                const TAG_ETLPARTS& part, const CZoArray<int>& cavities)
{
    std::unique_ptr<IEtlModelProject> project;
    int index = 0;
    if (!item->AddCalcModelProject(&index, project, true))
        return;
    CZoFunc* f = item->GetOrAddFunc(part.strText2, EtlType::LayerPart, soundProof);
    CZoArray<int> touched;
    item->RemovePartLayers(*project, part, cavities, touched);
    UpdateModelData(*project, item, f, cavities);
    Subtract(f, absorption, f);
    project.reset();
    item->ReopenProject();
}

void CEtlCalc::FixCavityItself(CZoFunc* absorption)
{
    CZoFunc* total = FindFuncByName(QString::fromLatin1(EtlText::SoundProofTotal), absorption);
    CZoFunc* itself = FindFuncByName(QString::fromLatin1(EtlText::CavityItself), absorption);
    if (total && itself)
        Subtract(itself, absorption, total);
}

CZoFunc* CEtlCalc::MakeResidualFunc(const QString& name, CZoFunc* etl, CHarloModelData*, const COctaveManager* bands)
{
    if (!etl)
        return nullptr;
    CZoFunc* residual = GetOrAddEtlFunc(name, EtlType::Residual, etl, bands);
    const int n = bands ? bands->GetFreqCount() : residual->GetDataCount();
    for (int i = 0; i < n && i < residual->GetDataCount() && i < etl->GetDataCount(); ++i)
        residual->DataValue(i) = etl->DataValue(i);
    int subtracted = 0;
    for (CMElement* child : etl->GetChildren()) {
        auto* f = DynamicDowncast<CZoFunc>(child);
        if (!f || f == residual || f->GetID() == EtlType::Residual || f->GetID() == EtlType::PanelDamping)
            continue;
        for (int i = 0; i < n && i < residual->GetDataCount() && i < f->GetDataCount(); ++i)
            residual->DataValue(i) -= f->DataValue(i);
        ++subtracted;
    }
    if (subtracted == 0) {
        // Nothing to take away: no residual is left behind, not even an older one.
        etl->DeleteChild(residual, true);
        return nullptr;
    }
    return residual;
}

CZoFunc* CEtlCalc::MakePanelDampingFunc(CZoFunc* func, CHarloSystem*, const COctaveManager* bands)
{
    if (!func)
        return nullptr;
    CZoFunc* pd = GetOrAddEtlFunc(QString::fromLatin1(EtlText::PanelDamping), EtlType::PanelDamping, func, bands);
    CopyValues(pd, func);
    for (CMElement* child : func->GetChildren()) {
        auto* f = DynamicDowncast<CZoFunc>(child);
        if (!f || (f->GetID() != EtlType::SoundProofTotal && f->GetID() != EtlType::LeakTotal))
            continue;
        for (int i = 0; i < pd->GetDataCount() && i < f->GetDataCount(); ++i)
            pd->DataValue(i) -= f->DataValue(i);
    }
    return pd;
}

void CEtlCalc::GetPartsEtlDifference(EtlSpectrum& out, CEtlCalcSystem* item, int a, int b, int type)
{
    out.assign(size_t(item->GetBandCount()), 0.0);
    CZoFunc* from = FindFuncOfType(type, item->m_pSystem->GetPartsEtl(a));
    CZoFunc* to = FindFuncOfType(type, item->m_pSystem->GetPartsEtl(b));
    if (!from || !to)
        return;
    for (int i = 0; i < int(out.size()) && i < from->GetDataCount() && i < to->GetDataCount(); ++i)
        out[size_t(i)] = to->DataValue(i) - from->DataValue(i);
}

bool CEtlCalc::SplitTargetAbsorption(CEtlCalcSystem* item, CZoFunc* parts, int kind)
{
    CZoFunc* a = item->GetOrAddFunc(QString::fromLatin1(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget, parts);
    EtlSpectrum eta;
    if (kind == 2) {
        item->GetTdlf(eta, item->m_targetName, true, true);
        CEtlCalcSystem::SetAbsorptionLevel(eta, a);
        return true;
    }
    item->GetTdlf(eta, item->m_targetName, false, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, a);
    CZoArray<int> target;
    target.Add(item->GetTargetCavityIndex());
    if (!SplitAbsorption(a, item, item->GetLayerParts(), target))
        return false;
    item->GetTdlf(eta, item->m_targetName, true, true);
    CEtlCalcSystem::SetAbsorptionLevel(eta, a);
    FixCavityItself(a);
    return true;
}

CZoFunc* CEtlCalc::Variant(CEtlCalcSystem* item, bool reuse, CZoFunc* parent, const QString& name, int type,
                           const std::function<void(IEtlModelProject&)>& edit,
                           const std::function<bool(IEtlModelProject&, CZoFunc*)>& evaluate, bool keep)
{
    std::unique_ptr<IEtlModelProject> project;
    int index = 0;
    if (!parent || !item->AddCalcModelProject(&index, project, reuse))
        return nullptr;
    edit(*project);
    CZoFunc* f = item->GetOrAddFunc(name, type, parent);
    const bool ok = evaluate(*project, f);
    project.reset();
    item->ReopenProject();
    if (ok)
        return f;
    // A failed evaluation leaves nothing that looks like a result.
    if (!keep)
        parent->DeleteChild(f, true);
    return nullptr;
}

void CEtlCalc::SetPlus(CZoFunc* out, const CZoFunc* base, const EtlSpectrum& delta)
{
    if (!out || !base)
        return;
    for (int i = 0; i < out->GetDataCount() && i < base->GetDataCount(); ++i)
        out->DataValue(i) = base->DataValue(i) + (i < int(delta.size()) ? delta[size_t(i)] : 0.0);
}

void CEtlCalc::CarryOverDeltas(CEtlCalcSystem* item, int type, EtlSpectrum& delta1, EtlSpectrum& delta2)
{
    if (item->m_pModel->GetID() == 130) {
        GetPartsEtlDifference(delta1, item, 1, 2, type);
        GetPartsEtlDifference(delta2, item, 2, 0, type);
    } else {
        GetPartsEtlDifference(delta1, item, 1, 0, type);
        delta2.assign(size_t(item->GetBandCount()), 0.0);
    }
}

bool CEtlCalc::CorrectAbsorptionFromBase(CZoFunc* absorption, CEtlCalcSystem* item)
{
    if (!absorption)
        return false;
    const int type = absorption->GetID();
    CZoFunc* base = FindFuncOfType(type, item->m_pSystem->GetPartsEtl(1));
    CZoFunc* sound = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::SoundProofTotal)) : nullptr;
    CZoFunc* itself = base ? DynamicDowncast<CZoFunc>(base->FindOneChild(EtlType::CavityItself)) : nullptr;
    if (!sound || !itself)
        return false;
    EtlSpectrum d1, d2;
    CarryOverDeltas(item, type, d1, d2);
    SetPlus(item->GetOrAddFunc(QString::fromLatin1(EtlText::SoundProofTotal), EtlType::SoundProofTotal, absorption),
            sound, d1);
    SetPlus(item->GetOrAddFunc(QString::fromLatin1(EtlText::CavityItself), EtlType::CavityItself, absorption), itself,
            d2);
    return true;
}

// ---------------------------------------------------------------- progress

int CEtlCalc::ExpectedItemSteps(CEtlCalcSystem* item) const
{
    // The steps the engines take at each level, whatever the parts (a part's variants go
    // between two steps); a middle target takes none.
    if (item->IsMiddleTargetItem())
        return 0;
    const int level = RequestedLevel(item->m_pModel);
    if (level <= 2)
        return 1;
    if (m_kind == 1)
        return level == 3 ? 9 : 14;
    return level == 3 ? 10 : 18;
}

void CEtlCalc::FinishItemProgress(CEtlCalcSystem* item)
{
    if (item->m_unitsGiven < item->m_progressUnits)
        m_control.AddSteps(item->m_progressUnits - item->m_unitsGiven);
    item->m_unitsGiven = item->m_progressUnits;
}

void CEtlCalc::BeginTargets(int count)
{
    m_targetCount = std::max(count, 1);
    m_targetIndex = 0;
    m_hadShare = m_pProgress && m_pProgress->HasShare();
    m_shareFrom = m_hadShare ? m_pProgress->GetShareFrom() : 0.0;
    m_shareTo = m_hadShare ? m_pProgress->GetShareTo() : 1.0;
}

void CEtlCalc::EndTargets()
{
    if (!m_pProgress)
        return;
    if (m_hadShare)
        m_pProgress->SetShare(m_shareFrom, m_shareTo);
    else
        m_pProgress->ClearShare();
    m_targetCount = 1;
    m_targetIndex = 0;
}

void CEtlCalc::BeginRunProgress(const CZoArray<int>& models)
{
    // The bar counts the work of this run in estimated seconds: the target SPLs of each model
    // that needs them, and each item by its level, bands and parts (its level-5 analysis runs
    // after the engine and has a bar share of its own).
    const auto bandScale = [](const CHarloModelData* model) {
        const COctaveManager* bands = model ? model->GetOctaveManager() : nullptr;
        return double(std::max(bands ? bands->GetFreqCount() : 0, 1)) / CEtlWorkEstimate::kReferenceBands;
    };
    int total = 0;
    int modelRuns = 0;
    double modelSeconds = 0.0;
    for (int index : models) {
        CHarloModelData* model = m_pProject ? m_pProject->GetModel(index) : nullptr;
        if (!NeedsTargetSpls(model))
            continue;
        ++modelRuns;
        modelSeconds = std::max(modelSeconds, CEtlWorkEstimate::kModelSeconds * bandScale(model));
    }
    m_modelSteps = std::max(1, int(std::lround(modelSeconds * kStepsPerSecond)));
    total += modelRuns * m_modelSteps;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CEtlCalcSystem* item = m_items.GetAt(i);
        const COctaveManager* bands = item->m_pModel ? item->m_pModel->GetOctaveManager() : nullptr;
        const double seconds =
            CEtlWorkEstimate::ItemSeconds(std::min(RequestedLevel(item->m_pModel), 4), bands ? bands->GetFreqCount() : 0,
                                          item->CountParts(), item->IsMiddleTargetItem());
        item->m_progressUnits = std::max(1, int(std::lround(seconds * kStepsPerSecond)));
        item->m_progressSteps = 0;
        item->m_unitsGiven = 0;
        total += item->m_progressUnits;
    }
    if (!m_pProgress)
        return;
    // Each target of the command fills an equal part of the engine's share of the bar.
    const double span = (m_shareTo - m_shareFrom) / m_targetCount;
    m_pProgress->SetShare(m_shareFrom + span * m_targetIndex, m_shareFrom + span * (m_targetIndex + 1));
    SetProgressRange(m_pProgress, 0, std::max(total, 1), 1);
}
