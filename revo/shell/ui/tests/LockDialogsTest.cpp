// The lock dialogs: the lock tree with its buttons, the new lock's item and password checks,
// and the unlock password that keeps the dialog open when wrong.
#include "../../../model/tests/ModelCoreTestSupport.h"

#include "ui/CDlgLockItems.h"
#include "ui/CDlgLockModel.h"
#include "ui/CDlgUnlockPassword.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/RevoShellStringIds.h"

#include "model/CLockPassword.h"
#include "model/CModelProtection.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the user at every message the dialogs show: it answers OK at once, so no test
// waits on a box, and keeps the texts in order for comparison. The handler is shared by the whole
// program and captures `this`, so the destructor has to replace it with an empty one, and a second
// recorder would take over the first one's messages.
class MessageRecorder {
public:
    MessageRecorder()
    {
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            texts << text;
            return IRevoUserInteraction::kIdOk;
        });
    }
    ~MessageRecorder() { CRevoDialogMessages::SetHandler({}); }
    QStringList texts;
};

// Expected messages are looked up by id, so the tests compare which message came and do not depend
// on its wording.
QString Text(int id) { return CRevoDialogMessages::Text(id); }

/// The lock dialog with its two inner dialogs answered by the test.
class TestLockModel : public CDlgLockModel {
public:
    using CDlgLockModel::CDlgLockModel;
    bool itemsOk = true;
    // Indexes into the list offered at that moment, not into the database: once "B" is locked only
    // "A" is offered, and 0 means "A".
    std::vector<int> positions;
    QString password = QStringLiteral("pw");
    bool passwordOk = true;
    // The run counters show whether the dialog got as far as asking, which the tree alone cannot
    // tell when nothing changes.
    int itemRuns = 0;
    QStringList offered;
    int unlockRuns = 0;

protected:
    bool RunLockItems(const QStringList& texts, std::vector<int>& out, QString& pw) override
    {
        ++itemRuns;
        offered = texts;
        out = positions;
        pw = password;
        return itemsOk;
    }
    // Neither the protection nor the number passed in is looked at; `passwordOk` alone decides.
    // Real password checking is covered by the test of the unlock dialog.
    bool RunUnlockPassword(const CModelProtection&, int) override
    {
        ++unlockRuns;
        return passwordOk;
    }
};

class LockDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The iteration count is static, so the old value is kept here and put back in TearDown;
        // otherwise 16 would stay in force for later tests of the same process.
        m_iterations = CLockPassword::GetNewRecordIterations();
        CLockPassword::SetNewRecordIterations(16);
        project.reset(MakeTestProject(QStringLiteral("Locked")));
        db = new CZoTrimDatabase(QStringLiteral("Trim Database"), project->GetASEAData());
        for (const char* name : {"A", "B"})
            db->AddTrimSet(new CZoTrimMapSet(QString::fromLatin1(name)));
        db->GetTrimPartsList().AddPart(10, QStringLiteral("Dash"));
        project->GetPanelProtection()->Attach(project.get());
        project->GetTrimPartsProtection()->Attach(project.get());
    }
    void TearDown() override { CLockPassword::SetNewRecordIterations(m_iterations); }
    // Flattens the top level to "text/child count", such as "Lock #1/1", so one comparison checks
    // the order, names and sizes of the groups. The names of the children are not compared.
    QStringList Roots(const QTreeWidget* tree) const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << QStringLiteral("%1/%2").arg(tree->topLevelItem(i)->text(0)).arg(tree->topLevelItem(i)->childCount());
        return out;
    }

    CTestRevoContext context;
    MessageRecorder messages;
    // Members are destroyed in reverse order, so the project goes while the recorder and the
    // context declared above it still exist.
    std::unique_ptr<CHSEAProject> project;
    CZoTrimDatabase* db = nullptr;
    int m_iterations = 0;
};

TEST_F(LockDialogsTest, NewLockAndUnlockRebuildTheTree)
{
    // Declared before the dialog, which is given its address, so that the document outlives it.
    CRevoDoc doc;
    TestLockModel dialog(project.get(), &doc);
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/2"}));
    // Position 1 of the offered "A", "B" is "B": it moves to lock 1 and "A" stays under
    // "Unlocked".
    dialog.positions = {1};
    dialog.OnNewLock();
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    EXPECT_EQ(dialog.offered, QStringList({"A", "B"}));
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/1", "Lock #1/1"}));
    dialog.positions = {0};
    dialog.OnNewLock();
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/0", "Lock #1/1", "Lock #2/1"}));
    // Nothing left to lock: message 7886, the item dialog does not run.
    dialog.OnNewLock();
    EXPECT_EQ(dialog.itemRuns, 2);
    EXPECT_EQ(messages.texts, QStringList({Text(RevoShellStr::MsgNoUnlockedPanel)}));

    // The unlock button follows the selected item.
    QTreeWidget* tree = dialog.GetTree();
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(dialog.GetUnlockButton()->isEnabled());
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_TRUE(dialog.GetUnlockButton()->isEnabled());
    // A set inside a lock is not the lock itself, so selecting it does not enable the button.
    tree->setCurrentItem(tree->topLevelItem(2)->child(0));
    EXPECT_FALSE(dialog.GetUnlockButton()->isEnabled());

    // A refused password keeps the lock; an accepted one removes lock 2 only.
    tree->setCurrentItem(tree->topLevelItem(2));
    dialog.passwordOk = false;
    dialog.OnUnlock();
    EXPECT_EQ(Roots(tree), QStringList({"Unlocked/0", "Lock #1/1", "Lock #2/1"}));
    // Cleared after the refused try, so the mark checked below can only come from the accepted
    // unlock.
    doc.SetModifiedFlag(false);
    dialog.passwordOk = true;
    dialog.OnUnlock();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(dialog.unlockRuns, 2);
    EXPECT_EQ(Roots(tree), QStringList({"Unlocked/1", "Lock #1/1"}));
    EXPECT_EQ(tree->topLevelItem(1)->data(0, CDlgLockModel::kLockNumberRole).toInt(), 1);
    // "B" at index 1 was locked first and keeps lock 1; "A" at index 0 had lock 2 and is back to
    // 0, which means unlocked.
    EXPECT_EQ(db->GetTrimSet(1)->GetLockNum(), 1);
    EXPECT_EQ(db->GetTrimSet(0)->GetLockNum(), 0);
}

TEST_F(LockDialogsTest, PartsModeShowsTheParts)
{
    // Without a document the dialog must still lock and rebuild its tree; there is just nothing to
    // mark as changed.
    TestLockModel dialog(project.get(), nullptr);
    dialog.SetMode(CLockTree::kTrimParts);
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/1"}));
    EXPECT_EQ(dialog.GetTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Dash"));
    dialog.itemsOk = false; // cancelled: nothing changes
    dialog.positions = {0};
    dialog.OnNewLock();
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/1"}));
    dialog.itemsOk = true;
    dialog.OnNewLock();
    EXPECT_EQ(Roots(dialog.GetTree()), QStringList({"Unlocked/0", "Lock #1/1"}));
    dialog.OnNewLock();
    EXPECT_EQ(messages.texts, QStringList({Text(RevoShellStr::MsgNoUnlockedPart)}));
}

TEST_F(LockDialogsTest, LetsGoOfAModelProjectAboutToBeDeleted)
{
    TestLockModel dialog(project.get(), nullptr);
    dialog.show();
    // Only the notice is sent; the project itself lives until the fixture goes. The dialog must
    // drop its pointer on the notice, since the object also stays usable after closing, as the
    // OnNewLock call below shows.
    CRevoElementWatch::Instance().ElementDeleting(project.get());
    EXPECT_EQ(dialog.GetLockTree().GetProject(), nullptr);
    EXPECT_EQ(dialog.GetTree()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.OnNewLock(); // nothing to lock any more
    EXPECT_EQ(dialog.itemRuns, 0);
}

// Walks through three refusals, each with its own message, and then an accepted entry. The edits
// are not refilled between tries, so each step depends on what the last one left in them.
TEST_F(LockDialogsTest, LockItemsRefusesMissingChoices)
{
    CDlgLockItems dialog({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(dialog.GetList()->item(2)->checkState(), Qt::Checked);
    dialog.OnAllBox(false);
    dialog.GetPasswordEdit()->setText(QStringLiteral("pw"));
    dialog.GetRepeatEdit()->setText(QStringLiteral("pw"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.GetList()->item(0)->setCheckState(Qt::Checked);
    dialog.GetList()->item(2)->setCheckState(Qt::Checked);
    // Differs from "pw" only in case, which must count as a different password.
    dialog.GetRepeatEdit()->setText(QStringLiteral("PW"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The repeat edit still holds "PW", yet the expected message is the wrong-password one and not
    // the one for differing passwords: the empty check has to come before the comparison.
    dialog.GetPasswordEdit()->clear();
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts, QStringList({Text(RevoShellStr::MsgNoItemChecked), Text(RevoShellStr::MsgPasswordsDiffer),
                                           Text(RevoShellStr::MsgWrongPassword)}));
    // Matches the "PW" left in the repeat edit, so this passes only if the refusals kept that
    // text.
    dialog.GetPasswordEdit()->setText(QStringLiteral("PW"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCheckedPositions(), std::vector<int>({0, 2}));
    EXPECT_EQ(dialog.GetPassword(), QStringLiteral("PW"));
}

TEST_F(LockDialogsTest, WrongPasswordKeepsTheDialogWithAnEmptyEdit)
{
    CPanelProtection* panels = project->GetPanelProtection();
    panels->LockPanels(QStringLiteral("Secret"), nullptr);
    CDlgUnlockPassword dialog(*panels, 0);
    // Has to be shown first, or the visibility check after the refusal could not hold.
    dialog.show();
    dialog.GetEdit()->setText(QStringLiteral("secret"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetEdit()->text().isEmpty());
    EXPECT_EQ(messages.texts, QStringList({Text(RevoShellStr::MsgWrongPassword)}));
    EXPECT_EQ(panels->GetLockCount(), 1);
    // The refusal emptied the edit, so the whole password is entered again, this time in the right
    // case.
    dialog.GetEdit()->setText(QStringLiteral("Secret"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
