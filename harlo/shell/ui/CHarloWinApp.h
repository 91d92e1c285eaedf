// The design program started by a user: the application object with its windows. On top of the
// window-free CHarloApp it makes the main frame and the project windows, shows messages and
// questions in message boxes, the progress and message windows, and the dialogs it has; it serves
// its own automation object (entered as the Fennic sibling's running object when that place is
// free), opens the file named on the command line, checks the installed siblings and the latest
// version, and shows the start dialog when no file was named.
#pragma once

#include "shell/CHarloApp.h"
#include "shell/CHarloStartupPlan.h"
#include "shell/IHarloDialogs.h"

#include <memory>

class CAppProxy;
class CAutoServer;
class CHarloSetupDialogs;
class CHarloWindowInteraction;
class CMainFrame;

class CHarloWinApp : public CHarloApp, public IHarloDialogs {
public:
    CHarloWinApp();
    ~CHarloWinApp() override;

    /// Start-up by `plan` (never the automation mode, which has no windows). False ends the
    /// program: no main frame, or the file on the command line could not be opened.
    bool Start(const CHarloStartupPlan& plan);
    /// The templates and the main frame only (what every start needs, and tests use).
    bool CreateMainFrame();
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CAppProxy* GetOwnAppProxy() const { return m_pProxy.get(); }
    /// What the start did (tests).
    bool StartDialogShown() const { return m_bStartDialogShown; }
    bool VersionCheckRan() const { return m_bVersionCheckRan; }
    bool SiblingsChecked() const { return m_bSiblingsChecked; }
    /// Replaces the modal start dialog (tests): called instead of running it.
    void SetStartDialogRunner(std::function<void()> run) { m_runStartDialog = std::move(run); }
    /// The model information of a model the ETL replacement made: its settings window, shown in
    /// place of the model information bar (installed by the windows that own it).
    void SetReplacedModelInfo(std::function<void(int model)> show) { m_showReplacedModelInfo = std::move(show); }

    // --- IHarloDialogs ---------------------------------------------------------------------------------
    unsigned Available() const override;
    bool AskSavePath(QString& path) override;
    QString AskOpenPath() override;
    bool RunNewProjectDialog(int& kind) override;
    // The set-up dialogs (CHarloSetupDialogs).
    QString AskFennicProjectPath() override;
    bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile) override;
    bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice) override;
    bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen) override;
    void ShowDeleteModelsDialog() override;
    void CloseDeleteModelsDialog() override;
    void RefillDeleteModelsDialog() override;
    bool RunDefineSystemDialog(int model, int kind) override;
    bool RunEditInputSubsystemsDialog(int model, int kind) override;
    bool RunSelectPartsDialog(int model) override;
    void RunDefineRefAreaDialog(int model) override;
    bool RunNameMappingDialog() override;
    void RunWizardBar(int command, int model) override;

private:
    void RunStartDialog();

    std::unique_ptr<CHarloWindowInteraction> m_pInteraction;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CHarloSetupDialogs> m_pSetup;
    std::function<void(int)> m_showReplacedModelInfo;
    std::unique_ptr<CAutoServer> m_pServer;
    std::unique_ptr<CAppProxy> m_pProxy;
    std::function<void()> m_runStartDialog;
    bool m_bStartDialogShown = false;
    bool m_bVersionCheckRan = false;
    bool m_bSiblingsChecked = false;
};
