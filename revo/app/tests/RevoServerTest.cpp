// The model program as a server process: a client creates "Revo.Application", which starts
// `revo --automation` as its child, and drives it over the session bus (CTest runs the tests
// under dbus-run-session).
#include "RevoTestDocument.h"

#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "ipc/CChildProcess.h"
#include "ipc/CProgressMemory.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <thread>

namespace {

const QString kServerClass = QStringLiteral("Revo.Application");

// Writes the input-power data set `name` of the base model of document `document` as a text file.
bool ExportInputPowers(const QString& document, const QString& name, const QString& path)
{
    CRevoApp app;
    CRevoDoc* doc = app.OpenDocumentFile(document);
    CHSEAProject* project = doc ? doc->GetProject().GetModelProject(0) : nullptr;
    CMElement* set = project ? project->FindGeneralData(name) : nullptr;
    return set && project->ExportDataFile(path, set, false) == 1;
}

bool ServerWaitUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ProcessGone(pid_t pid)
{
    // A child that ended but was not reaped yet shows as a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] == 'Z';
}

class RevoServerTest : public SeaRevoServer::Fixture {
protected:
    QString SampleDocument()
    {
        const QString path = m_dir.filePath(QStringLiteral("car.revo"));
        const QString error = RevoTestDocument::Write(path);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return path;
    }
};

TEST_F(RevoServerTest, OpenReadImportSaveAndFollowProgress)
{
    const QString document = SampleDocument();
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kServerClass, &error)) << qPrintable(error);
    const pid_t pid = app.ServerProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(app.CallLong(QStringLiteral("GetProcessID")), long(pid));

    CDispParams open(1);
    open.SetString(0, document);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_TRUE(doc.GetIDispatch());
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelProjectCount")), 1);
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
    EXPECT_EQ(model.GetString(QStringLiteral("Name")), QString::fromLatin1(CHSEAProject::kBaseModelName));

    // The progress memory starts at zero.
    EXPECT_TRUE(app.CallBool(QStringLiteral("CreateProgressFileMapping")));
    CProgressMemory::Values before{-1, -1, -1};
    ASSERT_TRUE(CProgressMemory::Read(pid, &before));
    EXPECT_EQ(before, (CProgressMemory::Values{0, 0, 0}));

    // A one-watt input power and the model's update publish their steps; the numbers only grow.
    CDispParams oneWatt(2);
    oneWatt.SetString(0, QStringLiteral("P1"));
    oneWatt.SetString(1, QStringLiteral("Nowhere"));
    EXPECT_TRUE(doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt).GetIDispatch());
    CDispParams update(2);
    update.SetLong(0, 0);
    try {
        doc.InvokeMethodByName(QStringLiteral("UpdateModelProject"), &update);
    } catch (const COleDispatchException& e) {
        ADD_FAILURE() << "the update failed: " << qPrintable(e.m_strDescription);
    }
    // The recalculation steps over the model's trim sets: the published range and position grow.
    CProgressMemory::Values after{-1, -1, -1};
    ASSERT_TRUE(CProgressMemory::Read(pid, &after));
    EXPECT_GE(after.low, before.low);
    EXPECT_GT(after.high, before.high);
    EXPECT_GT(after.position, before.position);

    // A one-watt set on a subsystem of the model, to be written out and read back below.
    CDispParams hood(2);
    hood.SetString(0, QStringLiteral("Hood"));
    hood.SetString(1, QStringLiteral("Hood-F"));
    EXPECT_TRUE(doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &hood).GetIDispatch());

    const QString saved = m_dir.filePath(QStringLiteral("saved.revo"));
    CDispParams saveAs(1);
    saveAs.SetString(0, saved);
    EXPECT_TRUE(doc.CallBool(QStringLiteral("SaveAs"), &saveAs));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(doc.CallBool(QStringLiteral("Save")));

    // Input powers read over the wire: the one-watt set written out here comes back under the
    // file's name; a missing file is refused with code 4 and adds nothing.
    const QString front = m_dir.filePath(QStringLiteral("front.txt"));
    CDispParams missing(1);
    missing.SetString(0, front);
    try {
        doc.CallString(QStringLiteral("ImportInputPowerFile"), &missing);
        ADD_FAILURE() << "a missing file was imported";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 4);
    }
    ASSERT_TRUE(ExportInputPowers(saved, QStringLiteral("Hood"), front));
    CDispParams import(1);
    import.SetString(0, front);
    try {
        EXPECT_EQ(doc.CallString(QStringLiteral("ImportInputPowerFile"), &import), QStringLiteral("front"));
        CDispParams byName(1);
        byName.SetString(0, QStringLiteral("front"));
        EXPECT_TRUE(doc.CallDispatch(QStringLiteral("GetInputPowerData"), &byName).GetIDispatch());
    } catch (const COleDispatchException& e) {
        ADD_FAILURE() << "the input powers were not read back: " << qPrintable(e.m_strDescription);
    }

    // Quit: the process ends.
    model.ReleaseDispatch();
    doc.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    EXPECT_TRUE(ServerWaitUntil([&] { return ProcessGone(pid); }));
}

// The server knows its version and stamps it into what it saves: a document it saved reopens with
// every edit, none undone by the repairs meant for files of older builds.
TEST_F(RevoServerTest, DocumentSavedByTheServerReopensWithItsEdits)
{
    const QString document = SampleDocument();
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kServerClass, &error)) << qPrintable(error);
    const QString version = app.GetString(QStringLiteral("Version"));
    EXPECT_TRUE(version.contains(QLatin1String(" build("))) << qPrintable(version);

    auto open = [&](const QString& path) {
        CDispParams file(1);
        file.SetString(0, path);
        EXPECT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &file)) << qPrintable(path);
        CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
        CDispParams first(1);
        first.SetLong(0, 0);
        return std::pair{doc, doc.GetDispatch(QStringLiteral("ModelProject"), &first).GetDispatch(QStringLiteral("ASEAData"))};
    };
    auto totalDlf = [](CDispatch& data, int band) {
        CDispParams at(2);
        at.SetString(0, QStringLiteral("Cabin front-"));
        at.SetLong(1, band);
        return data.CallDouble(QStringLiteral("GetTDlf"), &at);
    };

    auto [doc, data] = open(document);
    ASSERT_TRUE(data.GetIDispatch());
    const double before = totalDlf(data, 2);
    ASSERT_GT(before, 0.0);
    CDispParams set(3);
    set.SetString(0, QStringLiteral("Cabin front-"));
    set.SetLong(1, 2);
    set.SetDouble(2, 3.0 * before);
    data.InvokeMethodByName(QStringLiteral("SetTDlf"), &set);
    const QString saved = m_dir.filePath(QStringLiteral("edited.revo"));
    CDispParams saveAs(1);
    saveAs.SetString(0, saved);
    ASSERT_TRUE(doc.CallBool(QStringLiteral("SaveAs"), &saveAs));
    EXPECT_EQ(doc.GetString(QStringLiteral("AppVersion")), version);
    data.ReleaseDispatch();
    doc.ReleaseDispatch();

    auto [again, reopened] = open(saved);
    ASSERT_TRUE(reopened.GetIDispatch());
    EXPECT_DOUBLE_EQ(totalDlf(reopened, 2), 3.0 * before);
    EXPECT_EQ(again.GetString(QStringLiteral("AppVersion")), version);
    reopened.ReleaseDispatch();
    again.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
}

TEST_F(RevoServerTest, KilledServerIsAnErrorNotAZero)
{
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kServerClass, &error)) << qPrintable(error);
    const pid_t pid = app.ServerProcessId();
    ASSERT_GT(pid, 0);
    CDispatch doc = app.CallDispatch(QStringLiteral("NewDocument"));
    ASSERT_TRUE(doc.GetIDispatch());
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelProjectCount")), 0);

    // The server is stopped, so the call below is still waiting when the server is killed.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    bool failed = false;
    try {
        doc.GetLong(QStringLiteral("ModelProjectCount"));
    } catch (const COleException&) {
        failed = true;
    }
    killer.join();
    EXPECT_TRUE(failed);
    EXPECT_THROW(app.CallLong(QStringLiteral("GetProcessID")), COleException);
}

TEST_F(RevoServerTest, EachClientGetsItsOwnProcessThatEndsWithIt)
{
    CDispatch first;
    QString error;
    ASSERT_TRUE(first.CreateDispatch(kServerClass, &error)) << qPrintable(error);

    const pid_t firstPid = first.ServerProcessId();
    ASSERT_GT(firstPid, 0);
    EXPECT_EQ(first.CallLong(QStringLiteral("GetProcessID")), long(firstPid));
    EXPECT_TRUE(first.CallBool(QStringLiteral("CreateProgressFileMapping")));

#ifdef SEA_AUTOMATION_TESTSERVER
    // A second client in a process of its own starts its server, then dies without letting go.
    const QString pidFile = m_dir.filePath(QStringLiteral("second.pid"));
    const int rc = std::system(qPrintable(QStringLiteral("'%1' --act-as-client=%2 --settings-root='%3' --pid-file='%4'")
                                              .arg(QStringLiteral(SEA_AUTOMATION_TESTSERVER), kServerClass, m_dir.path(), pidFile)));
    ASSERT_EQ(rc, 0);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t secondPid = pid_t(f.readAll().toLongLong());
    ASSERT_GT(secondPid, 0);
    EXPECT_NE(secondPid, firstPid);
    EXPECT_TRUE(ServerWaitUntil([&] { return ProcessGone(secondPid); }));
#endif
    // The first client's process is untouched and keeps its own progress memory.
    EXPECT_EQ(first.CallLong(QStringLiteral("GetProcessID")), long(firstPid));
    CProgressMemory::Values v;
    EXPECT_TRUE(CProgressMemory::Read(firstPid, &v));

    first.InvokeMethodByName(QStringLiteral("CloseWindows"));
    EXPECT_TRUE(ServerWaitUntil([&] { return ProcessGone(firstPid); }));
}

TEST_F(RevoServerTest, AServerEndsWithoutLeavingMemoryBehind)
{
    // Its client is gone before it is up: the server registers everything and ends at once. In
    // the sanitizer build a leak at its end would make its exit code that of the leak checker.
    CChildProcess server;
    QString error;
    ASSERT_TRUE(server.Start(QStringLiteral(REVO_PROGRAM),
                             {QStringLiteral("--automation"), QStringLiteral("--automation-client=:1.999999")}, &error))
        << qPrintable(error);
    EXPECT_TRUE(server.WaitForExit(60000));
    EXPECT_EQ(server.ExitSignal(), 0);
    EXPECT_EQ(server.ExitCode(), 0);
}

TEST_F(RevoServerTest, ReleasingTheApplicationEndsTheServer)
{
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kServerClass, &error)) << qPrintable(error);
    const pid_t pid = app.ServerProcessId();
    CDispatch::SetQuitWait(60000); // the server must end by itself, not be ended by us
    app.ReleaseDispatch();
    EXPECT_TRUE(ServerWaitUntil([&] { return ProcessGone(pid); }));
    CDispatch::SetQuitWait(0);
}

} // namespace
