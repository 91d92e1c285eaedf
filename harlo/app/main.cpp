// The design program. Started by an automation client (--automation, /Automation or /Embedding)
// it runs without any window: it serves "Harlo2.Application" as /Application under the name
// com.vornhalworks.Harlo2.Application.p<pid> and ends when its client lets the object go or
// disconnects. Started by a user it shows the main frame, opens the project named on the command
// line (or shows the start dialog), and serves its own application object.
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/HarloProgramVersion.h"
#include "shell/CAppProxy.h"
#include "shell/CHarloApp.h"
#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloAppStringIds.h"

#include "archive/CAtomicFile.h"
#include "automation/CAutoServer.h"
#include "framework/CVerRes.h"
#include "framework/CZoMainThreadWatch.h"
#include "settings/CSettingsStore.h"

#include "ui/CHarloHttpsDownloader.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"
#include "ui/CEtlGraphFrame.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryWindows.h"
#include "analyses/ui/L6Windows.h"
#include "analyses/ui/MirelWindows.h"

#include "presentation/CSummaryOutputSource.h"
#include "presentation/SheetMirelHooks.h"

#include "framework/ui/CZoApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void RegisterVersion()
{
    RegisterHarloProgramVersion();
}

int RunAutomationServer(int argc, char** argv, const CAutoServer::Options& options)
{
    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(CHarloApp::kAppName);
    RegisterVersion();

    CHarloApp app;
    app.RegisterTemplates();
    // The object a client creates; it is never entered as a running object.
    CAppProxy proxy(&app);
    app.SetAppProxy(&proxy, false);
    CAutoServer server;
    QString error;
    const QString className = options.className.isEmpty() ? CAppProxy::kClassName : options.className;
    if (!server.Start(className, &proxy, options.client, &error)) {
        std::fprintf(stderr, "harlo: %s\n%s\n", qPrintable(HarloAppText(HarloAppStr::MsgOleInitFailed)),
                     qPrintable(error));
        return 1;
    }
    const int rc = QCoreApplication::exec();
    app.CloseAllDocuments();
    app.SetAppProxy(nullptr, false);
    return rc;
}

int RunWindows(int argc, char** argv)
{
    CZoApplication qapp(argc, argv);
    QApplication::setApplicationName(CHarloApp::kAppName);
    RegisterVersion();
    CHarloHttpsDownloader::Install();
    const QStringList args = qapp.arguments();
    // --screenshot=<file>: start, save an image of the main window and end (a smoke start).
    QString screenshot;
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--screenshot=")))
            screenshot = a.section(QLatin1Char('='), 1);

    CHarloStartupPlan plan =
        CHarloStartupPlan::Make(args, GetAutoCheckLastVer(), !CHarloUpdateCheck::Host().isEmpty());
    if (!screenshot.isEmpty())
        plan.showStartDialog = false; // nobody is there to answer it
    CHarloWinApp app;
    RegisterSummaryWindows(app);
    RegisterSheetWindows(app);
    InstallSheetMirelReader();
    RegisterEtlWindows(app);
    RegisterMirelWindows(app);
    RegisterL6Windows(app);
    RegisterSummaryWorkbookOutputs();
    if (!app.Start(plan))
        return 1;
    // Tests and the window campaign measure the main thread's stalls from the first turn of the
    // main loop on (SEA_MAIN_THREAD_WATCH); off for users.
    QTimer::singleShot(0, &qapp, &CZoMainThreadWatch::StartFromEnvironment);
    if (!screenshot.isEmpty()) {
        // A project whose summary opens shows it: the image is the suite's result, not an
        // empty frame.
        if (CHarloDoc* doc = app.GetHarloDoc(); doc && doc->GetProject() && GetProgressLevel(doc->GetProject()) >= 80)
            app.OpenSummary(2);
        QTimer::singleShot(1500, &qapp, [&] {
            const bool saved = app.GetMainFrame()->grab().save(screenshot);
            std::fprintf(stderr, "harlo: %s %s\n", saved ? "saved" : "could not save", qPrintable(screenshot));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Saves and work copies cut off by a killed design program left their temporaries behind:
    // gone at this start.
    CAtomicFile::RemoveStaleTemporaries();
    const CAutoServer::Options options = CAutoServer::ParseArguments(args);
    if (options.automation)
        return RunAutomationServer(argc, argv, options);
    return RunWindows(argc, argv);
}
