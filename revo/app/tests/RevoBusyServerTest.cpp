// Two clients of one model-program server: while the first one's long update runs, the second
// one may read, but everything that would change, replace, close or save the document is refused
// at once with the busy error; the update ends as it would have alone and the server lives on.
#include "automation/CAutoThreadBus.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "ipc/CProgressMemory.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace {

const QString kClass = QStringLiteral("Revo.Application");
const QString kBusyText = QStringLiteral("The model program is busy with a long operation.");

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The first client, on a thread and a bus connection of its own: it starts the server, opens the
// document and runs the base model's update, which pumps events while it steps over the trims.
struct UpdatingClient {
    struct Ready {
        pid_t pid = 0;
        QString service;
        QString error;
    };
    std::promise<Ready> ready;
    std::promise<void> finish;
    std::atomic<bool> updating{false};
    std::atomic<bool> updated{false};
    QString updateError;

    void Run(const QString& document)
    {
        // The server inherits this thread's single core, so its update runs on one worker and
        // stays long enough for every change below on any machine.
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                    break;
                }
            }
        }
        CAutoThreadBus bus;
        Ready r;
        CDispatch app;
        if (!bus.IsConnected() || !app.CreateDispatch(kClass, &r.error)) {
            r.error = QStringLiteral("the first client has no server: ") + r.error;
            ready.set_value(r);
            return;
        }
        r.pid = app.ServerProcessId();
        r.service = app.ServiceName();
        CDispatch model;
        try {
            CDispParams open(1);
            open.SetString(0, document);
            if (!app.CallBool(QStringLiteral("OpenProjectFile"), &open))
                r.error = QStringLiteral("the sample document did not open");
            app.CallBool(QStringLiteral("CreateProgressFileMapping"));
            CDispParams first(1);
            first.SetLong(0, 0);
            model = app.GetDispatch(QStringLiteral("ProjectFile")).GetDispatch(QStringLiteral("ModelProject"), &first);
        } catch (const COleException& e) {
            r.error = e.m_strText;
        }
        const bool go = r.error.isEmpty();
        ready.set_value(r);
        if (go) {
            updating = true;
            try {
                model.InvokeMethodByName(QStringLiteral("UpdateASEAData"));
            } catch (const COleDispatchException& e) {
                updateError = e.m_strDescription;
            } catch (const COleException& e) {
                updateError = e.m_strText;
            }
            updating = false;
            updated = true;
        }
        finish.get_future().wait();
        model.ReleaseDispatch();
        if (go)
            app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    }
};

using RevoBusyServerTest = SeaRevoServer::Fixture;

TEST_F(RevoBusyServerTest, ChangesWaitForALongUpdateWhileReadsAnswer)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    const QString copy = m_dir.filePath(QStringLiteral("half.revo"));
    enum Target { App, Doc, Model };
    struct Change {
        Target target;
        const char* member;
        bool put;
        std::function<void(CDispParams&)> args;
    };
    const std::vector<Change> changes = {
        {App, "CloseProjectFile", false, {}},
        {App, "OpenProjectFile", false, [&](CDispParams& p) { p.SetCount(1); p.SetString(0, document); }},
        {App, "NewDocument", false, {}},
        {App, "CloseWindows", false, {}},
        {Doc, "RemoveModelProject", false, [](CDispParams& p) { p.SetCount(1); p.SetLong(0, 0); }},
        {Doc, "UpdateASEAData", false, [](CDispParams& p) { p.SetCount(1); p.SetLong(0, 0); }},
        {Doc, "SaveAs", false, [&](CDispParams& p) { p.SetCount(1); p.SetString(0, copy); }},
        {Doc, "Save", false, {}},
        {Model, "UpdateASEAData", false, {}},
        {Model, "Name", true, [](CDispParams& p) { p.SetCount(1); p.SetString(0, QStringLiteral("Renamed")); }},
    };

    // The sample's update lasts a few seconds on a fast machine: when it ends before every change
    // was tried, a fresh server and document go on from the change that met the ended update.
    size_t next = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        SCOPED_TRACE(attempt);
        QFile::remove(document);
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(document));
        UpdatingClient a;
        std::future<UpdatingClient::Ready> readyLater = a.ready.get_future();
        std::thread thread([&] { a.Run(document); });
        struct Joiner {
            UpdatingClient& a;
            std::thread& t;
            ~Joiner()
            {
                try {
                    a.finish.set_value();
                } catch (const std::future_error&) {
                }
                if (t.joinable())
                    t.join();
            }
        } joiner{a, thread};
        const UpdatingClient::Ready ready = readyLater.get();
        ASSERT_TRUE(ready.error.isEmpty()) << qPrintable(ready.error);

        // The second client reaches the same server on the process's own connection.
        CDispatch app = CDispatch::Attach(QDBusConnection::sessionBus(), ready.service, QStringLiteral("/Application"), false);
        CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
        ASSERT_TRUE(doc.GetIDispatch());
        CDispParams first(1);
        first.SetLong(0, 0);
        CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
        const QString modelName = model.GetString(QStringLiteral("Name"));
        ASSERT_FALSE(modelName.isEmpty());
        const long modelCount = doc.GetLong(QStringLiteral("ModelProjectCount"));
        ASSERT_GT(modelCount, 0);

        // The update is under way once it has published a step.
        ASSERT_TRUE(WaitUntil(
            [&] {
                CProgressMemory::Values v{0, 0, 0};
                return a.updated || (a.updating && CProgressMemory::Read(ready.pid, &v) && v.position > 0);
            },
            120000))
            << "the update published no step";

        for (; next < changes.size() && !a.updated; ++next) {
            const Change& change = changes[next];
            SCOPED_TRACE(change.member);
            CDispatch* const targets[] = {&app, &doc, &model};
            CDispatch* object = targets[change.target];
            CDispParams params;
            if (change.args)
                change.args(params);
            const auto started = std::chrono::steady_clock::now();
            bool accepted = false, refusedBusy = false;
            QString failure;
            try {
                if (change.put)
                    object->PutPropertyByName(QString::fromLatin1(change.member), &params);
                else
                    object->InvokeMethodByName(QString::fromLatin1(change.member), &params);
                accepted = true;
            } catch (const COleDispatchException& e) {
                refusedBusy = e.m_wCode == 1 && e.m_strDescription == kBusyText;
                failure = e.m_strDescription;
            } catch (const COleException& e) {
                failure = QStringLiteral("the server failed: ") + e.m_strText;
            }
            // Only what met the running update counts; the rest is tried again on a fresh server.
            if (a.updated)
                break;
            EXPECT_FALSE(accepted) << "accepted while the update runs";
            EXPECT_TRUE(accepted || refusedBusy) << qPrintable(failure);
            if (!accepted && !refusedBusy)
                break;
            // Refused at once: not after the update.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
            // Reading members answer meanwhile, from the document as it is.
            EXPECT_EQ(doc.GetLong(QStringLiteral("ModelProjectCount")), modelCount);
            EXPECT_EQ(model.GetString(QStringLiteral("Name")), modelName);
        }
        if (HasFailure())
            return;
        if (next < changes.size())
            continue;
        EXPECT_FALSE(QFile::exists(copy));

        // The update ends as it would have alone; afterwards the same changes are served again.
        ASSERT_TRUE(WaitUntil([&] { return a.updated.load(); }, 600000)) << "the update never ended";
        EXPECT_TRUE(a.updateError.isEmpty()) << qPrintable(a.updateError);
        EXPECT_EQ(app.CallLong(QStringLiteral("GetProcessID")), long(ready.pid));
        CDispParams saveAs(1);
        saveAs.SetString(0, copy);
        EXPECT_TRUE(doc.CallBool(QStringLiteral("SaveAs"), &saveAs));
        EXPECT_TRUE(QFile::exists(copy));

        model.ReleaseDispatch();
        doc.ReleaseDispatch();
        app.ReleaseDispatch();
        a.finish.set_value();
        thread.join();
        EXPECT_TRUE(SeaRevoServer::ProcessGone(ready.pid));
        return;
    }
    FAIL() << "the update never lasted long enough to try change " << next;
}

} // namespace
