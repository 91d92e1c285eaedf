// What the model program does at start, by command line and settings.
#include "shell/CRevoStartupPlan.h"

#include <gtest/gtest.h>

namespace {

// Feeds command lines, the auto-check setting and whether an update host is set into
// CRevoStartupPlan::Make, and compares the returned plan with each table row. Two of the plan's
// fields, showWindow and registerActive, have no column because both must be the opposite of
// automation. A separate call checks that the values after the equals signs of the class and
// client options reach the plan unchanged.
TEST(RevoStartupPlanTest, ModesByCommandLine)
{
    struct Case {
        QStringList args;
        int autoCheck;
        bool hostSet;
        bool automation;
        // Empty in automation rows even when a path follows, as with /Embedding. The last row
        // yields car.revo: -style is skipped and other.revo is ignored.
        QString file;
        bool versionCheck;
    } cases[] = {
        {{"revo", "--automation"}, 1, true, true, {}, false},
        {{"revo", "/Automation"}, 1, true, true, {}, false},
        {{"revo", "/Embedding", "/tmp/a.revo"}, 1, true, true, {}, false},
        {{"revo"}, 1, true, false, {}, true},
        {{"revo"}, 0, true, false, {}, false},
        {{"revo"}, 1, false, false, {}, false},
        {{"revo", "/home/u/car.revo"}, 1, false, false, "/home/u/car.revo", false},
        {{"revo", "-style", "car.revo", "other.revo"}, 1, false, false, "car.revo", false},
    };
    for (const Case& c : cases) {
        const CRevoStartupPlan plan = CRevoStartupPlan::Make(c.args, c.autoCheck, c.hostSet);
        // The label holds only the arguments, so the three plain "revo" rows print alike when they
        // fail.
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(plan.automation, c.automation) << what;
        // A client's server shows nothing, opens nothing and registers nothing.
        EXPECT_EQ(plan.showWindow, !c.automation) << what;
        EXPECT_EQ(plan.registerActive, !c.automation) << what;
        EXPECT_EQ(plan.file, c.file) << what;
        EXPECT_EQ(plan.runVersionCheck, c.versionCheck) << what;
    }
    const CRevoStartupPlan served = CRevoStartupPlan::Make(
        {"revo", "--automation", "--automation-class=Revo.UserData", "--automation-client=:1.42"}, 1, true);
    EXPECT_EQ(served.className, QStringLiteral("Revo.UserData"));
    EXPECT_EQ(served.client, QStringLiteral(":1.42"));
}

} // namespace
