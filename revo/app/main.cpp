// The model program. Started by an automation client (--automation, /Automation or /Embedding)
// it runs without any window: it serves "Revo.Application" as /Application under the name
// com.vornhalworks.Revo.Application.p<pid>, publishes the progress of long calls in its shared
// progress memory, and ends when its client calls CloseWindows, lets the object go or
// disconnects. Started by a user it shows the main frame, opens the document named on the
// command line and serves its own application object as the running one.
#include "automation/AppProxy.h"
#include "shell/CRevoApp.h"
#include "automation/CHSEAGeneralDataAuto.h"
#include "shell/CModuleInfo.h"

#include "archive/CAtomicFile.h"
#include "automation/CAutoServer.h"
#include "automation/CRevoCallGate.h"
#include "element/CWorkerPool.h"
#include "framework/CZoModalLoop.h"
#include "shell/CRevoCommandTarget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace {

// Tests of clients that leave, or call, while a long call runs need that call to stand still at a
// moment they know. With REVO_TEST_HOLD_DIR set, a call that runs while <dir>/arm exists stops at
// its first handling of events: it writes <dir>/held and goes on handling events (other calls,
// clients that leave) until <dir>/go exists, or ten minutes have passed.
void InstallTestHold(QCoreApplication& qapp)
{
    const QString dir = qEnvironmentVariable("REVO_TEST_HOLD_DIR");
    if (dir.isEmpty())
        return;
    auto* timer = new QTimer(&qapp);
    QObject::connect(timer, &QTimer::timeout, [dir] {
        static bool holding = false;
        if (holding || !CRevoCommandTarget::IsBusy() || !QFile::exists(dir + QStringLiteral("/arm")))
            return;
        holding = true;
        QFile::remove(dir + QStringLiteral("/arm"));
        QFile held(dir + QStringLiteral("/held"));
        held.open(QIODevice::WriteOnly);
        held.close();
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (!QFile::exists(dir + QStringLiteral("/go")) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            CZoModalLoop::Pump(nullptr, QEventLoop::ExcludeSocketNotifiers);
        }
        QFile::remove(dir + QStringLiteral("/go"));
        QFile::remove(dir + QStringLiteral("/held"));
        holding = false;
    });
    timer->start(5);
}

int RunAutomationServer(int argc, char** argv, const CAutoServer::Options& options)
{
    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Revo"));
    CModuleInfo::RegisterProgramVersion();

    CRevoApp app;
    AppProxy proxy(&app);
    CAutoServer server;
    QString error;
    const QString className = options.className.isEmpty() ? AppProxy::kClassName : options.className;
    // "Revo.UserData": a client's own user data set is this process's object.
    std::unique_ptr<CHSEAGeneralDataAuto> userData;
    CAutoObject* served = &proxy;
    if (className == CHSEAGeneralDataAuto::kClassName) {
        userData = std::make_unique<CHSEAGeneralDataAuto>();
        userData->SetClientOwned(false);
        served = userData.get();
    }
    // A client that runs several of us at once gives each its share of the cores.
    if (options.threads > 0)
        CWorkerPool::SetMaxWorkers(options.threads);
    CRevoCallGate::Install(server);
    server.DeclareFixedTables();
    InstallTestHold(qapp);
    if (!server.Start(className, served, options.client, &error)) {
        std::fprintf(stderr, "revo: %s\n", qPrintable(error));
        return 1;
    }
    const int rc = QCoreApplication::exec();
    app.CloseAllDocuments();
    return rc;
}

#ifdef REVO_WINDOWS
// The windows live in a module beside the program, loaded only for a user's start, so that a
// server start (one per calculation item) loads no widget, GUI, font or OpenGL library.
int RunWindows(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string module = (program.parent_path() / "revo-windows.so").string();
    void* handle = error ? nullptr : dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    using Run = int (*)(int, char**);
    const Run run = handle ? reinterpret_cast<Run>(dlsym(handle, "RevoRunWindows")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "revo: cannot load the windows (%s): %s\n", module.c_str(),
                     error ? error.message().c_str() : dlerror());
        return 1;
    }
    return run(argc, argv);
}
#endif

bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("/?"))
            return true;
    }
    return false;
}

void PrintUsage()
{
    std::printf("usage: revo [document.revo] [--screenshot=<image.png>]\n"
                "       revo --automation [--automation-class=<class>] [--automation-client=<bus name>]\n"
                "                         [--automation-threads=<n>]\n"
                "       revo --help\n"
                "\n"
                "Without --automation the model program shows its main frame and opens the document, if one\n"
                "is given; --screenshot saves an image of the main frame, with the document's first model in its\n"
                "3D window, and ends the program.\n"
                "With --automation (also /Automation or /Embedding) it runs without windows and serves\n"
                "\"Revo.Application\" (or the class given) on the session bus as\n"
                "com.vornhalworks.<class>.p<pid>, object /Application; see docs/automation.md.\n"
                "--automation-threads runs its parallel work (model updates, band solves) on at most n threads.\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        PrintUsage();
        return 0;
    }
    // A save cut off by a crash left its temporary copy beside the document: gone at this start.
    CAtomicFile::RemoveStaleTemporaries();
    const CAutoServer::Options options =
        CAutoServer::ParseArguments([&] {
            QStringList args;
            for (int i = 0; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            return args;
        }());
    if (options.automation)
        return RunAutomationServer(argc, argv, options);
#ifdef REVO_WINDOWS
    return RunWindows(argc, argv);
#else
    std::fprintf(stderr, "revo: this build runs only as an automation server "
                         "(start it with --automation)\n");
    return 2;
#endif
}
