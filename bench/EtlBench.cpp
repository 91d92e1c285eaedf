// The ETL calculation of the sample design project (examples/sample-car.hlo) on real model-program
// processes: the whole acoustic and structural calculation on 1, 2, 4 and all worker threads
// (wall time; "speedup" is the one-thread time of this run over this time, "efficiency" the
// speedup per thread, "cpu_s" the processor time of this process and the model programs it
// waited for ("own_cpu_s" this process alone), which on a loaded machine tells a lack of free
// cores from work that grew, "busy" that time over the wall time: the processors kept busy on
// average; "bound_s" the shortest time any schedule on that many threads could take with the
// one-thread run's work times: per phase (target SPLs and items of each kind, one after the
// other) the larger of its work shared evenly and its longest piece, plus the one-thread run's
// time outside its workers; "to_bound" bound_s over the time taken; "chain_bound_s" and
// "to_chain_bound" the same with the target-SPL runs of the models that save into one
// model-program document taken as one piece (each opens what the one before saved); a table per
// run gives each phase's span, both bounds, work, longest piece and pieces side by side), the
// automation calls the design program sends per item (counted where they are sent, listed by
// member), and
// the overhead every item pays for its own process: start `revo --automation`, open the sample
// document, close it and end the process; and whether the model program's writes sent in bulk
// give every ETL function bit for bit as one call per write does (SEA_ETL_DUMP=<prefix> also
// writes them to a file per level, to compare two builds). Run under dbus-run-session when no session bus
// exists; SEA_ETL_BENCH_LEVEL (2 to 5, default 4) sets the level calculated; SEA_ETL_TIMELINE=1 lists
// every piece of each run with its begin and end.
#include "etl/CEtlAdmission.h"
#include "etl/CEtlCalc.h"
#include "etl/CEtlCalcCommand.h"

#include "automation/CAutomationStats.h"
#include "automation/CDispatch.h"
#include "automation/CRevoManager.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "ipc/CChildProcess.h"
#include "settings/CSettingsStore.h"
#include "EtlSampleProject.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

/// The phases of a run: target SPLs (pass 1) and items (pass 2) of each kind.
struct Phase {
    int kind = 0;
    int pass = 0;
    auto operator<=>(const Phase&) const = default;
};

/// One piece of work as the engine's worker reported it.
struct Piece {
    Phase phase;
    QString label;
    std::chrono::steady_clock::time_point begin, end;
};

/// The work of each phase of one run, as the engine's workers report it.
struct PhaseWork {
    std::vector<double> seconds; ///< one entry per model or item
    /// The work of pieces that cannot overlap, summed: the target-SPL runs of the models that
    /// save into one model-program document follow each other (each opens what the one before
    /// saved); any other piece is a chain of its own.
    std::map<QString, double> chains;
    std::chrono::steady_clock::time_point first = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::time_point::min();
    double Sum() const { return std::accumulate(seconds.begin(), seconds.end(), 0.0); }
    double Longest() const { return seconds.empty() ? 0.0 : *std::max_element(seconds.begin(), seconds.end()); }
    double Span() const { return seconds.empty() ? 0.0 : std::chrono::duration<double>(last - first).count(); }
    double LongestChain() const
    {
        double most = 0.0;
        for (const auto& [key, sum] : chains)
            most = std::max(most, sum);
        return most;
    }
    /// The shortest time any schedule on `threads` can give the phase: its work shared evenly,
    /// or its longest piece (with `chained`, its longest chain).
    double Bound(int threads, bool chained) const
    {
        return std::max(Sum() / double(threads), chained ? LongestChain() : Longest());
    }
};

/// Collects the work times of one run from the engine's hook.
class WorkRecorder {
public:
    explicit WorkRecorder(const CHarloProject& project)
    {
        // The models' labels as the engine gives them, with the document each saves into.
        for (int m = 0; m < project.GetModelCount(); ++m) {
            const CHarloModelData* model = project.GetModel(m);
            if (model && model->GetLink())
                m_documents[QStringLiteral("Model [%1]").arg(model->GetName())] = model->GetLink()->GetProjectFile();
        }
        CEtlCalc::SetWorkTimeHook([this](int kind, int pass, const QString& label, std::chrono::steady_clock::time_point begin,
                                         std::chrono::steady_clock::time_point end) {
            std::lock_guard lock(m_mutex);
            PhaseWork& w = m_phases[Phase{kind, pass}];
            w.seconds.push_back(std::chrono::duration<double>(end - begin).count());
            const auto document = m_documents.find(label);
            w.chains[pass == 1 && document != m_documents.end() ? QStringLiteral("document ") + document->second
                                                                : QStringLiteral("piece %1").arg(w.seconds.size())] +=
                w.seconds.back();
            w.first = std::min(w.first, begin);
            w.last = std::max(w.last, end);
            m_pieces.push_back(Piece{Phase{kind, pass}, label, begin, end});
        });
    }
    ~WorkRecorder() { CEtlCalc::SetWorkTimeHook(nullptr); }
    std::map<Phase, PhaseWork> Take()
    {
        std::lock_guard lock(m_mutex);
        return std::move(m_phases);
    }
    std::vector<Piece> TakePieces()
    {
        std::lock_guard lock(m_mutex);
        return std::move(m_pieces);
    }

private:
    std::map<QString, QString> m_documents; // by model label
    std::mutex m_mutex;
    std::map<Phase, PhaseWork> m_phases;
    std::vector<Piece> m_pieces;
};

/// The sample project, and what the runs learn of it.
struct Sample : EtlSampleProject {
    double oneThreadSeconds = 0.0;
    /// The work of the one-thread run, phase by phase.
    std::map<Phase, PhaseWork> oneThreadWork;
    bool warm = false;
};

/// The shortest time any schedule on `threads` can take with the one-thread run's work times:
/// per phase the larger of its work shared evenly and its longest piece, or with `chained` its
/// longest chain of pieces that cannot overlap (the phases follow each other), plus what the
/// one-thread run spent outside its workers (taken as serial).
double ScheduleBound(const Sample& s, int threads, bool chained)
{
    double work = 0.0, bound = 0.0;
    for (const auto& [phase, w] : s.oneThreadWork) {
        work += w.Sum();
        bound += w.Bound(threads, chained);
    }
    return bound + std::max(0.0, s.oneThreadSeconds - work);
}

Sample& Shared()
{
    static int argc = 1;
    static char arg0[] = "sea_etl_bench";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static Sample sample;
    return sample;
}

int Level();
double ProcessAndChildrenCpuSeconds();
double OwnCpuSeconds();

/// Runs the acoustic and then the structural calculation up to `level` (0: the level the bench
/// was given); false (with the reason) when one fails.
bool RunBothKinds(int threads, int* items, QString* why, int level = 0)
{
    if (level == 0)
        level = Level();
    for (int kind : {2, 1}) {
        CEtlCalcRequest request;
        request.kind = kind;
        request.level = kind == 2 ? level : std::min(level, 4);
        request.recalculate = true;
        request.threads = threads;
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
        if (!outcome.ok) {
            *why = outcome.failures.join(QLatin1Char('\n'));
            return false;
        }
        *items += outcome.items;
    }
    return true;
}

int Level()
{
    const int level = qEnvironmentVariableIntValue("SEA_ETL_BENCH_LEVEL");
    return level >= 2 && level <= 5 ? level : 4;
}

/// The first calculation of a project also imports the SYSTEMs' part data and makes the work
/// folders; one untimed run first, so that every measured run does the same work.
bool Warm(benchmark::State& state)
{
    Sample& s = Shared();
    if (s.warm)
        return true;
    int ignored = 0;
    QString why;
    if (!RunBothKinds(0, &ignored, &why)) {
        state.SkipWithError(qPrintable(why));
        return false;
    }
    s.warm = true;
    return true;
}

void BM_SampleProjectEtls(benchmark::State& state)
{
    Sample& s = Shared();
    if (!s.project) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const int threads = int(state.range(0));
    if (!Warm(state))
        return;
    int items = 0;
    WorkRecorder recorder(*s.project);
    const double cpuBefore = ProcessAndChildrenCpuSeconds();
    const double ownBefore = OwnCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QString why;
        if (!RunBothKinds(threads, &items, &why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / double(state.iterations());
    const double cpu = (ProcessAndChildrenCpuSeconds() - cpuBefore) / double(state.iterations());
    const double own = (OwnCpuSeconds() - ownBefore) / double(state.iterations());
    const std::map<Phase, PhaseWork> work = recorder.Take();
    if (threads == 1) {
        s.oneThreadSeconds = seconds;
        s.oneThreadWork = work;
    }
    state.counters["items"] = benchmark::Counter(double(items) / double(state.iterations()));
    state.counters["threads"] = threads;
    state.counters["cpu_s"] = cpu;
    // Of which this process (the engine and its workers' automation clients).
    state.counters["own_cpu_s"] = own;
    // Processors busy on average: this process and the model programs it started.
    state.counters["busy"] = cpu / seconds;
    if (s.oneThreadSeconds > 0.0) {
        state.counters["speedup"] = s.oneThreadSeconds / seconds;
        state.counters["efficiency"] = s.oneThreadSeconds / seconds / threads;
        const double bound = ScheduleBound(s, threads, false);
        state.counters["bound_s"] = bound;
        state.counters["bound_speedup"] = s.oneThreadSeconds / bound;
        state.counters["to_bound"] = bound / seconds;
        const double chainBound = ScheduleBound(s, threads, true);
        state.counters["chain_bound_s"] = chainBound;
        state.counters["to_chain_bound"] = chainBound / seconds;
    }
    // Each phase: its span in this run against its bound from the one-thread work times, its
    // work (sum of its pieces' times) and the processors its pieces kept busy side by side.
    std::printf("threads %d: %-24s %6s %8s %8s %8s %8s %8s %9s\n", threads, "phase", "pieces", "span_s", "bound_s",
                "chain_s", "work_s", "longest", "parallel");
    for (const auto& [phase, w] : work) {
        const auto one = s.oneThreadWork.find(phase);
        const double bound = one == s.oneThreadWork.end() ? 0.0 : one->second.Bound(threads, false);
        const double chainBound = one == s.oneThreadWork.end() ? 0.0 : one->second.Bound(threads, true);
        std::printf("threads %d: %-24s %6zu %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f\n", threads,
                    qPrintable(QStringLiteral("%1 %2").arg(phase.kind == 2 ? QStringLiteral("acoustic") : QStringLiteral("structural"),
                                                          phase.pass == 1 ? QStringLiteral("target SPLs") : QStringLiteral("items"))),
                    w.seconds.size(), w.Span(), bound, chainBound, w.Sum(), w.Longest(), w.Span() > 0.0 ? w.Sum() / w.Span() : 0.0);
    }
    // With SEA_ETL_TIMELINE set, every piece of the run: when it began and ended after the start.
    if (qEnvironmentVariableIsSet("SEA_ETL_TIMELINE")) {
        std::vector<Piece> pieces = recorder.TakePieces();
        std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
        for (const Piece& p : pieces)
            std::printf("threads %d: %7.3f %7.3f %6.3f %s %s %s\n", threads,
                        std::chrono::duration<double>(p.begin - start).count(),
                        std::chrono::duration<double>(p.end - start).count(),
                        std::chrono::duration<double>(p.end - p.begin).count(),
                        p.phase.kind == 2 ? "ac" : "st", p.phase.pass == 1 ? "spl " : "item", qPrintable(p.label));
    }
    std::fflush(stdout);
    state.SetItemsProcessed(items);
}

/// Processor seconds of this process alone.
double OwnCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

/// Processor seconds of this process and of every child it has waited for.
double ProcessAndChildrenCpuSeconds()
{
    double total = 0.0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage use{};
        getrusage(who, &use);
        total += double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
            + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    }
    return total;
}

/// The processor time of `python3 -c pass` started as a model-program process is (a child
/// process started and waited for), averaged over `runs`; 0 when python3 cannot be run.
double PythonStartCpuSeconds(int runs)
{
    const double before = ProcessAndChildrenCpuSeconds();
    for (int i = 0; i < runs; ++i) {
        CChildProcess child;
        if (!child.Start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("pass")}))
            return 0.0;
        child.WaitForExit(-1);
    }
    return (ProcessAndChildrenCpuSeconds() - before) / double(runs);
}

// Start, open, close and quit of one ETL item's model-program process, in processor time of
// both processes against a python3 that does nothing, started the same way (ratio_to_python).
void BM_ItemProcessOverhead(benchmark::State& state)
{
    Sample& s = Shared();
    if (!s.project) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    CRevoProject* link = s.project->GetModel(1)->GetLink();
    const double before = ProcessAndChildrenCpuSeconds();
    for (auto _ : state) {
        CRevoManager manager(link, 0);
        manager.GetRevoWrapper(true, false);
        manager.CloseProject();
        manager.QuitRevo();
    }
    const double cpu = (ProcessAndChildrenCpuSeconds() - before) / double(state.iterations());
    const double python = PythonStartCpuSeconds(int(state.iterations()));
    state.counters["cpu_s"] = cpu;
    state.counters["python_cpu_s"] = python;
    if (python > 0.0)
        state.counters["ratio_to_python"] = cpu / python;
}

// The automation calls one calculation sends (both kinds on one thread), counted where this
// process sends them: every method call of the automation interface (name look-ups and releases
// included), over the calculation items and the model programs of the target-SPL pass, listed
// by member ("<class>.<member>", the class as the model program names its objects).
void BM_AutomationCallsPerItem(benchmark::State& state)
{
    Sample& s = Shared();
    if (!s.project) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    if (!Warm(state))
        return;
    int items = 0;
    long long sent = 0;
    CAutomationStats::SetTallyByMember(true);
    for (auto _ : state) {
        QString why;
        const long long sentBefore = CAutomationStats::CallsSent();
        const bool ok = RunBothKinds(1, &items, &why);
        sent += CAutomationStats::CallsSent() - sentBefore;
        if (!ok) {
            CAutomationStats::SetTallyByMember(false);
            state.SkipWithError(qPrintable(why));
            return;
        }
    }
    const std::map<QString, long long> byMember = CAutomationStats::CallsByMember();
    CAutomationStats::SetTallyByMember(false);
    const double runs = double(state.iterations());
    state.counters["calls"] = double(sent) / runs;
    state.counters["items"] = double(items) / runs;
    if (items > 0)
        state.counters["calls_per_item"] = double(sent) / double(items);
    std::vector<std::pair<long long, QString>> rows;
    for (const auto& [member, count] : byMember)
        rows.emplace_back(count, member);
    std::sort(rows.rbegin(), rows.rend());
    std::printf("%-48s %10s %10s\n", "automation member", "calls", "per item");
    for (const auto& [count, member] : rows)
        std::printf("%-48s %10lld %10.1f\n", qPrintable(member), count,
                    items > 0 ? double(count) / double(items) : 0.0);
    std::fflush(stdout);
}

/// Every band function below the SYSTEMs of the sample, by its path.
std::map<QString, std::vector<double>> EtlFunctions(const CHarloProject& project)
{
    std::map<QString, std::vector<double>> out;
    std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
        for (const CMElement* child : e->GetChildren()) {
            const QString p = path + QLatin1Char('/') + child->GetName();
            if (const auto* f = DynamicDowncast<CZoFunc>(child))
                out[p] = f->GetValues();
            walk(child, p);
        }
    };
    for (int m = 1; m < project.GetModelCount(); ++m) {
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            const CHarloSystemGroup* group = project.GetModel(m)->GetSystemGroup(kind);
            for (int s = 0; s < group->GetSystemCount(); ++s)
                walk(group->GetSystem(s), QStringLiteral("%1/%2/%3").arg(m).arg(kind).arg(group->GetSystem(s)->GetName()));
        }
    }
    return out;
}

/// With SEA_ETL_DUMP=<prefix>, the functions go to "<prefix>.L<level>" one a line, each value in
/// hexadecimal floating point, so that two builds' results can be compared bit for bit.
void DumpFunctions(const std::map<QString, std::vector<double>>& functions, int level)
{
    const QString prefix = qEnvironmentVariable("SEA_ETL_DUMP");
    if (prefix.isEmpty())
        return;
    QFile file(QStringLiteral("%1.L%2").arg(prefix).arg(level));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const auto& [path, values] : functions) {
        QByteArray line = path.toUtf8();
        char text[64];
        for (const double v : values) {
            std::snprintf(text, sizeof text, " %a", v);
            line += text;
        }
        file.write(line + '\n');
    }
}

// The whole calculation (both kinds, all threads) up to the level given, with the model
// program's writes and trim edits sent one call per write and then through its bulk members:
// same_results is 1 when every ETL function of the sample (every level up to the one calculated,
// level 1 included) is equal bit for bit.
void BM_BulkWritesSameEtls(benchmark::State& state)
{
    const int level = int(state.range(0));
    Sample& s = Shared();
    if (!s.project) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const bool before = CRevoManager::BulkWrites();
    for (auto _ : state) {
        std::map<QString, std::vector<double>> results[2];
        for (int bulk : {0, 1}) {
            CRevoManager::SetBulkWrites(bulk == 1);
            int items = 0;
            QString why;
            if (!RunBothKinds(0, &items, &why, level)) {
                CRevoManager::SetBulkWrites(before);
                state.SkipWithError(qPrintable(why));
                return;
            }
            results[bulk] = EtlFunctions(*s.project);
        }
        bool same = results[0].size() == results[1].size();
        for (const auto& [path, values] : results[0]) {
            const auto it = results[1].find(path);
            same = same && it != results[1].end() && it->second.size() == values.size()
                && std::memcmp(it->second.data(), values.data(), values.size() * sizeof(double)) == 0;
        }
        state.counters["functions"] = double(results[0].size());
        state.counters["same_results"] = same ? 1 : 0;
        DumpFunctions(results[1], level);
    }
    CRevoManager::SetBulkWrites(before);
}

} // namespace

BENCHMARK(BM_BulkWritesSameEtls)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK(BM_AutomationCallsPerItem)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ItemProcessOverhead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SampleProjectEtls)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(CEtlAdmission::ProcessorCount());

BENCHMARK_MAIN();
