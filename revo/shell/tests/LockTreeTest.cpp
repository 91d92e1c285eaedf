// The lock dialog's content without windows: the tree of unlocked and locked panels or parts,
// new locks over chosen items, the checks of a new lock's choices, unlocking.
#include "../../model/tests/ModelCoreTestSupport.h"

#include "shell/CLockTree.h"
#include "shell/RevoShellStringIds.h"

#include "model/CLockPassword.h"
#include "model/CModelProtection.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "trim/CZoTrimPartsList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// "text:image:lock[children...]" of every root, to compare trees in one line.
QStringList Describe(const std::vector<CLockTree::Item>& items)
{
    // Only one level of children is written. In the expected texts image 1 is the unlocked root, 0
    // a lock, 2 a panel and 3 a part; children show lock number 0 even below a lock.
    QStringList out;
    for (const CLockTree::Item& root : items) {
        QStringList children;
        for (const CLockTree::Item& c : root.children)
            children << QStringLiteral("%1:%2:%3").arg(c.text).arg(c.image).arg(c.lockNumber);
        out << QStringLiteral("%1:%2:%3[%4]").arg(root.text).arg(root.image).arg(root.lockNumber).arg(children.join(","));
    }
    return out;
}

/// Shells A, B, E with trim sets of those names, parts 10 Dash, 20 Floor, 30 Roof.
class LockTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The iteration count is static and outlives the test, so it is saved here and put back in
        // TearDown. A count of 16 keeps making each password record cheap.
        m_iterations = CLockPassword::GetNewRecordIterations();
        CLockPassword::SetNewRecordIterations(16);
        project.reset(MakeTestProject(QStringLiteral("Locked")));
        project->GetSubsystemSet()->AddShell(new CModelShell(QStringLiteral("E")));
        db = new CZoTrimDatabase(QStringLiteral("Trim Database"), project->GetASEAData());
        for (const char* name : {"A", "B", "E"})
            db->AddTrimSet(new CZoTrimMapSet(QString::fromLatin1(name)));
        db->GetTrimPartsList().AddPart(10, QStringLiteral("Dash"));
        db->GetTrimPartsList().AddPart(20, QStringLiteral("Floor"));
        db->GetTrimPartsList().AddPart(30, QStringLiteral("Roof"));
        // Attaching comes after the trim sets and parts exist. Both protections must return this
        // same database, otherwise the locks would be kept elsewhere.
        ASSERT_EQ(project->GetPanelProtection()->Attach(project.get()), db);
        ASSERT_EQ(project->GetTrimPartsProtection()->Attach(project.get()), db);
    }
    void TearDown() override { CLockPassword::SetNewRecordIterations(m_iterations); }

    // Declared before the project, so it is created first and destroyed last.
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project;
    // Not owned here: the project's SEA data is its parent.
    CZoTrimDatabase* db = nullptr;
    int m_iterations = 0;
};

TEST_F(LockTreeTest, PanelTreeShowsLocksThatHoldPanels)
{
    CLockTree tree(project.get());
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[A:2:0,B:2:0,E:2:0]"}));
    EXPECT_EQ(tree.NewLockRefusal(), 0);
    EXPECT_EQ(tree.LockableTexts(), QStringList({"A", "B", "E"}));

    // Lock takes positions in the list of unlocked items, not panel numbers, and returns the
    // number of the new lock. Positions shift once items are locked: 0 means A here but B in the
    // third call.
    EXPECT_EQ(tree.Lock({0, 2}, QStringLiteral("one")), 1); // A and E
    tree.Fill();
    // A lock over no item is recorded but gets no item in the tree.
    EXPECT_EQ(tree.Lock({}, QStringLiteral("two")), 2);
    EXPECT_EQ(tree.Lock({0}, QStringLiteral("three")), 3);     // B
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[]", "Lock #1:0:1[A:2:0,E:2:0]", "Lock #3:0:3[B:2:0]"}));
    EXPECT_EQ(tree.NewLockRefusal(), RevoShellStr::MsgNoUnlockedPanel);
    // The empty lock 2 still counts and uses up its number, which is why the next one is 3
    // although the tree shows two locks.
    EXPECT_EQ(project->GetPanelProtection()->GetLockCount(), 3);
}

TEST_F(LockTreeTest, PartsModeLocksByPartNumber)
{
    CLockTree tree(project.get());
    tree.SetMode(CLockTree::kTrimParts);
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[Dash:3:0,Floor:3:0,Roof:3:0]"}));
    EXPECT_EQ(tree.Lock({1}, QStringLiteral("pw")), 1);
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[Dash:3:0,Roof:3:0]", "Lock #1:0:1[Floor:3:0]"}));
    // The argument is a position in the parts list: 1 is Floor, whose part number is 20.
    EXPECT_EQ(db->GetTrimPartsList().GetTrimPart(1)->GetLockNum(), 1);
    // Panels are another protection: nothing is locked there.
    tree.SetMode(CLockTree::kPanels);
    // Positions of locks count from 0 within the current mode. A number without a lock there gives
    // -1, and so does 0, the number of unlocked items.
    EXPECT_EQ(tree.PositionOfLock(1), -1);
    tree.SetMode(CLockTree::kTrimParts);
    EXPECT_EQ(tree.PositionOfLock(1), 0);
    EXPECT_EQ(tree.PositionOfLock(0), -1);
}

TEST_F(LockTreeTest, UnlockingOneLockKeepsTheOther)
{
    CLockTree tree(project.get());
    tree.Fill();
    tree.Lock({0}, QStringLiteral("one")); // A
    tree.Fill();
    tree.Lock({0}, QStringLiteral("two")); // B
    // Unlock wants a position, not a lock number, hence the conversion: lock 2 stands at position
    // 1. The remaining lock keeps its number and its password.
    tree.Unlock(tree.PositionOfLock(2));
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[B:2:0,E:2:0]", "Lock #1:0:1[A:2:0]"}));
    const CModelProtection* panels = project->GetPanelProtection();
    ASSERT_EQ(panels->GetLockCount(), 1);
    EXPECT_TRUE(panels->CheckPassword(1, QStringLiteral("one")));
}

TEST_F(LockTreeTest, WithoutTrimDatabaseEveryShellIsUnlockedAndNoPartIsListed)
{
    // The pointer is cleared because the database is gone from the project after this call.
    project->GetASEAData()->DeleteChild(db);
    db = nullptr;
    CLockTree tree(project.get());
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[A:2:0,B:2:0,E:2:0]"}));
    // The tree still lists A at position 0, but without a database the lock cannot be stored, and
    // 0 reports that none was made.
    EXPECT_EQ(tree.Lock({0}, QStringLiteral("pw")), 0);
    tree.SetMode(CLockTree::kTrimParts);
    EXPECT_EQ(Describe(tree.Fill()), QStringList({"Unlocked:1:0[]"}));
    EXPECT_EQ(tree.NewLockRefusal(), RevoShellStr::MsgNoUnlockedPart);
}

TEST(LockTreeCheckTest, NewLockChoices)
{
    // Message 0 accepts the choice. Two empty passwords agree but are still refused, and the
    // comparison is exact, so letter case and a trailing blank count.
    const struct {
        std::vector<int> checked;
        const char* password;
        const char* repeated;
        int message;
    } cases[] = {
        {{}, "pw", "pw", RevoShellStr::MsgNoItemChecked},
        {{0}, "", "", RevoShellStr::MsgWrongPassword},
        {{0}, "pw", "Pw", RevoShellStr::MsgPasswordsDiffer},
        {{0}, "pw", "pw ", RevoShellStr::MsgPasswordsDiffer},
        {{0, 2}, "pw", "pw", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLockTree::CheckNewLock(c.checked, QString::fromLatin1(c.password), QString::fromLatin1(c.repeated)),
                  c.message)
            << c.password << "/" << c.repeated;
}

} // namespace
