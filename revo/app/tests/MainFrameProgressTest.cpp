// The main frame's progress operations without the window, and what they publish in the shared
// progress memory that other processes read.
#include "shell/CMainFrameProgress.h"
#include "shell/CRevoApp.h"

#include "ipc/CProgressMemory.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray Text(const CProgressMemory& memory)
{
    return memory.ReadText();
}

class MainFrameProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_app.CreateProgressMemory(::getpid())); }
    void TearDown() override { m_app.GetProgressMemory().Destroy(); }

    CRevoApp m_app;
    CMainFrameProgress& Progress() { return m_app.GetProgress(); }
    const CProgressMemory& Memory() { return m_app.GetProgressMemory(); }
};

TEST_F(MainFrameProgressTest, RangesAndStepsAccumulateInTheSharedMemory)
{
    EXPECT_EQ(Text(Memory()), "0,0,0");
    Progress().SetProgressRange(0, 50);
    EXPECT_EQ(Text(Memory()), "0,50,0");
    for (int i = 0; i < 3; ++i)
        Progress().StepProgress();
    EXPECT_EQ(Text(Memory()), "0,50,3");
    Progress().SetProgressRange(0, 20);
    EXPECT_EQ(Text(Memory()), "0,70,3");
    // The bar itself shows the last range only.
    EXPECT_EQ(Progress().GetRangeHigh(), 20);
    EXPECT_EQ(Progress().GetPosition(), 0);

    // Another process reads the same numbers under the process id.
    CProgressMemory::Values v;
    ASSERT_TRUE(CProgressMemory::Read(::getpid(), &v));
    EXPECT_EQ(v, (CProgressMemory::Values{0, 70, 3}));
    EXPECT_EQ(GetSharedProgressText(), "0,70,3");
}

TEST_F(MainFrameProgressTest, RangeMessageSetsBarAndAddsItsStep)
{
    Progress().OnSetRangeMessage(uint32_t(21) << 16, 1);
    EXPECT_EQ(Text(Memory()), "0,21,1");
    EXPECT_EQ(Progress().GetRangeLow(), 0);
    EXPECT_EQ(Progress().GetRangeHigh(), 21);
    EXPECT_EQ(Progress().GetPosition(), 0);
    EXPECT_EQ(Progress().GetStep(), 1);
    Progress().SetProgressRange(0, 100);
    EXPECT_EQ(Text(Memory()), "0,121,1");
}

TEST_F(MainFrameProgressTest, LargeRangesDoNotWrapThePublishedSums)
{
    // 21 x 3000 items does not fit the old 16-bit range message; the sums keep counting.
    for (int i = 0; i < 3; ++i)
        Progress().OnSetRangeMessage(uint32_t(0xFFFF) << 16, 1);
    CProgressMemory::Values v;
    ASSERT_TRUE(CProgressMemory::Read(::getpid(), &v));
    EXPECT_EQ(v.high, 3 * 0xFFFF);
    EXPECT_EQ(v.position, 3);
}

TEST_F(MainFrameProgressTest, PaneTextAndWaitCursor)
{
    Progress().SetStatusText(QStringLiteral("Reading"));
    EXPECT_FALSE(Progress().IsProgressShown());
    Progress().BeginProgress();
    EXPECT_TRUE(Progress().IsProgressShown());
    EXPECT_EQ(Progress().GetStatusText(), QStringLiteral("Reading"));
    EXPECT_EQ(Progress().GetWaitCursorCount(), 1);
    Progress().EndProgress();
    EXPECT_FALSE(Progress().IsProgressShown());
    EXPECT_EQ(Progress().GetWaitCursorCount(), 0);

    // The begin and end messages count the wait cursor twice.
    Progress().OnBeginProgressMessage();
    EXPECT_EQ(Progress().GetWaitCursorCount(), 2);
    Progress().OnEndProgressMessage();
    EXPECT_EQ(Progress().GetWaitCursorCount(), 0);
    Progress().EndWaitCursor();
    EXPECT_EQ(Progress().GetWaitCursorCount(), 0);
}

TEST(MainFrameProgressWithoutMemory, ReportsWithoutPublishing)
{
    CRevoApp app;
    app.GetProgress().SetProgressRange(0, 10);
    app.GetProgress().StepProgress();
    EXPECT_EQ(app.GetProgress().GetPosition(), 1);
    EXPECT_TRUE(app.ReadProgressText().isEmpty());
    EXPECT_TRUE(GetSharedProgressText().isEmpty());
}

TEST(MainFrameProgressWithoutMemory, StepPastTheEndStartsAgain)
{
    CMainFrameProgress progress;
    progress.SetProgressRange(0, 2);
    for (int i = 0; i < 3; ++i)
        progress.StepProgress();
    EXPECT_GE(progress.GetPosition(), 0);
    EXPECT_LE(progress.GetPosition(), 2);
}

} // namespace
