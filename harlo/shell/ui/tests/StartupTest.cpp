// An interactive start by its plan: a named project opens and no start dialog shows; without one
// no empty project is made and the start dialog shows; the version check runs only when it is
// switched on. The start dialog behaves as the File menu.
#include "HarloWinTestSupport.h"
#include "ModalTestSupport.h"

#include "ui/CDlgProjectFile.h"

#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloCommandIds.h"

#include "core/HarloLatestVersion.h"
#include "framework/ui/CSXButton.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

class StartupTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        m_app->SetStartDialogRunner([this] { ++startDialogs; });
        m_oldDownloader = SetVersionDownloader([this](const QString&, const QString&, const QString& mode, QString& line) {
            requests << mode;
            line = QStringLiteral("0B0");
            return true;
        });
    }
    void TearDown() override
    {
        SetVersionDownloader(m_oldDownloader);
        HarloWinTest::TearDown();
    }
    CHarloStartupPlan Plan(const QStringList& args)
    {
        CHarloStartupPlan plan = CHarloStartupPlan::Make(QStringList{QStringLiteral("harlo")} + args, GetAutoCheckLastVer(),
                                                         !CHarloUpdateCheck::Host().isEmpty());
        plan.checkSiblings = false; // no sibling is installed beside the tests
        return plan;
    }
    int startDialogs = 0;
    QStringList requests;
    HarloVersionDownloader m_oldDownloader;
};

TEST_F(StartupTest, ANamedProjectOpensWithoutTheStartDialog)
{
    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_app->Start(Plan({path})));
    ASSERT_NE(m_app->GetProjectDocument(), nullptr);
    EXPECT_EQ(m_app->GetProjectDocument()->GetPathName(), path);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(startDialogs, 0);
    EXPECT_FALSE(m_app->VersionCheckRan()) << "no update server is set";
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(m_app->GetRecentFiles().value(0), path);
}

TEST_F(StartupTest, AProjectNamedFromItsFolderKeepsItsFullPath)
{
    // As a shell starts it: "harlo car.hlo" in the project's folder. The model documents the
    // project links to are found beside its file only through the full path.
    const QString path = WriteProject(*MakePopulatedProject(), QStringLiteral("car.hlo"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const bool started = m_app->Start(Plan({QStringLiteral("car.hlo")}));
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    ASSERT_NE(m_app->GetProjectDocument(), nullptr);
    EXPECT_EQ(m_app->GetProjectDocument()->GetPathName(), path);
    EXPECT_EQ(m_app->GetHarloDoc()->GetPathName(), path);
}

TEST_F(StartupTest, WithoutAFileTheStartDialogShowsAndNoProjectIsMade)
{
    CSettingsStore(CSettingsStore::ProgramKey(CHarloApp::kRegistryKey, CHarloApp::kAppName))
        .WriteString(CHarloUpdateCheck::kHostSetting, QStringLiteral("vornhal.example"));
    ASSERT_TRUE(m_app->Start(Plan({})));
    EXPECT_EQ(startDialogs, 1);
    EXPECT_EQ(m_app->GetProjectDocument(), nullptr);
    EXPECT_TRUE(m_app->VersionCheckRan());
    EXPECT_EQ(requests, QStringList{QStringLiteral("AUTO")});
    EXPECT_TRUE(m_ui->messages.isEmpty()) << "an up-to-date program says nothing at start";
}

TEST_F(StartupTest, AFileThatCannotBeOpenedEndsTheStart)
{
    EXPECT_FALSE(m_app->Start(Plan({Path(QStringLiteral("missing.hlo"))})));
    EXPECT_EQ(m_app->GetProjectDocument(), nullptr);
}

TEST_F(StartupTest, AnAutomationStartHasNoWindowsToStart)
{
    EXPECT_FALSE(m_app->Start(Plan({QStringLiteral("--automation")})));
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(startDialogs, 0);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(m_app->GetOwnAppProxy(), nullptr);
}

// Settings that cannot be opened (a file stands where their folder belongs, which the superuser
// cannot get round either): a start by a user says so once, in a message box, and goes on with
// the defaults; Help > Auto Run Check Update says so again and changes nothing. Once the
// settings open again, the command turns the switch over.
TEST_F(StartupTest, SettingsThatCannotBeOpenedAreReportedAndKeepTheirDefaults)
{
    const QString blocker = Path(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CSettingsStore::SetRootPath(blocker);
    QStringList shown;
    ModalAnswer<QMessageBox> boxes([&](QMessageBox* box) {
        shown << box->text();
        box->accept();
    });
    const QString message = QStringLiteral("Error : Fail to Open the Registry File (Software\\Vornhal Works)");

    const QString path = WriteProject(*MakePopulatedProject());
    ASSERT_TRUE(m_app->Start(Plan({path})));
    ASSERT_NE(m_app->GetProjectDocument(), nullptr) << "the start went on";
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), message.toStdString());

    QAction* toggle = Frame().FindAction(HarloCmd::AutoCheckUpdate);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked()) << "the default: on";
    toggle->trigger();
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), (message + QLatin1Char('|') + message).toStdString());
    Frame().UpdateCommandUi();
    EXPECT_TRUE(toggle->isChecked()) << "nothing was written";

    // Settings that open again: the command turns the switch over, without a word.
    CSettingsStore::SetRootPath(Path(QStringLiteral("config")));
    for (const bool on : {false, true}) {
        toggle->trigger();
        Frame().UpdateCommandUi();
        EXPECT_EQ(toggle->isChecked(), on);
        EXPECT_EQ(GetAutoCheckLastVer(), on ? 1 : 0);
    }
    EXPECT_EQ(shown.size(), 2);
}

class StartDialogTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        m_good = WriteProject(*MakePopulatedProject(), QStringLiteral("good.hlo"));
        m_dialog = std::make_unique<CDlgProjectFile>(*m_app, Frame().Commands(), Frame());
    }
    std::unique_ptr<CDlgProjectFile> m_dialog;
    QString m_good;
};

TEST_F(StartDialogTest, AnEmptyHistoryOffersNothingToOpen)
{
    EXPECT_EQ(m_dialog->HistoryList()->topLevelItemCount(), 0);
    EXPECT_FALSE(m_dialog->HistoryButton()->isEnabled());
    m_dialog->show();
    m_dialog->HistoryList()->setFocus();
    QApplication::processEvents();
    QEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(m_dialog->HistoryList(), &focus);
    EXPECT_TRUE(m_dialog->HistoryButton()->isEnabled());
    m_dialog->HistoryButton()->click();
    EXPECT_EQ(m_dialog->result(), 0);
    EXPECT_TRUE(m_dialog->isVisible());
    // A new project is made through the model source dialogs, which this build has.
    EXPECT_TRUE(m_dialog->NewButton()->isEnabled());
    EXPECT_TRUE(m_dialog->NewButton()->toolTip().isEmpty());
}

TEST_F(StartDialogTest, AFileThatFailsToLoadKeepsTheDialogOpen)
{
    const QString junk = Path(QStringLiteral("junk.hlo"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk");
    file.close();
    QString chosen = junk;
    Frame().SetOpenFileAsker([&] { return chosen; });
    m_dialog->show();
    m_dialog->OnOpenFile();
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_ui->messages.size(), 1) << "the reader says why";
    chosen = m_good;
    m_dialog->OnOpenFile();
    EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));
    EXPECT_NE(m_app->GetProjectDocument(), nullptr);
}

TEST_F(StartDialogTest, TheHistoryOpensARecentFileAndDropsOneThatIsGone)
{
    const QString gone = Path(QStringLiteral("gone.hlo"));
    m_app->AddToRecentFileList(m_good);
    m_app->AddToRecentFileList(gone);
    m_dialog->FillHistory();
    QTreeWidget* list = m_dialog->HistoryList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("gone"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QDir::toNativeSeparators(m_dir.path()) + QDir::separator());

    m_dialog->show();
    list->setCurrentItem(list->topLevelItem(0));
    m_dialog->OnOpenFromHistory();
    EXPECT_TRUE(m_dialog->isVisible());
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    m_dialog->OnOpenFromHistory();
    EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));
    ASSERT_NE(m_app->GetProjectDocument(), nullptr);
    EXPECT_EQ(m_app->GetProjectDocument()->GetPathName(), m_good);
}

TEST_F(StartDialogTest, VersionShowsTheAboutBoxAndReturns)
{
    bool aboutSeen = false;
    {
        ModalAnswer<QDialog> close([&](QDialog* about) {
            aboutSeen = about->objectName() == QLatin1String("AboutDlg");
            about->close();
        });
        m_dialog->show();
        m_dialog->OnVersion();
    }
    EXPECT_TRUE(aboutSeen);
    EXPECT_TRUE(m_dialog->isVisible());
}

} // namespace
