/*
 * Lets automation clients drive the running model program by name. AutoClass binds each public
 * name to a method, and those methods forward to the application object in m_pApp, its main window
 * or its open document. m_pApp can be null, so it is tested, directly or through OpenablePath,
 * before it is used. Opening a file goes through OpenablePath first; a path that names no file
 * gives a quiet false or null, while a file that fails to load is reported by ThrowOpenFailure.
 * The two functions at the end enter the proxy as the running object and withdraw it, with
 * m_dwRegister remembering which state holds.
 */
#include "automation/AppProxy.h"

#include "shell/CModuleInfo.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoModelProjectAuto.h"

#include "automation/CAutoFilePath.h"
#include "automation/CAutoServer.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

namespace {
const QString kDefaultFilter = QStringLiteral("All Files (*.*)|*.*||");
}

const CAutoClass& AppProxy::AutoClass()
{
    // The table is built on the first call and shared by later ones, so the returned reference
    // stays valid.
    static const CAutoClass cls = [] {
        CAutoClass c(kClassName);
        c.Get(QStringLiteral("ProjectFile"), &AppProxy::ProjectFile)                          // 1
            .Get(QStringLiteral("IsVisible"), &AppProxy::IsVisible)                           // 2
            .Get(QStringLiteral("Version"), &AppProxy::Version)                               // 3
            .WriteMethod(QStringLiteral("SetVisible"), &AppProxy::SetVisible)                 // 4
            // It waits for the user in a file dialog: never under another dialog or a running call.
            .WriteMethod(QStringLiteral("GetOpenFilename"), &AppProxy::GetOpenFilename)       // 5
            .WriteMethod(QStringLiteral("OpenProjectFile"), &AppProxy::OpenProjectFile)       // 6
            .WriteMethod(QStringLiteral("CloseProjectFile"), &AppProxy::CloseProjectFile)     // 7
            .ReadMethod(QStringLiteral("GetHwnd"), &AppProxy::GetHwnd)                        // 8
            .ReadMethod(QStringLiteral("GetProcessID"), &AppProxy::GetProcessID)              // 9
            .WriteMethod(QStringLiteral("CloseWindows"), &AppProxy::CloseWindows)             // 10
            .WriteMethod(QStringLiteral("NewDocument"), &AppProxy::NewDocument)               // 11
            .WriteMethod(QStringLiteral("DesktopCornerWindow"), &AppProxy::DesktopCornerWindow)    // 12
            .WriteMethod(QStringLiteral("CreateProgressFileMapping"), &AppProxy::CreateProgressFileMapping) // 13
            .WriteMethod(QStringLiteral("CloseProgressFileMapping"), &AppProxy::CloseProgressFileMapping)   // 14
            .WriteMethod(QStringLiteral("OpenProjectDocument"), &AppProxy::OpenProjectDocument)       // 15
            .WriteMethod(QStringLiteral("ReopenProjectDocument"), &AppProxy::ReopenProjectDocument)   // 16
            .WriteMethod(QStringLiteral("ReopenModelProject"), &AppProxy::ReopenModelProject);        // 17
        return c;
    }();
    return cls;
}

namespace {
// Every application object opens its documents with their automation object once this library
// is loaded.
[[maybe_unused]] const bool g_factoryInstalled = [] {
    // This runs during static initialisation, purely for its side effect; the bool exists only to
    // have something to initialise.
    CRevoApp::SetDocumentAutoFactory([](CRevoDoc& doc) -> std::unique_ptr<CAutoObject> {
        return std::make_unique<CRevoDocAuto>(&doc);
    });
    return true;
}();
}

CRevoDocAuto* GetDocumentAuto(const CRevoApp& app)
{
    // The unchecked cast relies on the factory installed above, which creates CRevoDocAuto
    // objects. Installing a factory for another type would break it. Null passes through as null.
    return static_cast<CRevoDocAuto*>(app.GetDocumentAutoObject());
}

void AppProxy::DetachFromApp()
{
    // Revoke before clearing the application: a failed revoke shows its message through GetApp(),
    // which would be null after SetApp(nullptr).
    RevokeAppProxyFromROT(this);
    SetApp(nullptr);
}

AppProxy::AppProxy(CRevoApp* app)
    : m_pApp(app ? app : CRevoApp::Current())
{
}

AppProxy::~AppProxy()
{
    // The application may already hold another proxy, whose registration must survive this
    // destructor. After DetachFromApp m_pApp is null and nothing happens here.
    if (m_pApp && m_pApp->GetAppProxy() == this)
        m_pApp->SetAppProxy(nullptr, false);
}

void AppProxy::OnFinalRelease()
{
    if (m_pApp)
        m_pApp->CloseAllDocuments();
    CAutoObject::OnFinalRelease();
}

CRevoDocAuto* AppProxy::ProjectFile()
{
    return m_pApp ? GetDocumentAuto(*m_pApp) : nullptr;
}

bool AppProxy::IsVisible() const
{
    IRevoMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    return window && window->IsVisible();
}

QString AppProxy::Version() const
{
    return CModuleInfo().GetFileVersion();
}

void AppProxy::SetVisible(bool show)
{
    IRevoMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    // A request for the state the window is already in does nothing.
    if (!window || window->IsVisible() == show)
        return;
    if (show)
        window->Show();
    else
        window->Hide();
}

QString AppProxy::GetOpenFilename(const QString& folder, const QString& filter, const QString& title)
{
    IRevoMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    if (!window)
        return QString(QLatin1String(""));
    // Only a null filter gets the default; an empty but non-null string is passed on as given.
    return window->AskOpenFilename(folder, filter.isNull() ? kDefaultFilter : filter, title);
}

QString AppProxy::OpenablePath(const QString& path) const
{
    // A path that names no file is FALSE without a message.
    if (!m_pApp || path.isEmpty())
        return QString();
    // The result is either the normalised path of an existing regular file or a null string; a
    // directory is refused too. As a null application also gives the null string, callers may use
    // m_pApp unchecked once the result is not empty.
    const QString file = CAutoFilePath::Normalised(path);
    return file.isEmpty() || !QFileInfo(file).isFile() ? QString() : file;
}

void AppProxy::ThrowOpenFailure(const QString& file)
{
    // A file the document cannot read tells the client why, as the document would tell a user.
    const QString shown = RevoContext().UserInteraction().TakeLastMessage();
    // The file name is put in front unless the message already contains it: "/a/b.revo" with the
    // message "bad header" becomes "/a/b.revo: bad header". Callers count on this function not
    // returning, since OpenProjectFile has no return statement after it.
    const QString why = shown.isEmpty() ? QStringLiteral("not a document of the model program") : shown;
    CRevoAutoArgs::ThrowFailure(QStringLiteral("OpenProjectFile"), why.contains(file) ? why : file + QStringLiteral(": ") + why,
                                QString());
}

bool AppProxy::OpenProjectFile(const QString& path)
{
    const QString file = OpenablePath(path);
    if (file.isEmpty())
        return false;
    // Older messages are dropped first, so that what ThrowOpenFailure picks up belongs to this
    // attempt.
    CRevoAutoArgs::ForgetMessages();
    if (m_pApp->OpenDocumentFile(file))
        return true;
    ThrowOpenFailure(file);
}

CRevoDocAuto* AppProxy::OpenProjectDocument(const QString& path)
{
    return OpenProjectFile(path) ? ProjectFile() : nullptr;
}

CRevoDocAuto* AppProxy::ReopenProjectDocument(const QString& path)
{
    // The open document gives way only to a file that was read: what OpenProjectFile refuses
    // leaves it as it was, unsaved changes included.
    const QString file = OpenablePath(path);
    if (file.isEmpty())
        return nullptr;
    CRevoAutoArgs::ForgetMessages();
    if (!m_pApp->ReopenDocumentFile(file))
        ThrowOpenFailure(file);
    return ProjectFile();
}

QVariantList AppProxy::ReopenModelProject(const QString& path, int index)
{
    CRevoDocAuto* document = ReopenProjectDocument(path);
    QVariant model;
    QVariant outline;
    QVariant hybrid;
    // The returned list has four entries in fixed order, whatever succeeds. With two projects,
    // index 2 fails the test 2 < 2, so the document is returned with three invalid variants after
    // it.
    if (document && index >= 0 && index < document->ModelProjectCount()) {
        CRevoElementAuto* project = document->ModelProject(index);
        model = QVariant::fromValue<CAutoObject*>(project);
        // An element of another type still goes out as the model, but leaves outline and hybrid
        // invalid.
        if (auto* found = dynamic_cast<CRevoModelProjectAuto*>(project)) {
            outline = found->GetTrimOutline();
            hybrid = QVariant::fromValue<CAutoObject*>(found->HSEAData());
        }
    }
    return {QVariant::fromValue<CAutoObject*>(document), model, outline, hybrid};
}

void AppProxy::CloseProjectFile()
{
    if (m_pApp)
        m_pApp->CloseAllDocuments();
}

long AppProxy::GetHwnd() const
{
    IRevoMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    return window ? long(window->Handle()) : 0;
}

long AppProxy::GetProcessID() const
{
    // The program's own process, also while it runs without a window: the process a client
    // waits for and whose progress memory it reads.
    return m_pApp ? long(::getpid()) : 0;
}

void AppProxy::CloseWindows()
{
    if (!m_pApp)
        return;
    // The flag has to be cleared before CloseAllDocuments, so that the document no longer counts
    // as changed when it is closed.
    if (CRevoDoc* doc = m_pApp->GetDocument())
        doc->SetModifiedFlag(false);
    m_pApp->CloseAllDocuments();
    if (IRevoMainWindow* window = m_pApp->GetMainWindow())
        window->Close();
    // A proxy with a server ends the program through it; otherwise the Qt application is told to
    // quit, if there is one.
    if (CAutoServer* server = Server())
        server->RequestQuit();
    else if (QCoreApplication::instance())
        QCoreApplication::quit();
}

CRevoDocAuto* AppProxy::NewDocument()
{
    // A null path asks the application for a new document instead of a file.
    if (!m_pApp || !m_pApp->OpenDocumentFile(QString()))
        return nullptr;
    return GetDocumentAuto(*m_pApp);
}

bool AppProxy::DesktopCornerWindow(long corner)
{
    IRevoMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    // The range is checked on the long, before narrowing: where long has 64 bits, 4294967297 would
    // otherwise turn into corner 1.
    if (!window || corner < 1 || corner > 4)
        return false;
    return window->MoveToCorner(int(corner));
}

bool AppProxy::CreateProgressFileMapping()
{
    return m_pApp && m_pApp->CreateProgressMemory(GetProcessID());
}

void AppProxy::CloseProgressFileMapping()
{
    if (m_pApp)
        m_pApp->CloseProgressMemory();
}

bool RegisterAppProxyInROT(AppProxy* proxy)
{
    CAutoServer* server = proxy ? proxy->Server() : nullptr;
    if (!server)
        server = CAutoServer::Instance();
    if (!server || !server->RegisterActive())
        return false;
    // Set only after RegisterActive succeeded, so a failed registration leaves nothing for
    // RevokeAppProxyFromROT to undo.
    proxy->m_dwRegister = true;
    return true;
}

bool RevokeAppProxyFromROT(AppProxy* proxy)
{
    // A proxy that is not registered counts as revoked, which makes repeated calls harmless.
    if (!proxy || !proxy->m_dwRegister)
        return true;
    // Cleared before the attempt, so a failed revoke is reported once and not tried again by a
    // later call.
    proxy->m_dwRegister = false;
    CAutoServer* server = proxy->Server() ? proxy->Server() : CAutoServer::Instance();
    if (!server || !server->RevokeActive()) {
        if (CRevoApp* app = proxy->GetApp())
            app->UserInteraction().ShowMessage(QStringLiteral("Failed to RevokeActiveObejct()"),
                                               IRevoUserInteraction::kIconError);
        return false;
    }
    return true;
}
