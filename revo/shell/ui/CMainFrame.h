// The model program's main window: menus and tool bar bound to the command ids, a tabbed MDI area
// for the table windows, the docking project window on the left, and the status bar that shows
// the progress of long operations. Commands run through CRevoCommandTarget, whose rules enable
// the menu items when a menu opens and the tool bar as the program idles; the result menus are
// filled with the selected model's results when they open. The frame is also what the project
// window and the commands ask for windows and dialogs (table windows, choosers, the browser).
#pragma once

#include "shell/CRevoApp.h"
#include "shell/CRevoCommandTarget.h"

#include "framework/CZoWinApp.h"

#include "ui/IProjectWindowServices.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDockTreeWnd;
class CHSEADataTableWnd;
class CPCDataView;
class IModifyDialogHost;
class CProgressStatusBar;
class CRevoWinApp;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;

class CMainFrame : public QMainWindow,
                   public IRevoMainWindow,
                   public IZoMainWindow,
                   public IProjectWindowServices,
                   public IRevoCommandUi {
    Q_OBJECT
public:
    static constexpr int kProjectWindowWidth = 220;

    explicit CMainFrame(CRevoWinApp& app);
    ~CMainFrame() override;

    CDockTreeWnd* GetProjectWindow() const { return m_wndProjectWindow; }
    CProgressStatusBar* GetStatusBar() const { return m_wndStatusBar; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    CRevoCommandTarget& Commands() { return m_commands; }
    /// The action of a command id; null when no menu or tool bar carries it.
    QAction* FindAction(int id) const;
    /// The popup of a result block (9000, 9100, ...).
    QMenu* GetResultMenu(int block) const;

    /// Sets the enabled and checked state of every action from the command rules, and the tip
    /// of a command a program setting keeps off.
    void UpdateCommandUi();
    /// Refills a result popup with the selected model's results (as when it opens).
    void FillResultMenu(QMenu* menu);
    /// The title: "<document> - <program>" while a document is open.
    void UpdateFrameTitle();
    /// The menu texts of the language in use (English where the language has none).
    void ReloadMenuTexts();

    /// Table windows open now, by element.
    int GetTableWindowCount() const { return int(m_tables.size()); }
    CHSEADataTableWnd* FindTableWindow(const CMElement* element) const;
    /// An element's values were edited in a dialog: the document is modified and the element's
    /// table window, when open, shows the new values.
    void OnElementValuesEdited(CMElement* element);
    /// Fills again every table of `element` or of an element below it, and the power flow of a
    /// result `element`: their values changed where they stand (a solve).
    void RefreshWindowsOf(const CMElement* element);

    /// Opens a file dropped on the frame as the document (the open one may be saved first).
    bool OpenDroppedFile(const QString& path);

    /// Replaces the latest-version request and the browser (tests).
    void SetVersionFetcher(IRevoVersionFetcher* fetcher) { m_pFetcher = fetcher; }
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }

    // --- IRevoMainWindow -------------------------------------------------------------------------
    bool IsVisible() const override { return isVisible(); }
    void Show() override;
    void Hide() override { hide(); }
    qint64 Handle() const override;
    bool MoveToCorner(int corner) override;
    QString AskOpenFilename(const QString& folder, const QString& filter, const QString& title) override;
    /// Closes at a client's request: that request is itself the call that keeps the program busy.
    void Close() override;
    bool HasActiveChild() const override;
    IRevo3DFrame* GetActive3DFrame() const override;
    bool ShowActiveChild(int show) override;
    bool CopyChildImage(bool byFrame, int waitSteps) override;
    bool Open3DModelFrame() override;
    C3DModelDoc2* GetOpen3DModelDoc() const override;
    bool HasColorBar() const override;
    void ShowColorBar(int show) override;
    bool MoveColorBarToCorner(int corner) override;
    int ColorBarBandCount() const override;
    bool SelectColorBarBand(int band) override;
    bool ClickColorBarShowTrim() override;
    bool CopyColorBarImage(int waitSteps) override;
    bool RunCommand(int id) override;
    /// The document's first model in its 3D model window, maximised (the start image shows the
    /// model itself); false when there is no model to show or no OpenGL.
    bool ShowFirstModelIn3D();

    // --- IZoMainWindow -----------------------------------------------------------------------------
    void OnLanguageChanged() override;
    IZoFrame* GetActiveFrame() const override { return nullptr; }

    // --- IProjectWindowServices --------------------------------------------------------------------
    QWidget* OpenDataTableWindow(CMElement* element, QWidget* parent) override;
    void Open3DModelWindow() override;
    /// The input power, one-watt, solve and input energy dialogs of the modification tools.
    QWidget* CreateInputPowerDialog(int model, CDockTreeWnd* wnd) override;
    QWidget* CreateOneWattInputPowerDialog(CDockTreeWnd* wnd) override;
    void ReopenSolveDialog(int model, int mode) override;
    void ReopenInputEnergyDialog(int model) override;
    /// The contribution viewers and the power flow window (command 9800, after its band and
    /// threshold) of the result commands.
    void OpenResultViewer(int command, CMElement* result, const QString& name) override;
    void ShowStatus(const QString& text) override;
    /// Opens the power flow window with its band and threshold chosen; null for no result.
    QWidget* OpenPowerFlowWindow(CMElement* result, const QString& target, int band, double threshold);
    /// Read without a message box: the delete rule is asked whenever the commands update.
    int GetRegFlag(int id) const override;

    // --- IRevoCommandUi ----------------------------------------------------------------------------
    void FillFrameState(CRevoCommandState& state) const override;
    void GetProjectSelection(CMElementList& list) const override;
    CMElement* GetSelectedElement() const override;
    void ShowAbout() override;
    void ShowUserGuide() override;
    void PrintSetup() override;
    void Print() override;
    void PrintPreview() override;
    /// The printer of Print Setup, Print and Print Preview (made on first use).
    QPrinter& Printer();
    QString AskOpenDocument() override;
    QString GetRecentFile(int index) const override;
    void RemoveRecentFile(int index) override;
    bool AskRename(QString& name) override;
    bool EditOptions(CHSEAOptions& options, const QString& title) override;
    void OpenTableWindow(CMElement* element) override;
    bool CheckCorvelVersion() override;
    void ChooseSubsystems(int message, int command, CMElement* element) override;
    void OpenModelDialog(int message, int command, int index) override;
    void StartComparison() override;
    void ShowImportedFileList(CHSEAProject* project) override;
    void DeleteSelection() override;
    void RunFrameCommand(int id) override;
    IRevoVersionFetcher* VersionFetcher() override { return m_pFetcher; }
    void OpenUrl(const QUrl& url) override;

    /// A Qt filter list from the original's "Name|*.x|Name|*.y||" form.
    static QString QtFilterOf(const QString& filter);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// The axis settings dialog, bound to the active data table or comparison window.
    void OpenGraphSettings();
    void BindGraphSettings();

    // The 3D model window and its commands (CMainFrame3D.cpp).
    void Run3DCommand(int id);
    void Fill3DState(CRevoCommandState& state) const;
    QMdiSubWindow* Find3DSubWindow() const;

    /// The active window's printable view; null when it prints nothing.
    CPCDataView* ActivePrintView() const;
    /// Prints the active window's page through `printer`; empty when done, else the reason.
    QString PrintActiveView(QPrinter& printer);
    /// False, with the locked model's message, when the active window shows a locked model's data.
    bool MayPrintActiveView() const;

    void CreateMenus();
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    static void ShowSettingReason(QAction* action, int id, const CRevoCommandState& state);
    /// The File menu's entries of the recent-file list, made again whenever the menu opens.
    void FillRecentFiles();
    void OnCommand(int id);
    void ShowBusyMessage();

    CRevoWinApp& m_app;
    CRevoCommandTarget m_commands;
    QMdiArea* m_mdiArea;
    CProgressStatusBar* m_wndStatusBar;
    QToolBar* m_wndToolBar = nullptr;
    CDockTreeWnd* m_wndProjectWindow;
    std::map<int, QAction*> m_actions;
    std::map<int, QMenu*> m_resultMenus;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentFileEnd = nullptr;
    std::vector<QAction*> m_recentFileActions;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::map<const CMElement*, CHSEADataTableWnd*> m_tables;
    QTimer* m_idleTimer;
    std::unique_ptr<IRevoVersionFetcher> m_pOwnFetcher;
    IRevoVersionFetcher* m_pFetcher = nullptr;
    std::function<void(const QUrl&)> m_opener;
    bool m_bShownOnce = false;
    bool m_bCloseRequested = false;
    // What the modification dialogs ask of the frame (rename, subsystem choice, tables, messages).
    std::unique_ptr<IModifyDialogHost> m_pModifyHost;
};
