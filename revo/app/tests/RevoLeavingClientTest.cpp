// A client that leaves while its own long call runs (a script stopped with Ctrl-C, a killed design
// program): the call ends as it would have, and only then do the client's references go, with
// the documents and the server when it was the client that started the server. Every other client
// keeps its server and its objects. Two real clients of a real server, the call held at its first
// step so that the client leaves while it surely runs.
#include "RevoBusClients.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace RevoBusClients;

const QString kLeaverBusy = QStringLiteral("The model program is busy with a long operation.");

class RevoLeavingClientTest : public SeaRevoServer::Fixture {
protected:
    void SetUp() override
    {
        SeaRevoServer::Fixture::SetUp();
        m_document = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(m_document));
        m_holdDir = m_dir.filePath(QStringLiteral("hold"));
        ASSERT_TRUE(QDir().mkpath(m_holdDir));
    }

    /// Starts the server for `creator`, which opens the sample document in it; its document's path.
    QString StartFor(Client& creator)
    {
        EXPECT_TRUE(creator.IsConnected());
        QString error;
        if (!m_server.Start(QStringLiteral(REVO_PROGRAM), creator, m_holdDir, {}, &error)) {
            ADD_FAILURE() << qPrintable(error);
            return QString();
        }
        const QString app = QStringLiteral("/Application");
        EXPECT_TRUE(creator.Call(m_server.Service(), app, QStringLiteral("OpenProjectFile"), DISPATCH_METHOD, {m_document}).toBool());
        return creator.Call(m_server.Service(), app, QStringLiteral("ProjectFile"), DISPATCH_PROPERTYGET).toString();
    }

    /// `client` calls UpdateASEAData on its object at `path` without waiting for the answer, as a
    /// program does that is killed while it waits; true once the call stands held.
    bool StartHeldUpdate(Client& client, const QString& path, const QVariantList& args)
    {
        Hold hold(m_holdDir);
        return hold.Arm() && client.Send(m_server.Service(), path, QStringLiteral("UpdateASEAData"), DISPATCH_METHOD, args)
               && hold.WaitHeld(300000);
    }

    /// Lets the held call go on.
    void Go() { ASSERT_TRUE(Hold(m_holdDir).Go()); }

    QString m_document;
    QString m_holdDir;
    Server m_server;
};

TEST_F(RevoLeavingClientTest, TheCreatorLeavingDuringItsUpdateEndsTheServerOnlyAfterTheUpdate)
{
    Client creator(QStringLiteral("leaving-creator"));
    const QString doc = StartFor(creator);
    ASSERT_FALSE(doc.isEmpty());
    const QString service = m_server.Service();

    // A second client reads from the same server meanwhile.
    Client reader(QStringLiteral("leaving-reader"));
    CDispatch readerApp = reader.Object(service, QStringLiteral("/Application"));
    CDispatch readerDoc = readerApp.GetDispatch(QStringLiteral("ProjectFile"));
    const long models = readerDoc.GetLong(QStringLiteral("ModelProjectCount"));
    ASSERT_GT(models, 0);

    ASSERT_TRUE(StartHeldUpdate(creator, doc, {0})) << "the update never reached its first step";
    ASSERT_TRUE(creator.Leave()) << "the bus still knows the creator";
    // Messages reach the server in the order the bus sent them: once the reader has its answer,
    // the server has heard that the creator left.
    EXPECT_EQ(readerDoc.GetLong(QStringLiteral("ModelProjectCount")), models);
    EXPECT_EQ(readerApp.CallLong(QStringLiteral("GetProcessID")), long(m_server.Process().Pid()));
    Go();

    // The update ends, then the documents close and the server ends by itself, cleanly: under the
    // sanitizers a use of freed memory would end it with a signal or a non-zero code.
    ASSERT_TRUE(m_server.Process().WaitForExit(600000)) << "the server did not end after its creator left";
    EXPECT_EQ(m_server.Process().ExitSignal(), 0);
    EXPECT_EQ(m_server.Process().ExitCode(), 0);
}

TEST_F(RevoLeavingClientTest, AnotherClientLeavingDuringItsUpdateLeavesTheServerToTheRest)
{
    Client creator(QStringLiteral("staying-creator"));
    const QString docPath = StartFor(creator);
    ASSERT_FALSE(docPath.isEmpty());
    const QString service = m_server.Service();
    CDispatch app = creator.Object(service, QStringLiteral("/Application"));
    CDispatch doc = creator.Object(service, docPath);

    // The leaving client holds the only object of the base model project, on which its update runs.
    Client leaver(QStringLiteral("leaving-client"));
    const QString leaverDoc =
        leaver.Call(service, QStringLiteral("/Application"), QStringLiteral("ProjectFile"), DISPATCH_PROPERTYGET).toString();
    const QString leaverModel = leaver.Call(service, leaverDoc, QStringLiteral("ModelProject"), DISPATCH_PROPERTYGET, {0}).toString();
    ASSERT_FALSE(leaverModel.isEmpty());
    const QString name = leaver.Call(service, leaverModel, QStringLiteral("Name"), DISPATCH_PROPERTYGET).toString();
    CDispParams first(1);
    first.SetLong(0, 0);

    ASSERT_TRUE(StartHeldUpdate(leaver, leaverModel, {})) << "the update never reached its first step";
    ASSERT_TRUE(leaver.Leave()) << "the bus still knows the leaving client";
    const long models = doc.GetLong(QStringLiteral("ModelProjectCount"));
    Go();

    // The update ends as it would have alone; the creator's server and objects stay.
    const QString copy = m_dir.filePath(QStringLiteral("after.revo"));
    CDispParams saveAs(1);
    saveAs.SetString(0, copy);
    int code = 0;
    QString text;
    ASSERT_TRUE(WaitFor(
        [&] {
            code = RaisedCode([&] { doc.CallBool(QStringLiteral("SaveAs"), &saveAs); }, &text);
            return !(code == 1 && text == kLeaverBusy);
        },
        600000))
        << "the update never ended";
    EXPECT_EQ(code, 0) << qPrintable(text);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelProjectCount")), models);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
    EXPECT_EQ(model.GetString(QStringLiteral("Name")), name);
    EXPECT_TRUE(m_server.Process().IsRunning());

    model.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    ASSERT_TRUE(m_server.Process().WaitForExit(120000));
    EXPECT_EQ(m_server.Process().ExitSignal(), 0);
    EXPECT_EQ(m_server.Process().ExitCode(), 0);
}

} // namespace
