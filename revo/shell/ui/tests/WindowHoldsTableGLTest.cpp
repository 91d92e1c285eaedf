// The rows of docs/window-holds.md in revo/shell/ui/ whose windows draw with OpenGL (the 3D model
// window), run through each path their row names, plainly and with the window's own modal child
// open; the other rows of the folder are WindowHoldsTableTest's. And the 3D window sees its model
// go even when nobody announces it.
#include "ScriptedWindowsSupport.h"

#include "CadFixtures.h"
#include "SeaPostedInput.h"

#include "ui/C3DModelTreeView2.h"
#include "ui/C3DModelView2.h"
#include "ui/CRevo3DModelFrame.h"

#include "model/CASEAModelData.h"
#include "modeldb/C3DModelScene.h"
#include "zo3dgl/CZo3DCAD.h"
#include "modeldb/C3DModelDoc2.h"
#include "modeldb/CModelData.h"

#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace revo_win_test;
using namespace scripted_windows;

namespace {

class WindowHoldsTableGLTest : public ScriptedSampleFixture {
public:
    /// The 3D model window on the model at `model`, opened from the View menu's command as the
    /// user opens it on the selected model; null when it does not open.
    QMdiSubWindow* Open3D(int model)
    {
        m_frame->GetProjectWindow()->SetActiveTab(model);
        if (!Press(RevoCmd::Open3DModel) || !CRevo3DModelFrame::GetOpenFrame())
            return nullptr;
        return qobject_cast<QMdiSubWindow*>(CRevo3DModelFrame::GetOpenFrame()->parentWidget());
    }
    /// The titles of the main window's child windows, as the user reads them.
    QStringList ChildTitles() const
    {
        QStringList out;
        for (QMdiSubWindow* sub : m_frame->GetMdiArea()->subWindowList())
            out << sub->windowTitle();
        return out;
    }
};

/// A row's case: how its window opens, and its modal child, opened from within the window.
struct Case {
    QString key;
    std::function<QWidget*(WindowHoldsTableGLTest&)> open;
    QString childClass;
    std::function<void(QWidget*)> runChild;
};

std::vector<Case> Cases()
{
    return {
        {QStringLiteral("CRevo3DModelFrame"),
         [](WindowHoldsTableGLTest& t) -> QWidget* { return t.Open3D(1); }, QStringLiteral("QFileDialog"),
         [](QWidget*) { CRevo3DModelFrame::GetOpenFrame()->GetImportCADAction()->trigger(); }},
    };
}

} // namespace

TEST_F(WindowHoldsTableGLTest, EveryRowDrawnWithOpenGLHasItsCase)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(true);
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, Cases()), QString());
    // Each row this program owns is in the table: none is checked by neither program.
    EXPECT_EQ(rows.size(), size_t(RowsDrawnWithOpenGL().size()));
}

// Each path of the row, plainly: the window closes, and the program answers.
TEST_F(WindowHoldsTableGLTest, EachPathOfARowLetsItsWindowGo)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(true);
    for (const Case& c : Cases()) {
        const sea_window_holds::Row* row = sea_window_holds::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr) << c.key.toStdString();
        for (const QString& path : row->paths) {
            SCOPED_TRACE((c.key + QStringLiteral(" / ") + path).toStdString());
            ASSERT_TRUE(OpenFreshSample(1));
            QPointer<QWidget> window = c.open(*this);
            ASSERT_FALSE(window.isNull());
            const QString title = window->windowTitle();
            ASSERT_TRUE(ChildTitles().contains(title));
            EXPECT_EQ(ApplyScripted(path, 1, m_result), kAnswered);
            Settle();
            EXPECT_TRUE(window.isNull());
            EXPECT_FALSE(ChildTitles().contains(title));
            EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), nullptr);
            EXPECT_EQ(Read(), kAnswered);
        }
    }
}

// With the window's own modal child open, every scripted path is answered busy and the window
// stays; once the child is closed, the same call goes through and the window goes.
TEST_F(WindowHoldsTableGLTest, NoScriptedPathTakesAWindowUnderItsOwnDialog)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(true);
    for (const Case& c : Cases()) {
        const sea_window_holds::Row* row = sea_window_holds::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr);
        for (const QString& path : ScriptedPaths(row->paths)) {
            SCOPED_TRACE((c.key + QStringLiteral(" / ") + path).toStdString());
            ASSERT_TRUE(OpenFreshSample(1));
            QPointer<QWidget> window = c.open(*this);
            ASSERT_FALSE(window.isNull());
            ExpectBusyUnderChild(window, c.runChild, c.childClass, path, 1, [this] { return m_result; });
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(ApplyScripted(path, 1, m_result), kAnswered);
            Settle();
            EXPECT_TRUE(window.isNull());
            EXPECT_EQ(Read(), kAnswered);
        }
    }
}

// The model data shown deleted without announcement (its analytical data's child deleted
// directly, as a replacement of the model would): the window no longer reads it, a selection
// made in its tree meanwhile reaches nothing freed, and the window closes.
TEST_F(WindowHoldsTableGLTest, TheModelWindowSeesItsModelGoUnannounced)
{
    ASSERT_TRUE(OpenFreshSample(1));
    QPointer<QWidget> window = Open3D(1);
    ASSERT_FALSE(window.isNull());
    CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
    CModelData* model = m_base->GetASEAData()->GetModelData();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(frame->GetDocument()->GetModelData(), model);

    ASSERT_TRUE(model->GetParent()->DeleteChild(model, true));
    EXPECT_EQ(frame->GetDocument()->GetModelData(), nullptr);
    // The user picks a shell in the window's tree before the program is back in its loop.
    QTreeWidgetItem* hood = frame->GetTreePane()->FindSubsystem(QStringLiteral("Hood"));
    ASSERT_NE(hood, nullptr);
    hood->setSelected(true);
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    EXPECT_EQ(Read(), kAnswered);
}

namespace {

using sea_posted_input::PostCloseBoxClick;

} // namespace

// The 3D window's waits (the CAD reader's progress, a script's Copy3Dmodel without the frame
// command) let the program's events run: meanwhile neither the user's close box nor a script's
// close takes the window or its document, and the wait's work ends as it would undisturbed. No
// message box waits for a user inside a client's call.
TEST_F(WindowHoldsTableGLTest, NothingClosesThe3DWindowWhileItWaits)
{
    struct Wait {
        const char* name;
        /// Runs the wait; whether its work was done.
        std::function<bool(WindowHoldsTableGLTest&)> run;
    };
    const Wait waits[] = {
        {"Import CAD File",
         [](WindowHoldsTableGLTest& t) {
             QFile file(t.m_env.Path(QStringLiteral("plate.bdf")));
             if (!file.open(QIODevice::WriteOnly))
                 return false;
             const std::string plate = CadFixtures::MakePlate(20, 20);
             file.write(plate.data(), qint64(plate.size()));
             file.close();
             CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
             return frame && frame->ImportCADFile(file.fileName(), 2, 0.01f, true)
                 && CRevo3DModelFrame::GetOpenFrame() == frame && frame->GetDocument()->GetScene()->GetCAD()->GetCADCount() == 1;
         }},
        {"a script's Copy3Dmodel(False, 20)",
         [](WindowHoldsTableGLTest& t) {
             const qsizetype messages = t.m_env.messages.size();
             QVariant copied;
             const QString said = Outcome([&] { copied = t.Call(t.DocPath(), "Copy3Dmodel", DISPATCH_METHOD, {false, 20}); });
             return said == kAnswered && copied.toBool() && t.m_env.messages.size() == messages;
         }},
    };
    struct Act {
        const char* name;
        std::function<QString(WindowHoldsTableGLTest&, QMdiSubWindow*)> act;
        QString said; ///< what a script reads of it
    };
    const Act acts[] = {
        {"the user's close box",
         [](WindowHoldsTableGLTest&, QMdiSubWindow* sub) {
             PostCloseBoxClick(sub);
             Settle();
             return kAnswered;
         },
         kAnswered},
        {"a script's CloseProjectFile",
         [](WindowHoldsTableGLTest& t, QMdiSubWindow*) {
             return Outcome([&] { t.Call(t.m_appPath, "CloseProjectFile", DISPATCH_METHOD); });
         },
         kBusy},
    };
    for (const Wait& w : waits) {
        for (const Act& a : acts) {
            SCOPED_TRACE(std::string(w.name) + " / " + a.name);
            ASSERT_TRUE(OpenFreshSample(1));
            QPointer<QMdiSubWindow> sub = Open3D(1);
            ASSERT_FALSE(sub.isNull());
            sub->showNormal();
            Settle();
            QString said;
            bool stayed = false;
            bool documentStayed = false;
            QTimer::singleShot(0, [&] {
                said = a.act(*this, sub);
                stayed = !sub.isNull() && sub->isVisible();
                documentStayed = m_app.GetDocument() != nullptr;
            });
            EXPECT_TRUE(w.run(*this));
            EXPECT_EQ(said, a.said);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(documentStayed);
            EXPECT_EQ(Read(), kAnswered);
            // Once the wait is over, the user's close box closes the window again.
            ASSERT_FALSE(sub.isNull());
            PostCloseBoxClick(sub);
            Settle();
            EXPECT_TRUE(sub.isNull());
        }
    }
}
