// Matching the name-mapping rows of a model by edit distance: lists of realistic part names.
#include "automation/CNameMapping.h"
#include "element/CZoStringList.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void MakeLists(int n, CZoStringList& source, CZoStringList& list)
{
    std::mt19937 rng(7);
    const char* words[] = {"Front", "Rear", "Door", "Panel", "Roof", "Floor", "Dash", "Trim", "Seal", "LH", "RH"};
    source.Clear();
    list.Clear();
    for (int i = 0; i < n; ++i) {
        QString name;
        for (int w = 0; w < 3; ++w)
            name += QLatin1String(words[rng() % 11]) + QLatin1Char(' ');
        name += QString::number(i);
        source.Add(name);
        list.Add(QString());
    }
    // The model's own names, slightly different, appended as new rows.
    for (int i = 0; i < n; ++i) {
        source.Add(QString());
        list.Add(source.GetAt(int(rng() % unsigned(n))).toLower() + QLatin1Char('x'));
    }
}

void BM_MatchNameRows(benchmark::State& state)
{
    CZoStringList source, list;
    for (auto _ : state) {
        state.PauseTiming();
        MakeLists(int(state.range(0)), source, list);
        state.ResumeTiming();
        CNameMapping::MatchNameRows(source, list);
    }
}
BENCHMARK(BM_MatchNameRows)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
