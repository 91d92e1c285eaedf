// The dialogs the document opens through the program's windows, reached from their commands on
// the sample document: lock model, source subsystems, user-data group, CLF magnification,
// project history and the initial cavity intrinsic DLFs; and the automation's tab switch.
#include "RevoWinTestSupport.h"

#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgClfMag.h"
#include "ui/CDlgDefinePartWnd.h"
#include "ui/CDlgImportedFileListWnd.h"
#include "ui/CDlgLockModel.h"
#include "ui/CDlgMergeOrderWnd.h"
#include "ui/CDlgProjectHistory.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgSelectUDGroup.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "automation/COleException.h"
#include "modify/CImportedFileList.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "model/CASEAModelData.h"
#include "model/CCVPoint.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace revo_win_test;

namespace {

// Each test starts the whole program on a fresh copy of the sample document, picks a model tab
// with Select, runs a menu command by its id with Run and then checks the document itself. Most
// tests run a command twice: once cancelled, where the document must stay as it was, and once
// accepted, where it must change.
class HostDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The document path is passed as the second start argument, as on a command line, so Start
        // also opens the copy. The sample itself is not opened, so tests may change the document
        // freely.
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), m_env.CopySample()}, 0, false);
        plan.registerActive = false;
        ASSERT_TRUE(m_app.Start(plan));
        // The tests select tabs 0 and 1 and use GetModelProject(1) without a null check, so a
        // sample with fewer than two models has to stop here.
        ASSERT_GE(m_app.GetModelProjectCount(), 2);
    }
    // The CLF magnification dialog stays open after its command returns and is reached through a
    // single instance, not through the fixture. It is destroyed here because TearDown runs before
    // m_app is destructed, while the model it shows still exists.
    void TearDown() override { CDlgClfMag::DestroyInstance(); }

    CMainFrame* Frame() { return m_app.GetMainFrame(); }
    // Tab indexes equal model project indexes. Tests call this first where the command works on
    // the selected model.
    void Select(int index) { Frame()->GetProjectWindow()->SetActiveTab(index); }
    /// Runs a command; its modal dialogs are answered by `answer`.
    QStringList Run(int id, const std::function<void(QDialog*)>& answer = [](QDialog*) {})
    {
        // Returns the class names of the modal dialogs that came up, so a test can also check that
        // exactly the expected dialog appeared. The default answer does nothing, which the tests
        // use as Cancel; to confirm, the answer has to call accept itself.
        return RunAnswering([&] { EXPECT_TRUE(Frame()->Commands().Execute(id)) << id; }, answer);
    }

    // Declared before m_app, so it is built first and destroyed last: SetUp takes the sample copy
    // from it, and the program runs within its lifetime.
    WinTestEnvironment m_env;
    CRevoWinApp m_app;
};

TEST_F(HostDialogsTest, LockAndSourceSubsystemDialogsWorkOnTheDocument)
{
    // The lock dialog shows the selected model project's locks.
    Select(1);
    CHSEAProject* shown = nullptr;
    // The project pointer is read while the dialog is open, since the dialog cannot be used after
    // Run returns. The project belongs to the document, so comparing it afterwards is fine.
    EXPECT_EQ(Run(RevoCmd::LockModel, [&](QDialog* d) { shown = qobject_cast<CDlgLockModel*>(d)->GetLockTree().GetProject(); }),
              QStringList{"CDlgLockModel"});
    EXPECT_EQ(shown, m_app.GetModelProject(1));

    // The source subsystems: Cancel keeps the table; OK after deleting them all empties it.
    const int inputs = m_app.GetActiveProject()->GetInputSubsystems().GetCount();
    // With an empty table, neither the cancelled run nor the emptied one would prove anything.
    ASSERT_GT(inputs, 0);
    EXPECT_EQ(Run(RevoCmd::SourceSubsystems), QStringList{"CDlgSelectSrc"});
    EXPECT_EQ(m_app.GetActiveProject()->GetInputSubsystems().GetCount(), inputs);
    // Also the baseline for the last check of this test: the flag is still clear before the
    // accepted run.
    EXPECT_FALSE(m_app.GetDocument()->IsModified());
    // Answers every message box with Yes whatever its buttons are, so a question raised while
    // deleting or accepting does not hold up the run.
    CRevoDialogMessages::SetHandler([](QWidget*, const QString&, unsigned) { return 6; }); // Yes
    Run(RevoCmd::SourceSubsystems, [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgSelectSrc*>(d);
        dialog->GetList()->selectAll();
        dialog->OnDelete();
        dialog->accept();
    });
    EXPECT_EQ(m_app.GetActiveProject()->GetInputSubsystems().GetCount(), 0);
    EXPECT_TRUE(m_app.GetDocument()->IsModified());
}

TEST_F(HostDialogsTest, UserDataGroupJoinsTheSelectedModelsTree)
{
    Select(1);
    CHSEAProject* model = m_app.GetModelProject(1);
    const int children = model->GetChildCount();
    EXPECT_EQ(Run(RevoCmd::AddUserDataGroup), QStringList{"CDlgSelectUDGroup"}); // cancelled
    EXPECT_EQ(model->GetChildCount(), children);

    Run(RevoCmd::AddUserDataGroup, [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgSelectUDGroup*>(d);
        dialog->GetNameEdit()->setText(QStringLiteral("Road"));
        // Button 1 of the type group decides the kind of group created; the new child is looked up
        // below as ElementType::UserTdlfData.
        dialog->GetTypeGroup()->button(1)->click();
        dialog->accept();
    });
    ASSERT_EQ(model->GetChildCount(), children + 1);
    auto* group = DynamicDowncast<CHSEAGeneralData>(model->FindOneChild(ElementType::UserTdlfData));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetName().startsWith(QStringLiteral("Road"))); // numbered by the model data
    // The new element must also have its item in the tree of tab 1, so the window followed the
    // model without being reopened.
    EXPECT_NE(Frame()->GetProjectWindow()->GetTree(1)->FindItem(group), nullptr);
    EXPECT_EQ(Frame()->GetProjectWindow()->GetActiveTabIndex(), 1);
    EXPECT_TRUE(m_app.GetDocument()->IsModified());

    // Merging the groups again: the merge order dialog. Cancel leaves the orders as they were.
    const int order = group->GetMergeOrder();
    EXPECT_EQ(Run(RevoCmd::MergeOrder, [](QDialog* d) {
                  auto* dialog = qobject_cast<CDlgMergeOrderWnd*>(d);
                  // Clicks whichever button changes the list in its present state, 4633 to fill an
                  // empty one or 4634 to clear a filled one, so that Cancel has a real change to
                  // discard.
                  dialog->GetButton(dialog->Logic().GetMerged().isEmpty() ? 4633 : 4634)->click();
                  dialog->reject();
              }),
              QStringList{"CDlgMergeOrderWnd"});
    EXPECT_EQ(group->GetMergeOrder(), order);
    Run(RevoCmd::MergeOrder, [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgMergeOrderWnd*>(d);
        // Clearing first makes the result independent of the orders the sample came with: 4633
        // then rebuilds the list from nothing.
        dialog->GetButton(4634)->click();
        dialog->GetButton(4633)->click(); // every group, in child order
        EXPECT_FALSE(dialog->GetMergedList()->count() == 0);
        dialog->accept();
    });
    // Only a lower bound is checked, so the test does not depend on how many groups the sample
    // holds.
    EXPECT_GE(group->GetMergeOrder(), 2);
}

TEST_F(HostDialogsTest, ImportedFilesListTheSelectedModelsFileVersions)
{
    Select(1);
    CHSEAProject* model = m_app.GetModelProject(1);
    CMElement* data = model->GetASEAData();
    ASSERT_NE(data, nullptr);
    // Written straight into the element's data list, bypassing the document, so the modified flag
    // stays clear and the check at the end tests the dialog alone.
    data->GetZoStdDataList().SetString(CImportedFileList::kVersionKey, QStringLiteral("sample-car.ntf 1.0"));
    QStringList rows;
    EXPECT_EQ(Run(RevoCmd::ImportedFileList, [&](QDialog* d) {
                  auto* dialog = qobject_cast<CDlgImportedFileListWnd*>(d);
                  for (int r = 0; r < dialog->GetList()->rowCount(); ++r)
                      rows << dialog->GetList()->item(r, 0)->text() + QLatin1Char('|') + dialog->GetList()->item(r, 1)->text();
                  dialog->accept();
              }),
              QStringList{"CDlgImportedFileListWnd"});
    // Rows are joined as "element name|version". Only the row planted above is looked for, as the
    // model may list others.
    EXPECT_TRUE(rows.contains(data->GetName() + QStringLiteral("|sample-car.ntf 1.0"))) << qPrintable(rows.join('\n'));
    EXPECT_FALSE(m_app.GetDocument()->IsModified());
}

TEST_F(HostDialogsTest, ClfMagnificationOpensOnceForTheSelectedModel)
{
    Select(0);
    // Executed directly rather than through Run, because this dialog is modeless: the command
    // returns while it is still open.
    ASSERT_TRUE(Frame()->Commands().Execute(RevoCmd::ClfMagnification));
    CDlgClfMag* first = GetClfMagDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->GetIndex(), 0);
    // The command again, on another model: the open dialog gives way to one for that model.
    Select(1);
    ASSERT_TRUE(Frame()->Commands().Execute(RevoCmd::ClfMagnification));
    // The dialog is fetched again, since the one behind `first` may be gone once the command has
    // replaced it.
    ASSERT_NE(GetClfMagDialog(), nullptr);
    EXPECT_EQ(GetClfMagDialog()->GetIndex(), 1);
    EXPECT_EQ(GetClfMagDialog()->GetProject(), m_app.GetModelProject(1));
}

TEST_F(HostDialogsTest, ProjectHistoryShowsTheHistoryAndWhereItCameFrom)
{
    Select(1);
    CProjectHistory* history = m_app.GetModelProject(1)->GetProjectHistory();
    ASSERT_NE(history, nullptr);
    history->SetPathName(QStringLiteral("/cars/sample.revo"));
    history->SetNote(QStringLiteral("copied"));
    // Passing `history` as the parent hangs the entry below it. Its dates and note stay unset,
    // which gives the DateText(0) columns and the empty last column expected below.
    auto* older = new CProjectHistory(QStringLiteral("Quill2"), CProjectHistory::kQuill, history);
    older->SetPathName(QStringLiteral("/scans/door.qpj"));
    older->SetAppVersion(QStringLiteral("3.1"));

    QStringList root;
    QStringList child;
    EXPECT_EQ(Run(RevoCmd::ProjectHistory, [&](QDialog* d) {
                  QTreeWidget* tree = qobject_cast<CDlgProjectHistory*>(d)->GetTree();
                  // A failed ASSERT inside this lambda leaves only the lambda, not the test; the
                  // size check after Run is what keeps root[0] to root[5] within range.
                  ASSERT_EQ(tree->topLevelItemCount(), 1);
                  for (int c = 0; c < tree->columnCount(); ++c)
                      root << tree->topLevelItem(0)->text(c);
                  ASSERT_GE(tree->topLevelItem(0)->childCount(), 1);
                  // The new entry is expected last, after children the sample's history may
                  // already have.
                  QTreeWidgetItem* last = tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
                  for (int c = 0; c < tree->columnCount(); ++c)
                      child << last->text(c);
              }),
              QStringList{"CDlgProjectHistory"});
    ASSERT_EQ(root.size(), 6);
    // This program's history names the model; another program's only its file.
    EXPECT_EQ(root[0], QStringLiteral("sample.revo [%1]").arg(history->GetRevoModelName()));
    EXPECT_EQ(root[1], history->GetAppVersion());
    EXPECT_EQ(root[2], CDlgProjectHistory::DateText(history->GetCreationDate()));
    EXPECT_EQ(root[4], QStringLiteral("/cars/sample.revo"));
    EXPECT_EQ(root[5], QStringLiteral("copied"));
    // Column 0 is the file name cut from the path, "/scans/door.qpj" giving "door.qpj", with no
    // model name in brackets.
    EXPECT_EQ(child, (QStringList{"door.qpj", "3.1", CDlgProjectHistory::DateText(0), CDlgProjectHistory::DateText(0),
                                  "/scans/door.qpj", ""}));
    // The date form of the history's columns.
    EXPECT_EQ(CDlgProjectHistory::DateText(QDateTime(QDate(2024, 2, 29), QTime(6, 30, 15)).toSecsSinceEpoch()),
              QStringLiteral("2024/02/29 [06:30:15]"));
}

TEST_F(HostDialogsTest, InitialCavityIDlfsOpenInATableAndTheAutomationSwitchesTabs)
{
    Select(0);
    ASSERT_TRUE(Frame()->Commands().Execute(RevoCmd::ShowInitCavityIDlf));
    // Looked up only after the command has run; the same element then has to be found both as an
    // open table and as a tree item.
    CZoUnfixVecFunc* func = m_app.GetModelProject(0)->GetASEAData()->FindInitialCavityIDlfData();
    ASSERT_NE(func, nullptr);
    EXPECT_NE(Frame()->FindTableWindow(func), nullptr);
    EXPECT_NE(Frame()->GetProjectWindow()->GetTree(0)->FindItem(func), nullptr);

    // The document's automation member activates the tab of a model project.
    CRevoDocAuto* doc = GetDocumentAuto(m_app);
    ASSERT_NE(doc, nullptr);
    doc->SetActiveTab(1);
    EXPECT_EQ(Frame()->GetProjectWindow()->GetActiveTabIndex(), 1);
    // The count is one past the last valid index. The call must throw, and the tab chosen before
    // must stay active.
    EXPECT_THROW(doc->SetActiveTab(m_app.GetModelProjectCount()), COleDispatchException);
    EXPECT_EQ(Frame()->GetProjectWindow()->GetActiveTabIndex(), 1);
}

TEST_F(HostDialogsTest, TrimPartsAndCavityPointsChangeTheDocumentOnOkOnly)
{
    // Flattens a model's parts to "label:plate,plate" lines, such as "40 Roof:Roof front,Roof
    // rear,Dash upper", so that states before and after, or of two models, compare as plain lists.
    auto partsOf = [this](int model) {
        QStringList out;
        const CZoTrimDatabase* db = m_app.GetModelProject(model)->GetASEAData()->GetTrimDatabase();
        for (int i = 0; i < db->GetSheetMetalCount(); ++i)
            out << CDlgDefinePart::Label(*db->GetSheetMetal(i)) + QLatin1Char(':')
                       + db->GetSheetMetal(i)->GetPlateList().join(QLatin1Char(','));
        return out;
    };
    // Makes the edit but leaves the dialog open, so the same steps serve the cancelled and the
    // accepted run. Adding "Dash upper" to the roof takes it from the dash part, which raises a
    // message.
    auto pick = [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgDefinePartWnd*>(d);
        dialog->GetCavityBox()->setCurrentText(QStringLiteral("Cabin front"));
        const auto roof = dialog->GetPartList()->findItems(QStringLiteral("40 Roof"), Qt::MatchExactly);
        ASSERT_EQ(roof.size(), 1);
        dialog->GetPartList()->setCurrentItem(roof[0]);
        dialog->OpenPicker();
        ASSERT_NE(dialog->GetPicker(), nullptr);
        const auto dash = dialog->GetPicker()->GetList()->findItems(QStringLiteral("Dash upper"), Qt::MatchExactly);
        ASSERT_EQ(dash.size(), 1);
        dialog->GetPicker()->GetList()->setCurrentItem(dash[0]);
        dialog->GetPicker()->GetAddButton()->click();
    };
    Select(1);
    const QStringList before = partsOf(1);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(Run(RevoCmd::DefineTrimParts, pick), QStringList{"CDlgDefinePartWnd"}); // then cancelled
    EXPECT_EQ(partsOf(1), before);
    EXPECT_FALSE(m_app.GetDocument()->IsModified());
    Run(RevoCmd::DefineTrimParts, [&](QDialog* d) {
        pick(d);
        d->accept();
    });
    EXPECT_TRUE(m_app.GetDocument()->IsModified());
    EXPECT_TRUE(partsOf(1).contains(QStringLiteral("40 Roof:Roof front,Roof rear,Dash upper"))) << qPrintable(partsOf(1).join('\n'));
    EXPECT_EQ(partsOf(0), partsOf(1)) << "every model takes the parts";
    // The move from the dash was reported in both runs.
    ASSERT_EQ(m_env.messages.size(), 2);
    // Index 1 is the message of the accepted run; index 0 came from the cancelled one.
    EXPECT_TRUE(m_env.messages[1].contains(QStringLiteral("Dash upper"))) << qPrintable(m_env.messages[1]);

    // The cavity volume points of the base model.
    m_app.GetDocument()->SetModifiedFlag(false);
    const int sets = m_app.GetModelProject(0)->GetCVPointCount();
    // Like `pick`, enters the change without closing the dialog. The point is typed as three
    // comma-separated numbers.
    auto addPoint = [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgCavityVolWnd*>(d);
        dialog->GetCavityBox()->setCurrentText(QStringLiteral("Trunk"));
        dialog->GetPointEdit()->setText(QStringLiteral("3.6,0,0.8"));
        dialog->AddPoint();
    };
    EXPECT_EQ(Run(RevoCmd::CavityVolumes, addPoint), QStringList{"CDlgCavityVolWnd"});
    EXPECT_EQ(m_app.GetModelProject(0)->GetCVPointCount(), sets);
    EXPECT_FALSE(m_app.GetDocument()->IsModified());
    Run(RevoCmd::CavityVolumes, [&](QDialog* d) {
        addPoint(d);
        d->accept();
    });
    EXPECT_TRUE(m_app.GetDocument()->IsModified());
    const CCVPoint* trunk = m_app.GetModelProject(0)->FindCVPoint(QStringLiteral("Trunk"));
    ASSERT_NE(trunk, nullptr);
    // The new point is expected at the end of the set, after points already there, and kept as the
    // text that was typed.
    EXPECT_EQ(trunk->GetPoints().GetAt(trunk->GetPoints().GetCount() - 1), QStringLiteral("3.6,0,0.8"));
}

} // namespace
