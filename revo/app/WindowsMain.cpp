// The model program's windows, loaded by `revo` only when a user starts it: the main frame on the
// document named on the command line.
#include "shell/CModuleInfo.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoStartupPlan.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "framework/CZoMainThreadWatch.h"
#include "settings/CSettingsStore.h"

#include "framework/ui/CZoApplication.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int RevoRunWindows(int argc, char** argv)
{
    CZoApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Revo"));
    CModuleInfo::RegisterProgramVersion();
    QStringList args = qapp.arguments();
    // --screenshot=<file>: start, save an image of the main window and end (a smoke start).
    QString screenshot;
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--screenshot=")))
            screenshot = a.section(QLatin1Char('='), 1);

    const CRevoStartupPlan plan =
        CRevoStartupPlan::Make(args, GetAutoCheckLastVer(), !CRevoCommandTarget::UpdateHost().isEmpty());
    CRevoWinApp app;
    if (!app.Start(plan))
        return 1;
    // Tests and the window campaign measure the main thread's stalls from the first turn of the
    // main loop on (SEA_MAIN_THREAD_WATCH); off for users.
    QTimer::singleShot(0, &qapp, &CZoMainThreadWatch::StartFromEnvironment);
    if (!screenshot.isEmpty()) {
        // The image shows what the document holds: its first model in 3D.
        app.GetMainFrame()->ShowFirstModelIn3D();
        QTimer::singleShot(1500, &qapp, [&] {
            const bool saved = app.GetMainFrame()->grab().save(screenshot);
            std::fprintf(stderr, "revo: %s %s\n", saved ? "saved" : "could not save", qPrintable(screenshot));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
