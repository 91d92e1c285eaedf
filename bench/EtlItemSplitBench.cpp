// Where the time of one ETL item goes: the acoustic calculation of the sample design project
// (examples/sample-car.hlo) on one worker thread, each item's model-program process timed behind
// the engine's driver interface. Every call the engine makes of its driver is timed (wall clock)
// and put in one of these steps:
//   start      the `revo --automation` process started until it answers on the bus
//   open       the project opened (and closed, copied, saved, its path set)
//   isolation  the SYSTEM isolated: CLF cuts and total-DLF writes
//   edits      model projects and their trim databases fetched for trim edits
//   rebuild    a model project's data rebuilt after its trim edits (or its measured DLFs taken)
//   solves     one-watt and input-power solves
//   reads      energies, energy ratios, input powers, loss factors and measured data read back
//   quit       the process asked to quit and ended
//   engine     the rest of the item's time: the design program's own work between the calls
//              (and the trim proxies' calls made below a fetched model project)
// Each counter is seconds per item ("<step>_s"), its share of the item ("<step>_pct") and the
// automation calls the step sent per item ("<step>_calls"); an
// item's time (item_s) is the run's wall time over its items. An item's program is started, and
// its project opened, ahead of the item while the one before it runs: those steps overlap other
// items, so the steps may add up to more than item_s and engine (the rest) is then negative.
// The target-SPL pass of each model
// runs through the same interface and is reported apart (pass1_s per model, not in item_s). Run under dbus-run-session when no session bus exists;
// SEA_ETL_BENCH_LEVEL (2 to 5, default 4) sets the level calculated.
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlCalcSystem.h"
#include "etl/CEtlRevoDriver.h"
#include "etl/IEtlRevo.h"

#include "automation/CAutomationStats.h"
#include "automation/CDispatch.h"
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"
#include "EtlSampleProject.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

enum Step { kStart, kOpen, kIsolation, kEdits, kRebuild, kSolves, kReads, kQuit, kSteps };
constexpr std::array<const char*, kSteps> kStepNames = {"start",   "open",   "isolation", "edits",
                                                         "rebuild", "solves", "reads",     "quit"};

/// Seconds and automation calls of each step, for one driver or summed over many.
struct Split {
    std::array<double, kSteps> seconds{};
    std::array<long long, kSteps> calls{};
    double Sum() const
    {
        double sum = 0.0;
        for (const double s : seconds)
            sum += s;
        return sum;
    }
    void Add(const Split& other)
    {
        for (int s = 0; s < kSteps; ++s) {
            seconds[size_t(s)] += other.seconds[size_t(s)];
            calls[size_t(s)] += other.calls[size_t(s)];
        }
    }
};

/// Adds the wall time of its own life, and the calls sent in it, to one step (one worker: the
/// process's call count is this driver's).
class StepTimer {
public:
    StepTimer(Split& split, Step step)
        : m_split(split), m_step(step), m_calls(CAutomationStats::CallsSent()),
          m_start(std::chrono::steady_clock::now())
    {
    }
    ~StepTimer()
    {
        m_split.seconds[size_t(m_step)] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        m_split.calls[size_t(m_step)] += CAutomationStats::CallsSent() - m_calls;
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    Split& m_split;
    Step m_step;
    long long m_calls;
    std::chrono::steady_clock::time_point m_start;
};

/// What every driver of the run added: items and target-SPL passes apart.
struct Totals {
    std::mutex lock;
    Split items;
    Split passes;
    int itemCount = 0;
    int passCount = 0;
};

Totals& Shared()
{
    static Totals totals;
    return totals;
}

class TimedSolveResult : public IEtlSolveResult {
public:
    TimedSolveResult(std::unique_ptr<IEtlSolveResult> inner, Split& split) : m_inner(std::move(inner)), m_split(split) {}
    double CalcEnergy(const QString& subsystem, long band) const override
    {
        StepTimer t(m_split, kReads);
        return m_inner->CalcEnergy(subsystem, band);
    }
    double CalcEnergyRatio(const QString& source, const QString& receiver, long band) const override
    {
        StepTimer t(m_split, kReads);
        return m_inner->CalcEnergyRatio(source, receiver, band);
    }
    bool GetInputPower(CZoVecFunc* func) const override
    {
        StepTimer t(m_split, kReads);
        return m_inner->GetInputPower(func);
    }

private:
    std::unique_ptr<IEtlSolveResult> m_inner;
    Split& m_split;
};

class TimedExpData : public IEtlExpData {
public:
    TimedExpData(std::unique_ptr<IEtlExpData> inner, Split& split) : m_inner(std::move(inner)), m_split(split) {}
    double GetExpEr(const QString& source, const QString& receiver, long band) const override
    {
        StepTimer t(m_split, kReads);
        return m_inner->GetExpEr(source, receiver, band);
    }
    double GetExpCoherence(const QString& source, const QString& receiver, long band) const override
    {
        StepTimer t(m_split, kReads);
        return m_inner->GetExpCoherence(source, receiver, band);
    }

private:
    std::unique_ptr<IEtlExpData> m_inner;
    Split& m_split;
};

class TimedModelProject : public IEtlModelProject {
public:
    TimedModelProject(std::unique_ptr<IEtlModelProject> inner, Split& split) : m_inner(std::move(inner)), m_split(split) {}
    std::unique_ptr<IEtlTrimDb> GetTrimDatabase() override
    {
        StepTimer t(m_split, kEdits);
        return m_inner->GetTrimDatabase();
    }
    void UpdateModelData() override
    {
        StepTimer t(m_split, kRebuild);
        m_inner->UpdateModelData();
    }

private:
    std::unique_ptr<IEtlModelProject> m_inner;
    Split& m_split;
};

/// The real driver, every call timed into its step. The process start is told from the project
/// open by connecting first: Open() alone would do both.
class TimedDriver : public IEtlRevo {
public:
    TimedDriver() = default;
    ~TimedDriver() override
    {
        if (m_started && !m_quit) {
            StepTimer t(m_split, kQuit);
            m_inner.reset(); // ends the process the engine left running
        }
        if (!m_started && !m_pass)
            return; // made and never used
        Totals& totals = Shared();
        std::lock_guard guard(totals.lock);
        if (m_pass) {
            totals.passes.Add(m_split);
            ++totals.passCount;
        } else {
            totals.items.Add(m_split);
            ++totals.itemCount;
        }
    }

    void SetServerThreads(int threads) override { m_inner->SetServerThreads(threads); }
    void AttachModelData(CRevoProject* link, int sourceType) override
    {
        StepTimer t(m_split, kOpen);
        m_inner->AttachModelData(link, sourceType);
    }
    void Open() override
    {
        EnsureStarted();
        StepTimer t(m_split, kOpen);
        m_inner->Open();
    }
    void Connect() override { EnsureStarted(); }
    bool HasOpenProject() const override { return m_inner->HasOpenProject(); }
    int64_t GetProcessID() const override { return m_inner->GetProcessID(); }
    QString GetProjectFilePath() const override { return m_inner->GetProjectFilePath(); }
    void SetProjectFilePath(const QString& path) override
    {
        StepTimer t(m_split, kOpen);
        m_inner->SetProjectFilePath(path);
    }
    void CloseProject() override
    {
        StepTimer t(m_split, kOpen);
        m_inner->CloseProject();
    }
    void ReopenProject() override
    {
        EnsureStarted();
        StepTimer t(m_split, kOpen);
        m_inner->ReopenProject();
    }
    bool SaveProject() override
    {
        StepTimer t(m_split, kOpen);
        return m_inner->SaveProject();
    }
    void Quit() override
    {
        StepTimer t(m_split, kQuit);
        m_inner->Quit();
        m_quit = true;
    }

    int GetModelIndex() const override { return m_inner->GetModelIndex(); }
    void SetModelIndex(int index) override { m_inner->SetModelIndex(index); }
    long GetModelProjectCount() override
    {
        StepTimer t(m_split, kOpen);
        return m_inner->GetModelProjectCount();
    }
    bool CopyModelProject(long index, const QString& name, bool flag, int* copyIndex) override
    {
        StepTimer t(m_split, kOpen);
        return m_inner->CopyModelProject(index, name, flag, copyIndex);
    }
    std::unique_ptr<IEtlModelProject> GetModelProject(int index) override
    {
        StepTimer t(m_split, kEdits);
        std::unique_ptr<IEtlModelProject> project = m_inner->GetModelProject(index);
        return project ? std::make_unique<TimedModelProject>(std::move(project), m_split) : nullptr;
    }

    bool GetTDlfArray(const QString& subsystem, QList<double>* values, int index) override
    {
        StepTimer t(m_split, kReads);
        return m_inner->GetTDlfArray(subsystem, values, index);
    }
    bool GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index) override
    {
        StepTimer t(m_split, kReads);
        return m_inner->GetTDlfArrayPreferExp(subsystem, values, index);
    }
    bool SetTDlfArray(const QString& subsystem, const QList<double>& values) override
    {
        StepTimer t(m_split, kIsolation);
        return m_inner->SetTDlfArray(subsystem, values);
    }
    bool SetTDlfArrays(const QStringList& subsystems, const QList<QList<double>>& values) override
    {
        StepTimer t(m_split, kIsolation);
        return m_inner->SetTDlfArrays(subsystems, values);
    }
    std::unique_ptr<IEtlExpData> GetExpData(int index) override
    {
        StepTimer t(m_split, kReads);
        std::unique_ptr<IEtlExpData> data = m_inner->GetExpData(index);
        return data ? std::make_unique<TimedExpData>(std::move(data), m_split) : nullptr;
    }

    void IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                           const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities) override
    {
        StepTimer t(m_split, kIsolation);
        m_inner->IsolateSubsystems(plates, chosenPlates, cavities, chosenCavities);
    }
    void IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                const CZoArray<int>& extraPlates) override
    {
        StepTimer t(m_split, kIsolation);
        m_inner->IsolateSubsystemGroups(plates, chosenPlates, cavities, chosenCavities, extraPlates);
    }

    std::unique_ptr<IEtlSolveResult> SolveBy1W(const QString& subsystem, int index) override
    {
        StepTimer t(m_split, kSolves);
        return Timed(m_inner->SolveBy1W(subsystem, index));
    }
    std::unique_ptr<IEtlSolveResult> SolveWithInputPowerFile(const QString& path, bool importFlag, int index) override
    {
        StepTimer t(m_split, kSolves);
        return Timed(m_inner->SolveWithInputPowerFile(path, importFlag, index));
    }

    bool RunModelCalculation(CHarloModelData* model) override
    {
        m_pass = true;
        // The pass starts its own process inside; its start is not told apart.
        StepTimer t(m_split, kSolves);
        return m_inner->RunModelCalculation(model);
    }
    void UpdateExpTDLFData() override
    {
        StepTimer t(m_split, kRebuild);
        m_inner->UpdateExpTDLFData();
    }

private:
    void EnsureStarted()
    {
        // Connect() returns at once once the process is up: only the first one is a start.
        StepTimer t(m_split, m_started ? kOpen : kStart);
        m_inner->Connect();
        m_started = true;
    }
    std::unique_ptr<IEtlSolveResult> Timed(std::unique_ptr<IEtlSolveResult> result)
    {
        return result ? std::make_unique<TimedSolveResult>(std::move(result), m_split) : nullptr;
    }

    std::unique_ptr<IEtlRevo> m_inner = std::make_unique<CEtlRevoDriver>();
    Split m_split;
    bool m_started = false;
    bool m_quit = false;
    bool m_pass = false;
};

using SampleProject = EtlSampleProject;

int Level()
{
    const int level = qEnvironmentVariableIntValue("SEA_ETL_BENCH_LEVEL");
    return level >= 2 && level <= 5 ? level : 4;
}

bool RunAcoustic(QString* why)
{
    CEtlCalcRequest request;
    request.kind = 2;
    request.level = Level();
    request.recalculate = true;
    request.threads = 1;
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    if (!outcome.ok)
        *why = outcome.failures.isEmpty() ? outcome.message : outcome.failures.join(QLatin1Char('\n'));
    return outcome.ok;
}

void BM_EtlItemSplit(benchmark::State& state)
{
    static int argc = 1;
    static char arg0[] = "sea_etl_item_split_bench";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    // Stays for the process: it is the current document the engine reads.
    static SampleProject sample;
    if (!sample.project) {
        state.SkipWithError(qPrintable(sample.error));
        return;
    }
    // The first calculation also imports the SYSTEMs' part data and makes the work folders: one
    // untimed run first, so that the timed run is what a user's next calculation costs.
    QString why;
    if (!RunAcoustic(&why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    const EtlRevoFactory before =
        CEtlCalcSystem::SetRevoFactory([] { return std::unique_ptr<IEtlRevo>(std::make_unique<TimedDriver>()); });
    Totals& totals = Shared();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!RunAcoustic(&why)) {
            CEtlCalcSystem::SetRevoFactory(before);
            state.SkipWithError(qPrintable(why));
            return;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CEtlCalcSystem::SetRevoFactory(before);
    std::lock_guard guard(totals.lock);
    if (totals.itemCount == 0) {
        state.SkipWithError("no calculation item ran");
        return;
    }
    // One worker: the items follow each other, so what the drivers' calls leave of the run's wall
    // time is the engine's own work (the target-SPL passes taken out).
    const Split& items = totals.items;
    const double count = double(totals.itemCount);
    const double perItem = (wall - totals.passes.Sum()) / count;
    for (int s = 0; s < kSteps; ++s) {
        const double seconds = items.seconds[size_t(s)] / count;
        state.counters[std::string(kStepNames[size_t(s)]) + "_s"] = seconds;
        state.counters[std::string(kStepNames[size_t(s)]) + "_pct"] = perItem > 0.0 ? 100.0 * seconds / perItem : 0.0;
        state.counters[std::string(kStepNames[size_t(s)]) + "_calls"] = double(items.calls[size_t(s)]) / count;
    }
    const double engine = perItem - items.Sum() / count;
    state.counters["engine_s"] = engine;
    state.counters["engine_pct"] = perItem > 0.0 ? 100.0 * engine / perItem : 0.0;
    state.counters["item_s"] = perItem;
    state.counters["items"] = count / double(state.iterations());
    if (totals.passCount > 0)
        state.counters["pass1_s"] = totals.passes.Sum() / totals.passCount;
    state.counters["level"] = Level();
}

} // namespace

BENCHMARK(BM_EtlItemSplit)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
