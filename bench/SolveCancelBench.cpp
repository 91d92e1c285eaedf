// The solve dialog's solve on a generated 2,000-subsystem grid model (examples/generator): the
// worker's one-watt pass for 100 sources, and how long a Cancel takes to stop it (from the
// request to the end of the run; the promise is well under a second).
#include "ModelGenerator.h"

#include "modify/CSolveWorker.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "modeldb/CModelData.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Both benchmarks solve one shared model, which is generated, written to a temporary folder and
// imported on first use. One times whole solves; the other starts a second thread that sets a stop
// flag during the solve and reports the delay until the run returns. Each empties the work folder
// before a run, so solutions left by an earlier run are not reused.
constexpr int kSources = 100;

struct GridModel {
    // Declared first so that it is destroyed last: the folder with the model files outlives the
    // project read from it.
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project;
    CASEAModelData* data = nullptr;
    // Stays null when the import fails; both benchmarks test it before they touch data.
    CHSEAGeneralData* load = nullptr;
};

GridModel& Model()
{
    // Built once, on the first call. The benchmarks call this before their loops, so generating
    // and importing are not timed.
    static GridModel m = [] {
        GridModel g;
        CModelData model;
        ModelGenerator::BuildGridModel(model, 2000);
        const QString file = g.dir.filePath(QStringLiteral("grid.xml"));
        model.ExportFor206(file, QStringLiteral("bench"), true);
        ModelGenerator::WriteAseaText(model, g.dir.filePath(QStringLiteral("grid.dat")), QStringLiteral("bench"),
                                      QStringLiteral("01/01/2024 00:00"), nullptr);
        g.project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        g.data = g.project->ImportASEAData(file, nullptr, false, 1, 0, 1);
        if (!g.data)
            return g;
        // Needs the imported data, since the load takes its frequency range from it.
        g.load = new CHSEAGeneralData(QStringLiteral("Load"), nullptr, 60, g.data->GetFreqDomainType(),
                                      g.data->GetStartFreq(), g.data->GetEndFreq());
        g.load->SetKind(CHSEAGeneralData::kInputPowers);
        // Spreads the sources over the model: indices 0, 17, 34 up to 99 * 17 = 1683, within the
        // 2000 subsystems asked for.
        for (int i = 0; i < kSources; ++i)
            g.load->CreateInputPowerFunc(g.data->GetSubsystem(i * 17), CHSEAGeneralData::kInputPower);
        g.project->AddChild(g.load);
        return g;
    }();
    return m;
}

void BM_SolveWorker(benchmark::State& state)
{
    GridModel& g = Model();
    if (!g.load) {
        state.SkipWithError("the grid model could not be read");
        return;
    }
    CHeadlessUserInteraction ui;
    for (auto _ : state) {
        state.PauseTiming();
        g.data->ClearWorkFolder();
        state.ResumeTiming();
        CSolveWorker worker(*g.data, *g.load);
        if (worker.Run(nullptr, ui) != CSolveWorker::EStatus::Solved)
            state.SkipWithError("the solve failed");
    }
    state.counters["subsystems"] = g.data->GetSubsystemCount();
    state.counters["sources"] = kSources;
}
BENCHMARK(BM_SolveWorker)->Unit(benchmark::kMillisecond)->Iterations(1);

// Cancel is requested a while after the run started; the time reported is from the request to
// the end of the run.
void BM_CancelLatency(benchmark::State& state)
{
    GridModel& g = Model();
    if (!g.load) {
        state.SkipWithError("the grid model could not be read");
        return;
    }
    CHeadlessUserInteraction ui;
    for (auto _ : state) {
        g.data->ClearWorkFolder();
        // Declared before the thread that captures it by reference, and the join below comes
        // before it goes out of scope.
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point requested;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
            // Taken before the flag is set, so the measured time covers the worker's whole
            // reaction.
            requested = std::chrono::steady_clock::now();
            cancel = true;
        });
        CSolveWorker worker(*g.data, *g.load);
        const CSolveWorker::EStatus status = worker.Run(&cancel, ui);
        // Taken before the join, so waiting for the other thread is not counted.
        const auto ended = std::chrono::steady_clock::now();
        // The join makes it valid to read the non-atomic request time, and must come before the
        // break because destroying a joinable thread terminates the program.
        canceller.join();
        // A run that finished early may have ended before the request, which would give a negative
        // time.
        if (status != CSolveWorker::EStatus::Cancelled) {
            state.SkipWithError("the solve ended before the cancel");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - requested).count());
    }
}
// The arguments are the delays in milliseconds before the request.
BENCHMARK(BM_CancelLatency)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
