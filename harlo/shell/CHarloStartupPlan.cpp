/*
 * Turns the command line and two settings into a start plan. An automation start returns early,
 * leaving the window, file and check fields at their defaults. Otherwise the first argument that
 * is no option becomes the project file.
 */
#include "shell/CHarloStartupPlan.h"

#include "automation/CAutoServer.h"

namespace {

bool IsAutomationSwitch(const QString& a)
{
    for (const char* name : {"/Automation", "-Automation", "/Embedding", "-Embedding"})
        if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

CHarloStartupPlan CHarloStartupPlan::Make(const QStringList& arguments, int autoCheckLastVer, bool updateHostSet)
{
    CHarloStartupPlan plan;
    const CAutoServer::Options options = CAutoServer::ParseArguments(arguments.mid(1));
    plan.automation = options.automation;
    plan.className = options.className;
    plan.client = options.client;
    if (plan.automation)
        return plan;
    // A path may begin with '/', so only the known switches are taken for options.
    for (const QString& a : arguments.mid(1)) {
        // With "-x /data/a b", "-x" is skipped, "/data/a" is taken and "b" is never looked at.
        if (IsAutomationSwitch(a) || a.startsWith(QLatin1Char('-')))
            continue;
        plan.file = a;
        break;
    }
    plan.showWindow = true;
    plan.createAppProxy = true;
    plan.checkSiblings = true;
    plan.runVersionCheck = autoCheckLastVer != 0 && updateHostSet;
    plan.showStartDialog = plan.file.isEmpty();
    return plan;
}
