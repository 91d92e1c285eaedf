// calc-etls on a copy of the sample design project: interrupted while it calculates its second
// kind, it leaves the project file and the model-program document as they were, although the
// first kind had finished.
#include "SeaTestPaths.h"
#include "SeaFileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_calc_etls_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

TEST(CalcEtlsTest, InterruptedDuringItsSecondKindItLeavesTheFilesAsTheyWere)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "no model program in this build";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                dir.filePath(QLatin1String(name))))
            << name;
    const QString hlo = dir.filePath(QStringLiteral("sample-car.hlo"));
    const QString revo = dir.filePath(QStringLiteral("sample-car.revo"));
    const QByteArray hloBefore = SeaFileBytes::Read(hlo), revoBefore = SeaFileBytes::Read(revo);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    run.setProcessEnvironment(env);
    // The progress comes on the error stream: each of its lines wakes the wait below at once,
    // so that the interrupt lands while the second kind runs, not up to a second later.
    run.setReadChannel(QProcess::StandardError);
    run.start(QStringLiteral(CALC_ETLS_PROGRAM),
              {hlo, QStringLiteral("--level"), QStringLiteral("2"), QStringLiteral("--revo"), QStringLiteral(REVO_PROGRAM)});
    ASSERT_TRUE(run.waitForStarted());
    QByteArray log;
    bool interrupted = false;
    while (!interrupted && run.state() == QProcess::Running) {
        run.waitForReadyRead(1000);
        log += run.readAllStandardError();
        if (log.contains("calc-etls: structural ETLs")) {
            // The acoustic ETLs are done and committed to the project in memory.
            ASSERT_TRUE(log.contains("Process is complete.")) << log.toStdString();
            ::kill(pid_t(run.processId()), SIGTERM);
            interrupted = true;
        }
    }
    ASSERT_TRUE(run.waitForFinished(600000));
    log += run.readAllStandardError();
    ASSERT_TRUE(interrupted) << log.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 3) << log.toStdString();
    EXPECT_EQ(SeaFileBytes::Read(hlo), hloBefore);
    EXPECT_EQ(SeaFileBytes::Read(revo), revoBefore);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".*.~*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
#endif
}

} // namespace
