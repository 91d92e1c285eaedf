// The cost of an automation call over the session bus: the mean round trip of a scalar getter
// of the model program and of the automation runtime's test server, by name and by dispatch id
// (a call by name asks for the name once per class, then costs what a call by id costs: the
// "lookups/call" counter shows it), and a 2,000 x 21 array read (the size of a large result
// table) through the late-bound client next to the bus's own transfer of the same table.
// Run under dbus-run-session when no session bus exists.
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include "automation/CAutoVariant.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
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

/// Name look-ups per call over the timed loop.
void CountLookups(benchmark::State& state, long long before)
{
    state.counters["lookups/call"] =
        benchmark::Counter(double(CDispatch::NameLookups() - before) / double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_RevoScalarGetter(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const long long before = CDispatch::NameLookups();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.revo.CallLong(QStringLiteral("GetProcessID")));
    CountLookups(state, before);
}
BENCHMARK(BM_RevoScalarGetter)->Unit(benchmark::kMicrosecond);

void BM_ScalarGetter(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const long long before = CDispatch::NameLookups();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.test.GetString(QStringLiteral("Title")));
    CountLookups(state, before);
}
BENCHMARK(BM_ScalarGetter)->Unit(benchmark::kMicrosecond);

void BM_ScalarGetterById(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const DISPID title = s.test.GetIDOfName(QStringLiteral("Title"));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.test.GetProperty(title, VT_BSTR));
}
BENCHMARK(BM_ScalarGetterById)->Unit(benchmark::kMicrosecond);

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

// The same table as a plain QtDBus call on the test server's "/raw" object: what the bus itself
// costs to carry it.
void BM_RawBusArray2000x21(benchmark::State& state)
{
    Servers& s = Shared();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (auto _ : state) {
        QDBusMessage call = QDBusMessage::createMethodCall(s.test.ServiceName(), QStringLiteral("/raw"),
                                                           QStringLiteral("com.vornhalworks.RawBench"),
                                                           QStringLiteral("Matrix"));
        call.setArguments({2000, 21});
        const QDBusMessage reply = bus.call(call, QDBus::Block, 60000);
        const QDoubleMatrix rows = qdbus_cast<QDoubleMatrix>(reply.arguments().value(0).value<QDBusArgument>());
        if (rows.size() != 2000) {
            state.SkipWithError("the raw table did not come back");
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 21);
}
BENCHMARK(BM_RawBusArray2000x21)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
