// calc-etls on a copy of the sample design project, with real model-program processes. What it
// saves is read back from the files: interrupted while it calculates its second kind it keeps the
// first kind's results saved, and says so and what it skipped; interrupted in the TL/IL/absorption
// analysis it keeps and saves what its last line says; a workbook it cannot write is said once,
// file and cause, after the calculated project was saved.
#include "SeaAnalysisResults.h"
#include "SeaTestPaths.h"
#include "SeaFileBytes.h"
#include "SeaFullDisk.h"
#include "SeaReadOnlyFolder.h"

#include "etl/CEtlCalcCommand.h"

#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_calc_etls_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

/// How a run of calc-etls ended.
struct CalcRun {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray out, err;
    bool interrupted = false;
};

class CalcEtlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
    }

    QString Hlo() const { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    QString Revo() const { return m_dir.filePath(QStringLiteral("sample-car.revo")); }
    /// Work copies and temporaries of our naming in the project folder.
    QStringList Temporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*.~*.tmp")}, QDir::Files | QDir::Hidden);
    }
    /// The project in the copy's file, its models on the project's target and source (whose
    /// results the file holds).
    std::unique_ptr<CHarloProject> ReadProject() const
    {
        QString error;
        std::unique_ptr<CHarloProject> project = CHarloDoc::ReadProjectFile(Hlo(), &error);
        EXPECT_TRUE(project) << error.toStdString();
        for (int m = 0; project && m < project->GetModelCount(); ++m) {
            project->GetModel(m)->SetTargetCavity(project->GetTargetModel());
            project->GetModel(m)->SetSourceCavity(project->GetCurrentSource());
        }
        return project;
    }
    /// The copy calculates model 1's acoustic SYSTEM `system` alone (a short run); `prepare`
    /// may change that SYSTEM further before the file is written.
    void CalculateOnly(const QString& system,
                       const std::function<void(CHarloModelData&, CHarloSystem&)>& prepare = {})
    {
        std::unique_ptr<CHarloProject> project = ReadProject();
        ASSERT_TRUE(project);
        for (int m = 0; m < project->GetModelCount(); ++m)
            project->GetModel(m)->SetCalcCheck(m == 1);
        CHarloSystemGroup* group = project->GetModel(1)->GetSystemGroup(kHarloKindAcoustic);
        ASSERT_TRUE(group && group->FindSystem(system));
        for (int s = 0; s < group->GetSystemCount(); ++s)
            group->GetSystem(s)->SetEnabled(group->GetSystem(s)->GetName() == system ? 1 : 0);
        if (prepare)
            prepare(*project->GetModel(1), *group->FindSystem(system));
        ASSERT_EQ(CHarloDoc::WriteProjectFile(Hlo(), *project), QString());
    }
    /// Runs calc-etls on the copy; SIGINT (Ctrl-C) once its error stream shows `interruptAt`.
    CalcRun CalcEtls(const QStringList& options, const QByteArray& interruptAt = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        // The progress comes on the error stream: each of its lines wakes the wait below at
        // once, so that the interrupt lands on the step it names, not up to a second later.
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(CALC_ETLS_PROGRAM),
                      QStringList{Hlo(), QStringLiteral("--revo"), QStringLiteral(REVO_PROGRAM)} + options);
        CalcRun run;
        if (!process.waitForStarted()) {
            ADD_FAILURE() << "calc-etls did not start";
            return run;
        }
        while (process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            run.err += process.readAllStandardError();
            if (!interruptAt.isEmpty() && !run.interrupted && run.err.contains(interruptAt)) {
                ::kill(pid_t(process.processId()), SIGINT);
                run.interrupted = true;
            }
        }
        process.waitForFinished(600000);
        run.err += process.readAllStandardError();
        run.out = process.readAllStandardOutput();
        run.exitCode = process.exitCode();
        run.exitStatus = process.exitStatus();
        return run;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Ctrl-C while the structural kind runs: the acoustic command had completed and saved its
// results, as the design program's would have; the structural command's Cancel leaves the
// files as that command found them. The last line says both, and the table and the workbook
// asked for are said to be skipped (no workbook file appears).
TEST_F(CalcEtlsTest, InterruptedDuringItsSecondKindItKeepsTheFirstKindSaved)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    const std::unique_ptr<CHarloProject> before = ReadProject();
    ASSERT_TRUE(before);
    const QByteArray revoBefore = SeaFileBytes::Read(Revo());
    const QString workbook = m_dir.filePath(QStringLiteral("levels.xlsx"));
    const CalcRun run = CalcEtls({QStringLiteral("--level"), QStringLiteral("2"), QStringLiteral("--table"),
                                  QStringLiteral("--workbook"), workbook},
                                 "calc-etls: structural ETLs");
    ASSERT_TRUE(run.interrupted) << run.err.toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QStringList last = QString::fromUtf8(run.err).split(QLatin1Char('\n')).filter(QStringLiteral(" items)"));
    ASSERT_EQ(last.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(last[0].startsWith(QStringLiteral("calc-etls: Process is complete. ("))) << last[0].toStdString();
    EXPECT_TRUE(last[1].startsWith(QStringLiteral("calc-etls: Process was cancelled. The structural ETLs are unchanged; "
                                                  "the acoustic ETLs calculated before are saved in the project. (")))
        << last[1].toStdString();
    EXPECT_FALSE(run.err.contains("The project is unchanged")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("calc-etls: --table is skipped: the run was cancelled\n")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("calc-etls: --workbook is skipped, the level-table workbook %1 is not "
                                                "written: the run was cancelled\n")
                                     .arg(workbook)
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(workbook));
    EXPECT_FALSE(run.out.contains("summary")) << "no table is printed";
    EXPECT_TRUE(run.out.contains(Hlo().toUtf8())) << "the saved project is named";

    const std::unique_ptr<CHarloProject> saved = ReadProject();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->GetModelCount(), before->GetModelCount());
    int acoustic = 0;
    for (int m = 1; m < saved->GetModelCount(); ++m) {
        const CHarloModelData* model = saved->GetModel(m);
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            const CHarloSystemGroup* group = model->GetSystemGroup(kind);
            const CHarloSystemGroup* old = before->GetModel(m)->GetSystemGroup(kind);
            ASSERT_TRUE(group && old);
            for (int s = 0; s < group->GetSystemCount(); ++s) {
                const CHarloSystem* system = group->GetSystem(s);
                SCOPED_TRACE(QStringLiteral("%1 / %2").arg(m).arg(system->GetName()).toStdString());
                if (kind == kHarloKindStructural) {
                    EXPECT_EQ(system->GetCalculatedLevel(), old->FindSystem(system->GetName())->GetCalculatedLevel());
                    continue;
                }
                const CRevoProject* link = model->GetLink();
                if (!system->IsEnabled() || !model->GetCalcCheck() || !link || link->GetInputPowerFileCount() == 0
                    || !model->IsSystemIndexOnTarget(s, kind))
                    continue;
                ++acoustic;
                EXPECT_EQ(system->GetCalculatedLevel(), 2);
                ASSERT_TRUE(system->GetSystemEtl(true));
                EXPECT_GT(system->GetSystemEtl(true)->GetDataCount(), 0);
            }
        }
    }
    EXPECT_GT(acoustic, 0);
    EXPECT_NE(SeaFileBytes::Read(Revo()), revoBefore) << "the acoustic target SPLs are saved with the project";
    EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(QLatin1Char(' ')).toStdString();
#endif
}

// Ctrl-C at the TL/IL/absorption step of level 5 (the design program's Cancel at the same step
// keeps the ETLs and saves them): the last line says what is kept and saved, and the file read
// back holds exactly that, the new ETLs at level 4 and the analysis results the SYSTEM had.
TEST_F(CalcEtlsTest, InterruptedInTheAnalysisItSavesWhatItsLastLineSays)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    // Results of an earlier analysis, which the SYSTEM whose analysis is stopped keeps.
    CalculateOnly(QStringLiteral("Dash"), [](CHarloModelData& model, CHarloSystem& dash) {
        auto* own = new CMirelData(dash.GetName(), 1, dash.GetOrAddMirelData());
        own->Init(model.GetFreqCount(), -307.0);
        for (int b = 0; b < model.GetFreqCount(); ++b)
            own->SetValue(b, 20.0 + 0.5 * b);
    });
    const std::unique_ptr<CHarloProject> before = ReadProject();
    ASSERT_TRUE(before);
    const auto resultsBefore = AnalysisResults(before->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash")));
    ASSERT_EQ(resultsBefore.size(), 1u);
    ASSERT_GT(resultsBefore.begin()->second.size(), 0u);
    const QByteArray hloBefore = SeaFileBytes::Read(Hlo()), revoBefore = SeaFileBytes::Read(Revo());

    const CalcRun run = CalcEtls({QStringLiteral("--acoustic"), QStringLiteral("--level"), QStringLiteral("5")},
                             "Calculating SYSTEM IL/Alpha [");
    ASSERT_TRUE(run.interrupted) << run.err.toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QString said = QString(CEtlCalcCommand::kAnalysisCancelled).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(run.err.contains(QStringLiteral("calc-etls: %1 (").arg(said).toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(Hlo().toUtf8())) << "the saved project is named";

    // "The ETLs calculated ... are kept and saved": the project and its model-program document.
    EXPECT_NE(SeaFileBytes::Read(Hlo()), hloBefore);
    EXPECT_NE(SeaFileBytes::Read(Revo()), revoBefore);
    EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(QLatin1Char(' ')).toStdString();
    const std::unique_ptr<CHarloProject> saved = ReadProject();
    ASSERT_TRUE(saved);
    const CHarloSystem* dash = saved->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash"));
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->GetCalculatedLevel(), 4) << "its ETLs are new, its analysis did not finish";
    for (bool flanking : {true, false}) {
        const CZoFunc* etl = dash->GetSystemEtl(flanking);
        ASSERT_TRUE(etl);
        ASSERT_GT(etl->GetDataCount(), 0);
        for (int b = 0; b < etl->GetDataCount(); ++b)
            EXPECT_GT(etl->GetValues()[size_t(b)], -300.0) << "band " << b;
    }
    EXPECT_TRUE(dash->GetPartsEtl(0)) << "level 4 splits its parts";
    // "... a SYSTEM whose analysis did not finish keeps the TL/IL/absorption results it had".
    EXPECT_EQ(AnalysisResults(dash), resultsBefore);
#endif
}

// A workbook that cannot be written (a read-only folder, a folder that does not exist, a full
// disk): the calculated project is saved first, then a line names the workbook and the cause,
// and calc-etls fails with no exception, no temporary beside the project or the workbook.
TEST_F(CalcEtlsTest, AWorkbookThatCannotBeWrittenIsSaidAfterTheProjectIsSaved)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    struct Case {
        const char* name;
        QString workbook;
        QStringList causes; ///< what the system may call it
        std::function<QStringList()> folder;
    };
    QTemporaryDir missing;
    ASSERT_TRUE(missing.isValid());
    std::vector<Case> cases = {{"a folder that does not exist", missing.filePath(QStringLiteral("typo/levels.xlsx")),
                                {QStringLiteral("No such file or directory")}, [&] {
                                    return QDir(missing.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                                }}};
    CReadOnlyFolder readOnly;
    if (readOnly.IsValid()) {
        readOnly.MakeReadOnly();
        cases.push_back({"a read-only folder", readOnly.Path(QStringLiteral("levels.xlsx")),
                         {QStringLiteral("Read-only file system"), QStringLiteral("Permission denied")},
                         [&] { return readOnly.Files(); }});
    } else {
        std::printf("The read-only folder is left out: %s\n", qPrintable(readOnly.WhyNot()));
    }
    // Without a tmpfs of its own the full disk is a size limit, which calc-etls would inherit for
    // its project too.
    CFullDiskFolder full;
    ASSERT_TRUE(full.IsValid());
    if (full.IsTmpfs()) {
        full.Fill();
        cases.push_back({"a full disk", full.Path(QStringLiteral("levels.xlsx")), {QStringLiteral("No space left on device")},
                         [&] { return full.Files(); }});
    } else {
        std::printf("The full disk is left out: no tmpfs can be mounted here (%s).\n", full.How().c_str());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"sample-car.hlo", "sample-car.revo"}) {
            QFile::remove(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        }
        CalculateOnly(QStringLiteral("Dash"));
        const QByteArray revoBefore = SeaFileBytes::Read(Revo());
        const QStringList folderBefore = c.folder();
        const CalcRun run = CalcEtls({QStringLiteral("--acoustic"), QStringLiteral("--level"), QStringLiteral("2"),
                                  QStringLiteral("--workbook"), c.workbook});
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Process is complete.")) << run.err.toStdString();
        // The file and the cause, in one line: one failure, one message.
        const QString err = QString::fromUtf8(run.err);
        const QStringList said = err.split(QLatin1Char('\n')).filter(c.workbook);
        EXPECT_EQ(said.size(), 1) << err.toStdString();
        const QString line = said.value(0);
        EXPECT_TRUE(line.contains(QStringLiteral("\"%1\"").arg(c.workbook))) << line.toStdString();
        EXPECT_TRUE(std::any_of(c.causes.begin(), c.causes.end(), [&](const QString& cause) { return line.contains(cause); }))
            << err.toStdString();
        EXPECT_TRUE(run.out.contains(Hlo().toUtf8())) << "the saved project is named";
        EXPECT_FALSE(run.out.contains(c.workbook.toUtf8())) << "no workbook is named as written";

        // The calculated project is in its file, with its model-program document.
        const std::unique_ptr<CHarloProject> saved = ReadProject();
        ASSERT_TRUE(saved);
        const CHarloSystem* dash = saved->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash"));
        ASSERT_TRUE(dash);
        EXPECT_EQ(dash->GetCalculatedLevel(), 2);
        ASSERT_TRUE(dash->GetSystemEtl(true));
        EXPECT_GT(dash->GetSystemEtl(true)->GetDataCount(), 0);
        EXPECT_NE(SeaFileBytes::Read(Revo()), revoBefore);
        EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(c.folder(), folderBefore) << "nothing is left where the workbook was to go";
    }
#endif
}

#ifdef REVO_PROGRAM
namespace {

/// calc-etls started in the background on `hlo`, its error stream going to `log`.
pid_t StartCalcEtls(const QString& hlo, const QString& home, const QString& log, const QStringList& options)
{
    QList<QByteArray> args = {QByteArray(CALC_ETLS_PROGRAM), QFile::encodeName(hlo), "--revo", QByteArray(REVO_PROGRAM)};
    for (const QString& option : options)
        args << option.toUtf8();
    const QByteArray cache = QFile::encodeName(home + QStringLiteral("/cache"));
    const QByteArray config = QFile::encodeName(home + QStringLiteral("/config"));
    const QByteArray logName = QFile::encodeName(log);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        const int fd = ::open(logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

/// Waits until `log` holds `text` (true) or `pid` ends (false).
bool WaitForLine(pid_t pid, const QString& log, const QByteArray& text)
{
    for (int i = 0; i < 6000; ++i) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        ::usleep(50000);
    }
    return false;
}

/// The exit status of `pid` within `seconds`; -1 (and the process killed) when it did not end.
int ExitStatusWithin(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(50000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace
#endif

// Two calc-etls on one project: the second refuses at once, naming the first, also while the
// first is stopped (Ctrl+Z, a debugger), and changes no file; the first, going on, completes.
TEST_F(CalcEtlsTest, ASecondRunOnTheSameProjectRefusesAtOnceNamingTheFirst)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    CalculateOnly(QStringLiteral("Dash"));
    QTemporaryDir logs;
    const QString firstLog = logs.filePath(QStringLiteral("first.txt"));
    const QStringList options = {QStringLiteral("--acoustic"), QStringLiteral("--level"), QStringLiteral("2")};
    const pid_t first = StartCalcEtls(Hlo(), m_dir.path(), firstLog, options);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForLine(first, firstLog, "calc-etls: acoustic ETLs")) << SeaFileBytes::Read(firstLog).toStdString();
    ::kill(first, SIGSTOP);
    const QByteArray hlo = SeaFileBytes::Read(Hlo()), revo = SeaFileBytes::Read(Revo());

    const CalcRun second = CalcEtls(options);
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(second.exitCode, 2) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("calc-etls (process id %1)").arg(first).toUtf8())) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("Process is")) << "it calculated nothing";
    EXPECT_EQ(SeaFileBytes::Read(Hlo()), hlo);
    EXPECT_EQ(SeaFileBytes::Read(Revo()), revo);

    ::kill(first, SIGCONT);
    EXPECT_EQ(ExitStatusWithin(first, 600), 0) << SeaFileBytes::Read(firstLog).toStdString();
    EXPECT_TRUE(SeaFileBytes::Read(firstLog).contains("Process is complete."));
    EXPECT_EQ(ReadProject()->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral(".sample-car.hlo.lock")))) << "the hold goes with the run";
#endif
}

// The workbook is written after the calculated project is in its files: stopped the moment the
// workbook's first file appears, calc-etls has the project and its model-program document
// committed already.
TEST_F(CalcEtlsTest, TheProjectIsCommittedBeforeTheWorkbookIsWritten)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    CalculateOnly(QStringLiteral("Dash"));
    const QByteArray revoBefore = SeaFileBytes::Read(Revo());
    QTemporaryDir out, logs;
    const QString workbook = out.filePath(QStringLiteral("levels.xlsx"));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(out.path()).constData(), IN_CREATE), 0);
    const QString log = logs.filePath(QStringLiteral("run.txt"));
    const pid_t run = StartCalcEtls(Hlo(), m_dir.path(), log,
                                    {QStringLiteral("--acoustic"), QStringLiteral("--level"), QStringLiteral("2"),
                                     QStringLiteral("--workbook"), workbook});
    ASSERT_GT(run, 0);
    pollfd fd{watch, POLLIN, 0};
    ASSERT_EQ(::poll(&fd, 1, 600000), 1) << "no file of the workbook appeared: " << SeaFileBytes::Read(log).toStdString();
    ::kill(run, SIGSTOP);
    const std::unique_ptr<CHarloProject> atWorkbook = ReadProject();
    const QByteArray revoAtWorkbook = SeaFileBytes::Read(Revo());
    ::kill(run, SIGCONT);
    ::close(watch);
    ASSERT_TRUE(atWorkbook);
    EXPECT_EQ(atWorkbook->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash"))->GetCalculatedLevel(), 2);
    EXPECT_NE(revoAtWorkbook, revoBefore);
    EXPECT_EQ(ExitStatusWithin(run, 600), 0) << SeaFileBytes::Read(log).toStdString();
    EXPECT_TRUE(QFileInfo::exists(workbook));
#endif
}
