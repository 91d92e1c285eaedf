// How the model program starts: for an automation client it stays hidden, opens nothing, does
// not become the running object and loads no window, 3D toolkit or OpenGL library, not even with
// a document open; for a user it shows its main frame on the document named on the command line
// (here offscreen, saving an image of the window and ending).
#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const QString kStartupClass = QStringLiteral("Revo.Application");

TEST(RevoStartupModeTest, AutomationServerIsHiddenWithoutDocumentOrRunningObject)
{
    QTemporaryDir dir;
    CSettingsStore::SetRootPath(dir.path());
    ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
    {
        CDispatch app;
        QString error;
        ASSERT_TRUE(app.CreateDispatch(kStartupClass, &error)) << qPrintable(error);
        EXPECT_FALSE(app.GetBool(QStringLiteral("IsVisible")));
        EXPECT_EQ(app.GetDispatch(QStringLiteral("ProjectFile")).GetIDispatch(), nullptr);
        EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("com.vornhalworks.Revo.Application")));
        app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    }
    CSettingsStore::SetRootPath(QString());
}

TEST(RevoStartupModeTest, AutomationServerWithADocumentLoadsNoWindowOrDrawingLibrary)
{
    // Every calculation item starts a server: what it loads is paid at every start.
    QTemporaryDir dir;
    CSettingsStore::SetRootPath(dir.path());
    ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
    const QString document = dir.filePath(QStringLiteral("sample-car.revo"));
    ASSERT_TRUE(SeaRevoServer::CopySampleDocument(document));
    {
        CDispatch app;
        QString error;
        ASSERT_TRUE(app.CreateDispatch(kStartupClass, &error)) << qPrintable(error);
        CDispParams open = CDispParams::Texts({document});
        ASSERT_TRUE(app.InvokeMethodByName(QStringLiteral("OpenProjectFile"), VT_BOOL, &open).toBool());
        std::ifstream maps("/proc/" + std::to_string(app.ServerProcessId()) + "/maps");
        ASSERT_TRUE(maps.good());
        std::string line;
        int lines = 0;
        while (std::getline(maps, line)) {
            ++lines;
            for (const char* library : {"libCoin", "sea-opvex-coin", "libGL", "libOpenGL", "libX11", "libQt6Gui",
                                        "libQt6Widgets", "revo-windows", "libfontconfig"})
                EXPECT_EQ(line.find(library), std::string::npos) << line;
        }
        EXPECT_GT(lines, 0);
        app.InvokeMethodByName(QStringLiteral("CloseProjectFile"));
        app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    }
    CSettingsStore::SetRootPath(QString());
}

TEST(RevoStartupModeTest, UserStartShowsTheMainFrameOnTheGivenDocument)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("main-frame.png"));
    QProcess revo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    revo.setProcessEnvironment(env);
    revo.start(QStringLiteral(REVO_PROGRAM),
               {QStringLiteral(SEA_SOURCE_DIR_DEFAULT "/examples/sample-car.revo"), QStringLiteral("--screenshot=") + shot});
    ASSERT_TRUE(revo.waitForFinished(120000)) << "the program did not end";
    EXPECT_EQ(revo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(revo.exitCode(), 0) << revo.readAllStandardError().toStdString();
    QFile image(shot);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_TRUE(image.read(8).startsWith("\x89PNG"));
    EXPECT_GT(image.size(), 1000);
}

} // namespace

namespace {

// Asked for help, the program says how to start it and ends, whatever else the line holds.
TEST(RevoStartupModeTest, HelpPrintsTheUsage)
{
    QTemporaryDir dir;
    for (const QStringList& args : {QStringList{QStringLiteral("--help")},
                                    QStringList{QStringLiteral("--automation"), QStringLiteral("-h")}}) {
        QProcess revo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        revo.setProcessEnvironment(env);
        revo.start(QStringLiteral(REVO_PROGRAM), args);
        ASSERT_TRUE(revo.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(revo.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(revo.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: revo"))) << qPrintable(out);
        EXPECT_TRUE(out.contains(QStringLiteral("--automation"))) << qPrintable(out);
    }
}

} // namespace
