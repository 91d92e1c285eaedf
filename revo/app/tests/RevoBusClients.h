// What the tests with several clients of one real model-program server share: clients with bus
// connections of their own that can leave as a killed program does, a server started by the test
// for a client (as CreateDispatch starts one, but with its exit status ours to read), and the
// hold through which a test stops a long call at its first progress step to act while it runs.
#pragma once

#include "automation/CAutoVariant.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "ipc/CChildProcess.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <thread>

namespace RevoBusClients {

/// Waits until `done`, up to `limitMs`; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& done, int limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// True while `name` owns a connection to the session bus.
inline bool OnBus(const QString& name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

/// A client with a session-bus connection of its own.
class Client {
public:
    explicit Client(const QString& connectionName)
        : m_name(connectionName), m_conn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~Client() { Leave(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool IsConnected() const { return m_conn.isConnected(); }
    const QDBusConnection& Connection() const { return m_conn; }
    /// The client's unique bus name, as servers see it.
    const QString& BusName() const
    {
        if (m_busName.isEmpty())
            m_busName = m_conn.baseService();
        return m_busName;
    }
    /// A driver of the object at `path` of `service` on this client's connection; it releases
    /// nothing by itself, as a program that dies releases nothing. A client that is to leave
    /// holds no driver (each holds the connection open): it calls through Call.
    CDispatch Object(const QString& service, const QString& path) const
    {
        return CDispatch::Attach(m_conn, service, path, false);
    }
    /// One call on the wire; objects in the answer come back as their paths. A raised error
    /// throws COleDispatchException with its code and text.
    QVariant Call(const QString& service, const QString& path, const QString& member, int flags,
                  const QVariantList& args = {}) const
    {
        QDBusMessage msg = CallMessage(service, path, member, flags, args);
        const QDBusMessage reply = m_conn.call(msg, QDBus::Block, 600000);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QString text = reply.errorMessage();
            if (reply.errorName() != AutoWire::kErrorName)
                throw COleException(E_FAIL, reply.errorName() + QStringLiteral(": ") + text);
            throw COleDispatchException(text.section(QLatin1Char('\t'), 0, 0).toInt(), text.section(QLatin1Char('\t'), 1));
        }
        return CAutoVariant::MapObjects(CAutoVariant::FromWire(reply.arguments().value(0).value<QDBusVariant>().variant()),
                                        [](const QVariant& o) -> QVariant {
                                            if (o.userType() != qMetaTypeId<CAutoObjectRef>())
                                                return o;
                                            return o.value<CAutoObjectRef>().path;
                                        });
    }
    /// The same call sent without waiting for its answer, as by a program killed while it waits.
    bool Send(const QString& service, const QString& path, const QString& member, int flags,
              const QVariantList& args = {}) const
    {
        return m_conn.send(CallMessage(service, path, member, flags, args));
    }
    /// The connection ends as that of a killed program: the bus tells every server at once. True
    /// once the bus no longer knows the client.
    bool Leave()
    {
        if (m_left)
            return true;
        m_left = true;
        const QString name = BusName();
        m_conn = QDBusConnection(QStringLiteral("sea-no-connection"));
        QDBusConnection::disconnectFromBus(m_name);
        return WaitFor([&] { return !OnBus(name); }, 30000);
    }

private:
    static QDBusMessage CallMessage(const QString& service, const QString& path, const QString& member, int flags,
                                    const QVariantList& args)
    {
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, AutoWire::kInterface, QStringLiteral("Invoke"));
        QVariantList wire;
        for (const QVariant& a : args)
            wire << CAutoVariant::ToWire(a);
        msg.setArguments({member, flags, QVariant(wire)});
        return msg;
    }

    QString m_name;
    QDBusConnection m_conn;
    mutable QString m_busName;
    bool m_left = false;
};

/// The hold of a server started with a folder for it: armed, the next long call that reports
/// progress stops at its first step, handling events meanwhile (other clients' calls, clients that
/// leave), until the test lets it go.
class Hold {
public:
    explicit Hold(const QString& folder) : m_dir(folder) {}
    const QString& Folder() const { return m_dir; }
    bool Arm() const { return Touch(QStringLiteral("arm")); }
    /// True once the armed call stopped, waiting up to `limitMs`.
    bool WaitHeld(int limitMs) const
    {
        return WaitFor([&] { return QFile::exists(m_dir + QStringLiteral("/held")); }, limitMs);
    }
    bool Go() const { return Touch(QStringLiteral("go")); }

private:
    bool Touch(const QString& name) const
    {
        QFile f(m_dir + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly);
    }
    QString m_dir;
};

/// A model-program server this test started for `creator`: the server's first client, whose
/// leaving ends it. Its exit status is the test's to read.
class Server {
public:
    /// `holdFolder`: where the hold's files go (none without); `extraAsanOptions` are added to the
    /// sanitizer options the server starts with.
    bool Start(const QString& program, const Client& creator, const QString& holdFolder,
               const QByteArray& extraAsanOptions, QString* error)
    {
        const QByteArray asanBefore = qgetenv("ASAN_OPTIONS");
        const QByteArray holdBefore = qgetenv("REVO_TEST_HOLD_DIR");
        if (!extraAsanOptions.isEmpty())
            qputenv("ASAN_OPTIONS", asanBefore.isEmpty() ? extraAsanOptions : asanBefore + ':' + extraAsanOptions);
        if (!holdFolder.isEmpty())
            qputenv("REVO_TEST_HOLD_DIR", QDir(holdFolder).absolutePath().toLocal8Bit());
        const bool started = m_process.Start(
            program, {QStringLiteral("--automation"), QStringLiteral("--automation-client=") + creator.BusName()}, error);
        qputenv("ASAN_OPTIONS", asanBefore);
        if (holdBefore.isEmpty())
            qunsetenv("REVO_TEST_HOLD_DIR");
        else
            qputenv("REVO_TEST_HOLD_DIR", holdBefore);
        if (!started)
            return false;
        m_service = QStringLiteral("com.vornhalworks.Revo.Application.p%1").arg(m_process.Pid());
        // A sanitizer build on a busy machine starts slowly.
        if (!WaitFor([&] { return OnBus(m_service) || !m_process.IsRunning(); }, 120000) || !OnBus(m_service)) {
            if (error)
                *error = QStringLiteral("the server never claimed ") + m_service;
            return false;
        }
        return true;
    }
    const QString& Service() const { return m_service; }
    CChildProcess& Process() { return m_process; }

private:
    CChildProcess m_process;
    QString m_service;
};

/// The code of the dispatch error a call raises; 0 when it returns, -1 for any other failure.
inline int RaisedCode(const std::function<void()>& call, QString* text = nullptr)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        if (text)
            *text = e.m_strDescription;
        return int(e.m_wCode);
    } catch (const COleException& e) {
        if (text)
            *text = e.m_strText;
        return -1;
    }
    return 0;
}

} // namespace RevoBusClients
