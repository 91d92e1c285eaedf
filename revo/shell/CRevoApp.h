// The model program's application object without its windows: the one open document (with the
// automation object that serves it), the shared progress memory that mirrors the main frame's
// progress for other processes, the progress operations themselves, and the automation
// application object made at an interactive start. The windows of the program attach through
// IRevoMainWindow; without them (the automation server started by a client) every member that
// needs the main window gives its "no window" answer.
#pragma once

#include "shell/CMainFrameProgress.h"
#include "shell/IRevoDocHost.h"

#include "ipc/CProgressMemory.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class C3DModelDoc2;
class CAutoObject;
class CHybridBuildModelServices;
class CHSEAOptions;
class CHSEAProject;
class CRevoDoc;
class CRevoWorkbookConverter;
class CRevoProject;
class IRevo3DFrame;

/// The main window as the application object sees it.
class IRevoMainWindow {
public:
    virtual ~IRevoMainWindow() = default;
    virtual bool IsVisible() const = 0;
    /// Shows the hidden window (normally the first time, restored later), on top.
    virtual void Show() = 0;
    /// Hides the application.
    virtual void Hide() = 0;
    /// The window's native handle, 0 when it has none.
    virtual qint64 Handle() const = 0;
    /// Moves the window into a corner of the desktop work area (1 to 4); false otherwise.
    virtual bool MoveToCorner(int corner) = 0;
    /// A modal file-open dialog; empty when cancelled.
    virtual QString AskOpenFilename(const QString& folder, const QString& filter, const QString& title) = 0;
    /// Closes the window, which ends the program.
    virtual void Close() = 0;

    // The child windows of the main window, as the document's automation reaches them. A main
    // window without child windows answers that it has none.
    /// Whether an active child window exists.
    virtual bool HasActiveChild() const { return false; }
    /// The active child window when it is a 3D model window, else null.
    virtual IRevo3DFrame* GetActive3DFrame() const { return nullptr; }
    /// Shows (non-zero) or hides the active child window; false when there is none.
    virtual bool ShowActiveChild(int /*show*/) { return false; }
    /// Copies the picture of the main window (`byFrame`) or, after `waitSteps` pauses of 10 ms
    /// that let the window draw, of the active child's 3D view to the clipboard; false when there
    /// is no active child.
    virtual bool CopyChildImage(bool /*byFrame*/, int /*waitSteps*/) { return false; }
    /// Opens (or brings up) the 3D model window of the selected model project; false when it has
    /// no geometry to show.
    virtual bool Open3DModelFrame() { return false; }
    /// The document of the open 3D model window (the result views paint its subsystems); null
    /// when none is open.
    virtual C3DModelDoc2* GetOpen3DModelDoc() const { return nullptr; }

    // The colour bar and the band viewers of its result.
    virtual bool HasColorBar() const { return false; }
    /// Shows (non-zero) or hides the colour bar and the band viewers of its result.
    virtual void ShowColorBar(int /*show*/) {}
    /// Places the colour bar, then the band viewers of its result, in a desktop corner (1 to 4);
    /// false as soon as one placement fails.
    virtual bool MoveColorBarToCorner(int /*corner*/) { return false; }
    /// The length of the band list of the viewer that feeds the colour bar; -1 when none is open.
    virtual int ColorBarBandCount() const { return -1; }
    /// Chooses a band in that viewer as a user would; false when there is none.
    virtual bool SelectColorBarBand(int /*band*/) { return false; }
    /// Clicks the trim-absorption view of the colour bar's power viewer; false when the bar or
    /// that viewer is not open.
    virtual bool ClickColorBarShowTrim() { return false; }
    /// Brings the colour bar on top, lets it draw for `waitSteps` pauses of 10 ms and copies its
    /// image to the clipboard; false when no bar is open or the copy failed.
    virtual bool CopyColorBarImage(int /*waitSteps*/) { return false; }
    /// Runs a menu command for a client's call as if a user chose it; false when its rule
    /// refuses it.
    virtual bool RunCommand(int /*id*/) { return false; }
};

/// The automation application object as the application sees it; the automation layer makes it.
class IRevoAppObject {
public:
    virtual ~IRevoAppObject() = default;
    /// Leaves the running-object table and stops acting on the application.
    virtual void DetachFromApp() = 0;
};

class CModifyModelServices;
class CRevoModifyCalculators;

class CRevoApp : public IRevoDocHost {
public:
    /// Installs the model library's hybrid-build services unless others are installed.
    CRevoApp();
    ~CRevoApp() override;
    CRevoApp(const CRevoApp&) = delete;
    CRevoApp& operator=(const CRevoApp&) = delete;

    /// The program's application object; null before one is made or after it is gone.
    static CRevoApp* Current();

    // --- the document --------------------------------------------------------------------------
    CRevoDoc* GetDocument() const { return m_pDocument.get(); }
    /// The document's automation object; null when no document is open or no automation layer
    /// is installed.
    CAutoObject* GetDocumentAutoObject() const { return m_pDocumentAuto.get(); }
    /// Makes the automation object of a newly opened document. The automation layer installs it
    /// when it loads, so the document's logic does not depend on the objects that serve it.
    using DocumentAutoFactory = std::unique_ptr<CAutoObject> (*)(CRevoDoc& doc);
    static void SetDocumentAutoFactory(DocumentAutoFactory factory);
    /// Opens `path` as the one document; with a null path makes a new, empty one. The open
    /// document, or null when the open failed; a failed open keeps the document that was open.
    CRevoDoc* OpenDocumentFile(const QString& path);
    /// Closes the open document without asking and opens `path` as a new one, as
    /// CloseAllDocuments then OpenDocumentFile do; but the file is read first, and one that
    /// cannot be read leaves the open document as it was (null).
    CRevoDoc* ReopenDocumentFile(const QString& path);
    /// Closes the open document without asking; its automation object goes with it, so a client
    /// still holding it gets an error on its next call.
    void CloseAllDocuments();
    CRevoProject* GetActiveProject() const;
    CHSEAOptions* GetActiveOptions() const;
    int GetModelProjectCount() const;
    /// Model project i (0 the base model, -1 the one selected in the project window); null when
    /// out of range or no document is open.
    CHSEAProject* GetModelProject(int i) const;

    // --- the main window -----------------------------------------------------------------------
    IRevoMainWindow* GetMainWindow() const { return m_pMainWindow; }
    void SetMainWindow(IRevoMainWindow* window) { m_pMainWindow = window; }

    // --- the shared progress memory --------------------------------------------------------------
    /// Makes (or opens) the memory of process `pid` and writes "0,0,0"; false when it cannot be
    /// made or mapped.
    bool CreateProgressMemory(qint64 pid);
    /// Closes the memory's handle; the view stays and progress is still written to it.
    void CloseProgressMemory();
    /// Empty when the memory was not made.
    QByteArray ReadProgressText() const;
    void WriteProgressText(const QByteArray& text);
    CProgressMemory& GetProgressMemory() { return m_progressMemory; }
    /// The progress operations; they publish into the memory.
    CMainFrameProgress& GetProgress() { return m_progress; }

    // --- the automation object of an interactive start ---------------------------------------------
    IRevoAppObject* GetAppProxy() const { return m_pAppProxy; }
    void SetAppProxy(IRevoAppObject* proxy, bool madeAtStart);
    /// Leaves the running-object table and lets the application's own object go.
    void ReleaseAppProxy();

    // --- IRevoDocHost ----------------------------------------------------------------------------
    IRevoUserInteraction& UserInteraction() override { return m_progress; }
    bool IsInteractive() const override { return m_bAppProxyMade; }

private:
    /// Takes the document and its automation object out now; they are deleted once control is
    /// back in the main loop (a member of the document may still be on the stack under a run).
    void DestroyDocument();
    void DeleteClosedDocuments();

    IRevoAppObject* m_pAppProxy = nullptr;
    bool m_bAppProxyMade = false;
    std::unique_ptr<CRevoDoc> m_pDocument;
    std::unique_ptr<CAutoObject> m_pDocumentAuto; // goes before the document it serves
    struct ClosedDocument {
        std::unique_ptr<CRevoDoc> document;
        std::unique_ptr<CAutoObject> automation; // declared last: deleted first
    };
    std::vector<ClosedDocument> m_closed; ///< closed, waiting for the main loop to delete them
    std::shared_ptr<int> m_life = std::make_shared<int>(0); ///< tells deferred work the app is gone
    IRevoMainWindow* m_pMainWindow = nullptr;
    CProgressMemory m_progressMemory;
    CMainFrameProgress m_progress;
    CRevoApp* m_pPrevious;
    // The model library's hybrid-build operations, installed at start unless some are already.
    std::unique_ptr<CHybridBuildModelServices> m_pHybridServices;
    // The acoustic calculators of the modification tools (cavity functions, TLs, junction CLFs)
    // and the exporter that writes trims into model files.
    std::unique_ptr<CRevoModifyCalculators> m_pCalculators;
    std::unique_ptr<CModifyModelServices> m_pModelServices;
    // The data-sheet converters of workbook data exchange, installed unless one already is.
    std::unique_ptr<CRevoWorkbookConverter> m_pWorkbookConverter;
};

/// The shared progress text of the current application object; empty without one.
QByteArray GetSharedProgressText();
void SetSharedProgressText(const QByteArray& text);
