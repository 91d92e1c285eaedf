#include "automation/CDispatch.h"

#include "automation/CAutomationStats.h"
#include "automation/CBusNameWait.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "ipc/CChildProcess.h"
#include "ipc/CProgressMemory.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <ctime>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include <sys/mman.h>

const QString CDispatch::kProgramsKey = QStringLiteral("Software\\Vornhal Works\\Automation");

namespace {

std::atomic<int> g_callTimeout{24 * 60 * 60 * 1000};
std::atomic<int> g_lookupTimeout{120 * 1000};
std::atomic<int> g_startTimeout{30 * 1000};
std::atomic<int> g_quitWait{10 * 1000};
constexpr int kReleaseTimeout = 5000;

// Dispatch ids by class: a member's id depends only on the member table of the object's class,
// so it is asked for once per class (key: "<class key>\n<case-folded name>"). Every process of
// a program file that declares its tables fixed names its classes' paths alike and has the same
// tables, so such servers we start share one scope per program file and class; any other server
// is a scope of its own.
std::mutex g_idMutex;
std::unordered_map<QString, DISPID> g_ids;
std::unordered_map<QString, QString> g_names; // "<class key>\n<id>" -> the name asked, for the tally
std::atomic<long long> g_lookups{0};

thread_local const QDBusConnection* t_connection = nullptr;

/// The part of a remote object's identity that fixes its member table. A server of ours names
/// its objects "/obj/<class>/<n>"; any other path counts as a class of its own. `scope`: the
/// server's unique name, or the program file of a server we started.
QString ClassKey(const QString& scope, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() == 3 && QLatin1Char('/') + parts[0] + QLatin1Char('/') == AutoWire::kObjectPathPrefix)
        return scope + QLatin1Char('|') + AutoWire::kObjectPathPrefix + parts[1];
    return scope + QLatin1Char('|') + path;
}

/// The scope of the ids of a program we start for a class: its file as it is now (a program
/// rebuilt in between is asked afresh) and the class it serves (one program may serve several,
/// each with its own application object).
QString ProgramScope(const QString& program, const QString& className)
{
    const QFileInfo info(program);
    return QStringLiteral("program:%1@%2:%3:%4")
        .arg(info.absoluteFilePath())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size())
        .arg(className);
}

/// Forgets the ids of a server that has ended: its name is never used again.
void ForgetServerIds(const QString& service)
{
    if (service.isEmpty())
        return;
    const QString prefix = service + QLatin1Char('|');
    std::lock_guard lock(g_idMutex);
    for (auto it = g_ids.begin(); it != g_ids.end();) {
        if (it->first.startsWith(prefix))
            it = g_ids.erase(it);
        else
            ++it;
    }
    for (auto it = g_names.begin(); it != g_names.end();) {
        if (it->first.startsWith(prefix))
            it = g_names.erase(it);
        else
            ++it;
    }
}

/// "<class>.<member>" of a call, for the tally by member: the class is the path's middle part.
QString TallyName(const QString& classKey, const QString& member)
{
    return classKey.section(QLatin1Char('/'), -1) + QLatin1Char('.') + member;
}

} // namespace

/// A server process we started: ended, if it does not end by itself, when the last object
/// of it is let go. Our references to its objects are not released one call each: a reference
/// let go waits here and goes with the next call to the server (ReleaseInvokeById), or with
/// the last one (ReleaseMany) when the last object of the server is let go.
class CAutoServerProcess {
public:
    ~CAutoServerProcess()
    {
        const QStringList released = TakeReleases();
        if (!released.isEmpty() && child.IsRunning() && conn.isConnected()) {
            // Errors are of no interest here: a server that is gone holds nothing any more.
            QDBusMessage msg = QDBusMessage::createMethodCall(service, AutoWire::kApplicationPath,
                                                              AutoWire::kInterface, QStringLiteral("ReleaseMany"));
            msg.setArguments({released});
            CAutomationStats::CountCall();
            if (CAutomationStats::Tallying())
                CAutomationStats::CountMember(QStringLiteral("Application.ReleaseMany"));
            conn.call(msg, QDBus::Block, kReleaseTimeout);
        }
        const pid_t pid = child.Pid();
        child.End(g_quitWait.load());
        // A server that had to be killed could not remove its progress memory; the pid was
        // ours until now, so the name is ours to clean up.
        if (pid > 0 && child.ExitSignal() != 0)
            shm_unlink(CProgressMemory::SegmentName(pid).constData());
        ForgetServerIds(service);
    }
    /// Queues a release of our reference to `path` for the next call.
    void QueueRelease(const QString& path)
    {
        std::lock_guard lock(releaseMutex);
        releases.append(path);
    }
    QStringList TakeReleases()
    {
        std::lock_guard lock(releaseMutex);
        return std::exchange(releases, QStringList());
    }

    CChildProcess child;
    QString service; // its unique bus name once it has claimed its name
    QString idScope; // see ProgramScope
    QDBusConnection conn{QString()}; // the connection our references to its objects belong to
    std::mutex releaseMutex;
    QStringList releases; // paths whose references we let go, not yet released
};

/// One reference to a remote object, shared by the drivers that copy it.
class CAutoRemote {
public:
    CAutoRemote(const QDBusConnection& c, const QString& s, const QString& p, bool release,
                std::shared_ptr<CAutoServerProcess> proc, const QString& cls)
        : conn(c), service(s), path(p),
          classKey(ClassKey(proc && !proc->idScope.isEmpty() ? proc->idScope : s, p)), autoRelease(release),
          process(std::move(proc)), className(cls)
    {
    }
    ~CAutoRemote()
    {
        if (!autoRelease || !conn.isConnected())
            return;
        if (DefersRelease()) {
            process->QueueRelease(path);
            return;
        }
        // Errors are of no interest here: a server that is gone holds nothing any more.
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, AutoWire::kInterface,
                                                          QStringLiteral("Release"));
        CAutomationStats::CountCall();
        if (CAutomationStats::Tallying())
            CAutomationStats::CountMember(TallyName(classKey, QStringLiteral("Release")));
        conn.call(msg, QDBus::Block, kReleaseTimeout);
    }

    /// Whether our releases of this server's objects wait for the next call (see CAutoServerProcess).
    bool DefersRelease() const
    {
        return process && process->service == service && process->conn.name() == conn.name();
    }

    QDBusConnection conn;
    QString service;
    QString path;
    QString classKey;
    bool autoRelease;
    std::shared_ptr<CAutoServerProcess> process; // released after the Release above
    QString className;
};

namespace {

[[noreturn]] void ThrowReplyError(const CAutoRemote& r, const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    const QString text = reply.errorMessage();
    if (name == AutoWire::kErrorName) {
        bool ok = false;
        const int code = text.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
        COleDispatchException e(ok ? code : 0,
                                ok ? text.section(QLatin1Char('\t'), 1) : text);
        e.m_strSource = r.className;
        throw e;
    }
    if (name == AutoWire::kFailureName) {
        bool ok = false;
        const HRESULT hr = HRESULT(text.section(QLatin1Char('\t'), 0, 0).toUInt(&ok, 16));
        throw COleException(ok ? hr : E_FAIL, ok ? text.section(QLatin1Char('\t'), 1) : text);
    }
    const QString where = r.className.isEmpty() ? r.service : r.className;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")
        || name == QLatin1String("org.freedesktop.DBus.Error.TimedOut")) {
        // NoReply is also what the bus says when the server died during the call.
        const bool alive = r.conn.isConnected()
            && r.conn.interface()->isServiceRegistered(r.service).value();
        if (alive)
            throw COleException(RPC_E_TIMEOUT,
                                QStringLiteral("The automation server %1 did not answer in time.").arg(where));
        throw COleException(RPC_E_SERVER_UNAVAILABLE,
                            QStringLiteral("The automation server %1 ended during the call.").arg(where));
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || name == QLatin1String("org.freedesktop.DBus.Error.NoServer"))
        throw COleException(RPC_E_SERVER_UNAVAILABLE,
                            QStringLiteral("The automation server %1 is not available (%2).")
                                .arg(where, text));
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        throw COleException(RPC_E_DISCONNECTED);
    throw COleException(E_FAIL, QStringLiteral("%1: %2").arg(name, text));
}

QDBusMessage CallRemote(const CAutoRemote& r, const QString& method, const QVariantList& args,
                        int timeout, const QString& member = QString())
{
    QDBusMessage msg = QDBusMessage::createMethodCall(r.service, r.path, AutoWire::kInterface, method);
    msg.setArguments(args);
    CAutomationStats::CountCall();
    if (CAutomationStats::Tallying())
        CAutomationStats::CountMember(TallyName(r.classKey, member.isEmpty() ? method : member));
    const QDBusMessage reply = r.conn.call(msg, QDBus::Block, timeout);
    if (reply.type() == QDBusMessage::ErrorMessage)
        ThrowReplyError(r, reply);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw COleException(E_FAIL, QStringLiteral("No reply to %1 from %2.").arg(method, r.service));
    return reply;
}

} // namespace

CDispatch::CDispatch() = default;
CDispatch::CDispatch(const CDispatch& other) = default;
CDispatch& CDispatch::operator=(const CDispatch& other)
{
    if (this != &other) {
        m_remote = other.m_remote;
        m_callTimeout = other.m_callTimeout;
    }
    return *this;
}
CDispatch::CDispatch(CDispatch&& other) noexcept = default;
CDispatch& CDispatch::operator=(CDispatch&& other) noexcept = default;
CDispatch::~CDispatch() = default;

bool CDispatch::Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString CDispatch::ServerProgram(const QString& className)
{
    const QString configured = CSettingsStore(kProgramsKey).ReadString(className);
    if (!configured.isEmpty())
        return configured;
    const QString dir = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QLatin1Char('/') + className.section(QLatin1Char('.'), 0, 0).toLower();
}

long long CDispatch::NameLookups()
{
    return g_lookups.load();
}

QDBusConnection CDispatch::DefaultConnection()
{
    return t_connection ? *t_connection : QDBusConnection::sessionBus();
}

const QDBusConnection* CDispatch::SetThreadConnection(const QDBusConnection* connection)
{
    const QDBusConnection* old = t_connection;
    t_connection = connection;
    return old;
}

bool CDispatch::CreateDispatch(const QString& className, QString* error)
{
    return CreateDispatch(className, DefaultConnection(), error);
}

bool CDispatch::CreateDispatch(const QString& className, const QDBusConnection& connection,
                               QString* error)
{
    return CreateDispatch(className, connection, error, 0);
}

bool CDispatch::CreateDispatch(const QString& className, const QDBusConnection& connection, QString* error,
                               int serverThreads)
{
    ReleaseDispatch();
    CAutoVariant::RegisterTypes();
    if (!connection.isConnected())
        return Fail(error, QStringLiteral("No session bus: %1").arg(connection.lastError().message()));
    const QString program = ServerProgram(className);
    if (!QFileInfo(program).isExecutable())
        return Fail(error, QStringLiteral("The program \"%1\" that serves %2 cannot be run.")
                               .arg(program, className));
    // A server killed earlier could not remove its progress memory; a client cleans up after it.
    CProgressMemory::RemoveStale();
    auto process = std::make_shared<CAutoServerProcess>();
    QString startError;
    QStringList arguments{QStringLiteral("--automation"), QStringLiteral("--automation-class=") + className,
                          QStringLiteral("--automation-client=") + connection.baseService()};
    if (serverThreads > 0)
        arguments << QStringLiteral("--automation-threads=%1").arg(serverThreads);
    if (!process->child.Start(program, arguments, &startError))
        return Fail(error, startError);

    const QString name = AutoWire::ProcessName(className, qint64(process->child.Pid()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeout());
    // Told by the bus the moment the server claims its name, rather than asking until it has.
    // Our servers claim their names on the session bus, which the wait watches.
    CBusNameWait wait(name);
    QString owner;
    switch (wait.Wait(deadline, [&process] { return process->child.IsRunning(); }, &owner)) {
    case CBusNameWait::Outcome::Owned:
        break;
    case CBusNameWait::Outcome::Gone:
        return Fail(error, QStringLiteral("The server of %1 (\"%2\") ended before it was ready.").arg(className, program));
    case CBusNameWait::Outcome::Refused:
        process->child.End(0);
        return Fail(error, QStringLiteral("The server of %1 cannot be waited for: \"%2\" is no bus name.")
                               .arg(className, name));
    case CBusNameWait::Outcome::TimedOut:
        process->child.End(0);
        return Fail(error, QStringLiteral("The server of %1 did not claim %2 within %3 s.")
                               .arg(className, name)
                               .arg(StartTimeout() / 1000.0));
    }
    process->service = owner;
    process->conn = connection;
    // A server whose tables are fixed shares its ids with every process of its program.
    const QDBusReply<bool> fixed = connection.interface()->isServiceRegistered(AutoWire::FixedTablesName(name));
    if (fixed.isValid() && fixed.value())
        process->idScope = ProgramScope(program, className);
    m_remote = std::make_shared<CAutoRemote>(connection, owner, AutoWire::kApplicationPath, true,
                                             std::move(process), className);
    return true;
}

bool CDispatch::GetActiveObject(const QString& className, QString* error)
{
    return GetActiveObject(className, DefaultConnection(), error);
}

bool CDispatch::GetActiveObject(const QString& className, const QDBusConnection& connection,
                                QString* error)
{
    ReleaseDispatch();
    CAutoVariant::RegisterTypes();
    if (!connection.isConnected())
        return Fail(error, QStringLiteral("No session bus: %1").arg(connection.lastError().message()));
    const QDBusReply<QString> reply =
        connection.interface()->serviceOwner(AutoWire::ActiveName(className));
    if (!reply.isValid() || reply.value().isEmpty())
        return Fail(error, QStringLiteral("No running object of %1.").arg(className));
    // The running object is not ours: no reference of ours to release, no process to end.
    m_remote = std::make_shared<CAutoRemote>(connection, reply.value(), AutoWire::kApplicationPath,
                                             false, nullptr, className);
    return true;
}

CDispatch CDispatch::Attach(const QDBusConnection& connection, const QString& service,
                            const QString& path, bool autoRelease)
{
    CAutoVariant::RegisterTypes();
    return CDispatch(std::make_shared<CAutoRemote>(connection, service, path, autoRelease, nullptr,
                                                   QString()));
}

void CDispatch::ReleaseDispatch()
{
    m_remote.reset();
}

QString CDispatch::ServiceName() const
{
    return m_remote ? m_remote->service : QString();
}

QString CDispatch::ObjectPath() const
{
    return m_remote ? m_remote->path : QString();
}

pid_t CDispatch::ServerProcessId() const
{
    return m_remote && m_remote->process ? m_remote->process->child.Pid() : 0;
}

DISPID CDispatch::GetIDOfName(const QString& name) const
{
    if (!m_remote)
        return DISPID_UNKNOWN;
    const QString key = m_remote->classKey + QLatin1Char('\n') + name.toCaseFolded();
    {
        std::lock_guard lock(g_idMutex);
        const auto it = g_ids.find(key);
        if (it != g_ids.end())
            return it->second;
    }
    ++g_lookups;
    const QDBusMessage reply =
        CallRemote(*m_remote, QStringLiteral("GetIDsOfNames"), {name}, LookupTimeout());
    bool ok = false;
    const DISPID id = reply.arguments().value(0).toInt(&ok);
    if (!ok)
        return DISPID_UNKNOWN;
    // A member the class lacks is remembered too: asking again would give the same answer.
    std::lock_guard lock(g_idMutex);
    g_ids.emplace(key, id);
    g_names.emplace(m_remote->classKey + QLatin1Char('\n') + QString::number(id), name);
    return id;
}

QVariant CDispatch::ResultIn(const QVariant& wire) const
{
    return CAutoVariant::MapObjects(CAutoVariant::FromWire(wire), [this](const QVariant& o) -> QVariant {
        if (o.userType() != qMetaTypeId<CAutoObjectRef>())
            return o;
        const CAutoObjectRef ref = o.value<CAutoObjectRef>();
        const bool sameServer = ref.service.isEmpty() || ref.service == m_remote->service;
        // An object of the called server is a new reference of ours; another server's object
        // is only named, so it is not released by us.
        return QVariant::fromValue(CDispatch(std::make_shared<CAutoRemote>(
            m_remote->conn, sameServer ? m_remote->service : ref.service, ref.path, sameServer,
            sameServer ? m_remote->process : nullptr, sameServer ? m_remote->className : QString())));
    });
}

void CDispatch::Invoke(DISPID dispid, unsigned short wFlags, CDispParams* pParams, VARTYPE vtRet,
                       QVariant* pvRet)
{
    if (!m_remote || dispid == DISPID_UNKNOWN)
        return;
    if (pParams)
        pParams->SetPropertyPutNamedArg(wFlags);
    QVariantList wire;
    if (pParams) {
        for (const QVariant& arg : pParams->Args()) {
            wire.append(CAutoVariant::ToWire(CAutoVariant::MapObjects(arg, [this](const QVariant& o) -> QVariant {
                if (o.userType() != qMetaTypeId<CDispatch>())
                    return o;
                const CDispatch d = o.value<CDispatch>();
                if (!d.m_remote)
                    return QVariant();
                const QString service = d.m_remote->service == m_remote->service ? QString()
                                                                                 : d.m_remote->service;
                return QVariant::fromValue(CAutoObjectRef{service, d.m_remote->path});
            })));
        }
    }
    // By-reference arguments ask the server for their values after the call as well.
    const QList<int> refs = pParams ? pParams->RefPositions() : QList<int>();
    QString member;
    if (CAutomationStats::Tallying()) {
        std::lock_guard lock(g_idMutex);
        const auto it = g_names.find(m_remote->classKey + QLatin1Char('\n') + QString::number(dispid));
        member = it != g_names.end() ? it->second : QString::number(dispid);
    }
    // References let go since the last call to this server are released by this one, first.
    const QStringList released =
        m_remote->DefersRelease() ? m_remote->process->TakeReleases() : QStringList();
    QVariantList args{QVariant(int(dispid)), QVariant(int(wFlags)), QVariant(wire)};
    if (!refs.isEmpty())
        args.append(QVariant::fromValue(refs));
    QString method = refs.isEmpty() ? QStringLiteral("InvokeById") : QStringLiteral("InvokeByIdRef");
    if (!released.isEmpty()) {
        args.prepend(released);
        method.prepend(QStringLiteral("Release"));
    }
    const QDBusMessage reply = CallRemote(*m_remote, method, args, CallTimeout(), member);
    // Decoded even when unwanted: an object in it is a reference that must be released.
    QVariant result = ResultIn(reply.arguments().value(0));
    if (!refs.isEmpty())
        pParams->StoreRefs(ResultIn(reply.arguments().value(1)).toList());
    if (vtRet == VT_EMPTY)
        return;
    if (vtRet != VT_VARIANT) {
        QVariant coerced;
        const HRESULT hr = CAutoVariant::ChangeType(result, vtRet, &coerced);
        if (hr != S_OK)
            throw COleException(hr);
        result = coerced;
    }
    if (pvRet)
        *pvRet = result;
}

QVariant CDispatch::GetProperty(DISPID dispid, VARTYPE vtRet, CDispParams* pParams)
{
    QVariant r;
    Invoke(dispid, DISPATCH_PROPERTYGET, pParams, vtRet, &r);
    return r;
}

void CDispatch::PutProperty(DISPID dispid, CDispParams* pParams)
{
    Invoke(dispid, DISPATCH_PROPERTYPUT, pParams, VT_EMPTY, nullptr);
}

QVariant CDispatch::InvokeMethod(DISPID dispid, VARTYPE vtRet, CDispParams* pParams)
{
    QVariant r;
    Invoke(dispid, DISPATCH_METHOD, pParams, vtRet, &r);
    return r;
}

void CDispatch::PutPropertyByName(const QString& name, CDispParams* pParams)
{
    PutProperty(GetIDOfName(name), pParams);
}

void CDispatch::InvokeMethodByName(const QString& name, CDispParams* pParams)
{
    InvokeMethod(GetIDOfName(name), VT_EMPTY, pParams);
}

QVariant CDispatch::GetPropertyByName(const QString& name, VARTYPE vtRet, CDispParams* pParams)
{
    return GetProperty(GetIDOfName(name), vtRet, pParams);
}

QVariant CDispatch::InvokeMethodByName(const QString& name, VARTYPE vtRet, CDispParams* pParams)
{
    return InvokeMethod(GetIDOfName(name), vtRet, pParams);
}

short CDispatch::GetShort(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_I2, pParams).value<short>();
}

long CDispatch::GetLong(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_I4, pParams).toInt();
}

float CDispatch::GetFloat(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_R4, pParams).toFloat();
}

double CDispatch::GetDouble(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_R8, pParams).toDouble();
}

double CDispatch::GetDate(const QString& name, CDispParams* pParams)
{
    // On the wire a date travels as its number of days, a double.
    return GetPropertyByName(name, VT_R8, pParams).toDouble();
}

int64_t CDispatch::DateToCalendarTime(double date)
{
    if (!std::isfinite(date) || std::fabs(date) > 2.0e6) // beyond year 7000: not a calendar date
        return -1;
    // The whole days count from the epoch; the fraction is the time of day, also before it.
    const double days = std::trunc(date);
    const double fraction = std::fabs(date - days);
    int64_t seconds = std::llround(fraction * 86400.0);
    const QDate day = QDate(1899, 12, 30).addDays(int64_t(days) + seconds / 86400);
    seconds %= 86400;
    std::tm tm{};
    tm.tm_year = day.year() - 1900;
    tm.tm_mon = day.month() - 1;
    tm.tm_mday = day.day();
    tm.tm_hour = int(seconds / 3600);
    tm.tm_min = int(seconds / 60 % 60);
    tm.tm_sec = int(seconds % 60);
    tm.tm_isdst = -1; // the C library decides daylight saving
    const std::time_t t = std::mktime(&tm);
    return t == std::time_t(-1) ? -1 : int64_t(t);
}

QString CDispatch::GetString(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_BSTR, pParams).toString();
}

CDispatch CDispatch::GetDispatch(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_DISPATCH, pParams).value<CDispatch>();
}

bool CDispatch::GetBool(const QString& name, CDispParams* pParams)
{
    return GetPropertyByName(name, VT_BOOL, pParams).toBool();
}

long CDispatch::CallLong(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_I4, pParams).toInt();
}

double CDispatch::CallDouble(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_R8, pParams).toDouble();
}

QString CDispatch::CallString(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_BSTR, pParams).toString();
}

CDispatch CDispatch::CallDispatch(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_DISPATCH, pParams).value<CDispatch>();
}

bool CDispatch::CallBool(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_BOOL, pParams).toBool();
}

QVariant CDispatch::CallVariant(const QString& name, CDispParams* pParams)
{
    return InvokeMethodByName(name, VT_VARIANT, pParams);
}

int CDispatch::CallTimeout() const
{
    return m_callTimeout > 0 ? m_callTimeout : DefaultCallTimeout();
}

void CDispatch::SetDefaultCallTimeout(int ms)
{
    g_callTimeout = ms;
}

int CDispatch::DefaultCallTimeout()
{
    return g_callTimeout;
}

void CDispatch::SetLookupTimeout(int ms)
{
    g_lookupTimeout = ms;
}

int CDispatch::LookupTimeout()
{
    return g_lookupTimeout;
}

void CDispatch::SetStartTimeout(int ms)
{
    g_startTimeout = ms;
}

int CDispatch::StartTimeout()
{
    return g_startTimeout;
}

void CDispatch::SetQuitWait(int ms)
{
    g_quitWait = ms;
}

int CDispatch::QuitWait()
{
    return g_quitWait;
}
