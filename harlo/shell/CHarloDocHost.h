// The host of the project document's operations in the running program: model data come from the
// model program through a model-program manager and the project manager (a new process for each
// import, ended with it), the name mapping and the target through the project manager, the
// refreshes through the application's windows, and the dialogs through the windows' provider.
// Without windows a dialog counts as cancelled.
#pragma once

#include "core/IHarloDocHost.h"

class CHarloApp;

class CHarloDocHost : public IHarloDocHost {
public:
    explicit CHarloDocHost(CHarloApp& app);

    bool ImportModelData(int model, CRevoProject& link) override;
    void UpdateNameMapping() override;
    void SetTarget(int cavity) override;
    void CarryTarget(int cavity, int firstModel) override;
    void SortNameMapping() override;
    void ImportModelParts(int model, int flag) override;
    bool ImportFromFennic(int model) override;
    bool MakeCorvelProject(int model) override;

    void NotifyMainWindow() override;
    void UpdateAllDocuments() override;
    void UpdateAllViews() override;
    void OpenSummary(int kind) override;
    void CloseResultWindows() override;

    bool AskSavePath(QString& path) override;
    bool RunNewProjectDialog(int& kind) override;
    bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile) override;
    bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice) override;
    bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen) override;
    void ShowDeleteModelsDialog() override;
    void CloseDeleteModelsDialog() override;
    void OpenReplacedModelSettings(int model) override;
    bool RunDefineSystemDialog(int model, int kind) override;
    bool RunEditInputSubsystemsDialog(int model, int kind) override;
    bool RunSelectPartsDialog(int model) override;
    void RunDefineRefAreaDialog(int model) override;
    bool RunNameMappingDialog() override;

private:
    CHarloApp& m_app;
};
