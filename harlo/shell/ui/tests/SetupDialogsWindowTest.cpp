// The set-up dialogs as a user meets them: opened from the project window's bar on a populated
// project, worked through their controls, and what reaches the project on OK and on Cancel.

#include "HarloWinTestSupport.h"
#include "ModalTestSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefPartRefAreaWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgImportHarloModelWnd.h"
#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CDlgSelCalcPartsWnd.h"
#include "ui/CDlgSetCorvelProjectWnd.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgSystemGroupingWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"

#include "shell/HarloCommandIds.h"
#include "shell/HarloDlgStringIds.h"
#include "shell/tests/SetupDialogFixtures.h"

#include "framework/ui/CColorButton.h"
#include "framework/ui/CInPlaceEdit.h"

#include "SeaTestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Fixture for tests that drive the set-up dialogs through the real project window. A populated
// project is open before the test body runs. Its position 0 holds the target model and position 1
// the default model, and many tests address them by those numbers. The usual pattern is to
// register a handler with OnModal, trigger the command or Run call that opens the dialog, and then
// check the project or the values the handler saved.
class SetupDialogsWindowTest : public HarloWinTest {
protected:
    // The base set-up has to run first, because opening the project uses the application it
    // prepares. If the project does not open, the fatal assertion leaves SetUp and gtest skips the
    // test body, so no test works with a null m_view.
    void SetUp() override
    {
        HarloWinTest::SetUp();
        ASSERT_NE(OpenPopulated(), nullptr);
        m_view = Frame().ProjectFrames().front()->GetView();
    }
    // The answer to file prompts is static and outlives a test, while the lambdas installed here
    // capture this or local variables. Resetting it before the base tears down keeps a later
    // prompt from calling a lambda whose captures are gone. gtest runs TearDown after a failed
    // assertion too, so the reset does not depend on the test passing.
    void TearDown() override
    {
        CHarloFilePrompt::SetAnswer({});
        HarloWinTest::TearDown();
    }
    // Borrowed from the first project frame; the fixture does not delete it.
    CHarloView* m_view = nullptr;
};

} // namespace

// Raises the default model to level 70, selects its row and refreshes the command state, then asks
// for each set-up command in turn. A failure prints the command's number and the reason the frame
// gives for disabling it.
TEST_F(SetupDialogsWindowTest, EveryBarCommandOfASetUpStepIsEnabledNow)
{
    RaiseProgressLevel(Project()->GetModel(1), 70);
    m_view->selectRow(1);
    // The levels and the selection were changed directly, so the enabled states are brought up to
    // date before they are read.
    Frame().UpdateCommandUi();
    for (int id : {HarloCmd::SetTargetModel, HarloCmd::AddDelModel, HarloCmd::DefineSystem, HarloCmd::SelectParts,
                   HarloCmd::DefineRefArea, HarloCmd::NameMapping, HarloCmd::ModelInfo})
        EXPECT_TRUE(Frame().Commands().IsEnabled(id)) << id << " " << Frame().Commands().DisabledReason(id).toStdString();
}

// Opens two step bars through their commands. The first covers position, button states and the
// effect of Skip on the project level; the second covers the information bar of the default model,
// where button 2 reads Close instead.
TEST_F(SetupDialogsWindowTest, WizardBarsSitUnderTheirButtonAndSkipRaisesTheLevel)
{
    // Level 20 is the starting point for the Skip check: clicking button 2 on the bar has to leave
    // the project at 30.
    SetProgressLevel(Project(), 20);
    Frame().UpdateCommandUi();
    QWidget* anchor = Frame().findChild<QWidget*>(QStringLiteral("Button%1").arg(HarloCmd::SetTargetModel));
    ASSERT_TRUE(anchor);
    Frame().show();
    QPoint where;
    QString skip;
    bool corvel = true;
    // The handler is registered before the command because the bar runs inside OnCommand. The
    // values are copied out to locals, since the bar must not be touched once the command has
    // returned.
    OnModal<CDlgWizardBarWnd>([&](CDlgWizardBarWnd* bar) {
        where = bar->pos();
        skip = bar->Step(2)->text();
        corvel = bar->Step(1322)->isEnabled();
        // This click also ends the bar, which lets OnCommand return.
        bar->Step(2)->click();
    });
    Frame().OnCommand(HarloCmd::SetTargetModel);
    EXPECT_EQ(skip, QStringLiteral("Skip"));
    EXPECT_TRUE(corvel) << "the sibling's settings dialog is there";
    // The point (0, height) is the button's lower left corner in its own coordinates. A button 24
    // pixels high at screen position (10, 40) would therefore put the bar at (10, 64).
    EXPECT_EQ(where, anchor->mapToGlobal(QPoint(0, anchor->height())));
    EXPECT_EQ(GetProgressLevel(Project()), 30);

    // The information bar of the default model never offers to make it the default.
    m_view->selectRow(1);
    // Starts as true so that the EXPECT_FALSE below also fails if the bar did not open and the
    // handler did not run.
    bool setDefault = true;
    OnModal<CDlgWizardBarWnd>([&](CDlgWizardBarWnd* bar) {
        setDefault = bar->Step(1322)->isEnabled();
        EXPECT_EQ(bar->Step(2)->text(), QStringLiteral("Close"));
        bar->Step(2)->click();
    });
    Frame().OnCommand(HarloCmd::ModelInfo);
    EXPECT_FALSE(setDefault);
}

// The first half goes from the target model's bar into the settings dialog and tries a project the
// sibling cannot open; the second half opens the same dialog read-only on a model that already
// stores such a project. In both halves the link's project file has to come out unchanged.
TEST_F(SetupDialogsWindowTest, TheSiblingsProjectSettingsTellWhenTheSiblingIsMissingAndShowWhatAModelStores)
{
    // No sibling program here: choosing its project says so, and the target model stays.
    SetProgressLevel(Project(), 30);
    // Taken before anything opens, to show at the end that the failed attempt did not touch the
    // target model's link.
    const QString before = Project()->GetModel(0)->GetLink()->GetProjectFile();
    CHarloFilePrompt::SetAnswer([this](const CHarloFilePrompt::Request&) { return QStringList{Path(QStringLiteral("car.cvl"))}; });
    bool hadSelect = false;
    // The handlers are nested because the dialogs are: the settings dialog opens while the bar's
    // step 1322 is being clicked, so its handler has to be in place before that click.
    OnModal<CDlgWizardBarWnd>([&](CDlgWizardBarWnd* bar) {
        OnModal<CDlgSetCorvelProjectWnd>([&](CDlgSetCorvelProjectWnd* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Corvel Project File Settings"));
            hadSelect = ButtonOf(dlg, 1032)->isEnabled();
            ButtonOf(dlg, 1140)->click();
            // The prompt did return car.cvl, but the field stays empty because the sibling could
            // not be started. The OK that follows is therefore an OK without a project.
            EXPECT_TRUE(dlg->findChild<QLineEdit*>(QStringLiteral("Edit1139"))->text().isEmpty());
            ClickOk(dlg); // validation keeps it open
            EXPECT_TRUE(dlg->isVisible());
            // Validation refuses OK, so the dialog is ended by rejecting it; otherwise the click
            // on the bar's step would not return.
            dlg->reject();
        });
        bar->Step(1322)->click();
    });
    Frame().OnCommand(HarloCmd::SetTargetModel);
    EXPECT_TRUE(hadSelect);
    // The order follows the steps: button 1140 reports that the sibling is not started, OK reports
    // that no project is chosen, and the rejected dialog makes the calling step report its
    // failure. Comparing the first three entries leaves room for later messages.
    EXPECT_EQ(m_ui->messages.mid(0, 3),
              (QStringList{HarloDlgText(HarloDlgStr::MsgCorvelNotStarted), HarloDlgText(HarloDlgStr::MsgNoCorvelProject),
                           QStringLiteral("Process is failed.")}));
    EXPECT_EQ(Project()->GetModel(0)->GetLink()->GetProjectFile(), before);

    // "Show Model Settings" of a model made from the sibling: read-only, with what it stores.
    CHarloModelData* model = Project()->GetModel(1);
    // These values are what the read-only dialog is to display. The link gets its own project file
    // and an input file as well, because OK is expected to be accepted in this state.
    model->SetSourceType(1);
    model->SetCorvelProjectFile(Path(QStringLiteral("[HLO]car.cvl")));
    model->SetCorvelHseaModel(QStringLiteral("Exterior"));
    model->SetCorvelExteriorEnv(1);
    model->SetQuillProjectFile(QString());
    model->GetLink()->SetProjectFile(Path(QStringLiteral("car.revo")));
    model->GetLink()->SetInputPowerFiles(Strings({"/x/in.txt"}));
    QStringList shown;
    OnModal<CDlgSetCorvelProjectWnd>([&](CDlgSetCorvelProjectWnd* dlg) {
        shown << dlg->findChild<QLineEdit*>(QStringLiteral("Edit1139"))->text()
              << dlg->findChild<QLabel*>(QStringLiteral("Label1301"))->text();
        EXPECT_TRUE(dlg->findChild<QCheckBox*>(QStringLiteral("Check1351"))->isChecked());
        // The controls that would change the stored project are disabled here, while button 1174
        // stays usable in the read-only dialog.
        for (int id : {1140, 1032, 1102, 1141})
            EXPECT_FALSE(ButtonOf(dlg, id)->isEnabled()) << id;
        EXPECT_TRUE(ButtonOf(dlg, 1174)->isEnabled());
        ClickOk(dlg);
        // If OK is refused, the failure is recorded together with the messages and the dialog is
        // rejected, so the test fails with a reason instead of waiting in the modal loop.
        if (dlg->isVisible()) {
            ADD_FAILURE() << "OK kept the dialog: " << m_ui->messages.join(u'|').toStdString();
            dlg->reject();
        }
    });
    m_app->GetHarloDoc()->EditModelInfo(1); // "Show Model Settings" of the model-information bar
    EXPECT_EQ(shown, (QStringList{Path(QStringLiteral("[HLO]car.cvl")), QStringLiteral("Exterior")}));
    EXPECT_EQ(model->GetLink()->GetProjectFile(), Path(QStringLiteral("car.revo")));
}

// Works on the default model: adds a SYSTEM, gives it display order 2, unticks the existing one
// and presses OK. The checks afterwards cover both models, because the unticked SYSTEM exists in
// each of them under the same name.
TEST_F(SetupDialogsWindowTest, DefineSystemWritesChecksOnOkAndAddsSystemsThroughTheNewSystemDialog)
{
    m_view->selectRow(1);
    // With this extra face record the new-system dialog is expected to offer two plates, Dash and
    // Floor, for the pair of cavities ticked in it.
    Project()->GetModel(1)->GetCavityFaceList().Add(new TAG_CAVITYFACE{1, 0, 1, 0});
    OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Define SYSTEM [Default]"));
        QTableWidget* list = dlg->List();
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("Dash SYSTEM"));
        EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("1"));
        // Add a new SYSTEM between the cabin and the engine.
        OnModal<CDlgMakeUserPartsWnd>([](CDlgMakeUserPartsWnd* add) {
            EXPECT_EQ(add->findChild<QLineEdit*>(QStringLiteral("Edit1311"))->text(), QStringLiteral("SYSTEM01"));
            add->findChild<QLineEdit*>(QStringLiteral("Edit1311"))->setText(QStringLiteral("Bulkhead"));
            // Ticking two cavities is what fills plate list 1332; the count is checked right after
            // it.
            for (int row : {0, 1})
                add->List(1331)->item(row)->setCheckState(Qt::Checked);
            ASSERT_EQ(add->List(1332)->count(), 2) << "Dash and Floor face both cavities";
            // Leaves one of the two offered plates ticked, so the stored parts group has to hold a
            // single entry, which is checked as plates equal to {2}.
            add->List(1332)->item(1)->setCheckState(Qt::Unchecked);
            ClickOk(add);
        });
        ButtonOf(dlg, 1020)->click();
        ASSERT_EQ(list->rowCount(), 2);
        list->item(1, 2)->setText(QStringLiteral("2"));
        // Unticking a row also empties its display order, and on OK this arrives in the model as
        // an enabled value of 0.
        list->item(0, 0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(list->item(0, 2)->text(), QString());
        ButtonOf(dlg, 1)->click();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
    for (int m = 0; m < 2; ++m) {
        const CHarloSystemGroup* group = Project()->GetModel(m)->GetSystemGroup(2);
        EXPECT_EQ(group->FindSystem(QStringLiteral("Dash SYSTEM"))->GetEnabled(), 0) << m;
    }
    const CHarloSystem* bulkhead = Project()->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead"));
    ASSERT_TRUE(bulkhead);
    // The enabled value carries the display order and not just a yes or no: 0 is off, and the 2
    // typed into the order column comes back as 2.
    EXPECT_EQ(bulkhead->GetEnabled(), 2);
    // The lookup gives the record's position in the parts group list of the same category, so its
    // result goes straight into GetAt on list 2.
    const int record = Project()->GetModel(1)->FindPartsGroupByName(QStringLiteral("Bulkhead"), 2);
    EXPECT_EQ(Project()->GetModel(1)->GetPartsGroupList(2).GetAt(record)->plates, (CZoArray<int>{2}));
    EXPECT_TRUE(m_app->GetHarloDoc()->IsModified());
}

namespace {
/// A left click at the centre of a cell of the SYSTEM list.
void ClickCell(QTableWidget* list, int row, int column)
{
    // Row and column positions are relative to the viewport, so the centre is start plus half the
    // size: a column starting at x = 30 and 100 wide is clicked at x = 80. The row and column have
    // to be scrolled into view for the point to hit them.
    const QPoint at(list->columnViewportPosition(column) + list->columnWidth(column) / 2,
                    list->rowViewportPosition(row) + list->rowHeight(row) / 2);
    // An item view receives its mouse input on the viewport, so the events go there and not to the
    // table itself.
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    // The released button is the left one, but the set of buttons still held is empty at that
    // moment, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    // Lets work queued by the click finish, so the caller can look for an editor straight away.
    QApplication::processEvents();
}

/// Types into the in-place editor open over the list and ends the edit with a key.
void TypeInEditor(CSystemListCtrl* list, const QString& text, int key = Qt::Key_Return)
{
    // The cast gives null when no editor is open or when it is of another class. The assertion
    // then leaves this helper but not the calling test, which goes on to its own checks.
    auto* edit = qobject_cast<CInPlaceEdit*>(list->GetOpenEditor());
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    // Plain processEvents does not carry out deleteLater requests of the running loop level. They
    // are flushed explicitly so that an ended editor is really gone before the list is asked for
    // its open editor again; edit must not be used after this line.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
} // namespace

// The SYSTEM list edits its names and display orders in place, with the shared editing list: the
// first click selects the row, the second opens the editor; Enter commits through the dialog's
// rules (an order below 0 clears the order and the check), Escape changes nothing. Other models'
// lists open no editor.
TEST_F(SetupDialogsWindowTest, DefineSystemEditsNamesAndOrdersInPlace)
{
    m_view->selectRow(1);
    OnModal<CDlgDefSystemComponentsWnd>([this](CDlgDefSystemComponentsWnd* dlg) {
        auto* list = qobject_cast<CSystemListCtrl*>(dlg->List());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers) << "no second editor by double-click";
        // The first click on an unselected row just selects it, so opening the editor here takes
        // two clicks.
        ClickCell(list, 0, 1);
        EXPECT_EQ(list->GetOpenEditor(), nullptr) << "the first click selects";
        ClickCell(list, 0, 1);
        TypeInEditor(list, QStringLiteral("Firewall"));
        EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("Firewall"));
        // Checked while the dialog is still open: a committed name reaches the project without
        // waiting for OK.
        EXPECT_NE(Project()->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Firewall")), nullptr);

        // One click is enough from here on, because the row is still selected from the edit
        // before. This holds for the order column too, as the selection counts by row.
        ClickCell(list, 0, 1);
        TypeInEditor(list, QStringLiteral("Ignored"), Qt::Key_Escape);
        EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("Firewall"));

        ClickCell(list, 0, 2);
        TypeInEditor(list, QStringLiteral("3"));
        EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("3"));
        EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
        ClickCell(list, 0, 2);
        // An order below 0 takes the SYSTEM out of the display: the cell becomes empty instead of
        // showing -2, and the tick that survived the order 3 is removed.
        TypeInEditor(list, QStringLiteral("-2"));
        EXPECT_EQ(list->item(0, 2)->text(), QString());
        EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
        dlg->reject();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);

    // Another model: names and orders are the default model's, nothing opens an editor.
    m_view->selectRow(0);
    OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* dlg) {
        auto* list = qobject_cast<CSystemListCtrl*>(dlg->List());
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->rowCount(), 1);
        // The same two clicks that open an editor on the default model are repeated, so a missing
        // editor cannot be put down to a row that was not yet selected.
        ClickCell(list, 0, 1);
        ClickCell(list, 0, 1);
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
        dlg->reject();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
}

// Separates two kinds of change in the same dialog: a new name is written to the project when the
// cell changes, while the tick is held back until OK. Rejecting the dialog therefore keeps the
// name and drops the tick.
TEST_F(SetupDialogsWindowTest, ClosingDefineSystemKeepsImmediateChangesButNotTheChecks)
{
    m_view->selectRow(1);
    OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* dlg) {
        dlg->List()->item(0, 1)->setText(QStringLiteral("Firewall"));
        dlg->List()->item(0, 0)->setCheckState(Qt::Unchecked);
        dlg->reject();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
    const CHarloSystem* s = Project()->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Firewall"));
    ASSERT_TRUE(s) << "the rename went in at once";
    // 1 is the order the SYSTEM had when the dialog opened; had the unticking been stored, this
    // would read 0.
    EXPECT_EQ(s->GetEnabled(), 1) << "the check box waited for OK";
    EXPECT_TRUE(m_app->GetHarloDoc()->IsModified());
}

// Cuts a model name out of one row and pastes it on another, which has to exchange the two, then
// copies the whole table to the clipboard. The result is read back from the third model's name
// list after the dialog has closed.
TEST_F(SetupDialogsWindowTest, NameMappingMovesModelNamesAndCopiesTheTable)
{
    // The new model takes position 2, and its names appear in column 3 of the grid.
    Project()->AddModel(new CHarloModelData(QStringLiteral("Third"), nullptr, true));
    *Project()->GetModel(1)->GetNameList(3) = Strings({"Gap A", "Gap B"});
    *Project()->GetModel(0)->GetNameList(3) = Strings({"a", "b"});
    *Project()->GetModel(2)->GetNameList(3) = Strings({"y", "x"});
    QString first, second;
    OnModal<CDlgBenchmarkMappingTableWnd>([&](CDlgBenchmarkMappingTableWnd* dlg) {
        EXPECT_EQ(dlg->Grid()->rowCount(), 0);
        // The grid is empty until a category is chosen. Position 2 of the selector shows the name
        // lists filled above under index 3, so the two numbers must not be mixed up.
        dlg->SelectCategory(2);
        QTableWidget* grid = dlg->Grid();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_FALSE(grid->item(0, 3)->flags() & Qt::ItemIsEditable) << "model names move by cut and paste";
        EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
        // Both names are read from the grid rather than written as constants, so the test does not
        // depend on the order in which the dialog lays them out.
        first = grid->item(0, 3)->text();
        second = grid->item(1, 3)->text();
        // Cut and paste work on the current cell, so it is set before each button. With y in row 0
        // and x in row 1, the cut leaves an empty cell and x; the paste on row 1 puts y there and
        // moves x up to row 0, so no name is lost.
        grid->setCurrentCell(0, 3);
        ButtonOf(dlg, 57635)->click();
        EXPECT_EQ(grid->item(0, 3)->text(), QString());
        grid->setCurrentCell(1, 3);
        ButtonOf(dlg, 57637)->click();
        EXPECT_EQ(grid->item(0, 3)->text(), second);
        EXPECT_EQ(grid->item(1, 3)->text(), first);
        ButtonOf(dlg, 23118)->click();
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("No.\tCommon Name\t")));
        ButtonOf(dlg, 8)->click();
    });
    Frame().OnCommand(HarloCmd::NameMapping);
    EXPECT_EQ(Names(Project()->GetModel(2)->GetNameList(3)).mid(0, 2), (QStringList{second, first}));
    // Without this check two empty names would satisfy the comparisons above.
    EXPECT_FALSE(first.isEmpty() || second.isEmpty());
    EXPECT_TRUE(m_ui->messages.contains(HarloDlgText(HarloDlgStr::MsgTableCopied)));
    EXPECT_EQ(GetProgressLevel(Project()), 80);
}

// Covers a window that stays open beside the project window: accepting without ticks, asking for
// it while it is already open, and deleting all listed models. It is not run through OnModal,
// because showing it returns at once.
TEST_F(SetupDialogsWindowTest, DeleteModelsIsOneModelessWindowThatDeletesByCheck)
{
    // Nothing checked: nothing deleted, so nothing is refreshed or marked modified.
    const int models = Project()->GetModelCount();
    Project()->AddModel(new CHarloModelData(QStringLiteral("B"), nullptr, true));
    m_app->ShowDeleteModelsDialog();
    ASSERT_TRUE(CDlgDeleteModelsWnd::Instance());
    // The confirmation is set to Yes, so that the absence of ticks and not a declined question is
    // what keeps the model.
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    CDlgDeleteModelsWnd::Instance()->accept();
    QApplication::processEvents();
    EXPECT_EQ(Project()->GetModelCount(), models + 1);
    // Adding a model directly to the project does not mark the document modified, so a true value
    // here would have come from the window.
    EXPECT_FALSE(m_app->GetHarloDoc()->IsModified());
    // The window has to be gone before the next show, since an open one would be reused with its
    // old list.
    m_app->CloseDeleteModelsDialog();
    QApplication::processEvents();
    // models was counted before B was added, so it is also B's position: with two models at the
    // start, B sits at 2.
    Project()->DeleteModel(models);

    for (const char* n : {"C", "D"})
        Project()->AddModel(new CHarloModelData(QString::fromLatin1(n), nullptr, true));
    m_app->ShowDeleteModelsDialog();
    CDlgDeleteModelsWnd* dlg = CDlgDeleteModelsWnd::Instance();
    ASSERT_TRUE(dlg && dlg->isVisible());
    ASSERT_EQ(dlg->List()->rowCount(), 2);
    // E is added after the list was filled. Asking for the window again brings back the same
    // instance, still with two rows.
    Project()->AddModel(new CHarloModelData(QStringLiteral("E"), nullptr, true));
    m_app->ShowDeleteModelsDialog();
    EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), dlg);
    EXPECT_EQ(dlg->List()->rowCount(), 2) << "an open window is not refilled";
    // This box ticks all rows of the list, here C and D. E is not in the list and therefore
    // outlives the deletion.
    dlg->findChild<QCheckBox*>(QStringLiteral("Check1003"))->setChecked(true);
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    dlg->accept();
    QApplication::processEvents();
    // The window goes away after deleting, so dlg is a dangling pointer from here on.
    EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), nullptr);
    // Two original models plus C, D and E make five; removing C and D leaves three, with E moved
    // up to position 2.
    ASSERT_EQ(Project()->GetModelCount(), 3);
    EXPECT_EQ(Project()->GetModel(2)->GetName(), QStringLiteral("E"));
    EXPECT_TRUE(m_app->GetHarloDoc()->IsModified());
}

// The open Delete Models window follows Set As Default Model: the new default model leaves its
// list, the former one joins it under the ID it has now, and every tick stays with its model.
TEST_F(SetupDialogsWindowTest, DeleteModelsFollowsSetAsDefaultModel)
{
    // Two more models, linked to a model-program project as Set As Default wants.
    for (const char* n : {"C", "D"}) {
        auto* model = new CHarloModelData(QString::fromLatin1(n), nullptr, true);
        Project()->AddModel(model);
        model->GetLink()->SetProjectFile(Path(QStringLiteral("car.revo")));
        model->GetLink()->SetInputPowerFiles(Strings({"/x/in.txt"}));
    }
    // D was added last, so the final position is its index.
    const int d = Project()->GetModelCount() - 1;
    const QString formerDefault = Project()->GetModel(1)->GetName();
    // The models were put into the project directly, so the windows are told to catch up before a
    // row for D is looked for.
    m_app->UpdateAllDocuments();
    m_app->ShowDeleteModelsDialog();
    CDlgDeleteModelsWnd* dlg = CDlgDeleteModelsWnd::Instance();
    ASSERT_TRUE(dlg);
    // What the list shows, row by row, and what it should: the models from position 2 on.
    const auto shown = [dlg] {
        // Builds one text per row from ID, name and tick, so that a single list comparison covers
        // content, order and ticks. A ticked row could read "3 C ticked".
        QStringList rows;
        for (int r = 0; r < dlg->List()->rowCount(); ++r)
            rows << dlg->List()->item(r, 0)->text() + QLatin1Char(' ') + dlg->List()->item(r, 1)->text() +
                        (dlg->List()->item(r, 0)->checkState() == Qt::Checked ? QStringLiteral(" ticked") : QString());
        return rows;
    };
    // Builds the expected rows from the project at the time of the call, so after the default
    // model has changed it yields the new IDs and names. Counting starts at 2 because the target
    // and default models are not offered for deletion.
    const auto models = [this](const QStringList& ticked) {
        QStringList rows;
        for (int i = 2; i < Project()->GetModelCount(); ++i) {
            const CHarloModelData* m = Project()->GetModel(i);
            rows << QString::number(m->GetModelId()) + QLatin1Char(' ') + m->GetName() +
                        (ticked.contains(m->GetName()) ? QStringLiteral(" ticked") : QString());
        }
        return rows;
    };
    ASSERT_EQ(shown(), models({}));
    // The row is found by its name and not by a fixed number, which keeps the tick on C whatever
    // the order of the list.
    for (int r = 0; r < dlg->List()->rowCount(); ++r)
        if (dlg->List()->item(r, 1)->text() == QLatin1String("C"))
            dlg->List()->item(r, 0)->setCheckState(Qt::Checked);

    // "Set As Default Model" of D's information bar.
    const std::vector<int>& rowMap = m_view->GetRowMap();
    const auto row = std::find(rowMap.begin(), rowMap.end(), d);
    ASSERT_NE(row, rowMap.end());
    m_view->selectRow(int(row - rowMap.begin()));
    ASSERT_EQ(m_view->GetSelectedModel(), d);
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    OnModal<CDlgWizardBarWnd>([](CDlgWizardBarWnd* bar) { bar->Step(1322)->click(); });
    Frame().OnCommand(HarloCmd::ModelInfo);
    // Checked before the window's list, so a refused command is not mistaken for a list that
    // failed to follow.
    ASSERT_EQ(Project()->GetModel(1)->GetName(), QStringLiteral("D")) << "Set As Default did not run";
    ASSERT_EQ(CDlgDeleteModelsWnd::Instance(), dlg);
    // The tick is expected by model name. If the window kept ticks by row number, the exchange of
    // D for the former default model could leave the tick on the wrong model.
    EXPECT_EQ(shown(), models({QStringLiteral("C")}));
    QStringList names;
    for (int r = 0; r < dlg->List()->rowCount(); ++r)
        names << dlg->List()->item(r, 1)->text();
    EXPECT_TRUE(names.contains(formerDefault)) << names.join(u'|').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("D"))) << names.join(u'|').toStdString();

    // Delete > Yes removes the ticked model only.
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    // The former default model is now in the list but unticked, so it has to survive together with
    // D, the new default.
    dlg->accept();
    QApplication::processEvents();
    QStringList left;
    for (int i = 0; i < Project()->GetModelCount(); ++i)
        left << Project()->GetModel(i)->GetName();
    EXPECT_FALSE(left.contains(QStringLiteral("C"))) << left.join(u'|').toStdString();
    EXPECT_TRUE(left.contains(formerDefault) && left.contains(QStringLiteral("D"))) << left.join(u'|').toStdString();
}

// A model renamed in the project window's Model Name cell, as the cell's editor hands the text
// to the grid: the open Delete Models window shows every model under the name the project holds.
TEST_F(SetupDialogsWindowTest, DeleteModelsShowsAModelRenamedInTheProjectWindow)
{
    for (const char* n : {"C", "D"})
        Project()->AddModel(new CHarloModelData(QString::fromLatin1(n), nullptr, true));
    m_app->UpdateAllDocuments();
    m_app->ShowDeleteModelsDialog();
    CDlgDeleteModelsWnd* dlg = CDlgDeleteModelsWnd::Instance();
    ASSERT_TRUE(dlg);
    const auto shown = [dlg] {
        QStringList rows;
        for (int r = 0; r < dlg->List()->rowCount(); ++r)
            rows << dlg->List()->item(r, 0)->text() + QLatin1Char(' ') + dlg->List()->item(r, 1)->text();
        return rows.join(QStringLiteral(" | ")).toStdString();
    };
    // Reads names and IDs from the project when called, so the same comparison serves before and
    // after the rename.
    const auto models = [this] {
        QStringList rows;
        for (int i = 2; i < Project()->GetModelCount(); ++i)
            rows << QString::number(Project()->GetModel(i)->GetModelId()) + QLatin1Char(' ') + Project()->GetModel(i)->GetName();
        return rows.join(QStringLiteral(" | ")).toStdString();
    };
    ASSERT_EQ(shown(), models());

    // C was added second to last: with four models its position is 4 - 2 = 2.
    const int c = Project()->GetModelCount() - 2;
    const std::vector<int>& rowMap = m_view->GetRowMap();
    const auto row = std::find(rowMap.begin(), rowMap.end(), c);
    ASSERT_NE(row, rowMap.end());
    const QModelIndex cell = m_view->GridModel()->index(int(row - rowMap.begin()), CHarloView::kColName);
    // Writing through the grid model is the route the cell's editor uses, so the rename passes the
    // same code as typing does. No refresh is requested here; the open window has to follow by
    // itself.
    ASSERT_TRUE(m_view->GridModel()->setData(cell, QStringLiteral("Front panel B")));
    ASSERT_EQ(Project()->GetModel(c)->GetName(), QStringLiteral("Front panel B"));
    EXPECT_EQ(shown(), models());
    EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), dlg);
}

// The user guide names, in bold as it names commands, every step of the bars that add, delete
// and inform on models and every button of the Delete Models window, as they read on the screen.
TEST_F(SetupDialogsWindowTest, TheGuideNamesEveryStepOfTheModelBarsAndOfDeleteModels)
{
    QFile file(SeaSourceDir() + QStringLiteral("/docs/user-guide.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Line breaks and repeated spaces become single spaces, so a bold name that wraps onto the
    // next line of the guide is still found.
    const QString guide = QString::fromUtf8(file.readAll()).simplified();
    // A button's text as a sentence names it: its lines joined, no full stop.
    const auto named = [&guide](QString text) {
        // A button reading "Add" and "model." on two lines is looked up as **Add model**,
        // asterisks included, so a mention that is not in bold does not count.
        text = text.simplified().remove(QRegularExpression(QStringLiteral("[.]$")));
        return guide.contains(QStringLiteral("**%1**").arg(text));
    };
    QStringList steps;
    // Collects the texts of a bar and then closes it through button 2. That button is left out
    // because it is not a step: its text changes between Skip and Close.
    const auto readBar = [&steps](CDlgWizardBarWnd* bar) {
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            if (b->objectName() != QLatin1String("Button2"))
                steps << b->text();
        bar->Step(2)->click();
    };
    SetProgressLevel(Project(), 70);
    Frame().UpdateCommandUi();
    OnModal<CDlgWizardBarWnd>(readBar);
    Frame().OnCommand(HarloCmd::AddDelModel);
    m_view->selectRow(2);
    OnModal<CDlgWizardBarWnd>(readBar);
    Frame().OnCommand(HarloCmd::ModelInfo);
    // Guards the loop at the end, which would pass without checking anything if the bars had
    // yielded no texts.
    ASSERT_GE(steps.size(), 8) << steps.join(u'|').toStdString();
    m_app->ShowDeleteModelsDialog();
    CDlgDeleteModelsWnd* dlg = CDlgDeleteModelsWnd::Instance();
    ASSERT_TRUE(dlg);
    steps << dlg->windowTitle() << dlg->findChild<QCheckBox*>(QStringLiteral("Check1003"))->text();
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        steps << b->text().remove(QLatin1Char('&'));
    m_app->CloseDeleteModelsDialog();
    for (const QString& step : steps)
        EXPECT_TRUE(named(step)) << "**" << step.simplified().toStdString() << "** is not in the guide";
}

// Writes a second populated project to disk, picks it through the file prompt, ticks one of its
// two models and checks that this one alone is added at the end of the open project.
TEST_F(SetupDialogsWindowTest, ImportListsAnotherProjectsModelsAndAddsTheCheckedOnes)
{
    const QString other = WriteProject(*MakePopulatedProject(), QStringLiteral("other.hlo"));
    CHarloFilePrompt::SetAnswer([&](const CHarloFilePrompt::Request&) { return QStringList{other}; });
    OnModal<CDlgImportHarloModelWnd>([](CDlgImportHarloModelWnd* dlg) {
        QPushButton* ok = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        // Opens the file prompt, which answers with the written project, and fills the list with
        // its models. OK stays disabled until a row is ticked.
        ButtonOf(dlg, 1321)->click();
        ASSERT_EQ(dlg->List()->rowCount(), 2);
        EXPECT_EQ(dlg->List()->item(1, 2)->text(), QStringLiteral("default.revo"));
        dlg->List()->item(1, 0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    m_app->GetHarloDoc()->ImportDesignModels();
    ASSERT_EQ(Project()->GetModelCount(), 3);
    // The project already has a model named Default, so the incoming one is told apart by the
    // suffix.
    EXPECT_EQ(Project()->GetModel(2)->GetName(), QStringLiteral("Default (imported)"));
}

// Runs the settings dialog twice on the default model's link: editable, where an incomplete form
// is refused and then cancelled, and read-only, where OK is accepted. After the cancelled run the
// link has to hold what it held before.
TEST_F(SetupDialogsWindowTest, RevoSettingsRefuseOkUntilTheyAreCompleteAndTouchTheLinkOnlyThen)
{
    CRevoProject* link = Project()->GetModel(1)->GetLink();
    CZoStringList none;
    CHarloFilePrompt::SetAnswer([](const CHarloFilePrompt::Request& r) {
        // Answers the prompt for several files with three paths and any other kind of prompt with
        // an empty list.
        return r.kind == CHarloFilePrompt::Kind::OpenMany ? QStringList{"/x/one.txt", "/y/one.txt", "/y/two.txt"} : QStringList();
    });
    QString quill;
    OnModal<CDlgSetRevoProjectWnd>([&](CDlgSetRevoProjectWnd* dlg) {
        QTableWidget* inputs = dlg->findChild<QTableWidget*>(QStringLiteral("List1119"));
        EXPECT_EQ(inputs->rowCount(), 2);
        ButtonOf(dlg, 1102)->click();
        // Two files were listed already and three are offered. /y/one.txt has the same file name
        // as /x/one.txt and is left out, which gives 2 + 2 = 4 rows.
        EXPECT_EQ(inputs->rowCount(), 4) << "one.txt from a second folder is skipped";
        // Emptying the target is what makes the form incomplete. The messages are cleared next, so
        // the comparison after OK sees that one complaint and nothing earlier.
        dlg->findChild<QComboBox*>(QStringLiteral("Combo1143"))->setEditText(QString());
        m_ui->messages.clear();
        ClickOk(dlg);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(m_ui->messages, QStringList{HarloDlgText(HarloDlgStr::MsgSelectTarget)});
        dlg->reject();
    });
    EXPECT_FALSE(m_app->RunSetRevoProjectDialog(*link, true, quill));
    // The dialog showed four files, yet the link still has two: the dialog edits its own copy
    // until OK is accepted.
    EXPECT_EQ(link->GetInputPowerFileCount(), 2);
    EXPECT_EQ(link->GetMainTargetCavity(), QStringLiteral("Cabin"));

    // Read-only: the project's controls are disabled.
    OnModal<CDlgSetRevoProjectWnd>([&](CDlgSetRevoProjectWnd* dlg) {
        EXPECT_FALSE(ButtonOf(dlg, 1105)->isEnabled());
        EXPECT_FALSE(ButtonOf(dlg, 1102)->isEnabled());
        EXPECT_TRUE(ButtonOf(dlg, 1174)->isEnabled());
        ClickOk(dlg);
        if (dlg->isVisible()) {
            ADD_FAILURE() << "OK kept the dialog: " << m_ui->messages.join(u'|').toStdString();
            dlg->reject();
        }
    });
    // The second argument is false here, which opens the dialog read-only; accepting it still
    // returns true.
    EXPECT_TRUE(m_app->RunSetRevoProjectDialog(*link, false, quill));
}

// The picker is a second window that opens beside the subsystem dialog and stays open after a
// pick, so several can be added in a row. The picks are stored in the model when the subsystem
// dialog itself is accepted.
TEST_F(SetupDialogsWindowTest, InputSubsystemsArePickedOneAfterTheOtherAndStoredOnOk)
{
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* dlg) {
        EXPECT_EQ(dlg->List()->count(), 1);
        ButtonOf(dlg, 4537)->click();
        // The picker does not block, so the handler goes on after the click and fetches it
        // directly instead of registering another OnModal.
        CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
        ASSERT_TRUE(picker && picker->isVisible());
        EXPECT_EQ(picker->Combo()->count(), 1);
        picker->Combo()->setCurrentText(QStringLiteral("Cabin"));
        // Accepting the picker adds the chosen name to the dialog's list, taking it from one entry
        // to two, and leaves the picker open.
        picker->accept();
        EXPECT_TRUE(picker->isVisible()) << "the picker stays for the next pick";
        EXPECT_EQ(dlg->List()->count(), 2);
        ClickOk(dlg);
    });
    EXPECT_TRUE(m_app->RunEditInputSubsystemsDialog(1, 2));
    // Gives a pending removal of the picker the chance to run before the check that no instance is
    // left.
    QApplication::processEvents();
    EXPECT_EQ(CDlgSelSubsystemsWnd::GetSelSubsystemsDialog(), nullptr) << "the picker goes with its dialog";
    EXPECT_EQ(Project()->GetModel(1)->GetSubsystemList(2).GetAt(0)->nInput, 1);
}

// A name typed into the picker of the sample's input plates, then Return, as the keys reach the
// picker's window: the plate it names is added once, as the model spells it; a name of no plate
// of the model (the model program's "Hood-F" among them) adds nothing, becomes no choice and is
// answered with a message; a plate listed already adds nothing.
TEST_F(SetupDialogsWindowTest, ReturnInThePickerAddsThePlateTheTypedNameNamesOrSaysItNamesNone)
{
    // The sample project and the files it goes with are copied into the test's own folder, so the
    // originals under examples are not opened.
    for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name), Path(QLatin1String(name))));
    ASSERT_NE(m_app->OpenDocumentFile(Path(QStringLiteral("sample-car.hlo"))), nullptr);
    // The plates the sample already lists as input; the dialog is rejected at the end of each
    // case, so all cases start from these two.
    const QStringList listed = {QStringLiteral("Dash upper"), QStringLiteral("Floor front-L")};
    // added holds the plate in the model's own spelling, or null when nothing may be added. The
    // case "roof front" expects "Roof front", so letter case does not matter for the match, while
    // "Hood-F" must not be taken for "Hood".
    const struct {
        const char* typed;
        const char* added;
        bool message;
    } cases[] = {
        {"Hood", "Hood", false},
        {"roof front", "Roof front", false},
        {"Hood-F", nullptr, true},
        {"x", nullptr, true},
        {"Dash upper", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_ui->messages.clear();
        QStringList shown;
        int choicesBefore = -1, choicesAfter = -1;
        OnModal<CDlgEditInputSubsystemsWnd>([&](CDlgEditInputSubsystemsWnd* dlg) {
            ButtonOf(dlg, 4537)->click();
            CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
            ASSERT_TRUE(picker && picker->isVisible());
            choicesBefore = picker->Combo()->count();
            // The keys are sent to the window and not to the combo box, so they take the path of
            // real typing. That needs the picker active and the combo box focused, or the keys
            // would reach another control.
            picker->activateWindow();
            picker->Combo()->setFocus();
            for (QChar ch : QString::fromLatin1(c.typed))
                QTest::keyClick(picker->windowHandle(), ch.toLatin1());
            QTest::keyClick(picker->windowHandle(), Qt::Key_Return);
            choicesAfter = picker->Combo()->count();
            for (int i = 0; i < dlg->List()->count(); ++i)
                shown << dlg->List()->item(i)->text();
            dlg->reject();
        });
        m_app->RunEditInputSubsystemsDialog(1, 1);
        QStringList expected = listed;
        if (c.added)
            expected << QLatin1String(c.added);
        // The rows are compared in the order shown, and the dialog lists them sorted. Adding Hood
        // therefore has to give Dash upper, Floor front-L, Hood.
        expected.sort();
        EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(choicesAfter, choicesBefore) << "a typed name became a choice";
        // For the cases without a message the expected text is empty, so an unexpected message
        // fails the test too, including for a plate that is already listed.
        EXPECT_EQ(m_ui->messages.join(QLatin1Char('\n')).toStdString(),
                  c.message ? CDlgEditInputSubsystems::NotACandidateText(QLatin1String(c.typed)).toStdString() : std::string());
    }
}

// Prepares a part on the Dash SYSTEM and visits two dialogs. Ticks in the reference area dialog
// take effect at once and survive a reject; those in the part selection wait for OK.
TEST_F(SetupDialogsWindowTest, PartsDialogsShowTheSystemsPartsAndTheirPanels)
{
    CHarloSystem* dash = Project()->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash SYSTEM"));
    auto* record = new TAG_ETLPARTS;
    record->strText1 = QStringLiteral("Carpet");
    record->strText2 = QStringLiteral("Carpet 101");
    dash->GetEtlPartsList(0).Add(record);
    // Starts with the one panel switched on, so that unticking it below shows up as a change from
    // {1} to {0}.
    dash->GetPartRefAreas().GetAt(0)->subsystems = {1};
    OnModal<CDlgDefPartRefAreaWnd>([](CDlgDefPartRefAreaWnd* dlg) {
        ASSERT_EQ(dlg->Tree()->topLevelItemCount(), 1);
        dlg->Tree()->setCurrentItem(dlg->Tree()->topLevelItem(0)->child(0));
        ASSERT_EQ(dlg->Panels()->rowCount(), 1);
        EXPECT_EQ(dlg->Panels()->item(0, 0)->text(), QStringLiteral("Dash"));
        dlg->Panels()->item(0, 0)->setCheckState(Qt::Unchecked);
        dlg->reject();
    });
    m_app->RunDefineRefAreaDialog(1);
    // The dialog was rejected, yet the panel is off and the document is modified, because the tick
    // went into the project when it was changed.
    EXPECT_EQ(dash->GetPartRefAreas().GetAt(0)->subsystems, (CZoArray<int>{0}));
    EXPECT_TRUE(m_app->GetHarloDoc()->IsModified());

    // The same part is added to the second list as well; the dialog still shows it as one
    // top-level entry.
    dash->GetEtlPartsList(1).Add(new TAG_ETLPARTS{QStringLiteral("Carpet"), QStringLiteral("Carpet 101"), {}});
    OnModal<CDlgSelCalcPartsWnd>([](CDlgSelCalcPartsWnd* dlg) {
        ASSERT_EQ(dlg->Tree()->topLevelItemCount(), 1);
        dlg->Tree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dlg->reject();
    });
    EXPECT_FALSE(m_app->RunSelectPartsDialog(1)) << "Cancel changes nothing";
    // Two entries before and after the cancelled run. The accepted run below replaces them with
    // the single entry Carpet.
    EXPECT_EQ(Project()->GetModel(1)->GetCalcTextList().GetCount(), 2);
    OnModal<CDlgSelCalcPartsWnd>([](CDlgSelCalcPartsWnd* dlg) {
        dlg->Tree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        ClickOk(dlg);
    });
    EXPECT_TRUE(m_app->RunSelectPartsDialog(1));
    EXPECT_EQ(Names(&Project()->GetModel(1)->GetCalcTextList()), QStringList{"Carpet"});
}

// Builds the dialog directly on the default model's group, moves two SYSTEMs into a new group and
// renames it in the tree. The names are read back from the SYSTEM while the dialog is still open,
// so they are stored without an OK.
TEST_F(SetupDialogsWindowTest, GroupingAssemblesAGroupAndSwallowsEnterAndEscape)
{
    CHarloSystemGroup* group = Project()->GetModel(1)->GetSystemGroup(2);
    // Clearing the group name puts the existing SYSTEM among the ungrouped ones; together with
    // Roof that makes the two rows expected below.
    group->GetSystem(0)->SetGroupName(QString());
    group->AddSystem(QStringLiteral("Roof"), 2);
    CDlgSystemGroupingWnd dlg(group, &Frame());
    // Shown without a modal loop, so the test can work with it line by line and no handler is
    // needed. The dialog lives on the stack and ends with the test.
    dlg.show();
    ASSERT_EQ(dlg.Ungrouped()->rowCount(), 2);
    dlg.Ungrouped()->selectAll();
    ButtonOf(&dlg, 1321)->click();
    EXPECT_EQ(dlg.Members()->rowCount(), 2);
    ButtonOf(&dlg, 1323)->click();
    ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.Tree()->topLevelItem(0)->text(0), QStringLiteral("Group1"));
    dlg.Tree()->topLevelItem(0)->setText(0, QStringLiteral("Front"));
    // Position 1 is Roof, the SYSTEM added above, so renaming the tree entry has to reach the
    // members of the group.
    EXPECT_EQ(group->GetSystem(1)->GetGroupName(), QStringLiteral("Front"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A plain QDialog closes on Escape, so a dialog that is still visible shows that it handles
    // the key itself.
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(dlg.isVisible());
}

// The project path is typed as well as chosen with "...": a missing file is refused on OK with its
// name, an existing one reaches the model's link.
TEST_F(SetupDialogsWindowTest, TheRevoProjectPathIsTypedAsWellAsChosen)
{
    CRevoProject* link = Project()->GetModel(1)->GetLink();
    const QString typed = Path(QStringLiteral("typed.revo"));
    {
        QFile file(typed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Makes sure the final comparison can fail: if the link held this path already, it would prove
    // nothing.
    ASSERT_NE(link->GetProjectFile(), typed);
    QString quill;
    bool editable = false;
    bool keptOnMissing = false;
    QStringList said;
    OnModal<CDlgSetRevoProjectWnd>([&](CDlgSetRevoProjectWnd* dlg) {
        auto* field = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1109"));
        editable = !field->isReadOnly();
        field->setText(Path(QStringLiteral("missing.revo")));
        m_ui->messages.clear();
        ClickOk(dlg);
        keptOnMissing = dlg->isVisible();
        // Copied before the second OK, so that it holds just the answer to the missing file.
        said = m_ui->messages;
        field->setText(typed);
        ClickOk(dlg);
        if (dlg->isVisible()) {
            ADD_FAILURE() << "OK kept the dialog: " << m_ui->messages.join(u'|').toStdString();
            dlg->reject();
        }
    });
    EXPECT_TRUE(m_app->RunSetRevoProjectDialog(*link, true, quill));
    EXPECT_TRUE(editable);
    EXPECT_TRUE(keptOnMissing);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("missing.revo"))) << said[0].toStdString();
    EXPECT_EQ(link->GetProjectFile(), typed);
}

// A SYSTEM added on the default model is missing in the other model: ticking it there says so at
// once and offers Edit SYSTEM; No leaves it unticked, Yes with its parts chosen keeps the tick,
// and OK enables it in that model.
TEST_F(SetupDialogsWindowTest, TickingASystemTheModelLacksOffersEditSystem)
{
    m_view->selectRow(1);
    // Adds Bulkhead on the default model and confirms with OK, which creates the situation the
    // rest of the test needs.
    OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* dlg) {
        OnModal<CDlgMakeUserPartsWnd>([](CDlgMakeUserPartsWnd* add) {
            add->findChild<QLineEdit*>(QStringLiteral("Edit1311"))->setText(QStringLiteral("Bulkhead"));
            for (int row : {0, 1})
                add->List(1331)->item(row)->setCheckState(Qt::Checked);
            ClickOk(add);
        });
        ButtonOf(dlg, 1020)->click();
        ButtonOf(dlg, 1)->click();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
    ASSERT_TRUE(Project()->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead")));
    // OK on the default model does not create the new SYSTEM in the target model. If it did, the
    // tick below would ask nothing.
    ASSERT_FALSE(Project()->GetModel(0)->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead")));

    m_view->selectRow(0);
    QStringList askedNo;
    QStringList askedYes;
    // The starting values are the opposite of what is expected, so a handler that did not run
    // fails the checks instead of passing them.
    bool keptAfterNo = true;
    bool keptAfterYes = false;
    bool edited = false;
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* dlg) {
        QTableWidget* list = dlg->List();
        int row = -1;
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == QStringLiteral("Bulkhead"))
                row = r;
        ASSERT_GE(row, 0);
        m_ui->messages.clear();
        // The answer has to be set before the tick, because the question is asked and answered
        // inside setCheckState.
        m_ui->answer = IHarloUserInteraction::Answer::No;
        list->item(row, 0)->setCheckState(Qt::Checked);
        askedNo = m_ui->messages;
        // With No the tick has been taken back by the time setCheckState returns, so the next tick
        // is again a real change and asks again.
        keptAfterNo = list->item(row, 0)->checkState() == Qt::Checked;

        m_ui->messages.clear();
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        // Yes opens the edit dialog from within the tick, so its handler is registered first.
        // Accepting it with both cavities ticked is what lets the tick stay.
        OnModal<CDlgMakeUserPartsWnd>([&](CDlgMakeUserPartsWnd* edit) {
            edited = true;
            for (int r : {0, 1})
                edit->List(1331)->item(r)->setCheckState(Qt::Checked);
            ClickOk(edit);
        });
        list->item(row, 0)->setCheckState(Qt::Checked);
        askedYes = m_ui->messages;
        keptAfterYes = list->item(row, 0)->checkState() == Qt::Checked;
        // Should OK ask anything more, it is answered with No, so the result rests on the tick and
        // the parts chosen above.
        m_ui->answer = IHarloUserInteraction::Answer::No;
        ButtonOf(dlg, 1)->click();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
    ASSERT_EQ(askedNo.size(), 1);
    EXPECT_TRUE(askedNo[0].contains(QStringLiteral("Edit SYSTEM"))) << askedNo[0].toStdString();
    EXPECT_FALSE(keptAfterNo);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(keptAfterYes) << askedYes.join(u'|').toStdString();
    const CHarloSystem* bulkhead = Project()->GetModel(0)->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead"));
    ASSERT_TRUE(bulkhead);
    EXPECT_EQ(bulkhead->GetEnabled(), 1);
}

