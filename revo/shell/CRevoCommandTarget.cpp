/*
 * Turns a command id from a menu, a tool bar or an automation client into work on the open
 * document or the windows. Execute and ExecuteForClient put the id to CRevoCommandRules with a
 * state captured at that moment. Run then offers it to the document commands first, next to the
 * result and data-view groups, and last to the model commands. The document and the selected model
 * are looked up again for each command, so the object keeps nothing but its two references. Long
 * work raises one busy count shared by all targets, which State passes on to the rules.
 */
#include "shell/CRevoCommandTarget.h"

#include "exchange/CImportQuillDatabase.h"
#include "exchange/QuillImportStringIds.h"
#include "exchange/RevoExchangeStringIds.h"

#include "shell/CRevoApp.h"
#include "shell/CModelExportGuard.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoResultMenu.h"
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CIPCorrector.h"
#include "element/CZoUnfixVecFunc.h"
#include "model/IRevoUserInteraction.h"

#include "element/CMElement.h"
#include "element/ElementTypes.h"
#include "framework/CVerRes.h"
#include "settings/CSettingsStore.h"
#include "shell/CModuleInfo.h"

namespace {

using UI = IRevoUserInteraction;
// A count instead of a flag, so that the end of an inner scope does not clear the busy state of an
// outer one: two nested scopes take it through 0, 1, 2, 1, 0. It is a plain int without locking,
// so the scopes belong on one thread.
int g_busy = 0;

constexpr unsigned kOpenFlags = 0x6; // hide read-only, ask before overwrite
const QString kTextFilter = QStringLiteral("Text Files(*.txt)|*.txt|All Files(*.*)|*.*||");

} // namespace

CRevoCommandTarget::CBusyScope::CBusyScope()
{
    ++g_busy;
}

CRevoCommandTarget::CBusyScope::~CBusyScope()
{
    // Runs also when an early return or an exception leaves the block, so the count cannot stay
    // raised by accident.
    --g_busy;
}

bool CRevoCommandTarget::IsBusy()
{
    return g_busy > 0;
}

// Both references are kept without ownership: the application and the windows must outlive this
// object.
CRevoCommandTarget::CRevoCommandTarget(CRevoApp& app, IRevoCommandUi& ui)
    : m_app(app), m_ui(ui)
{
}

CRevoCommandState CRevoCommandTarget::State() const
{
    CMElementList selection;
    m_ui.GetProjectSelection(selection);
    CRevoCommandState s = CRevoCommandState::Capture(&m_app, m_app.GetMainWindow() != nullptr,
                                                     m_app.GetSelectedModelIndex(), &selection,
                                                     m_ui.GetSelectedElement());
    m_ui.FillFrameState(s);
    // Set after FillFrameState, so that the busy flag comes from the count whatever the frame
    // filled in.
    s.busy = IsBusy();
    return s;
}

// Captures a new state on each call. The answer holds only until the document, the selection or
// the busy count changes, which is why Execute asks again right before it runs a command.
bool CRevoCommandTarget::IsEnabled(int id) const
{
    return CRevoCommandRules::IsEnabled(id, State());
}

bool CRevoCommandTarget::IsChecked(int id) const
{
    return CRevoCommandRules::IsChecked(id, State());
}

QString CRevoCommandTarget::UpdateHost()
{
    return CRevoAppSettings::ReadText(CRevoAppSettings::kUpdateHost);
}

QString CRevoCommandTarget::DownloadPage()
{
    return CRevoAppSettings::ReadText(CRevoAppSettings::kDownloadPage);
}

// A version resource that cannot be loaded gives an empty key, which RunVersionCommand hands to
// the version check as it is.
QString CRevoCommandTarget::OwnBuildKey()
{
    CVerRes res;
    return res.Load(CModuleInfo::RunningProgramPath()) ? res.GetBuildKey() : QString();
}

// Ends quietly without a document, without analytical data or when the file dialog is cancelled.
// Of the importer's results only 1 counts as success; after any other the summary, the modified
// mark and the message are all left out.
void CRevoCommandTarget::ImportQuillWorkbook(CHSEAProject* selected, int index)
{
    CRevoDoc* doc = m_app.GetDocument();
    CASEAModelData* data = selected ? selected->GetASEAData(true) : nullptr;
    if (!doc || !data)
        return;
    CRevoFileDialogRequest open;
    open.title = RevoExchangeText(RevoExchangeStr::TitleQuillWorkbook);
    open.filter = RevoExchangeText(RevoExchangeStr::FilterQuillWorkbook);
    open.defaultExt = QStringLiteral(".xls");
    open.flags = kOpenFlags;
    const QString path = m_app.AskOpenFile(open);
    if (path.isEmpty())
        return;
    CImportQuillDatabase importer;
    int result = 0;
    {
        // The scope covers the reading alone and has ended before the summary is written and the
        // message waits for the user.
        CBusyScope busy;
        // The third argument is true only for the model at index 0.
        result = importer.ImportFromFile(path, data, index == 0, true);
    }
    if (result != 1)
        return;
    importer.WriteImportSummary();
    doc->SetModifiedFlag(true);
    m_app.UserInteraction().ShowMessage(QuillImportText(QuillImportStr::MsgImportDone), UI::kOk | UI::kIconInformation);
}

void CRevoCommandTarget::Report(bool ok)
{
    m_app.UserInteraction().ShowMessage(RevoAppText(ok ? RevoAppStr::MsgDone : RevoAppStr::MsgFailed),
                                        UI::kOk | (ok ? UI::kIconInformation : UI::kIconWarning));
}

// The result tells whether the command was started, not whether it succeeded: a cancelled dialog
// or a failed save inside Run still gives true.
bool CRevoCommandTarget::Execute(int id)
{
    if (!IsEnabled(id))
        return false;
    Run(id);
    return true;
}

bool CRevoCommandTarget::ExecuteForClient(int id)
{
    CRevoCommandState state = State();
    // Only this local copy is changed. The shared count stays raised, so a menu command that
    // arrives through Execute during the client's call is still refused.
    state.busy = false;
    if (!CRevoCommandRules::IsEnabled(id, state))
        return false;
    Run(id);
    return true;
}

void CRevoCommandTarget::Run(int id)
{
    CRevoDoc* doc = m_app.GetDocument();
    // Document commands go first because they may close or replace the open document. When one of
    // them took the id the method ends here, so the pointer read above is not used after such a
    // change.
    if (RunDocumentCommand(id))
        return;
    const int index = m_app.GetSelectedModelIndex();
    // Without a document the model stays null. The result and data-view handlers return at once on
    // null, and the model commands test it before they dereference it.
    CHSEAProject* selected = doc ? m_app.GetModelProject(index) : nullptr;
    if (CRevoCommandRules::IsResultCommand(id)) {
        RunResultCommand(id, selected);
        return;
    }
    if (CRevoCommandRules::IsModelDataView(id)) {
        RunModelDataView(id, selected);
        return;
    }
    // An id that no group knows ends in the default case there; the false it returns is dropped
    // and nothing happens.
    RunModelCommand(id, index, selected);
}

// A missing or unmodified document gives true without a question. Otherwise Cancel stops the
// caller, No lets it go on without saving, and Yes lets it go on only if the save succeeds.
bool CRevoCommandTarget::SaveChangesFirst()
{
    CRevoDoc* doc = m_app.GetDocument();
    if (!doc || !doc->IsModified())
        return true;
    // The substitute name is for the question only; the save below still gets the document's real,
    // empty path.
    const QString name = doc->GetPathName().isEmpty() ? QStringLiteral("Untitled") : doc->GetPathName();
    const int answer = m_app.UserInteraction().ShowMessage(
        QStringLiteral("Save changes to %1?").arg(name), UI::kYesNoCancel | UI::kIconQuestion);
    if (answer == UI::kIdCancel)
        return false;
    // On No the left side is already true and DoSave is not called; on Yes the result is that of
    // DoSave.
    return answer != UI::kIdYes || doc->DoSave(doc->GetPathName());
}

bool CRevoCommandTarget::CloseDocument()
{
    if (!SaveChangesFirst())
        return false;
    m_app.CloseAllDocuments();
    m_app.RefreshTitle();
    return true;
}

// Returns true for an id that belongs here even if the user cancelled or there was no document to
// work on, so that Run does not offer it to the later groups.
bool CRevoCommandTarget::RunDocumentCommand(int id)
{
    using namespace RevoCmd;
    CRevoDoc* doc = m_app.GetDocument();
    // The recent-file ids form one unbroken range, and the distance from its first id is the list
    // index: RecentFileFirst + 2 asks for entry 2.
    if (id >= RecentFileFirst && id <= RecentFileLast) {
        const QString path = m_ui.GetRecentFile(id - RecentFileFirst);
        // The entry is tested first, so an empty one ends the command without a needless question
        // about saving.
        if (path.isEmpty() || !SaveChangesFirst())
            return true;
        CBusyScope busy;
        // The open document gives way only once the file was read; a file that cannot be opened
        // has said why, and leaves the list.
        if (!m_app.ReopenDocumentFile(path))
            m_ui.RemoveRecentFile(id - RecentFileFirst);
        m_app.RefreshTitle();
        return true;
    }
    switch (id) {
    case FileNew: {
        // Unlike opening a file, a new document needs the old one closed first. Cancelling the
        // question or a failed save keeps the old document and ends the command.
        if (!CloseDocument())
            return true;
        // The result may be null; the import is then skipped and nothing is reported.
        CRevoDoc* created = m_app.OpenDocumentFile(QString());
        m_app.RefreshTitle();
        // A cancelled import is no failure: nothing is reported.
        if (created)
            if (const ERevoImportResult result = m_app.ImportNewModel(*created); result != ERevoImportResult::Cancelled)
                Report(result == ERevoImportResult::Done);
        return true;
    }
    case FileOpen: {
        // The file is chosen before the question about saving, so cancelling the file dialog
        // leaves a modified document alone without asking.
        const QString path = m_ui.AskOpenDocument();
        if (path.isEmpty() || !SaveChangesFirst())
            return true;
        CBusyScope busy;
        // The open document and its windows stay until the whole file was read (a script meanwhile
        // finds it busy), and stay for good when it cannot be.
        m_app.ReopenDocumentFile(path);
        m_app.RefreshTitle();
        return true;
    }
    case FilePrintSetup:
        m_ui.PrintSetup();
        return true;
    case FilePrint:
        m_ui.Print();
        return true;
    case FilePrintPreview:
        m_ui.PrintPreview();
        return true;
    case AppAbout:
        m_ui.ShowAbout();
        return true;
    case HelpGuide:
        m_ui.ShowUserGuide();
        return true;
    case FileSave:
        if (doc) {
            CBusyScope busy;
            doc->DoSave(doc->GetPathName());
            m_app.RefreshTitle();
        }
        return true;
    case FileSaveAs:
        if (doc) {
            CBusyScope busy;
            // The empty path is the only difference from FileSave, which passes the path the
            // document already has.
            doc->DoSave(QString());
            m_app.RefreshTitle();
        }
        return true;
    case FileClose:
        CloseDocument();
        return true;
    case CheckLatestVersion:
    case AutoCheckLatestVersion:
    case VersionHistory:
        RunVersionCommand(id);
        return true;
    case EditDelete:
        m_ui.DeleteSelection();
        return true;
    case OpenTableWindows:
    case Open3DModel:
    case MouseOperationPanel:
    case ToggleProjectWindow:
    case LanguageEnglish:
    case LanguageJapanese:
    case GraphSettings:
    case CopyImage:
    case ShowSelected:
    case HideSelected:
    case ToggleShow:
    case ShowShell:
    case ShowCav:
        // The frame gets the id unchanged. The command counts as handled whatever the frame does
        // with it, and the default IRevoCommandUi does nothing.
        m_ui.RunFrameCommand(id);
        return true;
    default:
        return false;
    }
}

// True means that the id was recognised, not that work was done. The index is that of the selected
// model and the project pointer belongs to it; the pointer may be null, so a new case must test it
// before use.
bool CRevoCommandTarget::RunModelCommand(int id, int index, CHSEAProject* selected)
{
    using namespace RevoCmd;
    CRevoDoc* doc = m_app.GetDocument();
    UI& ui = m_app.UserInteraction();
    // InputPowerCorrection passes without a document. Run leaves the selected project null in that
    // case, so answering Yes to its question leads to the failure message.
    if (!doc && id != InputPowerCorrection)
        return false;
    switch (id) {
    case ImportNewModel:
        doc->ImportNewModel();
        break;
    case CopyModel: {
        CBusyScope busy;
        doc->CopySelectedModelProject(index);
        break;
    }
    case RemoveModel:
        doc->RemoveModelProject(index, true);
        break;
    case RebuildHybrid: {
        CBusyScope busy;
        doc->RebuildHybridData(index);
        break;
    }
    case RenameModel:
        if (selected) {
            QString name = selected->GetName();
            // The dialog works on a copy of the name. Cancel or an empty name therefore leaves the
            // project, its tab and the modified mark as they were.
            if (m_ui.AskRename(name) && !name.isEmpty()) {
                selected->SetName(name);
                m_app.RenameProjectTab(index, name);
                doc->SetModifiedFlag(true);
            }
        }
        break;
    case UpdateAllModels: {
        CBusyScope busy;
        doc->UpdateAllModels(true);
        break;
    }
    case ConfirmModified: {
        CBusyScope busy;
        doc->ConfirmModelModified(index, true, true, true);
        break;
    }
    case TrimCalcOptions:
        doc->EditTrimCalcOptions();
        break;
    case CavityVolumes:
        doc->EditCavityVolumes(true);
        break;
    case ModifyShells:
        doc->ModifyShells(index);
        break;
    case ModifyTrims:
        doc->ModifyTrims(index);
        break;
    case ModifyLeaks:
        doc->ModifyLeaks(index);
        break;
    case ClfMagnification:
        doc->OpenClfMagDialog(index);
        break;
    case InputPowerData:
        m_ui.OpenModelDialog(MsgInputPowerDialog, id, index);
        break;
    case OneWattInputPower:
        // The index sent is 0 whichever model is selected, whereas SolveOneWatt sends the selected
        // index with the same message.
        m_ui.OpenModelDialog(MsgOneWattDialog, id, 0);
        break;
    case Solve:
        // The same message as for InputPowerData; the receiver can tell the two apart only by the
        // command id.
        m_ui.OpenModelDialog(MsgInputPowerDialog, id, index);
        break;
    case SolveOneWatt:
        m_ui.OpenModelDialog(MsgOneWattDialog, id, index);
        break;
    case InputEnergyData:
        m_ui.OpenModelDialog(MsgInputEnergyDialog, id, index);
        break;
    case Options:
        if (CHSEAOptions* options = m_app.GetActiveOptions()) {
            // Of what the sheet edits only the symmetric copy is stored in the document; the
            // display settings live in the settings.
            const int32_t storedSymmetricCopy = options->m_symmetricCopy;
            // The sheet writes into the same object, so the comparison needs the value copied
            // before it opened. A change from 0 to 1 marks the document modified; OK with the
            // value unchanged does not.
            if (m_ui.EditOptions(*options, RevoAppText(RevoAppStr::TitleOptions))
                && options->m_symmetricCopy != storedSymmetricCopy)
                doc->SetModifiedFlag(true);
        }
        break;
    case ImportModelDatabase:
        doc->ImportModelDatabase(index);
        break;
    case ExportModelDatabase:
        // Only a project known to be protected is refused here; without a project the index still
        // goes to the document's export.
        if (selected && selected->IsProtected())
            ui.ShowMessage(RevoAppText(RevoAppStr::MsgModelLocked), UI::kOk | UI::kIconError);
        else
            doc->ExportModelDatabase(index);
        break;
    case ImportDataFiles:
        doc->ImportDataFiles(index);
        break;
    case ImportDataFile:
        doc->ImportDataFile(index);
        break;
    case AddUserDataGroup:
        doc->AddUserDataGroup(index);
        break;
    case MergeOrder:
        doc->EditMergeOrder(index);
        break;
    case ExportUserData: {
        CMElementList selection;
        m_ui.GetProjectSelection(selection);
        doc->ExportSelectedUserData(selection);
        break;
    }
    case ShowUserData:
        if (CMElement* element = m_ui.GetSelectedElement()) {
            // The element's type decides how many subsystems the user picks: a pair for
            // UserClfData, a single one for the three types tested after it. Any other type opens
            // nothing.
            const int type = element->GetID();
            if (type == ElementType::UserClfData)
                m_ui.ChooseSubsystems(MsgSelectSubsystemPair, id, element);
            else if (type == ElementType::UserTdlfData || type == ElementType::InputPowerData
                     || type == ElementType::UserOtherData)
                m_ui.ChooseSubsystems(MsgSelectSubsystem, id, element);
        }
        break;
    case ExportHSEAModel:
        doc->ExportHSEAModel(index);
        break;
    case ExportGeometry:
        if (selected && selected->GetModelData())
            doc->ExportModelGeometry(index, 0);
        break;
    case ExportGeometryLocked:
        // Differs from ExportGeometry in three ways: a protected model is refused with a message,
        // a note is shown before the export, and the document gets 1 instead of 0.
        if (selected && selected->GetModelData()) {
            if (selected->IsProtected()) {
                ui.ShowMessage(RevoAppText(RevoAppStr::MsgModelLocked), UI::kOk | UI::kIconError);
            } else {
                ui.ShowMessage(RevoAppText(RevoAppStr::NoteGeometryExport), UI::kOk | UI::kIconInformation);
                doc->ExportModelGeometry(index, 1);
            }
        }
        break;
    case OutputResults:
    case OutputResultsHybrid1:
    case OutputResultsHybrid2:
        RunResultOutput(id, selected);
        break;
    case ImportQuillData:
        ImportQuillWorkbook(selected, index);
        break;
    case ShowInitCavityIDlf:
        doc->ShowInitCavityIDlfData(index);
        break;
    case QuillLauncher:
        doc->OpenQuillLauncher(index);
        break;
    case ImportExperimentalData:
    case ImportInitCavityIDlf:
        // Both imports share one question, and the id is looked at again only after a Yes. Any
        // other answer changes nothing.
        if (ui.ShowMessage(RevoAppText(RevoAppStr::AskImportExperimental), UI::kYesNo | UI::kIconQuestion) == UI::kIdYes) {
            if (id == ImportExperimentalData)
                doc->ImportExperimentalData(index);
            else
                doc->ImportInitCavityIDlfData(index);
        }
        break;
    case ExportInitCavityIDlf:
        doc->ExportInitCavityIDlfData(index);
        break;
    case CavityTDlfLeftover:
        // Works on the model at index 0, whichever model is selected.
        if (CHSEAProject* base = m_app.GetModelProject(0))
            if (CASEAModelData* analytical = base->GetASEAData()) {
                // Looked up before it is created, so that a repeated command opens the element
                // that exists instead of adding another.
                CMElement* leftover = analytical->FindCavityTDlfLeftoverData();
                if (!leftover)
                    leftover = analytical->CreateCavityTDlfLeftoverData();
                if (leftover)
                    m_ui.OpenTableWindow(leftover);
            }
        break;
    case InputPowerCorrection:
        if (ui.ShowMessage(RevoAppText(RevoAppStr::AskInputPowerCorrection), UI::kYesNo | UI::kIconQuestion) == UI::kIdYes) {
            // Lasts to the end of the block, so the program still counts as busy while Report
            // shows its message.
            CBusyScope busy;
            CIPCorrector corrector;
            // CorrectAll runs only on a corrector that was attached. A missing project and a
            // failed attach are both reported as a failure.
            if (selected && corrector.AttachModelData(selected, 0, 1))
                Report(corrector.CorrectAll());
            else
                Report(false);
        }
        break;
    case ImportHybridModel:
        m_ui.CheckCorvelVersion(); // a warning only: the import goes on
        doc->ImportHybridModel();
        break;
    case ImportCavityExpResults:
        // Here the version check is a condition: a false result stops the import.
        if (m_ui.CheckCorvelVersion())
            doc->ImportCavityExpResults();
        break;
    case SourceSubsystems:
        doc->SelectSourceSubsystems();
        break;
    case ImportedFileList:
        m_ui.ShowImportedFileList(selected);
        break;
    case ProjectHistory:
        doc->ShowProjectHistory(index);
        break;
    case ResetProjectHistory:
        // After OK the reset goes through every model of the document, not just the selected one.
        if (ui.ShowMessage(RevoAppText(RevoAppStr::WarnResetHistory), UI::kOkCancel | UI::kIconWarning) == UI::kIdOk)
            for (int i = 0; i < m_app.GetModelProjectCount(); ++i)
                doc->ResetProjectHistory(i);
        break;
    case DefineTrimParts:
        doc->DefineTrimParts(index);
        break;
    case LockModel:
        doc->LockModel(index);
        break;
    case ExportClfMagXml:
        doc->ExportClfMagXml(index);
        break;
    case ImportClfMagXml:
        doc->ImportClfMagXml(index);
        break;
    case MakeBaseModel:
        doc->MakeBaseModel(index);
        m_app.RefreshTitle();
        break;
    default:
        return false;
    }
    return true;
}

void CRevoCommandTarget::RunResultOutput(int id, CHSEAProject* selected)
{
    // The outputs write the model's loss factors and energies to a file: an export.
    CRevoDoc* doc = m_app.GetDocument();
    // The guard is asked before the dialogs, so a refused export does not make the user pick files
    // first. Cancelling either dialog later ends the command without a message.
    if (!selected || !doc || !CModelExportGuard::CheckExport(selected, *doc))
        return;
    CRevoFileDialogRequest open;
    open.title = RevoAppText(RevoAppStr::TitleResultDefinition);
    open.filter = kTextFilter;
    open.defaultExt = QStringLiteral(".txt");
    open.flags = kOpenFlags;
    const QString definition = m_app.AskOpenFile(open);
    if (definition.isEmpty())
        return;
    // A copy of the first request, so the filter, the default extension and the flags carry over
    // and only the title changes.
    CRevoFileDialogRequest save = open;
    save.title = RevoAppText(RevoAppStr::TitleResultOutput);
    const QString output = m_app.AskSaveFile(save);
    if (output.isEmpty())
        return;
    bool ok = false;
    {
        // The block ends the busy state and the wait cursor before Report shows the result.
        CBusyScope busy;
        CRevoWaitCursor wait(m_app.UserInteraction());
        // RunModelCommand sends three ids here, so the last branch stands for
        // OutputResultsHybrid2.
        if (id == RevoCmd::OutputResults)
            ok = selected->RunEnergyRatioOutput(definition, output);
        else if (id == RevoCmd::OutputResultsHybrid1)
            ok = selected->RunTotalDlfOutput(definition, output);
        else
            ok = selected->RunTwoPlateClfOutput(definition, output);
    }
    Report(ok);
}

void CRevoCommandTarget::RunModelDataView(int id, CHSEAProject* selected)
{
    using namespace RevoCmd;
    if (!selected || !m_app.GetMainWindow())
        return;
    CMElement* element = nullptr;
    // Ids in the analytical range work on the analytical data, all others that arrive here on the
    // hybrid data. If the model lacks the data concerned, nothing opens.
    if (id >= AnalyticalViewFirst && id <= AnalyticalViewLast)
        element = selected->GetASEAData(true);
    else
        element = selected->GetHSEAData();
    if (!element)
        return;
    // Both ends are included: these seven ids stop here and send no message to the project window.
    if (id >= 2413 && id <= 2419)
        return;
    // A listed id, such as 2404, sends the message for a pair of subsystems; one that is not
    // listed sends the message for a single subsystem. A new view that needs two subsystems has to
    // be added to this list.
    const bool pair = id == 2401 || id == 2404 || id == 2405 || id == 2501 || id == 2504 || id == 2505
        || id == 2506 || id == 2556;
    m_ui.ChooseSubsystems(pair ? MsgSelectSubsystemPair : MsgSelectSubsystem, id, element);
}

void CRevoCommandTarget::RunResultCommand(int id, CHSEAProject* selected)
{
    if (!selected || !m_app.GetMainWindow())
        return;
    // Translates the menu id into a message, a block and a result element. The project window
    // receives the block, not the id that came from the menu.
    const CRevoResultMenu::Target t = CRevoResultMenu::Resolve(id, selected);
    if (t.kind == CRevoResultMenu::Target::EKind::None)
        return;
    // Must come before ChooseSubsystems, because the comparison takes in the next result shown.
    if (t.kind == CRevoResultMenu::Target::EKind::AllResults)
        m_ui.StartComparison();
    m_ui.ChooseSubsystems(t.message, t.block, t.result);
}

void CRevoCommandTarget::RunVersionCommand(int id)
{
    if (id == RevoCmd::AutoCheckLatestVersion) {
        // A stored 1 becomes 0 and any other value becomes 1. The switch is handled before the
        // fetcher is asked for, so it works without one.
        SetAutoCheckLastVer(GetAutoCheckLastVer() == 1 ? 0 : 1);
        return;
    }
    // Null is the answer of a UI without version access. The history needs the fetcher too, since
    // its page comes from the check object built with it.
    IRevoVersionFetcher* fetcher = m_ui.VersionFetcher();
    if (!fetcher) {
        m_app.UserInteraction().ShowMessage(RevoAppText(RevoAppStr::MsgCheckFailed), UI::kOk | UI::kIconWarning);
        return;
    }
    CRevoVersionCheck check(*fetcher, UpdateHost(), OwnBuildKey(), DownloadPage());
    if (id == RevoCmd::VersionHistory) {
        // The history only opens a page derived from the default download page; no version check
        // runs on this path.
        const QUrl url = CRevoVersionCheck::VersionHistoryUrl(check.DefaultDownloadPage());
        if (url.isValid())
            m_ui.OpenUrl(url);
        else
            m_app.UserInteraction().ShowMessage(RevoAppText(RevoAppStr::MsgNoVersionPage), UI::kOk | UI::kIconWarning);
        return;
    }
    CBusyScope busy;
    check.CheckFromMenu(m_app.UserInteraction(), [this](const QUrl& url) { m_ui.OpenUrl(url); });
}
