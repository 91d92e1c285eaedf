/*
 * Decides from a state snapshot whether a command is enabled, checked, or off for a reason worth
 * telling the user. Capture fills the part of the snapshot that comes from the application, the
 * selection and the settings; the caller adds the window-related rest. IsAllowedByRule then tests
 * the busy state first, the id ranges next and single commands last. DisabledReason asks the same
 * rules before it looks for a text, so an enabled command gets none.
 */
#include "shell/CRevoCommandRules.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoAppSettings.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"
#include "shell/RevoTableWindows.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEARegOptions.h"
#include "model/CHSEAProject.h"

#include "element/CMElement.h"
#include "settings/CSettingsStore.h"

#include <QDir>

// Leaves busy, projectWindowVisible, activeChild, activeChildPrints, modelView2Open,
// mouseOperationPanelOpen and canDeleteSelection at their defaults. The caller must set them
// afterwards, or the commands that depend on them stay disabled or unchecked.
CRevoCommandState CRevoCommandState::Capture(const CRevoApp* app, bool mainFrame, int selectedIndex,
                                             const CMElementList* selection, const CMElement* selectedElement)
{
    CRevoCommandState s;
    s.mainFrame = mainFrame;
    s.selectedIndex = mainFrame ? selectedIndex : -1;
    s.documentOpen = app && app->GetDocument();
    if (s.documentOpen) {
        // Without a main frame the index is -1, which GetModelProject replaces by the selected
        // model's index. So selectedModel can be true while selectedIndex stays -1, and rules that
        // test the index still refuse.
        const CHSEAProject* selected = app->GetModelProject(s.selectedIndex);
        s.selectedModel = selected != nullptr;
        s.selectedHasAnalytical = selected && selected->GetASEAData();
        s.selectedHasHybrid = selected && selected->GetHSEAData();
        const CHSEAProject* base = app->GetModelProject(0);
        s.baseModel = base != nullptr;
        s.baseHasAnalytical = base && base->GetASEAData();
        s.baseHasHybrid = base && base->GetHSEAData();
    }
    // Both flags gather over the whole selection: one matching element is enough, and a null or
    // empty selection leaves them false.
    if (selection)
        for (const CMElement* e : *selection) {
            s.selectionHasUserData = s.selectionHasUserData || dynamic_cast<const CHSEAGeneralData*>(e);
            s.selectionHasTable = s.selectionHasTable || IsTableDataElement(e);
        }
    // The cast gives null for a null element as well as for another kind, so the type then stays 0
    // and ShowUserData is disabled.
    if (dynamic_cast<const CHSEAGeneralData*>(selectedElement))
        s.selectedUserDataType = selectedElement->GetID();
    // The settings are read even without an application or document, and quietly, since a snapshot
    // may be taken at each menu update.
    s.flagExportHybrid = CRevoAppSettings::GetRegFlag(RevoAppStr::RegExportHybrid, true);
    s.flagModelDatabase = CRevoAppSettings::GetRegFlag(RevoAppStr::RegModelDatabase, true);
    s.flagDataFiles = CRevoAppSettings::GetRegFlag(RevoAppStr::RegDataFiles, true);
    s.flagQuillImport = CRevoAppSettings::GetRegFlag(RevoAppStr::RegQuillImport, true);
    s.flagTrimOptimisation = CRevoAppSettings::GetRegFlag(RevoAppStr::RegTrimOptimisation, true);
    s.autoCheckLastVer = GetAutoCheckLastVer() == 1;
    s.language = GetLanguageOption();
    return s;
}

bool CRevoCommandRules::IsResultCommand(int id)
{
    return id >= RevoCmd::ResultFirst && id <= RevoCmd::ResultLast;
}

bool CRevoCommandRules::IsModelDataView(int id)
{
    return (id >= RevoCmd::AnalyticalViewFirst && id <= RevoCmd::AnalyticalViewLast)
        || (id >= RevoCmd::HybridViewFirst && id <= RevoCmd::HybridViewLast)
        || (id >= RevoCmd::ProjectViewFirst && id <= RevoCmd::ProjectViewLast);
}

// Looks only at the flag, not at the other conditions of the rule. With the Quill flag on but no
// document open, ImportQuillData is disabled and the text is still empty.
QString CRevoCommandRules::SettingReason(int id, const CRevoCommandState& s)
{
    using namespace RevoCmd;
    int setting = 0;
    if (IsResultCommand(id) && id >= ResultTrimOptimisation && !s.flagTrimOptimisation)
        setting = RevoAppStr::RegTrimOptimisation;
    else if ((id == ImportModelDatabase || id == ExportModelDatabase) && !s.flagModelDatabase)
        setting = RevoAppStr::RegModelDatabase;
    else if (id == ImportDataFiles && !s.flagDataFiles)
        setting = RevoAppStr::RegDataFiles;
    else if (id == ExportHSEAModel && !s.flagExportHybrid)
        setting = RevoAppStr::RegExportHybrid;
    else if (id == ImportQuillData && !s.flagQuillImport)
        setting = RevoAppStr::RegQuillImport;
    // No governing setting is off, so there is nothing for the user to switch on.
    if (setting == 0)
        return QString();
    // The settings file is an INI file: its section is the key's first part, and the rest of the
    // key goes before the value's name, with its spaces written as %20.
    const QString key = CHSEARegOptions().GetKeyPath();
    const QString name = RevoAppText(setting);
    const qsizetype cut = key.indexOf(QLatin1Char('\\'));
    QString rest = key.mid(cut + 1);
    rest.replace(QLatin1Char(' '), QStringLiteral("%20"));
    // The arg call with several arguments fills all the markers in one pass, so the %20 inside the
    // rest of the key is not taken for a marker.
    return QStringLiteral("Off until the program setting %1 under %2 is 1: add the line %3\\%1=1 to the section [%4] "
                          "of %5.")
        .arg(name, key, rest, key.left(cut), QDir::toNativeSeparators(CSettingsStore::FilePath()));
}

QString CRevoCommandRules::DisabledReason(int id, const CRevoCommandState& s)
{
    using namespace RevoCmd;
    if (IsEnabled(id, s))
        return QString();
    // Commands other than the two print commands can only be explained by a setting.
    if (id != FilePrint && id != FilePrintPreview)
        return SettingReason(id, s);
    // While busy, printing is off whatever window is active, so a text about the window would
    // mislead.
    if (s.busy)
        return QString();
    // Reached only when activeChildPrints is false, so what remains is to tell no window from a
    // window without a page.
    if (s.activeChild == CRevoCommandState::EChild::None)
        return QStringLiteral("Nothing to print: no window is open. A contribution table window prints its chart.");
    return QStringLiteral("Nothing to print: the active window has no print-out. A contribution table window prints "
                          "its chart.");
}

bool CRevoCommandRules::IsEnabled(int id, const CRevoCommandState& s)
{
    return IsAllowedByRule(id, s);
}

bool CRevoCommandRules::IsAllowedByRule(int id, const CRevoCommandState& s)
{
    // Must stay ahead of every other test, because some branches below return true without looking
    // at the state.
    if (s.busy)
        return false;
    using namespace RevoCmd;
    using EChild = CRevoCommandState::EChild;
    const bool doc = s.documentOpen;

    if (IsResultCommand(id)) {
        // Trim optimisation commands run from their first id to the end of the result range. They
        // need the flag and the base model's tab: with the flag on and tab 1 active they are off,
        // and SettingReason gives no text. Result commands below that id are allowed even without
        // a document.
        if (id >= ResultTrimOptimisation)
            return s.flagTrimOptimisation && s.selectedIndex == 0;
        return true;
    }
    if (id >= AnalyticalViewFirst && id <= AnalyticalViewLast)
        // The views beyond the document's own need no document by the original rule, but they
        // show the selected model's data: without one they would do nothing.
        return id <= AnalyticalViewDocumentLast ? doc : s.selectedModel;
    if (id >= HybridViewFirst && id <= HybridViewLast)
        return s.selectedHasHybrid;
    // These views are for models other than the base: tab 2 with hybrid data allows them, tab 0
    // refuses them even when the base has such data.
    if (id >= ProjectViewFirst && id <= ProjectViewLast)
        return s.selectedIndex != 0 && s.selectedHasHybrid;

    switch (id) {
    // The commands down to LockModel need an open document and nothing about the selected tab.
    case FileSave:
    case FileSaveAs:
    case FileClose:
    case ImportNewModel:
    case CopyModel:
    case UpdateAllModels:
    case ConfirmModified:
    case CavityVolumes:
    case ModifyShells:
    case ModifyTrims:
    case ModifyLeaks:
    case Options:
    case ImportDataFile:
    case AddUserDataGroup:
    case MergeOrder:
    case ExportGeometry:
    case ExportGeometryLocked:
    case QuillLauncher:
    case ImportExperimentalData:
    case ImportInitCavityIDlf:
    case ExportInitCavityIDlf:
    case SourceSubsystems:
    case DefineTrimParts:
    case LockModel:
        return doc;
    case RemoveModel:
    case RebuildHybrid:
    case RenameModel:
        // Index 0 is the base model, which these commands must not touch; selectedModel also rules
        // out a tab number with no model project behind it.
        return s.selectedIndex > 0 && s.selectedModel;
    case MakeBaseModel:
        return doc && s.selectedIndex > 0;
    case TrimCalcOptions:
        // Looks at the base model's data, whichever tab is active.
        return doc && s.baseHasAnalytical;
    case ClfMagnification:
    case Solve:
    case SolveOneWatt:
    case ExportClfMagXml:
    case ImportClfMagXml:
        return s.selectedHasAnalytical;
    case InputPowerData:
    case InputEnergyData:
        // True for the base tab too; only the -1 that stands for no main frame or no tab refuses.
        return s.selectedIndex >= 0;
    case OneWattInputPower:
        return s.baseModel;
    case ImportModelDatabase:
    case ExportModelDatabase:
        // When the flag is the missing half, SettingReason supplies the tip; a missing document
        // gives none. The next three rules work the same way.
        return s.flagModelDatabase && doc;
    case ImportDataFiles:
        return s.flagDataFiles && doc;
    case ExportHSEAModel:
        return s.flagExportHybrid && doc;
    case ImportQuillData:
        return s.flagQuillImport && doc;
    case ExportUserData:
        return s.selectionHasUserData;
    case ShowUserData:
        // Follows the single selected element, whereas ExportUserData accepts a user data set
        // anywhere in the selection.
        return s.selectedUserDataType != 0;
    case OutputResults:
    case ImportedFileList:
    case ProjectHistory:
    case ResetProjectHistory:
        return s.selectedModel;
    case OpenTableWindows:
        // Without a selected element that has a table the command would open nothing.
        return s.selectedModel && s.selectionHasTable;
    case OutputResultsHybrid1:
    case OutputResultsHybrid2:
        return s.selectedHasHybrid;
    case ShowInitCavityIDlf:
    case CavityTDlfLeftover:
    case Open3DModel:
        return s.baseHasAnalytical;
    case ImportHybridModel:
        // Needs the base tab to be active as well as analytical data in the base model.
        return s.selectedIndex == 0 && s.baseHasAnalytical;
    case ImportCavityExpResults:
        return s.baseHasHybrid;
    case MouseOperationPanel:
        return s.modelView2Open;
    case EditDelete:
        // Decided by the caller beforehand; Capture does not work it out.
        return s.canDeleteSelection;
    case GraphSettings:
        return s.activeChild == EChild::DataTable;
    case FilePrint:
    case FilePrintPreview:
        return s.activeChildPrints;
    case CopyImage:
        // Window kinds None and Other have no image to copy here.
        return s.activeChild == EChild::DataTable || s.activeChild == EChild::ModelDocument
            || s.activeChild == EChild::Model3D || s.activeChild == EChild::PowerFlow;
    case ShowSelected:
    case HideSelected:
    case ToggleShow:
    case ShowShell:
    case ShowCav:
        // These act on what a 3D model window shows, so a ModelDocument or PowerFlow window does
        // not enable them.
        return s.activeChild == EChild::Model3D;
    default:
        // New, open, print setup, about, the version commands, the language and project window
        // switches and the input-power correction have no rule.
        return true;
    }
}

// Independent of IsEnabled: a command keeps its check mark while a long operation has it disabled.
bool CRevoCommandRules::IsChecked(int id, const CRevoCommandState& s)
{
    using namespace RevoCmd;
    switch (id) {
    case AutoCheckLatestVersion:
        return s.autoCheckLastVer;
    case ToggleProjectWindow:
        return s.projectWindowVisible;
    case MouseOperationPanel:
        return s.mouseOperationPanelOpen;
    case LanguageEnglish:
        // The two language commands exclude each other; a stored number other than 9 or 17 leaves
        // both unchecked.
        return s.language == 9;
    case LanguageJapanese:
        return s.language == 17;
    default:
        return false;
    }
}
