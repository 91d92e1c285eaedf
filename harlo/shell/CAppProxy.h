// The design program's automation application object, "Harlo2.Application": a client opens,
// makes, saves and closes project files, shows or hides the program and finds its window and
// process. Started interactively, the program also enters this object as the running object of
// the Fennic sibling's class when no Fennic sibling holds that place, so a client that looks for
// a running Fennic application reaches the design program. Members that need the main window or
// a document do nothing, or answer false, 0 or nothing, without one; members that would replace
// or close the project raise the busy error while a calculation runs.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>

class CHarloApp;
class CHarloDocAuto;

class CAppProxy : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// The class a client creates.
    static inline const QString kClassName = QStringLiteral("Harlo2.Application");
    /// The class whose running-object place an interactive start takes when it is free.
    static inline const QString kFennicClassName = QStringLiteral("Fennic.Application");

    /// Serves `app` (the current application object when null).
    explicit CAppProxy(CHarloApp* app = nullptr);
    ~CAppProxy() override;

    CHarloApp* GetApp() const { return m_pApp; }
    /// The application goes away before this object: members then have nothing to act on.
    void SetApp(CHarloApp* app) { m_pApp = app; }
    /// True while this object holds the Fennic sibling's running-object name.
    bool IsRegistered() const { return m_bRegistered; }

    /// The last client reference went: the documents are closed without asking.
    void OnFinalRelease() override;

    // --- members, in table order ------------------------------------------------------------------
    CHarloDocAuto* ProjectFile();               // 1
    bool IsVisible() const;                     // 2
    QString Version() const;                    // 3
    long GetClientHWnd() const;                 // 4 (get/put)
    void SetClientHWnd(long handle);
    QString GetProjectFilePath() const;         // 5 (get/put)
    void SetProjectFilePath(const QString& path);
    void SetVisible(bool show);                 // 6
    bool OpenProjectFile(const QString& path);  // 7
    void CloseProjectFile();                    // 8
    long GetHwnd() const;                       // 9
    long GetProcessID() const;                  // 10
    void CloseWindows();                        // 11
    CHarloDocAuto* NewDocument();               // 12
    bool Save();                                // 13
    bool SaveAs(const QString& path);           // 14

private:
    friend bool RegisterAppProxy(CAppProxy* proxy);
    friend bool RevokeAppProxy(CAppProxy* proxy);
    /// Raises the busy error while a long operation runs.
    static void CheckNotBusy();

    CHarloApp* m_pApp;
    bool m_bRegistered = false;
    bool m_bShownOnce = false;
};

/// Takes the running-object name of "Fennic.Application" for the object; false (nothing taken)
/// when a Fennic sibling or another program holds it, or the object has no server.
bool RegisterAppProxy(CAppProxy* proxy);
/// Gives the name up; true when there was nothing to give up. A failure shows
/// "Failed to RevokeActiveObejct()".
bool RevokeAppProxy(CAppProxy* proxy);
/// The exit notice: with a main window whose client handle a client has written (ClientHWnd),
/// sends the signal ExitNotice(handle, code, process id) from /Application on the automation
/// connection. False when either is missing or the signal cannot be sent.
bool PostExitNotice(int code);
