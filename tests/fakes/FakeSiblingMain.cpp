// The stand-in for the sibling applications in tests: serves the class named on its command
// line (--automation-class=...) with the objects of that class's script (see CFakeObject.h).
// --register-active also makes it the class's running object, as a copy the user started
// would be.
#include "CFakeObject.h"

#include "automation/CAutoServer.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const CAutoServer::Options options = CAutoServer::ParseArguments(app.arguments());
    if (options.className.isEmpty()) {
        std::fprintf(stderr, "no --automation-class given\n");
        return 2;
    }
    CFakeSibling fake;
    QString error;
    if (!fake.Load(options.className, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Logged before the bus name is claimed: a client sees the name as soon as it is taken and
    // may count the starts at once.
    fake.Log(QStringLiteral("#start %1").arg(::getpid()));
    CAutoServer server;
    fake.m_quit = [&server] { server.RequestQuit(); };
    if (fake.StayAfterQuit())
        server.SetQuitHandler([] {});
    if (!server.Start(options.className, fake.Application(), options.client, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (app.arguments().contains(QStringLiteral("--register-active")) && !server.RegisterActive()) {
        std::fprintf(stderr, "the running object of %s is taken\n", qPrintable(options.className));
        return 1;
    }
    const int rc = app.exec();
    fake.Log(QStringLiteral("#exit %1").arg(::getpid()));
    return rc;
}
