// The model program. Started by an automation client (--automation, /Automation or /Embedding)
// it runs without any window: it serves "Revo.Application" as /Application under the name
// com.vornhalworks.Revo.Application.p<pid>, publishes the progress of long calls in its shared
// progress memory, and ends when its client calls CloseWindows, lets the object go or
// disconnects. The interactive program with its windows comes with the main frame.
#include "shell/AppProxy.h"
#include "shell/CRevoApp.h"
#include "shell/CHSEAGeneralDataAuto.h"

#include "automation/CAutoServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    const CAutoServer::Options options =
        CAutoServer::ParseArguments([&] {
            QStringList args;
            for (int i = 0; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            return args;
        }());
    if (!options.automation) {
        std::fprintf(stderr, "revo: this build runs only as an automation server "
                             "(start it with --automation)\n");
        return 2;
    }

    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Revo"));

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
    if (!server.Start(className, served, options.client, &error)) {
        std::fprintf(stderr, "revo: %s\n", qPrintable(error));
        return 1;
    }
    const int rc = QCoreApplication::exec();
    app.CloseAllDocuments();
    return rc;
}
