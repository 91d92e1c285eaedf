/*
 * Takes a command id from a menu, bar or test through to the work behind it. Execute builds a
 * fresh State, asks CHarloCommandRules, then tries the file and window commands and hands what is
 * left to the project commands. State merges what the application and project know with what the
 * windows report through IHarloCommandUi. A busy counter shared by the whole program feeds State,
 * and listeners hear when it leaves or returns to zero.
 */
#include "shell/CHarloCommandTarget.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCalculation.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloCommandIds.h"
#include "shell/IHarloDialogs.h"
#include "shell/IHarloView.h"
#include "shell/HarloAppStringIds.h"

#include "etl/CEtlWorkEstimate.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystemGroup.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoRegOptions.h"
#include "settings/CSettingsStore.h"

#include <map>

namespace {
// Depth of the open busy scopes, shared by all command targets. It is a plain int without a lock,
// so scopes belong on one thread.
int g_busy = 0;
int g_nextListener = 0;

std::map<int, std::function<void()>>& BusyListeners()
{
    // Created on first use, so a listener can be added during static initialisation without
    // depending on the order of source files.
    static std::map<int, std::function<void()>> listeners;
    return listeners;
}

void TellBusyListeners()
{
    // A listener may add or remove listeners: call a copy.
    const auto listeners = BusyListeners();
    // The copy keeps the iteration valid, and the lookup in the live map skips a listener that an
    // earlier one removed during this round. One added during the round is first called at the
    // next change.
    for (const auto& [id, listener] : listeners)
        if (BusyListeners().count(id))
            listener();
}
} // namespace

CHarloCommandTarget::CBusyScope::CBusyScope()
{
    // Only the outermost scope reports. The counter changes before the call, so a listener that
    // asks IsBusy already gets the new answer.
    if (++g_busy == 1)
        TellBusyListeners();
}

CHarloCommandTarget::CBusyScope::~CBusyScope()
{
    if (--g_busy == 0)
        TellBusyListeners();
}

int CHarloCommandTarget::AddBusyListener(std::function<void()> listener)
{
    // Ids start at 1 and are not reused after removal, so 0 can stand for "not registered" in a
    // caller.
    BusyListeners()[++g_nextListener] = std::move(listener);
    return g_nextListener;
}

void CHarloCommandTarget::RemoveBusyListener(int id)
{
    BusyListeners().erase(id);
}

bool CHarloCommandTarget::IsBusy()
{
    return g_busy > 0;
}

CHarloCommandTarget::CHarloCommandTarget(CHarloApp& app, IHarloCommandUi& ui)
    : m_app(app)
    , m_ui(ui)
{
}

CHarloCommandState CHarloCommandTarget::State() const
{
    CHarloCommandState s;
    s.busy = IsBusy();
    CHarloDoc* doc = m_app.GetHarloDoc();
    const CHarloProject* project = doc ? doc->GetProject() : nullptr;
    s.documentOpen = project != nullptr;
    if (project) {
        s.projectLevel = GetProgressLevel(project);
        s.modelSortMode = project->GetModelSortMode();
        const CHarloSystemGroup* group = project->GetSystemGroup(2, 1);
        // A project without this group counts as having no enabled SYSTEMs, which disables
        // CalculateEtls.
        s.enabledSystems = group ? group->GetEnabledSystemCount() : 0;
    }
    s.autoCheckLastVer = GetAutoCheckLastVer() != 0;
    s.updateHostSet = !CHarloUpdateCheck::Host().isEmpty();
    s.recentFileCount = int(m_app.GetRecentFiles().size());
    s.dialogs = m_app.AvailableDialogs();
    s.summaryWindow = m_app.HasWindowKind(CHarloApp::kSummaryAc);
    s.etlEngine = true;
    // Runs after the fields above are set, so the windows' part can override any of them.
    m_ui.FillFrameState(s);
    if (project) {
        // Asked after FillFrameState, so this answer replaces any selected model that call filled
        // in.
        s.selectedModel = m_ui.GetSelectedModel();
        const CHarloModelData* model = project->GetModel(s.selectedModel);
        // Below project level 40 the model's own level is not read: at project level 30 every
        // model counts as 0, and the SYSTEM, parts and reference area commands stay disabled.
        s.selectedModelLevel = s.projectLevel < 40 || !model ? 0 : GetProgressLevel(model);
    }
    return s;
}

bool CHarloCommandTarget::IsEnabled(int id) const
{
    return CHarloCommandRules::IsEnabled(id, State());
}

bool CHarloCommandTarget::IsChecked(int id) const
{
    return CHarloCommandRules::IsChecked(id, State());
}

QString CHarloCommandTarget::DisabledReason(int id) const
{
    return CHarloCommandRules::DisabledReason(id, State());
}

bool CHarloCommandTarget::Execute(int id)
{
    // The rules are asked again at this moment, since the state may have changed after the menu or
    // button was last updated.
    if (!IsEnabled(id))
        return false;
    if (RunFileCommand(id))
        return true;
    RunProjectCommand(id);
    // True means the command was allowed and dispatched, not that it succeeded. A cancelled dialog
    // or failed calculation also ends here.
    return true;
}

bool CHarloCommandTarget::RunFileCommand(int id)
{
    using namespace HarloCmd;
    const auto refresh = [this] {
        if (IHarloMainWindow* window = m_app.GetMainWindow())
            window->RefreshTitle();
    };
    const auto opener = [this](const QUrl& url) { m_ui.OpenUrl(url); };
    CHarloDocument* doc = m_app.GetProjectDocument();
    if (IsRecentFile(id)) {
        // The scope opens after Execute has checked the rule. Opened earlier, it would make the
        // command refuse itself.
        CBusyScope busy;
        m_app.OpenRecentFile(id - RecentFileFirst);
        return true;
    }
    switch (id) {
    case FileNew:
        m_app.OnFileNew();
        refresh();
        return true;
    case FileOpen: {
        // The path is asked for before the busy scope opens, so the program counts as busy only
        // while the file is loaded, and not at all after a cancel.
        const QString path = m_ui.AskOpenDocument();
        if (!path.isEmpty()) {
            CBusyScope busy;
            m_app.OpenDocumentFile(path);
        }
        refresh();
        return true;
    }
    case FileClose:
        m_app.CloseMainDocument();
        refresh();
        return true;
    case FileSave:
        if (doc)
            doc->DoFileSave();
        refresh();
        return true;
    case FileSaveAs:
        if (doc)
            doc->SaveAs(QString());
        refresh();
        return true;
    case AppAbout:
        m_ui.ShowAbout();
        return true;
    case HelpGuide:
        m_ui.ShowUserGuide();
        return true;
    case CheckUpdate: {
        CBusyScope busy;
        CHarloUpdateCheck::RunConfiguredCheck(opener);
        return true;
    }
    case AutoCheckUpdate:
        // Settings that cannot be opened say so and keep the switch as it was.
        CZoRegOptions::ToggleAutoCheckLastVer();
        return true;
    case ShowHistory:
        CHarloUpdateCheck::ShowUpdateHistory(CHarloUpdateCheck::PageUrl(CHarloUpdateCheck::Host()), opener);
        return true;
    case AppExit:
    case EditCopy:
    case EditCut:
    case EditPaste:
    case EditUndo:
    case ViewToolbar:
    case ViewStatusBar:
    case WindowNew:
    case WindowArrange:
    case WindowCascade:
    case WindowTile:
    case NextPane:
    case PrevPane:
        m_ui.RunFrameCommand(id);
        return true;
    default:
        // Tells Execute that the id is not a file or window command, so it goes on to
        // RunProjectCommand.
        return false;
    }
}

void CHarloCommandTarget::RunCalculateEtls()
{
    // The acoustic calculation needs the main target cavity; the question warns of the time
    // when the work counted predicts a long run.
    const CHarloProject* project = m_app.GetHarloDoc()->GetProject();
    if (project->GetTargetModel() == -1) {
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgNoTarget));
        return;
    }
    // Counts the acoustic work, kind 2, to match the run started below. The question appears only
    // for a long estimate, and any answer but Ok leaves without calculating.
    const CEtlWorkEstimate work = CEtlWorkEstimate::Count(*project, 2, {}, CEtlWorkEstimate::CurrentPlans(*project), false);
    if (work.IsLong()
        && HarloUser().AskOkCancel(HarloAppText(HarloAppStr::AskLongCalculation)) != IHarloUserInteraction::Answer::Ok)
        return;
    // Returns after the run has ended and its busy scope has closed, so the outcome message
    // appears with the commands enabled again.
    const CHarloCalculation::Result result = CHarloCalculation::Run(m_app, 2, m_ui.ProgressParent());
    HarloUser().ShowMessage(result.Text());
}

void CHarloCommandTarget::SetSortMode(int mode)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return;
    doc->GetProject()->SetModelSortMode(mode);
    // The views are refreshed by hand because the new sort mode changes the order in which they
    // list the models.
    m_app.UpdateProjectViews(nullptr, IHarloView::kHintRefresh);
}

void CHarloCommandTarget::RunProjectCommand(int id)
{
    using namespace HarloCmd;
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return;
    switch (id) {
    case SetTargetModel:
    case AddDelModel:
    case ModelInfo:
        if (IHarloDialogs* dialogs = m_app.GetDialogs())
            dialogs->RunWizardBar(id, id == ModelInfo ? m_ui.GetSelectedModel() : -1);
        break;
    case DefineSystem:
        // The second argument is the kind: 2 for acoustic here, 1 for structural in the next case.
        doc->DefineSystem(m_ui.GetSelectedModel(), 2);
        break;
    case DefineSystemSt:
        doc->DefineSystem(m_ui.GetSelectedModel(), 1);
        break;
    case SelectParts:
        doc->SelectParts(m_ui.GetSelectedModel());
        break;
    case DefineRefArea:
        doc->DefineRefArea(m_ui.GetSelectedModel());
        break;
    case NameMapping:
        doc->OnNameMapping();
        break;
    case ShowSummary:
        doc->ShowSummary(2);
        break;
    case ShowSummarySt:
        doc->ShowSummary(1);
        break;
    case SortById:
        SetSortMode(3);
        break;
    case SortByOrder:
        SetSortMode(2);
        break;
    case CalculateEtls:
        RunCalculateEtls();
        break;
    default:
        break;
    }
}
