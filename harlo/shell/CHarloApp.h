// The design program's application object without its windows: the seventeen document templates
// (the project window and the result windows), the one project document, the automation object
// of an interactive start, the sibling applications it keeps for its lifetime, the recent-file
// list, the routing operations that open a result window or bring an open one up to date, and
// the host of the project document's operations (the project manager and the model program's
// manager for the model data, the dialogs of the windows). The windows attach through
// IHarloMainWindow, IHarloDialogs and the templates' frame factories; without them (the
// automation server) every member that needs a window gives its "no window" answer.
#pragma once

#include "shell/CHarloResultDoc.h"

#include "framework/CZoDocTemplate.h"
#include "framework/CZoMSDIWinApp.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class CAppProxy;
class CBexWrapper;
class CFennicWrapper;
class CHarloDoc;
class CHarloDocument;
class CHarloSystem;
class CHSEASysWrapper;
class CQuillWrapper;
class CRevoWrapper;
class IHarloDialogs;
class IHarloDocHost;
class IHarloView;

/// The main window as the application sees it.
class IHarloMainWindow {
public:
    virtual ~IHarloMainWindow() = default;
    virtual bool IsVisible() const = 0;
    /// Shows the hidden window (normally the first time, restored later), on top.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    /// The window's native handle, 0 when it has none.
    virtual qint64 Handle() const = 0;
    /// Message 0x2400: the project changed; `kind` is the band-range kind (0 none, 1
    /// structural, 2 acoustic) of the window that became active.
    virtual void OnProjectChanged(int kind) = 0;
    /// Places `frame` over the whole MDI area, first in z-order, shown.
    virtual void FillClientArea(IZoFrame* frame) = 0;
    /// The title after the document changed.
    virtual void RefreshTitle() = 0;
    /// The handle held as the MDI-client window: the frame's own until a client writes one
    /// (ClientHWnd); the exit notice goes to it.
    virtual qint64 GetClientHandle() const = 0;
    virtual void SetClientHandle(qint64 handle) = 0;
    /// Closes the window, which ends the program.
    virtual void Close() = 0;
};

class CHarloApp : public CZoMSDIWinApp {
public:
    /// Template resource ids (their keys).
    enum TemplateId : int {
        kProjectTemplate = 101,
        kSummaryAc = 111,
        kSummarySt = 122,
        kSheetAc = 112,
        kSheetSt = 124,
        kEtlGraph = 113,
        kPartPerformance = 114,
        kL6IlAlphaGraph = 117,
        kL6ThicknessGraph = 118,
        kTdistMap = 116,
        kFlatSample = 119,
        kFlatSampleIlAlphaGraph = 120,
        kL6PartsInfo = 121,
        kPowerContributions = 123,
        kStiffnessRatio = 126,
    };
    /// Registry key of the program's profile ("Vornhal Works") and its program name.
    static inline const QString kRegistryKey = QStringLiteral("Vornhal Works");
    static inline const QString kAppName = QStringLiteral("Harlo");
    /// The recent-file list keeps this many names.
    static constexpr int kRecentFileCount = 4;

    /// Makes a result document of one template.
    using ResultDocumentFactory = std::function<std::unique_ptr<CHarloResultDoc>()>;

    CHarloApp();
    /// Closes every document first (they call back into the application while closing).
    ~CHarloApp() override;
    CHarloApp(const CHarloApp&) = delete;
    CHarloApp& operator=(const CHarloApp&) = delete;

    /// The program's application object; null before one is made or after it is gone.
    static CHarloApp* Current();

    // --- start-up ----------------------------------------------------------------------------------
    /// The document and frame makers of template `id`, installed by the windows before
    /// RegisterTemplates. A result template without a document maker opens nothing.
    void SetFrameFactory(int id, CZoDocTemplate::FrameFactory factory);
    void SetResultDocumentFactory(int id, ResultDocumentFactory factory);
    /// Registers the seventeen templates in their order; 101 is the main template.
    void RegisterTemplates();
    /// True when template `id` can make its window's document.
    bool HasWindowKind(int id) const;
    /// The template's resource string ("window title\ndocument name\n...").
    static QString TemplateString(int id);

    // --- the project document ------------------------------------------------------------------------
    /// The open project document, null when none.
    CHarloDocument* GetProjectDocument() const;
    CHarloDoc* GetHarloDoc() const;
    /// The project document's views (the project windows) get `hint` from `sender`.
    void UpdateProjectViews(IHarloView* sender, int hint);
    /// Closes every open document of every template without asking.
    void CloseAllDocuments();
    bool CloseMainDocument() override;

    // --- recent files --------------------------------------------------------------------------------
    /// Empties `list` and appends every non-empty recent file name, newest first.
    void GetRecentFiles(QStringList& list) const;
    QStringList GetRecentFiles() const;
    /// Puts `path` first (dropping an older entry of it and the oldest beyond four).
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(const QString& path);
    /// Opens recent file `index` (commands 57616 and on); a file that cannot be opened leaves
    /// the list.
    void OpenRecentFile(int index);

    // --- windows and dialogs ---------------------------------------------------------------------------
    IHarloMainWindow* GetMainWindow() const { return m_pMainWindow; }
    void SetMainWindow(IHarloMainWindow* window) { m_pMainWindow = window; }
    IHarloDialogs* GetDialogs() const { return m_pDialogs; }
    void SetDialogs(IHarloDialogs* dialogs) { m_pDialogs = dialogs; }
    /// EHarloDialog bits of the dialogs the program has.
    unsigned AvailableDialogs() const;

    // --- automation ------------------------------------------------------------------------------------
    CAppProxy* GetAppProxy() const { return m_pAppProxy; }
    /// `started`: the object was made and registered by this start (interactive).
    void SetAppProxy(CAppProxy* proxy, bool started);
    bool IsAutomationStarted() const { return m_bAutomationStarted; }
    /// Leaves the running-object table and lets the start's automation object go; without one,
    /// posts the exit notice (16) and hides the program when it was posted.
    void EndAutomation();

    // --- sibling applications ---------------------------------------------------------------------------
    /// The post-processor, connected and shown or hidden; with a project file, that project
    /// open. Throws CHarloUserException after message 2199 or 2189.
    CQuillWrapper& GetQuillWrapper(const QString& projectFile, bool show);
    void QuitQuill();
    /// The Fennic sibling, connected, shown, told this program's window; with a project file,
    /// that project open. Throws CHarloUserException after message 2131, or passes an
    /// automation error on after "Fennic cannot be started.".
    CFennicWrapper& GetFennicWrapper(const QString& projectFile);
    void QuitFennic();
    /// The connected Fennic sibling's process id, 0 when not connected.
    long GetFennicProcessId() const;
    /// A sibling's exit notice: code 16 quits the Fennic sibling.
    void OnSiblingExit(int code);
    /// Reads the version of every installed sibling (each started as this program's own child
    /// and let go at once) and warns of one older than its minimum. Siblings that are not
    /// installed are skipped. Returns the warnings shown.
    QStringList CheckSiblingVersions();

    // --- routing ---------------------------------------------------------------------------------------
    /// Template 122 for kind 1, else 111: brings an open summary up (no refresh) or opens one.
    CHarloResultDoc* OpenSummary(int kind);
    /// Template 124 for kind 1, else 112: closes an open sheet, then opens one for the SYSTEM.
    CHarloResultDoc* OpenSheetWindow(const QString& systemName, const CZoArray<int>& models, int kind);
    /// `systemName` (of `kind`) names the SYSTEM whose ETLs the curves are: the window closes once
    /// none of its models has it.
    CHarloResultDoc* OpenEtlGraph(const CZoArray<int>& models, const std::vector<CMElement*>& functions,
                                  const QStringList& names, const QString& title, const QString& subtitle,
                                  const QString& systemName = QString(), int kind = 2);
    /// The SYSTEM's TL/IL/absorption element; an open document bound to it is returned as it is.
    CHarloResultDoc* OpenPartPerformance(CHarloSystem* system);
    CHarloResultDoc* OpenL6IlAlphaGraph(CMElement* first, double firstValue, CMElement* second, double secondValue,
                                        double selection);
    CHarloResultDoc* OpenL6ThicknessGraph(CMElement* first, double firstValue, CMElement* second,
                                          double secondValue, double selection);
    CHarloResultDoc* OpenL6PartsInfo(CMElement* first, double firstValue, CMElement* second, double secondValue,
                                     double selection);
    CHarloResultDoc* OpenFlatSampleIlAlphaGraph(CMElement* first, double firstValue, CMElement* second,
                                                double secondValue, double selection);
    /// The values: model of slot 0, (SYSTEM), model of slot 1, (SYSTEM), part index; the two
    /// models are held in the route data's models, followed where Set As Default moves them.
    CHarloResultDoc* OpenTdistMap(const std::vector<double>& fiveValues);
    /// `value` is the position of the flat sample's model, held in the route data's models.
    CHarloResultDoc* OpenFlatSample(CMElement* element, double value);
    CHarloResultDoc* OpenPowerContributions(const CZoArray<int>& models, const std::vector<CMElement*>& cases,
                                            const QString& title, const QString& subtitle);
    CHarloResultDoc* OpenStiffnessRatio(const std::vector<CMElement*>& functions, const QString& funcName);

    CZoDocTemplate* FindDocTemplate(int id) const { return FindTemplateById(id); }
    /// The template's first open document; null when none or no template.
    CZoDocument* GetTemplateDocument(int id) const;
    /// Fills the MDI area with the document's first frame, on top; false without a frame.
    bool ActivateDocumentFrame(CZoDocument* doc);
    /// Hint 0x2400 to the views of every open document (after CloseLostDocuments).
    void UpdateAllDocuments();
    /// Closes the result windows whose values came from an element that is gone.
    void CloseLostDocuments();
    void CloseTemplateDocuments(int id);
    /// Closes every result window (all documents of templates other than the project's).
    void CloseResultWindows();

    /// The host of the project document's operations.
    IHarloDocHost& DocHost() { return *m_pDocHost; }

protected:
    QString AskOpenFileName() override;

private:
    /// The routing's "create": a new document of the template, titled, with `store` run on it,
    /// a frame made and shown, its views refreshed. Null when no document or frame can be made.
    CHarloResultDoc* CreateResultDocument(int id, const QString& title,
                                          const std::function<void(CHarloResultDoc&)>& store);
    /// The routing's "refresh": hint 0x2400 to the document's views.
    static void Refresh(CZoDocument* doc);
    /// The first open document of the template bound to `element`.
    CHarloResultDoc* FindBoundDocument(int id, const CMElement* element) const;
    /// The four-element form of the L6 and flat-sample windows.
    CHarloResultDoc* OpenElementPairWindow(int id, CMElement* first, double firstValue, CMElement* second,
                                           double secondValue, double selection, bool updateCaseNames);
    void CloseDocumentsOf(CZoDocTemplate* t);

    std::unique_ptr<IHarloDocHost> m_pDocHost;
    IHarloMainWindow* m_pMainWindow = nullptr;
    IHarloDialogs* m_pDialogs = nullptr;
    CAppProxy* m_pAppProxy = nullptr;
    bool m_bAutomationStarted = false;
    std::map<int, CZoDocTemplate::FrameFactory> m_frameFactories;
    std::map<int, ResultDocumentFactory> m_documentFactories;
    // The siblings, made in this order and destroyed in reverse: Fennic, post-processor, then
    // the five the version check reads.
    std::unique_ptr<CFennicWrapper> m_pFennic;
    std::unique_ptr<CQuillWrapper> m_pQuill;
    std::unique_ptr<CFennicWrapper> m_pCheckFennic;
    std::unique_ptr<CRevoWrapper> m_pCheckRevo;
    std::unique_ptr<CHSEASysWrapper> m_pCheckCorvel;
    std::unique_ptr<CQuillWrapper> m_pCheckQuill;
    std::unique_ptr<CBexWrapper> m_pCheckBex;
    CHarloApp* m_pPrevious;
};
