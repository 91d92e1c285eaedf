// The project window's stay-open Select Subsystem window as a user sees it under a window manager
// (openbox on the test's own X server): the choice made, the contribution viewer, its colour bar
// and the 3D window come up (the 3D window's OpenGL view makes the main window's native window
// anew); the user brings the main window forward and the choice stays above it; the next result
// command that reuses the choice brings it to the front with the keyboard, where a click reaches it.
#include "ResultViewsSupport.h"

#include "SeaXInput.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDockTreeWnd.h"

#include "views/ui/CContributionViewers.h"

#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <functional>
#include <vector>

using namespace result_views_test;

namespace {

Display* TheDisplay() { return sea_x_input::detail::TheDisplay(); }

/// A window property of the root window: its 32-bit values.
std::vector<unsigned long> RootProperty(const char* name)
{
    std::vector<unsigned long> values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(TheDisplay(), DefaultRootWindow(TheDisplay()), XInternAtom(TheDisplay(), name, 0), 0, 4096, 0,
                           AnyPropertyType, &type, &format, &count, &after, &data)
            == 0
        && data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

/// Runs the program's events until `done` holds; false if it does not within half a minute.
bool PumpUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer limit(30000);
    while (!limit.hasExpired()) {
        XSync(TheDisplay(), 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    }
    return false;
}

/// The window manager, started on the test's X server before the program shows a window.
class WindowManager {
public:
    WindowManager()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_started = m_process.waitForStarted(10000);
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    /// Whether it runs and manages the screen.
    bool Running()
    {
        return m_started && PumpUntil([] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); });
    }

    /// The managed windows, bottom to top.
    static std::vector<unsigned long> Stacking() { return RootProperty("_NET_CLIENT_LIST_STACKING"); }
    static unsigned long Active()
    {
        const std::vector<unsigned long> active = RootProperty("_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }
    /// Where `window` stands in the stacking order, -1 when not managed.
    static int Place(const QWidget* window)
    {
        const std::vector<unsigned long> order = Stacking();
        for (size_t i = 0; i < order.size(); ++i)
            if (window && order[i] == window->internalWinId())
                return int(i);
        return -1;
    }
    /// The user picks `window` in the task bar: the manager raises it and gives it the keyboard.
    static void Activate(const QWidget* window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->internalWinId();
        event.xclient.message_type = XInternAtom(TheDisplay(), "_NET_ACTIVE_WINDOW", 0);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a pager's request: the user's own
        XSendEvent(TheDisplay(), DefaultRootWindow(TheDisplay()), 0, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(TheDisplay(), 0);
    }

private:
    QProcess m_process;
    bool m_started = false;
};

class StayOpenPickerTest : public SampleResultFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sea_x_input::Available()) << "no X server with XTest";
        ASSERT_TRUE(m_wm.Running()) << "openbox did not start (scripts/install-deps.sh installs it)";
        SampleResultFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_frame->setGeometry(40, 40, 1000, 700);
        m_frame->show();
        m_app.GetDocument()->NotifyElementAdded(0, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(0);
    }
    void TearDown() override
    {
        if (CDlgSelectSubsystem* picker = m_frame ? m_frame->GetProjectWindow()->GetSubsystemDialog() : nullptr)
            picker->reject();
        PumpUntil([] { return true; });
    }
    /// A result command of the Results menu on the result.
    void Press(int command)
    {
        QAction* entry = revo_win_test::ResultMenuEntry(m_frame, command, m_result->GetName());
        ASSERT_NE(entry, nullptr) << command;
        entry->trigger();
    }

    WindowManager m_wm; // started before the program shows a window
};

} // namespace

TEST_F(StayOpenPickerTest, TheSubsystemChoiceStaysAboveTheMainWindowAndComesForwardWhenReused)
{
    ASSERT_TRUE(PumpUntil([this] { return WindowManager::Place(m_frame) >= 0; })) << "the main window is not managed";
    Press(RevoCmd::ResultPowerContribution);
    QPointer<CDlgSelectSubsystem> picker = m_frame->GetProjectWindow()->GetSubsystemDialog();
    ASSERT_TRUE(picker && picker->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return WindowManager::Place(picker) >= 0; })) << "the choice is not managed";

    // Cabin front, OK: the viewer, its colour bar and the 3D window come up; the choice stays.
    picker->GetCombo()->setCurrentIndex(picker->GetCombo()->findText(QStringLiteral("Cabin front")));
    picker->accept();
    QPointer<QWidget> viewer;
    ASSERT_TRUE(PumpUntil([&] {
        viewer = CContributionViewers::Find(RevoCmd::ResultPowerContribution, m_result);
        return viewer && m_frame->GetOpen3DModelDoc() && WindowManager::Place(viewer) >= 0
               && WindowManager::Place(m_frame) >= 0;
    })) << "the viewer or the 3D window did not come up";
    ASSERT_TRUE(picker && picker->isVisible()) << "the choice stays open for the next command";

    // The user brings the main window forward: the choice stays above it.
    WindowManager::Activate(m_frame);
    ASSERT_TRUE(PumpUntil([&] { return WindowManager::Active() == m_frame->internalWinId(); }));
    EXPECT_TRUE(PumpUntil([&] { return WindowManager::Place(picker) > WindowManager::Place(m_frame); }))
        << "the choice fell behind the main window: place " << WindowManager::Place(picker) << ", main window at "
        << WindowManager::Place(m_frame);

    // Results > SPL reuses the choice: it comes to the front, above the viewer too, with the
    // keyboard, and the user's click on its Cancel reaches it.
    Press(RevoCmd::ResultSpl);
    ASSERT_EQ(m_frame->GetProjectWindow()->GetSubsystemDialog(), picker.data());
    const bool forward = PumpUntil([&] {
        const std::vector<unsigned long> order = WindowManager::Stacking();
        return picker && !order.empty() && order.back() == picker->internalWinId()
               && WindowManager::Active() == picker->internalWinId();
    });
    EXPECT_TRUE(forward) << "the reused choice stayed where it was: place " << WindowManager::Place(picker) << " of "
                         << WindowManager::Stacking().size() << ", viewer at " << WindowManager::Place(viewer)
                         << ", main window at " << WindowManager::Place(m_frame);
    if (!forward)
        return;
    QPushButton* cancel = picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    ASSERT_TRUE(sea_x_input::Click(cancel));
    EXPECT_TRUE(PumpUntil([&] { return !picker || !picker->isVisible(); })) << "the click did not reach the choice";
}
