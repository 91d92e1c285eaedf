// The merge order dialog's rules without a window, on the sample car with user data sets: the
// stored orders renumbered behind the base, adding, removing and moving keeping them without
// gaps, input powers never listed, and Cancel that leaves every order as it was.
#include "ModifyTestSupport.h"

#include "modify/CDlgMergeOrder.h"

#include "model/CHSEAGeneralData.h"

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

// Builds one sample project with five extra data sets of differing types and stored orders, then
// drives the dialog object directly and compares its merged and not-merged lists with the orders
// it reports. Positions passed to Add, MoveUp, MoveDown and Remove count from zero within a list,
// while orders count from one with the base first. The dialog keeps its own state until Commit
// writes it to the data sets, after which the project's merge list is read back.
class MergeOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        // A fatal failure here ends SetUp and skips the test body, so Add never runs on a null
        // project.
        ASSERT_NE(m_project, nullptr);
        // Orders 5 and 9 leave gaps to close, 0 is a candidate not merged yet, and -1 keeps a set
        // out of both lists.
        m_a = Add(QStringLiteral("User CLF A"), 61, 5);
        m_b = Add(QStringLiteral("User TDLF B"), 62, 0);
        m_c = Add(QStringLiteral("User CLF C"), 61, 9);
        m_never = Add(QStringLiteral("Never"), 61, -1);
        m_power = Add(QStringLiteral("Input powers"), 60, 3);
    }
    CHSEAGeneralData* Add(const QString& name, int type, int order)
    {
        auto* data = new CHSEAGeneralData(name, nullptr, type);
        data->SetMergeOrder(order);
        m_project->AddChild(data);
        return data;
    }
    TestDocument m_doc;
    CHSEAProject* m_project = nullptr;
    CHSEAGeneralData *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_never = nullptr, *m_power = nullptr;
};

TEST_F(MergeOrderTest, OrdersStayWithoutGapsBehindTheBase)
{
    CDlgMergeOrder dlg(m_project, m_project->GetASEAData());
    EXPECT_EQ(dlg.GetBaseNames(), QStringList{m_project->GetASEAData()->GetName()});
    EXPECT_EQ(dlg.GetBaseName(), m_project->GetASEAData()->GetName());
    EXPECT_EQ(dlg.GetOrder(m_project->GetASEAData()), 1);
    EXPECT_EQ(dlg.GetMerged(), (QStringList{m_a->GetName(), m_c->GetName()}));
    EXPECT_EQ(dlg.GetNotMerged(), QStringList{m_b->GetName()}); // input powers and "never" are not listed
    // Stored 5 and 9 become 2 and 3: their sequence is kept, the gaps are not.
    EXPECT_EQ(dlg.GetOrder(m_a), 2);
    EXPECT_EQ(dlg.GetOrder(m_c), 3);
    EXPECT_EQ(dlg.GetOrder(m_power), 0);

    ASSERT_TRUE(dlg.Add(0));
    EXPECT_EQ(dlg.GetMerged(), (QStringList{m_a->GetName(), m_c->GetName(), m_b->GetName()}));
    // A, C, B becomes A, B, C, and moving the first entry down then gives B, A, C.
    ASSERT_TRUE(dlg.MoveUp(2));
    ASSERT_TRUE(dlg.MoveDown(0));
    EXPECT_EQ(dlg.GetMerged(), (QStringList{m_b->GetName(), m_a->GetName(), m_c->GetName()}));
    EXPECT_FALSE(dlg.MoveUp(0));
    EXPECT_FALSE(dlg.MoveDown(2));
    // Takes out A, so C moves up from order 4 to 3.
    ASSERT_TRUE(dlg.Remove(1));
    EXPECT_EQ(dlg.GetOrder(m_b), 2);
    EXPECT_EQ(dlg.GetOrder(m_c), 3);
    EXPECT_EQ(dlg.GetNotMerged(), QStringList{m_a->GetName()});
    EXPECT_FALSE(dlg.Remove(5));
    dlg.RemoveAll();
    EXPECT_TRUE(dlg.GetMerged().isEmpty());
    dlg.AddAll(); // in the list's (child) order
    EXPECT_EQ(dlg.GetMerged(), (QStringList{m_a->GetName(), m_b->GetName(), m_c->GetName()}));
    EXPECT_FALSE(dlg.SelectBase(QStringLiteral("No such data")));
}

TEST_F(MergeOrderTest, CancelLeavesTheOrdersAndOkWritesThem)
{
    {
        CDlgMergeOrder dlg(m_project, m_project->GetASEAData());
        dlg.RemoveAll();
        dlg.Add(0);
    } // Cancel
    EXPECT_EQ(m_a->GetMergeOrder(), 5);
    EXPECT_EQ(m_b->GetMergeOrder(), 0);
    EXPECT_EQ(m_c->GetMergeOrder(), 9);
    EXPECT_EQ(m_power->GetMergeOrder(), 3);

    CDlgMergeOrder dlg(m_project, m_project->GetASEAData());
    ASSERT_TRUE(dlg.MoveUp(1)); // C before A
    dlg.Commit();
    EXPECT_EQ(m_c->GetMergeOrder(), 2);
    EXPECT_EQ(m_a->GetMergeOrder(), 3);
    EXPECT_EQ(m_never->GetMergeOrder(), -1);
    // Commit resets the unlisted input powers from 3 to 0, but keeps the -1 above.
    EXPECT_EQ(m_power->GetMergeOrder(), 0);
    const auto list = m_project->GetMergeList();
    // The base counts as an entry: base, C, A.
    ASSERT_EQ(list->GetSize(), 3);
    EXPECT_EQ(list->GetAt(0), m_project->GetASEAData());
    EXPECT_EQ(list->GetAt(1), m_c);
    EXPECT_EQ(list->GetAt(2), m_a);
}

} // namespace
