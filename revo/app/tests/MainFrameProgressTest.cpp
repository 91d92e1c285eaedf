// The main frame's progress operations without the window, and what they publish in the shared
// progress memory that other processes read.
#include "shell/CMainFrameProgress.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoCommandTarget.h"

#include "automation/CAutoClass.h"
#include "automation/CRevoCallGate.h"
#include "automation/COleException.h"

#include "ipc/CProgressMemory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include <memory>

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

// A long operation pumps events at each step; the bus delivers calls as posted events, so a
// script's call can be served in there. One that changes something is answered busy (it could
// delete what the operation works on: a CLF magnification started from its modeless window runs
// outside any command), a read is served.
TEST(MainFrameProgressWhilePumping, ACallServedInAStepIsAnsweredBusyUnlessItReads)
{
    std::unique_ptr<QCoreApplication> own;
    int argc = 1;
    char name[] = "progress-test";
    char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        own = std::make_unique<QCoreApplication>(argc, argv);
    CAutoMember change;
    change.name = QStringLiteral("ReopenProjectDocument");
    CAutoMember read;
    read.name = QStringLiteral("ModelProjectCount");
    read.reads = true;
    QStringList outcomes;
    const auto serve = [&](const CAutoMember& member) {
        QTimer::singleShot(0, [&outcomes, &member] {
            try {
                CRevoCallGate::Run(member, false, [] { return QVariant(1); });
                outcomes << member.name + QStringLiteral(": served");
            } catch (const COleDispatchException& e) {
                outcomes << member.name + QStringLiteral(": %1 %2").arg(e.m_wCode).arg(e.m_strDescription);
            }
        });
    };
    CMainFrameProgress progress;
    progress.SetProgressRange(0, 4);
    serve(change);
    serve(read);
    ASSERT_FALSE(CRevoCommandTarget::IsBusy());
    progress.StepProgress();
    EXPECT_EQ(outcomes.join(QLatin1Char('\n')).toStdString(),
              "ReopenProjectDocument: 1 The model program is busy with a long operation.\nModelProjectCount: served");
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
    outcomes.clear();
    serve(change);
    progress.WaitAndPump(1);
    EXPECT_EQ(outcomes.join(QLatin1Char('\n')).toStdString(),
              "ReopenProjectDocument: 1 The model program is busy with a long operation.");
}

} // namespace
