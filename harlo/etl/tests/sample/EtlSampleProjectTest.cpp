// The sample design project (examples/sample-car.hlo) calculated end to end against real
// model-program processes: the same ETLs on one worker and on all, the level-1 ETL against the
// model program asked directly, Cancel in the middle, and a model-program process killed under
// the calculation.
#include "etl/CEtlCalc.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlRevoDriver.h"
#include "etl/EtlFuncTypes.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "automation/CAutomationStats.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "automation/CProjectManager.h"
#include "automation/CRevoGClfData.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoWrapper.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_ClfFunc.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"
#include "framework/CZoCOMObject.h"
#include "core/CEtlFunc.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"
#include "SeaChildProcesses.h"
#include "SeaTestPaths.h"
#include "SeaFileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

/// Every band function below `root`, by its path of names.
std::map<QString, std::vector<double>> FunctionsBelow(const CMElement* root)
{
    std::map<QString, std::vector<double>> out;
    std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
        for (const CMElement* child : e->GetChildren()) {
            const QString p = path + QLatin1Char('/') + child->GetName();
            if (const auto* f = DynamicDowncast<CZoFunc>(child))
                out[p] = f->GetValues();
            walk(child, p);
        }
    };
    if (root)
        walk(root, QString());
    return out;
}

int g_argc = 1;
char g_arg0[] = "sea_harlo_etl_sample_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

/// The model-program processes that are children of this process.
std::vector<pid_t> RevoChildren()
{
    return LiveChildren(::getpid(), "revo");
}

const char* const kSampleFiles[] = {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"};

class SampleProjectTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    /// Where the sample's files are copied from.
    virtual QString SourceFolder() const { return SeaSourceDir() + QStringLiteral("/examples"); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_settings.path());
        CAtomicFile::SetMarkerFolder(m_settings.filePath(QStringLiteral("markers")));
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        for (const char* name : kSampleFiles)
            ASSERT_TRUE(QFile::copy(SourceFolder() + QLatin1Char('/') + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        m_project.reset();
        CAtomicFile::SetMarkerFolder(QString());
        CSettingsStore::SetRootPath(QString());
    }

    CHarloProject* GetProject() const override { return m_project.get(); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_shown << text;
    }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    /// Every band function below the SYSTEMs, by its path.
    std::map<QString, std::vector<double>> Functions() const
    {
        std::map<QString, std::vector<double>> out;
        const auto walk = [&](const CMElement* e, const QString& path) {
            for (auto& [below, values] : FunctionsBelow(e))
                out[path + below] = std::move(values);
        };
        for (int m = 1; m < m_project->GetModelCount(); ++m) {
            for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
                const CHarloSystemGroup* group = m_project->GetModel(m)->GetSystemGroup(kind);
                for (int s = 0; s < group->GetSystemCount(); ++s)
                    walk(group->GetSystem(s), QStringLiteral("%1/%2/%3").arg(m).arg(kind).arg(group->GetSystem(s)->GetName()));
            }
        }
        return out;
    }

    QByteArray Snapshot() const
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(m_project.get());
        return bytes;
    }

    static QByteArray ReadFile(const QString& path) { return SeaFileBytes::Read(path); }
    /// Work copies and temporaries of our naming in the project folder.
    QStringList Temporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*.~*.tmp")}, QDir::Files | QDir::Hidden);
    }

    CEtlCalcOutcome Calculate(int kind, int level, int threads, bool recalculate = false,
                              IEtlCalcMonitor* monitor = nullptr)
    {
        CEtlCalcRequest request;
        request.kind = kind;
        request.level = level;
        request.threads = threads;
        request.recalculate = recalculate;
        return CEtlCalcCommand::Run(request, monitor);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    std::unique_ptr<CHarloProject> m_project;
    std::mutex m_mutex;
    QStringList m_shown;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

std::string Join(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST_F(SampleProjectTest, EveryWorkerCountGivesTheSameEtls)
{
    // Level 2 runs every kind of item (pass 1, the SYSTEMs' level 1 and 2, the middle targets) on
    // real processes; the part splits of levels 3 and 4 add more solves of the same kind and take
    // the better part of an hour on one worker of a sanitizer build, so the engine's own tests
    // compare them across worker counts.
    CEtlCalcOutcome one = Calculate(kHarloKindAcoustic, 2, 1);
    ASSERT_TRUE(one.ok) << Join(one.failures);
    one = Calculate(kHarloKindStructural, 2, 1);
    ASSERT_TRUE(one.ok) << Join(one.failures);
    const auto first = Functions();
    EXPECT_GT(first.size(), 50u);

    CEtlCalcOutcome all = Calculate(kHarloKindAcoustic, 2, 0, true);
    ASSERT_TRUE(all.ok) << Join(all.failures);
    all = Calculate(kHarloKindStructural, 2, 0, true);
    ASSERT_TRUE(all.ok) << Join(all.failures);
    const auto second = Functions();
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, values] : first) {
        ASSERT_TRUE(second.count(path)) << path.toStdString();
        const std::vector<double>& other = second.at(path);
        ASSERT_EQ(values.size(), other.size());
        for (size_t b = 0; b < values.size(); ++b)
            EXPECT_NEAR(values[b], other[b], 1e-9 * (1.0 + std::abs(values[b]))) << path.toStdString() << " " << b;
    }
    EXPECT_TRUE(RevoChildren().empty());
}

TEST_F(SampleProjectTest, TheLevelOneEtlIsTheModelProgramsOwnLevelDifference)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    // Asked directly: one watt into the source cavity of a SYSTEM, the energy that reaches the
    // target. The level-1 ETL is 10 lg(1 / E), moved by the measured losses: the cabin's total DLF
    // was measured (on the base model; the calculation carries it over to the modified ones), the
    // exterior's was not, so the move is 10 lg(measured / calculated) of the cabin's.
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        CRevoManager manager(model->GetLink(), 0);
        QList<double> calculated, measured;
        ASSERT_TRUE(manager.GetTDlfArray(QStringLiteral("Cabin front"), &calculated, -1));
        ASSERT_TRUE(manager.GetTDlfArrayPreferExp(QStringLiteral("Cabin front"), &measured, -1));
        for (const char* name : {"Windscreen", "Roof"}) {
            CHarloSystem* system = model->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QString::fromLatin1(name));
            ASSERT_TRUE(system);
            CZoFunc* flanking = system->GetSystemEtl(true);
            ASSERT_TRUE(flanking) << name;
            const QString source = QString::fromLatin1(name == QByteArray("Roof") ? "Exterior roof" : "Exterior front");
            CRevoResultData result;
            ASSERT_TRUE(manager.SolveBy1W(source, &result, -1));
            for (int b = 0; b < flanking->GetDataCount(); ++b) {
                const double e = result.CalcEnergy(QStringLiteral("Cabin front"), b);
                ASSERT_GT(e, 0.0) << name << " " << b;
                ASSERT_NE(measured[b], calculated[b]) << "the cabin's measured total DLF, band " << b;
                EXPECT_NEAR(flanking->DataValue(b),
                            10.0 * std::log10(1.0 / e) + 10.0 * std::log10(measured[b] / calculated[b]), 1e-6)
                    << model->GetName().toStdString() << " " << name << " band " << b;
            }
        }
        manager.QuitRevo();
    }
}

TEST_F(SampleProjectTest, TheItemsEnergiesAreTheModelProgramsBitForBit)
{
    // The driver reads a result's energies whole and multiplies them itself; what it answers must
    // be what the model program answers, for names with and without their wave marks, a name the
    // model does not hold, and a one-watt result (which hands out no energy function).
    CHarloModelData* model = m_project->GetModel(1);
    CEtlRevoDriver driver;
    driver.AttachModelData(model->GetLink(), model->GetSourceType());
    driver.Open();
    const QString input = m_dir.filePath(QStringLiteral("sample-car-input.txt"));
    const QStringList names = {"Cabin front", "Cabin front-", "Roof", "Roof-F", "Windscreen", "Floor seat-L",
                               "Exterior roof", "No such subsystem"};
    struct Case {
        const char* what;
        std::function<std::unique_ptr<IEtlSolveResult>()> solve;
        std::function<bool(CRevoResultData*)> direct;
    };
    const Case cases[] = {
        {"input-power file", [&] { return driver.SolveWithInputPowerFile(input, true, -1); },
         [&](CRevoResultData* r) { return driver.Manager().SolveWithInputPowerFile(r, input, false); }},
        {"one watt", [&] { return driver.SolveBy1W(QStringLiteral("Exterior roof"), -1); },
         [&](CRevoResultData* r) { return driver.Manager().SolveBy1W(QStringLiteral("Exterior roof"), r); }},
    };
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver's answers first: a second solve of the same input may replace the result.
        const long bands = model->GetFreqCount();
        ASSERT_GT(bands, 0);
        std::vector<double> energies, ratios;
        {
            const std::unique_ptr<IEtlSolveResult> result = c.solve();
            ASSERT_TRUE(result);
            for (const QString& name : names) {
                for (long b = 0; b < bands; ++b) {
                    energies.push_back(result->CalcEnergy(name, b));
                    ratios.push_back(result->CalcEnergyRatio(QStringLiteral("Exterior roof"), name, b));
                }
            }
        }
        CRevoResultData direct;
        ASSERT_TRUE(c.direct(&direct));
        int positive = 0;
        size_t k = 0;
        for (const QString& name : names) {
            for (long b = 0; b < bands; ++b, ++k) {
                const double theirs = direct.CalcEnergy(name, b);
                EXPECT_TRUE(same(energies[k], theirs))
                    << name.toStdString() << " band " << b << ": " << energies[k] << " against " << theirs;
                positive += theirs > 0.0 ? 1 : 0;
                EXPECT_TRUE(same(ratios[k], direct.CalcEnergyRatio(QStringLiteral("Exterior roof"), name, b)))
                    << name.toStdString() << " band " << b;
            }
        }
        EXPECT_GT(positive, 0);
    }
    driver.Quit();
    EXPECT_TRUE(m_shown.isEmpty()) << Join(m_shown);
}

namespace {

/// Cancels once the first item is running.
class CancelWhenBusy : public IEtlCalcMonitor {
public:
    bool IsCancelRequested() override
    {
        if (!m_at && RevoChildren().size() >= 2)
            m_at = std::chrono::steady_clock::now();
        return m_at.has_value();
    }
    std::optional<std::chrono::steady_clock::time_point> m_at;
};

/// Cancels when the items start, that is once every model's target SPLs are saved.
class CancelAfterTargetSpls : public IEtlCalcMonitor {
public:
    void OnProgress(const CProgressState& state) override
    {
        if (state.GetFirstLine().startsWith(QStringLiteral("Calculating SYSTEM-Model ETLs")))
            m_cancel = true;
    }
    bool IsCancelRequested() override { return m_cancel; }
    bool m_cancel = false;
};

} // namespace

TEST_F(SampleProjectTest, ACancelAfterTheTargetSplsLeavesTheProjectAndItsModelDocumentAsTheyWere)
{
    const QString revo = m_dir.filePath(QStringLiteral("sample-car.revo"));
    const QByteArray revoBefore = ReadFile(revo);
    const QByteArray before = Snapshot();
    CancelAfterTargetSpls monitor;
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0, false, &monitor);
    ASSERT_TRUE(monitor.m_cancel) << "the calculation ended before its items started";
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(revo), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
    EXPECT_TRUE(RevoChildren().empty());

    // The next run starts from the document as it was and commits it whole.
    const CEtlCalcOutcome again = Calculate(kHarloKindAcoustic, 2, 0);
    ASSERT_TRUE(again.ok) << Join(again.failures);
    EXPECT_NE(ReadFile(revo), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
}

TEST_F(SampleProjectTest, CancelInTheMiddleStopsEveryProcessAndChangesNothing)
{
    const QString revo = m_dir.filePath(QStringLiteral("sample-car.revo"));
    const QByteArray revoBefore = ReadFile(revo);
    const QByteArray before = Snapshot();
    CancelWhenBusy monitor;
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 4, 0, false, &monitor);
    const auto returned = std::chrono::steady_clock::now();
    ASSERT_TRUE(monitor.m_at.has_value()) << "the calculation ended before it could be cancelled";
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Process was cancelled. The project is unchanged."));
    EXPECT_LT(returned - *monitor.m_at, std::chrono::seconds(10));
    EXPECT_TRUE(RevoChildren().empty()) << "every model-program process has ended";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(revo), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
}

namespace {

/// True once the process has ended (reaped or not).
bool HasEnded(int64_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

TEST_F(SampleProjectTest, AKilledModelProgramFailsItsItemNamingModelAndSystemAndTheOthersGoOn)
{
    // The items that start a model program in a whole run.
    std::mutex guard;
    QStringList whole;
    CEtlCalc::SetItemStartedHook([&](const QString& label, int64_t) {
        std::lock_guard lock(guard);
        whole << label;
    });
    const CEtlCalcOutcome first = Calculate(kHarloKindAcoustic, 2, 0);
    CEtlCalc::SetItemStartedHook(nullptr);
    ASSERT_TRUE(first.ok) << Join(first.failures);
    ASSERT_GT(whole.size(), 1);
    const auto complete = Functions();

    // The first item to start is held while its model program is killed, so its next call meets
    // a program that has gone, whatever the speed of the machine.
    QStringList started;
    QString killedLabel, killError;
    CEtlCalc::SetItemStartedHook([&](const QString& label, int64_t pid) {
        std::lock_guard lock(guard);
        started << label;
        if (!killedLabel.isEmpty())
            return;
        killedLabel = label;
        if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) {
            killError = QStringLiteral("the item has no model-program process to kill");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!HasEnded(pid)) {
            if (std::chrono::steady_clock::now() > deadline) {
                killError = QStringLiteral("the killed model program %1 had not ended after 30 s").arg(pid);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    struct Unhook {
        ~Unhook() { CEtlCalc::SetItemStartedHook(nullptr); }
    } unhook;
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0, true);
    CEtlCalc::SetItemStartedHook(nullptr);

    ASSERT_TRUE(killError.isEmpty()) << killError.toStdString();
    ASSERT_FALSE(killedLabel.isEmpty()) << "no item started";
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.cancelled);
    // Only the killed item failed, named with its model and SYSTEM; every other item ran.
    ASSERT_EQ(outcome.failures.size(), 1) << Join(outcome.failures);
    EXPECT_TRUE(outcome.failures.first().startsWith(killedLabel + QStringLiteral("its model program ended")))
        << Join(outcome.failures);
    EXPECT_TRUE(killedLabel.startsWith(QStringLiteral("Model ["))) << killedLabel.toStdString();
    EXPECT_TRUE(killedLabel.contains(QStringLiteral("SYSTEM ["))) << killedLabel.toStdString();
    whole.sort();
    started.sort();
    EXPECT_EQ(started, whole) << "every other item went on";
    EXPECT_TRUE(RevoChildren().empty());
    EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
    // The failed item kept its earlier results; what the others made is the same as before.
    const auto after = Functions();
    ASSERT_EQ(after.size(), complete.size());
    for (const auto& [path, values] : complete) {
        ASSERT_TRUE(after.count(path)) << path.toStdString();
        for (size_t b = 0; b < values.size(); ++b)
            EXPECT_NEAR(after.at(path)[b], values[b], 1e-9 * (1.0 + std::abs(values[b]))) << path.toStdString();
    }
}


// The model program a run starts first ends before it claims its name on the bus: the program
// set for "Revo.Application" is a script that ends at its first start (deterministically, not by
// a kill's timing) and runs the model program after that. The target-SPL pass replaces it once,
// as one that is lost, and the run completes; a program that ends at every start fails its model
// with the reason of the second start.
TEST_F(SampleProjectTest, AModelProgramThatEndsBeforeItIsReadyIsReplacedOnce)
{
    // One model: its target-SPL program is the first the run starts (the items' start once it is up).
    for (int m = 0; m < m_project->GetModelCount(); ++m)
        m_project->GetModel(m)->SetCalcCheck(m == 1);
    const QString model = m_project->GetModel(1)->GetName();
    const int wait = CRevoWrapper::ConnectRetryWait();
    CRevoWrapper::SetConnectRetryWait(0);
    struct Restore {
        int wait;
        ~Restore() { CRevoWrapper::SetConnectRetryWait(wait); }
    } restore{wait};
    const QString marker = m_settings.filePath(QStringLiteral("started"));
    const struct {
        const char* name;
        QString script;
        bool ok;
    } cases[] = {
        {"ends at its first start",
         QStringLiteral("mkdir '%1' 2>/dev/null && exit 3\nexec '%2' \"$@\"\n").arg(marker, QStringLiteral(REVO_PROGRAM)),
         true},
        {"ends at every start", QStringLiteral("exit 3\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(marker).removeRecursively();
        const QString program = m_settings.filePath(QStringLiteral("revo-%1").arg(c.ok ? 1 : 2));
        {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + c.script.toUtf8());
        }
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(SeaRevoServer::Use(program));
        const QString revo = m_dir.filePath(QStringLiteral("sample-car.revo"));
        const QByteArray revoBefore = ReadFile(revo);
        const QByteArray before = Snapshot();
        const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0, true);
        // The first program's end, as the model's run was told it.
        const QStringList told = outcome.messages.filter(QStringLiteral("ended before it was ready"));
        ASSERT_FALSE(told.isEmpty()) << Join(outcome.messages);
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("Model [%1]: ").arg(model))) << Join(told);
        EXPECT_EQ(outcome.ok, c.ok) << Join(outcome.failures);
        EXPECT_TRUE(RevoChildren().empty());
        EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
        if (c.ok) {
            EXPECT_TRUE(outcome.failures.isEmpty()) << Join(outcome.failures);
            EXPECT_NE(ReadFile(revo), revoBefore) << "the target SPLs were saved";
            const CHarloSystemGroup* group = m_project->GetModel(1)->GetSystemGroup(kHarloKindAcoustic);
            for (int s = 0; s < group->GetSystemCount(); ++s)
                EXPECT_EQ(group->GetSystem(s)->GetCalculatedLevel(), 2) << group->GetSystem(s)->GetName().toStdString();
            continue;
        }
        // The model fails once, with the second start's reason (not the first's again), and
        // nothing reaches the project or its document.
        const QStringList failed = outcome.failures.filter(QStringLiteral("Model [%1]: the target SPLs").arg(model));
        ASSERT_EQ(failed.size(), 1) << Join(outcome.failures);
        EXPECT_EQ(failed.first().count(QStringLiteral("ended before it was ready")), 1) << failed.first().toStdString();
        EXPECT_TRUE(failed.first().contains(program)) << failed.first().toStdString();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(ReadFile(revo), revoBefore);
    }
}

// "Engine bay" taken out of the input subsystems of one model: the dash (its one source) and the
// front end (the engine bay and the air before the windscreen) are refused in that model by
// name with the missing source, before any model program starts for them; every other item
// runs.
TEST_F(SampleProjectTest, ASystemWithASourceThatIsNoInputOfItsModelIsRefusedNamingIt)
{
    const int index = m_project->FindModel(QStringLiteral("Modified 2"));
    ASSERT_GE(index, 1);
    CHarloModelData* model = m_project->GetModel(index);
    const int bay = model->FindSubsystem(QStringLiteral("Engine bay"), 2);
    ASSERT_GE(bay, 0);
    ASSERT_EQ(model->GetSubsystemList(2).GetAt(bay)->nInput, 1);
    model->GetSubsystemList(2).GetAt(bay)->nInput = 0;

    std::mutex guard;
    QStringList started;
    CEtlCalc::SetItemStartedHook([&](const QString& label, int64_t) {
        std::lock_guard lock(guard);
        started << label;
    });
    struct Unhook {
        ~Unhook() { CEtlCalc::SetItemStartedHook(nullptr); }
    } unhook;
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0);
    CEtlCalc::SetItemStartedHook(nullptr);

    EXPECT_FALSE(outcome.ok);
    const QString why = QStringLiteral(": not calculated: its source \"Engine bay\" has no input power in this model, "
                                       "since it is not one of the model's input subsystems (give it with \"Edit Input "
                                       "Subsystems\" under \"Define SYSTEM\" for this model).");
    const QStringList expected{QStringLiteral("Model [Modified 2], SYSTEM [Dash]") + why,
                               QStringLiteral("Model [Modified 2], SYSTEM [Front end]") + why};
    EXPECT_EQ(Join(outcome.failures), Join(expected));
    for (const QString& label : started) {
        EXPECT_FALSE(label.startsWith(QStringLiteral("Model [Modified 2], SYSTEM [Dash]"))) << label.toStdString();
        EXPECT_FALSE(label.startsWith(QStringLiteral("Model [Modified 2], SYSTEM [Front end]"))) << label.toStdString();
    }
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        const CHarloModelData* each = m_project->GetModel(m);
        SCOPED_TRACE(each->GetName().toStdString());
        const CHarloSystemGroup* group = each->GetSystemGroup(kHarloKindAcoustic);
        for (int j = 0; j < group->GetSystemCount(); ++j) {
            const CHarloSystem* system = group->GetSystem(j);
            if (!system->IsEnabled() || !each->IsSystemIndexOnTarget(j, kHarloKindAcoustic))
                continue;
            const bool refused = m == index && (system->GetName() == QStringLiteral("Dash")
                                                || system->GetName() == QStringLiteral("Front end"));
            EXPECT_EQ(system->GetCalculatedLevel() >= 2, !refused) << system->GetName().toStdString();
        }
    }
    EXPECT_TRUE(RevoChildren().empty());
}

namespace {

/// The sample calculated once (acoustic, level 2, all workers) for the tests that only read what
/// the cascade made: the first test calculates and keeps the calculated files, the others start
/// from them.
class CalculatedSampleTest : public SampleProjectTest {
protected:
    static QTemporaryDir* s_calculated;
    static void TearDownTestSuite()
    {
        delete s_calculated;
        s_calculated = nullptr;
    }
    QString SourceFolder() const override
    {
        return s_calculated ? s_calculated->path() : SampleProjectTest::SourceFolder();
    }
    void SetUp() override
    {
        SampleProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        if (s_calculated) {
            // As the design program opens a project: its SYSTEMs show the project's target.
            ASSERT_GE(m_project->GetTargetModel(), 0);
            CProjectManager(m_project.get(), this).SetTarget(m_project->GetTargetModel());
            return;
        }
        const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0);
        ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
        auto kept = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(kept->isValid());
        ASSERT_EQ(CHarloDoc::WriteProjectFile(kept->filePath(QStringLiteral("sample-car.hlo")), *m_project), QString());
        for (const char* name : {"sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(m_dir.filePath(QLatin1String(name)), kept->filePath(QLatin1String(name)))) << name;
        s_calculated = kept.release();
    }

    CHarloSystem* AcousticSystem(int model, const char* name) const
    {
        return m_project->GetModel(model)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QString::fromLatin1(name));
    }
    /// A spectrum of the model program, asked through the model's link.
    static QList<double> Tdlf(CRevoManager& manager, const QString& subsystem, bool measured)
    {
        QList<double> out;
        const bool ok = measured ? manager.GetTDlfArrayPreferExp(subsystem, &out, -1)
                                 : manager.GetTDlfArray(subsystem, &out, -1);
        EXPECT_TRUE(ok) << subsystem.toStdString();
        return out;
    }
};

QTemporaryDir* CalculatedSampleTest::s_calculated = nullptr;

CZoFunc* Child(const CMElement* parent, const char* name)
{
    return parent ? FindFuncByName(QString::fromLatin1(name), parent) : nullptr;
}

} // namespace

TEST_F(CalculatedSampleTest, TheFootwellsOfTheDashAreMiddleTargetsOfTheBaseModel)
{
    // The base model calculates middle targets; of its SYSTEMs only the dash joins "-C" cavities.
    const CHarloSystem* dash = AcousticSystem(1, "Dash");
    ASSERT_TRUE(dash);
    const CZoFunc* group = dash->GetMiddleTargetEtls();
    ASSERT_TRUE(group) << "the dash of the base model has no middle-target ETLs";
    QStringList names;
    for (const CMElement* child : group->GetChildren())
        names << child->GetName();
    EXPECT_EQ(names, (QStringList{"Footwell front-C-L", "Footwell front-C-R", "Direct"}));

    CRevoManager manager(m_project->GetModel(1)->GetLink(), 0);
    for (const char* footwell : {"Footwell front-C-L", "Footwell front-C-R"}) {
        SCOPED_TRACE(footwell);
        const CZoFunc* path = Child(group, footwell);
        ASSERT_TRUE(path);
        const CZoFunc* absorption = Child(path, "Absorption");
        const CZoFunc* correction = Child(path, "Correction");
        const CZoFunc* from = Child(path, "Insulation (From Source)");
        const CZoFunc* to = Child(path, "Insulation (To Target)");
        ASSERT_TRUE(absorption && correction && from && to);
        // The footwell's total DLF was measured: its absorption is the measured one and the
        // correction leads back to the model's.
        const QList<double> calculated = Tdlf(manager, QString::fromLatin1(footwell), false);
        const QList<double> measured = Tdlf(manager, QString::fromLatin1(footwell), true);
        ASSERT_EQ(calculated.size(), path->GetDataCount());
        ASSERT_EQ(measured.size(), path->GetDataCount());
        for (int b = 0; b < path->GetDataCount(); ++b) {
            ASSERT_NE(measured[b], calculated[b]) << b;
            EXPECT_NEAR(absorption->DataValue(b), 10.0 * std::log10(6.28318530717959 * path->DataIndex(b) * measured[b]),
                        1e-9)
                << b;
            EXPECT_NEAR(correction->DataValue(b), 10.0 * std::log10(calculated[b] / measured[b]), 1e-9) << b;
            // Both steps were solved (a band without a value stays 0).
            EXPECT_NE(from->DataValue(b), 0.0) << b;
            EXPECT_NE(to->DataValue(b), 0.0) << b;
            EXPECT_NEAR(path->DataValue(b),
                        absorption->DataValue(b) + correction->DataValue(b) + from->DataValue(b) + to->DataValue(b), 1e-9)
                << b;
        }
    }
    manager.QuitRevo();

    // A SYSTEM without "-C" cavities has the direct path only; the modified models calculate none.
    const CZoFunc* roof = AcousticSystem(1, "Roof")->GetMiddleTargetEtls();
    ASSERT_TRUE(roof);
    ASSERT_EQ(roof->GetChildCount(), 1);
    EXPECT_EQ(roof->GetChild(0)->GetName(), QStringLiteral("Direct"));
    for (int m = 2; m < m_project->GetModelCount(); ++m)
        EXPECT_FALSE(AcousticSystem(m, "Dash")->GetMiddleTargetEtls()) << m;
}

TEST_F(CalculatedSampleTest, TheMeasuredDataOfTheBaseModelEnterEveryModelsEtls)
{
    // Measured on the base model only: the energy ratio from the engine bay to the cabin (the
    // dash's one source cavity) with its coherence, and the cabin's total DLF. Every model reads
    // the ratio from the base model.
    CRevoManager base(m_project->GetModel(1)->GetLink(), 0);
    CRevoHSEAData hybrid;
    ASSERT_TRUE(base.GetHSEAData(&hybrid, 0));
    QList<double> ratio;
    ASSERT_TRUE(hybrid.GetExpErArray(QStringLiteral("Engine bay"), QStringLiteral("Cabin front"), &ratio));
    base.QuitRevo();
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        SCOPED_TRACE(model->GetName().toStdString());
        const CHarloSystem* dash = AcousticSystem(m, "Dash");
        const CZoFunc* flanking = dash->GetSystemEtl(true);
        const CZoFunc* etl = dash->GetSystemEtl(false);
        ASSERT_TRUE(flanking && etl);
        const CZoFunc* expEr = Child(flanking, "Exp. ER");
        const CZoFunc* coherence = Child(flanking, "Exp. Coherence");
        const CZoFunc* target = Child(etl, "1) Absorption (Target)");
        ASSERT_TRUE(expEr && coherence && target);
        ASSERT_EQ(ratio.size(), expEr->GetDataCount());
        CRevoManager manager(model->GetLink(), 0);
        const QList<double> measured = Tdlf(manager, QStringLiteral("Cabin front"), true);
        const QList<double> calculated = Tdlf(manager, QStringLiteral("Cabin front"), false);
        manager.QuitRevo();
        ASSERT_EQ(measured.size(), target->GetDataCount());
        for (int b = 0; b < expEr->GetDataCount(); ++b) {
            ASSERT_GT(ratio[b], 0.0) << b;
            EXPECT_NEAR(expEr->DataValue(b), 10.0 * std::log10(ratio[b]), 1e-9) << b;
            EXPECT_GT(coherence->DataValue(b), 0.0) << b;
            EXPECT_LE(coherence->DataValue(b), 1.0) << b;
            // Level 2 ends with the measured losses: the target's absorption is the measured one.
            ASSERT_NE(measured[b], calculated[b]) << b;
            EXPECT_NEAR(target->DataValue(b), 10.0 * std::log10(6.28318530717959 * target->DataIndex(b) * measured[b]),
                        1e-9)
                << b;
        }
    }
}

TEST_F(CalculatedSampleTest, TheFrontEndWeighsItsTwoSourceCavitiesByVolume)
{
    // The front end's sources: the engine bay (0.55 m3, its total DLF measured) and the air before
    // the windscreen (30 m3, calculated). The source absorption is their volume-weighted mean.
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        SCOPED_TRACE(model->GetName().toStdString());
        const CHarloSystem* front = AcousticSystem(m, "Front end");
        ASSERT_TRUE(front);
        const TAG_SUBSYSTEM* engine = model->GetSubsystemList(2).GetAt(model->FindSubsystem(QStringLiteral("Engine bay"), 2));
        const TAG_SUBSYSTEM* air = model->GetSubsystemList(2).GetAt(model->FindSubsystem(QStringLiteral("Exterior front"), 2));
        ASSERT_TRUE(engine && air);
        ASSERT_EQ(engine->nInput, 1);
        ASSERT_EQ(air->nInput, 1);
        EXPECT_DOUBLE_EQ(engine->dMassOrVolume, 0.55);
        EXPECT_DOUBLE_EQ(air->dMassOrVolume, 30.0);
        CRevoManager manager(model->GetLink(), 0);
        const QList<double> engineTdlf = Tdlf(manager, QStringLiteral("Engine bay"), true);
        const QList<double> engineCalculated = Tdlf(manager, QStringLiteral("Engine bay"), false);
        const QList<double> airTdlf = Tdlf(manager, QStringLiteral("Exterior front"), true);
        // One watt into each source: the level-1 ratio is the mean of the two energy ratios.
        std::vector<double> meanRatio;
        for (const char* source : {"Engine bay", "Exterior front"}) {
            CRevoResultData result;
            ASSERT_TRUE(manager.SolveBy1W(QString::fromLatin1(source), &result, -1)) << source;
            for (int b = 0; b < engineTdlf.size(); ++b) {
                meanRatio.resize(size_t(engineTdlf.size()), 0.0);
                meanRatio[size_t(b)] += 0.5 * result.CalcEnergyRatio(QString::fromLatin1(source), QStringLiteral("Cabin front"), b);
            }
        }
        manager.QuitRevo();
        const CZoFunc* etl = front->GetSystemEtl(false);
        const CZoFunc* flanking = front->GetSystemEtl(true);
        ASSERT_TRUE(etl && flanking);
        const CZoFunc* source = Child(etl, "3) Absorption (Source)");
        const CZoFunc* er = Child(flanking, "ER");
        ASSERT_TRUE(source && er);
        ASSERT_EQ(engineTdlf.size(), source->GetDataCount());
        for (int b = 0; b < source->GetDataCount(); ++b) {
            ASSERT_NE(engineTdlf[b], engineCalculated[b]) << b;
            const double mean = (0.55 * engineTdlf[b] + 30.0 * airTdlf[b]) / 30.55;
            EXPECT_NEAR(source->DataValue(b), 10.0 * std::log10(6.28318530717959 * source->DataIndex(b) * mean), 1e-9)
                << b;
            ASSERT_GT(meanRatio[size_t(b)], 0.0) << b;
            EXPECT_NEAR(er->DataValue(b), 10.0 * std::log10(meanRatio[size_t(b)]), 1e-6) << b;
        }
    }
}

// The final level 2 of a structural SYSTEM takes the input plates' measured total DLF into
// "5) Dissipation (Source)"; the parts ETL carries that item too, so every parts ETL of the
// sample is the sum of its five items, band by band.
TEST_F(SampleProjectTest, EveryStructuralPartsEtlIsTheSumOfItsFiveItems)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindStructural, 3, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    const int types[] = {EtlType::AbsorptionTarget, EtlType::Radiation, EtlType::DissipationPanel,
                         EtlType::TransmissionDecay, EtlType::DissipationSource};
    int trees = 0;
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        const CHarloSystemGroup* group = m_project->GetModel(m)->GetSystemGroup(kHarloKindStructural);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            const CHarloSystem* system = group->GetSystem(s);
            const CZoFunc* parts = system->GetPartsEtl(0);
            if (!parts || parts->GetChildCount() == 0)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(m_project->GetModel(m)->GetName(), system->GetName()).toStdString());
            ++trees;
            const CZoFunc* etl = system->GetSystemEtl(false);
            ASSERT_TRUE(etl);
            std::vector<const CZoFunc*> items;
            for (int type : types) {
                items.push_back(DynamicDowncast<CZoFunc>(parts->FindOneChild(type)));
                ASSERT_TRUE(items.back()) << type;
            }
            for (int b = 0; b < parts->GetDataCount(); ++b) {
                double sum = 0.0;
                for (const CZoFunc* item : items)
                    sum += item->DataValue(b);
                EXPECT_NEAR(parts->DataValue(b), sum, 1e-9) << "band " << b;
                EXPECT_NEAR(parts->DataValue(b), etl->DataValue(b), 1e-9) << "band " << b;
            }
        }
    }
    EXPECT_GT(trees, 0);
}

// "3) Dissipation (Panel)" is the loss of the SYSTEM's plates that are no input subsystem; its
// damping share is what removing their damping layers (and leaks) takes away. The Dash's
// dissipating plates are the plain steel lower dash plates of the sample's model file: no
// damping layer, so the share is nothing and the panels themselves carry it all, on every model
// (the bitumen sheet of the upper dash is on its input plate). The floor's dissipating plates
// carry bitumen sheets: every model shows a damping share there.
TEST_F(SampleProjectTest, ThePanelDissipationSplitsOffOnlyTheDampingOfItsOwnPlates)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindStructural, 3, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    int checked = 0;
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        const CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindStructural);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            const CHarloSystem* system = group->GetSystem(s);
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(model->GetName(), system->GetName()).toStdString());
            QStringList dissipating;
            CZoArray<int> plates, cavities;
            CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, false);
            for (int p : plates) {
                const TAG_SUBSYSTEM* plate = model->GetSubsystemList(1).GetAt(p);
                if (plate && !plate->nInput)
                    dissipating << plate->strName;
            }
            const CZoFunc* d = DynamicDowncast<CZoFunc>(system->GetPartsEtl(0)->FindOneChild(EtlType::DissipationPanel));
            ASSERT_TRUE(d);
            const auto* damping = DynamicDowncast<CZoFunc>(d->FindOneChild(EtlType::DampingTotal));
            const auto* itself = DynamicDowncast<CZoFunc>(d->FindOneChild(EtlType::PanelItself));
            ASSERT_TRUE(damping && itself);
            for (int b = 0; b < d->GetDataCount(); ++b)
                EXPECT_NEAR(itself->DataValue(b), d->DataValue(b) - damping->DataValue(b), 1e-9) << "band " << b;
            if (system->GetName() == QLatin1String("Dash")) {
                dissipating.sort();
                EXPECT_EQ(dissipating.join(QLatin1Char(',')).toStdString(), "Dash lower-L,Dash lower-R");
                for (int b = 0; b < d->GetDataCount(); ++b)
                    EXPECT_NEAR(damping->DataValue(b), 0.0, 0.01) << "band " << b;
                ++checked;
            } else if (system->GetName() == QLatin1String("Floor")) {
                EXPECT_GT(CProjectManager::GetBandAverage(damping, 0, damping->GetDataCount() - 1), 1.0);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2 * (m_project->GetModelCount() - 1));
}

namespace {

/// A model project's hybrid data as the model program holds it: its subsystems, band centres,
/// modal densities and loss-factor matrix (point after point, row after row).
struct LossFactors {
    QStringList names;
    std::vector<double> freqs;
    std::vector<double> densities; // point after point, subsystem after subsystem
    std::vector<double> matrix;
    /// A global CLF of a pair of subsystems (positions a and b), both directions band by band.
    struct GlobalClf {
        int a = -1, b = -1;
        std::vector<double> ab, ba;
    };
    std::vector<GlobalClf> globals;
    int Size() const { return int(names.size()); }
    int Points() const { return int(freqs.size()); }
    double& M(int b, int r, int c) { return matrix[(size_t(b) * size_t(Size()) + size_t(r)) * size_t(Size()) + size_t(c)]; }
    double n(int b, int i) const { return densities[size_t(b) * size_t(Size()) + size_t(i)]; }
    /// The column of a plate's bending field or a cavity's field.
    int Index(const QString& name, bool plate) const { return int(names.indexOf(name + (plate ? "-F" : "-"))); }
    /// Total DLF as the matrix holds it: the diagonal over the modal density.
    double Tdlf(int b, int i) { return M(b, i, i) / n(b, i); }
};

/// The hybrid data of model project `index` (-1: the manager's own), with its global CLFs.
LossFactors ReadLossFactors(CRevoManager& manager, int index = -1)
{
    LossFactors out;
    CRevoHSEAData hsea;
    EXPECT_TRUE(manager.GetHSEAData(&hsea, index));
    CDispatch self = hsea.GetDispatch();
    CDispatch n = self.CallDispatch(QStringLiteral("ModalDensityData"));
    out.names = n.CallVariant(QStringLiteral("GetSubsystemArray")).toStringList();
    for (double f : n.CallVariant(QStringLiteral("GetDataIndexArray")).value<QList<double>>())
        out.freqs.push_back(f);
    for (double v : n.CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>())
        out.densities.push_back(v);
    CDispatch M = self.CallDispatch(QStringLiteral("EtaMatrixData"));
    for (double v : M.CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>())
        out.matrix.push_back(v);
    EXPECT_EQ(out.densities.size(), size_t(out.Size()) * size_t(out.Points()));
    EXPECT_EQ(out.matrix.size(), size_t(out.Size()) * size_t(out.Size()) * size_t(out.Points()));
    // The hybrid update puts what it adds to a coupling of two plates into global CLFs valid for
    // every source. CLFs valid for some sources only would need a matrix per source: the sample
    // has none.
    CRevoGClfData global;
    if (!hsea.GetGlobalClfData(&global))
        return out;
    for (long i = 0; i < global.GetChildCount(); ++i) {
        CZoCOM_ClfFunc group;
        if (!global.GetChild(i, &group))
            continue;
        EXPECT_TRUE(group.GetSubsystem(0).isEmpty() && group.GetName() == QLatin1String("Common Global CLFs"))
            << group.GetName().toStdString();
        for (long j = 0; j < group.GetChildCount(); ++j) {
            CZoCOM_ClfFunc f;
            if (!group.GetChild(j, &f))
                continue;
            LossFactors::GlobalClf clf;
            clf.a = int(out.names.indexOf(f.GetSubsystem(0)));
            clf.b = int(out.names.indexOf(f.GetSubsystem(1)));
            EXPECT_GE(clf.a, 0) << f.GetSubsystem(0).toStdString();
            EXPECT_GE(clf.b, 0) << f.GetSubsystem(1).toStdString();
            if (clf.a < 0 || clf.b < 0)
                continue;
            for (int b = 0; b < out.Points(); ++b) {
                clf.ab.push_back(f.GetValue(b, 0));
                clf.ba.push_back(f.GetValue(b, 1));
            }
            out.globals.push_back(std::move(clf));
        }
    }
    return out;
}

/// Energies (modal energy times modal density) of every subsystem per band from input powers
/// `power` (per column), solving omega M e = P band by band, M with the global CLFs added to its
/// couplings (a direction without value takes 1e-20 when the other has one, so that both stay).
std::vector<Eigen::VectorXd> SolveEnergies(LossFactors& lf, const Eigen::VectorXd& power)
{
    std::vector<Eigen::VectorXd> out;
    const int size = lf.Size();
    for (int b = 0; b < lf.Points(); ++b) {
        Eigen::MatrixXd a(size, size);
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                a(r, c) = lf.M(b, r, c);
        for (const LossFactors::GlobalClf& g : lf.globals) {
            double ab = g.ab[size_t(b)], ba = g.ba[size_t(b)];
            if (ab != 0.0 && ba == 0.0)
                ba = 1e-20;
            else if (ba != 0.0 && ab == 0.0)
                ab = 1e-20;
            a(g.b, g.a) -= lf.n(b, g.a) * ab;
            a(g.a, g.b) -= lf.n(b, g.b) * ba;
        }
        a *= 6.28318530717959 * lf.freqs[size_t(b)];
        Eigen::VectorXd e = a.partialPivLu().solve(power);
        for (int i = 0; i < size; ++i)
            e[i] *= lf.n(b, i);
        out.push_back(std::move(e));
    }
    return out;
}

double Db(double x)
{
    return x > 0.0 ? 10.0 * std::log10(x) : 0.0;
}

/// A structural SYSTEM as the test cuts it off from its model by hand.
struct SystemCut {
    const TagSubsystemList* plates = nullptr;
    const TagSubsystemList* cavities = nullptr;
    QList<int> inputs;         // its plates that take input power
    QList<int> others;         // its other plates
    QList<int> chosen;         // every plate kept with it: its own and the faces between its cavities
    QList<int> chosenCavities; // its cavities
    QString target;

    QString Plate(int p) const { return plates->GetAt(p)->strName; }
    /// The names of its own plates.
    QStringList Panels() const
    {
        QStringList out;
        for (int p : inputs + others)
            out << Plate(p);
        return out;
    }
    /// The area-weighted mean of `value` over `list`.
    double AreaWeighted(const QList<int>& list, const std::function<double(const QString&)>& value) const
    {
        double sum = 0.0, areas = 0.0;
        for (int p : list) {
            sum += plates->GetAt(p)->dArea * value(Plate(p));
            areas += plates->GetAt(p)->dArea;
        }
        return sum / areas;
    }
};

SystemCut CutOf(CHarloModelData* model, const CHarloSystem* system)
{
    SystemCut cut;
    cut.plates = &model->GetSubsystemList(1);
    cut.cavities = &model->GetSubsystemList(2);
    cut.target = model->GetTargetCavityName();
    CZoArray<int> panels, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, system, panels, cavities, false);
    for (int p : panels) {
        (cut.plates->GetAt(p)->nInput ? cut.inputs : cut.others) << p;
        cut.chosen << p;
    }
    for (int i = 0; i < cavities.GetSize(); ++i)
        for (int j = i + 1; j < cavities.GetSize(); ++j) {
            CZoArray<int> faces;
            model->GetCavityFaces(cavities[i], cavities[j], faces);
            for (int f : faces)
                cut.chosen << f;
        }
    for (int c : cavities)
        cut.chosenCavities << c;
    EXPECT_FALSE(cut.inputs.isEmpty());
    EXPECT_FALSE(cut.others.isEmpty());
    return cut;
}

/// `lf` with every coupling between the SYSTEM's plates and the other plates, between its
/// cavities and the plates not kept with it and between its cavities and the other cavities set
/// to 1e-20 both ways, the total losses kept, and the global CLFs of those pairs gone; so are
/// the global CLFs between its input plates and the plates that are not its own.
LossFactors Isolated(LossFactors lf, const SystemCut& cut)
{
    const auto disconnect = [&](int a, int b) {
        for (LossFactors::GlobalClf& g : lf.globals)
            if ((g.a == a && g.b == b) || (g.a == b && g.b == a)) {
                std::fill(g.ab.begin(), g.ab.end(), 0.0);
                std::fill(g.ba.begin(), g.ba.end(), 0.0);
            }
    };
    const auto sever = [&](int a, int b) {
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        if (a < 0 || b < 0)
            return;
        for (int band = 0; band < lf.Points(); ++band) {
            lf.M(band, b, a) = -lf.n(band, a) * 1e-20;
            lf.M(band, a, b) = -lf.n(band, b) * 1e-20;
        }
        disconnect(a, b);
    };
    const QStringList panels = cut.Panels();
    for (int p = 0; p < cut.plates->GetSize(); ++p)
        if (!panels.contains(cut.Plate(p)))
            for (int input : cut.inputs)
                disconnect(lf.Index(cut.Plate(input), true), lf.Index(cut.Plate(p), true));
    const auto cavity = [&](int c) { return lf.Index(cut.cavities->GetAt(c)->strName, false); };
    for (int p = 0; p < cut.plates->GetSize(); ++p) {
        if (cut.chosen.contains(p))
            continue;
        const int outside = lf.Index(cut.Plate(p), true);
        for (int c : cut.chosen)
            sever(lf.Index(cut.Plate(c), true), outside);
        for (int c : cut.chosenCavities)
            sever(cavity(c), outside);
    }
    for (int k = 0; k < cut.cavities->GetSize(); ++k)
        if (!cut.chosenCavities.contains(k))
            for (int c : cut.chosenCavities)
                sever(cavity(c), cavity(k));
    return lf;
}

/// The items of a structural SYSTEM's split that come from solves and calculated total DLFs, on
/// the isolated matrix `lf`, band by band.
struct SolvedItems {
    std::vector<double> radiation;   // "2) Radiation"
    std::vector<double> dissipation; // "3) Dissipation (Panel)"
    std::vector<double> decay;       // "4) Transmission Decay"
};

SolvedItems SolveItems(LossFactors& lf, const SystemCut& cut)
{
    const int target = lf.Index(cut.target, false);
    EXPECT_GE(target, 0) << cut.target.toStdString();
    const auto column = [&](int plate) { return lf.Index(cut.Plate(plate), true); };
    const auto solveInto = [&](const QList<int>& plates) {
        Eigen::VectorXd power = Eigen::VectorXd::Zero(lf.Size());
        for (int p : plates)
            power[column(p)] = 1.0 / double(plates.size());
        return SolveEnergies(lf, power);
    };
    const auto all = solveInto(cut.inputs);
    std::map<int, std::vector<Eigen::VectorXd>> alone;
    for (int k : cut.others)
        alone[k] = solveInto({k});
    Eigen::VectorXd unit = Eigen::VectorXd::Zero(lf.Size());
    unit[target] = 1.0;
    const auto back = SolveEnergies(lf, unit);

    SolvedItems out;
    for (int b = 0; b < lf.Points(); ++b) {
        const double w = 6.28318530717959 * lf.freqs[size_t(b)];
        const double tc = lf.Tdlf(b, target);
        const double tp =
            cut.AreaWeighted(cut.others, [&](const QString& name) { return lf.Tdlf(b, lf.Index(name, true)); });
        double es = 0.0, ep = 0.0, er = 0.0;
        for (int p : cut.inputs)
            es += std::max(all[size_t(b)][column(p)], 0.0);
        for (int k : cut.others) {
            const double e = all[size_t(b)][column(k)];
            ep += std::max(e, 0.0);
            er += e * alone[k][size_t(b)][target] / alone[k][size_t(b)][column(k)];
        }
        double ec = 0.0;
        for (int k : cut.others)
            ec += std::max(back[size_t(b)][column(k)], 0.0);
        const double et = back[size_t(b)][target];
        const double d = tc * er / ep;
        const double bb = 1.0 - d * (tp * ec / et) / (tc * tp);
        EXPECT_GT(d, 0.0) << "band " << b;
        EXPECT_GT(bb, 0.0) << "band " << b;
        out.radiation.push_back(-10.0 * (std::log10(w * d) + std::log10(bb)));
        out.dissipation.push_back(Db(w * tp));
        out.decay.push_back(-Db(w * tp * ep / es));
    }
    return out;
}

// Trim edits made by hand in a copy of a model project, call by call through the model
// program's own trim objects.

/// A layer's part: the number and name its type text starts with.
using PartName = std::pair<QString, QString>;

PartName PartOf(const CZoCOM_TrimLayer& layer)
{
    QString number, name;
    layer.GetTypeTokens(&number, &name, nullptr, nullptr, nullptr);
    return {number, name};
}

/// Calls `visit` for each face present on the trims of `plates`, with its plate.
void ForEachFace(const CZoCOM_TrimDB& db, const QStringList& plates,
                 const std::function<void(const QString&, CZoCOM_TrimFace&)>& visit)
{
    for (const QString& plate : plates) {
        CZoCOM_Trims trims;
        if (!db.GetTrims(plate, &trims))
            continue;
        for (long side = 0; side < 2; ++side) {
            CZoCOM_TrimFace face;
            if (trims.GetTrimFace(side, &face))
                visit(plate, face);
        }
    }
}

/// Deletes the trim layers of `face` whose part `which` accepts (a trim the user defined as a
/// whole keeps its layers); whether it deleted any. The caller tells the model program which
/// faces to calculate again.
bool DeleteLayers(CZoCOM_TrimFace& face, const std::function<bool(const PartName&)>& which)
{
    bool deleted = false;
    for (long j = 0; j < face.GetTrimCount(); ++j) {
        CZoCOM_Trim trim;
        if (!face.GetTrim(j, &trim) || trim.GetUserDefinedFlag())
            continue;
        for (long i = trim.GetLayerCount() - 1; i >= 0; --i) {
            CZoCOM_TrimLayer layer;
            if (trim.GetLayer(i, &layer) && which(PartOf(layer))) {
                trim.DeleteLayer(i);
                deleted = true;
            }
        }
    }
    return deleted;
}

/// Deletes the damping layers whose part `which` accepts: those bonded to the plate, and where
/// `underTrims` accepts a face's cavity those under the face's trims (the face then changed).
void DeleteDamping(CZoCOM_Trims& trims, const std::function<bool(const QString&)>& underTrims,
                   const std::function<bool(const PartName&)>& which)
{
    for (long i = trims.GetDampingLayerCount() - 1; i >= 0; --i) {
        CZoCOM_TrimLayer layer;
        if (trims.GetDampingLayer(i, &layer) && which(PartOf(layer)))
            trims.DeleteDampingLayer(i);
    }
    for (long side = 0; side < 2; ++side) {
        CZoCOM_TrimFace face;
        if (!trims.GetTrimFace(side, &face) || !underTrims(face.GetCavity()))
            continue;
        bool deleted = false;
        for (long j = 0; j < face.GetTrimCount(); ++j) {
            CZoCOM_Trim trim;
            if (!face.GetTrim(j, &trim))
                continue;
            for (long i = trim.GetDampingLayerCount() - 1; i >= 0; --i) {
                CZoCOM_TrimLayer layer;
                if (trim.GetDampingLayer(i, &layer) && which(PartOf(layer))) {
                    trim.DeleteDampingLayer(i);
                    deleted = true;
                }
            }
        }
        if (deleted)
            face.SetModifiedFlag(true);
    }
}

/// Every leak and every damping layer of `plates` deleted.
void DeleteLeaksAndDamping(const CZoCOM_TrimDB& db, const QStringList& plates)
{
    for (const QString& plate : plates) {
        CZoCOM_Trims trims;
        if (!db.GetTrims(plate, &trims))
            continue;
        trims.DeleteAllLeaks();
        DeleteDamping(trims, [](const QString&) { return true; }, [](const PartName&) { return true; });
    }
}

/// A copy of model project `own` in `manager`'s program, `edit` made on its trim database and
/// its data updated; the copy's index.
int EditedCopy(CRevoManager& manager, int own, const std::function<void(const CZoCOM_TrimDB&)>& edit)
{
    long copy = -1;
    EXPECT_TRUE(manager.GetRevoWrapper(true).CopyModelProject(own, QStringLiteral("By hand"), false, true, &copy));
    CRevoModelProject project;
    EXPECT_TRUE(manager.GetModelProject(&project, int(copy)));
    CZoCOM_TrimDB db;
    EXPECT_TRUE(project.GetTrimDatabase(&db));
    edit(db);
    project.GetDispatch().CallDispatch(QStringLiteral("UpdateModelData"));
    return int(copy);
}

/// The area-weighted mean total DLF of `plates` in model project `index`, as the model program
/// gives it.
std::vector<double> MeanTdlf(CRevoManager& manager, const TagSubsystemList& list, const QList<int>& plates, int index,
                             int bands)
{
    std::vector<double> mean(size_t(bands), 0.0);
    double areas = 0.0;
    for (int p : plates) {
        const TAG_SUBSYSTEM* plate = list.GetAt(p);
        QList<double> tdlf;
        EXPECT_TRUE(manager.GetTDlfArray(plate->strName, &tdlf, index)) << plate->strName.toStdString();
        EXPECT_EQ(tdlf.size(), bands);
        for (int b = 0; b < bands && b < tdlf.size(); ++b)
            mean[size_t(b)] += plate->dArea * tdlf[b];
        areas += plate->dArea;
    }
    EXPECT_GT(areas, 0.0);
    for (double& v : mean)
        v /= areas;
    return mean;
}

/// The damping share of a SYSTEM's panel dissipation worked out straight in the model program:
/// 10 lg of the area-weighted total DLF of its plates that are no input, with nothing removed,
/// over the same once every leak and damping layer of the SYSTEM's plates is deleted (in a copy
/// of the model's own model project, rebuilt, never isolated: full loss factors both times).
std::vector<double> DampingShareByHand(CHarloModelData* model, const CHarloSystem* system)
{
    const SystemCut cut = CutOf(model, system);
    const int bands = model->GetFreqCount();
    CRevoManager manager(model->GetLink(), 0);
    const int own = model->GetLink()->GetModelProjectIndex();
    const std::vector<double> whole = MeanTdlf(manager, *cut.plates, cut.others, own, bands);
    int deleted = 0;
    const int copy = EditedCopy(manager, own, [&](const CZoCOM_TrimDB& db) {
        for (const QString& plate : cut.Panels()) {
            CZoCOM_Trims trims;
            if (db.GetTrims(plate, &trims))
                deleted += int(trims.GetLeakCount() + trims.GetDampingLayerCount());
        }
        ForEachFace(db, cut.Panels(), [&](const QString&, CZoCOM_TrimFace& face) {
            for (long j = 0; j < face.GetTrimCount(); ++j) {
                CZoCOM_Trim trim;
                if (face.GetTrim(j, &trim))
                    deleted += int(trim.GetDampingLayerCount());
            }
        });
        DeleteLeaksAndDamping(db, cut.Panels());
    });
    EXPECT_GT(deleted, 0);
    const std::vector<double> bare = MeanTdlf(manager, *cut.plates, cut.others, copy, bands);
    manager.QuitRevo();

    std::vector<double> share(size_t(bands), 0.0);
    for (int b = 0; b < bands; ++b) {
        EXPECT_GT(bare[size_t(b)], 0.0) << "band " << b;
        share[size_t(b)] = 10.0 * std::log10(whole[size_t(b)] / bare[size_t(b)]);
    }
    return share;
}

} // namespace

// The structural Floor of the base model and of Modified 1 are the same plates with the same
// trims: the same radiation and panel dissipation, so the same split of both, whichever of the
// two is the base model (the target's absorption is the whole cabin's, whose dash differs). The
// damping share is what deleting the leaks and damping layers takes from the plates' loss, the
// same kind of loss factors on both sides of the difference.
TEST_F(SampleProjectTest, TheFloorsOfTheBaseAndAModifiedModelSplitAlikeAndAsComputedByHand)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindStructural, 4, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    std::map<QString, std::vector<double>> splits[2];
    const char* const names[] = {"Base model", "Modified 1"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        const int index = m_project->FindModel(QString::fromLatin1(names[k]));
        ASSERT_GE(index, 0);
        CHarloModelData* model = m_project->GetModel(index);
        const CHarloSystem* floor = model->GetSystemGroup(kHarloKindStructural)->FindSystem(QStringLiteral("Floor"));
        ASSERT_TRUE(floor);
        const auto* r = DynamicDowncast<CZoFunc>(floor->GetPartsEtl(0)->FindOneChild(EtlType::Radiation));
        const auto* d = DynamicDowncast<CZoFunc>(floor->GetPartsEtl(0)->FindOneChild(EtlType::DissipationPanel));
        ASSERT_TRUE(r && d);
        for (const CZoFunc* item : {r, d}) {
            splits[k][item->GetName()] = item->GetValues();
            for (const auto& [path, values] : FunctionsBelow(item))
                splits[k][item->GetName() + path] = values;
        }
        const auto* damping = DynamicDowncast<CZoFunc>(d->FindOneChild(EtlType::DampingTotal));
        ASSERT_TRUE(damping);
        const std::vector<double> byHand = DampingShareByHand(model, floor);
        ASSERT_EQ(int(byHand.size()), damping->GetDataCount());
        for (int b = 0; b < damping->GetDataCount(); ++b)
            EXPECT_NEAR(damping->DataValue(b), byHand[size_t(b)], 1e-6) << "band " << b;
    }
    ASSERT_GT(splits[0].size(), 10u);
    ASSERT_EQ(splits[0].size(), splits[1].size());
    for (const auto& [path, values] : splits[0]) {
        const auto other = splits[1].find(path);
        ASSERT_NE(other, splits[1].end()) << path.toStdString();
        ASSERT_EQ(values.size(), other->second.size()) << path.toStdString();
        for (size_t b = 0; b < values.size(); ++b)
            EXPECT_NEAR(values[b], other->second[b], 1e-3) << path.toStdString() << " band " << b;
    }
    // Modified 2's floor carries trims of its own, its plates are the same: its bare panel's
    // radiation (worked out with the trims removed) is the base model's, in every band.
    const int third = m_project->FindModel(QStringLiteral("Modified 2"));
    ASSERT_GE(third, 0);
    const CHarloSystem* floor = m_project->GetModel(third)->GetSystemGroup(kHarloKindStructural)->FindSystem(QStringLiteral("Floor"));
    ASSERT_TRUE(floor);
    const auto* radiation = DynamicDowncast<CZoFunc>(floor->GetPartsEtl(0)->FindOneChild(EtlType::Radiation));
    ASSERT_TRUE(radiation);
    const auto* bare = DynamicDowncast<CZoFunc>(radiation->FindOneChild(EtlType::Panel));
    ASSERT_TRUE(bare);
    const QString path = radiation->GetName() + QLatin1Char('/') + bare->GetName();
    ASSERT_TRUE(splits[0].count(path)) << path.toStdString();
    const std::vector<double>& base = splits[0].at(path);
    ASSERT_EQ(int(base.size()), bare->GetDataCount());
    for (int b = 0; b < bare->GetDataCount(); ++b)
        EXPECT_NEAR(bare->DataValue(b), base[size_t(b)], 1e-3) << path.toStdString() << " band " << b;
    EXPECT_TRUE(RevoChildren().empty());
}

// The level-2 split of a structural SYSTEM is worked out on the SYSTEM cut off from the rest of
// its model. Here the cut and the solves are done apart from the programs: the model's
// loss-factor matrix as its model program holds it, every coupling between the SYSTEM's plates
// (its cavities' face plates too) and the other plates, between its cavities and the plates not
// in it and between its cavities and the other cavities set to 1e-20 both ways with the total
// losses kept, solved band by band, then the items' formulas. Every item of both structural
// SYSTEMs of every model agrees within 0.05 dB in every band.
TEST_F(SampleProjectTest, TheStructuralLevelTwoItemsAreThoseOfTheIsolatedSystem)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindStructural, 2, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    int checked = 0;
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        CRevoManager manager(model->GetLink(), 0);
        const LossFactors whole = ReadLossFactors(manager);
        ASSERT_GT(whole.Size(), 0);
        const CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindStructural);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            const CHarloSystem* system = group->GetSystem(s);
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(model->GetName(), system->GetName()).toStdString());
            const SystemCut cut = CutOf(model, system);
            LossFactors lf = Isolated(whole, cut);
            const SolvedItems solved = SolveItems(lf, cut);
            // The measured total DLFs where the model program has them (the items 1 and 5).
            std::map<QString, QList<double>> preferExp;
            const auto measured = [&](const QString& name, int band) {
                if (!preferExp.count(name))
                    EXPECT_TRUE(manager.GetTDlfArrayPreferExp(name, &preferExp[name], -1)) << name.toStdString();
                return preferExp[name].value(band);
            };

            const CZoFunc* etl = system->GetSystemEtl(false);
            ASSERT_TRUE(etl);
            const CZoFunc* items[5];
            const int types[5] = {EtlType::AbsorptionTarget, EtlType::Radiation, EtlType::DissipationPanel,
                                  EtlType::TransmissionDecay, EtlType::DissipationSource};
            for (int i = 0; i < 5; ++i) {
                items[i] = DynamicDowncast<CZoFunc>(etl->FindOneChild(types[i]));
                ASSERT_TRUE(items[i]) << types[i];
            }
            ASSERT_EQ(etl->GetDataCount(), lf.Points());
            for (int b = 0; b < lf.Points(); ++b) {
                const double w = 6.28318530717959 * etl->DataIndex(b);
                const double source =
                    cut.AreaWeighted(cut.inputs, [&](const QString& name) { return measured(name, b); });
                const double expected[5] = {Db(w * measured(cut.target, b)), solved.radiation[size_t(b)],
                                            solved.dissipation[size_t(b)], solved.decay[size_t(b)], Db(w * source)};
                double sum = 0.0;
                for (int i = 0; i < 5; ++i) {
                    EXPECT_NEAR(items[i]->DataValue(b), expected[i], 0.05)
                        << items[i]->GetName().toStdString() << ", band " << b << " (" << etl->DataIndex(b) << " Hz)";
                    sum += expected[i];
                }
                EXPECT_NEAR(etl->DataValue(b), sum, 0.05) << "the SYSTEM ETL, band " << b;
            }
            ++checked;
        }
        manager.QuitRevo();
    }
    EXPECT_EQ(checked, 2 * (m_project->GetModelCount() - 1));
}

// Every band of every function of the structural split at level 4 against the split worked out
// apart from the programs. Each variant of the model that the split compares is made by hand in a
// copy of the model's own model project, call by call through the model program's trim objects:
// the SYSTEM plates' trim layers removed, their leaks and damping layers, both, their layers on
// the faces towards the target, the layers on every face towards the target, one layer part (on
// every face towards the target) or one damping part; then the data are updated, the copy's
// matrix is cut and solved as above and the items' formulas give radiation, panel dissipation
// and target absorption. The solve takes the global CLFs the update adds where a plate's
// couplings grow: without its damping sheet the dash's lower plates couple more strongly into
// its upper plate, and the coupling limit leaves part of that at 8 kHz only, where it is 0.1 dB of
// the bare panel's radiation. The functions found are exactly those the trims call for, and each
// agrees in every band of the model.
TEST_F(SampleProjectTest, EveryBandOfEveryStructuralSplitIsThatOfTheIsolatedSystemAfterTheSameEdits)
{
    const CEtlCalcOutcome outcome = Calculate(kHarloKindStructural, 4, 0);
    ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
    using Edit = std::function<void(const CZoCOM_TrimDB&)>;
    const auto any = [](const PartName&) { return true; };
    int checked = 0, layerParts = 0, dampingParts = 0;
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        CRevoManager manager(model->GetLink(), 0);
        const int own = model->GetLink()->GetModelProjectIndex();
        QStringList everyPlate;
        for (int p = 0; p < model->GetSubsystemList(1).GetSize(); ++p)
            everyPlate << model->GetSubsystemList(1).GetAt(p)->strName;
        const CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindStructural);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            const CHarloSystem* system = group->GetSystem(s);
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(model->GetName(), system->GetName()).toStdString());
            const CZoFunc* parts = system->GetPartsEtl(0);
            ASSERT_TRUE(parts);
            const SystemCut cut = CutOf(model, system);
            const QStringList panels = cut.Panels();
            QStringList cavities;
            for (int c : cut.chosenCavities)
                cavities << cut.cavities->GetAt(c)->strName;

            // The parts: those of the layers on the SYSTEM plates' faces towards its cavities
            // that also lie on some face towards the target, and those of the damping layers
            // bonded to its plates or under trims of their faces towards its cavities.
            std::set<PartName> onSystem, onTarget, damping;
            {
                CRevoModelProject project;
                ASSERT_TRUE(manager.GetModelProject(&project, own));
                CZoCOM_TrimDB db;
                ASSERT_TRUE(project.GetTrimDatabase(&db));
                const auto enter = [](std::set<PartName>& into, const CZoCOM_TrimLayer& layer) {
                    const PartName part = PartOf(layer);
                    if (!part.first.isEmpty() && !part.second.isEmpty())
                        into.insert(part);
                };
                for (const QString& plate : panels) {
                    CZoCOM_Trims trims;
                    if (!db.GetTrims(plate, &trims))
                        continue;
                    for (long i = 0; i < trims.GetDampingLayerCount(); ++i) {
                        CZoCOM_TrimLayer layer;
                        if (trims.GetDampingLayer(i, &layer))
                            enter(damping, layer);
                    }
                }
                ForEachFace(db, everyPlate, [&](const QString& plate, CZoCOM_TrimFace& face) {
                    const QString cavity = face.GetCavity();
                    const bool ofSystem = panels.contains(plate) && cavities.contains(cavity);
                    for (long j = 0; j < face.GetTrimCount(); ++j) {
                        CZoCOM_Trim trim;
                        if (!face.GetTrim(j, &trim))
                            continue;
                        for (long i = 0; i < trim.GetLayerCount(); ++i) {
                            CZoCOM_TrimLayer layer;
                            if (ofSystem && trim.GetLayer(i, &layer))
                                enter(onSystem, layer);
                            if (cavity == cut.target && trim.GetLayer(i, &layer))
                                enter(onTarget, layer);
                        }
                        for (long i = 0; ofSystem && i < trim.GetDampingLayerCount(); ++i) {
                            CZoCOM_TrimLayer layer;
                            if (trim.GetDampingLayer(i, &layer))
                                enter(damping, layer);
                        }
                    }
                });
            }
            std::set<PartName> layers;
            std::set_intersection(onSystem.begin(), onSystem.end(), onTarget.begin(), onTarget.end(),
                                  std::inserter(layers, layers.end()));
            layerParts += int(layers.size());
            dampingParts += int(damping.size());

            // The model after `edit` (none: the model itself): the solved items, and the target's
            // absorption level with its measured total DLF where there is one.
            struct Variant {
                SolvedItems solved;
                std::vector<double> absorption; // the measured total DLF first
                std::vector<double> calculated; // the calculated one
            };
            const auto variant = [&](const Edit& edit) {
                const int index = edit ? EditedCopy(manager, own, edit) : own;
                LossFactors lf = Isolated(ReadLossFactors(manager, index), cut);
                Variant v{SolveItems(lf, cut), {}, {}};
                QList<double> target;
                EXPECT_TRUE(manager.GetTDlfArrayPreferExp(cut.target, &target, index));
                for (int b = 0; b < lf.Points(); ++b) {
                    const double w = 6.28318530717959 * lf.freqs[size_t(b)];
                    v.absorption.push_back(Db(w * target.value(b)));
                    v.calculated.push_back(Db(w * lf.Tdlf(b, lf.Index(cut.target, false))));
                }
                if (edit)
                    EXPECT_TRUE(manager.GetRevoWrapper(true).RemoveModelProject(index));
                return v;
            };
            // A face stripped whole is calculated again; one that loses a part's layers only
            // where it lost any.
            const Edit stripLayers = [&](const CZoCOM_TrimDB& db) {
                ForEachFace(db, panels, [&](const QString&, CZoCOM_TrimFace& face) {
                    DeleteLayers(face, any);
                    face.SetModifiedFlag(true);
                });
            };
            const auto towardsTarget = [&](const QStringList& plates, const std::function<bool(const PartName&)>& which,
                                           bool whole) {
                return Edit([&, plates, which, whole](const CZoCOM_TrimDB& db) {
                    ForEachFace(db, plates, [&](const QString&, CZoCOM_TrimFace& face) {
                        if (face.GetCavity() == cut.target && (DeleteLayers(face, which) || whole))
                            face.SetModifiedFlag(true);
                    });
                });
            };
            const Edit stripDamping = [&](const CZoCOM_TrimDB& db) { DeleteLeaksAndDamping(db, panels); };
            const auto dampingOf = [&](const PartName& part) {
                return Edit([&, part](const CZoCOM_TrimDB& db) {
                    for (const QString& plate : panels) {
                        CZoCOM_Trims trims;
                        if (db.GetTrims(plate, &trims))
                            DeleteDamping(trims, [&](const QString& cavity) { return cavities.contains(cavity); },
                                          [&](const PartName& p) { return p == part; });
                    }
                });
            };
            const auto both = [](Edit a, Edit b) {
                return Edit([a, b](const CZoCOM_TrimDB& db) {
                    a(db);
                    b(db);
                });
            };

            const Variant model0 = variant(nullptr);
            const Variant withoutLayers = variant(stripLayers);
            const Variant withoutTargetSide = variant(towardsTarget(panels, any, true));
            const Variant bare = variant(both(stripLayers, stripDamping));
            const Variant undamped = variant(stripDamping);
            const Variant cavityItself = variant(towardsTarget(everyPlate, any, true));

            // Band by band: a - b, and a spectrum as it is.
            using Spectrum = std::vector<double>;
            const auto minus = [](const Spectrum& a, const Spectrum& b) {
                Spectrum out(a.size());
                for (size_t i = 0; i < a.size(); ++i)
                    out[i] = a[i] - b[i];
                return out;
            };
            const Spectrum& A = model0.absorption;
            const Spectrum& R = model0.solved.radiation;
            const Spectrum& D = model0.solved.dissipation;
            const Spectrum& R1 = withoutLayers.solved.radiation;
            std::map<QString, QList<double>> preferExp;
            Spectrum source;
            for (int b = 0; b < int(A.size()); ++b) {
                const double w = 6.28318530717959 * parts->DataIndex(b);
                source.push_back(Db(w * cut.AreaWeighted(cut.inputs, [&](const QString& name) {
                    if (!preferExp.count(name))
                        EXPECT_TRUE(manager.GetTDlfArrayPreferExp(name, &preferExp[name], own)) << name.toStdString();
                    return preferExp[name].value(b);
                })));
            }

            const QString a = QStringLiteral("/1) Absorption (Target)"), r = QStringLiteral("/2) Radiation"),
                          d = QStringLiteral("/3) Dissipation (Panel)");
            const QString sound = QStringLiteral("/Sound Proof Material (Total)"),
                          dampingTotal = QStringLiteral("/Damping Material (Total)");
            std::map<QString, Spectrum> expected;
            // The absorption is split on its calculated level, the variants' levels taking the
            // measured total DLF first; "Cavity itself" is what the final level leaves.
            const Spectrum& A0 = model0.calculated;
            expected[a] = A;
            expected[a + sound] = minus(A0, cavityItself.absorption);
            expected[a + QStringLiteral("/Cavity itself")] = minus(A, expected[a + sound]);
            expected[r] = R;
            expected[r + QStringLiteral("/Panel")] = bare.solved.radiation;
            expected[r + sound] = minus(R, R1);
            expected[r + sound + QStringLiteral("/Sound Proof Material (Target)")] =
                minus(R, withoutTargetSide.solved.radiation);
            expected[r + QStringLiteral("/Panel + Damping Material")] = R1;
            expected[r + dampingTotal] = minus(R1, bare.solved.radiation);
            expected[d] = D;
            expected[d + dampingTotal] = minus(D, undamped.solved.dissipation);
            expected[d + QStringLiteral("/Panel itself")] = undamped.solved.dissipation;
            expected[QStringLiteral("/4) Transmission Decay")] = model0.solved.decay;
            expected[QStringLiteral("/5) Dissipation (Source)")] = source;
            for (const PartName& part : layers) {
                const auto named = [part](const PartName& p) { return p == part; };
                const Variant without = variant(towardsTarget(everyPlate, named, false));
                expected[a + sound + QLatin1Char('/') + part.second] = minus(A0, without.absorption);
                expected[r + sound + QStringLiteral("/Sound Proof Material (Target)/") + part.second] =
                    minus(R, without.solved.radiation);
            }
            for (const PartName& part : damping) {
                const Variant bonded = variant(both(dampingOf(part), stripLayers));
                expected[r + dampingTotal + QLatin1Char('/') + part.second] = minus(R1, bonded.solved.radiation);
                const Variant plain = variant(dampingOf(part));
                expected[d + dampingTotal + QLatin1Char('/') + part.second] = minus(D, plain.solved.dissipation);
            }
            // The parts ETL is the sum of its five items.
            Spectrum sum(A.size(), 0.0);
            for (const QString& item :
                 {a, r, d, QStringLiteral("/4) Transmission Decay"), QStringLiteral("/5) Dissipation (Source)")})
                for (size_t b = 0; b < sum.size(); ++b)
                    sum[b] += expected[item][b];

            std::map<QString, std::vector<double>> found = FunctionsBelow(parts);
            found[QString()] = parts->GetValues();
            expected[QString()] = sum;
            QStringList missing, extra;
            for (const auto& [path, values] : expected)
                if (!found.count(path))
                    missing << path;
            for (const auto& [path, values] : found)
                if (!expected.count(path))
                    extra << path;
            EXPECT_TRUE(missing.isEmpty()) << Join(missing);
            EXPECT_TRUE(extra.isEmpty()) << Join(extra);
            for (const auto& [path, values] : found) {
                const auto it = expected.find(path);
                if (it == expected.end())
                    continue;
                ASSERT_EQ(values.size(), it->second.size()) << path.toStdString();
                ASSERT_EQ(int(values.size()), parts->GetDataCount()) << path.toStdString();
                for (size_t b = 0; b < values.size(); ++b)
                    EXPECT_NEAR(values[b], it->second[b], 1e-6) << "Parts ETL" << path.toStdString() << ", band " << b
                                                                 << " (" << parts->DataIndex(int(b)) << " Hz)";
            }
            ++checked;
        }
        manager.QuitRevo();
    }
    EXPECT_EQ(checked, 2 * (m_project->GetModelCount() - 1));
    EXPECT_GT(layerParts, 0);
    EXPECT_GT(dampingParts, 0);
}


TEST_F(SampleProjectTest, TheLayersOfTheSampleGivePartRecordsWithTheirPartAndMaterial)
{
    // The dash item loads its parts from the trims of the model program as the cascade does
    // before its part levels: each layer's identity text gives the part's number and name, and
    // the model registers each part's material with the layer's type.
    CHarloModelData* base = m_project->GetModel(1);
    CEtlCalcSystemAc item(base, base->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash")));
    item.m_state = 2;
    item.StartRevo();
    ASSERT_TRUE(item.LoadPartsData(true));
    QStringList layers;
    for (int i = 0; i < item.GetLayerParts().GetSize(); ++i)
        layers << item.GetLayerParts().GetAt(i)->strText1 + QLatin1Char(' ') + item.GetLayerParts().GetAt(i)->strText2;
    EXPECT_EQ(layers, (QStringList{"201 Dash insulator foam", "202 Dash insulator heavy layer"}));
    // The footwells' floors carry the carpet and the cabin's roof the headliner; its air gap is
    // no part.
    QStringList cavityLayers;
    for (int i = 0; i < item.GetCavityLayerParts().GetSize(); ++i)
        cavityLayers << item.GetCavityLayerParts().GetAt(i)->strText1;
    EXPECT_EQ(cavityLayers, (QStringList{"201", "202", "101", "102", "103", "301"}));
    ASSERT_EQ(item.GetDampingParts().GetSize(), 1);
    EXPECT_EQ(item.GetDampingParts().GetAt(0)->strText2, QStringLiteral("Dash damping sheet"));

    // Part number, part name, material, and the material as the part selection shows it.
    std::map<QString, QStringList> entries;
    for (int i = 0; i < base->GetPartEntryList(0)->GetCount(); ++i) {
        QStringList row;
        for (int list = 0; list < 4; ++list)
            row << base->GetPartEntryList(list)->GetAt(i);
        entries[row[0]] = row;
    }
    const std::map<QString, QStringList> expected{
        {"101", {"101", "Carpet decoupler", "PU foam", "Polyurethane foam, 30 kg/m3(Foam)"}},
        {"102", {"102", "Carpet heavy layer", "Heavy layer", "EPDM heavy layer, 1800 kg/m3(Plate)"}},
        {"103", {"103", "Carpet pile", "Felt", "Cotton felt, 60 kg/m3(Fiber)"}},
        {"201", {"201", "Dash insulator foam", "PU foam", "Polyurethane foam, 30 kg/m3(Foam)"}},
        {"202", {"202", "Dash insulator heavy layer", "Heavy layer", "EPDM heavy layer, 1800 kg/m3(Plate)"}},
        {"301", {"301", "Headliner board", "Felt", "Cotton felt, 60 kg/m3(Fiber)"}},
        {"402", {"402", "Dash damping sheet", "Bitumen", "Bitumen sheet, 1600 kg/m3(Plate)"}},
    };
    EXPECT_EQ(entries, expected);
}

namespace {

/// Sets whether the design program writes in bulk, and puts it back.
struct BulkWritesScope {
    explicit BulkWritesScope(bool bulk) : m_before(CRevoManager::BulkWrites()) { CRevoManager::SetBulkWrites(bulk); }
    ~BulkWritesScope() { CRevoManager::SetBulkWrites(m_before); }
    bool m_before;
};

bool SameDoubles(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST_F(SampleProjectTest, BulkWritesGiveTheEtlsAndTheIsolationOfOneCallPerWrite)
{
    // The design program sends the isolation's CLF and total-DLF writes and the middle targets'
    // total DLFs through the model program's internal bulk members. Whatever it sends, the model
    // must end the same, bit for bit: the isolated matrix and a solve on it directly, and every
    // ETL function of the sample at level 2 (the part splits of levels 3 and 4 are too slow for
    // a sanitizer build; the ETL benchmark compares them).
    CHarloModelData* model = m_project->GetModel(1);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    ASSERT_GE(plates.GetSize(), 3);
    ASSERT_GE(cavities.GetSize(), 2);
    CZoArray<int> chosenPlates, chosenCavities;
    for (int i : {0, 1, 2})
        chosenPlates.Add(i);
    chosenCavities.Add(0);
    auto isolate = [&](bool bulk, std::vector<double>* matrix, std::vector<double>* energies) {
        BulkWritesScope scope(bulk);
        CRevoManager manager(model->GetLink(), 0);
        manager.IsolateSubsystems(plates, chosenPlates, cavities, chosenCavities);
        CRevoHSEAData hsea;
        ASSERT_TRUE(manager.GetHSEAData(&hsea));
        CZoCOMObject eta;
        ASSERT_TRUE(hsea.GetEtaMatrixData(&eta));
        const QList<double> values = eta.GetDispatch().CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>();
        matrix->assign(values.begin(), values.end());
        CRevoResultData result;
        ASSERT_TRUE(manager.SolveBy1W(QStringLiteral("Exterior roof"), &result, -1));
        for (long b = 0; b < model->GetFreqCount(); ++b)
            energies->push_back(result.CalcEnergy(QStringLiteral("Cabin front"), b));
        manager.QuitRevo(); // unsaved: the next process opens the sample as it was
    };
    std::vector<double> singleMatrix, singleEnergies, bulkMatrix, bulkEnergies;
    isolate(false, &singleMatrix, &singleEnergies);
    isolate(true, &bulkMatrix, &bulkEnergies);
    ASSERT_FALSE(singleMatrix.empty());
    EXPECT_TRUE(SameDoubles(singleMatrix, bulkMatrix));
    EXPECT_TRUE(SameDoubles(singleEnergies, bulkEnergies));

    std::map<QString, std::vector<double>> single;
    {
        BulkWritesScope scope(false);
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            const CEtlCalcOutcome outcome = Calculate(kind, 2, 0, true);
            ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
        }
        single = Functions();
    }
    EXPECT_GT(single.size(), 50u);
    {
        BulkWritesScope scope(true);
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            const CEtlCalcOutcome outcome = Calculate(kind, 2, 0, true);
            ASSERT_TRUE(outcome.ok) << Join(outcome.failures);
        }
    }
    const auto bulk = Functions();
    ASSERT_EQ(single.size(), bulk.size());
    for (const auto& [path, values] : single) {
        ASSERT_TRUE(bulk.count(path)) << path.toStdString();
        EXPECT_TRUE(SameDoubles(values, bulk.at(path))) << path.toStdString();
    }
    EXPECT_TRUE(RevoChildren().empty());
}

namespace {

/// Every shell of `plates` as a walk through the trim interfaces reads it, one line per answer.
void WalkTrims(const IEtlTrimDb& db, const TagSubsystemList& plates, QStringList* out)
{
    const auto fields = [](const IEtlTrimLayer& layer) {
        QString f[6];
        layer.GetTypeFields(f);
        QString t[5];
        layer.GetTypeTokens(t);
        return QStringList(f, f + 6).join(QLatin1Char('|')) + QLatin1Char('#') + QStringList(t, t + 5).join(QLatin1Char('|'));
    };
    for (int p = 0; p < plates.GetSize(); ++p) {
        const QString name = plates.GetAt(p)->strName;
        const std::unique_ptr<IEtlTrims> trims = db.GetTrims(name);
        *out << name + (trims ? QString() : QStringLiteral(": none"));
        if (!trims)
            continue;
        for (long i = 0; i < trims->GetLeakCount(); ++i) {
            QString leak;
            *out << QStringLiteral("leak ") + (trims->GetLeakName(i, &leak) ? leak : QStringLiteral("?"));
        }
        for (long i = 0; i < trims->GetDampingLayerCount(); ++i)
            *out << QStringLiteral("damping ") + fields(*trims->GetDampingLayer(i));
        for (long side = 0; side < 2; ++side) {
            const std::unique_ptr<IEtlTrimFace> face = trims->GetTrimFace(side);
            if (!face) {
                *out << QStringLiteral("no face");
                continue;
            }
            *out << QStringLiteral("face %1 found as %2 with %3 trims")
                        .arg(face->GetCavity())
                        .arg(trims->FindTrimFace(face->GetCavity()))
                        .arg(face->GetTrimCount());
            for (long j = 0; j < face->GetTrimCount(); ++j) {
                const std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
                *out << QStringLiteral("trim %1").arg(trim->IsUserDefined() ? "by spectra" : "layered");
                for (long i = 0; i < trim->GetLayerCount(); ++i)
                    *out << QStringLiteral("layer ") + fields(*trim->GetLayer(i));
                for (long i = 0; i < trim->GetDampingLayerCount(); ++i)
                    *out << QStringLiteral("trim damping ") + fields(*trim->GetDampingLayer(i));
            }
        }
    }
}

/// Every kind of trim edit an item makes, on every other shell, in the order an item walks.
void StripTrims(const IEtlTrimDb& db, const TagSubsystemList& plates)
{
    for (int p = 0; p < plates.GetSize(); p += 2) {
        const std::unique_ptr<IEtlTrims> trims = db.GetTrims(plates.GetAt(p)->strName);
        if (!trims)
            continue;
        if (trims->GetLeakCount() > 1)
            trims->DeleteLeak(1);
        else
            trims->DeleteAllLeaks();
        if (trims->GetDampingLayerCount() > 0)
            trims->DeleteDampingLayer(trims->GetDampingLayerCount() - 1);
        for (long side = 0; side < 2; ++side) {
            const std::unique_ptr<IEtlTrimFace> face = trims->GetTrimFace(side);
            for (long j = 0; face && j < face->GetTrimCount(); ++j) {
                const std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
                if (!trim->IsUserDefined() && trim->GetLayerCount() > 1)
                    trim->DeleteLayer(0);
                if (trim->GetDampingLayerCount() > 0)
                    trim->DeleteDampingLayer(trim->GetDampingLayerCount() - 1);
            }
            if (face)
                face->SetModifiedFlag(true);
        }
        trims->SetModifiedFlag(0, false);
    }
}

} // namespace

TEST_F(SampleProjectTest, TrimEditsInOneCallReadAndLeaveTheModelAsOneCallPerEdit)
{
    // With the bulk writes on, an item's trim walks read the model program's database once and
    // send their edits in one call. Either way the walk must read the same before and after its
    // own edits, the model program must hold what the walk read, a request outside a list must
    // raise the model program's own error, and the updated model must be the same bit for bit.
    CHarloModelData* model = m_project->GetModel(1);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    ASSERT_GT(plates.GetSize(), 10);
    struct Outcome {
        QStringList before, after, reread;
        QString refused;
        std::vector<double> matrix;
    };
    auto run = [&](bool bulk, Outcome* o) {
        BulkWritesScope scope(bulk);
        CEtlRevoDriver driver;
        driver.AttachModelData(model->GetLink(), model->GetSourceType());
        driver.Open();
        std::unique_ptr<IEtlModelProject> project = driver.GetModelProject(-1);
        ASSERT_TRUE(project);
        std::unique_ptr<IEtlTrimDb> db = project->GetTrimDatabase();
        ASSERT_TRUE(db);
        WalkTrims(*db, plates, &o->before);
        StripTrims(*db, plates);
        WalkTrims(*db, plates, &o->after);
        try {
            const std::unique_ptr<IEtlTrims> trims = db->GetTrims(plates.GetAt(0)->strName);
            ASSERT_TRUE(trims);
            trims->DeleteLeak(99);
        } catch (const COleDispatchException& e) {
            o->refused = QString::number(e.m_wCode) + QLatin1Char(' ') + e.m_strDescription;
        }
        project->UpdateModelData();
        db = project->GetTrimDatabase(); // a new walk of what the model program holds now
        ASSERT_TRUE(db);
        WalkTrims(*db, plates, &o->reread);
        db.reset();
        project.reset();
        CRevoHSEAData hsea;
        ASSERT_TRUE(driver.Manager().GetHSEAData(&hsea));
        CZoCOMObject eta;
        ASSERT_TRUE(hsea.GetEtaMatrixData(&eta));
        const QList<double> values = eta.GetDispatch().CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>();
        o->matrix.assign(values.begin(), values.end());
        driver.Quit(); // unsaved: the next process opens the sample as it was
    };
    Outcome single, bulk;
    run(false, &single);
    run(true, &bulk);
    ASSERT_FALSE(single.matrix.empty());
    EXPECT_NE(single.before, single.after) << "the edits changed nothing";
    EXPECT_EQ(single.after, single.reread);
    EXPECT_FALSE(single.refused.isEmpty());
    EXPECT_EQ(bulk.before, single.before);
    EXPECT_EQ(bulk.after, single.after);
    EXPECT_EQ(bulk.reread, single.reread);
    EXPECT_EQ(bulk.refused, single.refused);
    EXPECT_TRUE(SameDoubles(single.matrix, bulk.matrix));
    EXPECT_TRUE(RevoChildren().empty());
}

TEST_F(SampleProjectTest, AnItemsVariantCopiesEditsUpdatesAndReopensInOneCallEach)
{
    // A variant of an ETL item: a copy of the base model, trim edits on it, the rebuild, the
    // reopen of the work copy. With the bulk writes on, each step is one call of the model
    // program (lookups of member names and the releases of objects, sent along, aside).
    CHarloModelData* model = m_project->GetModel(1);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    ASSERT_GT(plates.GetSize(), 10);
    BulkWritesScope scope(true);
    CEtlRevoDriver driver;
    driver.AttachModelData(model->GetLink(), model->GetSourceType());
    driver.Open();
    const long before = driver.GetModelProjectCount();
    CAutomationStats::SetTallyByMember(true);
    std::map<QString, long long> last = CAutomationStats::CallsByMember();
    const auto sent = [&last] {
        QStringList out;
        const std::map<QString, long long> now = CAutomationStats::CallsByMember();
        for (const auto& [member, count] : now) {
            const auto it = last.find(member);
            const long long n = count - (it == last.end() ? 0 : it->second);
            if (n > 0 && !member.contains(QStringLiteral("Release")) && !member.endsWith(QStringLiteral(".GetIDsOfNames")))
                out << QStringLiteral("%1 x%2").arg(member).arg(n);
        }
        last = now;
        return out;
    };
    int index = -1;
    ASSERT_TRUE(driver.CopyModelProject(0, QStringLiteral("calc"), false, &index));
    EXPECT_EQ(sent(), QStringList{QStringLiteral("Revo_Document.CopyModelProjectData x1")});
    EXPECT_EQ(index, int(before));
    std::unique_ptr<IEtlModelProject> project = driver.GetModelProject(index);
    ASSERT_TRUE(project);
    std::unique_ptr<IEtlTrimDb> db = project->GetTrimDatabase();
    ASSERT_TRUE(db);
    StripTrims(*db, plates);
    EXPECT_EQ(sent(), QStringList()) << "the copy's object and trim outline came with the copy";
    project->UpdateModelData();
    EXPECT_EQ(sent(), QStringList{QStringLiteral("Revo_ModelProject.EditTrimsAndUpdate x1")});
    db.reset();
    project.reset();
    driver.ReopenProject();
    EXPECT_EQ(sent(), QStringList{QStringLiteral("Application.ReopenModelProject x1")});
    CAutomationStats::SetTallyByMember(false);
    EXPECT_EQ(driver.GetModelProjectCount(), before) << "the copy went with the reopen";
    driver.Quit();
    EXPECT_TRUE(RevoChildren().empty());
}
