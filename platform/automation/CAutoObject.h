// The base of every object a server hands to automation clients. An object knows its member
// table (CAutoClass) and the server that exports it. Destroying an exported object makes its
// path stale: later calls on it fail with an error instead of reaching freed memory.
#pragma once

#include <QMetaType>

class CAutoClass;
class CAutoServer;

class CAutoObject {
public:
    CAutoObject() = default;
    /// Tells the exporting server, so that calls on the object's path fail from now on.
    virtual ~CAutoObject();
    CAutoObject(const CAutoObject&) = delete;
    CAutoObject& operator=(const CAutoObject&) = delete;

    /// The member table of the object's run-time class.
    virtual const CAutoClass* GetAutoClass() const = 0;

    /// An object made for a client belongs to the clients alone: it is deleted when the last
    /// client reference goes. Objects owned elsewhere (elements of a tree) are not.
    void SetClientOwned(bool owned) { m_bClientOwned = owned; }
    bool IsClientOwned() const { return m_bClientOwned; }

    /// Called when the last client reference goes; deletes a client-owned object.
    virtual void OnFinalRelease();

    /// The server that exports the object; null before it was first handed out.
    CAutoServer* Server() const { return m_pServer; }

private:
    friend class CAutoServer;
    CAutoServer* m_pServer = nullptr;
    bool m_bClientOwned = false;
};
Q_DECLARE_METATYPE(CAutoObject*)

/// Enters a class's table getter in the process's list of automation classes (what the
/// documentation of a program's objects is written from); the getter is called only when the
/// list is read. Returns true.
bool RegisterAutoClass(const CAutoClass& (*getter)());

/// Declares the member table of an automation class, and enters it in the list of classes when
/// the library loads; define AutoClass() in the .cpp.
#define DECLARE_AUTO_CLASS()                                                                   \
public:                                                                                        \
    static const CAutoClass& AutoClass();                                                      \
    const CAutoClass* GetAutoClass() const override { return &AutoClass(); }                   \
                                                                                               \
private:                                                                                       \
    static inline const bool s_autoClassRegistered = RegisterAutoClass(&AutoClass);            \
                                                                                               \
public:
