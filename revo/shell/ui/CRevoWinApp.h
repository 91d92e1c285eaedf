// The model program started by a user: the application object with its windows. On top of the
// window-free CRevoApp it loads the language table, makes the main frame, serves its own
// automation object as the running "Revo.Application", opens the document named on the command
// line and runs the start-up version check. As the document's host it puts model projects into
// the project window's tabs, asks through file dialogs and message boxes, and shows progress in
// the main frame's status bar.
#pragma once

#include "automation/CDispatch.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoStartupPlan.h"

#include "framework/CZoWinApp.h"

#include <memory>

class AppProxy;
class CAutoServer;
class CRecentFileList;
class CMainFrame;
class CRevoWindowInteraction;
class IRevoVersionFetcher;

class CRevoWinApp : public CRevoApp, public CZoWinApp {
public:
    CRevoWinApp();
    ~CRevoWinApp() override;

    /// Start-up by `plan` (never the automation mode, which has no windows): language table, main
    /// frame, running object, the file, the window, the version check. False ends the program.
    bool Start(const CRevoStartupPlan& plan);
    /// The language table and the main frame only (what every start needs, and tests use).
    bool CreateMainFrame();
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    /// The automation object served as the running object; null when none.
    AppProxy* GetOwnAppProxy() const { return m_pProxy.get(); }
    /// Whether the start-up's version check ran (made a request).
    bool VersionCheckRan() const { return m_bVersionCheckRan; }
    /// The File menu's recent files (read when the main frame is made).
    CRecentFileList& GetRecentFileList() const { return *m_pRecentFiles; }

    QString GetLanguageLibraryName(int lang) const override;

    // --- IRevoDocHost ------------------------------------------------------------------------------
    IRevoUserInteraction& UserInteraction() override;
    int GetSelectedModelIndex() const override;
    void AddProjectTab(const QString& name, CHSEAProject* root) override;
    void RemoveProjectTab(int index) override;
    void RenameProjectTab(int index, const QString& name) override;
    void RemoveAllProjectTabs() override;
    void ActivateProjectTab(int index) override;
    void ElementAdded(int index, CMElement* element) override;
    void ElementRemoving(int index, CMElement* element) override;
    void ElementValuesChanged(CMElement* element) override;
    void RefreshTitle() override;
    void AddToRecentFileList(const QString& path) override;
    QString AskOpenFile(const CRevoFileDialogRequest& request) override;
    QStringList AskOpenFiles(const CRevoFileDialogRequest& request) override;
    QString AskSaveFile(const CRevoFileDialogRequest& request) override;
    void SaveAs(CRevoDoc& doc) override;
    /// The new-model import with its dialogs: the base model for an empty document, else a
    /// further model project.
    ERevoImportResult ImportNewModel(CRevoDoc& doc) override;
    /// The hybrid model of the SEA modelling sibling (or a hybrid model text) into the base model.
    bool ImportHybridModel(CRevoDoc& doc) override;
    /// The experimental energy-ratio wizard on the base model; true when it updated the model.
    bool ImportCavityExpResults(CRevoDoc& doc) override;
    /// The project version window compares the program with the base model's version stamp.
    bool CheckProjectVersion(const QString& modelVersion, int& modelBuild) override;
    bool RunOpenCheckDialog(ERevoOpenCheckDialog dialog) override;
    bool OpenDataTableWindow(CMElement* element) override;
    bool SelectUserDataGroup(CHSEAProject* project, QString& name, int& typeId) override;
    /// The merge-order dialog is still to come: the offer to merge again says so.
    bool EditMergeOrder(CHSEAProject* project, CMElement* data) override;
    /// The part definition dialog on a model project's parts; true on OK (the parts replaced).
    bool DefineTrimParts(CHSEAProject* project, CZoTrimDatabase* db) override;
    /// The trim calculation options of the document's models; true on OK (the fields read back).
    bool EditTrimCalcOptions(CRevoTrimCalcOptions& options) override;
    /// The cavity volume points of the base model; true on OK (the points written).
    bool EditCavityVolumes(CRevoDoc& doc) override;
    void ShowProjectHistory(CHSEAProject* project) override;
    void LockModel(CHSEAProject* project) override;
    bool SelectSourceSubsystems(CRevoDoc& doc) override;
    bool IsModelessOpen(ERevoModeless kind) const override;
    void CloseModeless(ERevoModeless kind) override;
    void ShowModeless(ERevoModeless kind, int index) override;
    /// The live post-processor import the launcher hands over: the worksheet dialog, the import
    /// into the model project at `index`, the summary file.
    void ImportFromQuill(CHSEAProject* project, const CDispatch& application);

protected:
    void ShowMessage(const QString& text) override;

private:
    /// Closes the modeless dialogs that hold a model project.
    void CloseModelDialogs();

    std::unique_ptr<CRevoWindowInteraction> m_pInteraction;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CAutoServer> m_pServer;
    std::unique_ptr<AppProxy> m_pProxy;
    std::unique_ptr<CRecentFileList> m_pRecentFiles;
    bool m_bVersionCheckRan = false;
    /// The frequency dialog of the running new-model import was cancelled.
    bool m_bandsCancelled = false;
};
