/*
 * Answers automation clients of the design program: calls come in through the table built in
 * AutoClass and are passed on to the application object, its project document or its main window.
 * m_pApp links them and may be null, so it is tested before use. Calls that change, save or
 * replace the project test for a running calculation first. The free functions at the end claim
 * and give up a second bus name for the object, tracked in m_bRegistered, and send the exit signal
 * to the window handle a client left.
 */
#include "shell/CAppProxy.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/CHarloDocAuto.h"
#include "shell/CHarloDocument.h"
#include "shell/HarloAppStringIds.h"
#include "shell/HarloAutoErrors.h"

#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CVerRes.h"

#include "automation/CAutoServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

#include <unistd.h>

// The table is built on the first call and shared by every later one. The numbers at the line ends
// match the member order in the class declaration, so a new or moved member has to be changed in
// both places.
const CAutoClass& CAppProxy::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(kClassName);
        c.Get(QStringLiteral("ProjectFile"), &CAppProxy::ProjectFile)                                           // 1
            .Get(QStringLiteral("IsVisible"), &CAppProxy::IsVisible)                                            // 2
            .Get(QStringLiteral("Version"), &CAppProxy::Version)                                                // 3
            .GetPut(QStringLiteral("ClientHWnd"), &CAppProxy::GetClientHWnd, &CAppProxy::SetClientHWnd)         // 4
            .GetPut(QStringLiteral("ProjectFilePath"), &CAppProxy::GetProjectFilePath,
                    &CAppProxy::SetProjectFilePath)                                                             // 5
            .WriteMethod(QStringLiteral("SetVisible"), &CAppProxy::SetVisible)                                  // 6
            .WriteMethod(QStringLiteral("OpenProjectFile"), &CAppProxy::OpenProjectFile)                        // 7
            .WriteMethod(QStringLiteral("CloseProjectFile"), &CAppProxy::CloseProjectFile)                      // 8
            .ReadMethod(QStringLiteral("GetHwnd"), &CAppProxy::GetHwnd)                                         // 9
            .ReadMethod(QStringLiteral("GetProcessID"), &CAppProxy::GetProcessID)                               // 10
            .ReadMethod(QStringLiteral("CloseWindows"), &CAppProxy::CloseWindows)                               // 11
            .WriteMethod(QStringLiteral("NewDocument"), &CAppProxy::NewDocument)                                // 12
            .WriteMethod(QStringLiteral("Save"), &CAppProxy::Save)                                              // 13
            .WriteMethod(QStringLiteral("SaveAs"), &CAppProxy::SaveAs);                                         // 14
        return c;
    }();
    return cls;
}

// A null argument falls back to the current application object. That too can be missing, and
// SetApp can clear the pointer later, so members can't rely on it.
CAppProxy::CAppProxy(CHarloApp* app)
    : m_pApp(app ? app : CHarloApp::Current())
{
}

CAppProxy::~CAppProxy()
{
    // The name goes first, while the object and its server link still exist. For an object that
    // never registered, or has already given the name up, this does nothing.
    RevokeAppProxy(this);
    // The application's pointer is cleared only if it still points here; a different proxy set in
    // the meantime keeps its place.
    if (m_pApp && m_pApp->GetAppProxy() == this)
        m_pApp->SetAppProxy(nullptr, false);
}

// Callers run this as their first step, so a call refused as busy has changed nothing yet.
void CAppProxy::CheckNotBusy()
{
    if (CHarloCommandTarget::IsBusy())
        HarloAutoErrors::ThrowBusy();
}

void CAppProxy::OnFinalRelease()
{
    // A client that lets the program go leaves nothing open behind it; unsaved work of a
    // program the user runs is not thrown away by a client's release.
    if (m_pApp && !m_pApp->IsAutomationStarted() && !CHarloCommandTarget::IsBusy())
        m_pApp->CloseAllDocuments();
    CAutoObject::OnFinalRelease();
}

CHarloDocAuto* CAppProxy::ProjectFile()
{
    CHarloDocument* doc = m_pApp ? m_pApp->GetProjectDocument() : nullptr;
    return doc ? doc->GetAutoObject() : nullptr;
}

bool CAppProxy::IsVisible() const
{
    IHarloMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    return window && window->IsVisible();
}

QString CAppProxy::Version() const
{
    CVerRes res;
    // Qt can tell the program's path only once an application object exists; without one, nothing
    // is loaded and the text comes from the empty resource.
    if (QCoreApplication::instance())
        res.Load(QCoreApplication::applicationFilePath());
    return res.GetFileVersionText();
}

// The answer 0 covers both no main window and a handle of 0; PostExitNotice likewise takes 0 as no
// client to notify.
long CAppProxy::GetClientHWnd() const
{
    IHarloMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    return window ? long(window->GetClientHandle()) : 0;
}

// The value is kept in the main window, where PostExitNotice reads it at exit. Writing 0 turns
// that notice off again.
void CAppProxy::SetClientHWnd(long handle)
{
    if (IHarloMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr)
        window->SetClientHandle(handle);
}

QString CAppProxy::GetProjectFilePath() const
{
    CHarloDocument* doc = m_pApp ? m_pApp->GetProjectDocument() : nullptr;
    return doc ? doc->GetPathName() : QString(QLatin1String(""));
}

// Gives the open document another path; unlike OpenProjectFile, it does not ask whether a file
// exists there. With no document it returns before the path is checked, so even an unacceptable
// path then raises nothing.
void CAppProxy::SetProjectFilePath(const QString& path)
{
    CheckNotBusy();
    CHarloDocument* doc = m_pApp ? m_pApp->GetProjectDocument() : nullptr;
    if (!doc)
        return;
    HarloAutoErrors::CheckClientPath(path, 1);
    doc->SetPathName(path);
    if (IHarloMainWindow* window = m_pApp->GetMainWindow())
        window->RefreshTitle();
}

// Acts only on a real change of state, so repeated calls with the same value do nothing. There is
// no busy test: a client may show or hide the window during a calculation.
void CAppProxy::SetVisible(bool show)
{
    IHarloMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    if (!window)
        return;
    if (show) {
        if (!window->IsVisible())
            window->ShowWindow();
    } else if (window->IsVisible()) {
        window->HideWindow();
    }
}

// Fails in two ways: an empty path, a missing file or a directory answers false, while a busy
// program, a refused path or an unreadable project raises an error.
bool CAppProxy::OpenProjectFile(const QString& path)
{
    CheckNotBusy();
    if (!m_pApp || path.isEmpty())
        return false;
    HarloAutoErrors::CheckClientPath(path, 1);
    if (!QFileInfo(path).isFile())
        return false;
    // The file is read before the open project is closed: a refused file leaves it as it was,
    // and the client learns why.
    QString error;
    if (!CHarloDoc::ReadProjectFile(path, &error))
        HarloAutoErrors::ThrowFileRefused(error);
    // The open document afterwards may still be the one before (its close was refused).
    const CZoDocument* doc = m_pApp->OpenDocumentFile(path);
    // Compares the files, not the spelling, so /p/./a and /p/a count as the same. If b was open
    // and its close was refused, the document still has b's path, and a request for a answers
    // false.
    const bool opened = doc && QFileInfo(doc->GetPathName()) == QFileInfo(path);
    if (IHarloMainWindow* window = m_pApp->GetMainWindow())
        window->RefreshTitle();
    return opened;
}

void CAppProxy::CloseProjectFile()
{
    CheckNotBusy();
    if (!m_pApp)
        return;
    // The client gets no result from this call; it can read ProjectFile afterwards to see whether
    // a document is still open.
    m_pApp->CloseAllDocuments();
    if (IHarloMainWindow* window = m_pApp->GetMainWindow())
        window->RefreshTitle();
}

long CAppProxy::GetHwnd() const
{
    IHarloMainWindow* window = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    return window ? long(window->Handle()) : 0;
}

long CAppProxy::GetProcessID() const
{
    // The program's own process, also without a window: the process a client waits for.
    return long(::getpid());
}

void CAppProxy::CloseWindows()
{
    // Nothing in the design program.
}

CHarloDocAuto* CAppProxy::NewDocument()
{
    CheckNotBusy();
    // An empty path asks the application for a new document instead of a file.
    if (!m_pApp || !m_pApp->OpenDocumentFile(QString()))
        return nullptr;
    return ProjectFile();
}

bool CAppProxy::Save()
{
    CheckNotBusy();
    CHarloDocument* doc = m_pApp ? m_pApp->GetProjectDocument() : nullptr;
    return doc && CHarloDocAuto::SaveProject(*doc, QString());
}

bool CAppProxy::SaveAs(const QString& path)
{
    CheckNotBusy();
    CHarloDocument* doc = m_pApp ? m_pApp->GetProjectDocument() : nullptr;
    // SaveProject gets an empty path from Save, so an empty one is turned away here; otherwise
    // SaveAs without a name would act as a plain Save.
    if (!doc || path.isEmpty())
        return false;
    HarloAutoErrors::CheckClientPath(path, 1);
    const bool saved = CHarloDocAuto::SaveProject(*doc, path);
    if (IHarloMainWindow* window = m_pApp->GetMainWindow())
        window->RefreshTitle();
    return saved;
}

bool RegisterAppProxy(CAppProxy* proxy)
{
    CAutoServer* server = proxy ? proxy->Server() : nullptr;
    if (!server)
        server = CAutoServer::Instance();
    if (!proxy || !server || !server->Connection().isConnected())
        return false;
    QDBusConnectionInterface* bus = server->Connection().interface();
    // Without queueing the bus answers at once: the name is taken now or not at all, and it can't
    // fall to this program later when its holder quits. Refusing replacement keeps another program
    // from taking it over while it is held.
    const auto reply = bus->registerService(AutoWire::ActiveName(CAppProxy::kFennicClassName),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    // Both tests count: the call itself can fail, or it can succeed with the answer that someone
    // else holds the name.
    proxy->m_bRegistered = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return proxy->m_bRegistered;
}

bool RevokeAppProxy(CAppProxy* proxy)
{
    if (!proxy || !proxy->m_bRegistered)
        return true;
    // Cleared before the attempt, so a failure is reported once and the destructor does not try
    // again.
    proxy->m_bRegistered = false;
    CAutoServer* server = proxy->Server() ? proxy->Server() : CAutoServer::Instance();
    if (server && server->Connection().isConnected()
        && server->Connection().unregisterService(AutoWire::ActiveName(CAppProxy::kFennicClassName)))
        return true;
    HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgRevokeFailed));
    return false;
}

bool PostExitNotice(int code)
{
    CHarloApp* app = CHarloApp::Current();
    IHarloMainWindow* window = app ? app->GetMainWindow() : nullptr;
    const qint64 handle = window ? window->GetClientHandle() : 0;
    if (!window || handle == 0)
        return false;
    CAutoServer* server = CAutoServer::Instance();
    // Without an automation server the signal goes out on the session bus instead.
    QDBusConnection connection = server ? server->Connection() : QDBusConnection::sessionBus();
    if (!connection.isConnected())
        return false;
    QDBusMessage notice =
        QDBusMessage::createSignal(AutoWire::kApplicationPath, AutoWire::kInterface, QStringLiteral("ExitNotice"));
    // The order and widths are part of what receivers match: 64-bit handle, 32-bit code, 64-bit
    // process id, which is D-Bus signature "xix".
    notice << handle << code << qint64(::getpid());
    // True means the message was queued for sending, not that a client received it.
    return connection.send(notice);
}
