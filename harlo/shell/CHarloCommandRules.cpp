/*
 * Turns a state snapshot into a yes or no for each command and the text that explains a no.
 * DisabledReason holds the rules: it tests conditions in a fixed order and returns the text of the
 * first one that fails, or an empty string. IsEnabled only asks whether that text is empty, so a
 * command cannot be disabled without a reason to show. IsChecked is a separate table that ignores
 * the busy state.
 */
#include "shell/CHarloCommandRules.h"

#include "shell/HarloCommandIds.h"

namespace {

using namespace HarloCmd;

QString Busy()
{
    return QStringLiteral("The program is busy with a long operation.");
}

QString NoDocument()
{
    return QStringLiteral("No project is open.");
}

/// The step the user takes next, not the internal level numbers behind it.
QString LevelBelow(const char* what, const char* step)
{
    // Both arguments go in with one arg call, so a "%1" inside a text is not replaced again.
    // SelectParts at level 40 gives "The selected model is not ready for parts: define its SYSTEMs
    // first."
    return QStringLiteral("%1: %2 first.").arg(QLatin1String(what), QLatin1String(step));
}

QString NotBuilt(const char* what)
{
    return QStringLiteral("%1 is not part of this build yet.").arg(QLatin1String(what));
}

/// The reason of a project-window command: a document, a level, and the dialog it opens.
QString ProjectStep(const CHarloCommandState& s, int level, int needed, const char* levelText, const char* step,
                    EHarloDialog dialog, const char* dialogName)
{
    // Tested before the level, because the level is 0 without a project and the user would be told
    // to do a later step first.
    if (!s.documentOpen)
        return NoDocument();
    // `needed` is a minimum, so a project or model that is further along keeps its earlier steps
    // enabled: SetTargetModel needs 20 and still passes at 70.
    if (level < needed)
        return LevelBelow(levelText, step);
    if (!s.HasDialog(dialog))
        return NotBuilt(dialogName);
    return {};
}

} // namespace

bool CHarloCommandRules::IsEnabled(int id, const CHarloCommandState& state)
{
    return DisabledReason(id, state).isEmpty();
}

bool CHarloCommandRules::IsChecked(int id, const CHarloCommandState& s)
{
    switch (id) {
    case AutoCheckUpdate: return s.autoCheckLastVer;
    case ViewToolbar: return s.toolbarVisible;
    case ViewStatusBar: return s.statusBarVisible;
    // The sort mode defaults to 3 in the snapshot, so without the document test "by ID" would show
    // its mark with no project open.
    case SortById: return s.documentOpen && s.modelSortMode == 3;
    case SortByOrder: return s.documentOpen && s.modelSortMode == 2;
    default: return false;
    }
}

QString CHarloCommandRules::DisabledReason(int id, const CHarloCommandState& s)
{
    // Stands before every other rule, so commands that have no case below are refused too while an
    // operation runs.
    if (s.busy)
        return Busy();
    // Recent files are a range of ids, so they are handled ahead of the switch. The offset counts
    // from zero: with 3 recent files, offsets 0 to 2 are enabled and 3 is refused.
    if (IsRecentFile(id))
        return id - RecentFileFirst < s.recentFileCount ? QString() : QStringLiteral("No such recent file.");
    switch (id) {
    case FileNew:
        // A new project is made from a model program's project, through its source dialogs.
        if (!s.HasDialog(EHarloDialog::NewProject) || !s.HasDialog(EHarloDialog::SetRevoProject))
            return NotBuilt("Creating a project (its model source dialogs)");
        return {};
    case FileClose:
    case FileSave:
    case FileSaveAs:
        return s.documentOpen ? QString() : NoDocument();
    case EditCopy:
        return s.copyAvailable ? QString() : QStringLiteral("Select cells of a table to copy them.");
    case EditCut:
    case EditPaste:
    case EditUndo:
        // No state enables these three, so Execute never passes them on to the windows.
        return QStringLiteral("Cells are edited in place: use the cell's own editor.");
    case WindowNew:
    case WindowCascade:
    case WindowTile:
    case WindowArrange:
        return s.frameCount > 0 ? QString() : QStringLiteral("No window is open.");
    case NextPane:
    case PrevPane:
        return s.frameCount > 1 ? QString() : QStringLiteral("Only one window is open.");
    case CheckUpdate:
    case ShowHistory:
        return s.updateHostSet ? QString()
                               : QStringLiteral("No update server is set (setting \"LatestVersionHost\").");
    case SetTargetModel:
        return ProjectStep(s, s.projectLevel, 20, "The project has no default model yet", "make the project from a model-program project",
                           EHarloDialog::WizardSetTargetModel, "The Set Target Model wizard");
    case AddDelModel:
        return ProjectStep(s, s.projectLevel, 30, "The project has no target model yet", "set the target model (or skip that step)",
                           EHarloDialog::WizardAddModel, "The Add/Del. Model wizard");
    case ModelInfo:
        if (!s.documentOpen)
            return NoDocument();
        // The selection counts only while a project window is active, even if a model is still
        // selected there.
        if (!s.projectViewActive || s.selectedModel < 0)
            return QStringLiteral("Select a model in the project window.");
        return s.HasDialog(EHarloDialog::WizardModelInfo) ? QString() : NotBuilt("The Model Info. wizard");
    case DefineSystem:
    case DefineSystemSt:
        // The level here is the selected model's, not the project's. It is 0 when no model is
        // selected, so the level test also covers a missing selection.
        return ProjectStep(s, s.selectedModelLevel, 40, "The selected model is not ready for SYSTEMs", "add the model (or skip \"Add/Del. Model\")",
                           EHarloDialog::DefineSystem, "The SYSTEM definition dialog");
    case SelectParts:
        return ProjectStep(s, s.selectedModelLevel, 50, "The selected model is not ready for parts", "define its SYSTEMs",
                           EHarloDialog::SelectParts, "The part selection dialog");
    case DefineRefArea:
        return ProjectStep(s, s.selectedModelLevel, 60, "The selected model is not ready for reference areas", "select its parts",
                           EHarloDialog::DefineRefArea, "The reference area dialog");
    case NameMapping:
        return ProjectStep(s, s.projectLevel, 70, "The models are not all defined yet", "define the SYSTEMs of every shown model",
                           EHarloDialog::NameMapping, "The name-mapping table");
    case ShowSummary:
    case ShowSummarySt:
        if (!s.documentOpen)
            return NoDocument();
        // Written out instead of using ProjectStep because the last condition is a window flag,
        // not an EHarloDialog bit.
        if (s.projectLevel < 80)
            return LevelBelow("The name mapping is not confirmed yet", "confirm it in \"Name Mapping\"");
        return s.summaryWindow ? QString() : NotBuilt("The summary controller");
    case SortById:
    case SortByOrder:
        return s.documentOpen ? QString() : NoDocument();
    case CalculateEtls:
        // What the calculation needs; a missing target is told when it starts.
        if (!s.documentOpen)
            return NoDocument();
        if (s.enabledSystems < 1)
            return QStringLiteral("No default SYSTEM is defined.");
        return s.etlEngine ? QString() : NotBuilt("The ETL calculation");
    default:
        // An id without a case is enabled whenever the program is idle, so a new command that has
        // conditions needs its own case here.
        return {};
    }
}
