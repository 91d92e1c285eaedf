// Open, solve, save and close the sample document through the commands, as a user does: the
// solve shows its progress and, while it pumps events, every command is disabled and refused.
#include "RevoWinTestSupport.h"

#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoCallGate.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "element/CZoClfFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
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

    // The solve command reaches the project window.
    EXPECT_TRUE(commands.IsEnabled(RevoCmd::Solve));
    EXPECT_TRUE(commands.Execute(RevoCmd::Solve));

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

// Data > Hybrid > Solved CLF... on the sample's base model, the hood and the engine bay chosen:
// the pair's CLF from temporary solves of the hybrid data joins the data set in the project
// window and opens in its table window, both directions filled.
TEST(CommandFlowTest, SolvedClfOfTheChosenPairOpensInItsTableWindow)
{
    WinTestEnvironment env;
    const QString path = env.CopySample();
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), path}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan));
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(app.GetDocument(), nullptr);
    frame->GetProjectWindow()->SetActiveTab(0);
    CHSEAModelData* hybrid = app.GetModelProject(0)->GetHSEAData();
    ASSERT_NE(hybrid, nullptr);

    frame->UpdateCommandUi();
    QAction* action = frame->FindAction(2506);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Solved CLF..."));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    CDlgSelectSubsystemPair* pair = frame->GetProjectWindow()->GetPairDialog();
    ASSERT_NE(pair, nullptr);
    for (const auto& [which, name] : {std::pair{0, "Hood"}, std::pair{1, "Engine bay"}}) {
        QComboBox* combo = pair->GetCombo(which);
        const int index = combo->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        emit combo->activated(index); // as a click in the list
    }
    ASSERT_TRUE(pair->IsOkEnabled());
    pair->accept();
    EXPECT_TRUE(env.messages.isEmpty()) << qPrintable(env.messages.join('\n'));

    auto* solved = dynamic_cast<CZoClfFunc*>(hybrid->FindOneChild(QStringLiteral("1W CLF [Hood-F <-> Engine bay-]")));
    ASSERT_NE(solved, nullptr);
    EXPECT_NE(frame->FindTableWindow(solved), nullptr);
    const int there = solved->GetIndex(QStringLiteral("Hood-F"));
    const int back = solved->GetIndex(QStringLiteral("Engine bay-"));
    ASSERT_GE(there, 0);
    ASSERT_GE(back, 0);
    ASSERT_EQ(solved->GetDataCount(), hybrid->GetFreqCount());
    for (int b = 0; b < solved->GetDataCount(); ++b) {
        EXPECT_GT(solved->DataValue(b, there), 0.0) << b;
        EXPECT_GT(solved->DataValue(b, back), 0.0) << b;
    }
}

// While a solve pumps events nothing may take the document away: neither a command, nor the main
// window's close button (the user is told why), nor a client's member, while reading members
// answer. A client's long member holds the program busy the same way.
TEST(CommandFlowTest, NothingChangesTheDocumentWhileASolveOrAClientsUpdateRuns)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan));
    CMainFrame* frame = app.GetMainFrame();
    CRevoCommandTarget& commands = frame->Commands();
    AppProxy proxy(&app);
    CAutoServer server;
    CRevoCallGate::Install(server);
    const QString client = QStringLiteral("c1");
    const QString appPath = server.Export(&proxy, QString());
    const auto call = [&](const QString& path, const char* member, int flags = DISPATCH_METHOD,
                          const QVariantList& args = {}) {
        return server.Invoke(path, client, QString::fromLatin1(member), flags, args);
    };
    // The code and text a client gets, or "answered".
    const auto outcome = [&](const QString& path, const char* member, int flags = DISPATCH_METHOD,
                             const QVariantList& args = {}) {
        try {
            call(path, member, flags, args);
            return QStringLiteral("answered");
        } catch (const COleDispatchException& e) {
            return QStringLiteral("%1 %2").arg(e.m_wCode).arg(e.m_strDescription);
        }
    };
    const QString busy = QStringLiteral("1 The model program is busy with a long operation.");

    CHSEAProject* base = app.GetModelProject(0);
    if (CAutoObject* handed = GetDocumentAuto(app)->Add1WInputPowerData(QStringLiteral("P1"), QStringLiteral("Engine bay")))
        if (handed->IsClientOwned())
            handed->OnFinalRelease();
    CASEAModelData* model = base->GetASEAData();
    CZoData* input = base->FindGeneralData(QStringLiteral("P1"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(input, nullptr);
    auto* result = new CHSEAResultData(model, QStringLiteral("Solved"), base, nullptr);

    struct Seen {
        bool pumped = false;
        bool commandRefused = false;
        bool closeRefused = false;
        QString statusText;
        QStringList clients;
    } seen;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        seen.pumped = true;
        seen.commandRefused = !commands.Execute(RevoCmd::FileClose);
        seen.closeRefused = !frame->close();
        seen.statusText = frame->GetStatusBar()->currentMessage();
        seen.clients << outcome(appPath, "CloseProjectFile") << outcome(appPath, "NewDocument")
                     << outcome(appPath, "CloseWindows") << outcome(appPath, "ProjectFile", DISPATCH_PROPERTYGET)
                     << outcome(appPath, "GetProcessID");
        seen.commandRefused = seen.commandRefused && app.GetDocument() != nullptr;
    });
    {
        CRevoCommandTarget::CBusyScope solving;
        probe.start(0);
        ASSERT_TRUE(result->SetInputPower(input, 0) && result->Update(model, 1, 0, 0));
    }
    ASSERT_TRUE(seen.pumped) << "the solve pumped no events";
    EXPECT_TRUE(seen.commandRefused);
    EXPECT_TRUE(seen.closeRefused);
    EXPECT_EQ(seen.statusText, QStringLiteral("The program is busy with a long operation."));
    EXPECT_EQ(seen.clients, (QStringList{busy, busy, busy, QStringLiteral("answered"), QStringLiteral("answered")}));
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_TRUE(frame->isVisible());

    // A client's update: while it pumps events the commands are refused.
    const QString docPath = call(appPath, "ProjectFile", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
    ASSERT_FALSE(docPath.isEmpty());
    bool refusedDuringUpdate = false;
    QTimer updateProbe;
    updateProbe.setSingleShot(true);
    QObject::connect(&updateProbe, &QTimer::timeout, [&] {
        refusedDuringUpdate = CRevoCommandTarget::IsBusy() && !commands.Execute(RevoCmd::FileClose) &&
                              app.GetDocument() != nullptr;
    });
    updateProbe.start(0);
    EXPECT_EQ(outcome(docPath, "UpdateModelProject", DISPATCH_METHOD, {0}), QStringLiteral("answered"));
    EXPECT_TRUE(refusedDuringUpdate);
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());

    // Idle again: the client's close is served.
    EXPECT_EQ(outcome(appPath, "CloseProjectFile"), QStringLiteral("answered"));
    EXPECT_EQ(app.GetDocument(), nullptr);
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

// The question a closing program asks is a dialog the user must answer: a script's write served
// while it waits is refused with words that name the dialog, not a long operation the user
// cannot see; a read answers. Cancel keeps the program and the document.
TEST(CommandFlowTest, AScriptsWriteUnderTheExitQuestionIsToldADialogWaits)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan));
    CMainFrame* frame = app.GetMainFrame();
    AppProxy proxy(&app);
    CAutoServer server;
    CRevoCallGate::Install(server);
    const QString appPath = server.Export(&proxy, QString());
    const auto outcome = [&](const char* member, int flags) {
        try {
            server.Invoke(appPath, QStringLiteral("c1"), QString::fromLatin1(member), flags, {});
            return QStringLiteral("answered");
        } catch (const COleDispatchException& e) {
            return QStringLiteral("%1 %2").arg(e.m_wCode).arg(e.m_strDescription);
        }
    };
    const QString waiting = QStringLiteral("1 The model program is waiting for a dialog to close.");
    // The program's own message box, as a user meets it.
    CRevoDialogMessages::SetHandler({});

    // File > Exit (the main window's close) and File > Close ask the same question.
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Exit", [frame] { frame->close(); }},
        {"Close", [frame] { frame->Commands().Execute(RevoCmd::FileClose); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        app.GetDocument()->SetModifiedFlag(true);
        QString question;
        QStringList during;
        {
            ModalAnswers answers([&](QDialog* dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(dialog))
                    question = box->text();
                during << outcome("CloseProjectFile", DISPATCH_METHOD) << outcome("NewDocument", DISPATCH_METHOD)
                       << outcome("ProjectFile", DISPATCH_PROPERTYGET);
                dialog->reject();
            });
            way.close();
        }
        EXPECT_TRUE(question.startsWith(QStringLiteral("Save changes to"))) << question.toStdString();
        EXPECT_EQ(during.join(QLatin1Char('\n')).toStdString(),
                  (QStringList{waiting, waiting, QStringLiteral("answered")}).join(QLatin1Char('\n')).toStdString());
        EXPECT_NE(app.GetDocument(), nullptr);
        EXPECT_TRUE(frame->isVisible());
    }
    // Nothing holds the program any more: the write goes through.
    app.GetDocument()->SetModifiedFlag(false);
    EXPECT_EQ(outcome("CloseProjectFile", DISPATCH_METHOD), QStringLiteral("answered"));
    EXPECT_EQ(app.GetDocument(), nullptr);
}

} // namespace
