// Time of the band solver on synthetic SEA models shaped like a vehicle model: subsystems
// coupled to their geometric neighbours (4 to 8 each), plates with modal densities spread
// over two decades, a tenth of the subsystems cavities whose modal density grows with f^2,
// loss factors falling with frequency, one-third-octave bands 100 Hz .. 10 kHz.
#include "element/CMatrixSolver.h"
#include "gfx/COctaveManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SeaModel {
    int n = 0;
    int bands = 0;
    std::vector<double> freqs;
    std::vector<double> matrices; // band-major, row-major inside
    long long couplings = 0;
};

// Subsystems sit on a 3D grid (a body of panels around cavities); each couples to its grid
// neighbours and, now and then, to one a little further away.
std::unique_ptr<SeaModel> BuildModel(int n)
{
    const COctaveManager table(COctaveManager::kThirdOctave, 100.0, 10000.0);
    auto model = std::make_unique<SeaModel>();
    model->n = n;
    model->bands = table.GetFreqCount();
    for (int b = 0; b < model->bands; ++b)
        model->freqs.push_back(table.GetFreq(b));

    const int nx = int(std::ceil(std::cbrt(double(n) * 4.0)));
    const int ny = int(std::ceil(std::sqrt(double(n) / nx)));
    auto cellOf = [&](int i, int* x, int* y, int* z) {
        *x = i % nx;
        *y = (i / nx) % ny;
        *z = i / (nx * ny);
    };
    auto indexOf = [&](int x, int y, int z) { return x + nx * (y + ny * z); };

    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, u(rng)); };

    std::vector<std::vector<int>> links(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int x, y, z;
        cellOf(i, &x, &y, &z);
        const int near[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const auto& d : near) {
            const int j = indexOf(x + d[0], y + d[1], z + d[2]);
            if (x + d[0] >= 0 && x + d[0] < nx && y + d[1] >= 0 && y + d[1] < ny && z + d[2] >= 0 && j < n)
                links[size_t(i)].push_back(j);
        }
        if (u(rng) < 0.4) {
            const int j = indexOf(std::min(x + 2, nx - 1), std::min(y + 1, ny - 1), z);
            if (j != i && j < n) {
                links[size_t(i)].push_back(j);
                links[size_t(j)].push_back(i);
            }
        }
    }

    std::vector<double> plateDensity(static_cast<size_t>(n));
    std::vector<double> cavityVolume(static_cast<size_t>(n), 0.0);
    std::vector<double> clfScale(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        plateDensity[size_t(i)] = logUniform(1e-3, 1e-1);
        if (u(rng) < 0.1)
            cavityVolume[size_t(i)] = logUniform(0.05, 3.0);
        clfScale[size_t(i)] = logUniform(2e-4, 5e-3);
    }

    const size_t nn = size_t(n) * size_t(n);
    model->matrices.assign(nn * size_t(model->bands), 0.0);
    for (int b = 0; b < model->bands; ++b) {
        const double f = model->freqs[size_t(b)];
        const double fall = std::sqrt(1000.0 / f);
        double* m = model->matrices.data() + nn * size_t(b);
        for (int s = 0; s < n; ++s) {
            const double v = cavityVolume[size_t(s)];
            // Modes per Hz: a plate's is flat, a cavity's is 4 pi f^2 V / c^3.
            const double modal = v > 0.0 ? 4.0 * 3.14159265358979 * f * f * v / (343.0 * 343.0 * 343.0)
                                         : plateDensity[size_t(s)];
            double total = (v > 0.0 ? 0.02 : 0.01) * fall;
            for (int r : links[size_t(s)]) {
                const double clf = clfScale[size_t(s)] * fall;
                m[size_t(r) * n + s] -= modal * clf;
                total += clf;
            }
            m[size_t(s) * n + s] += modal * total;
        }
    }
    for (const auto& l : links)
        model->couplings += (long long)l.size();
    return model;
}

const SeaModel& Model(int n)
{
    static std::map<int, std::unique_ptr<SeaModel>> cache;
    auto& slot = cache[n];
    if (!slot)
        slot = BuildModel(n);
    return *slot;
}

// Args: subsystems, sources, method (0 auto, 1 dense, 2 sparse).
void BM_SolveBands(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int sources = int(state.range(1));
    const auto method = static_cast<CMatrixSolver::Method>(state.range(2));
    const SeaModel& model = Model(n);

    // One watt into `sources` subsystems spread over the model, one right-hand side each.
    std::vector<double> rhs(size_t(model.bands) * size_t(sources) * size_t(n), 0.0);
    for (int b = 0; b < model.bands; ++b)
        for (int s = 0; s < sources; ++s)
            rhs[(size_t(b) * sources + s) * n + size_t((s * 7919) % n)] = 1.0;
    std::vector<double> energy(rhs.size());

    CMatrixSolver solver;
    solver.SetMethod(method);
    bool ok = true;
    for (auto _ : state) {
        ok = solver.Solve(n, model.bands, sources, model.freqs.data(), model.matrices.data(), rhs.data(),
                          energy.data()) && ok;
        benchmark::DoNotOptimize(energy.data());
        benchmark::ClobberMemory();
    }
    if (!ok)
        state.SkipWithError(solver.GetErrorText().c_str());
    state.counters["subsystems"] = n;
    state.counters["bands"] = model.bands;
    state.counters["sources"] = sources;
    state.counters["couplings"] = double(model.couplings);
    state.counters["dense"] = solver.UsedDense(0) ? 1 : 0;
    state.counters["band_solves/s"] =
        benchmark::Counter(double(model.bands) * double(sources), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SolveBands)
    ->ArgNames({"n", "k", "method"})
    ->Args({300, 1, 0})
    ->Args({300, 50, 0})
    ->Args({300, 1, 1})
    ->Args({300, 50, 1})
    ->Args({2000, 1, 0})
    ->Args({2000, 50, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
