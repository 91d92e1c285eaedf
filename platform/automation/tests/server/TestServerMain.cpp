// The automation server the tests start: "AutoTest.Application" unless the command line names
// another class. --register-active makes it the class's running object as well.
// With --act-as-client=<class> it is instead a client that starts a server of that class,
// writes the server's pid to --pid-file and dies without releasing anything.
// Beside the automation objects it serves "/raw" (interface com.vornhalworks.RawBench, method
// Matrix(ii) -> aad): the same table as the application's "Matrix" straight from QtDBus, the
// bus's own cost that measurements compare the automation call with.
#include "CTestObjects.h"

#include "automation/CAutoServer.h"
#include "automation/CDispatch.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace {

QString Value(const QStringList& args, const QString& key)
{
    for (const QString& a : args)
        if (a.startsWith(key))
            return a.mid(key.size());
    return QString();
}

int ActAsClient(const QStringList& args)
{
    CSettingsStore::SetRootPath(Value(args, QStringLiteral("--settings-root=")));
    CDispatch server;
    QString error;
    if (!server.CreateDispatch(Value(args, QStringLiteral("--act-as-client=")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QFile f(Value(args, QStringLiteral("--pid-file=")));
    if (!f.open(QIODevice::WriteOnly))
        return 3;
    f.write(QByteArray::number(server.CallLong(QStringLiteral("GetProcessID"))));
    f.close();
    ::_exit(0); // no destructors: the server is neither released nor ended by us
}

class RawMatrixObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("  <interface name=\"com.vornhalworks.RawBench\">\n"
                              "    <method name=\"Matrix\">\n"
                              "      <arg name=\"rows\" type=\"i\" direction=\"in\"/>\n"
                              "      <arg name=\"cols\" type=\"i\" direction=\"in\"/>\n"
                              "      <arg name=\"table\" type=\"aad\" direction=\"out\"/>\n"
                              "    </method>\n"
                              "  </interface>\n");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Matrix") || message.signature() != QLatin1String("ii"))
            return false;
        const QVariantList a = message.arguments();
        connection.send(message.createReply(QVariant::fromValue(CTestApp::MakeMatrix(a[0].toInt(), a[1].toInt()))));
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!Value(app.arguments(), QStringLiteral("--act-as-client=")).isEmpty())
        return ActAsClient(app.arguments());
    const CAutoServer::Options options = CAutoServer::ParseArguments(app.arguments());
    const QString className = options.className.isEmpty() ? QStringLiteral("AutoTest.Application")
                                                          : options.className;
    CAutoServer server;
    CTestApp root;
    root.SetServer(&server);
    // The tables are fixed; a test may have the server not say so.
    if (qEnvironmentVariableIsEmpty("SEA_TESTSERVER_UNDECLARED_TABLES"))
        server.DeclareFixedTables();
    QString error;
    if (!server.Start(className, &root, options.client, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (app.arguments().contains(QStringLiteral("--register-active")))
        server.RegisterActive();
    RawMatrixObject raw;
    QDBusConnection::sessionBus().registerVirtualObject(QStringLiteral("/raw"), &raw);
    return app.exec();
}
