// Open, solve, save and close the sample document through the commands, as a user does: the
// solve shows its progress and, while it pumps events, every command is disabled and refused.
#include "RevoWinTestSupport.h"

#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include <QAction>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace revo_win_test;

namespace {

TEST(CommandFlowTest, OpenSolveSaveCloseTheSampleDocument)
{
    WinTestEnvironment env;
    const QString path = env.CopySample();
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), path}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan)); // opened as from the command line
    CMainFrame* frame = app.GetMainFrame();
    CRevoCommandTarget& commands = frame->Commands();
    ASSERT_NE(app.GetDocument(), nullptr);
    ASSERT_TRUE(app.CreateProgressMemory(getpid()));
    frame->GetProjectWindow()->SetActiveTab(0);

    // The solve command reaches the project window once the solve dialog exists; until then it
    // is disabled and refused.
    const bool solveAvailable = CRevoCommandRules::UnavailableReason(RevoCmd::Solve).isEmpty();
    EXPECT_EQ(commands.IsEnabled(RevoCmd::Solve), solveAvailable);
    EXPECT_EQ(commands.Execute(RevoCmd::Solve), solveAvailable);

    // The solve itself, under the busy state the solve dialog runs it in.
    CHSEAProject* base = app.GetModelProject(0);
    // The input set is made as an automation client makes it; the object handed back is the
    // client's, so it is let go here.
    if (CAutoObject* handed = GetDocumentAuto(app)->Add1WInputPowerData(QStringLiteral("P1"), QStringLiteral("Engine bay")))
        if (handed->IsClientOwned())
            handed->OnFinalRelease();
    CASEAModelData* model = base->GetASEAData();
    CZoData* input = base->FindGeneralData(QStringLiteral("P1"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(input, nullptr);
    auto* result = new CHSEAResultData(model, QStringLiteral("Solved"), base, nullptr);

    bool pumped = false;
    bool refusedWhileBusy = false;
    bool actionDisabledWhileBusy = false;
    bool progressShown = false;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        pumped = true;
        frame->UpdateCommandUi();
        actionDisabledWhileBusy = !frame->FindAction(RevoCmd::FileSave)->isEnabled();
        refusedWhileBusy = !commands.Execute(RevoCmd::FileSave) && !commands.Execute(RevoCmd::FileClose);
        progressShown = frame->GetStatusBar()->IsProgressShown();
    });
    bool solved = false;
    {
        CRevoCommandTarget::CBusyScope busy;
        probe.start(0);
        solved = result->SetInputPower(input, 0) && result->Update(model, 1, 0, 0);
    }
    ASSERT_TRUE(solved);
    EXPECT_TRUE(pumped) << "the solve pumped no events";
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_TRUE(actionDisabledWhileBusy);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(frame->GetStatusBar()->IsProgressShown());
    const QList<QByteArray> sums = app.ReadProgressText().split(',');
    ASSERT_EQ(sums.size(), 3);
    EXPECT_GT(sums[2].toInt(), 0); // the steps reached the shared memory
    app.GetDocument()->SetModifiedFlag(true);

    // Save writes the file and clears the modified flag; the commands are enabled again.
    frame->UpdateCommandUi();
    EXPECT_TRUE(frame->FindAction(RevoCmd::FileSave)->isEnabled());
    const qint64 before = QFileInfo(path).size();
    ASSERT_TRUE(commands.Execute(RevoCmd::FileSave));
    EXPECT_FALSE(app.GetDocument()->IsModified());
    EXPECT_NE(QFileInfo(path).size(), before);

    // Close: the document and its tabs go; file commands are disabled again.
    ASSERT_TRUE(commands.Execute(RevoCmd::FileClose));
    EXPECT_EQ(app.GetDocument(), nullptr);
    EXPECT_EQ(frame->GetProjectWindow()->GetTabCount(), 0);
    EXPECT_FALSE(commands.IsEnabled(RevoCmd::FileSave));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Revo"));

    // The saved file opens again with the solved result in it.
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    CMElementList results;
    app.GetModelProject(0)->Find(51, results, true);
    bool found = false;
    for (CMElement* e : results)
        found = found || e->GetName() == QStringLiteral("Solved");
    EXPECT_TRUE(found);
}

TEST(CommandFlowTest, ClosingAModifiedDocumentAsksAndCancelKeepsIt)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan));
    app.GetDocument()->SetModifiedFlag(true);
    // The test's message handler answers Cancel to the save question.
    EXPECT_TRUE(app.GetMainFrame()->Commands().Execute(RevoCmd::FileClose));
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(QStringLiteral("Save changes to")));
    EXPECT_NE(app.GetDocument(), nullptr);
    // The main window refuses to close as well.
    EXPECT_FALSE(app.GetMainFrame()->close());
    EXPECT_NE(app.GetDocument(), nullptr);
}

} // namespace
