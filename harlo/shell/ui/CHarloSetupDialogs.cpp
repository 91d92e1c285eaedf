/*
 * Opens the set-up dialogs modally, apart from Delete Models, which is handed to its own class
 * with a callback. Most methods follow one path: fetch the open document, give up if there is
 * none, build the dialog on its project, run it and report or record the change. How a change is
 * reported differs: some methods mark the document modified themselves, others leave that to the
 * caller through their return value. The parent window is asked for at each opening, not stored.
 */
#include "ui/CHarloSetupDialogs.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefPartRefAreaWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgImportHarloModelWnd.h"
#include "ui/CDlgSelCalcPartsWnd.h"
#include "ui/CDlgSetCorvelProjectWnd.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFilePrompt.h"

#include "shell/CHarloApp.h"
#include "shell/CRelatedPanelQuery.h"
#include "shell/HarloCommandIds.h"

#include "automation/CProjectManager.h"
#include "core/IHarloDocHost.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"

CHarloSetupDialogs::CHarloSetupDialogs(CHarloApp& app, std::function<QWidget*()> parent)
    : m_app(app), m_parent(std::move(parent))
{
}

// The set must match the methods below. RunWizardBar reads the SetCorvelProject bit back through
// the application to tell the wizard whether that dialog can be offered.
unsigned CHarloSetupDialogs::Available()
{
    return unsigned(EHarloDialog::SetRevoProject) | unsigned(EHarloDialog::SetCorvelProject)
           | unsigned(EHarloDialog::ImportHarloModel)
           | unsigned(EHarloDialog::DeleteModels) | unsigned(EHarloDialog::DefineSystem)
           | unsigned(EHarloDialog::EditInputSubsystems) | unsigned(EHarloDialog::SelectParts)
           | unsigned(EHarloDialog::DefineRefArea) | unsigned(EHarloDialog::NameMapping)
           | unsigned(EHarloDialog::WizardSetTargetModel) | unsigned(EHarloDialog::WizardAddModel)
           | unsigned(EHarloDialog::WizardModelInfo);
}

void CHarloSetupDialogs::MarkModified()
{
    if (CHarloDoc* doc = m_app.GetHarloDoc())
        doc->SetModifiedFlag();
}

QString CHarloSetupDialogs::AskFennicProjectPath()
{
    return CHarloFilePrompt::Open(m_parent(), CProjectManager::kFennicDialogTitle, CProjectManager::kFennicFilter);
}

bool CHarloSetupDialogs::RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile)
{
    // The rules object holds the dialog's values and is read again after Exec. It is declared
    // before the window, so it is destroyed after it.
    CDlgSetRevoProject rules;
    rules.SetEditable(define);
    rules.SetLink(&link);
    rules.m_quillFile = quillProjectFile;
    CDlgSetRevoProjectWnd dialog(rules, m_parent());
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    // Copied back only on acceptance; a cancel leaves the caller's path as it was.
    quillProjectFile = rules.m_quillFile;
    return true;
}

bool CHarloSetupDialogs::RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice)
{
    // With define true, the Corvel file, hybrid model and exterior setting start from the rules'
    // own defaults and the caller's values are not shown. The Quill file is passed in either way,
    // and all four are copied back after an accept.
    CDlgSetCorvelProject rules;
    rules.SetEditable(define);
    rules.SetLink(&link);
    if (!define) {
        // Shown from the model's own settings: the sibling's file and hybrid model as stored.
        rules.m_corvelFile = choice.corvelProjectFile;
        rules.m_hseaModel = choice.hseaModel;
        rules.m_exteriorEnv = choice.exteriorEnv;
    }
    rules.m_quillFile = choice.quillProjectFile;
    CDlgSetCorvelProjectWnd dialog(rules, m_parent());
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    choice.corvelProjectFile = rules.m_corvelFile;
    choice.hseaModel = rules.m_hseaModel;
    choice.exteriorEnv = rules.m_exteriorEnv;
    choice.quillProjectFile = rules.m_quillFile;
    return true;
}

bool CHarloSetupDialogs::RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen)
{
    CDlgImportHarloModelWnd dialog(m_parent());
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    // Ownership of the models moves to the caller. Accepting with nothing chosen returns false,
    // just like a cancel, but replaces the contents of chosen.
    chosen = std::move(dialog.Chosen());
    return !chosen.empty();
}

void CHarloSetupDialogs::ShowDeleteModelsDialog()
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return;
    // The callback looks the document up again instead of capturing doc, so it works on whatever
    // is open when it runs. Result windows close first, and the progress level is recalculated
    // before the remaining windows are updated.
    CDlgDeleteModelsWnd::ShowDeleteModelsDialog(doc->GetProject(), [this] {
        m_app.CloseResultWindows();
        if (CHarloDoc* open = m_app.GetHarloDoc()) {
            open->UpdateProgressLevel();
            open->SetModifiedFlag();
        }
        m_app.UpdateAllDocuments();
    }, m_parent());
}

void CHarloSetupDialogs::CloseDeleteModelsDialog()
{
    CDlgDeleteModelsWnd::CloseDeleteModelsDialog();
}

void CHarloSetupDialogs::RefillDeleteModelsDialog()
{
    CDlgDeleteModelsWnd::RefillDeleteModelsDialog();
}

bool CHarloSetupDialogs::RunDefineSystemDialog(int model, int kind)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return false;
    CDlgDefSystemComponentsWnd dialog(doc->GetProject(), model, kind, m_parent());
    // Asked for by model index. With no open document or no such model it returns an empty query,
    // so the user of the query has to test it before calling.
    dialog.SetQueryFactory([this](int m) -> CDlgMakeUserParts::RelatedQuery {
        CHarloDoc* open = m_app.GetHarloDoc();
        CHarloModelData* data = open ? open->GetProject()->GetModel(m) : nullptr;
        return data ? CRelatedPanelQuery::Make(data->GetLink(), data->GetSourceType()) : CDlgMakeUserParts::RelatedQuery();
    });
    // Lets the input subsystems be edited from inside this dialog, by way of the document rather
    // than by opening the other dialog directly.
    dialog.SetEditInputs([this](int m, int k) {
        if (CHarloDoc* open = m_app.GetHarloDoc())
            open->EditInputSubsystems(m, k);
    });
    const bool ok = CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
    // Tested apart from ok: changes made before a cancel still mark the document, although the
    // method then returns false.
    if (dialog.Rules().IsModified())
        MarkModified();
    return ok;
}

bool CHarloSetupDialogs::RunEditInputSubsystemsDialog(int model, int kind)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return false;
    CDlgEditInputSubsystemsWnd dialog(doc->GetProject(), model, kind, m_parent());
    // True needs both an accept and a real change. The document is not marked here, so the caller
    // has to act on the result.
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted && dialog.Rules().IsChanged();
}

bool CHarloSetupDialogs::RunSelectPartsDialog(int model)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return false;
    CDlgSelCalcPartsWnd dialog(doc->GetProject(), model, m_parent());
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted && dialog.IsChanged();
}

void CHarloSetupDialogs::RunDefineRefAreaDialog(int model)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return;
    CDlgDefPartRefAreaWnd dialog(doc->GetProject(), model, m_parent());
    // The result is dropped because the rules' modified flag decides, whichever way the dialog was
    // left.
    CZoModalDialogs::Exec(dialog);
    if (dialog.Rules().IsModified())
        MarkModified();
}

bool CHarloSetupDialogs::RunNameMappingDialog()
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    if (!doc)
        return false;
    CDlgBenchmarkMappingTableWnd dialog(doc->GetProject(), m_parent());
    // Either condition below is enough: category 0 or higher marks the document even after a
    // cancel, and an accept marks it even when the category is negative.
    const bool ok = CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
    // A category left before the close box stays stored.
    if (dialog.Rules().GetCategory() >= 0 || ok)
        MarkModified();
    return ok;
}

void CHarloSetupDialogs::RunWizardBar(int command, int model)
{
    if (!m_app.GetHarloDoc())
        return;
    // ModelInfo is the starting value, so the chain below only has to replace it or reject the
    // call. ModelInfo with model -1 returns without a dialog, while the other two commands accept
    // -1. Any other command id returns as well.
    CDlgWizardBarWnd::Bar bar = CDlgWizardBarWnd::Bar::ModelInfo;
    if (command == HarloCmd::SetTargetModel)
        bar = CDlgWizardBarWnd::Bar::SetTargetModel;
    else if (command == HarloCmd::AddDelModel)
        bar = CDlgWizardBarWnd::Bar::AddModel;
    else if (command != HarloCmd::ModelInfo || model < 0)
        return;
    QWidget* parent = m_parent();
    CDlgWizardBarWnd dialog(bar, m_app, model, (m_app.AvailableDialogs() & unsigned(EHarloDialog::SetCorvelProject)) != 0,
                            parent);
    if (parent) {
        // The button that gave the command is found by the name the dialog bar gave it. If it is
        // absent or hidden, the dialog runs without an anchor.
        if (QWidget* anchor = parent->findChild<QWidget*>(QStringLiteral("Button%1").arg(command)); anchor && anchor->isVisible())
            dialog.SetAnchor(anchor, 2, 0);
    }
    CZoModalDialogs::Exec(dialog);
}
