// The post-processor's windows against its scripted stand-in: the worksheet dialog selects the
// checked worksheets and offers shell exclusion only when given the table; the subsystem dialog
// edits that table on OK only; the launcher never hands over on Enter, keeps open after a project
// that cannot be opened, hands a running server over on OK and ends it when it goes.
#include "exchange/ui/CDlgQuill2Worksheet.h"
#include "exchange/ui/CDlgQuillLauncher.h"

#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"

#include "FakeSiblings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class QuillDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fakes.Script(CQuillWrapper::kClassName, R"js({"objects": {
  "app": {"ProjectFile": null, "SetVisible": null, "IsVisible": false, "CloseWindows": {"quit": true},
          "OpenProjectFile": {"result": false, "byArgs": {"/data/car.qpj": true},
                              "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "/data/car.qpj", "WorksheetCount": 3,
              "WorksheetPartNo": {"byArgs": {"0": "101", "1": "102", "2": "103"}},
              "WorksheetPartName": {"byArgs": {"0": "Dash", "1": "Floor", "2": "Roof"}},
              "SubsystemCount": {"byArgs": {"1": 2}}, "SubsystemName": {"byArgs": {"1,0": "P1", "1,1": "P2"}}}}})js");
    }
    /// A running post-processor with its project open, as the launcher hands it over.
    void Start()
    {
        ASSERT_TRUE(m_server.Connect());
        ASSERT_TRUE(m_server.OpenProjectFile(QStringLiteral("/data/car.qpj")));
    }
    static void Check(QTreeWidget* list, int row, bool on)
    {
        list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

    CFakeSiblings m_fakes;
    CQuillWrapper m_server;
};

} // namespace

TEST_F(QuillDialogsTest, WorksheetDialogSelectsCheckedWorksheetsAndOffersExclusionWithATable)
{
    Start();
    for (bool withTable : {false, true}) {
        CZoSubsystemTable excluded;
        CDlgQuill2Worksheet dialog;
        dialog.SetApplication(m_server.GetAppDispatch());
        if (withTable)
            dialog.SetExclusionTable(&excluded);
        dialog.show();
        EXPECT_EQ(dialog.GetSubsystemButton()->isVisible(), withTable);
        QTreeWidget* list = dialog.GetList();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("102"));
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Floor"));
        // All start checked; the user clears the first.
        Check(list, 0, false);
        dialog.accept();
        std::vector<int> chosen;
        dialog.GetSelection(chosen);
        EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
    }
}

TEST_F(QuillDialogsTest, SubsystemDialogEditsTheExclusionTableOnOkOnly)
{
    Start();
    CZoSubsystemTable excluded;
    const auto run = [&](bool p1On, bool ok) {
        CDlgQuill2Subsystem dialog;
        dialog.SetApplication(m_server.GetAppDispatch());
        dialog.SetExclusionTable(&excluded);
        dialog.SetWorksheet(1);
        dialog.show();
        EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 2);
        Check(dialog.GetList(), 0, p1On);
        if (ok)
            dialog.accept();
        else
            dialog.reject();
    };
    run(false, true);
    EXPECT_EQ(excluded.GetIndex(QStringLiteral("P1")), 0);
    run(true, false);
    EXPECT_EQ(excluded.GetCount(), 1);
    run(true, true);
    EXPECT_EQ(excluded.GetCount(), 0);
}

TEST_F(QuillDialogsTest, LauncherHandsTheServerOverAndEndsIt)
{
    QStringList messages;
    CHSEAProject model(QStringLiteral("Base"));
    std::vector<CHSEAProject*> handed;
    CDlgQuillLauncher* launcher = OpenQuillLauncherDlg(nullptr);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(OpenQuillLauncherDlg(nullptr), nullptr);
    launcher->SetTarget(&model);
    launcher->SetMessageSink([&](const QString& text) { messages << text; });
    launcher->SetHandover([&](CHSEAProject* target, const CDispatch& app) {
        handed.push_back(target);
        CDispatch project = app.GetIDispatch() ? CDispatch(app).GetDispatch(QStringLiteral("ProjectFile")) : CDispatch();
        EXPECT_EQ(project.GetString(QStringLiteral("FilePathName")), QStringLiteral("/data/car.qpj"));
    });
    EXPECT_FALSE(launcher->GetOkButton()->isEnabled());

    // Enter in the path hands nothing over.
    launcher->SetPath(QStringLiteral("/data/missing.qpj"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(launcher, &enter);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(GetQuillLauncherDlg(), launcher);

    // A project that cannot be opened: a message, the launcher stays, the server runs.
    launcher->accept();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(GetQuillLauncherDlg(), launcher);
    EXPECT_TRUE(launcher->IsConnected());

    // The corrected path is opened on OK, then the server is handed over and ended.
    launcher->SetPath(QStringLiteral("/data/car.qpj"));
    launcher->accept();
    EXPECT_EQ(handed, std::vector<CHSEAProject*>{&model});
    EXPECT_EQ(GetQuillLauncherDlg(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] {
        for (pid_t pid : m_fakes.Pids(CQuillWrapper::kClassName))
            if (!CFakeSiblings::ProcessGone(pid))
                return false;
        return true;
    }));
}
