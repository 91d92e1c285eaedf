// The model program's own work for one ETL item, in process and without the bus: the sample
// document (examples/sample-car.revo) opened, and for each of a row of model variants the base
// model project copied, the trims of a few shells stripped (their layers and leaks deleted, as
// the ETL items strip panels), and the copy's data rebuilt as the design program asks it to
// (shell masses from the trims, the analytical data, the hybrid data). The document is opened
// again before every variant, as the item's model program reopens its work copy.
//
// An item's model program is a fresh process: the calculators' memos are emptied before each of
// the three items run, each of nine variants.
//
// Counters are processor seconds per variant of each step (open_cpu_s, copy_cpu_s,
// mass_cpu_s, asea_cpu_s, hybrid_cpu_s; rebuild_cpu_s is mass, analytical and hybrid together;
// asea_first_cpu_s the analytical recalculation of an item's first variant alone), the same per
// item (item_rebuild_cpu_s, item_copy_cpu_s) and "print", a fingerprint of every variant's
// analytical and hybrid results: two builds that rebuild alike give the same print.
//   sea_trim_rebuild_bench --benchmark_counters_tabular=true
#include "BenchRevoHost.h"

#include "modify/CRevoModifyCalculators.h"
#include "shell/CHybridBuildModelServices.h"
#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CBoundedMemo.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"
#include "settings/CSettingsStore.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kItems = 3;
constexpr int kVariants = 9;
constexpr int kShellsPerVariant = 3;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

/// FNV-1a over the bits of every value of a data set's loss-factor matrix and wave data.
void Mix(uint64_t& h, const CSEAModelData* data)
{
    auto mix = [&h](double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i, bits >>= 8)
            h = (h ^ (bits & 0xff)) * 1099511628211ull;
    };
    if (!data)
        return;
    if (const CZoMatFunc* M = data->GetEtaMatrix()) {
        const double* values = M->GetCouplingValues(0);
        for (size_t e = 0; e < size_t(M->GetCouplingCount()) * size_t(M->GetDataCount()); ++e)
            mix(values[e]);
    }
    for (const CZoVecFunc* f : {data->GetModalDensity(), data->GetWaveNumber()})
        for (int b = 0; f && b < f->GetDataCount(); ++b)
            for (int i = 0; i < f->GetSubsystemCount(); ++i)
                mix(f->DataValue(b, i));
}

/// Strips the trims of a few shells of the copy: every layer of every trim and every leak.
void StripShells(CZoTrimDatabase& trims, int variant)
{
    const int count = trims.GetTrimSetCount();
    for (int s = 0; s < kShellsPerVariant && count > 0; ++s) {
        CZoTrimMapSet* set = trims.GetTrimSet((variant * 7 + s * 13) % count);
        for (int face = 0; face < 2; ++face)
            if (CZoTrimMap* map = set->GetTrimMap(face))
                for (int t = 0; t < map->GetTrimCount(); ++t)
                    map->GetTrim(t)->DeleteAllLayers();
        set->DeleteAllLeaks();
        set->SetModifiedFlag(0, 1);
        set->SetModifiedFlag(1, 1);
    }
}

/// Processor seconds of each step, summed over the variants.
struct Steps {
    double open = 0.0, copy = 0.0, mass = 0.0, asea = 0.0, hybrid = 0.0;
    double first = 0.0; ///< the analytical recalculation of the items' first variants
};

/// One variant on a freshly opened document; an empty answer when it went through, else why not.
const char* RunVariant(const QString& path, int v, Steps& steps, uint64_t& print)
{
    BenchHost host;
    CRevoDoc doc(&host);
    double t = CpuSeconds();
    if (!doc.OnOpenDocument(path))
        return "the sample document could not be opened";
    steps.open += CpuSeconds() - t;
    t = CpuSeconds();
    CHSEAProject* variant = doc.CopyModelProject(0, QStringLiteral("Variant"), false);
    steps.copy += CpuSeconds() - t;
    CASEAModelData* data = variant ? variant->GetASEAData() : nullptr;
    CZoTrimDatabase* trims = data ? data->GetTrimDatabase() : nullptr;
    if (!trims)
        return "the copy has no trims";
    StripShells(*trims, v);
    t = CpuSeconds();
    if (CModelData* model = data->GetModelData(false))
        data->CopyTrimMassToShells(model);
    steps.mass += CpuSeconds() - t;
    t = CpuSeconds();
    const bool recalculated = data->Recalculate(false);
    const double asea = CpuSeconds() - t;
    steps.asea += asea;
    if (v == 0)
        steps.first += asea;
    t = CpuSeconds();
    const bool built = doc.GetProject().BuildHybridModel(variant, false) != nullptr;
    steps.hybrid += CpuSeconds() - t;
    if (!recalculated || !built)
        return "the variant could not be rebuilt";
    Mix(print, data);
    Mix(print, variant->GetHSEAData());
    return "";
}

void BM_TrimEditRebuild(benchmark::State& state)
{
    QTemporaryDir settings;
    CSettingsStore::SetRootPath(settings.path());
    CModuleInfo::RegisterProgramVersion();
    CHybridBuildModelServices hybridServices;
    SetHybridBuildServices(&hybridServices);
    CRevoModifyCalculators calculators;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample-car.revo"));
    if (!QFile::copy(QStringLiteral(SEA_SOURCE_DIR "/examples/sample-car.revo"), path)) {
        state.SkipWithError("the sample document could not be copied");
        return;
    }
    Steps steps;
    uint64_t print = 1469598103934665603ull;
    for (auto _ : state) {
        for (int item = 0; item < kItems; ++item) {
            CBoundedMemoBase::ForgetAll();
            for (int v = 0; v < kVariants; ++v)
                if (const char* error = RunVariant(path, v, steps, print); *error) {
                    state.SkipWithError(error);
                    return;
                }
        }
    }
    const double items = double(kItems) * double(state.iterations());
    const double variants = double(kVariants) * items;
    const double rebuild = steps.mass + steps.asea + steps.hybrid;
    state.counters["open_cpu_s"] = steps.open / variants;
    state.counters["copy_cpu_s"] = steps.copy / variants;
    state.counters["mass_cpu_s"] = steps.mass / variants;
    state.counters["asea_cpu_s"] = steps.asea / variants;
    state.counters["hybrid_cpu_s"] = steps.hybrid / variants;
    state.counters["rebuild_cpu_s"] = rebuild / variants;
    state.counters["asea_first_cpu_s"] = steps.first / items;
    state.counters["item_rebuild_cpu_s"] = rebuild / items;
    state.counters["item_copy_cpu_s"] = steps.copy / items;
    state.counters["print"] = double(print % 1000000007ull);
    SetHybridBuildServices(nullptr);
    CSettingsStore::SetRootPath(QString());
}
BENCHMARK(BM_TrimEditRebuild)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
