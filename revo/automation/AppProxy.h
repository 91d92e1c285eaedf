// The root of the model program's automation: the object a client gets when it creates
// "Revo.Application". It opens, makes and closes the one document, shows and places the main
// window, tells the program's version and process, and makes the shared progress memory through
// which other processes follow long calls. A program started for a client ends when the client
// lets this object go (documents are closed without questions first) or calls CloseWindows.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include "shell/CRevoApp.h"

#include <QString>
#include <QVariant>

class CRevoDocAuto;

class AppProxy : public CAutoObject, public IRevoAppObject {
    DECLARE_AUTO_CLASS()
public:
    /// The class a client creates.
    static inline const QString kClassName = QStringLiteral("Revo.Application");

    /// Serves `app` (the current application object when null).
    explicit AppProxy(CRevoApp* app = nullptr);
    ~AppProxy() override;

    CRevoApp* GetApp() const { return m_pApp; }
    /// The application goes away before this object: members then have nothing to act on.
    void SetApp(CRevoApp* app) { m_pApp = app; }
    void DetachFromApp() override;
    /// True while this object is the class's running object.
    bool IsRegistered() const { return m_dwRegister; }

    /// The last client reference went: the documents are closed without asking.
    void OnFinalRelease() override;

    // --- members, in table order ------------------------------------------------------------------
    CRevoDocAuto* ProjectFile();                                                     // 1
    bool IsVisible() const;                                                          // 2
    QString Version() const;                                                         // 3
    void SetVisible(bool show);                                                      // 4
    QString GetOpenFilename(const QString& folder, const QString& filter, const QString& title); // 5
    bool OpenProjectFile(const QString& path);                                       // 6
    void CloseProjectFile();                                                         // 7
    long GetHwnd() const;                                                            // 8
    long GetProcessID() const;                                                       // 9
    void CloseWindows();                                                             // 10
    CRevoDocAuto* NewDocument();                                                     // 11
    bool DesktopCornerWindow(long corner);                                           // 12
    bool CreateProgressFileMapping();                                                // 13
    void CloseProgressFileMapping();                                                 // 14
    /// 15, a fast path of the design program: OpenProjectFile, then the document's object
    /// (ProjectFile) in the same call; empty where OpenProjectFile gives false.
    CRevoDocAuto* OpenProjectDocument(const QString& path);
    /// 16, a fast path of the design program: CloseProjectFile, then OpenProjectDocument(path),
    /// in one call (an ETL item reopens its work copy between model variants); the open document
    /// closes only once the file is read, so a refused path or file leaves it as it was.
    CRevoDocAuto* ReopenProjectDocument(const QString& path);
    /// 17, a fast path of the design program: ReopenProjectDocument(path), the reopened
    /// document's model project `index`, that model project's GetTrimOutline and its HSEAData,
    /// as an array of four (empty parts where there is no document, no such model project, no
    /// outline or no hybrid data).
    QVariantList ReopenModelProject(const QString& path, int index);

private:
    /// The complete path of an existing file OpenProjectFile would open; empty where it gives false.
    QString OpenablePath(const QString& path) const;
    /// Raises OpenProjectFile's code 4 with the reason the document gave for `file`.
    [[noreturn]] static void ThrowOpenFailure(const QString& file);

    friend bool RegisterAppProxyInROT(AppProxy* proxy);
    friend bool RevokeAppProxyFromROT(AppProxy* proxy);

    CRevoApp* m_pApp;
    bool m_dwRegister = false;
};

/// Makes the object the running object of "Revo.Application"; false (nothing registered) when
/// another model program holds it, or the object has no server.
bool RegisterAppProxyInROT(AppProxy* proxy);
/// Gives the running-object name up; true when there was nothing to give up.
bool RevokeAppProxyFromROT(AppProxy* proxy);
/// The automation object of the application's open document; null when none is open.
CRevoDocAuto* GetDocumentAuto(const CRevoApp& app);
