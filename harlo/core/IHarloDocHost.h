// What the project document asks of its neighbours: the project manager and the model-program
// manager (which drive the model program and the siblings), the application (windows and
// refreshes) and the dialogs the operations open. The program supplies the real ones; tests
// answer them, so every document operation runs headless.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CHarloModelData;
class CRevoProject;

/// What the SEA modelling sibling's project dialog gives back.
struct CorvelProjectChoice {
    QString corvelProjectFile; ///< key 30
    QString hseaModel;         ///< key 272
    int exteriorEnv = 0;       ///< key 273
    QString quillProjectFile;  ///< key 277
};

class IHarloDocHost {
public:
    virtual ~IHarloDocHost() = default;

    // Project manager and model-program manager
    /// Starts the model program on `link`, reads model `model`'s data, quits the model program.
    virtual bool ImportModelData(int model, CRevoProject& link) = 0;
    virtual void UpdateNameMapping() = 0;
    virtual void SetTarget(int cavity) = 0;
    virtual void CarryTarget(int cavity, int firstModel) = 0;
    virtual void SortNameMapping() = 0;
    virtual void ImportModelParts(int model, int flag) = 0;
    virtual bool ImportFromFennic(int model) = 0;
    /// The sibling's project of a model of source type 1; false on failure.
    virtual bool MakeCorvelProject(int model) = 0;

    // Application
    /// Update hint 0x2400 to the main window.
    virtual void NotifyMainWindow() = 0;
    /// Every open document refreshes from the project.
    virtual void UpdateAllDocuments() = 0;
    /// The document's views get update hint 0x2400.
    virtual void UpdateAllViews() = 0;
    virtual void OpenSummary(int kind) = 0;
    virtual void CloseResultWindows() = 0;

    // Dialogs; each returns true for OK.
    /// The ".hlo" path to save an unnamed document to.
    virtual bool AskSavePath(QString& path) = 0;
    /// "Create New Project": kind 0 model program, 1 SEA modelling sibling, 2 Fennic.
    virtual bool RunNewProjectDialog(int& kind) = 0;
    /// The model program's project settings; `define` false shows them. Gives key 277.
    virtual bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile) = 0;
    /// The SEA modelling sibling's project settings. In define mode the dialog makes a
    /// model-program project from the sibling's and points the link at it.
    virtual bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice) = 0;
    /// "Import Harlo Model": copies of the chosen models of another design project.
    virtual bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen) = 0;
    /// The modeless Delete Models dialog (made once).
    virtual void ShowDeleteModelsDialog() = 0;
    virtual void CloseDeleteModelsDialog() = 0;
    /// The settings window of a replaced model.
    virtual void OpenReplacedModelSettings(int model) = 0;
    virtual bool RunDefineSystemDialog(int model, int kind) = 0;
    virtual bool RunEditInputSubsystemsDialog(int model, int kind) = 0;
    virtual bool RunSelectPartsDialog(int model) = 0;
    virtual void RunDefineRefAreaDialog(int model) = 0;
    virtual bool RunNameMappingDialog() = 0;
};
