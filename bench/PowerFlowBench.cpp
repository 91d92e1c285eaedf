// The power flow tree on a synthetic model of 500 subsystems, each fed by its ten neighbours
// with falling powers and some by an input power: how long one build takes at thresholds 80
// and 90 %, where the node cap bounds the otherwise exponential tree.
#include "views/CPowerFlowTree.h"

#include "model/CHSEAPowerContribution.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSubsystems = 500;
constexpr int kFeeders = 10;

const CZoSubsystemTable& Table()
{
    static const CZoSubsystemTable table = [] {
        CZoSubsystemTable t;
        for (int i = 0; i < kSubsystems; ++i)
            t.Add(QStringLiteral("S%1").arg(i));
        return t;
    }();
    return table;
}

CHSEAPowerContribution* Make(const QString& name)
{
    const int i = name.mid(1).toInt();
    auto* t = new CHSEAPowerContribution(name, Table(), 1);
    for (int k = 1; k <= kFeeders; ++k)
        *t->GetDataPointer(0, (i + k * 7) % kSubsystems, CHSEAPowerContribution::kPower) = 1.0 / k;
    if (i % 25 == 0)
        *t->GetDataPointer(0, kSubsystems, CHSEAPowerContribution::kPower) = 2.0;
    t->Recalculate();
    return t;
}

void BM_PowerFlowTree(benchmark::State& state)
{
    const double threshold = double(state.range(0));
    size_t nodes = 0;
    for (auto _ : state) {
        CPowerFlowTree tree;
        tree.Build(QStringLiteral("S0"), threshold, &Make, [](const QString&) { return false; });
        nodes = tree.GetNodes().size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_PowerFlowTree)->Arg(80)->Arg(90)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
