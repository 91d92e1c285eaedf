// The TL/IL/absorption analysis stopped under its panels: a panel's model program killed while it
// opens the model, and Cancel before any panel starts or while a panel's program opens. Each run
// ends saying what happened (a failed SYSTEM with its reason), leaves the project as it was (its
// SYSTEM at level 4 with its former results), and leaves no process, no file in the project
// folder and none in TMPDIR. The model program is the sibling stand-in, held at the moment the
// test chooses.
#include "analyses/CMirelCalc.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "automation/CRevoWrapper.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"

#include "FakeSiblings.h"
#include "SeaChildProcesses.h"
#include "SeaTestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

/// The model program: up, hidden, and its project's open held (see the stand-in's "hold").
QByteArray MirelHeldRevoScript(const QString& hold)
{
    return QStringLiteral(R"({"objects": {
      "app": {"ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
              "OpenProjectFile": {"result": true, "hold": "%1", "set": {"app.ProjectFile": "@doc"}},
              "CloseWindows": {"quit": true}, "Quit": {"quit": true}},
      "doc": {"FilePathName": "sample-car.revo", "ModelProjectCount": 1}}})")
        .arg(hold)
        .toUtf8();
}

/// A progress window whose user presses Cancel once `when` holds (looked at every pump).
class MirelCancelSink : public IProgressSink {
public:
    MirelCancelSink(CProgressState& state, std::function<bool()> when) : m_state(state), m_when(std::move(when)) {}
    void ShowState(const CProgressState&) override {}
    void EnableCancel(bool) override {}
    void PumpMessages() override
    {
        if (!m_done && m_when && m_when()) {
            m_done = true;
            m_state.OnCancel();
        }
    }

private:
    CProgressState& m_state;
    std::function<bool()> m_when;
    bool m_done = false;
};

class MirelStopTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run the tests under dbus-run-session";
        ASSERT_TRUE(m_dir.isValid() && m_tmp.isValid() && m_hold.isValid());
        CDispatch::SetStartTimeout(60000);
        m_fakes.ServeClass(CRevoWrapper::kClassName);
        m_fakes.Script(CRevoWrapper::kClassName, MirelHeldRevoScript(HoldPath()));
        CAtomicFile::SetMarkerFolder(m_hold.filePath(QStringLiteral("markers")));
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8()); // the model programs inherit it

        // One SYSTEM of one model at level 4, asked for level 5, with results of an earlier run;
        // no post-processor project (its hole areas are not what is tested here).
        CHarloModelData* model = m_project->GetModel(1);
        for (int m = 0; m < m_project->GetModelCount(); ++m) {
            m_project->GetModel(m)->SetTargetCavity(m_project->GetTargetModel());
            m_project->GetModel(m)->SetSourceCavity(m_project->GetCurrentSource());
            m_project->GetModel(m)->SetCalcCheck(m == 1);
        }
        model->SetCalcLevelLimit(5);
        model->SetQuillProjectFile(QString());
        CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
        ASSERT_TRUE(group);
        for (int s = 0; s < group->GetSystemCount(); ++s)
            group->GetSystem(s)->SetCalculatedLevel(group->GetSystem(s)->GetName() == QLatin1String("Roof") ? 4 : 3);
        m_system = group->FindSystem(QStringLiteral("Roof"));
        ASSERT_TRUE(m_system);
        m_system->GetOrAddMirelData();
        m_projectBefore = ProjectBytes();
        m_filesBefore = Files();
    }
    void TearDown() override
    {
        Release();
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        m_project.reset();
        CAtomicFile::SetMarkerFolder(QString());
    }
    CHarloProject* GetProject() const override { return m_project.get(); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString& text) override { m_shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    QString HoldPath() const { return m_hold.filePath(QStringLiteral("open")); }
    bool Held() const { return CFakeHold{HoldPath()}.Held(); }
    pid_t HeldPid() const { return CFakeHold{HoldPath()}.HeldPid(); }
    void Release() const { CFakeHold{HoldPath()}.Release(); }
    QByteArray ProjectBytes() const
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(m_project.get());
        return bytes;
    }
    /// The project folder's files with their bytes, and what TMPDIR holds.
    QStringList Files() const
    {
        QStringList out;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(m_dir.filePath(name));
            out << name + QLatin1Char(' ') + (f.open(QIODevice::ReadOnly) ? QString::number(qHash(f.readAll())) : QString());
        }
        for (const QString& name : QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            out << QStringLiteral("TMPDIR/") + name;
        return out;
    }
    /// Every model program the run started has ended, and no child of this process is left.
    void ExpectNothingLeft() const
    {
        for (pid_t pid : m_fakes.Pids(CRevoWrapper::kClassName))
            EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
        EXPECT_TRUE(CFakeSiblings::WaitUntil([] { return LiveChildren(::getpid()).empty(); }))
            << LiveChildren(::getpid()).size() << " child processes left";
        EXPECT_EQ(ProjectBytes(), m_projectBefore) << "the project changed";
        EXPECT_EQ(m_system->GetCalculatedLevel(), 4);
        EXPECT_EQ(Files(), m_filesBefore);
    }
    CMirelCalc::Outcome Calculate(std::function<bool()> cancelWhen)
    {
        const ProgressSinkFactory previous = SetProgressSinkFactory([cancelWhen](CProgressState& state, QObject*) {
            return std::make_unique<MirelCancelSink>(state, cancelWhen);
        });
        CMirelCalc calc(m_project.get());
        calc.SetMaxThreads(1); // one panel after the other: the first one is held
        const CMirelCalc::Outcome outcome = calc.CalculateSystems();
        SetProgressSinkFactory(previous);
        return outcome;
    }

    CFakeSiblings m_fakes;
    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    QTemporaryDir m_hold;
    QByteArray m_oldTmp;
    std::unique_ptr<CHarloProject> m_project;
    CHarloSystem* m_system = nullptr;
    QByteArray m_projectBefore;
    QStringList m_filesBefore;
    QStringList m_shown;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

} // namespace

TEST_F(MirelStopTest, AKilledPanelProcessFailsItsSystemNamingPanelAndCause)
{
    std::thread killer([this] {
        // Never a pid of 0 or less: kill() would take the test's own process group.
        if (CFakeSiblings::WaitUntil([this] { return Held(); }, 120000) && HeldPid() > 0)
            ::kill(HeldPid(), SIGKILL);
    });
    const CMirelCalc::Outcome outcome = Calculate(nullptr);
    killer.join();
    ASSERT_TRUE(Held()) << "no panel's model program opened the model";
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.systems, 1);
    ASSERT_EQ(outcome.messages.size(), 1) << outcome.messages.join('|').toStdString();
    EXPECT_TRUE(outcome.messages[0].contains(QStringLiteral(": the model program ended during the calculation")))
        << outcome.messages[0].toStdString();
    // The failure says why, as a script that prints only the failures shows it.
    EXPECT_EQ(outcome.failures.join(QLatin1Char('|')).toStdString(),
              (m_project->GetModel(1)->GetName() + QStringLiteral(" / Roof: ") + outcome.messages[0]).toStdString());
    ExpectNothingLeft();
}

TEST_F(MirelStopTest, CancelBeforeAnyPanelOrWhileAPanelOpensEndsEveryProcess)
{
    const struct {
        const char* moment;
        std::function<bool()> when;
        bool started; ///< a model program was started
    } cases[] = {
        {"before any panel", [] { return true; }, false},
        {"while a panel opens the model", [this] { return Held(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        m_fakes.ClearLog(CRevoWrapper::kClassName);
        for (const char* suffix : {"", ".held", ".claim"})
            QFile::remove(HoldPath() + QLatin1String(suffix));
        const CMirelCalc::Outcome outcome = Calculate(c.when);
        Release();
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('|').toStdString();
        EXPECT_EQ(m_fakes.Starts(CRevoWrapper::kClassName) > 0, c.started);
        EXPECT_EQ(Held(), c.started);
        ExpectNothingLeft();
    }
}

// A model program that cannot start fails the analysis at its first panel, once, with the
// program's reason, naming every SYSTEM left uncalculated; no panel after it tries again.
TEST_F(MirelStopTest, AModelProgramThatCannotStartFailsTheAnalysisOnceSayingWhy)
{
    CHarloSystem* dash = m_project->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash"));
    ASSERT_TRUE(dash);
    dash->SetCalculatedLevel(4);
    const QString missing = m_dir.filePath(QStringLiteral("no-such-program"));
    CSettingsStore(CDispatch::kProgramsKey).WriteString(CRevoWrapper::kClassName, missing);
    const int wait = CRevoWrapper::ConnectRetryWait();
    CRevoWrapper::SetConnectRetryWait(0);
    const CMirelCalc::Outcome outcome = Calculate(nullptr);
    CRevoWrapper::SetConnectRetryWait(wait);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.systems, 1) << "the analysis goes on to no other SYSTEM";
    ASSERT_EQ(outcome.failures.size(), 1) << outcome.failures.join('|').toStdString();
    const QString model = m_project->GetModel(1)->GetName();
    EXPECT_TRUE(outcome.failures[0].startsWith(model + QStringLiteral(" / Dash, ") + model + QStringLiteral(" / Roof: ")))
        << outcome.failures[0].toStdString();
    EXPECT_TRUE(outcome.failures[0].contains(QStringLiteral("Failed to run Revo application. [") + missing + QLatin1Char(']')))
        << outcome.failures[0].toStdString();
    // One panel tried to start the program: one message.
    EXPECT_EQ(outcome.messages.size(), 1) << outcome.messages.join('|').toStdString();
    EXPECT_EQ(dash->GetCalculatedLevel(), 4);
    EXPECT_EQ(m_system->GetCalculatedLevel(), 4);
    EXPECT_TRUE(CFakeSiblings::WaitUntil([] { return LiveChildren(::getpid()).empty(); }));
}
