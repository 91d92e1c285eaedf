// The application's automation object in the process: opening, closing and saving project files,
// the "no window" answers of a program without windows, and the running-object place of the
// Fennic sibling, taken only when it is free.
#include "HarloShellTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/HarloCommandIds.h"
#include "shell/IHarloDialogs.h"
#include "shell/CHarloDocAuto.h"
#include "shell/HarloAutoErrors.h"

#include "automation/COleException.h"
#include "automation/CProjectManager.h"
#include "core/CHarloSystem.h"

#include "automation/CAutoServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Gives each test a fresh application with its templates registered and an automation object
// working on it.
class AppProxyTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        HarloShellTest::SetUp();
        m_app.RegisterTemplates();
    }
    CHarloApp m_app;
    // Holds a pointer to m_app, so it is declared after it: members are built in this order and
    // destroyed in reverse, and the proxy never outlives the application.
    CAppProxy m_proxy{&m_app};
};

TEST_F(AppProxyTest, OpensClosesAndSavesProjectFiles)
{
    EXPECT_EQ(m_proxy.ProjectFile(), nullptr);
    // A missing or empty path is answered with false, unlike a damaged file or a relative path,
    // which raise a dispatch exception in the tests below.
    EXPECT_FALSE(m_proxy.OpenProjectFile(Path(QStringLiteral("missing.hlo"))));
    EXPECT_FALSE(m_proxy.OpenProjectFile(QString()));
    EXPECT_TRUE(m_ui.messages.isEmpty()) << "a missing file is answered without a message";

    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_proxy.OpenProjectFile(path));
    CHarloDocAuto* doc = m_proxy.ProjectFile();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ModelDataCount(), 2);
    // Comparing QFileInfo objects asks whether both name the same file, so a different spelling of
    // the path does not fail the test.
    EXPECT_EQ(QFileInfo(m_proxy.GetProjectFilePath()), QFileInfo(path));

    const QString copy = Path(QStringLiteral("copy.hlo"));
    ASSERT_TRUE(m_proxy.SaveAs(copy));
    EXPECT_TRUE(QFileInfo::exists(copy));
    // SaveAs moves the project to the new file: the copy becomes the current path and the newest
    // recent entry.
    EXPECT_EQ(m_proxy.GetProjectFilePath(), copy);
    EXPECT_EQ(m_app.GetRecentFiles().value(0), copy);

    m_proxy.CloseProjectFile();
    EXPECT_EQ(m_proxy.ProjectFile(), nullptr);
    EXPECT_FALSE(m_proxy.Save());
}

TEST_F(AppProxyTest, ARefusedFileLeavesTheOpenProjectAsItWasAndTellsTheClientWhy)
{
    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_proxy.OpenProjectFile(path));
    const CHarloDocAuto* before = m_proxy.ProjectFile();

    QByteArray whole;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes of a good project are kept so that the second case can be cut from them.
        whole = f.readAll();
    }
    const struct {
        const char* label;
        // The first case is wrong from its first byte. The second starts like a real project and
        // ends halfway, so the damage shows only while reading.
        QByteArray bytes;
    } cases[] = {{"not a project", "not a project"}, {"cut project", whole.left(whole.size() / 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString bad = Path(QStringLiteral("bad.hlo"));
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closed before the open, so that the buffered bytes are on disk when the proxy reads the
        // file.
        file.close();
        try {
            m_proxy.OpenProjectFile(bad);
            ADD_FAILURE() << "the damaged file was opened";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, HarloAutoErrors::kFileRefused);
            EXPECT_TRUE(e.m_strDescription.contains(bad)) << e.m_strDescription.toStdString();
        }
        // Checks that the client still gets the same automation object; the path and the model
        // count below show that the project behind it was not swapped or emptied.
        EXPECT_EQ(m_proxy.ProjectFile(), before);
        EXPECT_EQ(QFileInfo(m_proxy.GetProjectFilePath()), QFileInfo(path));
        EXPECT_EQ(m_proxy.ProjectFile()->ModelDataCount(), 2);
    }
    EXPECT_TRUE(m_ui.messages.isEmpty()) << "the reason goes to the client, not to a message box";
}

TEST_F(AppProxyTest, PathsFromClientsMustBeCompleteAndAbsolute)
{
    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_proxy.OpenProjectFile(path));
    // Run from the test's folder, a relative path would write beside the project.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // Wraps the four members that take a path in one signature. The lambdas drop the return
    // values, because a refusal has to arrive as an exception and not as false.
    const struct {
        const char* label;
        std::function<void(const QString&)> call;
    } members[] = {
        {"SaveAs", [&](const QString& p) { m_proxy.SaveAs(p); }},
        {"ProjectFilePath", [&](const QString& p) { m_proxy.SetProjectFilePath(p); }},
        {"OpenProjectFile", [&](const QString& p) { m_proxy.OpenProjectFile(p); }},
        {"project SaveAs", [&](const QString& p) { m_proxy.ProjectFile()->SaveAs(p); }},
    };
    for (const auto& m : members) {
        // The fourth path is the open project's bare name, which does exist in the current folder,
        // so being found does not make a relative path acceptable. The last is absolute but ends
        // in a slash and so names no file.
        for (const QString& relative : {QStringLiteral("relative.hlo"), QStringLiteral("42"), QStringLiteral("sub/x.hlo"),
                                        QFileInfo(path).fileName(), Path(QStringLiteral("folder/"))}) {
            SCOPED_TRACE(std::string(m.label) + " " + relative.toStdString());
            try {
                m.call(relative);
                ADD_FAILURE() << "accepted";
            } catch (const COleDispatchException& e) {
                EXPECT_EQ(e.m_wCode, HarloAutoErrors::kBadArgument);
            }
            EXPECT_EQ(QFileInfo(m_proxy.GetProjectFilePath()), QFileInfo(path));
        }
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(cwd);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("relative.hlo"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("42"))));
}

TEST_F(AppProxyTest, WithoutAWindowTheWindowMembersAnswerNothing)
{
    EXPECT_FALSE(m_proxy.IsVisible());
    EXPECT_EQ(m_proxy.GetHwnd(), 0);
    EXPECT_EQ(m_proxy.GetClientHWnd(), 0);
    // The value is dropped without an error: the getter still answers 0 afterwards.
    m_proxy.SetClientHWnd(42);
    EXPECT_EQ(m_proxy.GetClientHWnd(), 0);
    m_proxy.SetVisible(true);
    EXPECT_FALSE(m_proxy.IsVisible());
    // The process id needs no window, so it is the one member here with a real answer.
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
    // The second, named connection has its own unique name on the bus, so the bus sees a different
    // owner although both live in this process.
    ASSERT_TRUE(fennic.registerService(name));
    EXPECT_FALSE(RegisterAppProxy(&m_proxy));
    EXPECT_FALSE(m_proxy.IsRegistered());
    EXPECT_TRUE(RevokeAppProxy(&m_proxy)) << "nothing to give up";
    // The name is given up explicitly, because disconnectFromBus only forgets the named connection
    // while the local variable still refers to it.
    fennic.unregisterService(name);
    QDBusConnection::disconnectFromBus(QStringLiteral("fennic"));

    ASSERT_TRUE(RegisterAppProxy(&m_proxy));
    // baseService() is the unique name of this process's session connection, so equality proves
    // that the place is held by us and not merely taken.
    EXPECT_EQ(bus.interface()->serviceOwner(name).value(), bus.baseService());
    EXPECT_TRUE(RevokeAppProxy(&m_proxy));
    EXPECT_FALSE(bus.interface()->isServiceRegistered(name).value());
}

/// The reference area dialog on hand; the project window's model 1 selected.
class RefAreaDialogs : public IHarloDialogs {
public:
    unsigned Available() const override { return unsigned(EHarloDialog::DefineRefArea); }
    bool AskSavePath(QString&) override { return false; }
    QString AskOpenPath() override { return {}; }
    void RunDefineRefAreaDialog(int model) override { shownFor = model; }
    // -1 stands for a dialog that was never shown; the test expects model 1.
    int shownFor = -1;
};

class ModelOneSelected : public IHarloCommandUi {
public:
    // Has to match the model whose level the test raises and the index expected in shownFor.
    int GetSelectedModel() override { return 1; }
};

TEST_F(AppProxyTest, WhileDefineRefAreaImportsThePartsNeitherMenuNorClientClosesTheProject)
{
    // The import pumps events in its progress window: a menu command or a client's call served
    // there must not free the project the import and the dialog after it read.
    RefAreaDialogs dialogs;
    m_app.SetDialogs(&dialogs);
    // The dialogs are a local of this test while m_app lives on into the teardown. The guard
    // clears the pointer even when an ASSERT returns early, and being declared after the dialogs
    // it is destroyed before them.
    struct Unset {
        CHarloApp& app;
        ~Unset() { app.SetDialogs(nullptr); }
    } unset{m_app};
    ModelOneSelected ui;
    CHarloCommandTarget commands(m_app, ui);
    std::unique_ptr<CHarloProject> project = MakePopulatedProject();
    // Raised before the project is written, since the proxy opens what is read back from the file.
    // DefineRefArea needs level 60 of the selected model.
    RaiseProgressLevel(project->GetModel(1), 60); // its parts selected
    ASSERT_TRUE(m_proxy.OpenProjectFile(WriteProject(*project)));
    ASSERT_TRUE(commands.IsEnabled(HarloCmd::DefineRefArea)) << commands.DisabledReason(HarloCmd::DefineRefArea).toStdString();

    QStringList loaded;
    // Starts as true, so the test also fails if the loader never runs.
    bool closeRan = true;
    int clientError = 0;
    // The replacement loader stands where the real import would pump events, and tries both ways
    // of closing from inside the running command. It returns true so that the command goes on to
    // its dialog.
    CProjectManager::PartsLoader previous =
        CProjectManager::SetPartsLoader([&](int, CHarloModelData&, CHarloSystem& system, int, bool) {
            loaded << system.GetName();
            closeRan = commands.Execute(HarloCmd::FileClose);
            try {
                m_proxy.CloseProjectFile();
            } catch (const COleDispatchException& e) {
                clientError = e.m_wCode;
            }
            return true;
        });
    EXPECT_TRUE(commands.Execute(HarloCmd::DefineRefArea));
    // The loader captures locals by reference, so the previous one is put back before they go out
    // of scope.
    CProjectManager::SetPartsLoader(previous);

    // One entry shows that the import ran once, for the one SYSTEM.
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Dash SYSTEM")});
    EXPECT_FALSE(closeRan) << "File > Close is refused while the import runs";
    EXPECT_EQ(clientError, HarloAutoErrors::kBusy) << "the client is told the program is busy";
    EXPECT_NE(m_proxy.ProjectFile(), nullptr) << "the project stays open";
    EXPECT_EQ(dialogs.shownFor, 1) << "the dialog opens on the imported model";
    EXPECT_FALSE(CHarloCommandTarget::IsBusy());
}

} // namespace
