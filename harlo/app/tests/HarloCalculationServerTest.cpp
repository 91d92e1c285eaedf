// The ETL calculation as a script drives it: a client creates "Harlo2.Application", opens a copy
// of the sample design project, calculates the acoustic ETLs to level 2 with real model-program
// processes (found beside the design program) and reads the level-1 ETLs over the bus. The
// project saved by the calculation holds the same functions, and the engine run in this process
// on another copy gives the same values. While a calculation runs the server goes on answering
// other clients, and the work copy of the model document that a killed server leaves behind is
// gone after the next start.
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "automation/CProjectManager.h"
#include "core/CHarloDoc.h"
#include "etl/CEtlCalcCommand.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloDocAuto.h"
#include "shell/HarloAutoErrors.h"

#include "SeaTestPaths.h"
#include "SeaChildProcesses.h"
#include "SeaFileBytes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

namespace {

const QString kClass = QStringLiteral("Harlo2.Application");

class HarloCalculationServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run the tests under dbus-run-session";
        // The server's own settings start empty, so it takes the model program beside it.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("server-config")).toUtf8());
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("config")));
        CSettingsStore settings(CDispatch::kProgramsKey);
        settings.WriteString(kClass, QStringLiteral(HARLO_PROGRAM));
        settings.WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM));
        CDispatch::SetStartTimeout(60000);
        // The markers of unfinished copies stay in this test's own folder.
        m_oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toUtf8());
        CopySample(QString());
    }
    void TearDown() override
    {
        if (m_oldCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", m_oldCache);
        CSettingsStore::SetRootPath(QString());
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString ProjectPath() const { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    /// Copies the sample design project with its linked files into the folder `name`; its path.
    QString CopySample(const QString& name)
    {
        const QString folder = name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            EXPECT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(file),
                                    folder + QLatin1Char('/') + QLatin1String(file)))
                << file;
        return folder + QStringLiteral("/sample-car.hlo");
    }
    /// The level-1 ETL (with the flanking paths) of the SYSTEM "Windscreen" in every model, empty
    /// for a model without it.
    static std::vector<std::vector<double>> WindscreenEtls(const CHarloProject& project)
    {
        std::vector<std::vector<double>> out(static_cast<size_t>(project.GetModelCount()));
        for (int m = 0; m < project.GetModelCount(); ++m) {
            CHarloSystemGroup* group = project.GetModel(m)->GetSystemGroup(kHarloKindAcoustic);
            CHarloSystem* system = group ? group->FindSystem(QStringLiteral("Windscreen")) : nullptr;
            if (const CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr)
                out[size_t(m)] = etl->GetValues();
        }
        return out;
    }
    static QByteArray Read(const QString& path) { return SeaFileBytes::Read(path); }
    /// Files of the project folder that are temporaries or work copies of our naming.
    QStringList Temporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*.~*.tmp")}, QDir::Files | QDir::Hidden);
    }
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldCache;
};

/// Waits until `done` holds, at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

/// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    return LiveChildren(parent);
}

bool Alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

/// A second client: CalculateEtls on the document at `path` of `service`, over a connection of
/// its own, from a thread of its own (the call blocks until the calculation has ended).
class CalculatingClient {
public:
    CalculatingClient(const QString& service, const QString& path)
        : m_thread([this, service, path] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("calculating"));
            QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("com.vornhalworks.Automation"),
                                                               QStringLiteral("Invoke"));
            call << QStringLiteral("CalculateEtls") << 1 << QVariantList{QVariant(int(kHarloKindAcoustic)), QVariant(2)};
            m_reply = bus.call(call, QDBus::Block, 3600 * 1000);
            m_done = true;
        })
    {
    }
    ~CalculatingClient()
    {
        m_thread.join();
        QDBusConnection::disconnectFromBus(QStringLiteral("calculating"));
    }
    bool Done() const { return m_done.load(); }
    const QDBusMessage& Reply() const { return m_reply; }

private:
    QDBusMessage m_reply;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(HarloCalculationServerTest, ACalculationStartedByAScriptGivesTheModelProgramsLevelDifferences)
{
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kClass, &error)) << qPrintable(error);
    CDispParams open(1);
    open.SetString(0, ProjectPath());
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);

    // A kind the calculation does not have is refused before anything runs.
    CDispParams badKind = CDispParams::Longs({3});
    EXPECT_THROW(doc.CallBool(QStringLiteral("CalculateEtls"), &badKind), COleDispatchException);

    // Level 2 is where the level-1 ETLs are made.
    CDispParams acoustic = CDispParams::Longs({kHarloKindAcoustic, 2});
    const bool ok = doc.CallBool(QStringLiteral("CalculateEtls"), &acoustic);
    const QString result = doc.GetString(QStringLiteral("LastCalculationResult"));
    ASSERT_TRUE(ok) << qPrintable(result);
    EXPECT_EQ(result, CHarloDoc::kProcessComplete);

    const long models = doc.GetLong(QStringLiteral("ModelDataCount"));
    const long bands = doc.GetLong(QStringLiteral("FreqCount"));
    ASSERT_GT(bands, 0);
    std::vector<std::vector<double>> read(static_cast<size_t>(models));
    for (long m = 0; m < models; ++m) {
        CDispParams which(4);
        which.SetString(0, QStringLiteral("Windscreen"));
        which.SetLong(1, m);
        which.SetLong(2, kHarloKindAcoustic);
        which.SetBool(3, true);
        CDispatch etl = doc.CallDispatch(QStringLiteral("L1EtlFuncData"), &which);
        if (!etl.GetIDispatch())
            continue;
        const QVariant values = etl.CallVariant(QStringLiteral("GetValueArray"));
        for (const QVariant& v : values.toList())
            read[size_t(m)].push_back(v.toDouble());
        EXPECT_EQ(read[size_t(m)].size(), size_t(bands));
    }
    doc.ReleaseDispatch();
    app.ReleaseDispatch();

    // The saved project holds what the server gave.
    {
        CHarloDoc saved(nullptr);
        ASSERT_TRUE(saved.OnOpenDocument(ProjectPath()));
        ASSERT_EQ(saved.GetProject()->GetModelCount(), models);
        CProjectManager().SetTarget(saved.GetProject()->GetTargetModel()); // as the program's host does
        EXPECT_EQ(WindscreenEtls(*saved.GetProject()), read);
    }

    // The engine, run here on a fresh copy as its own tests run it, gives the same values.
    const QString engineCopy = CopySample(QStringLiteral("engine"));
    CHarloDoc fresh(nullptr);
    ASSERT_TRUE(fresh.OnOpenDocument(engineCopy));
    CProjectManager().SetTarget(fresh.GetProject()->GetTargetModel());
    CEtlCalcRequest request;
    request.kind = kHarloKindAcoustic;
    request.level = 2;
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.failures.join(QLatin1Char('\n')));
    const std::vector<std::vector<double>> engine = WindscreenEtls(*fresh.GetProject());
    ASSERT_EQ(engine.size(), read.size());
    int compared = 0;
    for (size_t m = 0; m < read.size(); ++m) {
        ASSERT_EQ(engine[m].size(), read[m].size()) << m;
        for (size_t b = 0; b < read[m].size(); ++b)
            EXPECT_NEAR(read[m][b], engine[m][b], 1e-9 * (1.0 + std::abs(engine[m][b]))) << m << " band " << b;
        compared += read[m].empty() ? 0 : 1;
    }
    EXPECT_GE(compared, 2) << "the base model and at least one modification";
}

TEST_F(HarloCalculationServerTest, WhileACalculationRunsOtherClientsAreAnsweredAndChangesAreRefused)
{
    const QByteArray revoBefore = Read(m_dir.filePath(QStringLiteral("sample-car.revo")));
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kClass, &error)) << qPrintable(error);
    CDispParams open(1);
    open.SetString(0, ProjectPath());
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);
    const long models = doc.GetLong(QStringLiteral("ModelDataCount"));
    // A server that does not answer fails these calls instead of holding them until it has ended
    // (minutes); the margin is for a loaded machine.
    doc.SetCallTimeout(60000);
    app.SetCallTimeout(60000);

    auto running = [&] { return doc.GetString(QStringLiteral("LastCalculationResult")).startsWith(CHarloDocAuto::kProcessRunning); };
    std::optional<CalculatingClient> other;
    other.emplace(doc.ServiceName(), doc.ObjectPath());
    ASSERT_TRUE(WaitFor(running, 120)) << "the calculation did not start";

    // Reading members answer from the project as it was.
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelDataCount")), models);
    EXPECT_GT(doc.GetLong(QStringLiteral("FreqCount")), 0);
    CDispParams one = CDispParams::Longs({1});
    EXPECT_FALSE(doc.CallString(QStringLiteral("ModelDataName"), &one).isEmpty());
    EXPECT_EQ(app.GetString(QStringLiteral("ProjectFilePath")), ProjectPath());

    // Members that would change the project, or start another calculation, are refused at once.
    CDispParams saveAs(1);
    saveAs.SetString(0, m_dir.filePath(QStringLiteral("elsewhere.hlo")));
    CDispParams again = CDispParams::Longs({kHarloKindAcoustic, 2});
    const struct {
        const char* member;
        CDispatch* object;
        CDispParams* params;
    } changing[] = {
        {"Save", &doc, nullptr},
        {"SaveAs", &doc, &saveAs},
        {"CalculateEtls", &doc, &again},
        {"CloseProjectFile", &app, nullptr},
        {"OpenProjectFile", &app, &open},
        {"NewDocument", &app, nullptr},
        {"Save", &app, nullptr},
    };
    for (const auto& c : changing) {
        const auto start = std::chrono::steady_clock::now();
        try {
            c.object->CallVariant(QString::fromLatin1(c.member), c.params);
            ADD_FAILURE() << c.member << " was accepted during the calculation";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, HarloAutoErrors::kBusy) << c.member << ": " << e.m_strDescription.toStdString();
        } catch (const COleException& e) {
            ADD_FAILURE() << c.member << ": " << e.m_strText.toStdString();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.member;
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("elsewhere.hlo"))));

    // The progress moves on until the calculation ends, and the server answers all the while.
    QStringList seen, stalls;
    while (!other->Done()) {
        const auto start = std::chrono::steady_clock::now();
        QString now;
        try {
            now = doc.GetString(QStringLiteral("LastCalculationResult"));
        } catch (const COleException& e) {
            now = e.m_strText;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(30))
            stalls << QStringLiteral("%1 s after [%2]: %3")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(waited).count())
                          .arg(seen.isEmpty() ? QString() : seen.last(), now);
        if (now.startsWith(CHarloDocAuto::kProcessRunning) && (seen.isEmpty() || seen.last() != now))
            seen << now;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(stalls.isEmpty()) << qPrintable(stalls.join(QStringLiteral("\n")));
    const QDBusMessage reply = other->Reply();
    other.reset();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_TRUE(reply.arguments().value(0).value<QDBusVariant>().variant().toBool());
    EXPECT_EQ(doc.GetString(QStringLiteral("LastCalculationResult")), CHarloDoc::kProcessComplete);
    EXPECT_GE(seen.size(), 2);
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("Calculating SYSTEM-Model ETLs")))
        << qPrintable(seen.join(QStringLiteral("\n---\n")));

    // The calls refused changed nothing; the model document took the calculation's results and no
    // work copy is left.
    EXPECT_EQ(doc.GetString(QStringLiteral("FilePathName")), ProjectPath());
    EXPECT_NE(Read(m_dir.filePath(QStringLiteral("sample-car.revo"))), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << qPrintable(Temporaries().join(QLatin1Char(' ')));
    doc.ReleaseDispatch();
    app.ReleaseDispatch();
}

TEST_F(HarloCalculationServerTest, TheWorkCopyOfAKilledServerIsRemovedByTheNextStart)
{
    const QString revo = m_dir.filePath(QStringLiteral("sample-car.revo"));
    const QByteArray revoBefore = Read(revo);
    const QByteArray hloBefore = Read(ProjectPath());
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kClass, &error)) << qPrintable(error);
    const pid_t server = pid_t(app.CallLong(QStringLiteral("GetProcessID")));
    CDispParams open(1);
    open.SetString(0, ProjectPath());
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);

    std::vector<pid_t> revos;
    {
        CalculatingClient other(doc.ServiceName(), doc.ObjectPath());
        // Killed while the target SPLs are calculated into the work copy; stopped first, so that
        // it starts no model program after its children are listed.
        ASSERT_TRUE(WaitFor([&] { return !Temporaries().isEmpty() && !ChildrenOf(server).empty(); }, 120));
        ASSERT_EQ(::kill(server, SIGSTOP), 0);
        revos = ChildrenOf(server);
        ASSERT_EQ(::kill(server, SIGKILL), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return !Alive(server); }, 30));
    // Its model programs end with their client; only then is the copy surely left alone.
    for (pid_t p : revos)
        EXPECT_TRUE(WaitFor([&] { return !Alive(p); }, 60)) << p;
    // A model program the server was starting when it was killed is a start after the writer's end
    // too, and may have removed the copy already; else the next start must.
    const bool left = !Temporaries().isEmpty();
    doc.ReleaseDispatch();
    app.ReleaseDispatch();

    CDispatch next;
    ASSERT_TRUE(next.CreateDispatch(kClass, &error)) << qPrintable(error);
    EXPECT_TRUE(Temporaries().isEmpty()) << (left ? "left by the killed server: " : "")
                                         << qPrintable(Temporaries().join(QLatin1Char(' ')));
    EXPECT_EQ(Read(revo), revoBefore);
    EXPECT_EQ(Read(ProjectPath()), hloBefore);
    next.ReleaseDispatch();
}

} // namespace
