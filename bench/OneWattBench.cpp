// The one-watt pass of the model program's solver on a synthetic 2,000-subsystem model (21
// one-third-octave bands, 50 sources) through the real path: data set, result, CSolver, the
// work-folder cache and the superposition. Next to it: one plain dense LU per source and band
// (measured on one system and scaled, as 1,050 dense factorisations of 2,000 x 2,000 take
// minutes), and a second input-power set on the unchanged data set, which must cost only the
// superposition. Peak memory (VmHWM) is reported as a counter.
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/CSolver.h"

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include <QFile>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>

namespace {

using bench::PeakMegabytes;

constexpr int kSubsystems = 2000;
constexpr int kSources = 50;

// A vehicle body is a surface: subsystems sit on a 2D grid of panels, each coupled both ways to
// its grid neighbours and now and then diagonally; every tenth a cavity whose modal density
// grows with f^2, coupled to the panels around it.
struct Model {
    CMElement root{QStringLiteral("Project")};
    CSEAModelData* data = nullptr;
};

std::unique_ptr<Model> BuildModel()
{
    auto model = std::make_unique<Model>();
    auto* data = new CSEAModelData(QStringLiteral("Synthetic"), &model->root, -1, COctaveManager::kThirdOctave, 100.0,
                                   10000.0);
    model->data = data;
    for (int i = 0; i < kSubsystems; ++i)
        data->GetSubsystemTable().Add(i % 10 == 9 ? QStringLiteral("C%1-").arg(i) : QStringLiteral("P%1-F").arg(i));
    const int bands = data->GetFreqCount();
    auto* M = new CZoMatFunc(QStringLiteral("Eta"), data->GetSubsystemTable(), data->GetSubsystemTable(), bands, data,
                             ElementType::EtaMatrix);
    auto* n = new CZoVecFunc(QStringLiteral("Density"), data->GetSubsystemTable(), bands, data,
                             ElementType::ModalDensity);
    const int nx = 50;
    std::mt19937 rng(7u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<std::pair<int, double>>> links(kSubsystems);
    for (int i = 0; i < kSubsystems; ++i) {
        const bool rowEnd = i % nx == nx - 1;
        if (!rowEnd && i + 1 < kSubsystems)
            links[size_t(i)].push_back({i + 1, 1e-3 * (0.2 + u(rng))});
        if (i + nx < kSubsystems)
            links[size_t(i)].push_back({i + nx, 1e-3 * (0.2 + u(rng))});
        if (!rowEnd && i + nx + 1 < kSubsystems && u(rng) < 0.3)
            links[size_t(i)].push_back({i + nx + 1, 1e-4 * (0.5 + u(rng))});
    }
    std::vector<double> base(kSubsystems);
    for (double& v : base)
        v = std::pow(10.0, -1.0 + 2.0 * u(rng));
    for (int b = 0; b < bands; ++b) {
        const double f = data->GetFreq(b);
        M->DataIndex(b) = f;
        n->DataIndex(b) = f;
        for (int s = 0; s < kSubsystems; ++s) {
            const double density = s % 10 == 9 ? base[size_t(s)] * 1e-6 * f * f : base[size_t(s)];
            n->DataValue(b, s) = density;
            M->DataValue(b, s, s) += density * 0.01 * std::sqrt(1000.0 / f);
        }
        for (int s = 0; s < kSubsystems; ++s) {
            for (const auto& [r, clf] : links[size_t(s)]) {
                if (r == s)
                    continue;
                // The same coupling both ways, falling with frequency.
                for (const auto& [from, to] : {std::pair{s, r}, std::pair{r, s}}) {
                    const double eta = clf * std::sqrt(500.0 / f) * (from == s ? 1.0 : 0.7);
                    M->DataValue(b, to, from) -= n->DataValue(b, from) * eta;
                    M->DataValue(b, from, from) += n->DataValue(b, from) * eta;
                }
            }
        }
    }
    data->SetAllBandFlags(1);
    return model;
}

Model& SharedModel()
{
    static std::unique_ptr<Model> model = BuildModel();
    return *model;
}

/// The processor time of the whole process (every thread) so far.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

/// The reference the pass is held to: a plain sparse LU (COLAMD ordering, as SciPy's splu)
/// of every band's matrix, built from the couplings, solving the 50 unit inputs, on one thread.
/// Measured once per process, in processor seconds, so the ratio comes from one run.
double ReferenceSparseLuSeconds()
{
    static const double seconds = [] {
        using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
        const CZoMatFunc* M = SharedModel().data->GetEtaMatrix();
        const int n = kSubsystems;
        const int bands = SharedModel().data->GetFreqCount();
        Eigen::MatrixXd p = Eigen::MatrixXd::Zero(n, kSources);
        for (int s = 0; s < kSources; ++s)
            p(s * (kSubsystems / kSources), s) = 1.0;
        const double start = CpuSeconds();
        for (int b = 0; b < bands; ++b) {
            std::vector<Eigen::Triplet<double>> entries;
            entries.reserve(size_t(M->GetCouplingCount()));
            const double omega = 6.28318530717959 * M->DataIndex(b);
            const double* values = M->GetCouplingValues(0);
            for (int e = 0; e < M->GetCouplingCount(); ++e) {
                const double v = values[size_t(e) * size_t(M->GetDataCount()) + size_t(b)];
                if (v != 0.0)
                    entries.emplace_back(M->GetCouplingRows()[e], M->GetCouplingCols()[e], omega * v);
            }
            Sparse a(n, n);
            a.setFromTriplets(entries.begin(), entries.end());
            Eigen::SparseLU<Sparse, Eigen::COLAMDOrdering<int>> lu(a);
            Eigen::MatrixXd x = lu.solve(p);
            benchmark::DoNotOptimize(x.data());
        }
        return CpuSeconds() - start;
    }();
    return seconds;
}

CHSEAResultData* MakeResult(Model& model, double scale)
{
    auto* result = new CHSEAResultData(model.data, QStringLiteral("Result"), &model.root, nullptr);
    CZoVecFunc* p = result->GetInputPowerData();
    for (int s = 0; s < kSources; ++s)
        for (int b = 0; b < p->GetDataCount(); ++b)
            p->DataValue(b, s * (kSubsystems / kSources)) = scale * (1.0 + 0.01 * b + 0.1 * s);
    return result;
}

// Every source solved from a cold cache and superposed, on `threads` threads (0: all cores).
void BM_OneWattPassCold(benchmark::State& state)
{
    Model& model = SharedModel();
    CHSEAResultData* result = MakeResult(model, 1.0);
    result->SetGcNetPowerUpdateFlag(int(state.range(1)));
    const double reference = ReferenceSparseLuSeconds();
    long long solves = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        model.data->ClearWorkFolder();
        const long long before = CSolver::GetMatrixSolveCount();
        const double start = CpuSeconds();
        state.ResumeTiming();
        CSolver solver;
        solver.SetModelData(model.data);
        solver.SetResultData(result);
        solver.SetShowProgress(0);
        solver.SetThreadCount(int(state.range(0)));
        if (!solver.Solve(-1))
            state.SkipWithError(solver.GetErrorText().toStdString().c_str());
        cpu += CpuSeconds() - start;
        solves = CSolver::GetMatrixSolveCount() - before;
    }
    // Processor time of the pass over that of the reference sparse LU of the same matrices.
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["ref_splu_cpu_s"] = reference;
    state.counters["ratio_to_splu"] = cpu / double(state.iterations()) / reference;
    state.counters["sources"] = kSources;
    state.counters["bands"] = model.data->GetFreqCount();
    state.counters["matrix_batches"] = double(solves);
    state.counters["peak_MB"] = PeakMegabytes();
    model.root.DeleteChild(result, true);
}
// Arguments: threads (0: all cores), net-power matrix flag.
BENCHMARK(BM_OneWattPassCold)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A second input-power set on the unchanged data set: only the superposition runs.
void BM_SecondInputSetWarm(benchmark::State& state)
{
    Model& model = SharedModel();
    CHSEAResultData* first = MakeResult(model, 1.0);
    first->SetGcNetPowerUpdateFlag(int(state.range(0)));
    first->Update(model.data, 0, 0, -1);
    CHSEAResultData* second = MakeResult(model, 3.0);
    second->SetGcNetPowerUpdateFlag(int(state.range(0)));
    long long solves = 0;
    for (auto _ : state) {
        const long long before = CSolver::GetMatrixSolveCount();
        if (!second->SolveWith(model.data, 0, -1))
            state.SkipWithError("superposition failed");
        solves = CSolver::GetMatrixSolveCount() - before;
    }
    state.counters["matrix_batches"] = double(solves);
    state.counters["peak_MB"] = PeakMegabytes();
    model.root.DeleteChild(first, true);
    model.root.DeleteChild(second, true);
}
// Argument: net-power matrix flag.
BENCHMARK(BM_SecondInputSetWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The plain way for comparison: one dense partial-pivoting LU of a 2,000 x 2,000 band matrix
// and its solve, single-threaded. The pass would need one per source and band; the counter
// projected_s scales the measured time to all 50 x 21 of them.
void BM_DenseLuOneSourceOneBand(benchmark::State& state)
{
    Eigen::setNbThreads(1);
    Model& model = SharedModel();
    const CZoMatFunc* M = model.data->GetEtaMatrix();
    const int band = 10;
    const std::vector<double> block = M->GetBandData(band);
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> a(
        block.data(), kSubsystems, kSubsystems);
    Eigen::VectorXd p = Eigen::VectorXd::Zero(kSubsystems);
    p[0] = 1.0;
    const double omega = 6.28318530717959 * M->DataIndex(band);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Eigen::MatrixXd system = omega * a;
        Eigen::VectorXd e = system.partialPivLu().solve(p);
        benchmark::DoNotOptimize(e.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perSystem = seconds / double(state.iterations());
    state.counters["projected_s"] = perSystem * kSources * model.data->GetFreqCount();
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DenseLuOneSourceOneBand)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
