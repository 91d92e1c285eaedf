/*
 * Turns the command line and two settings into a start plan. The automation parser runs first and
 * its answer decides the rest: only a user start goes on to look for a file and switch on the
 * window, registration and version check.
 */
#include "shell/CRevoStartupPlan.h"

#include "automation/CAutoServer.h"

namespace {

bool IsAutomationSwitch(const QString& a)
{
    for (const char* name : {"/Automation", "-Automation", "/Embedding", "-Embedding"})
        if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return a.startsWith(QLatin1String("--automation"), Qt::CaseInsensitive);
}

} // namespace

CRevoStartupPlan CRevoStartupPlan::Make(const QStringList& arguments, int autoCheckLastVer, bool updateHostSet)
{
    CRevoStartupPlan plan;
    const CAutoServer::Options options = CAutoServer::ParseArguments(arguments.mid(1));
    plan.automation = options.automation;
    plan.className = options.className;
    plan.client = options.client;
    // Leaves the file empty and the three start flags at their default of false.
    if (plan.automation)
        return plan;
    // A path may begin with '/', so only the known switches are taken for options.
    for (const QString& a : arguments.mid(1)) {
        if (IsAutomationSwitch(a) || a.startsWith(QLatin1Char('-')))
            continue;
        // The first argument that is not a switch wins; later ones are ignored.
        plan.file = a;
        break;
    }
    plan.showWindow = true;
    plan.registerActive = true;
    plan.runVersionCheck = autoCheckLastVer == 1 && updateHostSet;
    return plan;
}
