// The design program's automation calls while one of its modal dialogs runs (offscreen): a call
// that would change or close what the dialog works on is answered busy and not run, a read
// answers, and once the dialog has ended every call runs again.
#include "ui/CHarloCallGate.h"
#include "ui/tests/ModalTestSupport.h"

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"

#include <QDialog>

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

} // namespace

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
