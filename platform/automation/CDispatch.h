// The late-bound automation client: a driver that holds one remote object and calls its
// members by name. Nothing is bound at build time: a name is resolved to its dispatch id on its
// first call on an object of a class, and that id serves every later call on objects of the
// same class of the same server (of every server we start from the same program file, when it
// declares its tables fixed), so a call by name costs one round trip. A member the server does not have is not an error: the call does nothing and gives
// the zero value of its result type; so does every call on a driver without an object. A server
// that has ended, vanished or does not answer in time, and a call on an object the server no
// longer has, are errors (COleException), never a zero result; an exception a server member
// raises arrives as COleDispatchException with its code and text.
//
// Copies of a driver share the object; the reference is released (Release on the wire) when the
// last driver of it goes; of a server we started, with our next call to it, or with the last
// driver of that server. A driver that started its server process (CreateDispatch) owns that
// child: when the last object of that server is let go, the child is given time to end by itself
// and is ended otherwise.
//
// Timeouts: method calls and property accesses wait long (24 h by default: a solve may take
// hours); name look-ups wait two minutes, since they need no work of the server; a started server
// has 30 s to claim its bus name. All can be changed.
#pragma once

#include "automation/AutomationTypes.h"
#include "automation/CDispParams.h"

#include <QDBusConnection>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

#include <sys/types.h>

class CAutoRemote;

class CDispatch {
public:
    /// The settings key whose values name the program serving each class
    /// (value name: the class, e.g. "Revo.Application"; value: the program's path).
    static const QString kProgramsKey;

    /// No object (every call does nothing).
    CDispatch();
    CDispatch(const CDispatch& other);
    CDispatch& operator=(const CDispatch& other);
    CDispatch(CDispatch&& other) noexcept;
    CDispatch& operator=(CDispatch&& other) noexcept;
    virtual ~CDispatch();

    // Getting hold of an object.
    /// Starts a new server process of `className` as our own child (program from the settings,
    /// else the program beside ours named after the class's first part, e.g. "revo") and holds
    /// its application object. False with a message when it cannot be started or does not
    /// claim its name in time; the driver then holds nothing.
    bool CreateDispatch(const QString& className, QString* error = nullptr);
    bool CreateDispatch(const QString& className, const QDBusConnection& connection,
                        QString* error = nullptr);
    /// The same; with `serverThreads` > 0 the server is asked to run its parallel work on at
    /// most that many threads (a client that runs several servers at once shares the cores).
    bool CreateDispatch(const QString& className, const QDBusConnection& connection, QString* error,
                        int serverThreads);
    /// Holds the application object of the running object of `className`; its process is
    /// not ours and is never ended by us.
    bool GetActiveObject(const QString& className, QString* error = nullptr);
    bool GetActiveObject(const QString& className, const QDBusConnection& connection,
                         QString* error = nullptr);
    /// A driver of the object at (service, path). With `autoRelease` the reference it
    /// represents is released when the last driver of it goes.
    static CDispatch Attach(const QDBusConnection& connection, const QString& service,
                            const QString& path, bool autoRelease);
    /// Lets the object go (releasing it when this was its last driver).
    void ReleaseDispatch();

    /// The held object, null when none; no reference is added.
    const CAutoRemote* GetIDispatch() const { return m_remote.get(); }
    /// The unique bus name of the object's server and the object's path; empty without object.
    QString ServiceName() const;
    QString ObjectPath() const;
    /// The pid of the server process this driver (or the one it came from) started; 0 when
    /// the server is not our child.
    pid_t ServerProcessId() const;

    /// The dispatch id of a member; -1 when the driver holds no object or the server does not
    /// know the name. The server is asked once per class (later calls take the remembered id);
    /// asking throws COleException when the server is gone or does not answer.
    DISPID GetIDOfName(const QString& name) const;
    /// How many names this process has asked servers for (a statistic for measurements).
    static long long NameLookups();

    /// The one path of every call. Does nothing with no object or dispid -1. Otherwise sets
    /// the list's named argument for `wFlags`, calls, and stores the result coerced to `vtRet`
    /// in `pvRet` (VT_VARIANT: as it came; VT_EMPTY: no result). Throws COleDispatchException
    /// for a server exception and COleException for every other failure.
    virtual void Invoke(DISPID dispid, unsigned short wFlags, CDispParams* pParams, VARTYPE vtRet,
                        QVariant* pvRet);

    // Calls by dispatch id.
    QVariant GetProperty(DISPID dispid, VARTYPE vtRet, CDispParams* pParams = nullptr);
    /// The value is the last argument of the list.
    void PutProperty(DISPID dispid, CDispParams* pParams);
    QVariant InvokeMethod(DISPID dispid, VARTYPE vtRet, CDispParams* pParams = nullptr);

    // Calls by name (the name is resolved on every call).
    void PutPropertyByName(const QString& name, CDispParams* pParams);
    void InvokeMethodByName(const QString& name, CDispParams* pParams = nullptr);
    QVariant GetPropertyByName(const QString& name, VARTYPE vtRet, CDispParams* pParams = nullptr);
    QVariant InvokeMethodByName(const QString& name, VARTYPE vtRet, CDispParams* pParams);

    // Value-returning members by name: the zero value when nothing was called.
    short GetShort(const QString& name, CDispParams* pParams = nullptr);
    long GetLong(const QString& name, CDispParams* pParams = nullptr);
    float GetFloat(const QString& name, CDispParams* pParams = nullptr);
    double GetDouble(const QString& name, CDispParams* pParams = nullptr);
    /// A date property (days since 30 December 1899, the fraction the time of day);
    /// 0 when the server does not know the member.
    double GetDate(const QString& name, CDispParams* pParams = nullptr);
    /// An automation date taken as local time, as seconds since 1970; -1 when it cannot be
    /// represented.
    static int64_t DateToCalendarTime(double date);
    QString GetString(const QString& name, CDispParams* pParams = nullptr);
    /// A new reference, owned by the returned driver; a null driver when none came back.
    CDispatch GetDispatch(const QString& name, CDispParams* pParams = nullptr);
    bool GetBool(const QString& name, CDispParams* pParams = nullptr);
    long CallLong(const QString& name, CDispParams* pParams = nullptr);
    double CallDouble(const QString& name, CDispParams* pParams = nullptr);
    QString CallString(const QString& name, CDispParams* pParams = nullptr);
    CDispatch CallDispatch(const QString& name, CDispParams* pParams = nullptr);
    bool CallBool(const QString& name, CDispParams* pParams = nullptr);
    /// The result as it came (objects in it as CDispatch); empty when nothing was called.
    QVariant CallVariant(const QString& name, CDispParams* pParams = nullptr);

    // Timeouts in milliseconds.
    /// This driver's wait for a call; 0 uses the default.
    void SetCallTimeout(int ms) { m_callTimeout = ms; }
    int CallTimeout() const;
    static void SetDefaultCallTimeout(int ms);
    static int DefaultCallTimeout();
    static void SetLookupTimeout(int ms);
    static int LookupTimeout();
    static void SetStartTimeout(int ms);
    static int StartTimeout();
    /// How long a server we started may take to end by itself once we let it go.
    static void SetQuitWait(int ms);
    static int QuitWait();

    /// The program that serves `className` (see CreateDispatch).
    static QString ServerProgram(const QString& className);

    /// The connection CreateDispatch and GetActiveObject use without one given: the calling
    /// thread's own (see SetThreadConnection), else the process's session bus.
    static QDBusConnection DefaultConnection();
    /// Makes `connection` (borrowed; null: none) the calling thread's default; returns the
    /// previous one. A worker thread that drives its own server processes sets its own, so its
    /// calls never queue behind another thread's on a shared connection.
    static const QDBusConnection* SetThreadConnection(const QDBusConnection* connection);

private:
    explicit CDispatch(std::shared_ptr<CAutoRemote> remote) : m_remote(std::move(remote)) {}
    bool Fail(QString* error, const QString& text);
    QVariant ResultIn(const QVariant& wire) const;

    std::shared_ptr<CAutoRemote> m_remote;
    int m_callTimeout = 0;
};
Q_DECLARE_METATYPE(CDispatch)
