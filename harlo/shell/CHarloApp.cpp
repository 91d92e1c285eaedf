/*
 * Holds the application together: the project document, the result windows and the connections to
 * the sibling programs. Frame and document factories are to be set before RegisterTemplates, which
 * turns the table below into document templates. The Open methods put their data into a result
 * document's route data, reusing or replacing an open window or going through CreateResultDocument
 * for a new one. Refresh brings a document in line with the current project and leaves the closing
 * of windows with nothing to show to the event loop. Siblings are started on demand, and the
 * caller gets an exception when one cannot be used.
 */
#include "shell/CHarloApp.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloCommandRules.h"
#include "shell/CHarloDocHost.h"
#include "shell/CHarloDocument.h"
#include "shell/HarloAppStringIds.h"
#include "shell/IHarloDialogs.h"
#include "shell/IHarloView.h"

#include "automation/CRevoWrapper.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CBexWrapper.h"
#include "framework/CFennicWrapper.h"
#include "framework/CHSEASysWrapper.h"
#include "framework/CQuillWrapper.h"
#include "framework/CVerRes.h"
#include "framework/IZoFrame.h"

#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "settings/CSettingsStore.h"
#include "framework/CZoModalLoop.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {

// The application constructed last. The constructor swaps itself in and keeps the former one in
// m_pPrevious, which the destructor puts back.
std::atomic<CHarloApp*> s_current{nullptr};

const QString kRecentFileKey = QStringLiteral("Software\\Vornhal Works\\Harlo\\Recent File List");

QString RecentValueName(int i)
{
    // Value names count from one: index 0 is stored as "File1".
    return QStringLiteral("File%1").arg(i + 1);
}

/// The templates in their order of registration, with the class of template each is.
struct TemplateEntry {
    int id;
    bool msdi; ///< a window kind with one document per window (CMSDITemplate)
    const char* viewClass;
    // Parts separated by line feeds, the window title first. Templates that share a view class,
    // such as the two summaries, differ in their id and their later parts.
    const char* resource;
};

const TemplateEntry kTemplates[] = {
    {CHarloApp::kProjectTemplate, false, "CHarloView",
     "Harlo Tool II\nHarlo\nHarlo\nHarlo Files (*.hlo)\n.hlo\nHarlo.Document\nHarlo Document"},
    {CHarloApp::kSummaryAc, false, "CSummaryView", "Summary Controller (Acoustic ETL)\nSummaryViewAc"},
    {CHarloApp::kSummarySt, false, "CSummaryView", "Summary Controller (Structural ETL)\nSummaryViewSt"},
    {CHarloApp::kSheetAc, false, "CHarloSheetViewAc", "Harlo Sheet (Acoustics)\nHarloSheetViewAc"},
    {CHarloApp::kSheetSt, false, "CHarloSheetViewSt", "Harlo Sheet (Structure)\nHarloSheetViewSt"},
    {CHarloApp::kEtlGraph, false, "CEtlGraphView", "ETL Graph\nETLGraphView"},
    {CHarloApp::kPartPerformance, true, "CMirelTreeView", "TL/IL/Alpha System Performance\nMirelView"},
    {CHarloApp::kL6IlAlphaGraph, true, "CL6IlGraphView", "L6 IL/Alpha Graph\nL6IlAcGraphView"},
    {CHarloApp::kL6ThicknessGraph, true, "CL6TDistGraphView", "L6 Distribution Graph of Thickness\nL6TDGraphView"},
    {CHarloApp::kTdistMap, false, "CTdistMapView", "Tdist Map View\nTdistMapView"},
    {CHarloApp::kFlatSample, true, "CMakeFlatSampleView", "Flat Sample Specifications\nFlatSampleView"},
    {CHarloApp::kFlatSampleIlAlphaGraph, true, "CL6IlGraphView", "Flat Sample Specifications\nFSIlAcGraphView"},
    {CHarloApp::kL6PartsInfo, true, "CL6PartsInfoView", "L6 Parts Informations\nL6PartsInfoView"},
    {CHarloApp::kPowerContributions, true, "CPcOverviewView", "Power Contributions\nPcGraphView"},
    {CHarloApp::kStiffnessRatio, true, "CFemDpRatioTableView", "Ratio of Equivalent Stiffness of Panels\nFemDpRatioView"},
};

/// The sibling applications the start-up check reads, with the oldest version each must have.
/// Only the build numbers are compared; they grow with every release.
struct SiblingMinimum {
    // Compared with the wrappers' kClassName in CheckSiblingVersions, so an entry without a
    // matching branch there is not asked for its version.
    const char* className;
    const char* name;
    const char* minimum;
};
// A minimum of build(0) sets no real limit; an entry that has it serves as a place to raise the
// limit.
const SiblingMinimum kSiblingMinimums[] = {
    {"Fennic.Application", "Fennic", "1.0.0 build(0)"},
    {"Revo.Application", "Revo", "2.10.3 build(20000)"},
    {"Corvel.Application", "Corvel", "2.21.14 build(15860)"},
    {"Quill2.Application", "Quill", "2.0.0 build(0)"},
    {"Bex2.Application", "Bex", "2.0.0 build(0)"},
};

} // namespace

// The siblings in use and the version check have separate wrappers. CheckSiblingVersions quits
// what it connects to, and through its own wrappers that does not touch the connection
// GetFennicWrapper or GetQuillWrapper hands out.
CHarloApp::CHarloApp()
    : CZoMSDIWinApp(true)
    , m_pDocHost(std::make_unique<CHarloDocHost>(*this))
    , m_pFennic(std::make_unique<CFennicWrapper>())
    , m_pQuill(std::make_unique<CQuillWrapper>())
    , m_pCheckFennic(std::make_unique<CFennicWrapper>())
    , m_pCheckRevo(std::make_unique<CRevoWrapper>())
    , m_pCheckCorvel(std::make_unique<CHSEASysWrapper>())
    , m_pCheckQuill(std::make_unique<CQuillWrapper>())
    , m_pCheckBex(std::make_unique<CBexWrapper>())
    , m_pPrevious(s_current.exchange(this))
{
    SetRegistryKey(kRegistryKey);
    SetAppName(kAppName);
}

CHarloApp::~CHarloApp()
{
    // The documents call back into the application while they close: they go first.
    CloseAllDocuments();
    if (m_bAutomationStarted)
        EndAutomation();
    // EndAutomation has cleared the pointer if it ran, so this concerns a proxy set without
    // automation having started. It is told to let go of the application, as it would otherwise
    // point at a destroyed object.
    if (m_pAppProxy)
        m_pAppProxy->SetApp(nullptr);
    m_pAppProxy = nullptr;
    QuitFennic();
    m_pCheckBex.reset();
    m_pCheckQuill.reset();
    m_pCheckCorvel.reset();
    m_pCheckRevo.reset();
    m_pCheckFennic.reset();
    m_pQuill.reset();
    m_pFennic.reset();
    CHarloApp* self = this;
    // Puts the former application back only if this one is still the current one; an application
    // constructed later keeps its place.
    s_current.compare_exchange_strong(self, m_pPrevious);
}

CHarloApp* CHarloApp::Current()
{
    return s_current.load();
}

// --- templates ---------------------------------------------------------------------------------------

QString CHarloApp::TemplateString(int id)
{
    for (const TemplateEntry& t : kTemplates) {
        if (t.id == id)
            return QString::fromLatin1(t.resource);
    }
    return {};
}

// RegisterTemplates copies the factory into the template, so one set after registration does not
// reach the frames.
void CHarloApp::SetFrameFactory(int id, CZoDocTemplate::FrameFactory factory)
{
    m_frameFactories[id] = std::move(factory);
}

void CHarloApp::SetResultDocumentFactory(int id, ResultDocumentFactory factory)
{
    // CreateResultDocument looks here at each call, while the template keeps the copy it got at
    // registration.
    m_documentFactories[id] = std::move(factory);
}

bool CHarloApp::HasWindowKind(int id) const
{
    // The project kind needs no factory from outside, since RegisterTemplates makes its document
    // itself.
    if (id == kProjectTemplate)
        return true;
    const auto it = m_documentFactories.find(id);
    // An entry may hold an empty function, which counts as no window kind.
    return it != m_documentFactories.end() && it->second;
}

void CHarloApp::RegisterTemplates()
{
    // Registration happens once; a second call would add each template twice.
    if (GetTemplateCount() > 0)
        return;
    for (const TemplateEntry& e : kTemplates) {
        // Stays empty for a kind without a document factory. Such a kind still gets its template,
        // and CreateResultDocument then returns null for it.
        CZoDocTemplate::DocumentFactory makeDocument;
        if (e.id == kProjectTemplate) {
            makeDocument = [this] { return std::unique_ptr<CZoDocument>(std::make_unique<CHarloDocument>(*this)); };
        } else if (HasWindowKind(e.id)) {
            // Captured by value, so the template's function does not depend on the map entry
            // afterwards.
            ResultDocumentFactory make = m_documentFactories[e.id];
            makeDocument = [make] { return std::unique_ptr<CZoDocument>(make()); };
        }
        const auto frame = m_frameFactories.find(e.id);
        CZoDocTemplate::FrameFactory makeFrame = frame == m_frameFactories.end() ? nullptr : frame->second;
        std::unique_ptr<CZoDocTemplate> t;
        if (e.msdi)
            t = std::make_unique<CMSDITemplate>(e.id, QString::fromLatin1(e.viewClass), makeDocument, makeFrame);
        else
            t = std::make_unique<CZoMultiDocTemplate>(e.id, QString::fromLatin1(e.viewClass), makeDocument, makeFrame);
        t->SetResourceString(QString::fromLatin1(e.resource));
        AddDocTemplate(std::move(t));
    }
}

// --- the project document ------------------------------------------------------------------------------

CHarloDocument* CHarloApp::GetProjectDocument() const
{
    // Null when there is no main document or it is of another class, which is why callers test the
    // result.
    return dynamic_cast<CHarloDocument*>(GetMainDocument());
}

CHarloDoc* CHarloApp::GetHarloDoc() const
{
    CHarloDocument* doc = GetProjectDocument();
    return doc ? &doc->Doc() : nullptr;
}

void CHarloApp::UpdateProjectViews(IHarloView* sender, int hint)
{
    if (CHarloDocument* doc = GetProjectDocument())
        doc->UpdateAllViews(sender, hint);
}

// Asks about unsaved changes first; when that is refused nothing is closed and the caller has to
// give up what it was about to do. OpenRecentFile relies on this.
bool CHarloApp::CloseMainDocument()
{
    if (!SaveAllModified())
        return false;
    if (CZoDocTemplate* main = GetMainTemplate()) {
        if (CHarloDocument* doc = GetProjectDocument()) {
            // The document's own closing work comes first, as the template's CloseDocument ends
            // the document.
            doc->OnCloseDocument();
            main->CloseDocument(doc);
        }
        main->ResetUntitledCount();
    }
    return true;
}

// Closes everything without asking about changes; a caller that must not lose any has to ask
// before. The project document does its closing work while the result documents are still there.
void CHarloApp::CloseAllDocuments()
{
    if (CHarloDocument* doc = GetProjectDocument())
        doc->OnCloseDocument();
    for (int i = 0; i < GetTemplateCount(); ++i)
        GetTemplate(i)->CloseAllDocuments();
    if (GetMainTemplate())
        GetMainTemplate()->ResetUntitledCount();
}

QString CHarloApp::AskOpenFileName()
{
    // Without dialogs the answer is an empty path.
    return m_pDialogs ? m_pDialogs->AskOpenPath() : QString();
}

// --- recent files ----------------------------------------------------------------------------------------

void CHarloApp::GetRecentFiles(QStringList& list) const
{
    list.clear();
    const CSettingsStore store(kRecentFileKey);
    // Empty values are skipped, so the list has no gaps. With File1 and File3 stored, index 1
    // means File3; OpenRecentFile uses the same closed-up numbering.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString name = store.ReadString(RecentValueName(i));
        if (!name.isEmpty())
            list << name;
    }
}

QStringList CHarloApp::GetRecentFiles() const
{
    QStringList list;
    GetRecentFiles(list);
    return list;
}

namespace {
void WriteRecentFiles(const QStringList& names)
{
    CSettingsStore store(kRecentFileKey);
    // Runs over all places, not just the names given: when the list has become shorter, the values
    // behind its end are removed and old names do not come back.
    for (int i = 0; i < CHarloApp::kRecentFileCount; ++i) {
        if (i < names.size())
            store.WriteString(RecentValueName(i), names[i]);
        else
            store.Remove(RecentValueName(i));
    }
}
} // namespace

void CHarloApp::AddToRecentFileList(const QString& path)
{
    if (path.isEmpty())
        return;
    // The absolute path makes different relative spellings of one file the same entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList names = GetRecentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice: A,
    // B, C with C opened becomes C, A, B. The cut to kRecentFileCount then drops the oldest.
    names.removeAll(full);
    names.prepend(full);
    WriteRecentFiles(names.mid(0, kRecentFileCount));
}

void CHarloApp::RemoveFromRecentFileList(const QString& path)
{
    QStringList names = GetRecentFiles();
    // The path has to match the stored text exactly, and the settings are written only when
    // something was removed.
    if (names.removeAll(path) > 0)
        WriteRecentFiles(names);
}

void CHarloApp::OpenRecentFile(int index)
{
    const QStringList names = GetRecentFiles();
    // Tested before anything is closed, so a wrong index leaves the open project alone.
    if (index < 0 || index >= names.size())
        return;
    // A copy of the name, taken before the list can change through opening or removing.
    const QString path = names[index];
    if (!CloseMainDocument())
        return;
    // The file's own reader has said why it failed; a file that is gone leaves the list.
    if (!GetMainTemplate()->OpenDocumentFile(path, GetShowFlag()) && !QFileInfo::exists(path))
        RemoveFromRecentFileList(path);
    // Also done after a failed opening, because the former project has been closed by then.
    if (m_pMainWindow)
        m_pMainWindow->RefreshTitle();
}

// --- windows and dialogs ----------------------------------------------------------------------------------

unsigned CHarloApp::AvailableDialogs() const
{
    return m_pDialogs ? m_pDialogs->Available() : 0u;
}

// --- automation ---------------------------------------------------------------------------------------------

void CHarloApp::SetAppProxy(CAppProxy* proxy, bool started)
{
    m_pAppProxy = proxy;
    // Automation counts as started only with a proxy, whatever the caller passes.
    m_bAutomationStarted = proxy && started;
}

// With a proxy, automation ends by revoking it and cutting its tie to the application. Without
// one, an exit notice is posted, and the main window is hidden only if that worked.
void CHarloApp::EndAutomation()
{
    if (m_pAppProxy) {
        RevokeAppProxy(m_pAppProxy);
        m_pAppProxy->SetApp(nullptr);
        m_pAppProxy = nullptr;
        return;
    }
    if (PostExitNotice(16) && m_pMainWindow)
        m_pMainWindow->HideWindow();
}

// --- sibling applications -------------------------------------------------------------------------------------

CQuillWrapper& CHarloApp::GetQuillWrapper(const QString& projectFile, bool show)
{
    // Connects on first use and keeps the connection for later calls. Failures to connect or to
    // open the project show a message and throw CHarloUserException, so a returned wrapper is
    // connected and, if a file was named, has that project open.
    bool connected = m_pQuill->HasApplication();
    if (!connected) {
        // Both automation exceptions are turned into a plain false, so that a refusal and an
        // exception end in the same message.
        try {
            connected = m_pQuill->Connect();
        } catch (const COleException&) {
            connected = false;
        } catch (const COleDispatchException&) {
            connected = false;
        }
    }
    if (!connected) {
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgQuillNotStarted));
        throw CHarloUserException();
    }
    // Applied at each call, so the last caller's wish about visibility holds, also for a sibling
    // already running.
    m_pQuill->SetVisible(show);
    if (projectFile.isEmpty())
        return *m_pQuill;
    // A project that is already open is not loaded again. The paths are compared as text, so
    // another spelling of the same file is opened anew.
    if (m_pQuill->HasProject() && m_pQuill->GetProjectPath() == projectFile)
        return *m_pQuill;
    OpenImportMessageDlg()->SetMessage(QFileInfo(projectFile).fileName());
    bool opened = false;
    try {
        opened = m_pQuill->OpenProjectFile(projectFile);
    } catch (const COleException&) {
        opened = false;
    } catch (const COleDispatchException&) {
        opened = false;
    }
    // The exceptions have been caught above, so this line is reached after success and failure
    // alike and the message does not stay on the screen.
    CloseImportMessageDlg();
    if (!opened) {
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgQuillProjectNotOpened, {projectFile}));
        throw CHarloUserException();
    }
    return *m_pQuill;
}

void CHarloApp::QuitQuill()
{
    if (m_pQuill)
        m_pQuill->Quit();
}

CFennicWrapper& CHarloApp::GetFennicWrapper(const QString& projectFile)
{
    // Differs from GetQuillWrapper in two ways: an automation exception is passed on after the
    // message, and a named project is opened at each call even if it was opened before.
    try {
        // Visibility and the client handle are set once per connection; they are not repeated
        // while the sibling stays connected.
        if (!m_pFennic->HasApplication()) {
            if (!m_pFennic->Connect()) {
                HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgFennicNotStarted));
                throw CHarloUserException();
            }
            m_pFennic->SetVisible(true);
            // Window handles mean nothing across processes here: the value tells the sibling
            // that this program wants its exit notice.
            m_pFennic->SetClientHWnd(m_pMainWindow ? (unsigned long)(m_pMainWindow->Handle()) : 0ul);
        }
        if (!projectFile.isEmpty()) {
            OpenImportMessageDlg()->SetMessage(GetPathTitle(projectFile));
            const bool opened = m_pFennic->OpenProjectFile(projectFile);
            if (!opened) {
                HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgFennicProjectNotOpened, {projectFile}));
                CloseImportMessageDlg();
                throw CHarloUserException();
            }
            CloseImportMessageDlg();
        }
    } catch (const COleException&) {
        // The exception may come from connecting, before the import message was opened, or from
        // opening the project; both end here.
        CloseImportMessageDlg();
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgFennicNotStarted));
        throw;
    } catch (const COleDispatchException&) {
        CloseImportMessageDlg();
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgFennicNotStarted));
        throw;
    }
    return *m_pFennic;
}

void CHarloApp::QuitFennic()
{
    if (m_pFennic)
        m_pFennic->Quit();
}

long CHarloApp::GetFennicProcessId() const
{
    if (!m_pFennic || !m_pFennic->HasApplication())
        return 0;
    // Asked of the sibling itself, so any failure of the call is turned into 0, the same answer as
    // for no connection.
    try {
        return m_pFennic->GetProcessID();
    } catch (...) {
        return 0; // a sibling that no longer answers has no process to speak of
    }
}

void CHarloApp::OnSiblingExit(int code)
{
    // The same value EndAutomation posts as its own exit notice; other codes are ignored.
    if (code == 16)
        QuitFennic();
}

// Connects to each installed sibling in turn, reads its version, ends it again and warns when it
// is too old. The warnings shown are also returned, so an empty list means there was nothing to
// report.
QStringList CHarloApp::CheckSiblingVersions()
{
    QStringList warnings;
    for (const SiblingMinimum& s : kSiblingMinimums) {
        const QString className = QString::fromLatin1(s.className);
        // Only what is installed is asked; a sibling that is not there is no cause for warning.
        if (!QFileInfo(CDispatch::ServerProgram(className)).isExecutable())
            continue;
        QString version;
        try {
            // The comma puts reading and quitting under one condition, in this order: the version
            // has to be read while the sibling is still connected.
            if (className == CFennicWrapper::kClassName && m_pCheckFennic->Connect())
                version = m_pCheckFennic->GetVersion(), m_pCheckFennic->Quit();
            else if (className == CRevoWrapper::kClassName && m_pCheckRevo->TryConnect())
                version = m_pCheckRevo->GetVersion(), m_pCheckRevo->Quit();
            else if (className == CHSEASysWrapper::kClassName && m_pCheckCorvel->Connect())
                version = m_pCheckCorvel->GetVersion(), m_pCheckCorvel->Quit();
            else if (className == CQuillWrapper::kClassName && m_pCheckQuill->Connect())
                version = m_pCheckQuill->GetVersion(), m_pCheckQuill->Quit();
            else if (className == CBexWrapper::kClassName && m_pCheckBex->Connect())
                version = m_pCheckBex->GetVersion(), m_pCheckBex->Quit();
        } catch (...) {
            continue; // a sibling that cannot be asked is not judged
        }
        // Empty when no branch matched, the connection was refused or the sibling gave no version;
        // none of these is a reason to warn.
        if (version.isEmpty())
            continue;
        const QString minimum = QString::fromLatin1(s.minimum);
        // The build number decides alone. With a minimum of 2.10.3 build(20000), a sibling
        // answering 2.11.0 build(19999) is reported and 2.9.0 build(20001) is not.
        if (ParseBuildNumber(version) < ParseBuildNumber(minimum)) {
            const QString text =
                HarloAppText(HarloAppStr::MsgSiblingTooOld, {QString::fromLatin1(s.name), version, minimum});
            HarloUser().ShowMessage(text);
            warnings << text;
        }
    }
    return warnings;
}

// --- routing ---------------------------------------------------------------------------------------------------

CZoDocument* CHarloApp::GetTemplateDocument(int id) const
{
    CZoDocTemplate* t = FindDocTemplate(id);
    // The first document only, which suits the kinds that keep a single window; kinds with a
    // window per element use FindBoundDocument.
    return t ? t->GetDocument(0) : nullptr;
}

bool CHarloApp::ActivateDocumentFrame(CZoDocument* doc)
{
    if (!doc || doc->GetFrames().empty())
        return false;
    // Just the first frame is brought forward. With a main window it fills the client area,
    // otherwise it is activated by itself.
    IZoFrame* frame = doc->GetFrames().front();
    if (m_pMainWindow)
        m_pMainWindow->FillClientArea(frame);
    else
        frame->Activate();
    return true;
}

namespace {

// The windows whose documents lost what they show are closed from the event loop, never under
// the caller (which may be a worker destroying an element).
void PostCloseLostDocuments()
{
    // The application is looked up when the call runs, not when it is posted, so one destroyed in
    // between is not used.
    CZoModalLoop::Post(nullptr, [] {
        if (CHarloApp* app = CHarloApp::Current())
            app->CloseLostDocuments();
    });
}

} // namespace

// Brings one document up to date: it follows the models, renews its contents, has its elements
// watched and then redraws its views. It closes nothing itself, so callers may loop over a
// template's documents by index and may go on using the pointer after the call.
void CHarloApp::Refresh(CZoDocument* doc)
{
    if (auto* result = dynamic_cast<CHarloResultDoc*>(doc)) {
        // Closed from the event loop (the notice's call) rather than under the caller.
        if (result->IsLost())
            return;
        // Has to come before Renew, so that the contents are rebuilt for the models as they now
        // are.
        result->FollowModels(GetCurrentHarloProject());
        // Nothing left to show: closed from the event loop, as a lost element's window.
        if (!result->Renew()) {
            PostCloseLostDocuments();
            return;
        }
        // An element's notice comes while it is being destroyed, maybe on a worker: the windows
        // are looked at from the event loop.
        for (const CMElementHandle& element : result->GetRouteData().elements)
            element.SetNotice([] { PostCloseLostDocuments(); });
    }
    // Outside the block above, because documents that are not result documents can have views to
    // redraw too.
    if (auto* views = dynamic_cast<CHarloViewDoc*>(doc))
        views->UpdateAllViews(nullptr, IHarloView::kHintRefresh);
}

void CHarloApp::CloseLostDocuments()
{
    for (int i = 0; i < GetTemplateCount(); ++i) {
        CZoDocTemplate* t = GetTemplate(i);
        // Collected first and closed afterwards, since closing takes documents out of the template
        // and would shift the positions this loop runs over.
        std::vector<CZoDocument*> lost;
        for (int d = 0; d < t->GetDocumentCount(); ++d)
            if (auto* doc = dynamic_cast<CHarloResultDoc*>(t->GetDocument(d));
                doc && doc->IsLost())
                lost.push_back(doc);
        for (CZoDocument* doc : lost)
            t->CloseDocument(doc);
    }
}

void CHarloApp::UpdateAllDocuments()
{
    // Lost documents go first, so that the refresh does not deal with windows about to close.
    CloseLostDocuments();
    for (int i = 0; i < GetTemplateCount(); ++i) {
        CZoDocTemplate* t = GetTemplate(i);
        for (int d = 0; d < t->GetDocumentCount(); ++d)
            Refresh(t->GetDocument(d));
    }
    // The modeless list of models to delete follows the models too (Set As Default swaps two).
    if (m_pDialogs)
        m_pDialogs->RefillDeleteModelsDialog();
}

void CHarloApp::CloseDocumentsOf(CZoDocTemplate* t)
{
    if (t)
        t->CloseAllDocuments();
}

void CHarloApp::CloseTemplateDocuments(int id)
{
    CloseDocumentsOf(FindDocTemplate(id));
}

void CHarloApp::CloseResultWindows()
{
    // The project's template is told apart by its document name, not by its pointer, so a template
    // sharing that name would stay open as well.
    const CZoDocTemplate* main = GetMainTemplate();
    const QString mainName = main ? main->GetDocString(CZoDocTemplate::docName) : QString();
    for (int i = 0; i < GetTemplateCount(); ++i) {
        CZoDocTemplate* t = GetTemplate(i);
        if (t->GetDocString(CZoDocTemplate::docName) != mainName)
            CloseDocumentsOf(t);
    }
}

// The way each new result window is made: create the document, store its data, hand it to the
// template, then give it a frame. Returns null when the kind is not available or there is nothing
// to show. The template owns the document, so the returned pointer is good only until the window
// closes.
CHarloResultDoc* CHarloApp::CreateResultDocument(int id, const QString& title,
                                                 const std::function<void(CHarloResultDoc&)>& store)
{
    CZoDocTemplate* t = FindDocTemplate(id);
    const auto make = m_documentFactories.find(id);
    if (!t || make == m_documentFactories.end() || !make->second)
        return nullptr;
    std::unique_ptr<CHarloResultDoc> created = make->second();
    if (!created)
        return nullptr;
    created->SetTitle(title.isEmpty() ? t->GetDocString(CZoDocTemplate::windowTitle) : title);
    // Runs before the views exist, so a view finds the data in place at its first update. It is
    // called within this method, which lets callers capture their arguments by reference.
    if (store)
        store(*created);
    // Tested before the template takes the document, so an empty one simply goes with `created`
    // and no window appears.
    if (created->HasNothingToShow())
        return nullptr;
    // Taken before the move, after which `created` is empty.
    CHarloResultDoc* doc = created.get();
    t->AddDocument(std::move(created));
    IZoFrame* frame = t->CreateNewFrame(*doc);
    if (!frame) {
        // The template owns the document by now, so it has to be closed there and not just
        // dropped.
        t->CloseDocument(doc);
        return nullptr;
    }
    t->InitialUpdateFrame(frame, true);
    // Sets the notices on the elements, so that the new window closes when an element it shows is
    // destroyed.
    Refresh(doc);
    return doc;
}

CHarloResultDoc* CHarloApp::FindBoundDocument(int id, const CMElement* element) const
{
    CZoDocTemplate* t = FindDocTemplate(id);
    for (int d = 0; t && d < t->GetDocumentCount(); ++d) {
        auto* doc = dynamic_cast<CHarloResultDoc*>(t->GetDocument(d));
        // Compares the element itself, not its name, so two elements of the same name have windows
        // of their own.
        if (doc && doc->GetBoundElement() == element)
            return doc;
    }
    return nullptr;
}

CHarloResultDoc* CHarloApp::OpenSummary(int kind)
{
    // Kind 1 is the structural summary; any other value opens the acoustic one.
    const int id = kind == 1 ? kSummarySt : kSummaryAc;
    if (auto* open = dynamic_cast<CHarloResultDoc*>(GetTemplateDocument(id))) {
        // An open summary is brought forward with the contents it has, not filled again.
        ActivateDocumentFrame(open);
        return open;
    }
    return CreateResultDocument(id, QString(), [kind](CHarloResultDoc& doc) { doc.RouteData().kind = kind; });
}

CHarloResultDoc* CHarloApp::OpenSheetWindow(const QString& systemName, const CZoArray<int>& models, int kind)
{
    // The two kinds are separate templates, so a new structural sheet leaves an open acoustic
    // sheet alone.
    const int id = kind == 1 ? kSheetSt : kSheetAc;
    // The sheet of another SYSTEM replaces the open one.
    CloseTemplateDocuments(id);
    return CreateResultDocument(id, QString(), [&](CHarloResultDoc& doc) {
        doc.RouteData().systemName = systemName;
        doc.RouteData().kind = kind;
        doc.RouteData().models = models;
    });
}

CHarloResultDoc* CHarloApp::OpenEtlGraph(const CZoArray<int>& models, const std::vector<CMElement*>& functions,
                                         const QStringList& names, const QString& title, const QString& subtitle,
                                         const QString& systemName, int kind)
{
    // One function fills the route data for a reused window and for a new one, so the two cannot
    // drift apart.
    const auto store = [&](CHarloResultDoc& doc) {
        CHarloRouteData& d = doc.RouteData();
        d.systemName = systemName;
        d.kind = kind;
        d.models = models;
        d.elements.assign(functions.begin(), functions.end());
        d.names = names;
        d.title = title;
        d.subtitle = subtitle;
    };
    if (auto* open = dynamic_cast<CHarloResultDoc*>(GetTemplateDocument(kEtlGraph))) {
        // Clearing comes first so that nothing of the former graph mixes with the new data;
        // Rebuild works on what has been stored, and Refresh then renews the notices and the
        // views.
        open->ClearData();
        store(*open);
        open->Rebuild();
        Refresh(open);
        return open;
    }
    return CreateResultDocument(kEtlGraph, QString(), [&](CHarloResultDoc& doc) {
        store(doc);
        // Done while storing, before CreateResultDocument asks whether there is anything to show.
        doc.Rebuild();
    });
}

CHarloResultDoc* CHarloApp::OpenPartPerformance(CHarloSystem* system)
{
    CMElement* element = system ? static_cast<CMElement*>(system->GetMirelData()) : nullptr;
    // Each element has its own window; one that is open for it is returned as it stands.
    if (CHarloResultDoc* open = FindBoundDocument(kPartPerformance, element))
        return open;
    const QString title = QStringLiteral("Part Performance [%1]").arg(system ? system->GetName() : QString());
    return CreateResultDocument(kPartPerformance, title,
                                [element](CHarloResultDoc& doc) { doc.RouteData().elements = {element}; });
}

// Shared by the windows that compare two elements. Each kind has one window, which takes the new
// pair if it is open already.
CHarloResultDoc* CHarloApp::OpenElementPairWindow(int id, CMElement* first, double firstValue, CMElement* second,
                                                  double secondValue, double selection, bool updateCaseNames)
{
    const auto store = [&](CHarloResultDoc& doc) {
        CHarloRouteData& d = doc.RouteData();
        // The list is made long enough for two but not shortened, so entries behind the pair stay.
        if (d.elements.size() < 2)
            d.elements.resize(2, nullptr);
        d.elements[0] = first;
        d.elements[1] = second;
        // The order is fixed: the value of the first element, that of the second, then the
        // selection.
        d.values = {firstValue, secondValue, selection};
        // Called once the pair is stored and before Rebuild, so the rebuilt contents can use what
        // it sets. Among the callers here, only the flat sample graph asks for it.
        if (updateCaseNames)
            doc.OnDataStored();
        doc.Rebuild();
    };
    if (auto* open = dynamic_cast<CHarloResultDoc*>(GetTemplateDocument(id))) {
        store(*open);
        Refresh(open);
        return open;
    }
    return CreateResultDocument(id, QString(), store);
}

CHarloResultDoc* CHarloApp::OpenL6IlAlphaGraph(CMElement* first, double firstValue, CMElement* second,
                                               double secondValue, double selection)
{
    return OpenElementPairWindow(kL6IlAlphaGraph, first, firstValue, second, secondValue, selection, false);
}

CHarloResultDoc* CHarloApp::OpenL6ThicknessGraph(CMElement* first, double firstValue, CMElement* second,
                                                 double secondValue, double selection)
{
    return OpenElementPairWindow(kL6ThicknessGraph, first, firstValue, second, secondValue, selection, false);
}

CHarloResultDoc* CHarloApp::OpenL6PartsInfo(CMElement* first, double firstValue, CMElement* second, double secondValue,
                                            double selection)
{
    return OpenElementPairWindow(kL6PartsInfo, first, firstValue, second, secondValue, selection, false);
}

CHarloResultDoc* CHarloApp::OpenFlatSampleIlAlphaGraph(CMElement* first, double firstValue, CMElement* second,
                                                       double secondValue, double selection)
{
    return OpenElementPairWindow(kFlatSampleIlAlphaGraph, first, firstValue, second, secondValue, selection, true);
}

CHarloResultDoc* CHarloApp::OpenTdistMap(const std::vector<double>& fiveValues)
{
    // The two models go to the route data, which holds them by guard; the values keep the rest.
    const auto store = [&](CHarloResultDoc& doc) {
        CHarloRouteData& d = doc.RouteData();
        d.values = fiveValues;
        // Exactly five values afterwards: a shorter list is filled with zeros, a longer one is
        // cut. Without this the slots below might not exist.
        d.values.resize(5, 0.0);
        d.models.RemoveAll();
        // Slots 0 and 2 hold the models. From 4, 0.5, 7, 0.2, 1 the models become 4 and 7 and the
        // values -1, 0.5, -1, 0.2, 1, so a model number is not kept in two places.
        for (int slot : {0, 2}) {
            d.models.Add(int(d.values[size_t(slot)]));
            d.values[size_t(slot)] = -1.0;
        }
        doc.Rebuild();
    };
    if (auto* open = dynamic_cast<CHarloResultDoc*>(GetTemplateDocument(kTdistMap))) {
        store(*open);
        Refresh(open);
        return open;
    }
    return CreateResultDocument(kTdistMap, QString(), store);
}

CHarloResultDoc* CHarloApp::OpenFlatSample(CMElement* element, double value)
{
    if (CHarloResultDoc* open = FindBoundDocument(kFlatSample, element))
        return open;
    QString tag, rest;
    // Just the part after the bracketed tag goes into the title; without an element it is empty.
    SplitBracketName(element ? element->GetName() : QString(), tag, rest);
    // The first part of the resource string is the window title, here "Flat Sample
    // Specifications", followed by the sample's name in brackets.
    const QString title = QStringLiteral("%1 [%2]")
                              .arg(TemplateString(kFlatSample).section(QLatin1Char('\n'), 0, 0), rest);
    return CreateResultDocument(kFlatSample, title, [&](CHarloResultDoc& doc) {
        doc.RouteData().elements = {element};
        // The model by guard (Set As Default moves it), not as the number it had.
        doc.RouteData().models.RemoveAll();
        doc.RouteData().models.Add(int(value));
    });
}

CHarloResultDoc* CHarloApp::OpenPowerContributions(const CZoArray<int>& models, const std::vector<CMElement*>& cases,
                                                   const QString& title, const QString& subtitle)
{
    // An open window is closed and made anew instead of being refilled, so nothing of its former
    // cases is carried over.
    CloseTemplateDocuments(kPowerContributions);
    return CreateResultDocument(kPowerContributions, QString(), [&](CHarloResultDoc& doc) {
        CHarloRouteData& d = doc.RouteData();
        d.models = models;
        d.elements.assign(cases.begin(), cases.end());
        d.title = title;
        d.subtitle = subtitle;
        doc.Rebuild();
    });
}

CHarloResultDoc* CHarloApp::OpenStiffnessRatio(const std::vector<CMElement*>& functions, const QString& funcName)
{
    const auto store = [&](CHarloResultDoc& doc) {
        CHarloRouteData& d = doc.RouteData();
        // The functions go in order; the list only grows, so later entries stay.
        if (d.elements.size() < functions.size())
            d.elements.resize(functions.size(), nullptr);
        // std::copy does not lengthen its target, so the resize has to come before it.
        std::copy(functions.begin(), functions.end(), d.elements.begin());
        d.funcName = funcName;
        doc.Rebuild();
    };
    if (auto* open = dynamic_cast<CHarloResultDoc*>(GetTemplateDocument(kStiffnessRatio))) {
        store(*open);
        Refresh(open);
        return open;
    }
    return CreateResultDocument(kStiffnessRatio, QString(), store);
}
