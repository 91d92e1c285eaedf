// The sample design project (examples/sample-car.hlo) calculated end to end against real
// model-program processes: the same ETLs on one worker and on all, the level-1 ETL against the
// model program asked directly, Cancel in the middle, and a model-program process killed under
// the calculation.
#include "etl/CEtlCalcCommand.h"
#include "etl/EtlFuncTypes.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "automation/CDispatch.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoResultData.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_harlo_etl_sample_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

/// The model-program processes that are children of this process.
std::vector<pid_t> RevoChildren()
{
    return LiveChildren(::getpid(), "revo");
}

class SampleProjectTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_settings.path());
        CAtomicFile::SetMarkerFolder(m_settings.filePath(QStringLiteral("markers")));
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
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
        std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
            for (const CMElement* child : e->GetChildren()) {
                const QString p = path + QLatin1Char('/') + child->GetName();
                if (const auto* f = DynamicDowncast<CZoFunc>(child))
                    out[p] = f->GetValues();
                walk(child, p);
            }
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

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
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
    // target. Without measured losses the level-1 ETL is 10 lg(1 / E).
    for (int m = 1; m < m_project->GetModelCount(); ++m) {
        CHarloModelData* model = m_project->GetModel(m);
        CRevoManager manager(model->GetLink(), 0);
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
                EXPECT_NEAR(flanking->DataValue(b), 10.0 * std::log10(1.0 / e), 1e-6) << model->GetName().toStdString() << " "
                                                                                       << name << " band " << b;
            }
        }
        manager.QuitRevo();
    }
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
    EXPECT_EQ(outcome.message, CHarloDoc::kProcessFailed);
    EXPECT_LT(returned - *monitor.m_at, std::chrono::seconds(10));
    EXPECT_TRUE(RevoChildren().empty()) << "every model-program process has ended";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(revo), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << Join(Temporaries());
}

TEST_F(SampleProjectTest, AKilledModelProgramFailsTheRunNamingItsModelAndLosesNothing)
{
    const CEtlCalcOutcome first = Calculate(kHarloKindAcoustic, 2, 0);
    ASSERT_TRUE(first.ok) << Join(first.failures);
    const auto complete = Functions();
    std::atomic<bool> done{false};
    std::atomic<pid_t> killed{0};
    std::thread killer([&] {
        // The first item process that shows up after the target SPLs.
        while (!done.load()) {
            const std::vector<pid_t> children = RevoChildren();
            if (!children.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(children.front(), SIGKILL);
                killed = children.front();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const CEtlCalcOutcome outcome = Calculate(kHarloKindAcoustic, 2, 0, true);
    done = true;
    killer.join();
    ASSERT_NE(killed.load(), 0);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.cancelled);
    ASSERT_FALSE(outcome.failures.isEmpty());
    EXPECT_TRUE(outcome.failures.first().startsWith(QStringLiteral("Model ["))) << Join(outcome.failures);
    EXPECT_TRUE(RevoChildren().empty());
    // What the failed run did not finish kept its earlier results; what it finished is the same.
    const auto after = Functions();
    ASSERT_EQ(after.size(), complete.size());
    for (const auto& [path, values] : complete) {
        ASSERT_TRUE(after.count(path)) << path.toStdString();
        for (size_t b = 0; b < values.size(); ++b)
            EXPECT_NEAR(after.at(path)[b], values[b], 1e-9 * (1.0 + std::abs(values[b]))) << path.toStdString();
    }
}
