// How the model program scales with the model: generated grid models (examples/generator) of
// 250 to 10,000 subsystems (their couplings grow with them, as a car model's do) made into a
// document of three model projects the way the sample document is made (base model updated,
// hybrid data, two copies with hybrid data of their own),
// then saved and opened again, a one-watt pass of 50 sources on the base model, and the
// analytical build alone on one thread and on all (up to 10,000 subsystems, where a look-up by
// name that scans would show as growth faster than the model).
//
// Each benchmark reports its figures as counters: seconds of each step (wall clock, and with
// "_cpu" the process's processor time, which a machine busy with other work disturbs less), the
// document's size in MB and the peak memory in MB of the step (VmHWM, reset before the step
// through /proc/self/clear_refs); a save and an open also split their processor time into the
// program's and the kernel's and count their page faults. A hybrid copy (copy_cpu_s) is the copy
// of the base model project, the analytical recalculation that marking it modified starts
// (copy_recalc_cpu_s) and the hybrid build. Run one size per process for clean peaks, for example
//   sea_docscale_bench --benchmark_filter='/2000' --benchmark_counters_tabular=true
#include "BenchMemory.h"
#include "BenchRevoHost.h"
#include "ModelGenerator.h"

#include "modify/CRevoModifyCalculators.h"
#include "modify/CSolveWorker.h"
#include "shell/CHybridBuildModelServices.h"
#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CWorkerPool.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "modeldb/CModelData.h"
#include "element/CZoFunc.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"
#include "settings/CSettingsStore.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using bench::PeakMegabytes;
using bench::ResetPeak;

constexpr int kSources = 50;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// The processor time of the whole process (every thread) so far.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

/// The process's user and system processor seconds and its page faults so far: a step whose
/// processor time grows faster than its work shows here whether the program or the kernel
/// (fresh memory, file writes) took the time.
struct Usage {
    double user = 0.0;
    double system = 0.0;
    double faults = 0.0;
    static Usage Now()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return {double(r.ru_utime.tv_sec) + 1e-6 * double(r.ru_utime.tv_usec),
                double(r.ru_stime.tv_sec) + 1e-6 * double(r.ru_stime.tv_usec), double(r.ru_minflt + r.ru_majflt)};
    }
    /// Counters "<step>_user_s", "<step>_sys_s" and "<step>_faults" of the time since `before`.
    static void Report(benchmark::State& state, const char* step, const Usage& before)
    {
        const Usage now = Now();
        state.counters[std::string(step) + "_user_s"] = now.user - before.user;
        state.counters[std::string(step) + "_sys_s"] = now.system - before.system;
        state.counters[std::string(step) + "_faults"] = now.faults - before.faults;
    }
};

/// The program's surroundings: empty settings, its version, the hybrid-build steps and the
/// calculators, as the program installs them at start.
struct Environment {
    Environment()
    {
        CSettingsStore::SetRootPath(settings.path());
        CModuleInfo::RegisterProgramVersion();
        SetHybridBuildServices(&hybridServices);
    }
    ~Environment()
    {
        SetHybridBuildServices(nullptr);
        CSettingsStore::SetRootPath(QString());
    }
    QTemporaryDir settings;
    CHybridBuildModelServices hybridServices;
    CRevoModifyCalculators calculators;
};

/// The generated model's files in `dir`; the number of subsystems.
int WriteModelFiles(const QTemporaryDir& dir, int minSubsystems, QString& file)
{
    CModelData model;
    const int count = ModelGenerator::BuildGridModel(model, minSubsystems);
    file = dir.filePath(QStringLiteral("grid.xml"));
    model.ExportFor206(file, QStringLiteral("bench"), true);
    ModelGenerator::WriteAseaText(model, dir.filePath(QStringLiteral("grid.dat")), QStringLiteral("bench"),
                                  QStringLiteral("01/01/2024 00:00"), nullptr);
    return count;
}

/// Makes the three model projects. The analytical build (import and update of the base model)
/// and the rest are timed apart.
bool MakeDocument(CRevoDoc& doc, const QString& file, benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    CHSEAProject* base = doc.GetProject().CreateBaseModelProject(file, 1, 0, 0);
    if (!base || !base->GetASEAData() || !base->GetASEAData()->Recalculate(true))
        return false;
    state.counters["build_s"] = Seconds(start);
    state.counters["build_cpu_s"] = CpuSeconds() - cpu;
    start = std::chrono::steady_clock::now();
    cpu = CpuSeconds();
    new CHSEAModelData(base->GetASEAData(), base);
    double recalc = 0.0;
    for (int k = 1; k <= 2; ++k) {
        if (!doc.CopyModelProject(0, QStringLiteral("Modified %1").arg(k), false))
            return false;
        const double before = CpuSeconds();
        doc.SetModelModified(k, true);
        recalc += CpuSeconds() - before;
        if (!doc.GetProject().BuildHybridModelAt(k, true))
            return false;
    }
    state.counters["copies_s"] = Seconds(start);
    state.counters["copies_cpu_s"] = CpuSeconds() - cpu;
    // Per copy: all of it, and the analytical recalculation of the copied model within it.
    state.counters["copy_cpu_s"] = state.counters["copies_cpu_s"] / 2.0;
    state.counters["copy_recalc_cpu_s"] = recalc / 2.0;
    return true;
}

void BM_Document(benchmark::State& state)
{
    Environment env;
    QTemporaryDir dir;
    QString file;
    const int subsystems = WriteModelFiles(dir, int(state.range(0)), file);
    const QString path = dir.filePath(QStringLiteral("grid.revo"));
    for (auto _ : state) {
        BenchHost host;
        {
            ResetPeak();
            CRevoDoc doc(&host);
            if (!MakeDocument(doc, file, state)) {
                state.SkipWithError("the document could not be made");
                return;
            }
            state.counters["make_MB"] = PeakMegabytes();
            ResetPeak();
            const auto start = std::chrono::steady_clock::now();
            const double cpu = CpuSeconds();
            const Usage usage = Usage::Now();
            if (!doc.DoSave(path)) {
                state.SkipWithError("the document could not be saved");
                return;
            }
            state.counters["save_s"] = Seconds(start);
            state.counters["save_cpu_s"] = CpuSeconds() - cpu;
            Usage::Report(state, "save", usage);
            state.counters["save_MB"] = PeakMegabytes();
        }
        state.counters["doc_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        ResetPeak();
        const double before = PeakMegabytes();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        const Usage usage = Usage::Now();
        CRevoDoc reopened(&host);
        if (!reopened.OnOpenDocument(path)) {
            state.SkipWithError("the document could not be opened");
            return;
        }
        state.counters["open_s"] = Seconds(start);
        state.counters["open_cpu_s"] = CpuSeconds() - cpu;
        Usage::Report(state, "open", usage);
        state.counters["open_MB"] = PeakMegabytes();
        state.counters["open_grow_MB"] = PeakMegabytes() - before;
    }
    state.counters["subsystems"] = subsystems;
}
BENCHMARK(BM_Document)->Arg(250)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

/// A fingerprint of the analytical results (loss-factor matrix, modal densities, wave numbers):
/// equal builds give equal prints, bit for bit.
double ResultPrint(const CASEAModelData& data)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i, bits >>= 8)
            h = (h ^ (bits & 0xff)) * 1099511628211ull;
    };
    if (const CZoMatFunc* M = data.GetEtaMatrix()) {
        const double* values = M->GetCouplingValues(0);
        for (size_t e = 0; e < size_t(M->GetCouplingCount()) * size_t(M->GetDataCount()); ++e)
            mix(values[e]);
    }
    for (const CZoVecFunc* f : {data.GetModalDensity(), data.GetWaveNumber()})
        for (int b = 0; f && b < f->GetDataCount(); ++b)
            for (int i = 0; i < f->GetSubsystemCount(); ++i)
                mix(f->DataValue(b, i));
    // The TLs kept with each trim set and its two maps.
    if (const CZoTrimDatabase* trims = data.GetTrimDatabase()) {
        for (int i = 0; i < trims->GetTrimSetCount(); ++i) {
            const CZoTrimMapSet* set = trims->GetTrimSet(i);
            for (const CMElement* tl : {set->GetTL(), set->GetTrimMap(0) ? set->GetTrimMap(0)->GetTL() : nullptr,
                                        set->GetTrimMap(1) ? set->GetTrimMap(1)->GetTL() : nullptr})
                if (const auto* f = DynamicDowncast<CZoFunc>(tl))
                    for (int b = 0; b < f->GetDataCount(); ++b)
                        mix(f->DataValue(b));
        }
    }
    return double(h % 1000000007ull);
}

/// The analytical build alone (import of the generated model as the base model project and the
/// recalculation of its analytical data). The trim library remembers repeated calculations for
/// the whole process, so a first build (on every thread the process may use: build_cold_*) warms
/// it, and then one build on one thread (build1_*) and one on every thread (buildN_*) are compared
/// in equal conditions: seconds and processor seconds of each, the threads, the wall-clock
/// speed-up and whether all three gave bit-equal results (same_results 1).
void BM_AnalyticalBuild(benchmark::State& state)
{
    Environment env;
    QTemporaryDir dir;
    QString file;
    const int subsystems = WriteModelFiles(dir, int(state.range(0)), file);
    const int before = CWorkerPool::GetMaxWorkers();
    for (auto _ : state) {
        const struct {
            const char* tag;
            int maxWorkers;
        } runs[] = {{"build_cold", 0}, {"build1", 1}, {"buildN", 0}};
        double prints[3] = {0.0, 0.0, 0.0};
        double wall[3] = {0.0, 0.0, 0.0};
        for (int run = 0; run < 3; ++run) {
            CWorkerPool::SetMaxWorkers(runs[run].maxWorkers);
            BenchHost host;
            CRevoDoc doc(&host);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = CpuSeconds();
            CHSEAProject* base = doc.GetProject().CreateBaseModelProject(file, 1, 0, 0);
            if (!base || !base->GetASEAData() || !base->GetASEAData()->Recalculate(true)) {
                CWorkerPool::SetMaxWorkers(before);
                state.SkipWithError("the model could not be made");
                return;
            }
            wall[run] = Seconds(start);
            state.counters[std::string(runs[run].tag) + "_s"] = wall[run];
            state.counters[std::string(runs[run].tag) + "_cpu_s"] = CpuSeconds() - cpu;
            prints[run] = ResultPrint(*base->GetASEAData());
        }
        state.counters["threads"] = CWorkerPool::WorkerCount(1 << 20);
        state.counters["speedup"] = wall[1] / wall[2];
        state.counters["same_results"] = prints[0] == prints[1] && prints[1] == prints[2] ? 1 : 0;
        state.counters["print"] = prints[2];
    }
    CWorkerPool::SetMaxWorkers(before);
    state.counters["subsystems"] = subsystems;
}
BENCHMARK(BM_AnalyticalBuild)->Arg(250)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

/// The reference the pass is held to: a plain serial sparse LU (COLAMD ordering, as SciPy's splu)
/// of every band's matrix, solving the unit inputs of `sources`. Returns its processor seconds and
/// sets `maxRelDiff` to the largest difference from the pass's cached solutions, relative to the
/// largest entry of that source and band.
double ReferenceSparseLu(CASEAModelData& data, const std::vector<QString>& sources, double& maxRelDiff)
{
    using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    maxRelDiff = 0.0;
    const CZoMatFunc* M = data.GetSourceEtaMatrix(sources.front());
    const int n = M->GetColSubsystemCount();
    const int k = int(sources.size());
    Eigen::MatrixXd p = Eigen::MatrixXd::Zero(n, k);
    for (int s = 0; s < k; ++s)
        p(M->GetColIndex(sources[size_t(s)]), s) = 1.0;
    const int bands = std::min(M->GetDataCount(), data.GetFreqCount());
    std::vector<Eigen::MatrixXd> solutions(static_cast<size_t>(bands));
    const double start = CpuSeconds();
    for (int b = 0; b < bands; ++b) {
        std::vector<Eigen::Triplet<double>> entries;
        entries.reserve(size_t(M->GetCouplingCount()));
        const double f = M->DataIndex(b) > 0.0 ? M->DataIndex(b) : data.GetFreq(b);
        const double omega = 6.28318530717959 * f;
        const double* values = M->GetCouplingValues(0);
        for (int e = 0; e < M->GetCouplingCount(); ++e) {
            const double v = values[size_t(e) * size_t(M->GetDataCount()) + size_t(b)];
            if (v != 0.0)
                entries.emplace_back(M->GetCouplingRows()[e], M->GetCouplingCols()[e], omega * v);
        }
        Sparse a(n, n);
        a.setFromTriplets(entries.begin(), entries.end());
        Eigen::SparseLU<Sparse, Eigen::COLAMDOrdering<int>> lu(a);
        solutions[size_t(b)] = lu.solve(p);
    }
    const double seconds = CpuSeconds() - start;
    const CZoSubsystemTable& table = data.GetSubsystemTable();
    for (int s = 0; s < k; ++s) {
        const CZoVecFunc* cached = data.FindWorkFunc(sources[size_t(s)]);
        if (!cached) {
            maxRelDiff = 1.0;
            continue;
        }
        for (int b = 0; b < bands && b < cached->GetDataCount(); ++b) {
            const Eigen::VectorXd x = solutions[size_t(b)].col(s);
            const double scale = x.lpNorm<Eigen::Infinity>();
            for (int c = 0; c < n; ++c) {
                const int at = table.GetIndex(M->GetColSubsystem(c));
                if (at >= 0 && scale > 0.0)
                    maxRelDiff = std::max(maxRelDiff, std::fabs(cached->DataValue(b, at) - x[c]) / scale);
            }
        }
    }
    return seconds;
}

/// A one-watt pass of 50 sources on the updated base model, as the solve dialog runs it, with its
/// processor time against a plain serial sparse LU of the same matrices (ratio_to_splu) and the
/// largest difference of its solutions from that LU's. The analytical build of the base model
/// before it is timed too (build_s).
void BM_OneWattPass(benchmark::State& state)
{
    Environment env;
    QTemporaryDir dir;
    QString file;
    const int subsystems = WriteModelFiles(dir, int(state.range(0)), file);
    BenchHost host;
    CRevoDoc doc(&host);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    CHSEAProject* base = doc.GetProject().CreateBaseModelProject(file, 1, 0, 0);
    CASEAModelData* data = base ? base->GetASEAData() : nullptr;
    if (!data || !data->Recalculate(true)) {
        state.SkipWithError("the model could not be made");
        return;
    }
    state.counters["build_s"] = Seconds(start);
    state.counters["build_cpu_s"] = CpuSeconds() - cpu;
    auto* load = new CHSEAGeneralData(QStringLiteral("Load"), nullptr, 60, data->GetFreqDomainType(),
                                      data->GetStartFreq(), data->GetEndFreq());
    load->SetKind(CHSEAGeneralData::kInputPowers);
    const int step = std::max(1, data->GetSubsystemCount() / kSources);
    std::vector<QString> sources;
    for (int i = 0; i < kSources && i * step < data->GetSubsystemCount(); ++i) {
        load->CreateInputPowerFunc(data->GetSubsystem(i * step), CHSEAGeneralData::kInputPower);
        sources.push_back(data->GetSubsystem(i * step));
    }
    base->AddChild(load);
    CHeadlessUserInteraction ui;
    for (auto _ : state) {
        state.PauseTiming();
        data->ClearWorkFolder();
        ResetPeak();
        const double before = PeakMegabytes();
        const double passStart = CpuSeconds();
        const auto passWall = std::chrono::steady_clock::now();
        state.ResumeTiming();
        CSolveWorker worker(*data, *load);
        if (worker.Run(nullptr, ui) != CSolveWorker::EStatus::Solved) {
            state.SkipWithError("the solve failed");
            return;
        }
        state.counters["pass_cpu_s"] = CpuSeconds() - passStart;
        state.counters["pass_s"] = Seconds(passWall);
        // The pass's peak, read before the reference LU below adds its own factors and solutions.
        state.counters["pass_MB"] = PeakMegabytes();
        state.counters["pass_grow_MB"] = PeakMegabytes() - before;
        state.PauseTiming();
        double maxRelDiff = 0.0;
        const double reference = ReferenceSparseLu(*data, sources, maxRelDiff);
        state.counters["ref_splu_cpu_s"] = reference;
        state.counters["ratio_to_splu"] = state.counters["pass_cpu_s"] / reference;
        state.counters["max_rel_diff"] = maxRelDiff;
        state.ResumeTiming();
    }
    state.counters["subsystems"] = subsystems;
    state.counters["sources"] = kSources;
}
BENCHMARK(BM_OneWattPass)->Arg(250)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
