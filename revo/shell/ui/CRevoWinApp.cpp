/*
 * Builds the program's main window, opens the startup document, serves the automation object and
 * takes all of it down again in a fixed order. Start drives that sequence; afterwards the document
 * calls back through the host methods, which forward to the project window's tabs, run modal
 * dialogs or start importers. The main window is the state they share: methods that test for it do
 * nothing, or answer false or -1, while there is none. The modeless dialogs are opened, queried
 * and closed by kind, and the launcher among them hands its application back to ImportFromQuill.
 */
#include "ui/CRevoWinApp.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgConfigFreq.h"
#include "modify/CModifyModelServices.h"
#include "model/IAnalyticalModelServices.h"

#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgClfMag.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CDlgLeakClfWnd.h"
#include "ui/CDlgLockModel.h"
#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgDefinePartWnd.h"
#include "ui/CDlgMergeOrderWnd.h"
#include "ui/CDlgModifyShellWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgProjVerCheck.h"
#include "ui/CDlgProjectHistory.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgSelectUDGroup.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CMainFrame.h"
#include "ui/CModelImporterWindows.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoWindowInteraction.h"
#include "ui/RevoLanguageTables.h"
#include "views/ui/CViewClipboard.h"

#include "automation/AppProxy.h"
#include "automation/CRevoCallGate.h"
#include "automation/CRevoViewerRegistry.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoDocImportTarget.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoCommandIds.h"

#include "exchange/CModelImporter.h"
#include "ui/CPSheetSelectCavExpResWnd.h"
#include "exchange/CQuill2Importer.h"
#include "exchange/QuillImportStringIds.h"
#include "exchange/ui/CDlgQuill2Worksheet.h"
#include "exchange/ui/CDlgQuillLauncher.h"
#include "model/CASEAModelData.h"

#include "model/CHSEAProject.h"
#include "model/CSEAModelData.h"

#include "automation/CAutoServer.h"
#include "views/ui/CContributionViewers.h"
#include "framework/CRecentFileList.h"

#include "settings/CSettingsStore.h"

#include <QFileDialog>

#include <cstdio>

// The interaction object exists from the start, so UserInteraction can be called before there is a
// main window; CreateMainFrame gives it the windows later.
CRevoWinApp::CRevoWinApp()
    : m_pInteraction(std::make_unique<CRevoWindowInteraction>(GetProgress()))
{
    SetRegistryKey(QStringLiteral("Vornhal Works"));
    SetAppName(QStringLiteral("Revo"));
    // The list is built from the registry key and the application name, so both have to be set
    // before this line.
    m_pRecentFiles = std::make_unique<CRecentFileList>(GetRegistryKey(), GetAppName());
    // With windows there is a clipboard: the viewers' CopyCurrentData reaches it.
    CRevoViewerRegistry::SetClipboardWriter(&CViewClipboard::CopyTextChecked);
    // And the viewers a script opens are shown, one window of a kind per result with the user's.
    CContributionViewers::InstallScriptWindows();
}

CRevoWinApp::~CRevoWinApp()
{
    // The document goes while the windows that show it still exist, then the windows, then the
    // automation object (which a client may still hold).
    CloseAllDocuments();
    // Every pointer to the main window held elsewhere is cleared before the window itself is
    // destroyed below, so that nothing called in between reaches a dead window.
    SetMainWindow(nullptr);
    SetMainWnd(nullptr);
    m_pInteraction->SetWindows(nullptr, nullptr);
    CDlgProjVerCheck::Close();
    CDlgClfMag::DestroyInstance();
    m_pMainFrame.reset();
    ReleaseAppProxy();
    // The server was started with a plain pointer to the automation object, so it has to go before
    // that object does.
    m_pServer.reset();
    m_pProxy.reset();
    ExitInstance();
    // Undoes the two installations made by the constructor; they are program-wide and would
    // otherwise outlive this object.
    CRevoViewerRegistry::SetClipboardWriter({});
    CContributionViewers::UninstallScriptWindows();
}

QString CRevoWinApp::GetLanguageLibraryName(int lang) const
{
    // Any language other than Japanese gets the English library.
    return lang == kLanguageJapanese ? QStringLiteral("Revo_jpn") : QStringLiteral("Revo_eng");
}

void CRevoWinApp::ShowMessage(const QString& text)
{
    m_pInteraction->ShowMessage(text, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconError);
}

// Can be called again without harm: an existing window is kept and reported as success. When
// InitInstance fails no window is made, and the interaction object stays without one.
bool CRevoWinApp::CreateMainFrame()
{
    if (m_pMainFrame)
        return true;
    RegisterRevoLanguageTables();
    if (!InitInstance())
        return false;
    m_pRecentFiles->ReadList();
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    // From here on messages and progress have a parent window and a status bar.
    m_pInteraction->SetWindows(m_pMainFrame.get(), m_pMainFrame->GetStatusBar());
    // A model file read without its text into an empty document takes its bands from the user.
    if (auto* services = dynamic_cast<CModifyModelServices*>(AnalyticalModelServices()))
        services->SetFrequencyDialog([this](int& domain, double& start, double& end) {
            const bool chosen = CDlgConfigFreq::Ask(m_pMainFrame.get(), domain, start, end);
            // Once one band dialog is cancelled the flag stays set, even if a later one is
            // accepted. ImportNewModel clears it before a run and reads it afterwards to tell a
            // cancelled import from a failed one.
            m_bandsCancelled = m_bandsCancelled || !chosen;
            return chosen;
        });
    SetMainWindow(m_pMainFrame.get());
    SetMainWnd(m_pMainFrame.get());
    return true;
}

// Returns false for an automation start before any window is made, because the test short-circuits
// ahead of CreateMainFrame. It also returns false when the window cannot be made or the named file
// does not open.
bool CRevoWinApp::Start(const CRevoStartupPlan& plan)
{
    if (plan.automation || !CreateMainFrame())
        return false;

    // A file that fails to open ends the start here, so automation is not served and the window is
    // not shown.
    if (!plan.file.isEmpty() && !OpenDocumentFile(plan.file))
        return false;

    if (plan.registerActive) {
        // The application's own automation object. It becomes the running object unless another
        // model program holds that name; without a session bus the program runs on unserved. Only
        // once the document named on the command line is open: it is read while the program
        // handles its events, and a script that found the program then would find no document.
        m_pProxy = std::make_unique<AppProxy>(this);
        // The object is set as the application's own before the server starts, so it is in place
        // by the time a client can call in.
        SetAppProxy(m_pProxy.get(), true);
        m_pServer = std::make_unique<CAutoServer>();
        // The call gate goes in before Start, so no call can arrive at the server without passing
        // it.
        CRevoCallGate::Install(*m_pServer);
        QString error;
        if (m_pServer->Start(AppProxy::kClassName, m_pProxy.get(), QString(), &error)) {
            RegisterAppProxyInROT(m_pProxy.get());
        } else {
            std::fprintf(stderr, "revo: not serving automation: %s\n", qPrintable(error));
            // Only the server is dropped; the automation object stays set and the start goes on to
            // the title and the window.
            m_pServer.reset();
        }
    }
    RefreshTitle();
    if (plan.showWindow)
        m_pMainFrame->Show();

    // Runs after Show, so a window that is to be shown is already up while the request is under
    // way. Without a fetcher there is no check.
    if (plan.runVersionCheck && m_pMainFrame->VersionFetcher()) {
        CRevoVersionCheck check(*m_pMainFrame->VersionFetcher(), CRevoCommandTarget::UpdateHost(),
                                CRevoCommandTarget::OwnBuildKey(), CRevoCommandTarget::DownloadPage());
        // The program counts as busy until the end of this block, which covers the request and any
        // question it leads to.
        CRevoCommandTarget::CBusyScope busy;
        // Only the setting value 1 is passed on as true; 0 or any other number is passed as false.
        m_bVersionCheckRan = check.CheckAtStart(true, GetAutoCheckLastVer() == 1, UserInteraction(),
                                                [this](const QUrl& url) { m_pMainFrame->OpenUrl(url); });
    }
    return true;
}

// --- IRevoDocHost ------------------------------------------------------------------------------------------

IRevoUserInteraction& CRevoWinApp::UserInteraction()
{
    return *m_pInteraction;
}

int CRevoWinApp::GetSelectedModelIndex() const
{
    // Without a window the answer is -1, which is no valid tab index.
    return m_pMainFrame ? m_pMainFrame->GetProjectWindow()->GetActiveTabIndex() : -1;
}

void CRevoWinApp::AddProjectTab(const QString& name, CHSEAProject* root)
{
    if (!m_pMainFrame)
        return;
    // The root element is put into the tree only when a tab was really made for it.
    if (CMTreeCtrl* tree = m_pMainFrame->GetProjectWindow()->AddModelTab(name))
        tree->AddElement(root);
}

void CRevoWinApp::RemoveProjectTab(int index)
{
    if (!m_pMainFrame)
        return;
    // The dialogs go first, while the model project they work on and its tab are both still there.
    CloseModelDialogs();
    m_pMainFrame->GetProjectWindow()->RemoveModelTab(index);
}

// Uses the main window without testing for it, so callers have to do that first, as
// RemoveProjectTab and RemoveAllProjectTabs do.
void CRevoWinApp::CloseModelDialogs()
{
    // The modeless dialogs on model projects go before a model project leaves the document.
    CloseSolveDialog();
    CloseInputEnergyDataDialog();
    CloseAddInputSubsystemDialog();
    CloseModifyTrimDialog();
    CDockTreeWnd* projectWindow = m_pMainFrame->GetProjectWindow();
    // These two dialogs are reached through the project window, which is told to close them by the
    // same handler that takes their other requests.
    projectWindow->OnInputPowerDialog(CDockTreeWnd::kDialogClose, 0);
    projectWindow->OnOneWattDialog(CDockTreeWnd::kDialogClose, 0);
}

void CRevoWinApp::RenameProjectTab(int index, const QString& name)
{
    if (m_pMainFrame)
        m_pMainFrame->GetProjectWindow()->RenameTab(index, name);
}

void CRevoWinApp::RemoveAllProjectTabs()
{
    if (!m_pMainFrame)
        return;
    CloseModelDialogs();
    m_pMainFrame->GetProjectWindow()->RemoveAllTabs();
}

void CRevoWinApp::ActivateProjectTab(int index)
{
    if (m_pMainFrame)
        m_pMainFrame->GetProjectWindow()->SetActiveTab(index);
}

void CRevoWinApp::ElementAdded(int index, CMElement* element)
{
    if (m_pMainFrame)
        m_pMainFrame->GetProjectWindow()->AddElement(index, element);
}

void CRevoWinApp::ElementRemoving(int index, CMElement* element)
{
    if (m_pMainFrame)
        m_pMainFrame->GetProjectWindow()->RemoveElement(index, element);
}

void CRevoWinApp::ElementValuesChanged(CMElement* element)
{
    if (m_pMainFrame)
        m_pMainFrame->RefreshWindowsOf(element);
}

void CRevoWinApp::RefreshTitle()
{
    if (m_pMainFrame)
        m_pMainFrame->UpdateFrameTitle();
}

// Needs no main window, since the list is made in the constructor.
void CRevoWinApp::AddToRecentFileList(const QString& path)
{
    m_pRecentFiles->Add(path);
}

QString CRevoWinApp::AskOpenFile(const CRevoFileDialogRequest& request)
{
    return CZoModalDialogs::OpenFileName(m_pMainFrame.get(), request.title, request.defaultName,
                                        CMainFrame::QtFilterOf(request.filter));
}

QStringList CRevoWinApp::AskOpenFiles(const CRevoFileDialogRequest& request)
{
    return CZoModalDialogs::OpenFileNames(m_pMainFrame.get(), request.title, request.defaultName,
                                         CMainFrame::QtFilterOf(request.filter));
}

QString CRevoWinApp::AskSaveFile(const CRevoFileDialogRequest& request)
{
    // The dialog is built by hand here, unlike the open dialogs, because it needs a preselected
    // name and a default suffix.
    QFileDialog dlg(m_pMainFrame.get(), request.title, QString(), CMainFrame::QtFilterOf(request.filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.selectFile(request.defaultName);
    // The suffix is handed over without its dot, so ".abc" and "abc" both become "abc". An empty
    // extension sets no suffix, and the typed name is then taken as it is.
    if (!request.defaultExt.isEmpty())
        dlg.setDefaultSuffix(request.defaultExt.startsWith(QLatin1Char('.')) ? request.defaultExt.mid(1) : request.defaultExt);
    // An empty string tells the caller that the user cancelled or chose nothing.
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().front() : QString();
}

// Runs the import wizard on the document. The importer writes through the target and asks its
// questions through the windows object; both live only for this call, so the callbacks may safely
// hold the document by reference.
ERevoImportResult CRevoWinApp::ImportNewModel(CRevoDoc& doc)
{
    CRevoDocImportTarget target(doc);
    CModelImporterWindows windows(m_pMainFrame.get());
    windows.m_checkCorvelVersion = [this] { return m_pMainFrame->CheckCorvelVersion(); };
    windows.m_getHybridBuildMode = [&doc] { return doc.GetHybridBuildMode(); };
    windows.m_setHybridBuildMode = [&doc](int mode) { doc.SetHybridBuildMode(mode); };
    CModelImporter importer(target, windows);
    CRevoCommandTarget::CBusyScope busy;
    // Clears what an earlier import may have left, otherwise a real failure would be reported as a
    // cancellation.
    m_bandsCancelled = false;
    // The argument is true only when the document has no model project yet: with 0 projects the
    // importer is told true, with 1 or more false.
    if (importer.Run(doc.GetProject().GetModelProjectCount() == 0))
        return ERevoImportResult::Done;
    // Cancelling the importer and cancelling the frequency bands both count as the user's choice.
    // The flag is looked at only after an unsuccessful run, so a finished import is Done even if a
    // band dialog was cancelled on the way.
    return importer.WasCancelled() || m_bandsCancelled ? ERevoImportResult::Cancelled : ERevoImportResult::Failed;
}

bool CRevoWinApp::ImportHybridModel(CRevoDoc& doc)
{
    CRevoDocImportTarget target(doc);
    CModelImporterWindows windows(m_pMainFrame.get());
    CModelImporter importer(target, windows);
    return importer.ImportHSEAModel();
}

bool CRevoWinApp::ImportCavityExpResults(CRevoDoc& doc)
{
    // The results are imported against the first model project; a document without one is refused
    // before the wizard opens.
    CHSEAProject* base = doc.GetProject().GetModelProject(0);
    if (!base)
        return false;
    CPSheetSelectCavExpResWnd wizard(base, m_pMainFrame.get());
    // True needs both an accepted wizard and a real update, so finishing it without changing
    // anything reads as false.
    return CZoModalDialogs::Exec(wizard) == QDialog::Accepted && wizard.Updated();
}

void CRevoWinApp::SaveAs(CRevoDoc& doc)
{
    doc.DoSave(QString());
    RefreshTitle();
}

// Returns true only when the user answers OK; Cancel leaves the models as they are. Any check
// other than PlateLossFactorMass gets the trim factor question.
bool CRevoWinApp::RunOpenCheckDialog(ERevoOpenCheckDialog dialog)
{
    // Both ask before a correction that changes every model's analytical data on recalculation.
    const QString text = dialog == ERevoOpenCheckDialog::PlateLossFactorMass
        ? QStringLiteral("This document was made by an older program, which took the mass of the plates' loss "
                         "factors differently.\nSet the default plate loss factor mass in every model and "
                         "recalculate them?")
        : QStringLiteral("This document was made by an older program, whose trim calculation used another "
                         "factor.\nSet the trim calculation factor 0.8 in every model and recalculate them?");
    return UserInteraction().ShowMessage(text, IRevoUserInteraction::kOkCancel | IRevoUserInteraction::kIconQuestion)
        == IRevoUserInteraction::kIdOk;
}

bool CRevoWinApp::CheckProjectVersion(const QString& modelVersion, int& modelBuild)
{
    // Set first, so that a caller without a main window finds -1 and not a leftover build number.
    modelBuild = -1;
    if (!m_pMainFrame)
        return false;
    // The window stays hidden until the document asks to show it.
    CDlgProjVerCheck* window = CDlgProjVerCheck::Open(m_pMainFrame.get());
    // The stamp is checked before the build is read, because the build comes from the version the
    // window holds.
    const bool older = window->CheckStamp(modelVersion);
    modelBuild = window->GetProjectVersion().build;
    return older;
}

bool CRevoWinApp::OpenDataTableWindow(CMElement* element)
{
    return m_pMainFrame && m_pMainFrame->OpenDataTableWindow(element, m_pMainFrame->GetProjectWindow()) != nullptr;
}

// Writes name and typeId only when the dialog is accepted; on false the caller's values are
// untouched.
bool CRevoWinApp::SelectUserDataGroup(CHSEAProject*, QString& name, int& typeId)
{
    if (!m_pMainFrame)
        return false;
    CDlgSelectUDGroup dlg(m_pMainFrame.get());
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return false;
    name = dlg.GetGroupName();
    typeId = dlg.GetDataType();
    return true;
}

bool CRevoWinApp::EditMergeOrder(CHSEAProject* project, CMElement* data)
{
    if (!m_pMainFrame || !project)
        return false;
    // The cast gives null when data is null or of another kind, and the dialog is then opened for
    // the project without model data.
    CDlgMergeOrderWnd dlg(project, dynamic_cast<CSEAModelData*>(data), m_pMainFrame.get());
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted;
}

bool CRevoWinApp::DefineTrimParts(CHSEAProject* project, CZoTrimDatabase*)
{
    if (!m_pMainFrame || !project)
        return false;
    CRevoDoc* doc = GetDocument();
    // The dialog also gets the project's position in the document, or -1 when no document is open.
    CDlgDefinePartWnd dlg(project, doc ? doc->GetProject().IndexOfModelProject(project) : -1, m_pMainFrame.get());
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted;
}

// Copies the options into the dialog's logic, runs it and copies them back. On Cancel nothing is
// copied back, so the caller's options stay exactly as they were. A new option needs a line in
// both halves.
bool CRevoWinApp::EditTrimCalcOptions(CRevoTrimCalcOptions& options)
{
    if (!m_pMainFrame)
        return false;
    CDlgTrimCalcOptionWnd dlg(m_pMainFrame.get());
    // A reference into the dialog, so the values set here are the ones it shows and the ones read
    // back after it closes.
    CDlgTrimCalcOption& o = dlg.Logic();
    // The cast drops a fraction: 78.5 would reach the dialog as 78.
    o.m_maxFieldAngle = int(options.maxFieldAngle);
    o.m_fieldAngleRes = options.fieldAngleResolution;
    o.m_calcMethod = options.calcMethod;
    o.m_ilUnpeak = options.ilUnpeak;
    o.m_modifiedStiffness = options.modifiedStiffness;
    o.m_initCavityIDlf = options.initCavityIDlf;
    o.m_factor = options.calcFactor;
    o.m_hybridRebuildChoice = options.hybridBuildMode;
    // Comes after the fields are filled, so that the dialog starts from the given options and not
    // from its own defaults.
    dlg.Init();
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return false;
    options.maxFieldAngle = o.m_maxFieldAngle;
    options.fieldAngleResolution = o.m_fieldAngleRes;
    options.calcMethod = o.m_calcMethod;
    options.ilUnpeak = o.m_ilUnpeak;
    options.modifiedStiffness = o.m_modifiedStiffness;
    options.initCavityIDlf = o.m_initCavityIDlf;
    options.calcFactor = o.m_factor;
    options.hybridBuildMode = o.m_hybridRebuildChoice;
    // These flags tell the caller what kind of change was made, so it can decide what to do about
    // it; they are set only on acceptance.
    options.modified = o.IsModified();
    options.optionsChanged = o.AreOptionsChanged();
    options.factorChanged = o.IsFactorChanged();
    options.setDefaultPlateLossFactorMass = o.m_plateDefaults;
    return true;
}

bool CRevoWinApp::EditCavityVolumes(CRevoDoc& doc)
{
    if (!m_pMainFrame)
        return false;
    CDlgCavityVolWnd dlg(doc.GetProject().GetModelProject(0), m_pMainFrame.get());
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted;
}

void CRevoWinApp::ShowProjectHistory(CHSEAProject* project)
{
    if (!m_pMainFrame || !project)
        return;
    CDlgProjectHistory dlg(project->GetProjectHistory(), m_pMainFrame.get());
    CZoModalDialogs::Exec(dlg);
}

void CRevoWinApp::LockModel(CHSEAProject* project)
{
    if (!m_pMainFrame || !project)
        return;
    CDlgLockModel dlg(project, GetDocument(), m_pMainFrame.get());
    CZoModalDialogs::Exec(dlg);
}

bool CRevoWinApp::SelectSourceSubsystems(CRevoDoc& doc)
{
    if (!m_pMainFrame)
        return false;
    CDlgSelectSrc dlg(&doc.GetProject(), m_pMainFrame.get());
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted;
}

// Finds out by asking for the dialog's instance, so no separate open state has to be kept in step.
// A new kind needs a case here and a branch in CloseModeless; an unlisted one reads as closed.
bool CRevoWinApp::IsModelessOpen(ERevoModeless kind) const
{
    switch (kind) {
    case ERevoModeless::ProjectVersion:
        return CDlgProjVerCheck::Instance() != nullptr;
    case ERevoModeless::ClfMag:
        return GetClfMagDialog() != nullptr;
    case ERevoModeless::Trim:
        return GetModifyTrimDialog() != nullptr;
    case ERevoModeless::LeakClf:
        return GetLeakClfDialog() != nullptr;
    case ERevoModeless::Shell:
        return GetModifyShellDialog() != nullptr;
    case ERevoModeless::QuillLauncher:
        return GetQuillLauncherDlg() != nullptr;
    case ERevoModeless::TrimOptimisation:
        return GetTrimOptDialog() != nullptr;
    default:
        return false;
    }
}

void CRevoWinApp::CloseModeless(ERevoModeless kind)
{
    if (kind == ERevoModeless::ProjectVersion)
        CDlgProjVerCheck::Close();
    else if (kind == ERevoModeless::ClfMag)
        CDlgClfMag::DestroyInstance();
    else if (kind == ERevoModeless::Trim)
        CloseModifyTrimDialog();
    else if (kind == ERevoModeless::LeakClf)
        CloseLeakClfDialog();
    else if (kind == ERevoModeless::Shell)
        CloseModifyShellDialog();
    else if (kind == ERevoModeless::QuillLauncher)
        CloseQuillLauncherDlg();
    else if (kind == ERevoModeless::TrimOptimisation)
        CloseTrimOptDialog();
}

// The index names the model project the dialog works on; the project version window takes none. A
// kind without a branch here opens nothing.
void CRevoWinApp::ShowModeless(ERevoModeless kind, int index)
{
    if (!m_pMainFrame)
        return;
    if (kind == ERevoModeless::ProjectVersion)
        CDlgProjVerCheck::Open(m_pMainFrame.get())->show();
    else if (kind == ERevoModeless::ClfMag)
        ShowClfMagDialog(GetDocument(), index, m_pMainFrame.get());
    else if (kind == ERevoModeless::Trim)
        OpenModifyTrimDialog(index, m_pMainFrame.get());
    else if (kind == ERevoModeless::LeakClf)
        OpenLeakClfDialog(index, m_pMainFrame.get());
    else if (kind == ERevoModeless::Shell)
        OpenModifyShellDialog(index, m_pMainFrame.get());
    else if (kind == ERevoModeless::QuillLauncher) {
        // An open launcher is aimed at the new model project instead of opening a second one.
        CDlgQuillLauncher* launcher = GetQuillLauncherDlg();
        if (!launcher)
            launcher = OpenQuillLauncherDlg(m_pMainFrame.get());
        launcher->SetTarget(GetModelProject(index));
        // The callback may run long after this call has returned. It therefore captures only this
        // object and receives the project from the launcher when it fires.
        launcher->SetHandover([this](CHSEAProject* target, const CDispatch& application) {
            ImportFromQuill(target, application);
        });
        launcher->raise();
    }
}

// Imports from the running application the launcher hands over. It ends without a message when the
// project is gone, has no data to fill or the import does not succeed.
void CRevoWinApp::ImportFromQuill(CHSEAProject* project, const CDispatch& application)
{
    // The model's position now: models before it may have been removed since the launcher opened.
    CRevoDoc* doc = GetDocument();
    const int index = doc && project ? doc->IndexOfModelProject(project) : -1;
    // The project is dereferenced only after the document has been found to hold it still. A
    // removed one gives index -1, hence no data, and the method returns.
    CASEAModelData* data = index >= 0 ? project->GetASEAData(true) : nullptr;
    if (!data)
        return;
    CQuill2Importer importer;
    // The importer calls this back during the run to have the worksheets chosen. On Cancel it
    // returns false and leaves the chosen list alone.
    importer.SetWorksheetChooser([this](CQuillWrapper& server, CZoSubsystemTable* excluded, std::vector<int>& chosen) {
        CDlgQuill2Worksheet dialog(m_pMainFrame.get());
        dialog.SetApplication(server.GetAppDispatch());
        dialog.SetExclusionTable(excluded);
        if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
            return false;
        dialog.GetSelection(chosen);
        return true;
    });
    int result = 0;
    {
        // The inner block ends the busy state as soon as the import returns, so the program is no
        // longer busy while the closing message waits for the user.
        CRevoCommandTarget::CBusyScope busy;
        // The third argument is true only for the first model project: index 0 gives true, index 2
        // gives false.
        result = importer.ImportFromDispatch(application, data, index == 0, true);
    }
    // Only a result of 1 counts as success; anything else leaves the summary unwritten and the
    // modified flag untouched.
    if (result != 1)
        return;
    importer.WriteImportSummary();
    // The document is marked as modified before the message appears, so the flag is already right
    // while the box is open.
    doc->SetModifiedFlag(true);
    UserInteraction().ShowMessage(QuillImportText(QuillImportStr::MsgImportDone),
                                  IRevoUserInteraction::kOk | IRevoUserInteraction::kIconInformation);
}
