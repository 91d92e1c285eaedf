// The cost of an automation call over the session bus: the mean round trip of a scalar getter
// of the model program, and of a 2,000 x 21 array read (the size of a large result table) from
// the automation runtime's test server. Run under dbus-run-session when no session bus exists.
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/// One server per class for the whole run, started on first use.
struct Servers {
    QTemporaryDir dir;
    CDispatch revo;
    CDispatch test;
    QString error;

    Servers()
    {
        CSettingsStore::SetRootPath(dir.path());
        CSettingsStore programs(CDispatch::kProgramsKey);
        programs.WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM));
        programs.WriteString(QStringLiteral("AutoTest.Application"), QStringLiteral(SEA_AUTOMATION_TESTSERVER));
        CDispatch::SetStartTimeout(60000);
        if (!QDBusConnection::sessionBus().isConnected())
            error = QStringLiteral("no session bus");
        else if (!revo.CreateDispatch(QStringLiteral("Revo.Application"), &error))
            error.prepend(QStringLiteral("revo: "));
        else if (!test.CreateDispatch(QStringLiteral("AutoTest.Application"), &error))
            error.prepend(QStringLiteral("test server: "));
    }
    ~Servers()
    {
        try {
            if (revo.GetIDispatch())
                revo.InvokeMethodByName(QStringLiteral("CloseWindows"));
        } catch (...) {
        }
    }
};

Servers& Shared()
{
    static int argc = 1;
    static char arg0[] = "sea_automation_bench";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static Servers servers;
    return servers;
}

void BM_RevoScalarGetter(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.revo.CallLong(QStringLiteral("GetProcessID")));
}
BENCHMARK(BM_RevoScalarGetter)->Unit(benchmark::kMicrosecond);

void BM_ScalarGetter(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.test.GetString(QStringLiteral("Title")));
}
BENCHMARK(BM_ScalarGetter)->Unit(benchmark::kMicrosecond);

void BM_ReadArray2000x21(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    for (auto _ : state) {
        CDispParams size(2);
        size.SetLong(0, 2000);
        size.SetLong(1, 21);
        const QVariant rows = s.test.CallVariant(QStringLiteral("Matrix"), &size);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 21);
}
BENCHMARK(BM_ReadArray2000x21)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
