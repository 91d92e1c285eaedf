// The design program's automation calls while one of its modal dialogs runs (offscreen): a call
// that would change or close what the dialog works on is answered busy and not run, a read
// answers, and once the dialog has ended every call runs again. A script's CloseProjectFile
// while Define SYSTEM is open, sent over the bus to the program a user started, leaves the
// project open under the dialog. The project's reads (by their table) answer under a dialog and
// while a calculation the user started runs.
#include "HarloWinTestSupport.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CHarloCallGate.h"
#include "ui/tests/ModalTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/CHarloDocAuto.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "framework/CZoModalLoop.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QProcess>

#include <memory>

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
    QString closeWindows;
    bool openUnderDialog = false;
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* dialog) {
        closeWindows = ScriptCall(QStringLiteral("CloseWindows"));
        during = ScriptCall(QStringLiteral("CloseProjectFile"));
        openUnderDialog = m_app->GetProjectDocument() != nullptr;
        ButtonOf(dialog, 1)->click();
    });
    m_app->GetHarloDoc()->DefineSystem(1, 2);
    EXPECT_TRUE(during.contains(QStringLiteral("The design program is waiting for a dialog to close.")))
        << during.toStdString();
    // CloseWindows does nothing in the design program: a read, answered under the dialog.
    EXPECT_FALSE(closeWindows.contains(QStringLiteral("Error")) || closeWindows.isEmpty()) << closeWindows.toStdString();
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

TEST_F(CallGateWindowTest, TheProjectsReadsAnswerUnderADialogAndWhileAUsersCalculationRuns)
{
    CHarloDocument* document = OpenPopulated();
    ASSERT_NE(document, nullptr);
    CHarloDocAuto* project = document->GetAutoObject();
    ASSERT_NE(project, nullptr);
    const CAutoClass& cls = CHarloDocAuto::AutoClass();
    // Model 1's "Dash SYSTEM" (enabled) gets, for the target alone, the ETL 10 + band, the
    // flanking ETL 100 + band and the insulation 9 in band 1.
    const QString dash = QStringLiteral("Dash SYSTEM");
    CHarloModelData* model = Project()->GetModel(1);
    model->SetSourceCavity(-1);
    CHarloSystem* system = model->GetSystemGroup(2)->FindSystem(dash);
    ASSERT_NE(system, nullptr);
    CZoFunc* etl = system->GetOrAddSystemEtl(false, model->GetOctaveManager());
    CZoFunc* flanking = system->GetOrAddSystemEtl(true, model->GetOctaveManager());
    for (int k = 0; k < etl->GetDataCount(); ++k) {
        etl->DataValue(k) = 10.0 + k;
        flanking->DataValue(k) = 100.0 + k;
    }
    GetOrAddEtlFunc(QStringLiteral("2) Insulation"), HarloType::EtlInsulation, etl, model->GetOctaveManager())->DataValue(1) = 9.0;
    struct Case {
        const char* member;
        QVariantList args;
        QVariant value; // an invalid value: the member hands out a function object
    };
    const Case cases[] = {
        {"EnabledSystemCount", {2}, 1},
        {"EnabledSystemName", {0, 2}, dash},
        {"ModelDataName", {1}, Project()->GetModel(1)->GetName()},
        {"L1EtlData", {dash, 1, 2, 2, false}, 12.0},
        {"L1EtlData", {dash, 1, 2, 2, true}, 102.0},
        {"L2EtlData", {dash, 1, 1, 2, 2}, 9.0},
        {"L1EtlFuncData", {dash, 1, 2, false}, {}},
        {"L2EtlFuncData", {dash, 1, 2, 0}, {}},
    };
    const auto answers = [&] {
        QStringList out;
        for (const Case& c : cases) {
            const CAutoMember* member = cls.MemberOf(cls.GetIDOfName(QLatin1String(c.member)));
            if (!member) {
                out << QStringLiteral("%1: no such member").arg(QLatin1String(c.member));
                continue;
            }
            try {
                const QVariant v = CHarloCallGate::Run(*member, false, [&] { return member->call(*project, c.args); });
                if (c.value.isValid()) {
                    if (v != c.value)
                        out << QStringLiteral("%1 answered %2").arg(QLatin1String(c.member), v.toString());
                } else {
                    std::unique_ptr<CAutoObject> function(v.value<CAutoObject*>());
                    if (!function)
                        out << QStringLiteral("%1 answered no function").arg(QLatin1String(c.member));
                }
            } catch (const COleDispatchException& e) {
                out << QStringLiteral("%1 raised %2 %3").arg(QLatin1String(c.member)).arg(e.m_wCode).arg(e.m_strDescription);
            }
        }
        return out;
    };

    QStringList underDialog{QStringLiteral("the dialog did not show")};
    QDialog dialog;
    OnModal<QDialog>([&](QDialog* open) {
        underDialog = answers();
        open->reject();
    });
    dialog.exec();
    EXPECT_TRUE(underDialog.isEmpty()) << underDialog.join(QLatin1Char('\n')).toStdString();

    // A calculation the user started: the program busy, its progress loop inside the modal scope.
    {
        CHarloCommandTarget::CBusyScope busy;
        CZoModalLoop::CScope progress(CZoModalLoop::Kind::Work, nullptr);
        const QStringList during = answers();
        EXPECT_TRUE(during.isEmpty()) << during.join(QLatin1Char('\n')).toStdString();
    }
    const QStringList after = answers();
    EXPECT_TRUE(after.isEmpty()) << after.join(QLatin1Char('\n')).toStdString();
}
