/*
 * Owns the one open document with its automation object, and installs the services the model
 * library and workbook exchange look up. Opening reads into the present document or makes a new
 * one. Closing moves document and automation object to m_closed, where they wait for the modal
 * loop to become idle or for the destructor. Application objects form a chain: a new one becomes
 * current and puts its predecessor back when it goes. The progress functions at the end reach the
 * shared memory through the current object.
 */
#include "shell/CRevoApp.h"

#include "shell/CHybridBuildModelServices.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "exchange/CRevoWorkbookConverter.h"
#include "model/CHSEAProject.h"
#include "modify/CModifyModelServices.h"
#include "modify/CRevoModifyCalculators.h"

#include "automation/CAutoObject.h"

#include "framework/CZoModalLoop.h"

#include <utility>

namespace {
// Not owned; each object keeps the previous value in m_pPrevious.
CRevoApp* g_current = nullptr;
// Held outside the application object, so it can be set before one exists. While it is null,
// documents open without an automation object.
CRevoApp::DocumentAutoFactory g_documentAutoFactory = nullptr;
}

void CRevoApp::SetDocumentAutoFactory(DocumentAutoFactory factory)
{
    g_documentAutoFactory = factory;
}

CRevoApp::CRevoApp()
    : m_progress(&m_progressMemory), m_pPrevious(g_current),
      m_pCalculators(std::make_unique<CRevoModifyCalculators>()),
      m_pModelServices(std::make_unique<CModifyModelServices>())
{
    g_current = this;
    // A test that put its own stand-in in place keeps it.
    if (!HasInstalledHybridBuildServices()) {
        // The installed pointer is raw and this member owns the object. A non-null member also
        // tells the destructor that the installation was made here.
        m_pHybridServices = std::make_unique<CHybridBuildModelServices>();
        SetHybridBuildServices(m_pHybridServices.get());
    }
    if (!RevoWorkbookConverter()) {
        m_pWorkbookConverter = std::make_unique<CRevoWorkbookConverter>();
        SetRevoWorkbookConverter(m_pWorkbookConverter.get());
    }
}

CRevoApp::~CRevoApp()
{
    // Only a proxy made at an interactive start is released here.
    if (m_bAppProxyMade)
        ReleaseAppProxy();
    DestroyDocument();
    // Deletion cannot wait for the idle call here, because the members that hold the closed
    // documents are about to go.
    DeleteClosedDocuments();
    // Comparing addresses leaves services alone that someone else installed in the meantime.
    if (m_pHybridServices && HasInstalledHybridBuildServices() && &HybridBuildServices() == m_pHybridServices.get())
        SetHybridBuildServices(nullptr);
    if (m_pWorkbookConverter && RevoWorkbookConverter() == m_pWorkbookConverter.get())
        SetRevoWorkbookConverter(nullptr);
    // Expects nested lifetimes: with A made before B, destroying B makes A current again.
    g_current = m_pPrevious;
}

CRevoApp* CRevoApp::Current()
{
    return g_current;
}

CRevoDoc* CRevoApp::OpenDocumentFile(const QString& path)
{
    if (m_pDocument) {
        // The open document reads into a fresh project and keeps its own on failure.
        if (path.isNull()) {
            DestroyDocument();
            RefreshTitle();
        } else {
            // The document object itself stays, so pointers to it and its automation object remain
            // valid across this open.
            const bool read = m_pDocument->OnOpenDocument(path);
            RefreshTitle();
            return read ? m_pDocument.get() : nullptr;
        }
    }
    // Held locally until the open succeeds; on failure it is deleted here and never becomes the
    // open document.
    auto doc = std::make_unique<CRevoDoc>(this);
    const bool ok = path.isNull() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!ok)
        return nullptr;
    m_pDocument = std::move(doc);
    // Runs after m_pDocument is set, so the factory can already reach the document through the
    // application.
    if (g_documentAutoFactory)
        m_pDocumentAuto = g_documentAutoFactory(*m_pDocument);
    // Whoever opened it (a menu or a script), the main window names it.
    RefreshTitle();
    return m_pDocument.get();
}

// Unlike OpenDocumentFile with a document open, success always gives a new document object and a
// new automation object.
CRevoDoc* CRevoApp::ReopenDocumentFile(const QString& path)
{
    if (!m_pDocument || path.isNull())
        return OpenDocumentFile(path);
    // Read before the open document closes: a file that cannot be read leaves it as it was.
    auto fresh = std::make_unique<CRevoProject>();
    CZoStdDataList keyed;
    if (!m_pDocument->ReadForOpen(path, *fresh, keyed))
        return nullptr;
    // The last way to fail lies above, so from here the old document can be given up.
    CloseAllDocuments();
    auto doc = std::make_unique<CRevoDoc>(this);
    doc->AdoptRead(path, std::move(fresh), std::move(keyed));
    m_pDocument = std::move(doc);
    if (g_documentAutoFactory)
        m_pDocumentAuto = g_documentAutoFactory(*m_pDocument);
    RefreshTitle();
    return m_pDocument.get();
}

void CRevoApp::CloseAllDocuments()
{
    if (m_pDocument)
        m_pDocument->OnCloseDocument();
    DestroyDocument();
    RefreshTitle();
}

void CRevoApp::DestroyDocument()
{
    if (!m_pDocument && !m_pDocumentAuto)
        return;
    // No one finds it any more from now on; whoever is on the stack under a run (a dialog of one
    // of its members, File > Close reached inside it) still may use it until the main loop.
    m_closed.push_back({std::move(m_pDocument), std::move(m_pDocumentAuto)});
    // The idle call may come after this object is gone; m_life expires with it, and the weak
    // pointer then keeps the call from touching it.
    CZoModalLoop::WhenIdle([this, life = std::weak_ptr<int>(m_life)] {
        if (life.lock())
            DeleteClosedDocuments();
    });
}

void CRevoApp::DeleteClosedDocuments()
{
    // The list is emptied before anything is deleted, so a nested or later call finds only entries
    // added since.
    for (ClosedDocument& closed : std::exchange(m_closed, {})) {
        closed.automation.reset();
        closed.document.reset();
    }
}

CRevoProject* CRevoApp::GetActiveProject() const
{
    return m_pDocument ? &m_pDocument->GetProject() : nullptr;
}

CHSEAOptions* CRevoApp::GetActiveOptions() const
{
    return m_pDocument ? &m_pDocument->GetProject().GetOptions() : nullptr;
}

int CRevoApp::GetModelProjectCount() const
{
    return m_pDocument ? m_pDocument->GetProject().GetModelProjectCount() : 0;
}

CHSEAProject* CRevoApp::GetModelProject(int i) const
{
    // -1: the model project selected in the project window.
    if (i == -1)
        i = GetSelectedModelIndex();
    // Tested after the lookup, so a lookup that yields a negative index also gives null.
    return m_pDocument && i >= 0 ? m_pDocument->GetProject().GetModelProject(i) : nullptr;
}

bool CRevoApp::CreateProgressMemory(qint64 pid)
{
    return m_progressMemory.Create(pid);
}

void CRevoApp::CloseProgressMemory()
{
    m_progressMemory.CloseHandle();
}

QByteArray CRevoApp::ReadProgressText() const
{
    return m_progressMemory.ReadText();
}

void CRevoApp::WriteProgressText(const QByteArray& text)
{
    m_progressMemory.WriteText(text);
}

void CRevoApp::SetAppProxy(IRevoAppObject* proxy, bool madeAtStart)
{
    m_pAppProxy = proxy;
    // This flag also answers IsInteractive; a null proxy clears it.
    m_bAppProxyMade = proxy && madeAtStart;
}

void CRevoApp::ReleaseAppProxy()
{
    if (!m_pAppProxy)
        return;
    // The members are cleared before the detach, so a call that comes back here during it returns
    // at once.
    IRevoAppObject* proxy = m_pAppProxy;
    m_pAppProxy = nullptr;
    m_bAppProxyMade = false;
    proxy->DetachFromApp();
}

QByteArray GetSharedProgressText()
{
    CRevoApp* app = CRevoApp::Current();
    return app ? app->ReadProgressText() : QByteArray();
}

void SetSharedProgressText(const QByteArray& text)
{
    if (CRevoApp* app = CRevoApp::Current())
        app->WriteProgressText(text);
}
