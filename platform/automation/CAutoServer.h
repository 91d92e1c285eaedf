// The automation server of a process: it exports CAutoObjects on the session bus under
// "/Application" and "/obj/<class>/<n>", answers the calls of the interface com.vornhalworks.Automation
// (Invoke, GetIDsOfNames, InvokeById, InvokeByIdRef, Release; ReleaseMany, ReleaseInvokeById and
// ReleaseInvokeByIdRef release a list of paths first), counts each client's references to each
// object and drops them when the client's connection ends, and owns the process's bus names:
// com.vornhalworks.<Class>.p<pid> always, com.vornhalworks.<Class> while it is the class's
// running object. A server started for one client ends when that client calls "Quit", releases
// its last reference or disconnects. A release or a disconnect that arrives while a member runs
// (a long member handles events) waits for it, as a call does: the objects it would let go, and
// what their going closes, stay until the member has returned.
#pragma once

#include "automation/AutomationTypes.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <unordered_map>

class CAutoClass;
class CAutoObject;
struct CAutoMember;
class QDBusMessage;
class QObject;
class QDBusServiceWatcher;

class CAutoServer {
public:
    /// What a server program finds on its command line.
    struct Options {
        bool automation = false; // --automation, /Automation or /Embedding (any case)
        QString className;       // --automation-class=<Class>
        QString client;          // --automation-client=<unique bus name of the creating client>
        int threads = 0;         // --automation-threads=<n>: at most n threads for parallel work; 0: no limit
    };
    static Options ParseArguments(const QStringList& arguments);

    explicit CAutoServer(const QDBusConnection& connection = QDBusConnection::sessionBus());
    /// Unexports everything; client-owned objects still alive are deleted.
    ~CAutoServer();
    CAutoServer(const CAutoServer&) = delete;
    CAutoServer& operator=(const CAutoServer&) = delete;

    /// Exports `app` as "/Application" and claims com.vornhalworks.<Class>.p<pid>. With a
    /// `client`, the server was started for it: the client holds one reference to `app`, and
    /// the server quits when the client has released all references or disconnected.
    bool Start(const QString& className, CAutoObject* app, const QString& client = QString(),
               QString* error = nullptr);
    /// Before Start: every process of this program has the same member tables (none is made at
    /// run time), so a client may use the ids it was given by another process of the program.
    void DeclareFixedTables() { m_fixedTables = true; }
    /// Claims com.vornhalworks.<Class> without waiting in the queue; false when another
    /// process holds it.
    bool RegisterActive();
    bool RevokeActive();
    bool IsActive() const { return m_active; }
    QString ClassName() const { return m_className; }
    QString BusName() const { return m_busName; }
    QDBusConnection Connection() const { return m_conn; }

    /// What quitting does; by default QCoreApplication::quit().
    void SetQuitHandler(std::function<void()> handler);
    /// Ends the server once the reply to the current call has gone out ("Quit").
    void RequestQuit();
    bool QuitRequested() const { return m_quitRequested; }

    /// Wraps every member call once its arguments are converted: it may refuse the call by
    /// throwing before it runs `run`, and may keep a state for as long as the member runs. `put`
    /// tells a property put from a get. Without a gate every call runs as it comes.
    using CallGate = std::function<QVariant(const CAutoMember& member, bool put, const std::function<QVariant()>& run)>;
    void SetCallGate(CallGate gate) { m_gate = std::move(gate); }

    /// The unique bus name of the client whose call is being served; empty outside a call.
    const QString& CurrentClient() const { return m_currentClient; }
    /// The last server started in this process; null when none.
    static CAutoServer* Instance();

    // The registry.
    QString PathOf(const CAutoObject* obj) const;
    CAutoObject* ObjectAt(const QString& path) const;
    /// References on `obj` held by `client`, or by all clients when `client` is empty.
    int ReferenceCount(const CAutoObject* obj, const QString& client = QString()) const;
    int ExportedObjectCount() const { return int(m_entries.size()); }

    // The calls of the wire, also usable in-process. Values in and out are in the form of
    // CAutoVariant with objects as CAutoObjectRef; failures throw COleDispatchException or
    // COleException. A returned object counts one reference of `client`.
    QVariant Invoke(const QString& path, const QString& client, const QString& member, int flags,
                    const QVariantList& args);
    /// `outArgs`, when given, receives every argument's value after the call: as it came, or as
    /// the member wrote it with SetOutArgument (by-reference arguments).
    QVariant InvokeById(const QString& path, const QString& client, DISPID dispid, int flags,
                        const QVariantList& args, QVariantList* outArgs = nullptr);
    /// Inside a member call whose client passes arguments by reference: the value argument
    /// `position` (0 = first) goes back to the client. False outside such a call or the list.
    static bool SetOutArgument(int position, const QVariant& value);
    DISPID GetIDsOfNames(const QString& path, const QString& name) const;
    /// While a member runs, the release waits until none does.
    void Release(const QString& path, const QString& client);
    /// Drops every reference of a client whose connection ended; while a member runs, once none
    /// does.
    void DropClient(const QString& client);
    /// True while a member call runs (calls may nest).
    bool IsCallRunning() const { return m_running > 0; }

    /// Hands `obj` to `client`: exports it when needed and counts one reference.
    QString Export(CAutoObject* obj, const QString& client);

private:
    friend class CAutoObject;
    friend class CAutoServerNode;
    struct Entry {
        CAutoObject* obj = nullptr;
        std::map<QString, int> refs; // per client
        int total = 0;
    };

    void ObjectDestroyed(CAutoObject* obj);
    void Unexport(const QString& path);
    void RunFinalReleases(const std::vector<CAutoObject*>& objects);
    void HandleMessage(const QDBusMessage& msg);
    QVariant Call(CAutoObject* obj, DISPID dispid, int flags, QVariantList args, const QString& client,
                  QVariantList* outArgs = nullptr);
    QVariantList ArgumentsIn(const QVariantList& wire) const;
    QVariant ResultOut(const QVariant& value, const QString& client);
    void Watch(const QString& client);
    int ClientTotal(const QString& client) const;
    void FinishQuit();
    /// Runs `op` now, or once no member runs.
    bool DeferWhileRunning(std::function<void()> op);
    void RunDeferred();
    /// The path segment of the object's class: its name made fit for a path, unique in this server.
    QString ClassSegment(const CAutoClass* cls);

    QDBusConnection m_conn;
    std::unique_ptr<QObject> m_context; // lives in the server's thread; owns watchers and nodes
    QString m_className;
    QString m_busName;
    QString m_creator;
    CAutoObject* m_app = nullptr;
    bool m_active = false;
    bool m_quitRequested = false;
    bool m_fixedTables = false;
    bool m_registered = false;
    std::function<void()> m_quitHandler;
    CallGate m_gate;
    QString m_currentClient;
    std::map<QString, Entry> m_entries;                    // by path
    std::unordered_map<const CAutoObject*, QString> m_paths; // path of each exported object
    QStringList m_watched;
    QDBusServiceWatcher* m_watcher = nullptr; // owned by m_context
    std::unordered_map<CAutoObject*, QString> m_known; // objects that point at this server
    std::set<CAutoObject*> m_pendingFinal;
    int m_running = 0;                              // member calls under way
    std::vector<std::function<void()>> m_deferred; // releases and drops that wait for them
    bool m_deferredPosted = false;
    qulonglong m_nextId = 1;
    // Objects of one class share the segment before their number, so a client can resolve a
    // member's dispatch id once per class instead of once per object.
    std::unordered_map<const CAutoClass*, QString> m_classSegments;
    std::set<QString> m_usedSegments;
};
