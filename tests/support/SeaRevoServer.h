// What the tests that start the real model program share: pointing "Revo.Application" at the built
// program, a copy of the sample document, and waiting for a process to end.
#pragma once

#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include <QDBusConnection>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace SeaRevoServer {

/// Creating "Revo.Application" starts `program`; the caller has set the settings root already.
inline ::testing::AssertionResult Use(const QString& program)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return ::testing::AssertionFailure() << "no session bus: run the tests under dbus-run-session";
    CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"), program);
    // A sanitizer build on a busy machine starts slowly.
    CDispatch::SetStartTimeout(60000);
    return ::testing::AssertionSuccess();
}

/// Copies the sample car's document of the source tree to `target`.
inline ::testing::AssertionResult CopySampleDocument(const QString& target)
{
    const QString sample = SeaSourceDir() + QStringLiteral("/examples/sample-car.revo");
    if (!QFile::copy(sample, target))
        return ::testing::AssertionFailure() << "cannot copy " << qPrintable(sample) << " to " << qPrintable(target);
    return ::testing::AssertionSuccess();
}

/// True once the process has ended and was reaped, waiting up to 30 s.
inline bool ProcessGone(long pid)
{
    for (int i = 0; i < 300; ++i) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

#ifdef REVO_PROGRAM
/// Tests that start the built model program: settings of their own in a temporary folder, which
/// the test may use for its files too.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path());
        ASSERT_TRUE(Use(QStringLiteral(REVO_PROGRAM)));
    }
    void TearDown() override { CSettingsStore::SetRootPath(QString()); }

    QTemporaryDir m_dir;
};
#endif

} // namespace SeaRevoServer
