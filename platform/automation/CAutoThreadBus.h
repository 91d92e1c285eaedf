// A session-bus connection of one thread's own. A worker thread that drives server processes
// makes one on its stack: while it lives, the drivers the thread creates (CDispatch
// CreateDispatch and GetActiveObject without a connection given) talk over it, so the thread's
// calls never wait behind another thread's. The connection closes once the object and the
// thread's last driver are gone; the servers started for the thread then see their client leave.
#pragma once

#include <QDBusConnection>
#include <QString>

class CAutoThreadBus {
public:
    /// Connects and becomes the calling thread's default connection.
    CAutoThreadBus();
    /// Gives the thread its previous default back and lets the connection go (it closes with the
    /// last driver that still uses it).
    ~CAutoThreadBus();
    CAutoThreadBus(const CAutoThreadBus&) = delete;
    CAutoThreadBus& operator=(const CAutoThreadBus&) = delete;

    bool IsConnected() const { return m_conn.isConnected(); }
    const QDBusConnection& Connection() const { return m_conn; }

private:
    QString m_name;
    QDBusConnection m_conn;
    const QDBusConnection* m_previous = nullptr;
};
