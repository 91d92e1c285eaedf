// The dialogs and wizard bars the project operations open, as the application sees them. The
// windows provide them; what a provider has is told by Available(), and a command whose dialog
// is missing stays disabled (CHarloCommandRules), so a member is only called for a dialog the
// provider has. Each Run returns true for OK; the defaults answer as a cancelled dialog.
#pragma once

#include "core/IHarloDocHost.h"

#include <QString>

#include <memory>
#include <vector>

class IHarloDialogs {
public:
    virtual ~IHarloDialogs() = default;

    /// EHarloDialog bits of the dialogs this provider has.
    virtual unsigned Available() const = 0;

    /// The ".hlo" path to save an unnamed document to.
    virtual bool AskSavePath(QString& path) = 0;
    /// The open-file dialog of the main template's files; empty when cancelled.
    virtual QString AskOpenPath() = 0;

    /// The Fennic sibling's project to import a model from; empty when cancelled.
    virtual QString AskFennicProjectPath() { return {}; }
    virtual bool RunNewProjectDialog(int& kind) { return false; }
    virtual bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile) { return false; }
    virtual bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice) { return false; }
    virtual bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen) { return false; }
    virtual void ShowDeleteModelsDialog() {}
    virtual void CloseDeleteModelsDialog() {}
    /// The open Delete Models dialog lists the project's models as they are now.
    virtual void RefillDeleteModelsDialog() {}
    virtual void OpenReplacedModelSettings(int model) {}
    virtual bool RunDefineSystemDialog(int model, int kind) { return false; }
    virtual bool RunEditInputSubsystemsDialog(int model, int kind) { return false; }
    virtual bool RunSelectPartsDialog(int model) { return false; }
    virtual void RunDefineRefAreaDialog(int model) {}
    virtual bool RunNameMappingDialog() { return false; }
    /// The project frame's wizard bars: 1112 Set Target Model, 1106 Add/Del. Model, 1117 Model
    /// Info. (for `model`), anchored at their buttons.
    virtual void RunWizardBar(int command, int model) {}
};
