/*
 * Ties the application's lifetime to that of its windows. CreateMainFrame installs the
 * process-wide hooks (dialogs, message boxes, progress, UI services) that lead to the main frame,
 * Start works through its plan on top of that, and the destructor takes the hooks down again
 * before the frame goes. The dialog methods answer the program logic: a few run their dialog here,
 * the others pass the call on to m_pSetup.
 */
#include "ui/CHarloWinApp.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgNewProject.h"
#include "ui/CDlgProgress.h"
#include "ui/CDlgProjectFile.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloSetupDialogs.h"
#include "ui/CHarloWindowInteraction.h"
#include "ui/CMainFrame.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloCommandRules.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloCommandIds.h"

#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloIds.h"

#include "automation/CAutoServer.h"
#include "ui/CHarloCallGate.h"
#include "framework/CZoRegOptions.h"
#include "framework/ui/CZoUiServices.h"


#include <cstdio>

// The set-up dialogs get a function rather than a window pointer, because m_pMainFrame is still
// empty here and is filled only by CreateMainFrame.
CHarloWinApp::CHarloWinApp()
    : m_pInteraction(std::make_unique<CHarloWindowInteraction>()),
      m_pSetup(std::make_unique<CHarloSetupDialogs>(*this, [this]() -> QWidget* { return m_pMainFrame.get(); }))
{
}

CHarloWinApp::~CHarloWinApp()
{
    // The documents go while the windows that show them still exist, then the windows, then
    // the automation object (which a client may still hold).
    CloseAllDocuments();
    // Only our own registration is cleared; dialogs installed by somebody else stay.
    if (GetDialogs() == this)
        SetDialogs(nullptr);
    SetMainWindow(nullptr);
    SetMainWnd(nullptr);
    // Our message boxes go with the windows; an interaction installed after ours stays.
    IHarloUserInteraction* current = SetHarloUserInteraction(nullptr);
    // The setter hands back the interaction it replaces, so the current one is learned by clearing
    // it and is put back when it is not ours.
    if (current != m_pInteraction.get())
        SetHarloUserInteraction(current);
    CDlgProgress::Uninstall();
    CloseProgressDlg();
    CloseImportMessageDlg();
    CZoUiServices::Uninstall();
    m_pMainFrame.reset();
    EndAutomation();
    // The server goes before the proxy, since it was started with a bare pointer to it.
    m_pServer.reset();
    m_pProxy.reset();
}

bool CHarloWinApp::CreateMainFrame()
{
    // A second call changes nothing, so Start also works when a caller has already made the frame.
    if (m_pMainFrame)
        return true;
    SetDialogs(this);
    // The factory looks at m_pMainFrame when it is called, so it can be set before the frame
    // exists. A document of another class gets no frame.
    SetFrameFactory(kProjectTemplate, [this](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* project = dynamic_cast<CHarloDocument*>(&doc);
        return project && m_pMainFrame ? m_pMainFrame->CreateProjectFrame(*project) : nullptr;
    });
    RegisterTemplates();
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    // The owner is set before the interaction is installed, so the first message already opens
    // over the frame.
    m_pInteraction->SetOwner(m_pMainFrame.get());
    SetHarloUserInteraction(m_pInteraction.get());
    CZoUiServices::Install(m_pMainFrame.get());
    CDlgProgress::Install();
    SetMainWindow(m_pMainFrame.get());
    SetMainWnd(m_pMainFrame.get());
    return true;
}

bool CHarloWinApp::Start(const CHarloStartupPlan& plan)
{
    // With plan.automation set, the short circuit keeps CreateMainFrame from running, so this
    // refusal leaves no window and no hook behind.
    if (plan.automation || !CreateMainFrame())
        return false;

    if (plan.createAppProxy) {
        // The application's own automation object. Without a session bus the program runs on,
        // unserved: it needs the bus only to drive the model program.
        m_pProxy = std::make_unique<CAppProxy>(this);
        SetAppProxy(m_pProxy.get(), true);
        m_pServer = std::make_unique<CAutoServer>();
        // The gate is installed before the server starts, so it is in place when the first call
        // comes in.
        CHarloCallGate::Install(*m_pServer);
        QString error;
        if (m_pServer->Start(CAppProxy::kClassName, m_pProxy.get(), QString(), &error)) {
            // The proxy is registered only when the server runs. After a failure the server is
            // dropped, but m_pProxy stays, because it is still set as the application's proxy.
            RegisterAppProxy(m_pProxy.get());
        } else {
            std::fprintf(stderr, "harlo: not serving automation: %s\n", qPrintable(error));
            m_pServer.reset();
        }
    }

    // No empty project is made at start; a named file that cannot be opened ends the start.
    if (!plan.file.isEmpty()) {
        const CZoDocument* doc = OpenDocumentFile(plan.file);
        if (!doc)
            return false;
    }
    // This comes after the file is opened so that the title can name it; a start that ends on a
    // bad file returns before ShowWindow.
    m_pMainFrame->RefreshTitle();
    if (plan.showWindow)
        m_pMainFrame->ShowWindow();

    if (plan.checkSiblings) {
        // Set before the check runs: the flag says that the step was reached, not what it found.
        m_bSiblingsChecked = true;
        CHarloCommandTarget::CBusyScope busy;
        CheckSiblingVersions();
    }
    // The start-up check's switch is read through the settings object, for every start by a user:
    // settings that cannot be opened are reported here, once, and the switch keeps its default.
    const bool autoCheck = plan.createAppProxy && CZoRegOptions::GetAutoCheckLastVer() != 0;
    if (plan.runVersionCheck && autoCheck) {
        CHarloCommandTarget::CBusyScope busy;
        // Unlike the sibling flag, this one takes the answer of the check, so it can still be
        // false after this branch has run.
        m_bVersionCheckRan = CHarloUpdateCheck::RunConfiguredAutoCheck(
            IsAutomationStarted(), [this](const QUrl& url) { m_pMainFrame->OpenUrl(url); });
    }
    // RunStartDialog returns only when its dialog has closed, so the menus and bars are brought up
    // to date first.
    m_pMainFrame->UpdateCommandUi();
    if (plan.showStartDialog)
        RunStartDialog();
    return true;
}

void CHarloWinApp::RunStartDialog()
{
    // Set ahead of both ways out, so it also holds with a test's runner and while the modal dialog
    // is still open.
    m_bStartDialogShown = true;
    if (m_runStartDialog) {
        m_runStartDialog();
        return;
    }
    CDlgProjectFile dialog(*this, m_pMainFrame->Commands(), *m_pMainFrame, m_pMainFrame.get());
    CZoModalDialogs::Exec(dialog);
    // The dialog was given the frame's commands, so what is allowed may have changed by the time
    // it closes.
    m_pMainFrame->UpdateCommandUi();
}

// --- IHarloDialogs -----------------------------------------------------------------------------------------------

unsigned CHarloWinApp::Available() const
{
    return unsigned(EHarloDialog::NewProject) | CHarloSetupDialogs::Available();
}

bool CHarloWinApp::AskSavePath(QString& path)
{
    // The caller's path is overwritten even when the answer is false; an empty path counts as
    // cancelled.
    path = CHarloFilePrompt::Save(m_pMainFrame.get(), QStringLiteral("Save As"),
                                  QStringLiteral("Harlo Files (*.hlo);;All Files (*)"), QString(), QStringLiteral("hlo"));
    return !path.isEmpty();
}

QString CHarloWinApp::AskOpenPath()
{
    // This object is registered as the dialogs before the frame is made, hence the test.
    return m_pMainFrame ? m_pMainFrame->AskOpenDocument() : QString();
}

bool CHarloWinApp::RunNewProjectDialog(int& kind)
{
    CDlgNewProject dialog(m_pMainFrame.get());
    dialog.SetKind(kind);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    // The kind goes in as the preselection and is written back only on acceptance, so a cancelled
    // dialog leaves the caller's value alone.
    kind = dialog.GetKind();
    return true;
}

// --- the set-up dialogs ------------------------------------------------------------------------------------------

QString CHarloWinApp::AskFennicProjectPath()
{
    return m_pSetup->AskFennicProjectPath();
}

bool CHarloWinApp::RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile)
{
    return m_pSetup->RunSetRevoProjectDialog(link, define, quillProjectFile);
}

bool CHarloWinApp::RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice)
{
    return m_pSetup->RunSetCorvelProjectDialog(link, define, choice);
}

bool CHarloWinApp::RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen)
{
    return m_pSetup->RunImportHarloModelDialog(chosen);
}

void CHarloWinApp::ShowDeleteModelsDialog()
{
    m_pSetup->ShowDeleteModelsDialog();
}

void CHarloWinApp::CloseDeleteModelsDialog()
{
    m_pSetup->CloseDeleteModelsDialog();
}

void CHarloWinApp::RefillDeleteModelsDialog()
{
    m_pSetup->RefillDeleteModelsDialog();
}

bool CHarloWinApp::RunDefineSystemDialog(int model, int kind)
{
    return m_pSetup->RunDefineSystemDialog(model, kind);
}

bool CHarloWinApp::RunEditInputSubsystemsDialog(int model, int kind)
{
    return m_pSetup->RunEditInputSubsystemsDialog(model, kind);
}

bool CHarloWinApp::RunSelectPartsDialog(int model)
{
    return m_pSetup->RunSelectPartsDialog(model);
}

void CHarloWinApp::RunDefineRefAreaDialog(int model)
{
    m_pSetup->RunDefineRefAreaDialog(model);
}

bool CHarloWinApp::RunNameMappingDialog()
{
    return m_pSetup->RunNameMappingDialog();
}

void CHarloWinApp::RunWizardBar(int command, int model)
{
    const CHarloDoc* doc = GetHarloDoc();
    const CHarloProject* project = doc ? doc->GetProject() : nullptr;
    // No document, no project or an index outside 0 to GetModelCount() - 1 leaves data null; the
    // command then still goes to m_pSetup with the index as it came.
    const CHarloModelData* data =
        project && model >= 0 && model < project->GetModelCount() ? project->GetModel(model) : nullptr;
    // Without an installed m_showReplacedModelInfo a replaced model falls through to the ordinary
    // bar.
    if (command == HarloCmd::ModelInfo && data && m_showReplacedModelInfo
        && (data->GetID() == HarloType::ReplacedModelAc || data->GetID() == HarloType::ReplacedModelSt)) {
        m_showReplacedModelInfo(model);
        return;
    }
    m_pSetup->RunWizardBar(command, model);
    if (m_pMainFrame)
        m_pMainFrame->UpdateCommandUi();
}
