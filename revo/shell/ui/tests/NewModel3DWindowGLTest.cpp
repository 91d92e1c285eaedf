// File > New: once the wizard's Finish has built the new model, the model program shows it in
// its 3D model window at once, in front of the workspace.
#include "RevoWinTestSupport.h"

#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CPSheetNewModelWnd.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/CRevoWinApp.h"

#include "exchange/CModelImporter.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "modeldb/C3DModelDoc2.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace revo_win_test;

namespace {

// Runs File > New in a freshly started application and answers its dialogs by their class while
// the triggered command is still running. The wizard gets the copied model file and is confirmed,
// and the cavity points are rejected. Afterwards the open 3D frame must show the model data of
// project 0 and be the active window of the workspace.
TEST(NewModel3DWindowTest, FinishOfFileNewOpensTheNewModelsThreeDWindow)
{
    WinTestEnvironment env;
    // Both files get the same base name in the test's folder, though just car.ntf is named to the
    // wizard.
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("car.") + ext)));
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, 0, false);
    plan.registerActive = false;
    plan.runVersionCheck = false;
    ASSERT_TRUE(app.Start(plan));
    CMainFrame* frame = app.GetMainFrame();
    // Rules out a window that was there before, so the one found later was opened by the command.
    ASSERT_EQ(CRevo3DModelFrame::GetOpenFrame(), nullptr);

    // Model files, the car's model text; Finish; the cavity points looked at and closed.
    const QStringList seen = RunAnswering(
        [frame] {
            frame->UpdateCommandUi();
            ASSERT_TRUE(frame->FindAction(RevoCmd::FileNew)->isEnabled());
            frame->FindAction(RevoCmd::FileNew)->trigger();
        },
        [&env](QDialog* d) {
            if (auto* choice = qobject_cast<CDlgNewModelWnd*>(d)) {
                choice->SetChoice(CModelImporter::kModelFiles);
                choice->GetOkButton()->click();
            } else if (auto* sheet = qobject_cast<CPSheetNewModelWnd*>(d)) {
                sheet->GetModelPage()->GetFileEdit()->setText(env.Path(QStringLiteral("car.ntf")));
                auto* buttons = sheet->findChild<QDialogButtonBox*>();
                ASSERT_NE(buttons, nullptr);
                buttons->button(QDialogButtonBox::Ok)->click();
            } else if (auto* points = qobject_cast<CDlgCavityVolWnd*>(d)) {
                points->reject();
            }
        });
    // The whole list is compared, so a missing, additional or reordered dialog fails too.
    EXPECT_EQ(seen, QStringList({"CDlgNewModelWnd", "CPSheetNewModelWnd", "CDlgCavityVolWnd"}));
    EXPECT_EQ(env.messages, QStringList{QStringLiteral("The process is complete.")});

    CHSEAProject* base = app.GetModelProject(0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->GetASEAData(), nullptr);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr) << "Finish left the new model without its 3D window";
    // Compares pointers: the window has to show the project's own model data, not an equal copy.
    EXPECT_EQ(window->GetDocument()->GetModelData(), base->GetASEAData()->GetModelData());
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    // Being visible is not enough, as a window behind others is visible too; it must be the active
    // one.
    EXPECT_EQ(sub->mdiArea()->activeSubWindow(), sub);
}

} // namespace
