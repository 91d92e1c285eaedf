/*
 * Serves C++ objects over D-Bus with COM-style dispatch and reference counts kept per client. A
 * message enters at a virtual-object node, moves to the server's thread, and HandleMessage leads
 * it through Invoke or InvokeById to Call, which converts the arguments, runs the member and turns
 * returned objects into exported paths. Export, Release and DropClient keep the counts in
 * m_entries, with m_paths as its reverse index, so the two must change together. While a member
 * runs, releases, disconnects and the quit wait in m_deferred.
 */
#include "automation/CAutoServer.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"
#include "automation/CAutoVariant.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QObject>
#include <QThread>

#include <iterator>

#include <unistd.h>

namespace {

CAutoServer* g_instance = nullptr;
/// The argument values of the call being served whose client wants them back; null otherwise.
thread_local QVariantList* t_outArgs = nullptr;

// What introspection shows to clients. The signatures HandleMessage compares are written out
// separately and must agree with these: the in arguments s, i, av of Invoke are its "siav". A
// change here alone does not change which calls are accepted.
const char* const kInterfaceXml =
    "  <interface name=\"com.vornhalworks.Automation\">\n"
    "    <method name=\"Invoke\">\n"
    "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"flags\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetIDsOfNames\">\n"
    "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"dispid\" type=\"i\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"InvokeById\">\n"
    "      <arg name=\"dispid\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"flags\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"InvokeByIdRef\">\n"
    "      <arg name=\"dispid\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"flags\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
    "      <arg name=\"refs\" type=\"ai\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
    "      <arg name=\"refValues\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Release\"/>\n"
    "    <method name=\"ReleaseMany\">\n"
    "      <arg name=\"paths\" type=\"as\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"ReleaseInvokeById\">\n"
    "      <arg name=\"paths\" type=\"as\" direction=\"in\"/>\n"
    "      <arg name=\"dispid\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"flags\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"ReleaseInvokeByIdRef\">\n"
    "      <arg name=\"paths\" type=\"as\" direction=\"in\"/>\n"
    "      <arg name=\"dispid\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"flags\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
    "      <arg name=\"refs\" type=\"ai\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
    "      <arg name=\"refValues\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

// Puts the position inside the sentence: a description "Wrong type." for argument 2 becomes "Wrong
// type (argument 2)."
QString ArgumentText(HRESULT hr, int position)
{
    QString text = COleException::DescribeCode(hr);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return QStringLiteral("%1 (argument %2).").arg(text).arg(position);
}

} // namespace

// Receives the calls of one registered path (or path tree) and hands them to the server in
// the server's own thread.
class CAutoServerNode : public QDBusVirtualObject {
public:
    explicit CAutoServerNode(CAutoServer* server, QObject* parent)
        : QDBusVirtualObject(parent), m_server(server) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(kInterfaceXml); }

    // Returning true tells QtDBus that the message is taken care of, even when the answer comes
    // later: HandleMessage sends its own reply, so QtDBus must not send an error in the meantime.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
            return false; // QtDBus answers from introspect()
        // The queued call captures the server and a copy of the message, since the message
        // reference is good only during this function. As the call is posted to m_context, Qt
        // discards it if that object is destroyed first.
        CAutoServer* server = m_server;
        if (QThread::currentThread() == server->m_context->thread())
            server->HandleMessage(message);
        else
            QMetaObject::invokeMethod(
                server->m_context.get(), [server, message] { server->HandleMessage(message); },
                Qt::QueuedConnection);
        return true;
    }

private:
    CAutoServer* m_server;
};

// Arguments that match nothing are skipped, and of a repeated option the last one wins. The plain
// switches ignore case, while the options with a value must match exactly; the value is everything
// after the first "=", so "--automation-class=A=B" gives "A=B".
CAutoServer::Options CAutoServer::ParseArguments(const QStringList& arguments)
{
    Options o;
    for (const QString& a : arguments) {
        if (a.compare(QLatin1String("--automation"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("/Automation"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("-Automation"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("/Embedding"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0)
            o.automation = true;
        else if (a.startsWith(QLatin1String("--automation-class=")))
            o.className = a.section(QLatin1Char('='), 1);
        else if (a.startsWith(QLatin1String("--automation-client=")))
            o.client = a.section(QLatin1Char('='), 1);
        else if (a.startsWith(QLatin1String("--automation-threads="))) {
            bool ok = false;
            const int n = a.section(QLatin1Char('='), 1).toInt(&ok);
            // 0 stands for no usable count: "abc", "0", "-3" and a number too large for int all
            // end up as 0.
            o.threads = ok && n > 0 ? n : 0;
        }
    }
    return o;
}

// m_context is created in the constructing thread and receives the queued calls there, so that
// thread needs a running event loop for calls, deferred work and quitting.
CAutoServer::CAutoServer(const QDBusConnection& connection)
    : m_conn(connection)
    , m_context(std::make_unique<QObject>())
{
    CAutoVariant::RegisterTypes();
}

CAutoServer::~CAutoServer()
{
    // Another server may have been started since; only the one that still holds the pointer clears
    // it.
    if (g_instance == this)
        g_instance = nullptr;
    if (m_registered && m_conn.isConnected()) {
        m_conn.unregisterObject(AutoWire::kApplicationPath);
        m_conn.unregisterObject(QStringLiteral("/obj"), QDBusConnection::UnregisterTree);
    }
    // Client-owned objects die with the server; all others merely forget it.
    std::vector<CAutoObject*> owned;
    // Only collected here and deleted at the end, once the maps no longer refer to them. The
    // application object is left out even when it is marked client-owned.
    for (auto& [path, entry] : m_entries)
        if (entry.obj->IsClientOwned() && entry.obj != m_app)
            owned.push_back(entry.obj);
    m_entries.clear();
    m_paths.clear();
    // With the back pointers cleared, the deletes below do not call ObjectDestroyed on a server
    // that is being torn down. m_known is used because it also holds live objects whose path
    // Unexport has already dropped; they too must not keep a pointer to this server.
    for (auto& [obj, path] : m_known)
        obj->m_pServer = nullptr;
    m_known.clear();
    for (CAutoObject* obj : owned)
        delete obj;
}

// Brings the server up in an order clients can rely on: objects first, the process name last.
// `client` is the bus name of the process that asked for this server, or empty; its leaving, or
// the release of its last reference, ends the server. On failure the reason goes to `error` if
// that is not null.
bool CAutoServer::Start(const QString& className, CAutoObject* app, const QString& client,
                        QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_conn.isConnected())
        return fail(QStringLiteral("No session bus: %1").arg(m_conn.lastError().message()));
    m_className = className;
    m_busName = AutoWire::ProcessName(className, qint64(::getpid()));
    m_creator = client;
    // Must be set before Export runs, which gives the application its fixed path by comparing with
    // m_app.
    m_app = app;
    g_instance = this;

    // Two nodes suffice: one for the application path, and one that answers for the whole tree
    // under /obj, so objects exported later need no registration of their own.
    if (!m_conn.registerVirtualObject(AutoWire::kApplicationPath,
                                      new CAutoServerNode(this, m_context.get()))
        || !m_conn.registerVirtualObject(QStringLiteral("/obj"),
                                         new CAutoServerNode(this, m_context.get()),
                                         QDBusConnection::SubPath))
        return fail(QStringLiteral("Cannot export the automation objects: %1")
                        .arg(m_conn.lastError().message()));
    m_registered = true;
    // Counts a first reference for the creator, which starts watching it too. With an empty client
    // the application is exported without any reference.
    if (app)
        Export(app, client);
    // RequestQuit only posts the quit, so Start still runs to its end and the quit follows once
    // the event loop turns.
    if (!client.isEmpty() && !m_conn.interface()->isServiceRegistered(client).value()) {
        // The client went away before we were up.
        RequestQuit();
    }
    // Before the process name, which clients wait for: they find this one there already.
    if (m_fixedTables)
        m_conn.registerService(AutoWire::FixedTablesName(m_busName));
    if (!m_conn.registerService(m_busName))
        return fail(QStringLiteral("Cannot claim the bus name %1: %2")
                        .arg(m_busName, m_conn.lastError().message()));
    return true;
}

// One process at a time can hold the active name of a class. Without queueing or replacement a
// second server gets false at once instead of inheriting the name later, and it may call again, as
// nothing is remembered of a failed try.
bool CAutoServer::RegisterActive()
{
    if (m_active)
        return true;
    if (!m_conn.isConnected() || m_className.isEmpty())
        return false;
    const auto reply = m_conn.interface()->registerService(
        AutoWire::ActiveName(m_className), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    m_active = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_active;
}

// Giving up a name that is not held counts as success. The flag is cleared before the bus answers,
// so a later RegisterActive asks the bus anew.
bool CAutoServer::RevokeActive()
{
    if (!m_active)
        return true;
    m_active = false;
    return m_conn.unregisterService(AutoWire::ActiveName(m_className));
}

void CAutoServer::SetQuitHandler(std::function<void()> handler)
{
    m_quitHandler = std::move(handler);
}

// Takes effect once; later requests are ignored. The quit is posted rather than run here because
// callers such as Release may be in the middle of serving a message, whose reply has to go out
// first.
void CAutoServer::RequestQuit()
{
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    QMetaObject::invokeMethod(m_context.get(), [this] { FinishQuit(); }, Qt::QueuedConnection);
}

void CAutoServer::FinishQuit()
{
    // A quit that comes while a member runs (from a release or a disconnect it let in) waits for
    // the member, as the documents it closes are still in use.
    if (DeferWhileRunning([this] { FinishQuit(); }))
        return;
    // Giving the names back is a round trip to the bus, so every reply sent before it has
    // left the process when it returns.
    if (m_conn.isConnected()) {
        RevokeActive();
        if (!m_busName.isEmpty()) {
            m_conn.unregisterService(m_busName);
            if (m_fixedTables)
                m_conn.unregisterService(AutoWire::FixedTablesName(m_busName));
        }
    }
    // A handler replaces QCoreApplication::quit() instead of preceding it, so with one set it is
    // the handler that has to end the program.
    if (m_quitHandler)
        m_quitHandler();
    else
        QCoreApplication::quit();
}

CAutoServer* CAutoServer::Instance()
{
    return g_instance;
}

QString CAutoServer::PathOf(const CAutoObject* obj) const
{
    const auto it = m_paths.find(obj);
    return it == m_paths.end() ? QString() : it->second;
}

CAutoObject* CAutoServer::ObjectAt(const QString& path) const
{
    const auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : it->second.obj;
}

// An empty `client` asks for the references of all clients together; an object that is not
// exported has 0. The at() relies on each path in m_paths having its entry in m_entries.
int CAutoServer::ReferenceCount(const CAutoObject* obj, const QString& client) const
{
    const auto p = m_paths.find(obj);
    if (p == m_paths.end())
        return 0;
    const Entry& e = m_entries.at(p->second);
    if (client.isEmpty())
        return e.total;
    const auto r = e.refs.find(client);
    return r == e.refs.end() ? 0 : r->second;
}

// Adds up references, not objects: two on one object and one on another give 3. Counts are stored
// per object, so this walks the whole table.
int CAutoServer::ClientTotal(const QString& client) const
{
    int n = 0;
    for (const auto& [path, e] : m_entries) {
        const auto r = e.refs.find(client);
        if (r != e.refs.end())
            n += r->second;
    }
    return n;
}

// Returns the object's path, making one on first use, and adds one reference for `client`. Handing
// the same object out three times therefore takes three releases. An empty client gets the path
// without a reference and without being watched.
QString CAutoServer::Export(CAutoObject* obj, const QString& client)
{
    QString path;
    const auto it = m_paths.find(obj);
    if (it != m_paths.end()) {
        path = it->second;
    } else {
        // One counter runs through all classes and is not wound back, so a path that has gone
        // stale does not come to name a newer object. An object that was unexported and is handed
        // out again gets a new path.
        path = obj == m_app ? AutoWire::kApplicationPath
                            : AutoWire::kObjectPathPrefix + ClassSegment(obj->GetAutoClass())
                                  + QLatin1Char('/') + QString::number(m_nextId++);
        m_paths[obj] = path;
        m_entries[path].obj = obj;
        obj->m_pServer = this;
        m_known[obj] = path;
    }
    if (!client.isEmpty()) {
        Entry& e = m_entries[path];
        ++e.refs[client];
        ++e.total;
        Watch(client);
    }
    return path;
}

// Gives each member table its own path element, remembered by the table's address. Two tables both
// named "Axis" become "Axis" and "Axis_2"; a name with no characters becomes "Object".
QString CAutoServer::ClassSegment(const CAutoClass* cls)
{
    const auto it = m_classSegments.find(cls);
    if (it != m_classSegments.end())
        return it->second;
    // Only [A-Za-z0-9_] may stand in a path element.
    QString base;
    for (QChar c : cls ? cls->Name() : QString()) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        // Replacing characters can make different names equal ("A.B" and "A-B" both give "A_B"),
        // which the numbering below also keeps apart.
        base += plain ? c : QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("Object");
    // Two tables of one name must not share a segment: their dispatch ids differ.
    QString segment = base;
    for (int n = 2; m_usedSegments.count(segment); ++n)
        segment = base + QLatin1Char('_') + QString::number(n);
    m_usedSegments.insert(segment);
    m_classSegments[cls] = segment;
    return segment;
}

// Takes the path away while the object lives on. It stays in m_known, so its pointer to the server
// can still be cleared when the server goes.
void CAutoServer::Unexport(const QString& path)
{
    const auto it = m_entries.find(path);
    if (it == m_entries.end())
        return;
    // Erased first, because the object pointer is read through the iterator that the next line
    // invalidates.
    m_paths.erase(it->second.obj);
    m_entries.erase(it);
}

// Runs from the base destructor, when the derived part of the object is already gone, so `obj`
// serves here only as a key and no virtual function may be called on it. Leaving m_pendingFinal is
// what tells RunFinalReleases to skip the object.
void CAutoServer::ObjectDestroyed(CAutoObject* obj)
{
    m_known.erase(obj);
    m_pendingFinal.erase(obj);
    const auto it = m_paths.find(obj);
    if (it != m_paths.end()) {
        m_entries.erase(it->second);
        m_paths.erase(it);
    }
    if (obj == m_app)
        m_app = nullptr;
}

void CAutoServer::RunFinalReleases(const std::vector<CAutoObject*>& objects)
{
    // One final release may delete other objects of the list (a parent its children), so each
    // is looked up again before it is touched.
    for (CAutoObject* obj : objects)
        m_pendingFinal.insert(obj);
    for (CAutoObject* obj : objects) {
        // The erase is test and removal in one. With a parent and its child in the list, the
        // parent's release may delete the child; ObjectDestroyed then takes the child out, the
        // erase finds 0, and the dead pointer is not followed.
        if (m_pendingFinal.erase(obj) == 0)
            continue;
        obj->OnFinalRelease();
    }
}

// True means that `op` was stored and the caller must return without doing its work. Callers pass
// a lambda that calls them again with copied arguments, so all their checks are made afresh when
// it finally runs.
bool CAutoServer::DeferWhileRunning(std::function<void()> op)
{
    if (m_running == 0)
        return false;
    m_deferred.push_back(std::move(op));
    return true;
}

void CAutoServer::RunDeferred()
{
    // Cleared before anything runs, so that a call let in by one of the operations can post the
    // next round when it ends.
    m_deferredPosted = false;
    // An operation run here may let a new call in (a document that closes handles events); what
    // it defers again waits for that call.
    while (m_running == 0 && !m_deferred.empty()) {
        std::vector<std::function<void()>> ops;
        // Swapped out so that operations may defer new ones without disturbing the vector being
        // walked; the outer loop picks those up.
        ops.swap(m_deferred);
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (m_running > 0) {
                // What has not run goes back in front of anything deferred meanwhile, to keep the
                // order of arrival: with A done, B and C left and D newly added, the queue becomes
                // B, C, D. The end of the running call posts another round.
                m_deferred.insert(m_deferred.begin(), std::make_move_iterator(ops.begin() + std::ptrdiff_t(i)),
                                  std::make_move_iterator(ops.end()));
                return;
            }
            ops[i]();
        }
    }
}

// Gives back one reference of `client`. A stale path, or an object on which this client holds
// nothing, is ignored, so a surplus release cannot use up another client's reference.
void CAutoServer::Release(const QString& path, const QString& client)
{
    if (DeferWhileRunning([this, path, client] { Release(path, client); }))
        return;
    const auto it = m_entries.find(path);
    if (it == m_entries.end())
        return;
    Entry& e = it->second;
    const auto r = e.refs.find(client);
    if (r == e.refs.end() || r->second <= 0)
        return;
    if (--r->second == 0)
        e.refs.erase(r);
    --e.total;
    if (e.total == 0) {
        // Copied out first, since Unexport destroys the entry that `e` refers to. The path goes
        // before the final release, so no call can find the object while it is being deleted; the
        // application object keeps its path even at zero references.
        CAutoObject* obj = e.obj;
        if (obj != m_app)
            Unexport(path);
        RunFinalReleases({obj});
    }
    // The creator's references on all objects count together: giving up the application while
    // still holding one child does not end the server, but releasing that child then does.
    if (!m_creator.isEmpty() && client == m_creator && ClientTotal(client) == 0)
        RequestQuit();
}

void CAutoServer::DropClient(const QString& client)
{
    // The client's objects may be what the running member works on: they go once it returns.
    if (DeferWhileRunning([this, client] { DropClient(client); }))
        return;
    // Final releases wait until the walk is over. One of them may delete further exported objects,
    // and ObjectDestroyed would then erase entries from the map under the iterator.
    std::vector<CAutoObject*> finals;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = it->second;
        const auto r = e.refs.find(client);
        if (r != e.refs.end()) {
            e.total -= r->second;
            e.refs.erase(r);
            if (e.total <= 0) {
                finals.push_back(e.obj);
                if (e.obj != m_app) {
                    m_paths.erase(e.obj);
                    // The erase already yields the next entry, so the increment at the end of the
                    // loop must be skipped.
                    it = m_entries.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
    // Forgotten so that a later Export for the same name sets up the watch again.
    m_watched.removeAll(client);
    RunFinalReleases(finals);
    // No count is needed here, unlike in Release: the creator is gone, and its references went
    // with it.
    if (!m_creator.isEmpty() && client == m_creator)
        RequestQuit();
}

// Sees to it that a client which vanishes without releasing is dropped. Only unique bus names,
// which start with ":", are watched, as these stand for one connection and end with it.
void CAutoServer::Watch(const QString& client)
{
    if (m_watched.contains(client) || !m_conn.isConnected() || !client.startsWith(QLatin1Char(':')))
        return;
    m_watched.append(client);
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(QString(), m_conn,
                                            QDBusServiceWatcher::WatchForUnregistration,
                                            m_context.get());
        QObject::connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, m_context.get(),
                         [this](const QString& name) {
                             m_watcher->removeWatchedService(name);
                             DropClient(name);
                         });
    }
    // The watch is set before the check for a client already gone; the other way round, one
    // leaving between the two steps would go unnoticed. The drop is queued because Export calls
    // this while a result is still being put together.
    m_watcher->addWatchedService(client);
    // A client that left before the watch began is not announced any more.
    if (!m_conn.interface()->isServiceRegistered(client).value())
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, client] {
                m_watcher->removeWatchedService(client);
                DropClient(client);
            },
            Qt::QueuedConnection);
}

// Replaces references to this server's objects by the object pointers members work with. Positions
// count from 1 for the error text.
QVariantList CAutoServer::ArgumentsIn(const QVariantList& wire) const
{
    QVariantList out;
    out.reserve(wire.size());
    int position = 0;
    for (const QVariant& v : wire) {
        ++position;
        out.append(CAutoVariant::MapObjects(v, [&](const QVariant& o) -> QVariant {
            if (o.userType() != qMetaTypeId<CAutoObjectRef>())
                return o;
            const CAutoObjectRef ref = o.value<CAutoObjectRef>();
            // An empty service means this server, as in the references ResultOut makes for its own
            // objects.
            if (!ref.service.isEmpty() && ref.service != m_conn.baseService())
                return o; // another server's object: the member decides what to do with it
            CAutoObject* obj = ObjectAt(ref.path);
            // A stale reference fails the whole call here, before the member has run, rather than
            // reaching it as a null object.
            if (!obj)
                throw COleException(RPC_E_DISCONNECTED,
                                    QStringLiteral("The object of argument %1 (%2) is gone.")
                                        .arg(position)
                                        .arg(ref.path));
            return QVariant::fromValue(obj);
        }));
    }
    return out;
}

// Turns object pointers into references a client can use. Sending an object is what counts the
// reference, so this must run once for each value that really goes out. A CDispatch is passed on
// with its own service and path and is not counted here; a null object of either kind becomes an
// empty value.
QVariant CAutoServer::ResultOut(const QVariant& value, const QString& client)
{
    return CAutoVariant::MapObjects(value, [&](const QVariant& o) -> QVariant {
        if (o.userType() == qMetaTypeId<CAutoObject*>()) {
            CAutoObject* obj = o.value<CAutoObject*>();
            if (!obj)
                return QVariant();
            return QVariant::fromValue(CAutoObjectRef{QString(), Export(obj, client)});
        }
        if (o.userType() == qMetaTypeId<CDispatch>()) {
            const CDispatch d = o.value<CDispatch>();
            if (!d.GetIDispatch())
                return QVariant();
            return QVariant::fromValue(CAutoObjectRef{d.ServiceName(), d.ObjectPath()});
        }
        return o;
    });
}

// For the member being served: sets the value one by-reference argument takes back to the client.
// `position` counts from 0, unlike in error texts. False when the client did not ask for values
// back or the position is out of range, in which case nothing is stored.
bool CAutoServer::SetOutArgument(int position, const QVariant& value)
{
    if (!t_outArgs || position < 0 || position >= t_outArgs->size())
        return false;
    (*t_outArgs)[position] = value;
    return true;
}

// The one way to a member, by name or by id. Everything that can be checked is checked before the
// member runs: the id, the kind of access, the number of arguments, then their types; a call
// refused for one of these has changed nothing through the member.
QVariant CAutoServer::Call(CAutoObject* obj, DISPID dispid, int flags, QVariantList args,
                           const QString& client, QVariantList* outArgs)
{
    const CAutoMember* m = obj->GetAutoClass()->MemberOf(dispid);
    if (!m)
        throw COleException(DISP_E_MEMBERNOTFOUND);
    QVariantList in = ArgumentsIn(args);
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    QVariant value;
    if (put) {
        if (m->kind != CAutoMember::Property)
            throw COleException(DISP_E_MEMBERNOTFOUND);
        if (!m->put)
            throw COleDispatchException(kAutoSetNotSupportedCode,
                                        QStringLiteral("Set not supported (read-only property)."));
        if (in.isEmpty())
            throw COleException(DISP_E_BADPARAMCOUNT);
        // The value of a put comes last, after the property's own arguments: with (2, 5) for a
        // property that takes one argument, 2 is that argument and 5 the new value. Once it is
        // taken off, a put and a get are counted alike.
        value = in.takeLast();
    } else if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        throw COleException(DISP_E_MEMBERNOTFOUND);
    }

    const int n = int(m->params.size());
    if (in.size() > n)
        throw COleException(DISP_E_BADPARAMCOUNT);
    // For the parameters long, VARIANT a call with one argument gets an empty second one, while a
    // call with none fails, as the long cannot be left out.
    while (in.size() < n) {
        // Only optional (VARIANT) arguments may be left out.
        if (m->params[std::size_t(in.size())] != VT_VARIANT)
            throw COleException(DISP_E_BADPARAMCOUNT);
        in.append(QVariant());
    }
    for (int i = 0; i < n; ++i) {
        QVariant c;
        const HRESULT hr = CAutoVariant::ChangeType(in[i], m->params[std::size_t(i)], &c);
        if (hr != S_OK)
            throw COleException(hr, ArgumentText(hr, i + 1));
        in[i] = c;
    }
    // Members may ask whose call they serve; calls may nest.
    struct ClientScope {
        // A reference to the member variable, so the destructor puts the caller's client back even
        // when the member throws.
        QString& current;
        QString saved;
        ~ClientScope() { current = saved; }
    } scope{m_currentClient, m_currentClient};
    m_currentClient = client;
    // By-reference arguments start as they came; calls may nest.
    QVariantList out;
    // Copied after the conversion, so an argument the member does not set goes back with the
    // converted value.
    if (outArgs)
        out = in;
    struct OutScope {
        QVariantList* saved;
        // Restores the outer call's list. Without it a member that lets a nested call in would
        // afterwards write its values into a list that no longer exists.
        ~OutScope() { t_outArgs = saved; }
    } outScope{t_outArgs};
    t_outArgs = outArgs ? &out : nullptr;
    if (put) {
        QVariant c;
        const HRESULT hr = CAutoVariant::ChangeType(value, m->vtResult, &c);
        // The value is numbered after the property's arguments: for one argument, a bad value is
        // reported as argument 2.
        if (hr != S_OK)
            throw COleException(hr, ArgumentText(hr, n + 1));
        value = c;
    }
    // Releases and disconnects that arrive while the member runs wait for it (see RunDeferred).
    struct RunningScope {
        CAutoServer& server;
        explicit RunningScope(CAutoServer& s) : server(s) { ++server.m_running; }
        ~RunningScope()
        {
            // Only the outermost call reaches 0, and the flag keeps a second round from being
            // posted while one is under way. Being a destructor, this also happens when the member
            // throws, so the count cannot stay raised.
            if (--server.m_running == 0 && !server.m_deferred.empty() && !server.m_deferredPosted) {
                server.m_deferredPosted = true;
                // After the reply: the member's answer goes out before what waited for it.
                QMetaObject::invokeMethod(server.m_context.get(), [s = &server] { s->RunDeferred(); },
                                          Qt::QueuedConnection);
            }
        }
    } running{*this};
    // Refers to locals of this call, so a gate may run it only before returning and must not keep
    // it.
    const auto run = [&]() -> QVariant {
        if (put) {
            m->put(*obj, in, value);
            return QVariant();
        }
        return m->call(*obj, in);
    };
    // A read that would make what it answers is, for this call, a write.
    const CAutoMember* gated = m;
    CAutoMember asWrite;
    // The test runs on the object itself and only where there is a gate to read the answer.
    if (m_gate && !put && m->reads && m->writesWhen && m->writesWhen(*obj)) {
        // The table entry is shared by all objects of the class and must not change, so the gate
        // is shown a copy marked as a write. `run` still uses the original entry.
        asWrite = *m;
        asWrite.reads = false;
        gated = &asWrite;
    }
    // The member may delete `obj`; it is not touched afterwards.
    const QVariant result = m_gate ? m_gate(*gated, put, run) : run();
    // Reached only when the member succeeded, so a failed call leaves no references counted for
    // values that are not sent.
    if (outArgs) {
        outArgs->clear();
        for (const QVariant& v : out)
            outArgs->append(ResultOut(v, client));
    }
    return put ? QVariant() : ResultOut(result, client);
}

QVariant CAutoServer::Invoke(const QString& path, const QString& client, const QString& member,
                             int flags, const QVariantList& args)
{
    CAutoObject* obj = ObjectAt(path);
    if (!obj)
        throw COleException(RPC_E_DISCONNECTED);
    // The name is looked up in the table of the object's run-time class and then goes the same way
    // as a call by id.
    const DISPID id = obj->GetAutoClass()->GetIDOfName(member);
    if (id == DISPID_UNKNOWN)
        throw COleException(DISP_E_UNKNOWNNAME,
                            QStringLiteral("Unknown name \"%1\".").arg(member));
    return Call(obj, id, flags, args, client);
}

QVariant CAutoServer::InvokeById(const QString& path, const QString& client, DISPID dispid,
                                 int flags, const QVariantList& args, QVariantList* outArgs)
{
    CAutoObject* obj = ObjectAt(path);
    if (!obj)
        throw COleException(RPC_E_DISCONNECTED);
    return Call(obj, dispid, flags, args, client, outArgs);
}

// An unknown name is an ordinary answer here, DISPID_UNKNOWN, where Invoke raises an error for it;
// only a stale path throws.
DISPID CAutoServer::GetIDsOfNames(const QString& path, const QString& name) const
{
    CAutoObject* obj = ObjectAt(path);
    if (!obj)
        throw COleException(RPC_E_DISCONNECTED);
    return obj->GetAutoClass()->GetIDOfName(name);
}

// Decodes one message, runs it and sends one reply. Exceptions thrown while serving it are turned
// into error replies here, which is how the functions below it report failure.
void CAutoServer::HandleMessage(const QDBusMessage& msg)
{
    QString member = msg.member();
    // For a received message this is the sender's unique bus name, which the bus fills in, so
    // references are counted for the connection that really made the call.
    const QString client = msg.service();
    const QString path = msg.path();
    QString sig = msg.signature();
    QVariantList a = msg.arguments();
    QDBusMessage reply;
    // D-Bus lets a caller leave the interface out, so an empty one is accepted.
    if (!msg.interface().isEmpty() && msg.interface() != AutoWire::kInterface) {
        m_conn.send(msg.createErrorReply(QDBusError::UnknownInterface,
                                         QStringLiteral("No interface %1 here.").arg(msg.interface())));
        return;
    }
    try {
        // A client lets references go with its next call instead of one call each: they are
        // released first, in the order listed, as if each had come as its own Release before it.
        const bool releasesFirst = (member == QLatin1String("ReleaseInvokeById") && sig == QLatin1String("asiiav"))
            || (member == QLatin1String("ReleaseInvokeByIdRef") && sig == QLatin1String("asiiavai"))
            || (member == QLatin1String("ReleaseMany") && sig == QLatin1String("as"));
        if (releasesFirst) {
            for (const QString& released : qdbus_cast<QStringList>(a.takeFirst()))
                Release(released, client);
            // Cuts the path list ("as") from the signature and "Release" (7 letters) from the
            // name, so the branches below serve both forms: ReleaseInvokeById with "asiiav" goes
            // on as InvokeById with "iiav". ReleaseMany goes on as Release with an empty
            // signature.
            sig = sig.mid(2);
            member = member == QLatin1String("ReleaseMany") ? QStringLiteral("Release") : member.mid(7);
        }
        // The signature is compared along with the name, which is what makes the indexes into `a`
        // valid in each branch.
        if (member == QLatin1String("Invoke") && sig == QLatin1String("siav")) {
            const QVariant r = Invoke(path, client, a[0].toString(), a[1].toInt(),
                                      CAutoVariant::FromWire(a[2]).toList());
            reply = msg.createReply(QVariant::fromValue(QDBusVariant(CAutoVariant::ToWire(r))));
        } else if (member == QLatin1String("InvokeById") && sig == QLatin1String("iiav")) {
            const QVariant r = InvokeById(path, client, a[0].toInt(), a[1].toInt(),
                                          CAutoVariant::FromWire(a[2]).toList());
            reply = msg.createReply(QVariant::fromValue(QDBusVariant(CAutoVariant::ToWire(r))));
        } else if (member == QLatin1String("InvokeByIdRef") && sig == QLatin1String("iiavai")) {
            // The values of the by-reference arguments go back after the result, in the order
            // the client listed their positions; a position outside the arguments gives empty.
            QVariantList after;
            const QVariant r = InvokeById(path, client, a[0].toInt(), a[1].toInt(),
                                          CAutoVariant::FromWire(a[2]).toList(), &after);
            QVariantList refValues;
            // The positions count from 0 and may repeat; each one listed gives one value, so the
            // client can match the answer to its list by order.
            for (int position : qdbus_cast<QList<int>>(a[3]))
                refValues.append(after.value(position));
            reply = msg.createReply({QVariant::fromValue(QDBusVariant(CAutoVariant::ToWire(r))),
                                     QVariant::fromValue(QDBusVariant(CAutoVariant::ToWire(QVariant(refValues))))});
        } else if (member == QLatin1String("GetIDsOfNames") && sig == QLatin1String("s")) {
            reply = msg.createReply(int(GetIDsOfNames(path, a[0].toString())));
        } else if (member == QLatin1String("Release") && sig.isEmpty()) {
            // ReleaseMany ends up here with its listed references already given back; releasing
            // the message's own path too would take one reference too many.
            if (!releasesFirst)
                Release(path, client);
            reply = msg.createReply();
        } else {
            reply = msg.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1(%2) in %3.").arg(msg.member(), msg.signature(), AutoWire::kInterface));
        }
    } catch (const COleDispatchException& e) {
        // One string only: tools such as gdbus show nothing of an error with a longer body.
        reply = msg.createErrorReply(AutoWire::kErrorName,
                                     QStringLiteral("%1\t%2").arg(e.m_wCode).arg(e.m_strDescription));
    } catch (const COleException& e) {
        // The code travels as "0x" and eight hex digits, padded with zeros (1 would be
        // 0x00000001), then a tab and the text. The unsigned cast makes a code with its top bit
        // set print as those eight digits.
        reply = msg.createErrorReply(
            AutoWire::kFailureName,
            QStringLiteral("0x%1\t%2").arg(quint32(e.m_sc), 8, 16, QLatin1Char('0')).arg(e.m_strText));
    } catch (const std::exception& e) {
        // Other exceptions take the same form under E_FAIL, so a client needs to read only one
        // failure format.
        reply = msg.createErrorReply(
            AutoWire::kFailureName,
            QStringLiteral("0x%1\t%2").arg(quint32(E_FAIL), 8, 16, QLatin1Char('0'))
                .arg(QString::fromLocal8Bit(e.what())));
    }
    // Work deferred during the call was posted to the event loop, so this reply is sent before it
    // runs.
    m_conn.send(reply);
}
