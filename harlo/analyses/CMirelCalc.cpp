#include "analyses/CMirelCalc.h"

#include "analyses/CMirelHoleAreas.h"
#include "analyses/CMirelPanelCalc.h"
#include "analyses/CMirelSystemValues.h"

#include "automation/CProjectManager.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlWorker.h"
#include "gfx/COctaveManager.h"

#include "element/CZoFunc.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kAcoustic = 2;
constexpr int kRequestedLevel = 5;
/// How long stopping workers may finish their current call before their processes are ended.
constexpr int kStopGraceMs = 2000;

/// Every program that has the analysis runs it after its acoustic "Calculate ETLs", whichever
/// way the command is started (a window, the automation server, a script's program).
struct AfterEtlsRegistrar {
    AfterEtlsRegistrar() { CMirelCalc::InstallAfterEtls(); }
} g_afterEtls;

} // namespace

CMirelCalc::CMirelCalc() : CMirelCalc(GetCurrentHarloProject()) {}

CMirelCalc::CMirelCalc(CHarloProject* project) : m_project(project) {}

CMirelCalc::~CMirelCalc()
{
    m_control.Abort();
    m_items.clear();
}

bool CMirelCalc::SwapSides(const QString& firstCavity, const QString& targetCavity)
{
    // A model without a target cavity compares unequal.
    return (targetCavity.isNull() || firstCavity != targetCavity) && !firstCavity.contains(QStringLiteral("-C"));
}

int CMirelCalc::PanelSteps(int sides, int parts, int mode)
{
    return 7 + sides * parts * (mode == 1 ? 2 : 1);
}

int CMirelCalc::CountProgressUnits(CHarloSystem* system, CHarloModelData* model, int mode)
{
    int units = 0;
    if (Setup(system, model)) {
        for (const auto& item : m_items) {
            int sides = 0;
            for (int side = 0; side < 2; ++side)
                sides += item->GetSideName(side).isEmpty() ? 0 : 1;
            units += PanelSteps(sides, int(m_partNumbers.size()), mode);
        }
        // The hole areas: the list's, then each panel's.
        if (!m_quillProjectPath.isEmpty())
            units += 1 + int(m_items.size());
    }
    m_items.clear();
    return units;
}

void CMirelCalc::InstallAfterEtls()
{
    CEtlCalcCommand::SetAcousticAnalysis([](CEtlCalcOutcome& outcome) {
        CMirelCalc calc;
        const Outcome result = calc.CalculateSystems();
        for (const QString& f : result.failures)
            outcome.failures << QStringLiteral("TL/IL/Alpha: %1").arg(f);
        outcome.messages << result.messages;
        outcome.analysed += result.systems - int(result.failures.size());
        outcome.cancelled = outcome.cancelled || result.cancelled;
        return result.ok && !result.cancelled;
    });
}

void CMirelCalc::GetCalcModelIndices(CZoArray<int>& out) const
{
    out.RemoveAll();
    if (!m_project)
        return;
    for (int i = 0; i < m_project->GetModelCount(); ++i) {
        const CHarloModelData* model = m_project->GetModel(i);
        const CRevoProject* link = model ? model->GetLink() : nullptr;
        if (model && model->GetCalcCheck() && link && link->GetInputPowerFileCount() > 0)
            out.Add(i);
    }
}

CMirelCalc::Outcome CMirelCalc::CalculateSystems()
{
    Outcome outcome;
    CZoArray<int> models;
    GetCalcModelIndices(models);
    struct Entry {
        CHarloModelData* model;
        CHarloSystem* system;
    };
    std::vector<Entry> listed;
    int units = 0;
    for (int m = 0; m < models.GetSize(); ++m) {
        CHarloModelData* model = m_project->GetModel(models[m]);
        CHarloSystemGroup* group = model->GetSystemGroup(kAcoustic);
        if (!group || model->GetCalcLevelLimit() < kRequestedLevel)
            continue;
        for (int j = 0; j < group->GetSystemCount(); ++j) {
            CHarloSystem* system = group->GetSystem(j);
            if (!system || !system->IsEnabled() || !model->IsSystemIndexOnTarget(j, kAcoustic)
                || system->GetCalculatedLevel() >= 5)
                continue;
            listed.push_back({model, system});
            // Counted from the panels the run takes, faces of the input cavities included, and
            // from its parts: a count from the SYSTEM's own plates left the bar full for the
            // last third of the run.
            if (system->GetCalculatedLevel() == 4)
                units += CountProgressUnits(system, model, 1);
        }
    }
    if (listed.empty())
        return outcome;

    CProgressDlgScope scope;
    m_progress = scope.Get();
    // Left with the run, however it ends.
    const auto forget = qScopeGuard([this] { m_progress = nullptr; });
    // Only the steps the run takes: a range with room for more leaves the bar short of its end.
    SetProgressRange(m_progress, 0, std::max(units, 1), 1);
    m_startFailure.clear();
    for (size_t k = 0; k < listed.size(); ++k) {
        const Entry& e = listed[k];
        if (e.system->GetCalculatedLevel() != 4)
            continue;
        SetProgressMessage(m_progress, QStringLiteral("Calculating SYSTEM IL/Alpha [%1]...").arg(e.model->GetName()), true);
        SetProgressSubMessage(m_progress, e.system->GetName(), true);
        const qsizetype told = MessageCount();
        const bool setUp = Setup(e.system, e.model);
        const bool ok = setUp && Run(1);
        outcome.ok = outcome.ok && ok;
        // The SYSTEM a Cancel stopped did not fail: it keeps what it had, as the closing
        // message says.
        if (m_control.IsCancelled()) {
            outcome.cancelled = true;
            break;
        }
        ++outcome.systems;
        if (!ok && !m_startFailure.isEmpty()) {
            // Every SYSTEM left would fail alike, a start attempt per panel: the analysis fails
            // once, naming them all and why.
            QStringList left;
            for (size_t j = k; j < listed.size(); ++j)
                if (listed[j].system->GetCalculatedLevel() == 4)
                    left << QStringLiteral("%1 / %2").arg(listed[j].model->GetName(), listed[j].system->GetName());
            outcome.failures << QStringLiteral("%1: not calculated, the model program could not be started: %2")
                                    .arg(left.join(QStringLiteral(", ")), m_startFailure);
            break;
        }
        if (!ok)
            outcome.failures << QStringLiteral("%1 / %2: %3")
                                    .arg(e.model->GetName(), e.system->GetName(), FailureReason(told, setUp));
    }
    outcome.messages = m_messages;
    return outcome;
}

qsizetype CMirelCalc::MessageCount()
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

QString CMirelCalc::FailureReason(qsizetype from, bool setUp)
{
    // The words of the panels and the model program during the SYSTEM's run, each with its
    // panel: a failure without its reason leaves the user nothing to mend.
    std::lock_guard lock(m_mutex);
    const QStringList said = m_messages.mid(from);
    if (!said.isEmpty())
        return QString(said.join(QStringLiteral("; "))).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return setUp ? QStringLiteral("its TL/IL/absorption values could not be calculated.")
                 : QStringLiteral("it has no panel between two cavities of the model.");
}

bool CMirelCalc::Setup(CHarloSystem* system, CHarloModelData* model)
{
    m_system = system;
    m_model = model;
    m_bandCount = model ? model->GetFreqCount() : 0;
    m_items.clear();
    m_listHoleAreas.clear();
    m_quillProjectPath = GetQuillProjectPath(model);
    if (!system || !model)
        return false;

    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, false);
    auto addOnce = [&plates](int p) {
        if (plates.Find(p) < 0)
            plates.Add(p);
    };
    const TagCavityFaceList& faces = model->GetCavityFaceList();
    for (int c = 0; c < cavities.GetSize(); ++c) {
        const int cavity = cavities[c];
        const TagSubsystemList& list = model->GetSubsystemList(2);
        if (cavity < 0 || cavity >= list.GetSize() || list.GetAt(cavity)->nInput == 0)
            continue;
        for (int f = 0; f < faces.GetSize(); ++f) {
            const TAG_CAVITYFACE* face = faces.GetAt(f);
            if ((face->nCavity1 == cavity && face->nCavity2 >= 0) || face->nCavity2 == cavity)
                addOnce(face->nFaceIndex);
        }
    }

    CRevoProject* link = model->GetLink();
    const QString target = model->GetTargetCavityName();
    for (int i = 0; i < plates.GetSize(); ++i) {
        const TAG_CAVITYFACE* face = model->GetCavityFace(plates[i]);
        // A panel the model knows no cavities of cannot be calculated as a partition.
        if (!face)
            continue;
        auto item = std::make_unique<CMirelSubsystem>(model);
        if (link) {
            item->Revo().AttachModelData(link, model->GetSourceType());
            item->modelProjectIndex = link->GetModelProjectIndex();
        }
        item->panel = plates[i];
        item->targetCavity = face->nCavity1;
        item->sourceCavity = face->nCavity2;
        if (SwapSides(item->GetSideName(0), target))
            std::swap(item->targetCavity, item->sourceCavity);
        m_items.push_back(std::move(item));
    }

    // The model keeps no list of plate parts: every part counts as a trim part.
    m_platePartNumbers.clear();
    m_partNumbers.clear();
    m_partNames.clear();
    for (int list = 0; list < 2; ++list) {
        const TagEtlPartsList& records = system->GetEtlPartsList(list);
        for (int r = 0; r < records.GetSize(); ++r) {
            const QString number = records.GetAt(r)->strText1;
            if (number.isEmpty() || m_platePartNumbers.contains(number) || m_partNumbers.contains(number))
                continue;
            m_partNumbers << number;
            m_partNames << records.GetAt(r)->strText2;
        }
    }
    return !m_items.empty();
}

// ---------------------------------------------------------------- the run

std::function<CQuillWrapper&(const QString&)>& CMirelCalc::QuillOpener()
{
    static std::function<CQuillWrapper&(const QString&)> opener;
    return opener;
}

bool CMirelCalc::LoadHoleAreas()
{
    m_listHoleAreas.clear();
    for (const auto& item : m_items)
        item->holeAreas.clear();
    if (m_quillProjectPath.isEmpty())
        return true;
    SetProgressStatus(m_progress, kLoadingHoles, true);
    QStringList names;
    CProjectManager::GetSystemPartNames(m_model, m_system, names);
    QStringList subsystems;
    for (const auto& item : m_items)
        subsystems << item->GetName();
    CMirelHoleAreas::Tables tables;
    try {
        // Without the post-processor the hole areas would silently count 0: the run fails.
        if (!QuillOpener())
            throw CHarloUserException();
        CMirelHoleAreas holes(QuillOpener()(m_quillProjectPath), names);
        const bool loaded = holes.Load(
            m_partNumbers, subsystems, tables,
            [this] {
                if (m_progress && CheckProgressCanceled(m_progress))
                    m_control.Cancel();
                return m_control.IsCancelled();
            },
            [this] { StepProgress(m_progress); });
        if (!loaded)
            return false;
    } catch (const std::exception&) {
        std::lock_guard lock(m_mutex);
        m_messages << kHolesFailed.arg(m_quillProjectPath);
        return false;
    }
    m_listHoleAreas = std::move(tables.list);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->holeAreas = std::move(tables.subsystems[i]);
    return true;
}

bool CMirelCalc::Run(int mode)
{
    CMirelData* root = m_system ? m_system->GetOrAddMirelData() : nullptr;
    if (!root || m_items.empty())
        return false;
    m_mode = mode;
    m_totalArea = 0.0;
    m_run.Reset(m_maxThreads);
    m_control.Reset();

    bool ok = LoadHoleAreas();
    try {
        if (ok)
            m_run.RunAll(
                m_progress, [this] { CheckAbort(); }, [this](size_t i) { StartWorker(i); });
    } catch (const Abort&) {
        ok = false;
        // A worker waiting on a busy model program is freed by ending that process.
        m_run.StopAll(m_progress, kStopGraceMs);
    }
    for (const auto& item : m_items) {
        item->thread.reset();
        item->EndProcess();
        ok = ok && item->state.load() == CMirelSubsystem::Done;
    }
    // The steps of the panels that ended after the last pump reach the bar too.
    for (int steps = m_control.TakeSteps(); steps > 0; --steps)
        StepProgress(m_progress);

    // The new tree is built aside; it replaces the former results only when the SYSTEM is whole,
    // so a failed or cancelled run leaves the results (and the windows showing them) as they were.
    std::unique_ptr<CMirelData> staging;
    if (ok) {
        staging = std::make_unique<CMirelData>(root->GetName(), mode, nullptr);
        auto* t = new CMirelData(m_system->GetName(), 1, staging.get());
        t->Init(m_bandCount, -307.0);
        for (const auto& item : m_items) {
            if (item->result)
                staging->AddChild(item->result.release());
        }
        ok = BuildSystemValues(staging.get());
    }
    if (ok) {
        CarryFlatSamples(root, staging.get());
        root->RemoveAll();
        root->SetID(mode);
        while (staging->GetChildCount() > 0)
            root->AddChild(staging->GetChild(0));
        m_system->SetCalculatedLevel(5);
    }
    m_items.clear();
    return ok;
}

namespace {

bool HasFlatSampleBelow(const CMElement* e)
{
    for (const CMElement* c : e->GetChildren()) {
        const auto* m = dynamic_cast<const CMirelData*>(c);
        if (m && (m->GetFlatSample() || HasFlatSampleBelow(m)))
            return true;
    }
    return false;
}

} // namespace

void CMirelCalc::CarryFlatSamples(CMirelData* from, CMirelData* to)
{
    for (CMElement* c : from->GetChildren()) {
        auto* old = dynamic_cast<CMirelData*>(c);
        if (!old || (!old->GetFlatSample() && !HasFlatSampleBelow(old)))
            continue;
        CMirelData* match = nullptr;
        for (CMElement* n : to->GetChildren()) {
            if (n->GetName() == old->GetName() && n->GetID() == old->GetID()) {
                match = dynamic_cast<CMirelData*>(n);
                break;
            }
        }
        if (!match) {
            match = new CMirelData(old->GetName(), old->GetID(), to);
            match->Init(old->GetBandCount(), -307.0);
            for (int i = 0; i < old->GetBandCount(); ++i)
                match->GetFunc()->DataIndex(i) = old->GetFreq(i);
        }
        if (old->GetFlatSample())
            match->SetFlatSample(old->TakeFlatSample());
        CarryFlatSamples(old, match);
    }
}

bool CMirelCalc::BuildSystemValues(CMirelData* staging)
{
    MirelSystemInput in;
    in.bandCount = m_bandCount;
    if (const COctaveManager* bands = m_model->GetOctaveManager()) {
        for (int i = 0; i < m_bandCount; ++i)
            in.freqs << bands->GetFreq(i);
    }
    in.mode = m_mode;
    for (const auto& item : m_items)
        in.panelNames << item->GetName();
    in.partNumbers = m_partNumbers;
    in.partNames = m_partNames;
    in.listHoleAreas = m_listHoleAreas;
    in.totalArea = m_totalArea;
    // A part's record names the panels it lies on; without a record it counts on every panel.
    std::vector<int> panels;
    for (const auto& item : m_items)
        panels.push_back(item->panel);
    CHarloSystem* system = m_system;
    const QStringList numbers = m_partNumbers;
    in.partApplies = [system, numbers, panels](int part, int position) {
        const TAG_PARTREFAREA* ref = system->FindPartRefArea(numbers.value(part));
        if (!ref)
            return true;
        return position < ref->subsystems.GetSize() && ref->subsystems[position] != 0;
    };
    return CMirelSystemValues::Build(staging, in);
}

void CMirelCalc::StartWorker(size_t index)
{
    CMirelSubsystem* item = m_items[index].get();
    item->state.store(CMirelSubsystem::Queued);
    item->thread = std::make_unique<CEtlWorker>(
        [this] {
            const int position = m_run.ClaimNext();
            if (position < 0)
                return;
            CMirelSubsystem* claimed = m_items[size_t(position)].get();
            MirelPanelInput in;
            in.bandCount = m_bandCount;
            in.mode = m_mode;
            in.partNumbers = m_partNumbers;
            in.partNames = m_partNames;
            in.platePartNumbers = m_platePartNumbers;
            in.step = [this] { m_control.Step(); };
            in.checkAbort = [this] {
                if (m_control.IsAborted())
                    throw CHarloUserException();
            };
            bool ok = false;
            try {
                ok = CMirelPanelCalc(*claimed, in).Run();
            } catch (const CHarloUserException&) {
                ok = false;
                if (claimed->startFailed.load()) {
                    // The program's message went to the messages: its words say why.
                    std::lock_guard lock(m_mutex);
                    const QString prefix = claimed->GetName() + QStringLiteral(": ");
                    for (qsizetype i = m_messages.size() - 1; m_startFailure.isEmpty() && i >= 0; --i)
                        if (m_messages[i].startsWith(prefix))
                            m_startFailure = m_messages[i].mid(prefix.size()).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    if (m_startFailure.isEmpty())
                        m_startFailure = QStringLiteral("no reason given.");
                    claimed->error.store(1);
                }
            } catch (const std::exception& e) {
                // A Cancel ends the processes of the panels still working: no failure of theirs.
                if (!m_control.IsAborted()) {
                    HarloUser().ShowMessage(DescribeItemFailure(e));
                    claimed->error.store(1);
                }
            }
            if (ok && claimed->result) {
                std::lock_guard lock(m_mutex);
                m_totalArea += claimed->result->m_area;
            }
            claimed->state.store(ok ? CMirelSubsystem::Done : CMirelSubsystem::Failed);
            try {
                claimed->EndProcess();
            } catch (const std::exception&) {
                // The process has ended already.
            }
        },
        [this, item](const QString& text) {
            std::lock_guard lock(m_mutex);
            m_messages << QStringLiteral("%1: %2").arg(item->GetName(), text);
        },
        [this] { m_control.Notify(); }, [this] { m_control.Abort(); });
}

void CMirelCalc::CheckAbort()
{
    if (m_progress && CheckProgressCanceled(m_progress))
        m_control.Cancel();
    for (const auto& item : m_items) {
        if (item->error.load())
            m_control.Abort();
    }
    if (m_control.IsAborted())
        throw Abort();
}

