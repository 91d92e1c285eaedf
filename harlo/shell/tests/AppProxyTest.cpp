// The application's automation object in the process: opening, closing and saving project files,
// the "no window" answers of a program without windows, and the running-object place of the
// Fennic sibling, taken only when it is free.
#include "HarloShellTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloDocAuto.h"

#include "automation/CAutoServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace {

class AppProxyTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        HarloShellTest::SetUp();
        m_app.RegisterTemplates();
    }
    CHarloApp m_app;
    CAppProxy m_proxy{&m_app};
};

TEST_F(AppProxyTest, OpensClosesAndSavesProjectFiles)
{
    EXPECT_EQ(m_proxy.ProjectFile(), nullptr);
    EXPECT_FALSE(m_proxy.OpenProjectFile(Path(QStringLiteral("missing.hlo"))));
    EXPECT_FALSE(m_proxy.OpenProjectFile(QString()));
    EXPECT_TRUE(m_ui.messages.isEmpty()) << "a missing file is answered without a message";

    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_proxy.OpenProjectFile(path));
    CHarloDocAuto* doc = m_proxy.ProjectFile();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ModelDataCount(), 2);
    EXPECT_EQ(QFileInfo(m_proxy.GetProjectFilePath()), QFileInfo(path));

    const QString copy = Path(QStringLiteral("copy.hlo"));
    ASSERT_TRUE(m_proxy.SaveAs(copy));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(m_proxy.GetProjectFilePath(), copy);
    EXPECT_EQ(m_app.GetRecentFiles().value(0), copy);

    // A file that is not a project leaves no project open and says why.
    const QString junk = Path(QStringLiteral("junk.hlo"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    EXPECT_FALSE(m_proxy.OpenProjectFile(junk));
    EXPECT_EQ(m_ui.messages.size(), 1);

    m_proxy.CloseProjectFile();
    EXPECT_EQ(m_proxy.ProjectFile(), nullptr);
    EXPECT_FALSE(m_proxy.Save());
}

TEST_F(AppProxyTest, WithoutAWindowTheWindowMembersAnswerNothing)
{
    EXPECT_FALSE(m_proxy.IsVisible());
    EXPECT_EQ(m_proxy.GetHwnd(), 0);
    EXPECT_EQ(m_proxy.GetClientHWnd(), 0);
    m_proxy.SetClientHWnd(42);
    EXPECT_EQ(m_proxy.GetClientHWnd(), 0);
    m_proxy.SetVisible(true);
    EXPECT_FALSE(m_proxy.IsVisible());
    EXPECT_GT(m_proxy.GetProcessID(), 0);
    EXPECT_FALSE(PostExitNotice(16));
}

TEST_F(AppProxyTest, TheFennicPlaceIsTakenOnlyWhenFree)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run the tests under dbus-run-session";
    CAutoServer server;
    ASSERT_TRUE(server.Start(CAppProxy::kClassName, &m_proxy));
    const QString name = AutoWire::ActiveName(CAppProxy::kFennicClassName);

    // A running Fennic sibling holds the place: the design program stays out of it.
    QDBusConnection fennic = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fennic"));
    ASSERT_TRUE(fennic.registerService(name));
    EXPECT_FALSE(RegisterAppProxy(&m_proxy));
    EXPECT_FALSE(m_proxy.IsRegistered());
    EXPECT_TRUE(RevokeAppProxy(&m_proxy)) << "nothing to give up";
    fennic.unregisterService(name);
    QDBusConnection::disconnectFromBus(QStringLiteral("fennic"));

    ASSERT_TRUE(RegisterAppProxy(&m_proxy));
    EXPECT_EQ(bus.interface()->serviceOwner(name).value(), bus.baseService());
    EXPECT_TRUE(RevokeAppProxy(&m_proxy));
    EXPECT_FALSE(bus.interface()->isServiceRegistered(name).value());
}

} // namespace
