/*
 * Builds the main window with its menus, its bar of buttons and selections, and the MDI area
 * holding the project windows. Menu items, buttons and shortcuts bring a command ID to OnCommand,
 * which has m_commands execute it and then refreshes what is enabled; RunFrameCommand does the
 * part that needs the window itself. The bar's selections take another path: the user's choice is
 * written to the project and the documents are updated. The Fill methods run the opposite way,
 * from the project into the boxes.
 */
#include "ui/CMainFrame.h"

#include "framework/CZoCommandGuard.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CAboutDlg.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"

#include "shell/CHarloDocument.h"
#include "shell/HarloCommandIds.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "framework/ui/CSXButton.h"
#include "framework/ui/CUserGuideWnd.h"
#include "gfx/COctaveManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

using namespace HarloCmd;

// These commands show an on/off state: AddCommand makes their actions checkable and
// UpdateCommandUi sets the mark.
bool IsCheckCommand(int id)
{
    return id == AutoCheckUpdate || id == ViewToolbar || id == ViewStatusBar;
}

/// The item data of a combo box's current entry; -1 without one.
int CurrentData(const QComboBox* box)
{
    // Callers need the stored list index, not the row: the boxes leave entries out and the cavity
    // boxes are sorted, so cavity 7 may well stand in row 0.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

} // namespace

// --- the bar ------------------------------------------------------------------------------------------------

CMainFrame::CMyDialogBar::CMyDialogBar(QWidget* parent)
    : QWidget(parent)
    , kindLabel(new QLabel(QStringLiteral("    Freq."), this))
    , lower(new QComboBox(this))
    , upper(new QComboBox(this))
    , target(new QComboBox(this))
    , changeSource(new QCheckBox(QStringLiteral("Change Source"), this))
    , source(new QComboBox(this))
{
    setObjectName(QStringLiteral("Bar5288"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    const std::pair<int, const char*> icons[] = {
        {FileNew, ":/harlo/144.svg"}, {FileOpen, ":/harlo/145.svg"}, {FileSave, ":/harlo/314.svg"},
        {AppAbout, ":/harlo/1004.svg"}};
    // The texts run parallel to icons, with t counting along. A button added there needs its tip
    // at the same place here.
    const char* tips[] = {"New", "Open", "Save", "About"};
    int t = 0;
    for (const auto& [id, icon] : icons) {
        auto* button = new CSXButton(this);
        button->setObjectName(QStringLiteral("Button%1").arg(id));
        button->SetIcon(QLatin1String(icon), 16, 16);
        button->setFixedSize(26, 24);
        button->setToolTip(QLatin1String(tips[t++]));
        row->addWidget(button);
        // The frame connects and enables the buttons through this map, so a button missing from it
        // would do nothing.
        buttons[id] = button;
    }
    kindLabel->setObjectName(QStringLiteral("Label1377"));
    kindLabel->setMinimumWidth(70);
    row->addWidget(kindLabel);
    lower->setObjectName(QStringLiteral("Combo1101"));
    upper->setObjectName(QStringLiteral("Combo1103"));
    row->addWidget(lower);
    row->addWidget(new QLabel(QStringLiteral("-"), this));
    row->addWidget(upper);
    row->addWidget(new QLabel(QStringLiteral("Hz"), this));
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Target:"), this));
    target->setObjectName(QStringLiteral("Combo1143"));
    target->setMinimumWidth(140);
    row->addWidget(target);
    changeSource->setObjectName(QStringLiteral("Check1123"));
    row->addWidget(changeSource);
    source->setObjectName(QStringLiteral("Combo1145"));
    source->setMinimumWidth(140);
    row->addWidget(source);
    row->addStretch(1);
}

// --- the frame ----------------------------------------------------------------------------------------------

CMainFrame::CMainFrame(CHarloApp& app)
    : m_app(app)
    , m_commands(app, *this)
    , m_mdiArea(new QMdiArea(this))
    , m_bar(new CMyDialogBar(this))
    , m_barHolder(new QToolBar(QStringLiteral("Toolbar"), this))
    , m_idleTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/harlo/101.svg")));
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A window that closes gives the front back to the one the user worked in before it (the
    // summary a sheet was opened from), not to the first one opened: the project window's
    // buttons would take the next click.
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdiArea);
    setAcceptDrops(true);

    m_barHolder->setObjectName(QStringLiteral("DialogBar"));
    m_barHolder->setMovable(false);
    m_barHolder->addWidget(m_bar);
    addToolBar(Qt::TopToolBarArea, m_barHolder);
    statusBar()->showMessage(QStringLiteral("Ready"));

    CreateMenus();
    for (auto& [id, button] : m_bar->buttons) {
        // The ID is copied because C++17 does not let a lambda capture a structured binding.
        const int command = id;
        connect(button, &QPushButton::clicked, this, [this, command] { CZoCommandGuard::Run([&] { OnCommand(command); }); });
    }
    // The activated signal comes only from a choice by the user, and the check box's clicked is
    // not sent by setChecked. The Fill methods can therefore clear and set these controls without
    // writing back to the project.
    connect(m_bar->lower, qOverload<int>(&QComboBox::activated), this, [this] { OnFreqRangeChanged(); });
    connect(m_bar->upper, qOverload<int>(&QComboBox::activated), this, [this] { OnFreqRangeChanged(); });
    connect(m_bar->target, qOverload<int>(&QComboBox::activated), this, [this] { OnTargetChanged(); });
    connect(m_bar->changeSource, &QCheckBox::clicked, this, [this] { OnChangeSource(); });
    connect(m_bar->source, qOverload<int>(&QComboBox::activated), this, [this] { OnSourceChanged(); });
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUi(); });

    // The bars follow the program as it idles, as the menus do when they open.
    m_idleTimer->setInterval(500);
    connect(m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    m_idleTimer->start();

    m_askOpen = [this] {
        // The filters are fetched each time the prompt opens; ";;" is Qt's separator between file
        // filters.
        return CZoModalDialogs::OpenFileName(this, QStringLiteral("Open"), QString(),
                                             m_app.GetOpenFilters().join(QStringLiteral(";;")));
    };
    m_opener = [](const QUrl& url) {
        // Only the program's web pages: nothing else is handed to the desktop.
        if (url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    };
    resize(1100, 720);
    // Puts the bar into a defined state before the window shows. Kind 0 keeps the range boxes
    // disabled even if a project is already current.
    OnProjectChanged(0);
    RefreshTitle();
    UpdateCommandUi();
}

CMainFrame::~CMainFrame()
{
    m_idleTimer->stop();
    // A window still shown is hidden by QWidget's destructor, which activates MDI children
    // again: by then this object is only a QWidget and must not hear of it.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setCheckable(IsCheckCommand(id));
    if (!keys.isEmpty())
        action->setShortcuts(keys);
    // The triggered signal is not sent by setChecked, so refreshing a check mark in
    // UpdateCommandUi does not run the command.
    connect(action, &QAction::triggered, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    // UpdateCommandUi works from this map. An ID added twice would leave only the later action
    // being refreshed.
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateMenus()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    AddCommand(m_fileMenu, FileNew, QStringLiteral("&New"), {QKeySequence(QStringLiteral("Ctrl+N"))});
    AddCommand(m_fileMenu, FileOpen, QStringLiteral("&Open..."), {QKeySequence(QStringLiteral("Ctrl+O"))});
    AddCommand(m_fileMenu, FileClose, QStringLiteral("&Close"));
    AddCommand(m_fileMenu, FileSave, QStringLiteral("&Save"), {QKeySequence(QStringLiteral("Ctrl+S"))});
    AddCommand(m_fileMenu, FileSaveAs, QStringLiteral("Save &As..."));
    // Marks the place of the recent files, which FillRecentFiles inserts between this separator
    // and the next one.
    m_recentSeparator = m_fileMenu->addSeparator();
    m_fileMenu->addSeparator();
    AddCommand(m_fileMenu, AppExit, QStringLiteral("E&xit"));
    // Connected before the loop below connects UpdateCommandUi. Qt calls slots in the order of
    // connection, so the entries are rebuilt first and then get their enabled state in the same
    // opening of the menu.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::FillRecentFiles);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, EditUndo, QStringLiteral("&Undo"),
               {QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Alt+Backspace"))});
    edit->addSeparator();
    AddCommand(edit, EditCut, QStringLiteral("Cu&t"),
               {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))});
    AddCommand(edit, EditCopy, QStringLiteral("&Copy"),
               {QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))});
    AddCommand(edit, EditPaste, QStringLiteral("&Paste"),
               {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddCommand(view, ViewToolbar, QStringLiteral("&Toolbar"));
    AddCommand(view, ViewStatusBar, QStringLiteral("&Status Bar"));

    QMenu* project = menuBar()->addMenu(QStringLiteral("&Project"));
    AddCommand(project, DefineSystemSt, QStringLiteral("Define &Structural SYSTEM..."));
    AddCommand(project, ShowSummarySt, QStringLiteral("Show S&tructural Summary"));

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    AddCommand(m_windowMenu, WindowNew, QStringLiteral("&New Window"));
    AddCommand(m_windowMenu, WindowCascade, QStringLiteral("&Cascade"));
    AddCommand(m_windowMenu, WindowTile, QStringLiteral("&Tile"));
    AddCommand(m_windowMenu, WindowArrange, QStringLiteral("&Arrange Icons"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowList);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, HelpGuide, QStringLiteral("&User Guide"), {QKeySequence(Qt::Key_F1)});
    help->addSeparator();
    AddCommand(help, CheckUpdate, QStringLiteral("&Check Update"));
    AddCommand(help, AutoCheckUpdate, QStringLiteral("Auto &Run Check Update"));
    AddCommand(help, ShowHistory, QStringLiteral("Show &History"));
    help->addSeparator();
    AddCommand(help, AppAbout, QStringLiteral("&About Harlo..."));

    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            // A disabled item tells why on its tip.
            menu->setToolTipsVisible(true);
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
        }
    }

    // F6 and Shift+F6 go from window to window.
    for (const auto& [id, key] : {std::pair{NextPane, "F6"}, std::pair{PrevPane, "Shift+F6"}}) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QLatin1String(key)));
        const int command = id;
        connect(action, &QAction::triggered, this, [this, command] { CZoCommandGuard::Run([&] { OnCommand(command); }); });
        // These actions belong to no menu, so they must be added to the window itself for their
        // shortcuts to work.
        addAction(action);
        m_actions[id] = action;
    }
}

QAction* CMainFrame::FindAction(int id) const
{
    // Null for an ID without an action; the recent files, for example, have none until the File
    // menu has opened once.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::FillRecentFiles()
{
    for (QAction* a : m_recentActions) {
        // The entry must leave the map before its action is deleted, because the idle timer has
        // UpdateCommandUi walk the map and it would touch a deleted action.
        m_actions.erase(a->data().toInt());
        m_fileMenu->removeAction(a);
        delete a;
    }
    m_recentActions.clear();
    const QStringList names = m_app.GetRecentFiles();
    // This is the separator after the marker; inserting each file before it keeps the order of the
    // list. If nothing followed the marker, value() would give null and insertAction would append.
    QAction* before = m_fileMenu->actions().value(m_fileMenu->actions().indexOf(m_recentSeparator) + 1);
    for (int i = 0; i < names.size(); ++i) {
        // IDs count from RecentFileFirst but labels from 1: names[0] gets the ID RecentFileFirst
        // and the label "&1" with its name.
        const int id = RecentFileFirst + i;
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(names[i]), m_fileMenu);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        m_fileMenu->insertAction(before, action);
        m_recentActions << action;
        m_actions[id] = action;
    }
}

void CMainFrame::FillWindowList()
{
    // The separator is in this list too and goes with the entries. None of them is in m_actions,
    // so UpdateCommandUi does not concern itself with them.
    for (QAction* a : m_windowActions) {
        m_windowMenu->removeAction(a);
        delete a;
    }
    m_windowActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowActions << m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
        a->setCheckable(true);
        // currentSubWindow still answers when the main window is not the active one, where
        // activeSubWindow would give null. The methods that look for the front window below rely
        // on this as well.
        a->setChecked(w == m_mdiArea->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { m_mdiArea->setActiveSubWindow(w); });
        m_windowActions << a;
    }
}

void CMainFrame::OnCommand(int id)
{
    m_commands.Execute(id);
    // Refreshing at once spares the user the wait for the next tick of the idle timer, up to 500
    // ms.
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi()
{
    // One state is taken for the whole pass, so a menu item and the bar button of the same command
    // agree.
    const CHarloCommandState state = m_commands.State();
    for (auto& [id, action] : m_actions) {
        // An empty reason means that the command is allowed; any other text disables it and
        // becomes its tip.
        const QString reason = CHarloCommandRules::DisabledReason(id, state);
        action->setEnabled(reason.isEmpty());
        action->setStatusTip(reason);
        // An enabled item shows its own text without the mnemonic mark, so "&Save" gives "Save".
        action->setToolTip(reason.isEmpty() ? action->text().remove(QLatin1Char('&')) : reason);
        if (action->isCheckable() && !m_recentActions.contains(action))
            action->setChecked(CHarloCommandRules::IsChecked(id, state));
    }
    for (auto& [id, button] : m_bar->buttons) {
        const QString reason = CHarloCommandRules::DisabledReason(id, state);
        button->setEnabled(reason.isEmpty());
    }
    for (CHarloFrame* frame : ProjectFrames())
        frame->GetBar()->UpdateControls(m_commands);
}

CHarloProject* CMainFrame::Project() const
{
    // The project document registers itself as current when it is made, so the bar fills
    // while the document is still being opened.
    return GetCurrentHarloProject();
}

// --- the bar's selections --------------------------------------------------------------------------------

void CMainFrame::OnProjectChanged(int kind)
{
    // The kind is stored first, because FillFreqRange and UpdateSourceControls read it from the
    // member.
    m_nCurrentKind = kind;
    FillFreqRange();
    FillTargets();
    UpdateSourceControls();
    RefreshTitle();
}

void CMainFrame::FillFreqRange()
{
    m_bar->lower->clear();
    m_bar->upper->clear();
    m_bar->kindLabel->setText(m_nCurrentKind == 1   ? QStringLiteral("Freq.(ST)")
                              : m_nCurrentKind == 2 ? QStringLiteral("Freq.(AC)")
                                                    : QStringLiteral("    Freq."));
    CHarloProject* project = Project();
    // The boxes were cleared above, so without a project they are left empty as well as disabled.
    if (!project) {
        m_bar->lower->setEnabled(false);
        m_bar->upper->setEnabled(false);
        return;
    }
    const int kind = m_nCurrentKind;
    m_bar->lower->setEnabled(kind != 0);
    m_bar->upper->setEnabled(kind != 0);
    const COctaveManager* bands = project->GetFreqBands();
    const int count = bands ? bands->GetFreqCount() : 0;
    const int lowest = project->GetFreqLowerIndex(kind);
    const int highest = project->GetFreqUpperIndex(kind);
    // The stored range is held within the bands there are: with 20 bands, a range of -1 to 25
    // becomes 0 to 19.
    const int start = std::max(project->GetFreqRangeStart(kind), 0);
    const int end = std::min(project->GetFreqRangeEnd(kind), count - 1);
    int lowerPos = -1, upperPos = -1;
    for (int i = 0; i < count; ++i) {
        if (i < lowest || i > highest)
            continue;
        // Only the text is cut to a whole number, so 31.5 shows as 31; the item's data keeps the
        // exact band index.
        const QString text = QString::asprintf("%d", int(bands->GetFreq(i)));
        m_bar->lower->addItem(text, i);
        m_bar->upper->addItem(text, i);
        // Rows count only the bands let through: with lowest at 3, band 5 stands in row 2. A start
        // or end outside lowest to highest is not met here, its position stays -1 and the box
        // shows no selection.
        if (i == start)
            lowerPos = m_bar->lower->count() - 1;
        if (i == end)
            upperPos = m_bar->upper->count() - 1;
    }
    m_bar->lower->setCurrentIndex(lowerPos);
    m_bar->upper->setCurrentIndex(upperPos);
    // The project holds the range shown.
    project->SetFreqRange(kind, start, end);
}

void CMainFrame::OnFreqRangeChanged()
{
    CHarloProject* project = Project();
    // SetFreqRange takes both ends together, so a box without a selection on either side stops the
    // change.
    if (!project || m_bar->lower->currentIndex() < 0 || m_bar->upper->currentIndex() < 0)
        return;
    project->SetFreqRange(m_nCurrentKind, CurrentData(m_bar->lower), CurrentData(m_bar->upper));
    m_app.UpdateAllDocuments();
}

void CMainFrame::FillTargets()
{
    m_bar->target->clear();
    CHarloProject* project = Project();
    // The names come from model 1, the default model, whichever model is selected in the project
    // window.
    const CHarloModelData* model = project ? project->GetModel(1) : nullptr;
    if (!model) {
        m_bar->target->setEnabled(false);
        return;
    }
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    for (int i = 0; i < cavities.GetSize(); ++i) {
        // Empty slots and cavities with an nInput other than 0 are left out. The list index goes
        // along as data, since neither this filter nor the sort below keeps rows and indices
        // alike.
        if (cavities[i] && cavities[i]->nInput == 0)
            m_bar->target->addItem(cavities[i]->strName, i);
    }
    m_bar->target->model()->sort(0);
    // The target is an index into the cavity list, not a row. After the sort its row is unknown
    // and is found again by name; a target that was filtered out is not found, and the box stays
    // without a selection.
    const int target = project->GetTargetModel();
    // A combo box selects the first item added to it when it was empty. Without this line it would
    // show a target that nobody chose.
    m_bar->target->setCurrentIndex(-1);
    if (target >= 0 && target < cavities.GetSize() && cavities[target])
        m_bar->target->setCurrentIndex(m_bar->target->findText(cavities[target]->strName, Qt::MatchExactly));
    // Below level 80 the target is shown but cannot be changed; UpdateSourceControls holds the
    // source to the same limit.
    m_bar->target->setEnabled(GetProgressLevel(project) >= 80);
}

void CMainFrame::OnTargetChanged()
{
    CHarloProject* project = Project();
    if (!project || m_bar->target->currentIndex() < 0)
        return;
    CProjectManager manager;
    manager.SetTarget(CurrentData(m_bar->target));
    // A source chosen for the old target is dropped (-1 means none), as it could be the very
    // cavity that has just become the target. This must come before UpdateSourceControls, which
    // reads the project's source.
    manager.SetSource(-1);
    UpdateSourceControls();
    m_app.UpdateAllDocuments();
}

void CMainFrame::UpdateSourceControls()
{
    const CHarloProject* project = Project();
    if (!project) {
        m_bar->changeSource->setEnabled(false);
        m_bar->changeSource->setChecked(false);
        m_bar->source->setEnabled(false);
        return;
    }
    const int level = GetProgressLevel(project);
    // The source belongs to kind 2 alone. For other kinds the controls are only disabled; the
    // check mark and the list stay as they were.
    if (m_nCurrentKind != 2) {
        m_bar->changeSource->setEnabled(false);
        m_bar->source->setEnabled(false);
    } else if (level >= 80 && project->GetCurrentSource() != -1) {
        m_bar->changeSource->setEnabled(true);
        m_bar->changeSource->setChecked(true);
        m_bar->source->setEnabled(true);
    } else {
        // With no source set, at most the check box is open, and only from level 80 on; ticking it
        // is what fills the list.
        m_bar->changeSource->setEnabled(level >= 80);
        m_bar->changeSource->setChecked(false);
        m_bar->source->setEnabled(false);
        m_bar->source->clear();
    }
}

void CMainFrame::OnChangeSource()
{
    if (!Project())
        return;
    // Ticking only offers the list, and the project's source changes when an entry is picked in
    // OnSourceChanged. Unticking takes effect at once.
    if (m_bar->changeSource->isChecked()) {
        FillSources();
        m_bar->source->setEnabled(true);
    } else {
        m_bar->source->clear();
        m_bar->source->setEnabled(false);
        CProjectManager().SetSource(-1);
    }
    m_app.UpdateAllDocuments();
}

void CMainFrame::FillSources()
{
    m_bar->source->clear();
    const CHarloProject* project = Project();
    const CHarloModelData* model = project ? project->GetModel(1) : nullptr;
    // The list stays empty until the model has a target cavity, because the filter below has to
    // leave that one out.
    if (!model || model->GetTargetCavity() == -1)
        return;
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    for (int i = 0; i < cavities.GetSize(); ++i) {
        // The same filter as in FillTargets, less the target itself, so the bar cannot make one
        // cavity both target and source.
        if (cavities[i] && cavities[i]->nInput == 0 && i != model->GetTargetCavity())
            m_bar->source->addItem(cavities[i]->strName, i);
    }
    m_bar->source->model()->sort(0);
    // Nothing is preselected; otherwise the box would show a source that the project does not
    // have.
    m_bar->source->setCurrentIndex(-1);
}

void CMainFrame::OnSourceChanged()
{
    if (!Project() || m_bar->source->currentIndex() < 0)
        return;
    CProjectManager().SetSource(CurrentData(m_bar->source));
    m_app.UpdateAllDocuments();
}

void CMainFrame::OnSiblingMessage(int code, long processId)
{
    // 0 stands for no process and is refused first, or it would match when no sibling's ID is
    // known. Messages from other processes are ignored.
    if (processId != 0 && processId == m_app.GetFennicProcessId())
        m_app.OnSiblingExit(code);
}

// --- windows -------------------------------------------------------------------------------------------------

CHarloFrame* CMainFrame::CreateProjectFrame(CHarloDocument& doc)
{
    // The frame's commands come back through OnCommand, so they take the same guarded path as the
    // menus, refresh included.
    auto* frame = new CHarloFrame(m_app, doc, [this](int id) { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    // The MDI area becomes the frame's parent and deletes it with itself, so the caller must not
    // delete the pointer it gets.
    m_mdiArea->addSubWindow(frame);
    frame->SetCaption(doc.GetTitle());
    return frame;
}

std::vector<CHarloFrame*> CMainFrame::ProjectFrames() const
{
    std::vector<CHarloFrame*> frames;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        // The cast gives null for subwindows of another class, so only project windows are
        // collected.
        if (auto* f = qobject_cast<CHarloFrame*>(w))
            frames.push_back(f);
    }
    return frames;
}

CHarloFrame* CMainFrame::ActiveProjectFrame() const
{
    return qobject_cast<CHarloFrame*>(m_mdiArea->currentSubWindow());
}

CHarloTableView* CMainFrame::ActiveTable() const
{
    QMdiSubWindow* w = m_mdiArea->currentSubWindow();
    // findChild searches the whole window and takes the first table it meets. Copying therefore
    // works in any subwindow that holds such a table, not just in the project window.
    return w ? w->findChild<CHarloTableView*>() : nullptr;
}

IZoFrame* CMainFrame::GetActiveFrame() const
{
    // Null both without a subwindow and for one that does not implement IZoFrame.
    return dynamic_cast<IZoFrame*>(m_mdiArea->currentSubWindow());
}

bool CMainFrame::OpenDroppedFile(const QString& path)
{
    if (path.isEmpty() || CHarloCommandTarget::IsBusy())
        return false;
    const CZoDocument* doc = m_app.OpenDocumentFile(path);
    RefreshTitle();
    UpdateCommandUi();
    // True only when the document that comes back is this very file. QFileInfo compares the place
    // on disk, so a relative and an absolute path to one file count as equal.
    return doc && QFileInfo(doc->GetPathName()) == QFileInfo(path);
}

void CMainFrame::ShowWindow()
{
    // From the second call on, showNormal also brings back a minimised window; raise and
    // activateWindow then put it in front.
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
    return qint64(winId());
}

qint64 CMainFrame::GetClientHandle() const
{
    // A handle set in m_clientHandle goes first. effectiveWinId may answer with the handle of a
    // native parent, where winId would force the MDI area to become a native window.
    return m_clientHandle != 0 ? m_clientHandle : qint64(m_mdiArea->effectiveWinId());
}

void CMainFrame::FillClientArea(IZoFrame* frame)
{
    auto* window = dynamic_cast<QMdiSubWindow*>(frame);
    if (!window)
        return;
    // A maximised or minimised window has to return to normal before it is given a geometry. The
    // size is that of the viewport at this moment and does not follow later resizing.
    window->showNormal();
    window->setGeometry(QRect(QPoint(0, 0), m_mdiArea->viewport()->size()));
    window->raise();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
}

void CMainFrame::RefreshTitle()
{
    const CHarloDocument* doc = m_app.GetProjectDocument();
    // Both texts go in with a single arg call, so a title that itself contains "%1" is not filled
    // in a second time.
    setWindowTitle(doc ? QStringLiteral("%1 - %2").arg(CHarloApp::kAppName, doc->GetTitle()) : CHarloApp::kAppName);
}

// --- IHarloCommandUi ---------------------------------------------------------------------------------------

void CMainFrame::FillFrameState(CHarloCommandState& state) const
{
    state.mainFrame = true;
    // isVisibleTo tells whether the bar would show together with the frame, so the state is also
    // right while the frame is still hidden during the start.
    state.toolbarVisible = m_barHolder->isVisibleTo(const_cast<CMainFrame*>(this));
    state.statusBarVisible = statusBar()->isVisibleTo(const_cast<CMainFrame*>(this));
    state.frameCount = int(m_mdiArea->subWindowList().size());
    const CHarloTableView* table = ActiveTable();
    state.copyAvailable = table && table->HasSelection();
    state.projectViewActive = ActiveProjectFrame() != nullptr;
}

int CMainFrame::GetSelectedModel()
{
    CHarloFrame* frame = ActiveProjectFrame();
    // This can change the selection: with no row selected, the view selects its second row and
    // answers 1. Without a project window in front the answer is -1.
    return frame ? frame->GetView()->GetSelectedModel() : -1;
}

void CMainFrame::ShowUserGuide()
{
    CUserGuideWnd::Open(this);
}

void CMainFrame::ShowAbout()
{
    CAboutDlg about(this);
    CZoModalDialogs::Exec(about);
}

QString CMainFrame::AskOpenDocument()
{
    return m_askOpen ? m_askOpen() : QString();
}

void CMainFrame::OpenUrl(const QUrl& url)
{
    if (m_opener)
        m_opener(url);
}

void CMainFrame::RunFrameCommand(int id)
{
    switch (id) {
    case AppExit:
        // Exit goes through closeEvent, so it meets the same busy test and question about saving
        // as the window's close button.
        close();
        break;
    case EditCopy:
        if (CHarloTableView* table = ActiveTable())
            table->CopySelection();
        break;
    case ViewToolbar:
        m_barHolder->setVisible(!m_barHolder->isVisibleTo(this));
        break;
    case ViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisibleTo(this));
        break;
    case WindowNew:
        // Opens a further frame with the same view class on the same document; with no IZoFrame in
        // front, nothing happens.
        if (IZoFrame* active = GetActiveFrame())
            m_app.OpenViewFrame(active->GetViewClass(), active->GetDocument());
        break;
    case WindowCascade:
        m_mdiArea->cascadeSubWindows();
        break;
    case WindowTile:
        m_mdiArea->tileSubWindows();
        break;
    case WindowArrange:
        // Minimised windows line up along the bottom when shown minimised again.
        for (QMdiSubWindow* w : m_mdiArea->subWindowList())
            if (w->isMinimized())
                w->showMinimized();
        break;
    case NextPane:
        m_mdiArea->activateNextSubWindow();
        break;
    case PrevPane:
        m_mdiArea->activatePreviousSubWindow();
        break;
    default:
        break;
    }
}

// --- events ----------------------------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A running calculation pumps events: the window stays until it has ended.
    if (CHarloCommandTarget::IsBusy()) {
        statusBar()->showMessage(QStringLiteral("The program is busy with a long operation."));
        event->ignore();
        return;
    }
    CHarloDocument* doc = m_app.GetProjectDocument();
    // A false answer keeps the window and the document open.
    if (doc && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    // Done only when nothing can refuse the close any more; a close that was turned down leaves
    // the automation running.
    m_app.EndAutomation();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Anything that carries URLs is accepted while dragging; whether it is a local file is decided
    // at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first of several dropped files is looked at, and nothing is opened when it is not a
    // local one.
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        OpenDroppedFile(urls.front().toLocalFile());
    }
}
