/*
 * Builds the program's main window from a tabbed MDI area, a docked project window, menus, a tool
 * bar and a status bar, and answers the calls that command code and dialogs make back into it. A
 * menu item carries a numeric id from the tables below; triggering it passes that id through
 * OnCommand to m_commands, which was given the frame at construction. State travels the other way:
 * UpdateCommandUi takes one snapshot and sets the items' enabled and checked marks from it.
 * m_tables maps an element to its open table window and is shared by the opening, refreshing,
 * graph settings and closing code. Menus must exist before the project window is wired up, and the
 * destructor must cut the windows' signals before the members go.
 */
#include "ui/CMainFrame.h"

#include "framework/CZoCommandGuard.h"

#include "framework/ui/CZoModalDialogs.h"
#include "views/ui/CColorBarWindows.h"
#include "views/ui/CViewClipboard.h"

#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgImportedFileListWnd.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CDlgRename.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/IModifyDialogHost.h"

#include "framework/ui/CUserGuideWnd.h"
#include "framework/ui/CZoPrintJob.h"
#include "ui/CDlgSelectFreq.h"
#include "ui/CDlgSelectPowerLimit.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/RevoLanguageTables.h"
#include "ui/CPSheetOptions.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoHttpsFetcher.h"
#include "ui/CRevoWinApp.h"

#include "framework/CRecentFileList.h"

#include "shell/CModuleInfo.h"
#include "shell/CRevoCorvelCheck.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CTrimOptDocument.h"

#include "modeldb/C3DModelDoc2.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoResultMenu.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"
#include "shell/RevoTableWindows.h"
#include "views/ui/CContributionViewers.h"
#include "model/CHSEAResultData.h"


#include "views/ui/CDlgColorBar.h"
#include "views/ui/CDlgCustomGraph.h"
#include "views/ui/CPCDataView.h"
#include "graph/CBarChart.h"
#include "model/IRevoUserInteraction.h"
#include "views/ui/CPowerFlowFrame.h"

#include "model/CHSEAResultData.h"

#include "element/CMElement.h"
#include "framework/CVerRes.h"
#include "model/CHSEAProject.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// One row of a menu table. The text is the English source text, which AddCommand stores with the
// action for later language switches. A separator row has a null text, so the id has to be tested
// before the text is touched.
struct CommandText {
    int id;
    const char* text;
};

// Menu texts of the commands; 0 marks a separator.
const CommandText kFileMenu[] = {
    {RevoCmd::FileNew, "&New"}, {RevoCmd::FileOpen, "&Open..."}, {RevoCmd::FileClose, "&Close"},
    {RevoCmd::FileSave, "&Save"}, {RevoCmd::FileSaveAs, "Save &As..."}, {0, nullptr},
    {RevoCmd::FilePrint, "&Print..."}, {RevoCmd::FilePrintPreview, "Print Pre&view..."},
    {RevoCmd::FilePrintSetup, "Print Set&up..."},
};
const CommandText kEditMenu[] = {
    {RevoCmd::EditDelete, "&Delete"},
};
const CommandText kImportMenu[] = {
    {RevoCmd::ImportNewModel, "New Model..."}, {RevoCmd::ImportModelDatabase, "Model Database..."},
    {RevoCmd::ImportDataFiles, "Data Files..."}, {RevoCmd::ImportDataFile, "Data File..."},
    {RevoCmd::ImportQuillData, "Post-Processor Data..."}, {RevoCmd::QuillLauncher, "Post-Processor Launcher..."},
    {RevoCmd::ImportExperimentalData, "Experimental Data..."}, {RevoCmd::ImportInitCavityIDlf, "Initial Cavity IDLFs..."},
    {RevoCmd::ImportHybridModel, "Hybrid Model..."}, {RevoCmd::ImportCavityExpResults, "Cavity Experimental Results..."},
    {RevoCmd::ImportClfMagXml, "CLF Magnification (XML)..."},
};
const CommandText kExportMenu[] = {
    {RevoCmd::ExportModelDatabase, "Model Database..."}, {RevoCmd::ExportUserData, "User Data..."},
    {RevoCmd::ExportHSEAModel, "Hybrid SEA Model..."}, {RevoCmd::ExportGeometry, "Model Geometry..."},
    {RevoCmd::ExportGeometryLocked, "Model Geometry with Trims..."},
    {RevoCmd::ExportInitCavityIDlf, "Initial Cavity IDLFs..."}, {RevoCmd::ExportClfMagXml, "CLF Magnification (XML)..."},
    {0, nullptr}, {RevoCmd::OutputResults, "Result Output..."}, {RevoCmd::OutputResultsHybrid1, "Total DLF Output..."},
    {RevoCmd::OutputResultsHybrid2, "Two-Plate CLF Output..."},
};
const CommandText kModelMenu[] = {
    {RevoCmd::CopyModel, "&Copy Model"}, {RevoCmd::RemoveModel, "&Remove Model"},
    {RevoCmd::RenameModel, "Re&name Model..."}, {RevoCmd::MakeBaseModel, "Make &Base Model"}, {0, nullptr},
    {RevoCmd::RebuildHybrid, "Rebuild Hybrid Data"}, {RevoCmd::UpdateAllModels, "Update All Models"},
    {RevoCmd::ConfirmModified, "Confirm Model Modification"}, {0, nullptr},
    {RevoCmd::ModifyShells, "Modify Shells..."}, {RevoCmd::ModifyTrims, "Modify Trims..."},
    {RevoCmd::ModifyLeaks, "Modify Leaks..."}, {RevoCmd::ClfMagnification, "CLF Magnification..."},
    {RevoCmd::CavityVolumes, "Cavity Volumes..."}, {RevoCmd::TrimCalcOptions, "Trim Calculation Options..."},
    {RevoCmd::DefineTrimParts, "Define Trim Parts..."}, {RevoCmd::LockModel, "Lock Model..."}, {0, nullptr},
    {RevoCmd::AddUserDataGroup, "Add User Data Group..."}, {RevoCmd::MergeOrder, "Merge Order..."},
    {RevoCmd::ShowUserData, "Show User Data..."}, {RevoCmd::ShowInitCavityIDlf, "Initial Cavity IDLFs"},
    {RevoCmd::CavityTDlfLeftover, "Cavity TDLF Leftover"}, {0, nullptr},
    {RevoCmd::ProjectHistory, "Project History..."}, {RevoCmd::ResetProjectHistory, "Reset Project History"},
    {RevoCmd::ImportedFileList, "Imported Files..."},
};
const CommandText kSolveMenu[] = {
    {RevoCmd::InputPowerData, "&Input Power Data..."}, {RevoCmd::OneWattInputPower, "&One-Watt Input Power Data..."},
    {RevoCmd::InputEnergyData, "Input &Energy Data..."}, {RevoCmd::SourceSubsystems, "So&urce Subsystems..."},
    {0, nullptr}, {RevoCmd::Solve, "&Solve..."}, {RevoCmd::SolveOneWatt, "Solve by One &Watt..."},
    {RevoCmd::InputPowerCorrection, "&Correct Input Powers"},
};
// These ids are plain numbers but travel the same way as the named ones. They must differ from the
// other ids in the menus, because m_actions holds one action per id: a repeated id would replace
// the earlier entry, and that item would no longer get its state updated.
const CommandText kAnalyticalViews[] = {
    {2401, "CLF..."}, {2402, "Intrinsic DLF..."}, {2403, "Total DLF..."}, {2404, "Mass-Law CLF..."},
    {2405, "Leak CLF..."}, {2406, "Cavity Absorption..."}, {2407, "Cavity IL..."},
    {2408, "Cavity Absorption (2)..."}, {2409, "Cavity IL (2)..."}, {2410, "Cavity TL..."},
    {2411, "Cavity TL (2)..."}, {2412, "Cavity TL (3)..."}, {2420, "Cavity TL (Mode 1)..."},
};
const CommandText kHybridViews[] = {
    {2501, "CLF..."}, {2502, "Intrinsic DLF..."}, {2503, "Total DLF..."}, {2504, "Mass-Law CLF..."},
    {2505, "Leak CLF..."}, {2506, "Solved CLF..."}, {2507, "Cavity Absorption (Leftover)..."},
    {2508, "Cavity IL..."}, {2509, "Cavity Absorption (Leftover 2)..."}, {2510, "Cavity IL (2)..."},
};
const CommandText kProjectViews[] = {
    {2556, "Compare CLF..."}, {2557, "Compare Loss Factors..."}, {2558, "Compare Loss Factors (2)..."},
};
// These rows become popups, not commands. The id is the key in m_resultMenus and also the data of
// the popup's placeholder item, from which FillResultMenu finds out which block it has to build.
const CommandText kResultMenus[] = {
    {RevoCmd::ResultEnergy, "Energy"}, {RevoCmd::ResultEnergyRatio, "Energy Ratio"},
    {RevoCmd::ResultVibration, "Vibration Level"}, {RevoCmd::ResultSpl, "SPL"},
    {RevoCmd::ResultDominantPath, "Dominant Paths"}, {RevoCmd::ResultPowerContribution, "Power Contribution"},
    {RevoCmd::ResultCavityPowerContribution, "Cavity Power Contribution"},
    {RevoCmd::ResultCavityInputContribution, "Cavity Input Contribution"}, {RevoCmd::ResultPowerFlow, "Power Flow"},
    {RevoCmd::ResultInputContribution, "Input Contribution"}, {RevoCmd::ResultPartContribution, "Part Contribution"},
    {RevoCmd::ResultTrimOptimisation, "Trim Optimization"},
};
const CommandText kViewMenu[] = {
    {RevoCmd::ToggleProjectWindow, "&Project Window"}, {RevoCmd::OpenTableWindows, "Open &Table Windows"},
    {RevoCmd::Open3DModel, "&3D Model"}, {RevoCmd::MouseOperationPanel, "&Mouse Operation Panel"},
    {RevoCmd::GraphSettings, "&Graph Settings..."}, {RevoCmd::CopyImage, "&Copy Image"}, {0, nullptr},
    {RevoCmd::ShowSelected, "Show Selected"}, {RevoCmd::HideSelected, "Hide Selected"},
    {RevoCmd::ToggleShow, "Toggle Show"}, {RevoCmd::ShowShell, "Show Shells"}, {RevoCmd::ShowCav, "Show Cavities"},
    {0, nullptr}, {RevoCmd::LanguageEnglish, "English"}, {RevoCmd::LanguageJapanese, "Japanese"}, {0, nullptr},
    {RevoCmd::Options, "&Options..."},
};
const CommandText kHelpMenu[] = {
    {RevoCmd::HelpGuide, "User &Guide"}, {0, nullptr},
    {RevoCmd::CheckLatestVersion, "Check for &Updates..."}, {RevoCmd::AutoCheckLatestVersion, "Check for Updates at &Start"},
    {RevoCmd::VersionHistory, "Version &History"}, {0, nullptr}, {RevoCmd::AppAbout, "&About Revo..."},
};

// The standard shortcuts of the frame; F1 opens the user guide.
QKeySequence ShortcutOf(int id)
{
    // AddCommand calls this for each item it creates, so the empty sequence of the default case is
    // the normal answer and means no shortcut. The standard keys let Qt pick the platform's own
    // combination.
    switch (id) {
    case RevoCmd::FileOpen: return QKeySequence::Open;
    case RevoCmd::FileSave: return QKeySequence::Save;
    case RevoCmd::FilePrint: return QKeySequence::Print;
    case RevoCmd::EditDelete: return QKeySequence::Delete;
    case RevoCmd::HelpGuide: return QKeySequence(Qt::Key_F1);
    default: return {};
    }
}
// Commands of the project window's context menu: the model's input data and its solve.
const int kProjectWindowMenu[] = {
    RevoCmd::ImportNewModel, 0, RevoCmd::InputPowerData, RevoCmd::OneWattInputPower, RevoCmd::InputEnergyData,
    RevoCmd::SourceSubsystems, 0, RevoCmd::Solve, RevoCmd::SolveOneWatt, 0, RevoCmd::OpenTableWindows,
};

/// The frame's answers to the modification dialogs.
class CFrameModifyHost : public IModifyDialogHost {
public:
    // Holds a plain reference. The frame owns this host through m_pModifyHost, so the host cannot
    // outlive the frame it points to.
    explicit CFrameModifyHost(CMainFrame& frame) : m_frame(frame) {}

    // The name goes in as the initial text and is replaced only when the user accepts a non-empty
    // one; otherwise it keeps its value and the answer is false. The frame's own AskRename differs
    // here: it also accepts an empty name.
    bool AskRename(QString& name, QWidget* parent) override
    {
        CDlgRename dlg(parent ? parent : &m_frame);
        dlg.SetName(name);
        if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted || dlg.GetName().isEmpty())
            return false;
        name = dlg.GetName();
        return true;
    }
    // After OK the name is overwritten before it is tested, so an empty choice clears it and still
    // returns false. Callers should read it only after true.
    bool AskSubsystem(CHSEAProject* project, QString& name, QWidget* parent) override
    {
        CDlgSelectSubsystem dlg(project, parent ? parent : &m_frame);
        dlg.SetSubsystemKind(9); // every subsystem
        dlg.EnableWaveChoice(false);
        if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
            return false;
        name = dlg.GetSubsystemName();
        return !name.isEmpty();
    }
    void OpenTableWindow(CMElement* element) override { m_frame.OpenDataTableWindow(element, nullptr); }
    void FunctionValuesChanged(CMElement* function) override { m_frame.OnElementValuesEdited(function); }
    // The open frame is looked up again after the request to open one, so if there is none the
    // selection is simply not set.
    void SelectIn3D(const QStringList& subsystems) override
    {
        m_frame.Open3DModelFrame();
        if (CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame())
            frame->GetDocument()->SetSelection(subsystems);
    }
    // Lets a dialog reach the project window's input power, one-watt and input energy handlers
    // without knowing that window; OpenModelDialog picks the handler from the message.
    void ProjectWindowMessage(int message, int command, int index) override
    {
        m_frame.OpenModelDialog(message, command, index);
    }

private:
    CMainFrame& m_frame;
};

// The property of a menu item that keeps its English text.
constexpr const char* kEnglishText = "englishText";

// Ids listed here become checkable in AddCommand, and UpdateCommandUi asks the command rules for a
// check mark only for checkable actions. A new on/off command therefore has to be added here as
// well.
bool IsCheckCommand(int id)
{
    return id == RevoCmd::AutoCheckLatestVersion || id == RevoCmd::ToggleProjectWindow
        || id == RevoCmd::MouseOperationPanel || id == RevoCmd::LanguageEnglish || id == RevoCmd::LanguageJapanese;
}

} // namespace

// The widgets and the timer get the frame as their Qt parent, which deletes them with it. The
// order of the steps in the body matters: the actions have to exist before Delete is looked up,
// and the project window has to be set up before it is docked and sized.
CMainFrame::CMainFrame(CRevoWinApp& app)
    : m_app(app)
    , m_commands(app, *this)
    , m_mdiArea(new QMdiArea(this))
    , m_wndStatusBar(new CProgressStatusBar(this))
    , m_wndProjectWindow(new CDockTreeWnd(this))
    , m_idleTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    setCentralWidget(m_mdiArea);
    // A table window that gets the focus rebinds the open axis settings dialog; a power flow
    // window shows its result's model project in the project window.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Runs for any activation, also when the last window has gone and sub is null;
        // BindGraphSettings does its own check for a table.
        BindGraphSettings();
        auto* flow = sub ? qobject_cast<CPowerFlowFrame*>(sub->widget()) : nullptr;
        CHSEAResultData* result = flow ? flow->GetDocument().GetResult() : nullptr;
        if (result && m_app.GetDocument()) {
            // A result whose model project does not belong to the current document has no index
            // here, and the project window then stays on its present tab.
            const int index = m_app.GetDocument()->GetProject().IndexOfModelProject(result->GetProject());
            if (index >= 0)
                m_wndProjectWindow->SetActiveTab(index);
        }
    });
    setStatusBar(m_wndStatusBar);
    setAcceptDrops(true);

    // Fills m_actions. The lookup of the Delete action below uses at(), which throws if the id has
    // not been added yet.
    CreateMenus();

    // Qt recognises docks and tool bars in a saved window layout by their object names, so these
    // names should stay as they are.
    m_wndProjectWindow->setObjectName(QStringLiteral("ProjectWindow"));
    m_wndProjectWindow->setWindowTitle(RevoAppText(RevoAppStr::ProjectWindowTitle));
    m_wndProjectWindow->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_wndProjectWindow->SetServices(this);
    // Delete acts on the project window's selection: its key works there, not in a table.
    QAction* deleteAction = m_actions.at(RevoCmd::EditDelete);
    deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context set above counts the focus inside the widgets that hold the action.
    // Without being added to the project window the action would sit in the Edit menu alone, and
    // the key would not work in the tree.
    m_wndProjectWindow->addAction(deleteAction);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndProjectWindow);
    resizeDocks({m_wndProjectWindow}, {kProjectWindowWidth}, Qt::Horizontal);

    // The modification dialogs reach the frame through its host; the project window offers the
    // model's input data and solve commands on its context menu.
    m_pModifyHost = std::make_unique<CFrameModifyHost>(*this);
    // The host is registered as a bare pointer while m_pModifyHost keeps the ownership; the
    // destructor has to withdraw it before the object goes.
    SetModifyDialogHost(m_pModifyHost.get());
    m_wndProjectWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup lives for one showing and borrows the frame's actions. A QMenu does not own
    // actions that are handed to it ready-made, so its end leaves m_actions intact. The states are
    // refreshed first, so that the items match the selection under the mouse.
    connect(m_wndProjectWindow, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateCommandUi();
        QMenu menu(this);
        for (int id : kProjectWindowMenu) {
            if (id == 0)
                menu.addSeparator();
            else if (QAction* action = FindAction(id))
                menu.addAction(action);
        }
        // The position arrives in the project window's coordinates, while a popup is placed in
        // screen coordinates.
        CZoModalDialogs::ExecMenu(menu, m_wndProjectWindow->mapToGlobal(pos));
    });

    // Tool-bar states follow the program as it idles, as the menus do when they open.
    m_idleTimer->setInterval(500);
    // Commands run by OnCommand and the opening of a top-level menu refresh the states at once.
    // The tick covers changes that come from elsewhere, which the tool bar shows at most about
    // half a second late when the event loop is free.
    connect(m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    m_idleTimer->start();

    m_pOwnFetcher = std::make_unique<CRevoHttpsFetcher>();
    // A bare pointer to the object that m_pOwnFetcher owns; it must not be deleted through this
    // one.
    m_pFetcher = m_pOwnFetcher.get();
    // OpenUrl goes through this function object. QUrl keeps the scheme in lower case, so the
    // comparison needs no case handling; an address with another scheme, such as http or file, is
    // dropped without a message.
    m_opener = [](const QUrl& url) {
        // Only web pages: the check hands over nothing else, and nothing else is opened.
        if (url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    };
    resize(1100, 720);
    UpdateFrameTitle();
    UpdateCommandUi();
}

// The members are destroyed after this body but before the QWidget base deletes the child windows.
// A signal or a service call that reached the frame in between would use m_tables or m_commands
// after their end, so the connections are cut here first.
CMainFrame::~CMainFrame()
{
    m_idleTimer->stop();
    // Table windows go with the MDI area after the project window: they must not report back.
    for (auto& [element, window] : m_tables)
        disconnect(window, nullptr, this, nullptr);
    m_tables.clear();
    // The MDI area activates its remaining windows as they go: no longer ours to follow.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // The project window is a child and lives on until the base class deletes it, so it has to
    // forget the frame as its service provider now.
    m_wndProjectWindow->SetServices(nullptr);
    CloseSolveDialog();
    CloseInputEnergyDataDialog();
    CloseAddInputSubsystemDialog();
    // Another host may have been registered in the meantime; only the one that is about to be
    // destroyed with this frame is withdrawn.
    if (&ModifyDialogHost() == m_pModifyHost.get())
        SetModifyDialogHost(nullptr);
}

// Creates the item and registers it under its id in m_actions, where FindAction, UpdateCommandUi
// and the tool bar find it. The text given here is kept as the English one, so this has to run
// before the menus are translated.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setProperty(kEnglishText, text);
    action->setData(id);
    // UpdateCommandUi relies on this flag to know which actions carry a check mark.
    action->setCheckable(IsCheckCommand(id));
    action->setShortcut(ShortcutOf(id));
    // The id is captured by value, since the connection outlives this call. The command runs
    // inside CZoCommandGuard, as do the recent file and result items.
    connect(action, &QAction::triggered, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    m_actions[id] = action;
    return action;
}

// Works in a fixed order: build the items, record the English text of those that have none stored,
// and only then translate. Translating first would record the translated texts as English, and a
// later language switch would find nothing to translate from.
void CMainFrame::CreateMenus()
{
    // Taking the table by reference keeps its array type, so the loop knows its length and tables
    // of different sizes need neither a count nor an end mark.
    const auto fill = [this](QMenu* menu, const auto& table) {
        for (const CommandText& c : table) {
            if (c.id == 0)
                menu->addSeparator();
            else
                AddCommand(menu, c.id, tr(c.text));
        }
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    fill(file, kFileMenu);
    file->addSeparator();
    fill(file->addMenu(tr("&Import")), kImportMenu);
    fill(file->addMenu(tr("&Export")), kExportMenu);
    file->addSeparator();
    // The recent files are inserted in front of this separator, so it has to exist before
    // FillRecentFiles runs for the first time.
    m_recentFileEnd = file->addSeparator();
    // Exit has no command id and is not in m_actions, so it is not switched off while the program
    // is busy; closeEvent turns the request down instead.
    file->addAction(tr("E&xit"), this, &QWidget::close);
    m_fileMenu = file;
    // The list may have changed since the menu was last open, so its entries are made anew before
    // each showing.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::FillRecentFiles);
    FillRecentFiles();

    fill(menuBar()->addMenu(tr("&Edit")), kEditMenu);
    fill(menuBar()->addMenu(tr("&Model")), kModelMenu);
    fill(menuBar()->addMenu(tr("&Solve")), kSolveMenu);
    QMenu* data = menuBar()->addMenu(tr("&Data"));
    fill(data->addMenu(tr("&Analytical")), kAnalyticalViews);
    fill(data->addMenu(tr("&Hybrid")), kHybridViews);
    fill(data->addMenu(tr("&Project")), kProjectViews);

    QMenu* results = menuBar()->addMenu(tr("&Results"));
    for (const CommandText& c : kResultMenus) {
        QMenu* popup = results->addMenu(tr(c.text));
        // The popup starts as its block's "no result" item: its first id names the block.
        QAction* none = popup->addAction(CRevoResultMenu::kNoResultText);
        none->setData(c.id);
        none->setEnabled(false);
        // Keyed by the block's first id, the same value GetResultMenu is asked with.
        m_resultMenus[c.id] = popup;
        // What a popup offers depends on the model selected at that moment, so it is filled as it
        // opens and not when the selection changes.
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { FillResultMenu(popup); });
    }
    fill(menuBar()->addMenu(tr("&View")), kViewMenu);
    fill(menuBar()->addMenu(tr("&Help")), kHelpMenu);
    // Every text of the menus as built is the English one a language switch translates from.
    std::function<void(QMenu*)> keep = [&](QMenu* menu) {
        // The list starts with the popup's own action, so that titles such as "&Import" are
        // recorded too. Since that action leads back to the same menu, the test before the
        // recursion has to leave it out, or the walk would not end.
        for (QAction* action : menu->menuAction() ? QList<QAction*>{menu->menuAction()} + menu->actions()
                                                  : menu->actions()) {
            // Items made by AddCommand have their text stored already; this catches popup titles,
            // Exit and the placeholder items.
            if (!action->isSeparator() && action->property(kEnglishText).isNull())
                action->setProperty(kEnglishText, action->text());
            if (action->menu() && action != menu->menuAction())
                keep(action->menu());
        }
    };
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            keep(top->menu());
    // Gives the freshly built menus the language now in use, which the program may have set before
    // this window was made.
    ReloadMenuTexts();
    // The two languages are one choice.
    auto* languages = new QActionGroup(this);
    // Qt's action groups are exclusive by default, so checking one language unchecks the other.
    languages->addAction(m_actions.at(RevoCmd::LanguageEnglish));
    languages->addAction(m_actions.at(RevoCmd::LanguageJapanese));
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu()) {
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
            // Qt menus do not show tool tips unless told to. Without this the reason set by
            // ShowSettingReason would not appear beside a greyed item.
            for (QMenu* popup : menu->findChildren<QMenu*>())
                popup->setToolTipsVisible(true);
            menu->setToolTipsVisible(true);
        }

    m_wndToolBar = addToolBar(tr("Standard"));
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
    // The tool bar shares the action objects of the menus, so enabling, check marks and translated
    // texts reach both places in one step. Each id listed must come from a table above, since at()
    // throws otherwise.
    for (int id : {RevoCmd::FileNew, RevoCmd::FileOpen, RevoCmd::FileSave, RevoCmd::Solve, RevoCmd::ToggleProjectWindow})
        m_wndToolBar->addAction(m_actions.at(id));
}

// Finds menu commands and the present recent file entries. Items of the result popups are not
// registered and give null, as does an unknown id.
QAction* CMainFrame::FindAction(int id) const
{
    const auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    // Recent file entries are remade again and again and are therefore kept outside m_actions;
    // their ids are compared one by one.
    for (QAction* recent : m_recentFileActions)
        if (recent->data().toInt() == id)
            return recent;
    return nullptr;
}

// Replaces the whole block of entries in front of m_recentFileEnd. It runs each time the File menu
// opens, so pointers to earlier entries must not be kept.
void CMainFrame::FillRecentFiles()
{
    for (QAction* old : m_recentFileActions) {
        m_fileMenu->removeAction(old);
        // Removing an action from a menu does not delete it. The deletion waits for the event
        // loop, so that an entry whose signal is still being delivered is not destroyed under it.
        old->deleteLater();
    }
    m_recentFileActions.clear();
    const CRecentFileList& list = m_app.GetRecentFileList();
    if (list.GetCount() == 0) {
        // As the original framework shows an empty list: one greyed entry.
        QAction* none = new QAction(tr("Recent File"), m_fileMenu);
        none->setEnabled(false);
        m_fileMenu->insertAction(m_recentFileEnd, none);
        m_recentFileActions.push_back(none);
        return;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        // The id carries the position in the list, not the file: the third entry has i = 2 and the
        // id RecentFileFirst + 2. The menu is only right as long as it was built from the list's
        // present order.
        const int id = RevoCmd::RecentFileFirst + i;
        QAction* action = new QAction(list.GetMenuText(i), m_fileMenu);
        action->setData(id);
        action->setStatusTip(list.GetFile(i));
        action->setEnabled(CRevoCommandRules::IsEnabled(id, m_commands.State()));
        connect(action, &QAction::triggered, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        m_fileMenu->insertAction(m_recentFileEnd, action);
        m_recentFileActions.push_back(action);
    }
}

// Takes the block id from kResultMenus; any other value gives null.
QMenu* CMainFrame::GetResultMenu(int block) const
{
    const auto it = m_resultMenus.find(block);
    return it == m_resultMenus.end() ? nullptr : it->second;
}

// Execute also returns false for reasons other than a running operation, so the message is shown
// only if the program is busy. The states are refreshed whether or not the command ran, since it
// may have changed the document or the selection.
void CMainFrame::OnCommand(int id)
{
    // A menu opened before the program became busy may still offer the command.
    if (!m_commands.Execute(id) && CRevoCommandTarget::IsBusy())
        ShowBusyMessage();
    UpdateCommandUi();
}

void CMainFrame::ShowBusyMessage()
{
    m_wndStatusBar->showMessage(QStringLiteral("The program is busy with a long operation."));
}

// Takes one snapshot for all registered actions, so they agree with each other and the state is
// gathered once. Recent files and result items are not in m_actions; they get their state when
// their menu is filled.
void CMainFrame::UpdateCommandUi()
{
    const CRevoCommandState state = m_commands.State();
    for (auto& [id, action] : m_actions) {
        action->setEnabled(CRevoCommandRules::IsEnabled(id, state));
        // Setting the check mark from code emits toggled but not triggered, and commands hang on
        // triggered, so this cannot start one.
        if (action->isCheckable())
            action->setChecked(CRevoCommandRules::IsChecked(id, state));
        ShowSettingReason(action, id, state);
    }
}

void CMainFrame::ShowSettingReason(QAction* action, int id, const CRevoCommandState& state)
{
    // A command a program setting keeps off says which setting and how to set it; an empty tip
    // gives the action its own text back.
    const QString reason = CRevoCommandRules::DisabledReason(id, state);
    // Both tips are set together, so comparing one is enough. With this running for each action on
    // every timer tick, unchanged actions are left alone.
    if (action->statusTip() == reason)
        return;
    action->setStatusTip(reason);
    action->setToolTip(reason);
}

// Rebuilds a result popup for the selected model. The popup itself tells which block it is: the id
// of its first item is read before the items are removed. The next opening depends on this too, so
// a built menu has to start with an item of its own block.
void CMainFrame::FillResultMenu(QMenu* menu)
{
    const QList<QAction*> old = menu->actions();
    const int block = old.isEmpty() ? -1 : CRevoResultMenu::BlockOf(old.front()->data().toInt());
    if (block < 0)
        return;
    // Also deletes the old items, which belong to this menu; the block had to be worked out
    // before.
    menu->clear();
    const CRevoCommandState state = m_commands.State();
    // Null without a document or a selected model; BuildMenu is then asked for the block's menu
    // without a project.
    const CHSEAProject* selected = m_app.GetDocument() ? m_app.GetModelProject(state.selectedIndex) : nullptr;
    for (const CRevoResultMenu::Item& item : CRevoResultMenu::BuildMenu(block, selected)) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setData(item.id);
        // Two conditions must hold: the result has something to show for this item, and the
        // command is allowed in the present program state.
        action->setEnabled(item.enabled && CRevoCommandRules::IsEnabled(item.id, state));
        ShowSettingReason(action, item.id, state);
        // A copy for the connection, because the item belongs to a list that ends with the loop.
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    }
}

// A document stored as car.revo gives "car.revo - Revo" when the program name is Revo; one without
// a path is called Untitled, and without a document the program name stands alone.
void CMainFrame::UpdateFrameTitle()
{
    const QString program = m_app.GetAppName().isEmpty() ? QStringLiteral("Revo") : m_app.GetAppName();
    const CRevoDoc* doc = m_app.GetDocument();
    if (!doc) {
        setWindowTitle(program);
        return;
    }
    const QString name = doc->GetPathName().isEmpty() ? tr("Untitled") : QFileInfo(doc->GetPathName()).fileName();
    // The form of arg with two values fills both places in one pass, so a file name that itself
    // contains %2 is left as it is.
    setWindowTitle(QStringLiteral("%1 - %2").arg(name, program));
}

// Reached from pasted table values and, through the modification host, from edited functions. It
// refreshes the table of exactly this element if one is open; tables of elements below it are not
// touched, unlike in RefreshWindowsOf.
void CMainFrame::OnElementValuesEdited(CMElement* element)
{
    if (CRevoDoc* doc = m_app.GetDocument())
        doc->SetModifiedFlag(true);
    if (CHSEADataTableWnd* window = FindTableWindow(element))
        window->Refresh();
    UpdateFrameTitle();
}

void CMainFrame::RefreshWindowsOf(const CMElement* element)
{
    // A solve writes into the elements its result keeps: their tables and its power flow show
    // the new values at once, not the former ones until reopened.
    const auto within = [element](const CMElement* e) {
        // Climbs from the table's element to its ancestors. With a result given, the table of an
        // element directly below it matches at the second step, and the result's own table at the
        // first. A null element matches nothing, since the climb ends before comparing with null.
        for (; e; e = e->GetParent())
            if (e == element)
                return true;
        return false;
    };
    for (auto& [shown, window] : m_tables)
        if (within(window->GetTableData()))
            window->Refresh();
    // Power flow windows are not listed in m_tables, so they are found among the MDI windows. They
    // match on the result itself, and the null test keeps a flow without a result from matching a
    // null element.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (auto* flow = qobject_cast<CPowerFlowFrame*>(sub->widget()); flow && element
            && flow->GetDocument().GetResult() == element)
            flow->Rebuild();
}

// Looks the element up by its address alone and does not dereference it.
CHSEADataTableWnd* CMainFrame::FindTableWindow(const CMElement* element) const
{
    const auto it = m_tables.find(element);
    return it == m_tables.end() ? nullptr : it->second;
}

// --- IRevoMainWindow ---------------------------------------------------------------------------------

void CMainFrame::Show()
{
    // The first showing uses show() and keeps a window state set beforehand. A later one uses
    // showNormal(), which also takes back a minimised or maximised state. A window that is already
    // visible is left as it is and not raised.
    if (isVisible())
        return;
    if (m_bShownOnce)
        showNormal();
    else
        show();
    m_bShownOnce = true;
    raise();
    activateWindow();
}

qint64 CMainFrame::Handle() const
{
    // Asking for the id makes Qt create the native window if there is none yet, so this works
    // before the first showing too.
    return qint64(winId());
}

bool CMainFrame::MoveToCorner(int corner)
{
    return CColorBarWindows::MoveWidgetToCorner(*this, corner);
}

bool CMainFrame::HasColorBar() const
{
    return CColorBarWindows::IsOpen();
}

void CMainFrame::ShowColorBar(int show)
{
    CColorBarWindows::Show(show);
}

bool CMainFrame::MoveColorBarToCorner(int corner)
{
    return CColorBarWindows::MoveToCorner(corner);
}

int CMainFrame::ColorBarBandCount() const
{
    return CColorBarWindows::BandCount();
}

bool CMainFrame::SelectColorBarBand(int band)
{
    return CColorBarWindows::SelectBand(band);
}

bool CMainFrame::ClickColorBarShowTrim()
{
    return CColorBarWindows::ClickShowTrim();
}

bool CMainFrame::CopyColorBarImage(int waitSteps)
{
    // The wait is passed on as a callback, so the colour bar code decides when it runs; the steps
    // are taken by the application's progress object, which the colour bar need not know.
    return CColorBarWindows::CopyImage([this, waitSteps] { m_app.GetProgress().WaitAndPump(waitSteps); });
}

// Skips OnCommand, so there is no busy message and no immediate refresh of the items here; the
// caller gets the outcome as the return value, and the idle timer brings the states up to date.
bool CMainFrame::RunCommand(int id)
{
    // Called inside a client's call, which holds the busy state itself.
    return m_commands.ExecuteForClient(id);
}

// Turns a filter of name and pattern pairs separated by bars into Qt's form. For
// "Models|*.a;*.b||" the parts are the name, the patterns and two empty ones: the first pair gives
// "Models (*.a *.b)" and the empty name after it ends the loop.
QString CMainFrame::QtFilterOf(const QString& filter)
{
    // "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||" -> "Text Files(*.txt) (*.txt);;All Files(*.*) (*.*)"
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs; a last name without a pattern after it is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates the patterns of one filter by spaces, not by semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString CMainFrame::AskOpenFilename(const QString& folder, const QString& filter, const QString& title)
{
    // Only a null filter gets the default. An empty but non-null one is passed on, and QtFilterOf
    // turns it into an empty filter.
    const QString f = filter.isNull() ? QStringLiteral("All Files (*.*)|*.*||") : filter;
    return CZoModalDialogs::OpenFileName(this, title, folder, QtFilterOf(f));
}

// --- IZoMainWindow -----------------------------------------------------------------------------------

void CMainFrame::OnLanguageChanged()
{
    // The menus come from the language now in use, as the project window's title does.
    ReloadMenuTexts();
    m_wndProjectWindow->setWindowTitle(RevoAppText(RevoAppStr::ProjectWindowTitle));
    UpdateFrameTitle();
    UpdateCommandUi();
}

// Translates from the stored English text and not from the text on display, so any number of
// switches gives the same result. A text without a translation is shown in English.
void CMainFrame::ReloadMenuTexts()
{
    const int language = m_app.GetCurrentLanguage();
    const auto retext = [language](QAction* action) {
        const QString english = action->property(kEnglishText).toString();
        // Separators and items added after CreateMenus recorded the texts, such as newly filled
        // result items, have no stored text and keep the one they show.
        if (english.isEmpty())
            return;
        const QString translated = RevoMenuText(english, language);
        action->setText(translated.isEmpty() ? english : translated);
    };
    // Every item and popup of the menu bar, however deep.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        // A submenu's title is the action of that submenu, so it is met here and again as an item
        // of its parent. The second pass starts from the same English text and changes nothing.
        retext(menu->menuAction());
        for (QAction* action : menu->actions()) {
            retext(action);
            if (action->menu())
                walk(action->menu());
        }
    };
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            walk(top->menu());
}

// --- IProjectWindowServices ----------------------------------------------------------------------------

QWidget* CMainFrame::OpenDataTableWindow(CMElement* element, QWidget*)
{
    // Not every element has a table. Returning null here lets callers pass a whole selection
    // without sorting it first.
    const QString templateName = RevoTableTemplateFor(element);
    if (templateName.isEmpty())
        return nullptr;
    // An element has at most one table window. A second request brings the open one to the front,
    // restoring it if it was minimised, instead of adding another.
    if (CHSEADataTableWnd* open = FindTableWindow(element)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            sub->showNormal();
            m_mdiArea->setActiveSubWindow(sub);
        }
        return open;
    }
    auto* window = new CHSEADataTableWnd(element, templateName, m_app.GetActiveOptions());
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(window);
    // Closing the tab destroys the window and the table in it, so the entry in m_tables must not
    // outlast it; the tableClosed handler below removes it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    m_tables[element] = window;
    // Pasted values change the model document.
    connect(window, &CHSEADataTableWnd::valuesEdited, this, &CMainFrame::OnElementValuesEdited);
    connect(window, &CHSEADataTableWnd::tableClosed, this, [this, element, window](CMElement* alive) {
        // The captured element serves only as a key here, since it may be gone by now; the
        // signal's argument is the one to use, and it is null if the element no longer exists. The
        // entry is erased only if it still names this window, so that an entry made later for the
        // same address survives.
        const auto it = m_tables.find(element);
        if (it != m_tables.end() && it->second == window)
            m_tables.erase(it);
        if (alive)
            m_wndProjectWindow->OnTableWindowClosed(alive, false);
    });
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    return window;
}

// Sorts a result command by kind: contribution viewers, the trim optimisation dialog, then the
// power flow. Other commands do nothing, and neither does a power flow request without a result or
// a chosen name.
void CMainFrame::OpenResultViewer(int command, CMElement* element, const QString& name)
{
    auto* result = DynamicDowncast<CHSEAResultData>(element);
    if (CContributionViewers::IsContributionCommand(command)) {
        CContributionViewers::Open(command, result, name, m_wndProjectWindow);
        return;
    }
    if (command == RevoCmd::ResultTrimOptimisation) {
        // The chosen cavity is the optimisation's target; one dialog at a time.
        if (m_app.GetDocument() && !name.isEmpty() && !GetTrimOptDialog())
            OpenTrimOptDialog(std::make_unique<CTrimOptDocument>(*m_app.GetDocument()), name, this);
        return;
    }
    if (command != RevoCmd::ResultPowerFlow || !result || name.isEmpty())
        return;
    // The power flow needs two answers, the frequency band and then the power limit. Cancelling
    // either one, or leaving the band unchosen, ends here before a window is made.
    CDlgSelectFreq band(result->GetOctaveManager(), this);
    if (CZoModalDialogs::Exec(band) != QDialog::Accepted || band.GetFreqIndex() < 0)
        return;
    CDlgSelectPowerLimit limit(this);
    if (CZoModalDialogs::Exec(limit) != QDialog::Accepted)
        return;
    OpenPowerFlowWindow(result, name, band.GetFreqIndex(), limit.GetPowerLimit());
}

// Checks its arguments itself, as it can be called without the questions of OpenResultViewer. Each
// call opens a new window, even for the same result and target, and the window is not entered in
// m_tables.
QWidget* CMainFrame::OpenPowerFlowWindow(CMElement* element, const QString& target, int band, double threshold)
{
    auto* result = DynamicDowncast<CHSEAResultData>(element);
    if (!result || target.isEmpty() || band < 0)
        return nullptr;
    auto* window = new CPowerFlowFrame;
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->SetFlowData(result, target, band, threshold);
    // The window's title is read after SetFlowData, so that the tab can take over what the data
    // made of it.
    sub->setWindowTitle(window->windowTitle());
    sub->resize(920, 420);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    return window;
}

// Returns the dialog without showing it, or null if there is no document or no such model. The Qt
// parent is the project window if one is given and the frame otherwise, so the dialog goes with
// its parent at the latest.
QWidget* CMainFrame::CreateInputPowerDialog(int model, CDockTreeWnd* wnd)
{
    if (!m_app.GetDocument() || !m_app.GetModelProject(model))
        return nullptr;
    return new CDlgInputPowerDataWnd(model, wnd ? static_cast<QWidget*>(wnd) : this);
}

QWidget* CMainFrame::CreateOneWattInputPowerDialog(CDockTreeWnd* wnd)
{
    // One-watt input powers are tied to model 0, whichever model is selected.
    CHSEAProject* base = m_app.GetDocument() ? m_app.GetModelProject(0) : nullptr;
    if (!base)
        return nullptr;
    return new CDlg1WInputPowerDataWnd(base, wnd ? static_cast<QWidget*>(wnd) : this);
}

// Closes the open dialog in any case and opens a new one only for a model that exists; a negative
// index is thus a way to just close it. Mode 1 opens the one-watt form, any other value the normal
// one.
void CMainFrame::ReopenSolveDialog(int model, int mode)
{
    CloseSolveDialog();
    if (model >= 0 && m_app.GetDocument() && m_app.GetModelProject(model))
        OpenSolveDialog(model, mode == 1, m_wndProjectWindow);
}

void CMainFrame::ReopenInputEnergyDialog(int model)
{
    // Closed before the model is checked, so a dialog does not stay open on a model that is gone.
    CloseInputEnergyDataDialog();
    if (model >= 0 && m_app.GetDocument() && m_app.GetModelProject(model))
        OpenInputEnergyDataDialog(model, m_wndProjectWindow);
}

int CMainFrame::GetRegFlag(int id) const
{
    return CRevoAppSettings::GetRegFlag(id, true) ? 1 : 0;
}

// --- IRevoCommandUi ------------------------------------------------------------------------------------

void CMainFrame::FillFrameState(CRevoCommandState& state) const
{
    state.projectWindowVisible = m_wndProjectWindow->isVisible();
    // Language 0 is not copied, so the state then keeps the value it came with.
    if (m_app.GetCurrentLanguage() != 0)
        state.language = m_app.GetCurrentLanguage();
    state.canDeleteSelection = m_wndProjectWindow->CanDeleteSelection();
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    if (!active)
        state.activeChild = CRevoCommandState::EChild::None;
    else if (qobject_cast<CHSEADataTableWnd*>(active->widget()))
        state.activeChild = CRevoCommandState::EChild::DataTable;
    else if (qobject_cast<CPowerFlowFrame*>(active->widget()))
        state.activeChild = CRevoCommandState::EChild::PowerFlow;
    else
        state.activeChild = CRevoCommandState::EChild::Other;
    Fill3DState(state);
    // The same lookup that PrintActiveView uses, so the state offers printing just when there is a
    // chart to print.
    state.activeChildPrints = ActivePrintView() != nullptr;
}

// Gives null without an active window, for a window that is no table, for a table whose data are
// gone and for a table without bars. Callers must therefore test it at each use, as the active
// window can change between two calls.
CPCDataView* CMainFrame::ActivePrintView() const
{
    // Of the windows only a contribution table's chart prints.
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    auto* table = active ? qobject_cast<CHSEADataTableWnd*>(active->widget()) : nullptr;
    return table && table->GetTableData() ? table->GetBars() : nullptr;
}

// The printer is made at the first use and then kept, so the reference stays valid for the life of
// the frame.
QPrinter& CMainFrame::Printer()
{
    // One printer for the program's session: Print Setup chooses its paper and orientation, and
    // Print and Print Preview use them. Its resolution is the screen's, the one the charts are
    // laid out in.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    return *m_pPrinter;
}

// Returns an empty text on success and otherwise the reason to show the user. The view is looked
// up anew because the window may have closed since the print command was given. Once a view is
// found, the active window is known to be a table, which is what lets the heading be read without
// further tests.
QString CMainFrame::PrintActiveView(QPrinter& printer)
{
    CPCDataView* view = ActivePrintView();
    if (!view)
        return QStringLiteral("The window to print has been closed.");
    // The page says what it shows: the window's model, result and band.
    const QString heading = qobject_cast<CHSEADataTableWnd*>(m_mdiArea->activeSubWindow()->widget())->PrintHeading();
    return CZoPrintJob::Print(printer, view->GetChart()->GetTitle(), [view, heading](QPainter& painter, QPagedPaintDevice& device) {
        return view->PrintPage(painter, device, heading);
    });
}

// True also when no table is active: this answers only whether the data may leave the program, and
// PrintActiveView finds out whether there is something to print.
bool CMainFrame::MayPrintActiveView() const
{
    // A print-out is a way out of the program like a copy: a locked model's values stay in.
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    auto* table = active ? qobject_cast<CHSEADataTableWnd*>(active->widget()) : nullptr;
    return !table || CViewClipboard::MayCopyDataOf({table->GetTableData()});
}

// Asks for permission before showing the dialog, so that a user does not choose a printer for
// nothing. Afterwards it puts back a custom paper, prints, and reports either the failure or the
// file that was written.
void CMainFrame::Print()
{
    if (!MayPrintActiveView())
        return;
    QPrinter& printer = Printer();
    // Copied before the dialog opens, since the dialog changes the printer's own layout. With a
    // custom paper of 200 x 300 mm and Letter coming back, the sizes differ, so the condition
    // below sets the copy again as its last step; the message appears only if the printer refuses
    // it.
    const QPageLayout chosen = printer.pageLayout();
    QPrintDialog dlg(&printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return;
    // The print dialog puts Letter in place of a custom paper size of Print Setup: the paper
    // chosen there is kept, or the user hears why not.
    if (chosen.pageSize().id() == QPageSize::Custom && !printer.pageLayout().pageSize().isEquivalentTo(chosen.pageSize())
        && !printer.setPageLayout(chosen))
        m_app.UserInteraction().ShowMessage(
            QStringLiteral("The printer %1 takes no paper of %2: the chart is printed on %3.")
                .arg(printer.printerName(), chosen.pageSize().name(), printer.pageLayout().pageSize().name()),
            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
    const QString reason = PrintActiveView(printer);
    if (!reason.isEmpty())
        m_app.UserInteraction().ShowMessage(QStringLiteral("The chart could not be printed:\n%1").arg(reason),
                                            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
    else if (CZoPrintJob::PrintsToFile(printer))
        m_wndStatusBar->showMessage(QStringLiteral("Printed to %1").arg(QDir::toNativeSeparators(printer.outputFileName())));
}

// Draws through the same PrintActiveView as Print, so the preview and the paper show the same
// page.
void CMainFrame::PrintPreview()
{
    if (!MayPrintActiveView())
        return;
    QPrintPreviewDialog dlg(&Printer(), this);
    QString reason;
    // Qt asks for the page when the preview opens and again whenever its layout is changed, so the
    // reason holds the outcome of the latest drawing. It is reported after the dialog has closed,
    // which gives one message instead of one for each repaint.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this, &reason](QPrinter* printer) {
        reason = PrintActiveView(*printer);
    });
    CZoModalDialogs::Exec(dlg);
    if (!reason.isEmpty())
        m_app.UserInteraction().ShowMessage(QStringLiteral("The chart could not be printed:\n%1").arg(reason),
                                            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
}

void CMainFrame::GetProjectSelection(CMElementList& list) const
{
    m_wndProjectWindow->GetSelection(&list);
}

CMElement* CMainFrame::GetSelectedElement() const
{
    return m_wndProjectWindow->GetSelectedElement();
}

void CMainFrame::ShowUserGuide()
{
    CUserGuideWnd::Open(this);
}

void CMainFrame::ShowAbout()
{
    CVerRes res;
    const bool loaded = res.Load(CModuleInfo::RunningProgramPath());
    const QString text = QStringLiteral("%1\r\nVersion. %2").arg(loaded ? res.GetFileDescription() : QString(),
                                                                loaded ? res.GetFileVersionText() : QString());
    CZoModalDialogs::About(this, tr("About Revo"), text + QStringLiteral("\n\n") + (loaded ? res.GetLegalCopyright() : QString()));
}

QString CMainFrame::AskOpenDocument()
{
    return CZoModalDialogs::OpenFileName(this, tr("Open"), QString(), tr("Revo Files (*.revo);;All Files (*)"));
}

// Returns true for any accepted name, an empty one included, so the caller has to decide what an
// empty name means. On cancel the name is unchanged.
bool CMainFrame::AskRename(QString& name)
{
    CDlgRename dlg(this);
    dlg.SetName(name);
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return false;
    name = dlg.GetName();
    return true;
}

// The sheet's changes are applied only after OK, and before the tables are refreshed, as these
// would otherwise be filled with the former number format. The return value tells the caller
// whether the options were accepted.
bool CMainFrame::EditOptions(CHSEAOptions& options, const QString& title)
{
    CPSheetOptions sheet(title, options, 0, this);
    if (CZoModalDialogs::Exec(sheet) != QDialog::Accepted)
        return false;
    sheet.Apply();
    // The tables show numbers as the options say: they are filled again.
    for (auto& [element, window] : m_tables)
        window->Refresh();
    return true;
}

QString CMainFrame::GetRecentFile(int index) const
{
    return m_app.GetRecentFileList().GetFile(index);
}

// The entries behind the removed one move up, so the ids in the File menu no longer fit until
// FillRecentFiles numbers them again at its next opening.
void CMainFrame::RemoveRecentFile(int index)
{
    m_app.GetRecentFileList().Remove(index);
}

namespace {

/// Qt's page set-up lists a custom paper nowhere: it shows the first paper of its list (Letter)
/// in its place, and its OK then sets that paper. The dialog is given the custom paper before it
/// shows, as a user enters it: its "Custom" entry, the size in millimetres, the orientation.
void ShowCustomPaper(QPageSetupDialog& dlg, const QPageLayout& layout)
{
    if (layout.pageSize().id() != QPageSize::Custom)
        return;
    // These are the object names inside Qt's own page set-up form, not a public interface. A
    // native dialog or a changed form does not have them, so each pointer may be null, and without
    // the essential ones the dialog is left as Qt fills it.
    auto* paper = dlg.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* unit = dlg.findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    auto* orientation = dlg.findChild<QRadioButton*>(
        layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // Gives -1 if the list is missing or has no entry starting with "Custom"; the function then
    // changes nothing.
    const int custom = paper ? paper->findText(QStringLiteral("Custom"), Qt::MatchStartsWith) : -1;
    if (custom < 0 || !width || !height)
        return;
    // The unit is set before the numbers, since the fields are read in the unit selected at that
    // time and the numbers below are millimetres.
    if (unit) {
        const int mm = unit->findData(QVariant::fromValue(QPageLayout::Millimeter));
        if (mm >= 0)
            unit->setCurrentIndex(mm);
    }
    paper->setCurrentIndex(custom);
    // The fields give the paper as it lies: in landscape its width is the long side.
    if (orientation)
        orientation->click();
    // The full rectangle follows the orientation: a paper of 100 x 200 mm laid in landscape gives
    // a width of 200 and a height of 100. The numbers go in last, so that choosing the unit, the
    // entry or the orientation cannot overwrite them.
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    width->setValue(size.width());
    height->setValue(size.height());
}

} // namespace

// The dialog's answer is not needed: on OK Qt writes the layout into the shared printer itself,
// where Print and PrintPreview find it, and on cancel the printer stays as it was.
void CMainFrame::PrintSetup()
{
    QPrinter& printer = Printer();
    QPageSetupDialog dlg(&printer, this);
    ShowCustomPaper(dlg, printer.pageLayout());
    CZoModalDialogs::Exec(dlg);
}

void CMainFrame::OpenTableWindow(CMElement* element)
{
    OpenDataTableWindow(element, m_wndProjectWindow);
}

bool CMainFrame::CheckCorvelVersion()
{
    // Reading the installed version may take a while, so it is done under the wait cursor. The
    // cursor is restored before Check gets the user interaction, so a message from it does not
    // appear with the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString installed;
    const bool started = CRevoCorvelCheck::ReadInstalledVersion(&installed);
    QApplication::restoreOverrideCursor();
    // Check asks for the version through a callback; this one hands over what was read above
    // instead of reading it again.
    return CRevoCorvelCheck::Check(m_app.UserInteraction(), [&](QString* version) {
        *version = installed;
        return started;
    });
}

// Any message other than the one for a pair is treated as a request for a single subsystem.
void CMainFrame::ChooseSubsystems(int message, int command, CMElement* element)
{
    if (message == RevoCmd::MsgSelectSubsystemPair)
        m_wndProjectWindow->OnSelectSubsystemPair(command, element);
    else
        m_wndProjectWindow->OnSelectSubsystem(command, element);
}

// Serves the commands and, through CFrameModifyHost, the modification dialogs. A message that is
// none of the three is ignored.
void CMainFrame::OpenModelDialog(int message, int command, int index)
{
    if (message == RevoCmd::MsgInputPowerDialog)
        m_wndProjectWindow->OnInputPowerDialog(command, index);
    else if (message == RevoCmd::MsgOneWattDialog)
        m_wndProjectWindow->OnOneWattDialog(command, index);
    else if (message == RevoCmd::MsgInputEnergyDialog)
        m_wndProjectWindow->OnInputEnergyDialog(command, index);
}

void CMainFrame::ShowStatus(const QString& text)
{
    m_wndStatusBar->showMessage(text);
}

void CMainFrame::StartComparison()
{
    m_wndProjectWindow->StartComparison();
}

void CMainFrame::DeleteSelection()
{
    m_wndProjectWindow->DeleteSelection();
}

// Carries out the commands that concern only the frame and its windows. The 3D view's commands are
// passed on together to Run3DCommand, and an id not listed here does nothing.
void CMainFrame::RunFrameCommand(int id)
{
    switch (id) {
    case RevoCmd::OpenTableWindows: {
        CMElementList selection;
        m_wndProjectWindow->GetSelection(&selection);
        for (CMElement* e : selection)
            OpenDataTableWindow(e, this);
        break;
    }
    case RevoCmd::ToggleProjectWindow:
        m_wndProjectWindow->setVisible(!m_wndProjectWindow->isVisible());
        break;
    case RevoCmd::LanguageEnglish:
        m_app.SetLanguage(CZoWinApp::kLanguageEnglish);
        break;
    case RevoCmd::LanguageJapanese:
        m_app.SetLanguage(CZoWinApp::kLanguageJapanese);
        break;
    case RevoCmd::CopyImage:
        // A widget grab needs no switching of the desktop's composition. The power flow copies
        // its own frame and says whether it could.
        if (QMdiSubWindow* active = m_mdiArea->activeSubWindow()) {
            // The order of the tests decides who may copy: a power flow handles its own copy, a 3D
            // model with locked data is refused, and a table must pass the copy check. Any other
            // window, an unlocked 3D model included, is grabbed as an image.
            auto* model3d = qobject_cast<CRevo3DModelFrame*>(active->widget());
            if (auto* flow = qobject_cast<CPowerFlowFrame*>(active->widget()))
                flow->CopyImage();
            else if (model3d && model3d->GetDocument()->IsShownDataLocked())
                CViewClipboard::RefuseLockedCopy();
            else if (auto* table = qobject_cast<CHSEADataTableWnd*>(active->widget());
                     !table || CViewClipboard::MayCopyDataOf({table->GetTableData()}))
                QApplication::clipboard()->setImage(active->widget()->grab().toImage());
        }
        break;
    case RevoCmd::GraphSettings:
        OpenGraphSettings();
        break;
    case RevoCmd::Open3DModel:
    case RevoCmd::MouseOperationPanel:
    case RevoCmd::ShowSelected:
    case RevoCmd::HideSelected:
    case RevoCmd::ToggleShow:
    case RevoCmd::ShowShell:
    case RevoCmd::ShowCav:
        Run3DCommand(id);
        break;
    default:
        break;
    }
}

void CMainFrame::OpenGraphSettings()
{
    // Noted before the call below, which may return a dialog that is already open. The callbacks
    // are attached only to a new one; attaching them each time would refresh the tables once more
    // for every opening.
    const bool created = GetCustomGraphDialog() == nullptr;
    CDlgCustomGraph* dialog = OpenCustomGraphDialog(this);
    if (created) {
        // The list is put together each time the dialog asks for it, so tables opened or closed
        // later are taken into account.
        dialog->SetTableLister([this] {
            // Every data table window, then every comparison window.
            QList<CMElement*> list;
            for (const QString& kind : {RevoTableWindow::kDataView, RevoTableWindow::kComparisonView})
                for (const auto& [element, window] : m_tables)
                    if (window->GetTableData() && window->GetTemplateName() == kind)
                        list << window->GetTableData();
            return list;
        });
        // The dialog may name an element whose window has been closed meanwhile; FindTableWindow
        // then gives null and the element is passed over.
        connect(dialog, &CDlgCustomGraph::settingsApplied, this, [this](const QList<CMElement*>& elements) {
            for (CMElement* e : elements)
                if (CHSEADataTableWnd* window = FindTableWindow(e))
                    window->Refresh();
        });
    }
    // Needed for an existing dialog too, which may still be bound to another table.
    BindGraphSettings();
}

// Runs at every window activation and after the dialog opens. If the active window is no table
// with data, the dialog keeps the table it was bound to, so moving to a 3D or power flow window
// does not empty it.
void CMainFrame::BindGraphSettings()
{
    CDlgCustomGraph* dialog = GetCustomGraphDialog();
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    auto* table = active ? qobject_cast<CHSEADataTableWnd*>(active->widget()) : nullptr;
    if (!dialog || !table || !table->GetTableData())
        return;
    dialog->SetDocument(table->GetTableData(), table->GetTemplateName() == RevoTableWindow::kComparisonView);
}

void CMainFrame::ShowImportedFileList(CHSEAProject* project)
{
    CDlgImportedFileListWnd dlg(project, this);
    CZoModalDialogs::Exec(dlg);
}

void CMainFrame::OpenUrl(const QUrl& url)
{
    // Calling an empty std::function throws, hence the test.
    if (m_opener)
        m_opener(url);
}

// The tests run in this order on purpose: CloseDocument comes last, because it can close the
// present document, which must not happen for an empty path or during a long operation. If it
// refuses, the drop is given up.
bool CMainFrame::OpenDroppedFile(const QString& path)
{
    if (path.isEmpty() || CRevoCommandTarget::IsBusy() || !m_commands.CloseDocument())
        return false;
    // Marks the program busy for the loading only; the mark is taken back when this method
    // returns, however the loading ends.
    CRevoCommandTarget::CBusyScope busy;
    const bool opened = m_app.OpenDocumentFile(path) != nullptr;
    // Done after a failure as well, because the former document is closed by then and the title
    // would still name it.
    UpdateFrameTitle();
    return opened;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts any kind of address at this point; whether it is a local file is sorted out when it
    // is dropped.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Opens the first local file and ignores the rest: of a web link, a.revo and b.revo dropped
// together, only a.revo is opened.
void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            OpenDroppedFile(url.toLocalFile());
            return;
        }
    }
}

// Closes even while the program is busy: the flag makes closeEvent skip its busy test. close()
// calls closeEvent before it returns, so the flag is needed only during that call and is reset at
// once; a later click on the close button is tested again.
void CMainFrame::Close()
{
    m_bCloseRequested = true;
    close();
    m_bCloseRequested = false;
}

// Both reasons to refuse, a running operation and a document that is not given up, are tested
// before anything is taken down. A refused close therefore leaves the colour bar and the
// application's proxy untouched.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (CRevoCommandTarget::IsBusy() && !m_bCloseRequested) {
        ShowBusyMessage();
        event->ignore();
        return;
    }
    if (!m_commands.CloseDocument()) {
        event->ignore();
        return;
    }
    // The colour bar outlives its viewers as a window of its own: left open it would stay alone
    // on screen and keep the program running.
    CloseColorBarDialog();
    m_app.ReleaseAppProxy();
    event->accept();
}
