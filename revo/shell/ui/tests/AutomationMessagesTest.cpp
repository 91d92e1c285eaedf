// The model program started by a user also serves automation clients. A client's call runs while
// nobody watches the screen: an import it starts shows no message box (the program would wait for
// a click that never comes) but hands the message to the client; the user's own work still gets
// its boxes.
#include "RevoWinTestSupport.h"

#include "ui/CRevoWinApp.h"

#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoCallGate.h"

#include "element/CZoSubsystemTable.h"
#include "model/IRevoUserInteraction.h"

#include <gtest/gtest.h>

using namespace revo_win_test;

namespace {

TEST(AutomationMessagesTest, AClientsFailedImportShowsNoBoxAndKeepsItsMessage)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan));
    AppProxy proxy(&app);
    CAutoServer server;
    CRevoCallGate::Install(server);
    const QString client = QStringLiteral("c1");
    const QString appPath = server.Export(&proxy, QString());
    const QString docPath =
        server.Invoke(appPath, client, QStringLiteral("ProjectFile"), DISPATCH_PROPERTYGET, {}).value<CAutoObjectRef>().path;
    ASSERT_FALSE(docPath.isEmpty());

    // No post-processor can be started here: the import fails with its message, which no box
    // shows; the client gets it as the error.
    IRevoUserInteraction& ui = app.UserInteraction();
    ui.TakeLastMessage();
    const QString project = QStringLiteral("/nowhere/car.qpj");
    try {
        server.Invoke(docPath, client, QStringLiteral("ImportQuillFromFile"), DISPATCH_METHOD, {project, 0, QVariant()});
        ADD_FAILURE() << "the failed import raised nothing";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 4);
        EXPECT_TRUE(e.m_strDescription.startsWith(QStringLiteral("_ImportQuillFromFile: "))) << e.m_strDescription.toStdString();
        EXPECT_TRUE(e.m_strDescription.contains(project)) << e.m_strDescription.toStdString();
    }
    EXPECT_TRUE(env.messages.isEmpty()) << qPrintable(env.messages.join(QLatin1Char('\n')));

    // Questions get the cautious answer while a client's call runs, and the boxes are back after it.
    {
        CAutomationCallScope call;
        EXPECT_EQ(ui.ShowMessage(QStringLiteral("Replace?"), IRevoUserInteraction::kYesNo), IRevoUserInteraction::kIdNo);
        EXPECT_EQ(ui.ShowMessage(QStringLiteral("Go on?"), IRevoUserInteraction::kOkCancel), IRevoUserInteraction::kIdCancel);
        QString chosen = QStringLiteral("kept");
        CZoSubsystemTable candidates;
        candidates.Add(QStringLiteral("Dash"));
        EXPECT_FALSE(ui.ChooseReplacementSubsystem(candidates, QStringLiteral("Dush"), QString(), chosen));
    }
    EXPECT_TRUE(env.messages.isEmpty());
    ui.ShowMessage(QStringLiteral("The user's own message."), IRevoUserInteraction::kOk);
    EXPECT_EQ(env.messages, QStringList{QStringLiteral("The user's own message.")});
}

} // namespace
