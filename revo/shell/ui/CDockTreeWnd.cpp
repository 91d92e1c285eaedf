/*
 * Runs the dockable project window: one tab with an element tree for each model, and the commands
 * that show, compare and delete results. A command that needs subsystem names goes through a
 * modeless chooser, whose Notify comes back to the same handler and ends in ShowResult. ShowResult
 * builds the function, adds it to the tree and opens its table, or feeds a running comparison,
 * which keeps one window per type. Elements are held here by plain pointers, so the element watch
 * and the guards must clear them before an element is freed. Windows of other parts of the program
 * are reached through the services object.
 */
#include "ui/CDockTreeWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoToolWindowKeeper.h"

#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/IProjectWindowServices.h"

#include "shell/CComparisonBuilder.h"
#include "shell/CDlgShowData.h"
#include "shell/CProjectWindowRules.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoProject.h"
#include "shell/CShowResultBuilder.h"
#include "shell/RevoShellStringIds.h"

#include "model/CDBFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CMElementGuard.h"
#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"

#include <QApplication>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace {

// The default services: nothing of other parts of the program opens.
IProjectWindowServices& NoServices()
{
    // One object serves each window that has no services of its own, so Services can return a
    // reference and its callers need no null test.
    static IProjectWindowServices services;
    return services;
}

// A wait cursor for the length of a scope.
class CWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. Leaving the pop to
    // the destructor covers the early returns of ShowResult as well.
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// A type's position in this table is its index in m_comparisons, so the two must keep the same
// length.
constexpr int kComparisonTypes[4] = {ElementType::EnergyFunc, ElementType::VelocityLevels, ElementType::CavitySpl,
                                     ElementType::EnergyRatio};

// The second line of a command's string: the chooser's caption.
QString CaptionOf(int commandId)
{
    // For a string "Prompt\nCaption" this gives "Caption". A string of one line gives an empty
    // text, and the choosers' SetTitle then keeps the title they have.
    const QStringList lines = RevoContext().LoadString(commandId).split(QLatin1Char('\n'));
    return lines.size() > 1 ? lines[1] : QString();
}

} // namespace

CDockTreeWnd::CDockTreeWnd(QWidget* parent)
    : QDockWidget(parent)
    , m_pBuilder(std::make_unique<CShowResultBuilder>())
    , m_pComparison(std::make_unique<CComparisonBuilder>())
{
    setObjectName(QStringLiteral("ProjectWindow"));
    setWindowTitle(QStringLiteral("Project Window"));
    m_wndTabs = new QTabWidget(this);
    m_wndTabs->setObjectName(QStringLiteral("ProjectTabs"));
    m_wndTabs->setUsesScrollButtons(true);
    setWidget(m_wndTabs);
    // The callback captures this window; the destructor ends the subscription.
    m_nWatchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) { ForgetElement(dying); });
}

CDockTreeWnd::~CDockTreeWnd()
{
    // Comes first, so that no notice about an element reaches the window while its dialogs are
    // being taken down.
    CRevoElementWatch::Instance().Unsubscribe(m_nWatchId);
    // The modeless dialogs go with the window; the trees go with the tab window.
    delete m_pInputPowerDlg.data();
    delete m_p1WInputPowerDlg.data();
    delete m_pSubsystemDlg.data();
    delete m_pPairDlg.data();
}

void CDockTreeWnd::SetServices(IProjectWindowServices* services)
{
    // The object is only pointed to and not deleted by this window, so it has to stay alive while
    // it is set. Null brings back the default services.
    m_pServices = services;
}

IProjectWindowServices& CDockTreeWnd::Services() const
{
    return m_pServices ? *m_pServices : NoServices();
}

CRevoDoc* CDockTreeWnd::GetRevoDoc() const
{
    // A document set for this window goes before the application's current one. The result can be
    // null, so callers have to test it.
    if (m_pDoc)
        return m_pDoc;
    CRevoApp* app = CRevoApp::Current();
    return app ? app->GetDocument() : nullptr;
}

int CDockTreeWnd::GetModelProjectIndex(const CMElement* element) const
{
    CRevoDoc* doc = GetRevoDoc();
    // The element must itself be a model project; its parents are not searched. For a result,
    // ModelProjectOf has to be called first.
    const auto* project = DynamicDowncast<CHSEAProject>(element);
    return doc && project ? doc->GetProject().IndexOfModelProject(project) : -1;
}

void CDockTreeWnd::SetShowResultBuilder(std::unique_ptr<CShowResultBuilder> builder)
{
    // Null puts the standard builder back, so m_pBuilder is never empty and ShowResult can use it
    // without a test.
    m_pBuilder = builder ? std::move(builder) : std::make_unique<CShowResultBuilder>();
}

CHSEAProject* CDockTreeWnd::ModelProjectOf(const CMElement* element)
{
    // The search starts at the parent, so a model project handed in is not its own answer. Null
    // means that no model project lies above the element.
    for (CMElement* e = element ? element->GetParent() : nullptr; e; e = e->GetParent())
        if (auto* project = DynamicDowncast<CHSEAProject>(e))
            return project;
    return nullptr;
}

// --- tabs and trees ---------------------------------------------------------------------------------

CMTreeCtrl* CDockTreeWnd::AddModelTab(const QString& name)
{
    auto* tree = new CMTreeCtrl(m_wndTabs);
    // The number comes from the tab count before this tree is added: 200 for the first tab, 201
    // for the second.
    tree->setObjectName(QStringLiteral("ModelTree%1").arg(200 + m_wndTabs->count()));
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnTreeDoubleClicked(); });
    const int index = m_wndTabs->addTab(tree, name);
    m_wndTabs->setCurrentIndex(index);
    return tree;
}

void CDockTreeWnd::RemoveModelTab(int index)
{
    if (index < 0 || index >= m_wndTabs->count())
        return;
    QWidget* page = m_wndTabs->widget(index);
    // removeTab only takes the page out of the tab widget and does not delete it, so the tree has
    // to be disposed of separately.
    m_wndTabs->removeTab(index);
    CZoModalLoop::Dispose(page);
}

void CDockTreeWnd::RenameTab(int index, const QString& name)
{
    if (index < 0 || index >= m_wndTabs->count())
        return;
    m_wndTabs->setTabText(index, name);
    // The tab is relabelled because its model project was renamed: so is the tree's root.
    if (CMTreeCtrl* tree = GetTree(index))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tree->UpdateElement(CMTreeCtrl::ElementOf(tree->topLevelItem(i)));
}

int CDockTreeWnd::GetTabCount() const
{
    return m_wndTabs->count();
}

int CDockTreeWnd::GetActiveTabIndex() const
{
    return m_wndTabs->currentIndex();
}

void CDockTreeWnd::SetActiveTab(int index)
{
    if (index >= 0 && index < m_wndTabs->count())
        m_wndTabs->setCurrentIndex(index);
}

CMTreeCtrl* CDockTreeWnd::GetActiveTree() const
{
    return qobject_cast<CMTreeCtrl*>(m_wndTabs->currentWidget());
}

CMTreeCtrl* CDockTreeWnd::GetTree(int index) const
{
    // Only -1 stands for the active tab; any other index outside the range gives null.
    if (index == -1)
        return GetActiveTree();
    if (index < 0 || index >= m_wndTabs->count())
        return nullptr;
    return qobject_cast<CMTreeCtrl*>(m_wndTabs->widget(index));
}

CMTreeCtrl* CDockTreeWnd::TreeAt(int tab) const
{
    // The -1 of GetModelProjectIndex passes through here as well, so an element whose model
    // project is not found in the document goes to the tree in view.
    return GetTree(tab);
}

void CDockTreeWnd::GetSelection(CMElementList* list) const
{
    if (!list)
        return;
    // Cleared before the tree is looked up, so without an active tree the caller gets an empty
    // list and not its old entries.
    list->Clear();
    if (CMTreeCtrl* tree = GetActiveTree())
        tree->GetSelection(*list);
}

CMElement* CDockTreeWnd::GetSelectedElement() const
{
    CMTreeCtrl* tree = GetActiveTree();
    return tree ? tree->GetSelectedElement() : nullptr;
}

void CDockTreeWnd::RemoveAllTabs()
{
    // Runs from the last tab down, because removing a tab shifts the index of each one after it.
    for (int i = m_wndTabs->count() - 1; i >= 0; --i)
        RemoveModelTab(i);
    for (ComparisonSlot& slot : m_comparisons) {
        QPointer<QWidget> window = slot.window;
        // The slot is emptied before its window closes. When the closing is reported to
        // OnTableWindowClosed, the slot no longer matches, and the window is reached through the
        // copy taken above.
        slot = ComparisonSlot();
        if (window)
            window->close();
    }
    update();
}

// --- what other windows tell the project window -------------------------------------------------------

void CDockTreeWnd::AddElement(int tab, CMElement* element, bool modifies)
{
    CMTreeCtrl* tree = TreeAt(tab);
    if (!tree || !element)
        return;
    tree->AddElement(element);
    update();
    // The flag is false when the tree merely shows what the document already held, as for a CLF
    // solved again with the same values.
    if (CRevoDoc* doc = GetRevoDoc(); doc && modifies)
        doc->SetModifiedFlag();
}

void CDockTreeWnd::RemoveElement(int tab, CMElement* element)
{
    CMTreeCtrl* tree = TreeAt(tab);
    if (!tree || !element)
        return;
    // Takes the element out of the tree only; freeing it is a separate step, as in
    // DeleteSelection.
    tree->DeleteElement(element);
    update();
    if (CRevoDoc* doc = GetRevoDoc())
        doc->SetModifiedFlag();
}

int CDockTreeWnd::OnTableWindowClosed(CMElement* tableData, bool modified)
{
    if (!tableData)
        return -1;
    // The slot is released even when nothing was modified, so the next comparison of that type
    // does not try to close a window that is gone.
    for (ComparisonSlot& slot : m_comparisons)
        if (slot.function == tableData)
            slot = ComparisonSlot();
    CRevoDoc* doc = GetRevoDoc();
    if (!modified || !doc)
        return 0;
    const QString name = tableData->GetName();
    // The data is recognised by its name, compared with the program's own strings. Any other name
    // needs no update of the models.
    if (name == RevoContext().LoadString(RevoStr::InitialCavityIDlf)) {
        doc->UpdateAllModels(false);
    } else if (name == RevoContext().LoadString(RevoStr::CavityTDlfLeftover)
               && doc->GetProject().GetModelProjectCount() > 1) {
        const int answer = CRevoDialogMessages::Show(this, RevoShellStr::AskUpdateAllModels,
                                                     IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion);
        // The loop begins at 1, since project 0 is the base that the others are compared with in
        // BuildComparison. The count test above makes sure there is at least one project to
        // rebuild.
        if (answer == IRevoUserInteraction::kIdYes)
            for (int i = 1; i < doc->GetProject().GetModelProjectCount(); ++i)
                doc->RebuildHybridData(i);
    }
    return 0;
}

void CDockTreeWnd::On3DModelChanged()
{
    Services().Open3DModelWindow();
}

CDlgSelectSubsystem* CDockTreeWnd::GetSubsystemDialog() const
{
    return m_pSubsystemDlg.data();
}

CDlgSelectSubsystemPair* CDockTreeWnd::GetPairDialog() const
{
    return m_pPairDlg.data();
}

void CDockTreeWnd::OnSelectSubsystem(int code, CMElement* element)
{
    // One int carries both the chooser's Notify codes and the command ids: what is not a dialog
    // code is taken as a command that asks for a subsystem. A command id must therefore never
    // equal one of the dialog codes.
    switch (code) {
    case kDialogClose:
        if (m_pSubsystemDlg) {
            m_pSubsystemDlg->hide();
            m_pSubsystemDlg->deleteLater(); // it may be the sender
        }
        // Cleared at once, so that the next command makes a new dialog instead of reusing one that
        // is waiting to be deleted.
        m_pSubsystemDlg = nullptr;
        m_subsystemChoice = PendingChoice();
        return;
    case kDialogOkComparison:
        if (!m_pSubsystemDlg)
            return;
        // The comparison must be running before ShowResult is entered, because that is where it is
        // decided whether the result is shown alone or goes into the comparison.
        StartComparison();
        [[fallthrough]];
    case kDialogOk:
        // The dialog and the pending command stay as they are after OK, so the user can pick
        // further subsystems for the same result.
        if (m_pSubsystemDlg)
            ShowResult(m_subsystemChoice.commandId, m_subsystemChoice.element, m_pSubsystemDlg->GetSubsystemName(),
                       QString());
        return;
    default:
        AskSubsystem(code, element);
    }
}

void CDockTreeWnd::AskSubsystem(int commandId, CMElement* element)
{
    if (!element)
        return;
    // Kind 0 means that the command does not ask for a single subsystem.
    const int kind = CProjectWindowRules::SingleChoiceKind(commandId);
    if (kind == 0)
        return;
    CHSEAProject* project = ModelProjectOf(element);
    QString name;
    // If the document names a default target for this kind, the result is shown for it straight
    // away and no chooser opens.
    if (CRevoDoc* doc = GetRevoDoc(); doc && doc->GetDefaultTarget(kind, name)) {
        if (project)
            project->GetWaveType(name, true);
        ShowResult(commandId, element, name, QString());
        return;
    }
    if (!m_pSubsystemDlg) {
        m_pSubsystemDlg = new CDlgSelectSubsystem(project, this);
        m_pSubsystemDlg->setAttribute(Qt::WA_DeleteOnClose, false);
        // It stays open while the results it chose come up: above the main window, never behind.
        CZoToolWindowKeeper::Keep(m_pSubsystemDlg);
        connect(m_pSubsystemDlg, &CDlgSelectSubsystem::Notify, this,
                [this](int, int wParam, int) { OnSelectSubsystem(wParam); });
    }
    // The chooser can stay open for long, so the element may be deleted meanwhile. The guard then
    // closes the dialog and drops the pending choice.
    m_subsystemChoice = {commandId, element,
                         std::make_shared<CMElementGuard>(element, [this] { OnSelectSubsystem(kDialogClose); })};
    // The open window serves the model of this command now, not the one it was made for.
    m_pSubsystemDlg->SetProject(project);
    // When a comparison is running, OK reports the alternate code, and the handler starts the
    // comparison again for each choice. ShowResult ends it after every result, so without that
    // code a second OK would show a single result.
    m_pSubsystemDlg->SetModeless(true, 0, IsComparisonRunning());
    // Must follow SetProject, because the candidates are taken from the project the dialog is
    // bound to at this moment.
    m_pSubsystemDlg->SetSubsystemKind(kind);
    m_pSubsystemDlg->EnableWaveChoice(true);
    m_pSubsystemDlg->SetTitle(CaptionOf(commandId));
    // Reused by this command: in front, where the user looks for it.
    CZoToolWindowKeeper::BringForward(m_pSubsystemDlg);
}

void CDockTreeWnd::OnSelectSubsystemPair(int code, CMElement* element)
{
    // Follows the same scheme as OnSelectSubsystem, with its own dialog and pending choice, so
    // both choosers can be open side by side for different commands.
    switch (code) {
    case kDialogClose:
        if (m_pPairDlg) {
            m_pPairDlg->hide();
            m_pPairDlg->deleteLater();
        }
        m_pPairDlg = nullptr;
        m_pairChoice = PendingChoice();
        return;
    case kDialogOkComparison:
        if (!m_pPairDlg)
            return;
        // Started before the shared OK step for the same reason as in the single chooser.
        StartComparison();
        [[fallthrough]];
    case kDialogOk:
        if (m_pPairDlg)
            ShowResult(m_pairChoice.commandId, m_pairChoice.element, m_pPairDlg->GetSubsystemName1(),
                       m_pPairDlg->GetSubsystemName2());
        return;
    default:
        AskSubsystemPair(code, element);
    }
}

void CDockTreeWnd::AskSubsystemPair(int commandId, CMElement* element)
{
    if (!element)
        return;
    bool wave = false;
    bool option = true;
    // The rules report through the two flags whether the names take a wave mark and whether the
    // second list is limited to connected subsystems.
    const int kind = CProjectWindowRules::PairChoiceKind(commandId, &wave, &option);
    if (kind == 0)
        return;
    CHSEAProject* project = ModelProjectOf(element);
    if (!m_pPairDlg) {
        m_pPairDlg = new CDlgSelectSubsystemPair(project, this);
        CZoToolWindowKeeper::Keep(m_pPairDlg);
        connect(m_pPairDlg, &CDlgSelectSubsystemPair::Notify, this,
                [this](int, int wParam, int) { OnSelectSubsystemPair(wParam); });
    }
    // Replaces the choice of an earlier command together with its guard, so an OK in the reused
    // dialog applies to the element of the latest command.
    m_pairChoice = {commandId, element,
                    std::make_shared<CMElementGuard>(element, [this] { OnSelectSubsystemPair(kDialogClose); })};
    m_pPairDlg->SetProject(project);
    m_pPairDlg->SetModeless(true, 0, IsComparisonRunning());
    // The element asked about is also the source of the connections, and the dialog watches it
    // through a guard of its own.
    m_pPairDlg->SetConnectionData(element);
    m_pPairDlg->SetConnectedOnly(option);
    m_pPairDlg->SetSubsystemKind(kind);
    m_pPairDlg->EnableWaveChoice(wave);
    m_pPairDlg->SetTitle(CaptionOf(commandId));
    CZoToolWindowKeeper::BringForward(m_pPairDlg);
}

void CDockTreeWnd::OnInputPowerDialog(int code, int model)
{
    switch (code) {
    case kDialogClose:
        if (m_pInputPowerDlg)
            m_pInputPowerDlg->deleteLater();
        m_pInputPowerDlg = nullptr;
        break;
    case kOpenInputPower:
        // This dialog belongs to one model, so opening it again replaces the old one instead of
        // bringing it forward. deleteLater is used because the request may come from the dialog
        // itself.
        if (m_pInputPowerDlg)
            m_pInputPowerDlg->deleteLater();
        m_pInputPowerDlg = Services().CreateInputPowerDialog(model, this);
        // The services may give no dialog, in which case nothing is shown.
        if (m_pInputPowerDlg)
            m_pInputPowerDlg->show();
        break;
    case kReopenHybridSolve:
        Services().ReopenSolveDialog(model, 1);
        break;
    default:
        break;
    }
}

void CDockTreeWnd::OnOneWattDialog(int code, int model)
{
    switch (code) {
    case kDialogClose:
        if (m_p1WInputPowerDlg)
            m_p1WInputPowerDlg->deleteLater();
        m_p1WInputPowerDlg = nullptr;
        break;
    case kOpenOneWatt:
        // Unlike the input power dialog, this one is made without a model, so one that is already
        // open is kept.
        if (!m_p1WInputPowerDlg) {
            m_p1WInputPowerDlg = Services().CreateOneWattInputPowerDialog(this);
            if (m_p1WInputPowerDlg)
                m_p1WInputPowerDlg->show();
        }
        break;
    case kReopenOneWattSolve:
        // A negative index means no model, and there is no solve dialog to go back to.
        if (model >= 0)
            Services().ReopenSolveDialog(model, 2);
        break;
    default:
        break;
    }
}

void CDockTreeWnd::OnInputEnergyDialog(int code, int model)
{
    // Closing is passed on to the services as model -1.
    if (code == kDialogClose)
        Services().ReopenInputEnergyDialog(-1);
    else if (code == kReopenInputEnergy)
        Services().ReopenInputEnergyDialog(model);
}

// --- views and comparisons ------------------------------------------------------------------------------

void CDockTreeWnd::StartComparison()
{
    m_pComparison->Start();
}

bool CDockTreeWnd::IsComparisonRunning() const
{
    return m_pComparison->IsRunning();
}

QWidget* CDockTreeWnd::OpenTable(CMElement* element)
{
    return Services().OpenDataTableWindow(element, this);
}

void CDockTreeWnd::ShowResult(int commandId, CMElement* element, const QString& name1, const QString& name2)
{
    if (!element)
        return;
    CWaitCursor wait;
    CHSEAProject* project = ModelProjectOf(element);
    const int tab = GetModelProjectIndex(project);
    const CShowResultBuilder::Action action = CShowResultBuilder::ActionOf(commandId);
    using EKind = CShowResultBuilder::EKind;

    // Reset for each command, so that a Cancel in an earlier one does not hold back the message
    // about missing data.
    m_bShowDataCancelled = false;
    CMElement* function = nullptr;
    // A solved CLF is kept under its data set: asked again for a pair whose solve gives the
    // values the document holds, it leaves the document as it was.
    CZoFuncElement* solvedBefore = nullptr;
    std::vector<double> valuesBefore;
    switch (action.kind) {
    case EKind::ResultClf:
        // The pair may be stored in either order. For names A and B the name made from (B, A) is
        // looked up first, then the one from (A, B), and the first hit is kept.
        for (const auto& [a, b] : {std::pair{name2, name1}, std::pair{name1, name2}})
            if (!solvedBefore)
                solvedBefore = DynamicDowncast<CZoFuncElement>(
                    element->FindOne(RevoContext().FormatString(RevoStr::OneWattClfName, {a, b}), -1, true));
        // The values are copied before Build runs, since Build may write new ones into this same
        // element.
        if (solvedBefore)
            valuesBefore = solvedBefore->GetValues();
        function = m_pBuilder->Build(action, element, GetRevoDoc(), tab, name1, name2);
        break;
    case EKind::Viewer:
        Services().OpenResultViewer(commandId, element, name1);
        // The viewer brings its own window, so there is no function to add to the tree and a
        // missing one is no error.
        return;
    case EKind::Energy:
    case EKind::EnergyRatio:
        // During a comparison the function stays null: the result reaches the tree and its window
        // through BuildComparison.
        if (IsComparisonRunning())
            BuildComparison(element, commandId, name1, name2);
        else
            function = m_pBuilder->Build(action, element, GetRevoDoc(), tab, name1, name2);
        break;
    case EKind::ShowData:
        function = ShowDataDialog(commandId, element, name1);
        break;
    case EKind::DominantPath:
        // A path kept from an earlier request for this subsystem is removed before a new one is
        // built. The element itself, and an element without a parent, are left alone.
        if (CMElement* old = element->FindOne(RevoContext().FormatString(RevoStr::DominantPathName, {name1}), -1, true);
            old && old != element && old->GetParent()) {
            CRevoElementWatch::Instance().ElementDeleting(old); // the tree and its windows let go
            old->GetParent()->DeleteChild(old);
        }
        function = m_pBuilder->Build(action, element, GetRevoDoc(), tab, name1, name2);
        break;
    default:
        function = m_pBuilder->Build(action, element, GetRevoDoc(), tab, name1, name2);
        break;
    }

    if (IsComparisonRunning()) {
        // A comparison lasts for one command, whether or not something was built; the choosers
        // start it again through their alternate code.
        m_pComparison->End();
    } else if (function) {
        // Unchanged means that Build gave back the very element found before, with equal values.
        // If nothing was found before, solvedBefore is null, so a new function counts as a change
        // and marks the document.
        const bool unchanged = function == solvedBefore && solvedBefore->GetValues() == valuesBefore;
        AddElement(tab, function, !unchanged);
        OpenTable(function);
        if (action.kind == EKind::ResultClf && !unchanged && function->GetParent()) {
            const QString what = solvedBefore ? QStringLiteral("%1 was solved again with new values in %2 of %3")
                                              : QStringLiteral("%1 was added to %2 of %3");
            Services().ShowStatus(what.arg(function->GetName(), function->GetParent()->GetName(),
                                           project ? project->GetName() : QString())
                                  + QStringLiteral(": the document has changed; save it to keep it."));
        }
    } else if (!m_bShowDataCancelled) { // a Cancel in the choice is no missing data
        CRevoDialogMessages::Show(this, RevoShellStr::MsgNoData, IRevoUserInteraction::kOk);
    }
}

CMElement* CDockTreeWnd::ShowDataDialog(int command, CMElement* result, const QString& name)
{
    m_nShowDataMode = -1;
    m_bShowDataCancelled = false;
    if (!IsComparisonRunning()) {
        constexpr int kCancelled = -2; // the dialog leaves the mode alone on Cancel
        int mode = kCancelled;
        CRevoDoc* doc = GetRevoDoc();
        CMElement* function =
            doc ? Services().RunShowDataDialog(&doc->GetProject(), command, result, name, mode, this) : nullptr;
        // Only a dialog that ran and left the mode at -2 counts as cancelled. Without a document
        // no dialog runs, and ShowResult then reports missing data.
        m_bShowDataCancelled = doc && mode == kCancelled;
        if (function)
            m_nShowDataMode = mode;
        return function;
    }
    int mode = -1;
    if (Services().AskMode(mode, this)) {
        // Has to be stored before the call, because BuildComparison reads the mode from this
        // member. If the question is cancelled it stays -1 and nothing is built.
        m_nShowDataMode = mode;
        BuildComparison(result, command, name, QString());
    }
    return nullptr;
}

void CDockTreeWnd::BuildComparison(CMElement* firstResult, int command, const QString& name1, const QString& name2)
{
    CHSEAProject* model = ModelProjectOf(firstResult);
    CRevoDoc* doc = GetRevoDoc();
    if (!model)
        return;
    // Project 0 is the base against which modes 1 and 2 compare.
    CHSEAProject* base = doc ? doc->GetProject().GetModelProject(0) : nullptr;
    const int mode = m_nShowDataMode;
    // Finds the function that one result contributes to the comparison. Null means that the
    // element is no result data or has nothing for this command and mode.
    auto functionOf = [&](CMElement* e) -> CZoFuncElement* {
        auto* result = DynamicDowncast<CHSEAResultData>(e);
        if (!result)
            return nullptr;
        switch (command) {
        case 9000:
            return result->GetEnergyData(name1);
        case 9100:
            return result->GetEnergyRatioData(name1, name2);
        case 9200:
        case 9300: {
            if (!doc)
                return nullptr;
            // Only the logic of the "show data" choice is used here: OnOK is called directly, and
            // no window appears.
            CDlgShowData dialog(&doc->GetProject(), command, result, name1);
            if (mode == 0)
                return dialog.OnOK(0, QString()) ? DynamicDowncast<CZoFuncElement>(dialog.ResultFunction()) : nullptr;
            // Modes 1 and 2 both compare a result with the one of the same name in the base
            // project. For a result "R1", the base must hold an "R1", and OnOK gets choice 2 with
            // that name; otherwise the result contributes nothing.
            if ((mode == 1 || mode == 2) && base && base->FindOne(result->GetName(), -1, true))
                return dialog.OnOK(2, result->GetName()) ? DynamicDowncast<CZoFuncElement>(dialog.ResultFunction())
                                                          : nullptr;
            return nullptr;
        }
        default:
            return nullptr;
        }
    };
    m_pComparison->Build(model, command, name1, name2, mode, functionOf);
    AddComparisonToTree(firstResult);
}

void CDockTreeWnd::AddComparisonToTree(CMElement* firstResult)
{
    CMultiDBFunc* function = m_pComparison->GetFunction();
    // Build may end without a function, and then there is nothing to show.
    if (!function)
        return;
    AddElement(GetModelProjectIndex(ModelProjectOf(firstResult)), function);
    QWidget* window = OpenTable(function);
    const int slot = ComparisonSlotOf(function->GetID());
    // A function of a type outside the table is shown but not tracked, so its window is not
    // replaced by the next comparison.
    if (slot < 0)
        return;
    // One comparison window per kind: the previous one of this kind closes (and is forgotten
    // when it reports its closing).
    QPointer<QWidget> previous = m_comparisons[size_t(slot)].window;
    if (previous && previous != window)
        previous->close();
    // The guard clears only the function pointer; the window entry stays, so the next comparison
    // of this type can still close that window.
    m_comparisons[size_t(slot)] = {window, function, std::make_shared<CMElementGuard>(function, [this, slot] {
                                       m_comparisons[size_t(slot)].function = nullptr;
                                   })};
}

int CDockTreeWnd::ComparisonSlotOf(int typeId)
{
    for (int i = 0; i < 4; ++i)
        if (kComparisonTypes[i] == typeId)
            return i;
    return -1;
}

QWidget* CDockTreeWnd::GetComparisonWindow(int typeId) const
{
    const int slot = ComparisonSlotOf(typeId);
    return slot < 0 ? nullptr : m_comparisons[size_t(slot)].window.data();
}

CMultiDBFunc* CDockTreeWnd::GetComparisonFunction(int typeId) const
{
    const int slot = ComparisonSlotOf(typeId);
    return slot < 0 ? nullptr : m_comparisons[size_t(slot)].function;
}

// --- delete command -------------------------------------------------------------------------------------

bool CDockTreeWnd::CanDeleteSelection() const
{
    return CProjectWindowRules::CanDelete(Services().GetRegFlag(RevoShellStr::RegDeleteAnyElement),
                                          GetActiveTabIndex(), GetSelectedElement());
}

void CDockTreeWnd::DeleteSelection()
{
    CMTreeCtrl* tree = GetActiveTree();
    if (!tree)
        return;
    CMElementList selection;
    tree->GetSelection(selection);
    // A child selected with its parent goes with the parent: deleting it on its own as well
    // would free it twice.
    CProjectWindowRules::ReduceToTopMost(selection);
    for (CMElement* element : selection) {
        // Re-checked after each question: the answer may have let other work change the tree.
        if (!tree->FindItem(element) || !element->GetParent())
            continue; // a model project belongs to the document, not to a parent element
        const QString question = RevoContext().FormatString(RevoShellStr::AskDeleteElement, {element->GetName()});
        const int answer = CRevoDialogMessages::ShowText(
            this, question, IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion);
        if (answer != IRevoUserInteraction::kIdYes || !tree->FindItem(element))
            continue;
        // Every window bound to the element or below it lets go before it is freed.
        CRevoElementWatch::Instance().ElementDeleting(element);
        // The tree item is removed while the element still exists; the parent's DeleteChild then
        // frees the element, so it must not be used after that.
        tree->DeleteElement(element);
        element->GetParent()->DeleteChild(element);
        if (CRevoDoc* doc = GetRevoDoc())
            doc->SetModifiedFlag();
    }
}

// --- element lifetime ------------------------------------------------------------------------------------

void CDockTreeWnd::ForgetElement(CMElement* dying)
{
    // Each tab is searched, not just the active one, since the element may be shown in any of the
    // trees.
    for (int i = 0; i < m_wndTabs->count(); ++i)
        if (CMTreeCtrl* tree = GetTree(i))
            tree->DeleteSubtree(dying);
    for (ComparisonSlot& slot : m_comparisons)
        if (slot.function && CRevoElementWatch::IsInSubtree(slot.function, dying))
            slot.function = nullptr; // its table window closes on its own notice
    // The comparison's function would be freed along with the dying element, so the comparison
    // ends here.
    if (m_pComparison->GetFunction() && CRevoElementWatch::IsInSubtree(m_pComparison->GetFunction(), dying))
        m_pComparison->End();
    // An open chooser whose command refers to the dying element would have nothing to show on OK,
    // so it is closed together with its pending choice.
    if (m_subsystemChoice.element && CRevoElementWatch::IsInSubtree(m_subsystemChoice.element, dying))
        OnSelectSubsystem(kDialogClose);
    if (m_pairChoice.element && CRevoElementWatch::IsInSubtree(m_pairChoice.element, dying))
        OnSelectSubsystemPair(kDialogClose);
}

void CDockTreeWnd::OnTreeDoubleClicked()
{
    // The element comes from the active tree's selection and not from the clicked item, so with
    // nothing selected nothing opens.
    if (CMElement* element = GetSelectedElement()) {
        emit elementActivated(element);
        OpenTable(element);
    }
}
