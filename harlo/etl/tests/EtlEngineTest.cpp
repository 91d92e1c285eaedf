// The engine's runs on the fake model program: the admission rule, the bound on concurrent
// workers, results that reach the project only at the end and only from what succeeded, Cancel,
// a process that does not answer, a process killed under a worker, a model whose target SPLs
// fail, and the item list.
#include "EtlFixture.h"

#include "etl/CEtlAdmission.h"
#include "etl/CEtlCalc.h"
#include "etl/CEtlCalcAc.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlCalcSt.h"
#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlRevoStarter.h"
#include "etl/EtlFuncTypes.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CProgressState.h"
#include "core/CMirelData.h"
#include "SeaFileBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_harlo_etl_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

using namespace EtlFixture;

bool ProcessGone(int64_t pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

/// Asks for Cancel once the workers have made `afterSolves` solves.
class CancelAfter : public IEtlCalcMonitor {
public:
    explicit CancelAfter(int afterSolves) : m_after(afterSolves) {}
    bool IsCancelRequested() override
    {
        if (!m_at && FakeRevo::Stats().solves.load() >= m_after)
            m_at = std::chrono::steady_clock::now();
        return m_at.has_value();
    }
    std::optional<std::chrono::steady_clock::time_point> m_at;

private:
    int m_after;
};

CEtlCalcRequest Request(int kind, int level, int threads = 0)
{
    CEtlCalcRequest r;
    r.kind = kind;
    r.level = level;
    r.threads = threads;
    return r;
}

} // namespace

TEST(EtlAdmission, AdmitsOneStartingWorkerWithinProcessorsAndMemory)
{
    const EtlMemoryStatus gb8{true, 8000000, 4000000}; // 8 GB, 4 GB available: 2.4 GB free beyond the reserve
    const EtlMemoryStatus unknown{};
    struct Case {
        int pending, running, processors, lastLimit;
        uint64_t peak;
        EtlMemoryStatus memory;
        bool admit;
        const char* status; // null: no status line while a worker starts
    } cases[] = {
        {0, 0, 4, -1, 0, gb8, true, "Threads: 0/--- (Memory - Free: 2400000K Required: 195312K)"},
        {1, 0, 4, -1, 0, gb8, false, nullptr},
        {0, 4, 4, -1, 0, gb8, false, "Threads: 4/--- (Memory - Free: 2400000K Required: 195312K)"},
        {0, 1, 4, 3, 0, gb8, true, "Threads: 1/3 (Memory - Free: 2400000K Required: 195312K)"},
        // twice a peak of 1 GB each needs more than is free
        {0, 1, 4, -1, 4000000000ull, gb8, false, "Threads: 1/--- (Memory - Free: 2400000K Required: 4101562K)"},
        // less available than the reserve: nothing is free
        {0, 0, 4, -1, 0, {true, 8000000, 1000000}, false, "Threads: 0/--- (Memory - Free: 0K Required: 195312K)"},
        // memory that cannot be read never blocks the run
        {0, 0, 2, -1, 0, unknown, true, "Threads: 0/--- (Memory - unknown)"},
        {0, 2, 2, 1, 0, unknown, false, "Threads: 2/1 (Memory - unknown)"},
    };
    for (const Case& c : cases) {
        EtlAdmissionInput in;
        in.pending = c.pending;
        in.running = c.running;
        in.processors = c.processors;
        in.lastLimit = c.lastLimit;
        in.maxPeakBytes = c.peak;
        in.memory = c.memory;
        const EtlAdmissionDecision d = CEtlAdmission::Decide(in);
        EXPECT_EQ(d.admit, c.admit) << c.pending << " " << c.running;
        EXPECT_EQ(d.showStatus, c.status != nullptr);
        if (c.status) {
            EXPECT_EQ(d.status.toStdString(), c.status);
        }
    }
}

TEST(EtlAdmission, MemoryComesFromMemInfoOrIsUnknown)
{
    const EtlMemoryStatus s =
        CEtlAdmission::ParseMemInfo("MemTotal:       16000000 kB\nMemFree: 100 kB\nMemAvailable:    9000000 kB\n");
    EXPECT_TRUE(s.known);
    EXPECT_EQ(s.totalKb, 16000000u);
    EXPECT_EQ(s.availableKb, 9000000u);
    for (const char* text : {"", "MemTotal: 1000 kB\n", "MemTotal: x kB\nMemAvailable: 5 kB\n", "garbage"})
        EXPECT_FALSE(CEtlAdmission::ParseMemInfo(text).known) << text;
    EXPECT_TRUE(CEtlAdmission::ReadMemory().known) << "this machine has /proc/meminfo";
    EXPECT_GT(CEtlAdmission::PeakMemoryOf(::getpid()), 0u);
    EXPECT_EQ(CEtlAdmission::PeakMemoryOf(0), 0u);
}

TEST_F(EtlTest, ItemsAreTheEnabledSystemsOnTheTargetThatAreNotComplete)
{
    CEtlCalcAc engine;
    CZoArray<int> models;
    models.Add(1);
    models.Add(2);
    base->SetCalcLevelLimit(2);
    mod->SetCalcLevelLimit(2);
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < engine.GetItems().GetSize(); ++i) {
            auto* item = static_cast<CEtlCalcSystemAc*>(engine.GetItems().GetAt(i));
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(item->m_pModel->GetName(), item->m_pTargetSystem->GetName())
                       .arg(item->m_middleTarget)
                       .arg(item->m_middleMode);
        }
        return out;
    };
    engine.BuildSystemList(models);
    EXPECT_EQ(names(), (QStringList{"Default/Dash/-1/0", "Default/Path/-1/0", "Mod/Dash/-1/0", "Mod/Path/-1/0"}));

    // Disabled, off the target, and complete SYSTEMs give no item.
    engine.GetItems().RemoveAll();
    SystemOf(mod, QStringLiteral("Path"))->SetEnabled(0);
    base->SetTargetCavity(kOut); // no panel of either SYSTEM faces it
    CHarloSystem* dash = SystemOf(mod, QStringLiteral("Dash"));
    CZoFunc* flanking = dash->GetOrAddSystemEtl(true, mod->GetOctaveManager());
    dash->GetOrAddSystemEtl(false, mod->GetOctaveManager());
    flanking->DataValue(0) = 12.0;
    dash->SetCalculatedLevel(2);
    engine.BuildSystemList(models);
    EXPECT_TRUE(names().isEmpty()) << names().join(QLatin1Char(' ')).toStdString();

    // Middle targets: every "-C" cavity of the SYSTEM but the target, then the final item; they
    // are listed whether or not the SYSTEM's own results are complete.
    engine.GetItems().RemoveAll();
    base->SetTargetCavity(kCab);
    base->SetMiddleTargetLevel(1);
    engine.BuildSystemList(models);
    EXPECT_EQ(names(), (QStringList{"Default/Dash/-1/0", "Default/Dash/0/0", "Default/Dash/2/1", "Default/Path/-1/0",
                                    "Default/Path/0/0", "Default/Path/1/0", "Default/Path/2/1"}));
}

TEST_F(EtlTest, ASystemIsCompleteWhenItsLevelAndFunctionsReachTheRequest)
{
    CEtlCalc engine(kHarloKindAcoustic);
    CHarloSystem* dash = SystemOf(base, QStringLiteral("Dash"));
    const COctaveManager* bands = base->GetOctaveManager();
    struct Case {
        int requested;
        int stored;       // calculated level stored for the pair
        bool functions;   // both SYSTEM ETLs exist
        double flanking;  // mean of the ETL with flanking
        bool partsEtl;    // "Parts ETL - %s" exists (with a child, which makes the level at least 3)
        bool complete;
    } cases[] = {
        {2, 2, true, 30.0, false, true},   {2, 1, true, 30.0, false, false}, {2, 2, false, 30.0, false, false},
        {2, 2, true, 0.0, false, false},   {3, 2, true, 30.0, false, false}, {3, 3, true, 30.0, true, true},
        {4, 3, true, 30.0, true, false},   {4, 4, true, 30.0, true, true},   {5, 4, true, 30.0, true, true},
        {5, 5, true, 30.0, true, true},
    };
    for (const Case& c : cases) {
        dash->RemoveAll();
        dash->ResetLevels(-1);
        base->SetCalcLevelLimit(c.requested);
        if (c.functions) {
            CZoFunc* f = dash->GetOrAddSystemEtl(true, bands);
            dash->GetOrAddSystemEtl(false, bands);
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b) = c.flanking;
        }
        if (c.partsEtl)
            GetOrAddEtlFunc(QStringLiteral("Panel"), EtlType::Panel, dash->GetOrAddPartsEtl(bands, 0), bands);
        dash->SetCalculatedLevel(c.stored);
        EXPECT_EQ(engine.IsSystemResultComplete(base, dash), c.complete)
            << "requested " << c.requested << " stored " << c.stored;
    }
}

namespace {

/// Every band function below the SYSTEMs of the calculated models, by its path in the tree.
std::map<QString, std::vector<double>> CollectFunctions(CHarloProject& project)
{
    std::map<QString, std::vector<double>> out;
    std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
        for (const CMElement* child : e->GetChildren()) {
            const QString p = path + QLatin1Char('/') + child->GetName();
            if (const auto* f = DynamicDowncast<CZoFunc>(child))
                out[p] = std::vector<double>(f->GetValues().begin(), f->GetValues().end());
            walk(child, p);
        }
    };
    for (int m = 1; m < project.GetModelCount(); ++m) {
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            const CHarloSystemGroup* group = project.GetModel(m)->GetSystemGroup(kind);
            for (int s = 0; s < group->GetSystemCount(); ++s)
                walk(group->GetSystem(s), project.GetModel(m)->GetName() + QLatin1Char('/') + group->GetSystem(s)->GetName());
        }
    }
    return out;
}

double Db(double x)
{
    return 10.0 * std::log10(x);
}

} // namespace

TEST_F(EtlTest, AcousticRunWritesLevelTwoAndTheFlankingEtlOfTheModelProgram)
{
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2, 4));
    ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.message, CHarloDoc::kProcessComplete);

    for (CHarloModelData* model : {base, mod}) {
        EXPECT_EQ(model->GetPairLevel(), 1) << "ReadExpData records level 1 for the pair";
        EXPECT_TRUE(model->GetSplFunc(0)) << "the target SPLs of pass 1 reached the model";
        for (const char* name : {"Dash", "Path"}) {
            CHarloSystem* system = SystemOf(model, QString::fromLatin1(name));
            EXPECT_EQ(system->GetCalculatedLevel(), 2);
            CZoFunc* etl = system->GetSystemEtl(false);
            ASSERT_TRUE(etl) << name;
            CZoFunc* parts[3] = {FindFuncOfType(EtlType::AbsorptionTarget, etl), FindFuncOfType(EtlType::Insulation, etl),
                                 FindFuncOfType(EtlType::AbsorptionSource, etl)};
            for (CZoFunc* p : parts)
                ASSERT_TRUE(p);
            for (int b = 0; b < etl->GetDataCount(); ++b)
                EXPECT_NEAR(etl->DataValue(b), parts[0]->DataValue(b) + parts[1]->DataValue(b) + parts[2]->DataValue(b),
                            1e-9);
            CZoFunc* flanking = system->GetSystemEtl(true);
            ASSERT_TRUE(flanking);
            for (int type : {EtlType::Er, EtlType::ErBase, EtlType::ExpEr, EtlType::ExpCoherence})
                EXPECT_TRUE(flanking->FindOneChild(type)) << name << " " << type;
        }
    }

    // The level-1 ETL of "Dash" on the default model, from the model program's solve of the whole
    // model: 1 W into the source cavity, the target's energy E, and the measured damping of both
    // cavities 5 % above the calculated one: 10 lg(1/E) + 2 x 10 lg(1.05).
    FakeProjectFile file;
    ASSERT_TRUE(FakeRevo::ReadProjectFile(RevoFile(), file));
    const std::vector<double>& freqs = FakeRevo::Config().freqs;
    const FakeModel& fake = file.models[0];
    std::vector<std::vector<double>> power(size_t(fake.names.size()), std::vector<double>(freqs.size(), 0.0));
    power[size_t(fake.names.indexOf(QStringLiteral("Eng-C")))].assign(freqs.size(), 1.0);
    const auto energy = FakeRevo::Solve(FakeRevo::Derive(fake, freqs), freqs, power);
    const std::vector<double>& target = energy[size_t(fake.names.indexOf(QStringLiteral("Cab-C")))];
    CZoFunc* flanking = SystemOf(base, QStringLiteral("Dash"))->GetSystemEtl(true);
    for (int b = 0; b < flanking->GetDataCount(); ++b)
        EXPECT_NEAR(flanking->DataValue(b), Db(1.0 / target[size_t(b)]) + 2.0 * Db(1.05), 1e-6) << "band " << b;
    // The modified model's ratios from its base model project differ where its carpet does.
    CZoFunc* pathFlanking = SystemOf(mod, QStringLiteral("Path"))->GetSystemEtl(true);
    EXPECT_NE(FindFuncOfType(EtlType::Er, pathFlanking)->GetValues(), FindFuncOfType(EtlType::ErBase, pathFlanking)->GetValues());
}

TEST_F(EtlTest, WorkersAreBoundedAndTheirProgramsStartAhead)
{
    FakeRevo::Config().startDelayMs = 40;
    FakeRevo::Config().solveDelayMs = 30; // an item outlasts the start of the next one
    base->SetMiddleTargetLevel(1);
    mod->SetMiddleTargetLevel(1);
    CEtlCalcRequest request = Request(kHarloKindAcoustic, 2, 3);
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    // 2 models in pass 1, then 4 ordinary and 10 middle-target items: one process each, an
    // item taking over the one started ahead for it.
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 16);
    EXPECT_LE(FakeRevo::Stats().maxStarting.load(), 3) << "starts go side by side only for free threads";
    EXPECT_LE(FakeRevo::Stats().maxAlive.load(), 3 + 1) << "the workers and one program started ahead";
    EXPECT_GE(FakeRevo::Stats().maxAlive.load(), 2) << "items did run side by side";
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0) << "every process ended with its item";
    CZoFunc* middle = SystemOf(base, QStringLiteral("Path"))->GetMiddleTargetEtls();
    ASSERT_TRUE(middle);
    EXPECT_TRUE(FindFuncByName(QStringLiteral("Eng-C"), middle));
    EXPECT_TRUE(FindFuncByName(QStringLiteral("Foot-C"), middle));
    EXPECT_TRUE(FindFuncByName(QStringLiteral("Direct"), middle));
}

TEST_F(EtlTest, ItemsSideBySideShareTheCoresAmongTheirPrograms)
{
    const int cores = CEtlAdmission::ProcessorCount();
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        FakeRevo::Stats().Reset();
        CEtlCalcRequest request = Request(kHarloKindAcoustic, 2, threads);
        request.recalculate = true;
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
        ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
        std::map<int, int> byLimit;
        {
            std::lock_guard lock(FakeRevo::Stats().pidMutex);
            for (int limit : FakeRevo::Stats().serverThreads)
                ++byLimit[limit];
        }
        // The two target-SPL models run one at a time with every core; each of the four items'
        // programs gets its share when items run side by side, and all of them when they do not.
        const int share = threads == 1 ? 0 : std::max(1, cores / threads);
        std::map<int, int> expected{{0, 2}};
        expected[share] += 4;
        EXPECT_EQ(byLimit, expected);
    }
}

TEST_F(EtlTest, ProgramsNobodyTookEndSideBySide)
{
    // Each quit waits for the others: one after the other, none would see the next.
    FakeRevo::Config().quitTogether = 3;
    std::vector<std::shared_ptr<CEtlRevoStarter>> starters;
    for (int i = 0; i < 3; ++i)
        starters.push_back(std::make_shared<CEtlRevoStarter>(base->GetLink(), base->GetSourceType(), RevoFile()));
    starters.push_back(nullptr); // an item with nothing started ahead
    CEtlRevoStarter::EndAll(std::move(starters));
    EXPECT_EQ(FakeRevo::Stats().maxQuitting.load(), 3);
    EXPECT_EQ(FakeRevo::Stats().quits.load(), 3);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
}

TEST_F(EtlTest, AProgramStartedAheadIsTakenOverOpenOrLeavesNothingBehind)
{
    FakeRevo::Config().realProcess = true;
    struct Case {
        const char* what;
        QString document;
        bool opens;
    };
    const Case cases[] = {
        {"the item's document", RevoFile(), true},
        {"a document that is not there", m_dir.filePath(QStringLiteral("gone.revo")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRevo::Stats().Reset();
        m_doc->shown.clear();
        {
            CEtlRevoStarter starter(base->GetLink(), base->GetSourceType(), c.document);
            std::unique_ptr<IEtlRevo> revo = starter.Take();
            EXPECT_TRUE(starter.IsDone());
            ASSERT_EQ(revo != nullptr, c.opens);
            EXPECT_EQ(starter.Take(), nullptr) << "taken once";
            if (revo) {
                EXPECT_TRUE(revo->HasOpenProject());
                EXPECT_EQ(revo->GetProjectFilePath(), c.document);
                EXPECT_GT(revo->GetProcessID(), 0);
                EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 1) << "the taker owns the process";
                revo->Quit();
            }
        }
        EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
        // A failed start ahead says nothing: the item then starts its program itself and
        // reports what goes wrong there.
        EXPECT_TRUE(m_doc->shown.isEmpty()) << m_doc->shown.join(QLatin1Char('\n')).toStdString();
    }
    // A program nobody took ends with its starter.
    FakeRevo::Stats().Reset();
    { CEtlRevoStarter untaken(base->GetLink(), base->GetSourceType(), RevoFile()); }
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 1);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    ASSERT_EQ(FakeRevo::Stats().pids.size(), 1u);
    EXPECT_TRUE(ProcessGone(FakeRevo::Stats().pids.front()));
}

TEST_F(EtlTest, AProgramStartedBeforeItsDocumentOpensItOnlyWhenTold)
{
    FakeRevo::Config().realProcess = true;
    std::vector<int64_t> pids;
    {
        // Told its document: up with it open, as a start given the document at once.
        CEtlRevoStarter starter(base->GetLink(), base->GetSourceType(), {}, 0);
        EXPECT_TRUE(starter.IsWaitingForDocument());
        starter.OpenDocument(RevoFile());
        EXPECT_FALSE(starter.IsWaitingForDocument());
        std::unique_ptr<IEtlRevo> revo = starter.Take();
        ASSERT_TRUE(revo);
        EXPECT_TRUE(revo->HasOpenProject());
        EXPECT_EQ(revo->GetProjectFilePath(), RevoFile());
        pids.push_back(revo->GetProcessID());
        revo->Quit();
    }
    {
        // Taken untold: the program is up and has nothing open.
        CEtlRevoStarter starter(base->GetLink(), base->GetSourceType(), {}, 0);
        std::unique_ptr<IEtlRevo> revo = starter.Take();
        ASSERT_TRUE(revo);
        EXPECT_FALSE(revo->HasOpenProject());
        EXPECT_GT(revo->GetProcessID(), 0);
        pids.push_back(revo->GetProcessID());
        starter.OpenDocument(RevoFile()); // too late: it is the taker's now
        EXPECT_FALSE(revo->HasOpenProject());
        revo->Quit();
    }
    // Neither told nor taken (a run that ended in pass 1): it ends with its starter, no wait.
    FakeRevo::Stats().Reset();
    { CEtlRevoStarter untaken(base->GetLink(), base->GetSourceType(), {}, 0); }
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    {
        std::lock_guard lock(FakeRevo::Stats().pidMutex);
        pids.insert(pids.end(), FakeRevo::Stats().pids.begin(), FakeRevo::Stats().pids.end());
    }
    for (int64_t pid : pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
}

// The next model's target-SPL program is started while the model before it runs; one that ends
// before it opens its document is replaced by a program of the run's own, as an item's is,
// instead of failing the whole model with the bus's words.
TEST_F(EtlTest, AModelsProgramStartedAheadThatEndsBeforeItsDocumentIsReplaced)
{
    FakeRevo::Config().realProcess = true;
    FakeRevo::Config().startedAheadEnds = [](int modelIndex) { return modelIndex == 1; };
    // Two workers: the items start no program during the target-SPL pass, so the one started
    // ahead is the modified model's.
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2, 2));
    EXPECT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(mod->GetPairLevel(), 0) << "its target SPLs were calculated";
    EXPECT_EQ(SystemOf(mod, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    EXPECT_EQ(SystemOf(base, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    // Two target-SPL programs, the one that ended and its replacement, one per item.
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 2 + 1 + 4);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    for (int64_t pid : FakeRevo::Stats().pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
}

// The first target-SPL program of a run, started for its document, that ends as it comes up is
// replaced too: its model's SYSTEMs do not fail for it.
TEST_F(EtlTest, AModelsFirstProgramThatEndsBeforeItsDocumentIsReplaced)
{
    FakeRevo::Config().realProcess = true;
    std::atomic<bool> ended{false};
    FakeRevo::Config().endsBeforeOpen = [&ended](int modelIndex) { return modelIndex == 0 && !ended.exchange(true); };
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2, 2));
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(base->GetPairLevel(), 0) << "its target SPLs were calculated";
    EXPECT_EQ(SystemOf(base, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    EXPECT_EQ(SystemOf(mod, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    for (int64_t pid : FakeRevo::Stats().pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
}

// An item's program started ahead that ends before the item takes it over (killed, out of
// memory) is replaced by a program of the item's own; the item does not fail for it.
TEST_F(EtlTest, AnItemsProgramStartedAheadThatEndsBeforeItIsTakenIsReplaced)
{
    FakeRevo::Config().realProcess = true;
    // One item, the default model's Dash, whose target SPLs a first run made: its program is
    // the only one started ahead, and the first to open its document.
    mod->SetCalcCheck(false);
    SystemOf(base, QStringLiteral("Path"))->SetEnabled(0);
    ASSERT_TRUE(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2)).ok);
    base->SetSystemsLevel(kHarloKindAcoustic, false, -1);
    FakeRevo::Stats().Reset();
    std::atomic<bool> ended{false};
    FakeRevo::Config().endsOnceOpen = [&ended] { return !ended.exchange(true); };

    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2));
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SystemOf(base, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    // The one that ended and its replacement, both ended and reaped.
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 2);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    for (int64_t pid : FakeRevo::Stats().pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
}

// A model program that cannot start shows its reason only as a message of the worker, which a
// window running the command does not show: the item's failure carries it.
TEST_F(EtlTest, AnItemWhoseProgramCannotStartSaysWhy)
{
    mod->SetCalcCheck(false);
    SystemOf(base, QStringLiteral("Path"))->SetEnabled(0);
    ASSERT_TRUE(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2)).ok);
    base->SetSystemsLevel(kHarloKindAcoustic, false, -1);
    FakeRevo::Config().startFails = QStringLiteral("Revo could not be started:\nno such program.");
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failures.join(QLatin1Char('\n')).toStdString(),
              "Model [Default], SYSTEM [Dash]: stopped: Revo could not be started: no such program.");
}

// When the model program cannot start, the run stops at the first item that finds it so; every
// SYSTEM it leaves uncalculated is named, of every model, not only the one that met it.
TEST_F(EtlTest, AProgramThatCannotStartNamesEverySystemLeftUncalculated)
{
    ASSERT_TRUE(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2)).ok);
    QStringList labels;
    for (CHarloModelData* model : {base, mod}) {
        model->SetSystemsLevel(kHarloKindAcoustic, false, -1);
        CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
        for (int s = 0; s < group->GetSystemCount(); ++s)
            if (group->GetSystem(s)->IsEnabled())
                labels << QStringLiteral("Model [%1], SYSTEM [%2]: ").arg(model->GetName(), group->GetSystem(s)->GetName());
    }
    ASSERT_GT(labels.size(), 2);
    FakeRevo::Config().startFails = QStringLiteral("Revo could not be started:\nno such program.");
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2, 1));
    EXPECT_FALSE(outcome.ok);
    const std::string all = outcome.failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(outcome.failures.isEmpty());
    EXPECT_TRUE(outcome.failures.first().endsWith(QStringLiteral(": stopped: Revo could not be started: no such program.")))
        << "the reason comes first\n"
        << all;
    for (const QString& label : labels)
        EXPECT_EQ(std::count_if(outcome.failures.begin(), outcome.failures.end(),
                                [&](const QString& f) { return f.startsWith(label); }),
                  1)
            << label.toStdString() << "\n" << all;
    EXPECT_EQ(outcome.failures.size(), labels.size()) << all;
}

// A run that failed tells the models that asked for level 5 that the analysis did not run, but
// only those it had SYSTEMs to raise for: a model at level 5 already asked for nothing.
TEST_F(EtlTest, OnlyModelsWhoseAnalysisWasDueAreToldItWasSkipped)
{
    // The analysis's stand-in raises every SYSTEM it finds at level 4.
    int analyses = 0;
    CEtlCalcCommand::SetAcousticAnalysis([&](CEtlCalcOutcome& outcome) {
        ++analyses;
        for (CHarloModelData* model : {base, mod}) {
            CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
            for (int s = 0; s < group->GetSystemCount(); ++s) {
                CHarloSystem* system = group->GetSystem(s);
                if (system->GetCalculatedLevel() == 4) {
                    new CMirelData(system->GetName(), 1, system->GetOrAddMirelData());
                    system->SetCalculatedLevel(5);
                    ++outcome.analysed;
                }
            }
        }
        return true;
    });
    const CEtlCalcOutcome first = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 5));
    ASSERT_TRUE(first.ok) << first.failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(SystemOf(mod, QStringLiteral("Dash"))->GetCalculatedLevel(), 5);

    // The default model calculated anew, its target SPLs failing; the other stays at level 5.
    base->SetSystemsLevel(kHarloKindAcoustic, false, -1);
    base->SetPairLevel(-1);
    FakeRevo::Config().failModelCalculation = [](const QString&, int index) { return index == 0; };
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 5));
    CEtlCalcCommand::SetAcousticAnalysis({});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(analyses, 1);
    const QStringList skipped = outcome.failures.filter(QStringLiteral("analysis of level 5 was skipped"));
    EXPECT_EQ(skipped.join(QLatin1Char('\n')).toStdString(),
              "Model [Default]: the TL/IL/absorption analysis of level 5 was skipped, since not every SYSTEM above "
              "was calculated.");
}

TEST_F(EtlTest, TheLongestItemsAreAdmittedFirst)
{
    // At level 4 an item solves a variant per part: Path (toe board and floor) outlasts Dash
    // (one plate), and a middle-target item reads a few ratios of one solve.
    base->SetMiddleTargetLevel(1);
    std::vector<std::pair<std::chrono::steady_clock::time_point, QString>> items;
    std::mutex mutex;
    CEtlCalc::SetWorkTimeHook([&](int, int pass, const QString& label, std::chrono::steady_clock::time_point begin,
                                  std::chrono::steady_clock::time_point) {
        std::lock_guard lock(mutex);
        if (pass == 2)
            items.emplace_back(begin, label);
    });
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 4, 1));
    CEtlCalc::SetWorkTimeHook(nullptr);
    ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    std::sort(items.begin(), items.end());
    QStringList order;
    for (const auto& [begin, label] : items)
        order << label;
    // Equal estimates keep the list's order.
    EXPECT_EQ(order, (QStringList{
                         "Model [Default], SYSTEM [Path]: ",
                         "Model [Mod], SYSTEM [Path]: ",
                         "Model [Default], SYSTEM [Dash]: ",
                         "Model [Mod], SYSTEM [Dash]: ",
                         "Model [Default], SYSTEM [Dash (middle target Eng-C)]: ",
                         "Model [Default], SYSTEM [Dash (Direct)]: ",
                         "Model [Default], SYSTEM [Path (middle target Eng-C)]: ",
                         "Model [Default], SYSTEM [Path (middle target Foot-C)]: ",
                         "Model [Default], SYSTEM [Path (Direct)]: ",
                     }));
}

TEST_F(EtlTest, OneThreadAndManyGiveTheSameEtls)
{
    base->SetMiddleTargetLevel(2);
    CEtlCalcRequest request = Request(kHarloKindAcoustic, 4, 1);
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    const auto one = CollectFunctions(Project());
    request.threads = 4;
    request.recalculate = true;
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    const auto many = CollectFunctions(Project());
    EXPECT_GT(one.size(), 100u) << "level 4 splits every part";
    ASSERT_EQ(one.size(), many.size());
    for (const auto& [path, values] : one) {
        ASSERT_TRUE(many.count(path)) << path.toStdString();
        EXPECT_EQ(values, many.at(path)) << path.toStdString();
    }
}

TEST_F(EtlTest, CancelStopsEveryWorkerAndLeavesTheProjectAsItWas)
{
    FakeRevo::Config().realProcess = true;
    FakeRevo::Config().solveDelayMs = 50;
    const QByteArray before = Snapshot(Project());
    CancelAfter monitor(12);
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 4, 4), &monitor);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.cancelled);
    // The user stopped it: the last message says so, not that it failed.
    EXPECT_EQ(outcome.message, QStringLiteral("Process was cancelled. The project is unchanged."));
    ASSERT_TRUE(monitor.m_at.has_value());
    EXPECT_LT(stopped - *monitor.m_at, std::chrono::seconds(5));
    EXPECT_EQ(Snapshot(Project()), before) << "nothing of a cancelled command reaches the project";
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    EXPECT_FALSE(FakeRevo::Stats().pids.empty());
    for (int64_t pid : FakeRevo::Stats().pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
    EXPECT_EQ(GetProgressDlg(), nullptr);
}

TEST_F(EtlTest, AWorkerStuckInItsProcessIsFreedByEndingTheProcess)
{
    FakeRevo::Config().realProcess = true;
    FakeRevo::Config().solvesIgnoreAbort = true;
    CEtlCalcAc engine;
    engine.SetStopGrace(200);
    CZoArray<int> models;
    models.Add(1);
    base->SetPairLevel(0); // no pass 1: the first solve of an item hangs
    std::thread canceller([&] {
        while (FakeRevo::Stats().starts.load() < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        engine.GetRunControl().Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.Run(models));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(engine.WasCancelled());
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
    std::lock_guard lock(FakeRevo::Stats().pidMutex);
    for (int64_t pid : FakeRevo::Stats().pids)
        EXPECT_TRUE(ProcessGone(pid)) << pid;
}

TEST_F(EtlTest, AKilledProcessFailsItsItemNamingItsModelAndTheOthersGoOn)
{
    FakeRevo::Config().realProcess = true;
    FakeRevo::Config().solveDelayMs = 20;
    // Pass 1 of both models first, then only the default model's items, one at a time: the
    // modified model's items are complete already.
    CZoArray<int> models;
    models.Add(1);
    models.Add(2);
    CEtlCalcAc first;
    base->SetCalcLevelLimit(2);
    mod->SetCalcLevelLimit(2);
    first.SetMaxThreads(1);
    ASSERT_TRUE(first.Run(models));
    const std::vector<double> modDash = SystemOf(mod, QStringLiteral("Dash"))->GetSystemEtl(false)->GetValues();

    base->SetSystemsLevel(kHarloKindAcoustic, false, -1);
    FakeRevo::Stats().Reset();
    CEtlCalcAc engine;
    engine.SetMaxThreads(1);
    // The second item's process is killed while the item is held, once it is up.
    QStringList started;
    CEtlCalc::SetItemStartedHook([&](const QString& label, int64_t pid) {
        started << label;
        if (started.size() == 2 && pid > 0) {
            ::kill(pid_t(pid), SIGKILL);
            siginfo_t info{};
            ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT); // ended, left to its owner to reap
        }
    });
    engine.Run(models);
    CEtlCalc::SetItemStartedHook(nullptr);
    ASSERT_GE(started.size(), 2);
    ASSERT_EQ(engine.GetFailures().size(), 1) << engine.GetFailures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(engine.GetFailures().first().startsWith(QStringLiteral("Model [Default], SYSTEM [Path]: ")))
        << engine.GetFailures().first().toStdString();
    EXPECT_TRUE(engine.GetFailures().first().contains(QStringLiteral("ended")));
    EXPECT_FALSE(engine.WasCancelled());
    // The first item finished and is kept; the killed one left nothing; the items after it went
    // on; the other model is untouched.
    EXPECT_EQ(SystemOf(base, QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    CHarloSystem* path = SystemOf(base, QStringLiteral("Path"));
    EXPECT_LT(path->GetCalculatedLevel(), 2);
    EXPECT_EQ(path->GetSystemEtl(false)->GetChildCount(), 0) << "nothing of the killed item";
    EXPECT_EQ(SystemOf(mod, QStringLiteral("Dash"))->GetSystemEtl(false)->GetValues(), modDash);
    EXPECT_EQ(FakeRevo::Stats().aliveNow.load(), 0);
}

TEST_F(EtlTest, AModelWithoutTargetSplsIsReportedAndItsItemsSkipped)
{
    FakeRevo::Config().failModelCalculation = [](const QString&, int index) { return index == 1; };
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2));
    EXPECT_FALSE(outcome.ok) << "never complete after a failure";
    EXPECT_EQ(outcome.message, CHarloDoc::kProcessFailed);
    ASSERT_FALSE(outcome.failures.isEmpty());
    EXPECT_TRUE(outcome.failures.first().startsWith(QStringLiteral("Model [Mod]: ")));
    EXPECT_EQ(mod->GetPairLevel(), -1);
    EXPECT_FALSE(SystemOf(mod, QStringLiteral("Dash"))->GetSystemEtl(false)) << "its items did not run";
    EXPECT_EQ(SystemOf(base, QStringLiteral("Dash"))->GetCalculatedLevel(), 2) << "the other model went on";
}

// A model whose input subsystems were never given (set up by hand, Edit Input Subsystems done on
// the default model only): its SYSTEMs' sources get no input power there, and an ETL without its
// insulation came out 21 dB low without a word. Each such item is refused, naming the model and
// the source the user meant (the one that is an input subsystem of the other model); the other
// model's items run.
TEST_F(EtlTest, AnItemWhoseSourceHasNoInputPowerInItsModelIsRefusedByName)
{
    for (int list : {1, 2})
        for (int i = 0; i < mod->GetSubsystemList(list).GetSize(); ++i)
            mod->GetSubsystemList(list).GetAt(i)->nInput = 0;
    const QString tail = QStringLiteral(" has no input power in this model, since it is not one of the model's input "
                                        "subsystems (give it with \"Edit Input Subsystems\" under \"Define SYSTEM\" "
                                        "for this model).");
    struct Case {
        int kind;
        QStringList refused;
        const char* computed;
    };
    const Case cases[] = {
        {kHarloKindAcoustic,
         {QStringLiteral("Model [Mod], SYSTEM [Dash]: not calculated: its source \"Eng-C\"") + tail,
          QStringLiteral("Model [Mod], SYSTEM [Path]: not calculated: its source \"Eng-C\"") + tail},
         "Dash"},
        {kHarloKindStructural, {QStringLiteral("Model [Mod], SYSTEM [Body]: not calculated: its source \"Sill\"") + tail},
         "Body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(c.kind, 2));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failures, c.refused);
        const QString system = QString::fromLatin1(c.computed);
        EXPECT_EQ(SystemOf(base, system, c.kind)->GetCalculatedLevel(), 2) << "the other model went on";
        EXPECT_LT(SystemOf(mod, system, c.kind)->GetCalculatedLevel(), 2);
        const CZoFunc* etl = SystemOf(mod, system, c.kind)->GetSystemEtl(false);
        EXPECT_TRUE(!etl || etl->GetChildCount() == 0) << "no ETL of the refused item";
    }
}

// A SYSTEM with two sources of which the model gives only one input power: the other source's
// path was left out of its ETL without a word. The item is refused before any model program
// starts, naming the model, the SYSTEM and the missing source; every other item runs, and a
// model that asked for level 5 is told its analysis was skipped.
TEST_F(EtlTest, AnItemOneOfWhoseSourcesHasNoInputPowerInItsModelIsRefusedByName)
{
    const QString tail = QStringLiteral(" has no input power in this model, since it is not one of the model's input "
                                        "subsystems (give it with \"Edit Input Subsystems\" under \"Define SYSTEM\" "
                                        "for this model).");
    struct Case {
        int kind;
        int list;    ///< the list of the source made an input of the default model only
        int source;
        QString refused;
        const char* refusedSystem;
        const char* computed; ///< a SYSTEM of the same model that runs
    };
    const Case cases[] = {
        {kHarloKindAcoustic, 2, kFoot,
         QStringLiteral("Model [Mod], SYSTEM [Path]: not calculated: its source \"Foot-C\"") + tail, "Path", "Dash"},
        {kHarloKindStructural, 1, kFloor,
         QStringLiteral("Model [Mod], SYSTEM [Body]: not calculated: its source \"Floor\"") + tail, "Body", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        base->GetSubsystemList(c.list).GetAt(c.source)->nInput = 1;
        // The default model asks for level 5, the other for level 2.
        base->SetCalcLevelLimit(5);
        mod->SetCalcLevelLimit(2);
        int analyses = 0;
        CEtlCalcCommand::SetAcousticAnalysis([&](CEtlCalcOutcome&) {
            ++analyses;
            return true;
        });
        std::mutex guard;
        QStringList started;
        CEtlCalc::SetItemStartedHook([&](const QString& label, int64_t) {
            std::lock_guard lock(guard);
            started << label;
        });
        CEtlCalcRequest request = Request(c.kind, 0);
        request.recalculate = true;
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
        CEtlCalc::SetItemStartedHook(nullptr);
        CEtlCalcCommand::SetAcousticAnalysis({});
        base->GetSubsystemList(c.list).GetAt(c.source)->nInput = 0;

        EXPECT_FALSE(outcome.ok);
        QStringList expected{c.refused};
        if (c.kind == kHarloKindAcoustic)
            expected << QStringLiteral("Model [Default]: the TL/IL/absorption analysis of level 5 was skipped, since "
                                       "not every SYSTEM above was calculated.");
        EXPECT_EQ(outcome.failures.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(analyses, 0);
        const QString refused = QString::fromLatin1(c.refusedSystem);
        for (const QString& label : started)
            EXPECT_FALSE(label.startsWith(QStringLiteral("Model [Mod], SYSTEM [%1]").arg(refused))) << "no program for it";
        EXPECT_FALSE(started.isEmpty());
        EXPECT_LT(SystemOf(mod, refused, c.kind)->GetCalculatedLevel(), 2);
        const CZoFunc* etl = SystemOf(mod, refused, c.kind)->GetSystemEtl(false);
        EXPECT_TRUE(!etl || etl->GetChildCount() == 0) << "no ETL of the refused item";
        EXPECT_EQ(SystemOf(base, refused, c.kind)->GetCalculatedLevel(), 4) << "the default model went on";
        if (c.computed) {
            EXPECT_EQ(SystemOf(mod, QString::fromLatin1(c.computed), c.kind)->GetCalculatedLevel(), 2);
        }
    }
}

TEST_F(EtlTest, BandsWithoutMeasuredDataHoldNoLevel)
{
    // Measurements reach band 2: from band 3 on the model program answers 0, which is no ratio
    // of one (0 dB) but no data at all.
    FakeRevo::Config().measuredBands = 3;
    struct Case {
        int kind;
        const char* system;
        QList<int> types;
    };
    const Case cases[] = {
        {kHarloKindAcoustic, "Dash", {EtlType::ExpEr, EtlType::ExpCoherence}},
        {kHarloKindStructural, "Body", {EtlType::ExpEr, EtlType::ExpCoherence}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(c.kind, 2));
        ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
        CHarloSystem* system = base->GetSystemGroup(c.kind)->FindSystem(QString::fromLatin1(c.system));
        ASSERT_TRUE(system);
        CZoFunc* flanking = system->GetSystemEtl(true);
        ASSERT_TRUE(flanking);
        for (int type : c.types) {
            const CZoFunc* f = FindFuncOfType(type, flanking);
            ASSERT_TRUE(f) << type;
            ASSERT_GT(f->GetDataCount(), 3);
            for (int b = 0; b < f->GetDataCount(); ++b) {
                if (b < 3)
                    EXPECT_GT(f->DataValue(b), -307.0) << "type " << type << " band " << b;
                else
                    EXPECT_EQ(f->DataValue(b), -307.0) << "type " << type << " band " << b;
            }
        }
        // The calculated ratio is there in every band.
        const CZoFunc* er = FindFuncOfType(EtlType::Er, flanking);
        ASSERT_TRUE(er);
        EXPECT_GT(er->DataValue(er->GetDataCount() - 1), -307.0);
    }
}

TEST_F(EtlTest, NothingToCalculateIsNoSuccessAndSaysWhy)
{
    // Only the target model ticked: it has no model-program project of its own.
    base->SetCalcCheck(false);
    mod->SetCalcCheck(false);
    Project().GetModel(0)->SetCalcCheck(true);
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, CEtlCalcCommand::kNothingToCalculate);
    EXPECT_EQ(outcome.items, 0);
    const QString name = Project().GetModel(0)->GetName();
    ASSERT_FALSE(outcome.failures.isEmpty());
    EXPECT_TRUE(outcome.failures.first().contains(QLatin1Char('"') + name + QLatin1Char('"')))
        << outcome.failures.first().toStdString();
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 0) << "no model program was started";

    // A ticked model without an input power is named beside a run of the others.
    base->SetCalcCheck(true);
    CZoStringList none;
    mod->GetLink()->SetInputPowerFiles(none);
    mod->SetCalcCheck(true);
    const CEtlCalcOutcome second = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2));
    EXPECT_TRUE(second.ok) << second.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second.leftOut, (QStringList{QStringLiteral("Model \"Mod\" is left out of the calculation: it has no input power.")}));
}

TEST_F(EtlTest, AnAbortedPairEndsTheCommandAndThePairIsSetBack)
{
    FakeRevo::Config().failItemSolves = true;
    Project().SetCurrentSource(-1);
    CEtlCalcAc engine;
    CZoArray<int> targets, sources;
    targets.Add(kCab);
    targets.Add(kFoot);
    sources.Add(-1);
    sources.Add(kEng);
    const int startsBefore = FakeRevo::Stats().starts.load();
    EXPECT_FALSE(engine.Calculate(targets, sources));
    EXPECT_GT(FakeRevo::Stats().starts.load(), startsBefore);
    EXPECT_EQ(Project().GetTargetModel(), kCab);
    EXPECT_EQ(Project().GetCurrentSource(), -1);
    EXPECT_EQ(base->GetTargetCavity(), kCab);
    EXPECT_EQ(base->GetSourceCavity(), -1);
    // The first pair's target SPLs were calculated and kept; the second pair never ran.
    EXPECT_EQ(base->GetPairLevel(), 0);
    base->SetTargetCavity(kFoot);
    base->SetSourceCavity(kEng);
    EXPECT_EQ(base->GetPairLevel(), -1);
}

TEST_F(EtlTest, TheAcousticAnalysisFollowsOnlyASuccessfulAcousticRun)
{
    int calls = 0;
    bool answer = true;
    CEtlCalcCommand::SetAcousticAnalysis([&](CEtlCalcOutcome& outcome) {
        ++calls;
        if (!answer)
            outcome.failures << QStringLiteral("TL/IL/Alpha: Base / Dash");
        return answer;
    });
    // Nothing follows a failed ETL run.
    FakeRevo::Config().failModelCalculation = [](const QString&, int index) { return index == 1; };
    EXPECT_FALSE(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 2)).ok);
    EXPECT_EQ(calls, 0);
    FakeRevo::Config().failModelCalculation = nullptr;

    CEtlCalcRequest request = Request(kHarloKindAcoustic, 2);
    request.recalculate = true;
    EXPECT_TRUE(CEtlCalcCommand::Run(request).ok);
    EXPECT_EQ(calls, 1);

    // A failed analysis fails the command and says which SYSTEM.
    answer = false;
    const CEtlCalcOutcome failed = CEtlCalcCommand::Run(request);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, CHarloDoc::kProcessFailed);
    EXPECT_TRUE(failed.failures.contains(QStringLiteral("TL/IL/Alpha: Base / Dash")));
    CEtlCalcCommand::SetAcousticAnalysis({});
}

// The analysis after an acoustic run commits its SYSTEMs after the engine has saved what it
// committed: the command saves the project again, so the file read back holds level 5, also for
// the SYSTEMs whose analysis finished before a Cancel stopped it. Whatever ended the run, the
// file holds what the command's last line says, and what the program shows. The analysis here
// stands in for the real one: it leaves the dash of every model as that does, or is cancelled
// once the first model's dash has finished.
TEST_F(EtlTest, TheSavedProjectHoldsWhatTheAnalysisAfterTheRunMadeAndTheMessageSays)
{
    const struct {
        const char* name;
        bool cancelAfterFirst;
        QString message;
        int analysed; ///< dashes the analysis finished, in model order
    } cases[] = {
        {"the analysis completes", false, CHarloDoc::kProcessComplete, 2},
        {"a Cancel after the first dash", true, CEtlCalcCommand::kAnalysisCancelled, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("saved.hlo"));
        ASSERT_EQ(CHarloDoc::WriteProjectFile(path, Project()), QString());
        CEtlCalcOutcome outcome;
        int analysed = 0;
        std::map<QString, std::vector<double>> shown;
        {
            CHarloDoc doc(nullptr);
            ASSERT_TRUE(doc.OnOpenDocument(path));
            CHarloProject* open = doc.GetProject();
            CEtlCalcCommand::SetAcousticAnalysis([&](CEtlCalcOutcome& o) {
                for (int m = 1; m < open->GetModelCount(); ++m) {
                    CHarloSystem* dash = SystemOf(open->GetModel(m), QStringLiteral("Dash"));
                    if (!dash || dash->GetCalculatedLevel() != 4)
                        continue;
                    if (c.cancelAfterFirst && analysed == 1) {
                        // The Cancel stops this dash's analysis: it stays as the engine left it.
                        o.cancelled = true;
                        return false;
                    }
                    // The SYSTEM's own result, as the analysis makes it.
                    new CMirelData(dash->GetName(), 1, dash->GetOrAddMirelData());
                    dash->SetCalculatedLevel(5);
                    ++o.analysed;
                    ++analysed;
                }
                return true;
            });
            outcome = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 5));
            CEtlCalcCommand::SetAcousticAnalysis({});
            shown = CollectFunctions(*open);
        }
        SetCurrentHarloDocument(m_doc.get());
        EXPECT_EQ(outcome.message.toStdString(), c.message.toStdString())
            << outcome.failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(outcome.cancelled, c.cancelAfterFirst);
        EXPECT_FALSE(outcome.unchanged);
        ASSERT_EQ(analysed, c.analysed);
        QString error;
        const std::unique_ptr<CHarloProject> saved = CHarloDoc::ReadProjectFile(path, &error);
        ASSERT_TRUE(saved) << error.toStdString();
        for (int m = 1; m < saved->GetModelCount(); ++m) {
            SCOPED_TRACE(m);
            CHarloModelData* model = saved->GetModel(m);
            model->SetTargetCavity(kCab);
            const CHarloSystem* dash = SystemOf(model, QStringLiteral("Dash"));
            ASSERT_TRUE(dash);
            // "The ETLs calculated ... are kept and saved": every SYSTEM has its new ETLs.
            EXPECT_EQ(dash->GetCalculatedLevel(), m <= analysed ? 5 : 4);
            EXPECT_EQ(dash->GetMirelData() != nullptr, m <= analysed);
            EXPECT_EQ(SystemOf(model, QStringLiteral("Path"))->GetCalculatedLevel(), 4) << "not analysed here";
        }
        // Every ETL the program holds is in the file, value for value.
        const auto inFile = CollectFunctions(*saved);
        EXPECT_GT(shown.size(), 20u);
        EXPECT_EQ(inFile, shown);
        QFile::remove(path);
    }
}

// A program without the analysis refuses level 5 before it calculates anything, instead of
// leaving every SYSTEM at level 4 behind "Process is complete.".
TEST_F(EtlTest, LevelFiveWithoutTheAnalysisIsRefused)
{
    CEtlCalcCommand::SetAcousticAnalysis({});
    const QByteArray before = [&] {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(&Project());
        return bytes;
    }();
    const CEtlCalcOutcome refused = CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 5));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, CEtlCalcCommand::kNoLevel5);
    EXPECT_EQ(FakeRevo::Stats().starts.load(), 0) << "nothing was calculated";
    QByteArray after;
    CArchive ar(CArchive::store, &after);
    ar.WriteObject(&Project());
    EXPECT_EQ(after, before);
    // A model that asks for level 5 itself is refused too; the structural kind has no level 5.
    base->SetCalcLevelLimit(6);
    EXPECT_EQ(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 0)).message, CEtlCalcCommand::kNoLevel5);
    EXPECT_TRUE(CEtlCalcCommand::Run(Request(kHarloKindAcoustic, 4)).ok);
    EXPECT_TRUE(CEtlCalcCommand::Run(Request(kHarloKindStructural, 5)).ok);
}

// The design program's own run (Calculate ETLs from a window or over its automation server)
// saves the project with the model document its new data names point into (here the program
// is sea_harlo_etl_commit_child, which dies at the rename the test names). Killed at any rename
// of that save, the next start finds both files as they were or both as a whole run leaves
// them, never the new project beside the old document or the other way round.
TEST_F(EtlTest, AProgramKilledAtAnyRenameOfItsSaveLeavesProjectAndModelDocumentBothOldOrBothNew)
{
    QTemporaryDir markers;
    ASSERT_TRUE(markers.isValid());
    CAtomicFile::SetMarkerFolder(markers.path());
    struct MarkersBack {
        ~MarkersBack() { CAtomicFile::SetMarkerFolder(QString()); }
    } markersBack;
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("saved.hlo"));
    ASSERT_EQ(CHarloDoc::WriteProjectFile(path, Project()), QString());
    const std::pair<QByteArray, QByteArray> before{SeaFileBytes::Read(path), SeaFileBytes::Read(RevoFile())};
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    // The program, opening the project as its document and calculating; 0: never killed.
    auto run = [&](int dieAt) {
        QProcess program;
        program.start(QStringLiteral(ETL_COMMIT_CHILD), {path, markers.path(), QString::number(dieAt)});
        if (!program.waitForFinished(300000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "the program did not end within five minutes";
            return -1;
        }
        if (program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    };
    ASSERT_EQ(run(0), 0);
    const std::pair<QByteArray, QByteArray> after{SeaFileBytes::Read(path), SeaFileBytes::Read(RevoFile())};
    ASSERT_NE(after.first, before.first);
    ASSERT_NE(after.second, before.second) << "the run puts its target SPLs in the model document";

    int killed = 0, old = 0, whole = 0;
    for (int dieAt = 1; dieAt < 20; ++dieAt) {
        SCOPED_TRACE(dieAt);
        ASSERT_TRUE(SeaFileBytes::Put(path, before.first) && SeaFileBytes::Put(RevoFile(), before.second));
        const int status = run(dieAt);
        if (status == 0)
            break; // the save has fewer renames
        ASSERT_EQ(status, 3);
        ++killed;
        CAtomicFile::RemoveStaleTemporaries(); // the next start
        const std::pair<QByteArray, QByteArray> now{SeaFileBytes::Read(path), SeaFileBytes::Read(RevoFile())};
        EXPECT_TRUE(now == before || now == after)
            << "project " << (now.first == before.first ? "old" : now.first == after.first ? "new" : "other")
            << ", model document "
            << (now.second == before.second ? "old" : now.second == after.second ? "new" : "other");
        old += now == before ? 1 : 0;
        whole += now == after ? 1 : 0;
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_TRUE(QDir(markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_GE(killed, 2);
    EXPECT_GE(whole, 1) << "a kill after the save was decided is completed";
    EXPECT_GE(old, 1) << "a kill before it leaves the files as they were";
}
