// The progress window and the message window on the logic's single instances: cut lines, the
// Cancel that is seen once (after the interruption message) and told to the parent, an Escape
// that does nothing, and windows that go with their instance.
#include "ui/CDlgProgress.h"

#include "core/tests/ElementTestFixtures.h"

#include "SeaWindowCloses.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

/// A parent that counts the Cancel messages it receives.
class Parent : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == CProgressCancelEvent::EventType()) {
            auto* cancel = static_cast<CProgressCancelEvent*>(e);
            ++cancels;
            dialogId = cancel->DialogId();
            return true;
        }
        return QWidget::event(e);
    }
    int cancels = 0;
    int dialogId = 0;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override { CDlgProgress::Install(); }
    void TearDown() override
    {
        CloseProgressDlg();
        CloseImportMessageDlg();
        CDlgProgress::Uninstall();
        CProgressState::SetClock(nullptr);
    }
    static CDlgProgress* Window() { return QApplication::activeModalWidget() ? nullptr : FindWindow(); }
    static CDlgProgress* FindWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CDlgProgress*>(w))
                return d;
        return nullptr;
    }
    RecordingUi m_ui;
    Parent m_parent;
};

TEST_F(ProgressWindowTest, LinesAreCutAndTheBarFollowsTheSteps)
{
    CProgressState* progress = OpenProgressDlg(&m_parent);
    EXPECT_EQ(OpenProgressDlg(nullptr), progress) << "one window at a time";
    CDlgProgress* window = FindWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QString longText(61, QLatin1Char('x'));
    SetProgressMessage(progress, longText, true);
    SetProgressSubMessage(progress, longText + QStringLiteral("yz"), true);
    SetProgressStatus(progress, longText + longText, true);
    EXPECT_EQ(window->LineText(0).size(), 60);
    EXPECT_EQ(window->LineText(1).size(), 60);
    EXPECT_EQ(window->LineText(2).size(), 122);
    // The uncut third line wraps and the window grows to show all of it.
    const QString status = QStringLiteral("Threads: 0/1 (Memory - Free: 13592645K Required: 195312K) ");
    SetProgressStatus(progress, status + status + status, true);
    QApplication::processEvents();
    auto* third = window->findChild<QLabel*>(QStringLiteral("Line1303"));
    ASSERT_NE(third, nullptr);
    EXPECT_GE(third->height(), third->heightForWidth(third->width()));
    SetProgressRange(progress, 0, 40, 10);
    StepProgress(progress);
    StepProgress(progress);
    EXPECT_EQ(window->Bar()->maximum(), 40);
    EXPECT_EQ(window->Bar()->value(), 20);
    EnableProgressCancel(progress, false);
    EXPECT_FALSE(window->CancelButton()->isEnabled());

    QPointer<CDlgProgress> guard(window);
    EXPECT_TRUE(CloseProgressDlg());
    EXPECT_TRUE(guard.isNull()) << "the window goes with its instance";
    EXPECT_FALSE(CloseProgressDlg());
}

TEST_F(ProgressWindowTest, NoTextIsCutOffByTheWindow)
{
    CProgressState* progress = OpenProgressDlg(&m_parent);
    CDlgProgress* window = FindWindow();
    ASSERT_NE(window, nullptr);
    // The longest lines the calculation shows, and a long caption.
    SetProgressMessage(progress, QStringLiteral("Calculating the SYSTEM ETLs of the model \"Modified 2 (ID#4)\""), true);
    SetProgressSubMessage(progress, QStringLiteral("Front doors: Exterior side-L -> Cabin front (middle target)"), true);
    SetProgressStatus(progress, QStringLiteral("Threads: 3/4"), true);
    // The caption with the time estimate after a step.
    SetProgressRange(progress, 0, 100, 1);
    StepProgress(progress);
    progress->UpdateTimeCaption();
    QApplication::processEvents();
    ASSERT_FALSE(window->windowTitle().isEmpty());
    for (const char* name : {"Line1301", "Line1302", "Line1303"}) {
        auto* line = window->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(line, nullptr);
        EXPECT_GE(line->width(), std::min(line->sizeHint().width(), line->maximumWidth())) << name;
    }
    // The title bar shows the whole caption: the bold text, the icon and three buttons.
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics titleBar(bold);
    EXPECT_GE(window->width(), titleBar.horizontalAdvance(window->windowTitle()) + 4 * titleBar.height())
        << "the caption";
    // A longer caption set while the window is open (the time estimate) widens it too.
    window->setWindowTitle(QStringLiteral("Remaining 12 hour 59 minute.,Elapsed 10 hour 59 minute. (Interrupting)"));
    QApplication::processEvents();
    EXPECT_GE(window->width(), titleBar.horizontalAdvance(window->windowTitle()) + 4 * titleBar.height())
        << "the caption";
    EXPECT_TRUE(CloseProgressDlg());
}

// A run of two stages with steps quicker than a second, as an ETL run of 110 s shows it: the
// caption never promises "0 minute" while work is left, and the elapsed time runs over stages.
TEST_F(ProgressWindowTest, TheCaptionEstimatesQuickStepsAndCountsTheWholeRun)
{
    int64_t now = 5000;
    CProgressState::SetClock([&now] { return now; });
    CProgressState* progress = OpenProgressDlg(&m_parent);
    CDlgProgress* window = FindWindow();
    ASSERT_NE(window, nullptr);
    SetProgressRange(progress, 0, 200, 1);
    for (int i = 0; i < 100; ++i)
        StepProgress(progress);
    now += 70; // 0.7 s a step: 70 s left
    EXPECT_FALSE(CheckProgressCanceled(progress)); // as a running calculation polls
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remaining 0 hour 2 minute.,Elapsed 0 hour 1 minute."));
    // The second stage: its own rate, the elapsed time of the whole run.
    SetProgressRange(progress, 0, 100, 1);
    for (int i = 0; i < 50; ++i)
        StepProgress(progress);
    now += 20;
    EXPECT_FALSE(CheckProgressCanceled(progress)); // as a running calculation polls
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remaining 0 hour 1 minute.,Elapsed 0 hour 1 minute."));
    now += 40;
    EXPECT_FALSE(CheckProgressCanceled(progress)); // as a running calculation polls
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remaining 0 hour 1 minute.,Elapsed 0 hour 2 minute."));
    EXPECT_TRUE(CloseProgressDlg());
}

TEST_F(ProgressWindowTest, CancelIsSeenOnceAndToldToTheParentEscapeDoesNothing)
{
    CProgressState* progress = OpenProgressDlg(&m_parent);
    CDlgProgress* window = FindWindow();
    ASSERT_NE(window, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(CheckProgressCanceled(progress));
    EXPECT_TRUE(m_ui.messages.isEmpty());

    window->CancelButton()->click();
    EXPECT_EQ(m_parent.cancels, 1);
    EXPECT_EQ(m_parent.dialogId, CDlgProgress::kDialogId);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Interrupting..."));
    EXPECT_TRUE(window->isVisible()) << "the operation closes the window";
    // Steps go on under the same caption.
    SetProgressRange(progress, 0, 10, 1);
    StepProgress(progress);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Interrupting..."));

    EXPECT_TRUE(CheckProgressCanceled(progress));
    EXPECT_EQ(m_ui.messages, QStringList{QStringLiteral("Processing was interrupted.")});
    EXPECT_FALSE(CheckProgressCanceled(progress));
}

TEST_F(ProgressWindowTest, TheMessageWindowShowsOneLineAboveLoading)
{
    CImportMessageState* message = OpenImportMessageDlg();
    EXPECT_EQ(OpenImportMessageDlg(), message);
    message->SetMessage(QStringLiteral("Dash.qpj"));
    CDlgMsgImport* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CDlgMsgImport*>(w))
            window = d;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMessage(), QStringLiteral("Dash.qpj"));
    QPointer<CDlgMsgImport> guard(window);
    CloseImportMessageDlg();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(GetImportMessageDlg(), nullptr);
}

} // namespace

// The window manager's close (the windows have no close button of their own, but Alt+F4 still
// reaches them): the progress window stays for the operation that opened it, which goes on and
// can still be cancelled; the message window may go and the messages after it go nowhere; the
// operation's own close then removes both.
TEST_F(ProgressWindowTest, TheWindowManagersCloseLeavesTheOperationRunning)
{
    CProgressState* progress = OpenProgressDlg(&m_parent);
    CDlgProgress* window = FindWindow();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    QPointer<CDlgProgress> guard(window);
    SeaWindowCloses::PressWindowClose(window);
    QApplication::processEvents();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(window->isVisible()) << "the operation closes the window";
    SetProgressRange(progress, 0, 10, 1);
    StepProgress(progress);
    window->CancelButton()->click();
    EXPECT_EQ(m_parent.cancels, 1);
    EXPECT_TRUE(CheckProgressCanceled(progress));
    EXPECT_TRUE(CloseProgressDlg());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(GetProgressDlg(), nullptr);

    CImportMessageState* message = OpenImportMessageDlg();
    CDlgMsgImport* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CDlgMsgImport*>(w))
            shown = d;
    ASSERT_NE(shown, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(shown->windowHandle());
    QPointer<CDlgMsgImport> messageGuard(shown);
    shown->windowHandle()->close();
    QApplication::processEvents();
    message->SetMessage(QStringLiteral("Dash.qpj"));
    CloseImportMessageDlg();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(messageGuard.isNull());
    EXPECT_EQ(GetImportMessageDlg(), nullptr);
}
