// The set-up dialogs as the application opens them for the project document: the model program's
// project settings, the model wizard bars, model import and delete, SYSTEM definition, input
// subsystems, part selection, reference areas and the name mapping. CHarloWinApp hands its dialog
// members to it; each dialog works on the open project and marks the document modified when it
// changed it.
#pragma once

#include "shell/CHarloCommandRules.h"

#include <QString>

#include <memory>
#include <vector>

class CHarloApp;
class CHarloModelData;
class CRevoProject;
struct CorvelProjectChoice;
class QWidget;

class CHarloSetupDialogs {
public:
    /// `parent()` gives the main window the dialogs belong to.
    CHarloSetupDialogs(CHarloApp& app, std::function<QWidget*()> parent);

    /// EHarloDialog bits of the dialogs here.
    static unsigned Available();

    QString AskFennicProjectPath();
    bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile);
    bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice);
    bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen);
    void ShowDeleteModelsDialog();
    void CloseDeleteModelsDialog();
    void RefillDeleteModelsDialog();
    bool RunDefineSystemDialog(int model, int kind);
    bool RunEditInputSubsystemsDialog(int model, int kind);
    bool RunSelectPartsDialog(int model);
    void RunDefineRefAreaDialog(int model);
    bool RunNameMappingDialog();
    void RunWizardBar(int command, int model);

private:
    void MarkModified();

    CHarloApp& m_app;
    std::function<QWidget*()> m_parent;
};
