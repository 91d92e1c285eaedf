/*
 * Tests the progress state that long commands share, through free functions that accept a null
 * instance. There is one instance at a time: OpenProgressDlg creates or returns it, and
 * CloseProgressDlg deletes it together with its sink. A recording sink stands in for the window
 * and a settable clock for real time, so captions can be checked to the minute. The later tests
 * cover cancelling, the import message, which is also a single instance, and stages that share one
 * bar.
 */
#include "core/CProgressState.h"

#include "ElementTestFixtures.h"

#include <gtest/gtest.h>

namespace {

/// A progress window that records what it was told.
class RecordingSink : public IProgressSink {
public:
    // The counter belongs to the test, because the sink itself is gone by the time its destruction
    // is checked.
    explicit RecordingSink(int* destroyed) : m_destroyed(destroyed) {}
    ~RecordingSink() override { ++*m_destroyed; }
    void ShowState(const CProgressState& state) override
    {
        ++shows;
        lastFirst = state.GetFirstLine();
    }
    void EnableCancel(bool enable) override { cancelEnabled = enable; }
    void PumpMessages() override { ++pumps; }
    int shows = 0;
    int pumps = 0;
    bool cancelEnabled = true;
    QString lastFirst;

private:
    int* m_destroyed;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads `now` on each call, so a test moves time by assigning to it. Values are
        // in seconds.
        CProgressState::SetClock([this] { return now; });
    }
    void TearDown() override
    {
        CloseProgressDlg();
        SetProgressSinkFactory(nullptr);
        // The clock holds `this` and is set for the whole class, so it must not outlast the
        // fixture.
        CProgressState::SetClock(nullptr);
    }
    int64_t now = 1000;
};

} // namespace

// Commands may run without a progress window, so the calls must accept null, show no message and
// never report a cancel.
TEST_F(ProgressTest, EveryCallIsHarmlessWithoutAnInstance)
{
    RecordingUi ui;
    EXPECT_EQ(GetProgressDlg(), nullptr);
    EXPECT_FALSE(CloseProgressDlg());
    SetProgressRange(nullptr, 0, 10, 1);
    SetProgressMessage(nullptr, QStringLiteral("x"), true);
    SetProgressSubMessage(nullptr, QStringLiteral("x"), true);
    SetProgressStatus(nullptr, QStringLiteral("x"), true);
    StepProgress(nullptr);
    EnableProgressCancel(nullptr, false);
    EXPECT_FALSE(CheckProgressCanceled(nullptr));
    EXPECT_FALSE(CheckProgressCanceled(GetProgressDlg()));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ProgressTest, OpenTwiceGivesTheSameInstanceAndCloseDeletesIt)
{
    int destroyed = 0;
    RecordingSink* sink = nullptr;
    SetProgressSinkFactory([&](CProgressState&, QObject*) {
        auto s = std::make_unique<RecordingSink>(&destroyed);
        // The state owns the sink; this plain pointer is good only until the instance is closed.
        sink = s.get();
        return s;
    });
    CProgressState* p = OpenProgressDlg(nullptr);
    SetProgressMessage(p, QStringLiteral("first"), false);
    EXPECT_EQ(OpenProgressDlg(nullptr), p);
    EXPECT_EQ(GetProgressDlg(), p);
    EXPECT_EQ(p->GetFirstLine(), QStringLiteral("first"));
    ASSERT_TRUE(sink);
    const int shows = sink->shows;
    SetProgressMessage(p, QStringLiteral("quiet"), false);
    EXPECT_EQ(sink->shows, shows); // shown only with update
    SetProgressSubMessage(p, QStringLiteral("loud"), true);
    EXPECT_EQ(sink->shows, shows + 1);
    // The quiet call did store its text; it reached the window with the next updating call.
    EXPECT_EQ(sink->lastFirst, QStringLiteral("quiet"));
    EnableProgressCancel(p, false);
    EXPECT_FALSE(sink->cancelEnabled);
    EXPECT_TRUE(CloseProgressDlg());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(GetProgressDlg(), nullptr);
    EXPECT_FALSE(CloseProgressDlg());
}

TEST_F(ProgressTest, LinesAreCutToSixtyExceptTheThird)
{
    CProgressState* p = OpenProgressDlg(nullptr);
    // One character over the limit, so the cut to 60 is tested at its edge. The third line keeps
    // all 122.
    const QString text61(61, u'x');
    SetProgressMessage(p, text61, true);
    SetProgressSubMessage(p, text61, true);
    SetProgressStatus(p, text61 + text61, true);
    EXPECT_EQ(p->GetFirstLine().size(), 60);
    EXPECT_EQ(p->GetSecondLine().size(), 60);
    EXPECT_EQ(p->GetThirdLine().size(), 122);
}

// Remaining time is the elapsed time per step multiplied by the steps left. In the second row 600
// s for 2 steps is 300 s each, and 8 steps left make 2400 s, or 40 minutes. Remaining minutes
// round up and elapsed minutes round down: 3700 s left gives 1 hour 2, 3700 s gone gives 1 hour 1.
TEST_F(ProgressTest, TimeCaption)
{
    struct Case {
        int low, high, steps;
        int64_t elapsed;
        const char* caption;
    } cases[] = {
        {0, 10, 0, 500, ""}, // no step yet: no estimate
        {0, 10, 2, 600, "Remaining 0 hour 40 minute.,Elapsed 0 hour 10 minute."},
        {0, 4, 1, 90000, "Remaining 75 hour 0 minute.,Elapsed 25 hour 0 minute."},
        // 1 h 1 min 40 s left: rounded up, never promising less than is left.
        {5, 15, 5, 3700, "Remaining 1 hour 2 minute.,Elapsed 1 hour 1 minute."},
        // Steps quicker than a second: 55 s are left, which is not "0 minute".
        {0, 1000, 500, 55, "Remaining 0 hour 1 minute.,Elapsed 0 hour 0 minute."},
        {0, 2000, 100, 11, "Remaining 0 hour 4 minute.,Elapsed 0 hour 0 minute."},
        {0, 10, 10, 110, "Remaining 0 hour 0 minute.,Elapsed 0 hour 1 minute."},
    };
    for (const Case& c : cases) {
        now = 1000;
        CProgressState* p = OpenProgressDlg(nullptr);
        SetProgressRange(p, c.low, c.high, 1);
        for (int s = 0; s < c.steps; ++s)
            StepProgress(p);
        now = 1000 + c.elapsed;
        p->UpdateTimeCaption();
        EXPECT_EQ(p->GetCaption(), QString::fromLatin1(c.caption)) << c.high << " " << c.elapsed;
        // Each row needs a new instance, since setting a range again would not restart the elapsed
        // time.
        CloseProgressDlg();
    }
}

// A second stage (a new range) estimates from its own rate, while the elapsed time runs on
// from the start of the whole run.
TEST_F(ProgressTest, SetRangeAgainRestartsTheEstimateButNotTheElapsedTime)
{
    CProgressState* p = OpenProgressDlg(nullptr);
    SetProgressRange(p, 0, 10, 1);
    now += 3600;
    SetProgressRange(p, 0, 10, 1);
    StepProgress(p);
    // One step of ten took 60 s in this stage, so nine steps need 540 s, or 9 minutes. Counting
    // the first stage's hour as well would give over 9 hours.
    now += 60;
    p->UpdateTimeCaption();
    EXPECT_EQ(p->GetCaption(), QStringLiteral("Remaining 0 hour 9 minute.,Elapsed 1 hour 1 minute."));
    EXPECT_EQ(p->GetPosition(), 1);
}

TEST_F(ProgressTest, CancelIsReportedOnceAfterTheMessage)
{
    RecordingUi ui;
    int destroyed = 0;
    RecordingSink* sink = nullptr;
    SetProgressSinkFactory([&](CProgressState&, QObject*) {
        auto s = std::make_unique<RecordingSink>(&destroyed);
        sink = s.get();
        return s;
    });
    CProgressState* p = OpenProgressDlg(nullptr);
    SetProgressRange(p, 0, 10, 1);
    EXPECT_FALSE(CheckProgressCanceled(p));
    p->OnCancel();
    StepProgress(p);
    now += 600;
    // Time has passed and a step was made, which would normally bring a new time estimate; the
    // interrupt caption must stay.
    StepProgress(p);
    EXPECT_EQ(p->GetCaption(), QStringLiteral("Interrupting..."));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(CheckProgressCanceled(p));
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Processing was interrupted.")});
    // The first check used up the request, so a caller that asks again gets neither a second
    // message nor another true.
    EXPECT_FALSE(CheckProgressCanceled(p));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(p->GetCaption(), QStringLiteral("Interrupting..."));
    EXPECT_GE(sink->pumps, 3);
}

TEST(ImportMessage, SingleInstance)
{
    EXPECT_EQ(GetImportMessageDlg(), nullptr);
    CImportMessageState* m = OpenImportMessageDlg();
    m->SetMessage(QStringLiteral("Opening sedan.qpj"));
    EXPECT_EQ(OpenImportMessageDlg(), m);
    EXPECT_EQ(m->GetMessage(), QStringLiteral("Opening sedan.qpj"));
    CloseImportMessageDlg();
    EXPECT_EQ(GetImportMessageDlg(), nullptr);
    // Closing with nothing open must do no harm.
    CloseImportMessageDlg();
}

// Stages of one command with shares of the bar: each range fills its share, so the bar shown
// rises once from 0 to the end over all stages, and goes back to a stage's own range when the
// shares are cleared.
TEST_F(ProgressTest, StagesWithSharesFillOneBarInTurn)
{
    CProgressState* p = OpenProgressDlg(nullptr);
    // Measured against the current low and high, so the checks do not depend on the units the bar
    // uses while shares are set.
    const auto percent = [p] { return 100.0 * (p->GetPosition() - p->GetLow()) / (p->GetHigh() - p->GetLow()); };
    p->SetShare(0.0, 0.6);
    SetProgressRange(p, 0, 40, 1);
    EXPECT_DOUBLE_EQ(percent(), 0.0);
    // 20 of 40 steps is half of a stage that owns 60 percent, hence 30.
    AdvanceProgress(p, 20);
    EXPECT_DOUBLE_EQ(percent(), 30.0);
    AdvanceProgress(p, 100); // stops at the stage's end
    EXPECT_DOUBLE_EQ(percent(), 60.0);
    p->SetShare(0.6, 1.0);
    SetProgressRange(p, 0, 8, 1);
    EXPECT_DOUBLE_EQ(percent(), 60.0);
    // This stage owns the last 40 percent in 8 steps, so each step adds 5.
    StepProgress(p);
    EXPECT_DOUBLE_EQ(percent(), 65.0);
    p->Complete();
    EXPECT_DOUBLE_EQ(percent(), 100.0);
    p->ClearShare();
    EXPECT_EQ(p->GetHigh(), 8);
    EXPECT_EQ(p->GetPosition(), 8);
}
