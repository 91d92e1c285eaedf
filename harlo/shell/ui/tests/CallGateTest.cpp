// The design program's automation calls while one of its modal dialogs runs (offscreen): a call
// that would change or close what the dialog works on is answered busy and not run, a read
// answers, and once the dialog has ended every call runs again. A script's CloseProjectFile
// while Define SYSTEM is open, sent over the bus to the program a user started, leaves the
// project open under the dialog.
#include "HarloWinTestSupport.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CHarloCallGate.h"
#include "ui/tests/ModalTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

CAutoMember Member(const char* name, bool reads)
{
    CAutoMember m;
    m.name = QLatin1String(name);
    m.reads = reads;
    return m;
}

/// What the gate did with the call: "ran", or the error code it raised.
QString Pass(const CAutoMember& member, bool put)
{
    try {
        return CHarloCallGate::Run(member, put, [] { return QVariant(QStringLiteral("ran")); }).toString();
    } catch (const COleDispatchException& e) {
        return QString::number(e.m_wCode);
    }
}

/// A script's call of an application member over the session bus (as `gdbus` sends it), served
/// while this thread keeps running its events; the reply or the error text.
QString ScriptCall(const QString& member)
{
    QProcess gdbus;
    QEventLoop loop;
    QObject::connect(&gdbus, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&gdbus, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("com.vornhalworks.%1.p%2").arg(CAppProxy::kClassName).arg(QCoreApplication::applicationPid()),
                 QStringLiteral("--object-path"), QStringLiteral("/Application"), QStringLiteral("--method"),
                 QStringLiteral("com.vornhalworks.Automation.Invoke"), member, QStringLiteral("1"), QStringLiteral("@av []")});
    loop.exec();
    return QString::fromUtf8(gdbus.readAllStandardOutput() + gdbus.readAllStandardError()).trimmed();
}

class CallGateWindowTest : public HarloWinTest {};

} // namespace

TEST_F(CallGateWindowTest, ScriptsCloseProjectFileWhileDefineSystemIsOpenIsAnsweredBusy)
{
    CHarloStartupPlan plan = CHarloStartupPlan::Make(
        {QStringLiteral("harlo"), WriteProject(*MakePopulatedProject())}, false, !CHarloUpdateCheck::Host().isEmpty());
    plan.checkSiblings = false;
    m_app->SetStartDialogRunner([] {});
    ASSERT_TRUE(m_app->Start(plan));
    ASSERT_TRUE(plan.createAppProxy);
    QString during;
    bool openUnderDialog = false;
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* dialog) {
        during = ScriptCall(QStringLiteral("CloseProjectFile"));
        openUnderDialog = m_app->GetProjectDocument() != nullptr;
        ButtonOf(dialog, 1)->click();
    });
    m_app->GetHarloDoc()->DefineSystem(1, 2);
    EXPECT_TRUE(during.contains(QStringLiteral("The design program is waiting for a dialog to close.")))
        << during.toStdString();
    EXPECT_TRUE(openUnderDialog) << "the project was closed under the dialog";
    ASSERT_NE(m_app->GetProjectDocument(), nullptr);
    // Once the dialog has ended the same call closes the project.
    EXPECT_FALSE(ScriptCall(QStringLiteral("CloseProjectFile")).contains(QStringLiteral("Error")));
    EXPECT_EQ(m_app->GetProjectDocument(), nullptr);
}

TEST(CallGateTest, WhileAModalDialogRunsOnlyReadsAnswer)
{
    const QString busy = QString::number(HarloAutoErrors::kBusy);
    struct Case {
        const char* member;
        bool reads;
        bool put;
        QString during;
    };
    const Case cases[] = {
        {"CloseProjectFile", false, false, busy},
        {"CalculateEtls", false, false, busy},
        {"Name", false, true, busy},
        {"GetProjectDocument", true, false, QStringLiteral("ran")},
    };
    QStringList during;
    QDialog dialog;
    OnModal<QDialog>([&](QDialog* open) {
        for (const Case& c : cases)
            during << Pass(Member(c.member, c.reads), c.put);
        open->reject();
    });
    dialog.exec();
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_LT(int(i), during.size());
        EXPECT_EQ(during[int(i)], cases[i].during) << cases[i].member;
        EXPECT_EQ(Pass(Member(cases[i].member, cases[i].reads), cases[i].put), QStringLiteral("ran")) << cases[i].member;
    }
}
