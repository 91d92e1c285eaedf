// A user quicker than the program: the project window's close box and a button that opens a
// modal dialog, both clicked before the program reads either (through the X server, in one turn).
// The dialog opens on the project, and the close that came first does not run inside the
// dialog's loop: the project stays while the dialog edits it and after, and the status bar says
// why it did not close.
#include "HarloWinTestSupport.h"
#include "ModalTestSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CHarloFrame.h"

#include "shell/HarloCommandIds.h"

#include "framework/ui/CColorButton.h"

#include "SeaXInput.h"

#include <QPointer>
#include <QStatusBar>
#include <QTest>

namespace {

class CloseUnderDialogXTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        ASSERT_TRUE(sea_x_input::Available());
        ASSERT_NE(OpenPopulated(), nullptr);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        ASSERT_EQ(Frame().ProjectFrames().size(), 1u);
        m_frame = Frame().ProjectFrames().front();
        QCoreApplication::processEvents();
    }

    /// The close box's click and then the button's, read by the program in one turn; `inDialog`
    /// runs once the dialog (of type T) shows, then the dialog is closed.
    template <class T>
    void CloseThenOpen(int button, const std::function<void(T*)>& inDialog)
    {
        CColorButton* open = m_frame->GetBar()->Button(button);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isEnabled());
        bool shown = false;
        OnModal<T>([&](T* dialog) {
            shown = true;
            inDialog(dialog);
            dialog->reject();
        });
        ASSERT_TRUE(sea_x_input::ClickCloseBox(m_frame));
        ASSERT_TRUE(sea_x_input::Click(open));
        ASSERT_TRUE(sea_x_input::InOneTurn([] { QCoreApplication::processEvents(); }));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_TRUE(shown) << "the dialog never opened";
    }

    QString Status() { return Frame().statusBar()->currentMessage(); }

    QPointer<CHarloFrame> m_frame;
};

TEST_F(CloseUnderDialogXTest, TheProjectStaysUnderTheDialogAndTheUserIsToldWhy)
{
    struct Case {
        const char* what;
        int button;
    } cases[] = {{"Name Mapping", HarloCmd::NameMapping}, {"Define SYSTEM", HarloCmd::DefineSystem}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHarloDocument* doc = m_app->GetProjectDocument();
        ASSERT_NE(doc, nullptr);
        const auto check = [&](QDialog*) {
            EXPECT_EQ(m_app->GetProjectDocument(), doc) << "the project closed under the dialog";
            EXPECT_TRUE(m_frame && m_frame->isVisible());
            EXPECT_EQ(Status(), CHarloFrame::kCloseDropped);
        };
        if (c.button == HarloCmd::NameMapping)
            CloseThenOpen<CDlgBenchmarkMappingTableWnd>(c.button, check);
        else
            CloseThenOpen<CDlgDefSystemComponentsWnd>(c.button, check);
        // Nothing of the close comes back once the dialog is over.
        EXPECT_EQ(m_app->GetProjectDocument(), doc);
        ASSERT_TRUE(m_frame && m_frame->isVisible());
        Frame().statusBar()->clearMessage();
    }

    // The close box alone still closes the project.
    ASSERT_TRUE(sea_x_input::ClickCloseBox(m_frame));
    ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); }));
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_app->GetProjectDocument(), nullptr);
}

} // namespace
