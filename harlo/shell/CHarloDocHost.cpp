/*
 * Carries out the requests of the project document that need the model program, the windows or a
 * dialog. Project work goes to a CProjectManager made for that one call, and the only state kept
 * here is the reference to the application, which must outlive this object. Operations that need a
 * model program build a CRevoManager, give it one task and end it with QuitRevo. Window and dialog
 * requests fetch their provider from the application at each call and settle for doing nothing, or
 * for false, when there is none.
 */
#include "shell/CHarloDocHost.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/IHarloDialogs.h"
#include "shell/IHarloView.h"

#include "automation/CProjectManager.h"
#include "automation/CRevoManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CFennicWrapper.h"

CHarloDocHost::CHarloDocHost(CHarloApp& app)
    : m_app(app)
{
}

// The import runs over the `link` passed in, not over the one stored in the model; the stored
// model is asked only for its source type. A CHarloUserException ends here and becomes false.
bool CHarloDocHost::ImportModelData(int model, CRevoProject& link)
{
    const CHarloProject* project = GetCurrentHarloProject();
    // Without a project or without that model the source type is 0, and the import is still tried.
    const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    // A model program of its own for this import, ended when the import is done.
    CRevoManager manager(&link, data ? data->GetSourceType() : 0);
    bool ok = false;
    try {
        ok = CProjectManager().ImportHSEAModelData(model, manager);
    } catch (const CHarloUserException&) {
        ok = false; // the manager has said why
    }
    // A user exception caught above falls through to this call, so the model program is ended
    // after that failure too; a return from inside the try would skip it.
    manager.QuitRevo();
    return ok;
}

void CHarloDocHost::UpdateNameMapping()
{
    CProjectManager().UpdateNameMapping();
}

void CHarloDocHost::SetTarget(int cavity)
{
    CProjectManager().SetTarget(cavity);
}

void CHarloDocHost::CarryTarget(int cavity, int firstModel)
{
    CProjectManager().MapTargetFrom(cavity, firstModel);
}

void CHarloDocHost::SortNameMapping()
{
    CProjectManager().SortNameMappingRows();
}

void CHarloDocHost::ImportModelParts(int model, int flag)
{
    // The import pumps events in its progress window: until it ends, no menu or script may
    // close or replace the project it reads.
    CHarloCommandTarget::CBusyScope busy;
    // 0 is passed on as false, every other value such as 2 or -1 as true. `busy` must stay a named
    // local, since its scope has to last until this call has returned.
    CProjectManager().ImportModelParts(model, flag != 0);
}

// False stands for several outcomes the caller cannot tell apart: no dialog provider, an empty
// path, a user exception or an import that itself answered false.
bool CHarloDocHost::ImportFromFennic(int model)
{
    IHarloDialogs* dialogs = m_app.GetDialogs();
    const QString path = dialogs ? dialogs->AskFennicProjectPath() : QString();
    if (path.isEmpty())
        return false;
    // The wrapper is fetched inside the try as well, so a user exception raised while getting it
    // also ends as false.
    try {
        CFennicWrapper& fennic = m_app.GetFennicWrapper(path);
        return CProjectManager().ImportFennicModel(model, path, &fennic);
    } catch (const CHarloUserException&) {
        return false;
    }
}

// Works from the link stored in the model, so without a project, a model or a link it answers
// false before a CRevoManager is made.
bool CHarloDocHost::MakeCorvelProject(int model)
{
    const CHarloProject* project = GetCurrentHarloProject();
    const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    if (!data || !data->GetLink())
        return false;
    CRevoManager manager(data->GetLink(), data->GetSourceType());
    const bool ok = manager.MakeCorvelProject(model);
    // The result waits in `ok` so that the model program is ended first, whether the answer was
    // true or false.
    manager.QuitRevo();
    return ok;
}

void CHarloDocHost::NotifyMainWindow()
{
    if (IHarloMainWindow* window = m_app.GetMainWindow())
        window->OnProjectChanged(0);
}

void CHarloDocHost::UpdateAllDocuments()
{
    m_app.UpdateAllDocuments();
}

void CHarloDocHost::UpdateAllViews()
{
    m_app.UpdateProjectViews(nullptr, IHarloView::kHintRefresh);
}

void CHarloDocHost::OpenSummary(int kind)
{
    m_app.OpenSummary(kind);
}

void CHarloDocHost::CloseResultWindows()
{
    m_app.CloseResultWindows();
}

// --- dialogs: the windows' provider, a cancelled dialog without one --------------------------------------

bool CHarloDocHost::AskSavePath(QString& path)
{
    IHarloDialogs* d = m_app.GetDialogs();
    // The null test comes first, so without a provider `path` stays untouched and the caller gets
    // the answer of a cancelled dialog.
    return d && d->AskSavePath(path);
}

bool CHarloDocHost::RunNewProjectDialog(int& kind)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunNewProjectDialog(kind);
}

// `link` and `quillProjectFile` go on by reference for the dialog to fill; without a provider both
// keep the caller's values.
bool CHarloDocHost::RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quillProjectFile)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunSetRevoProjectDialog(link, define, quillProjectFile);
}

bool CHarloDocHost::RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunSetCorvelProjectDialog(link, define, choice);
}

// The vector owns its models, so whatever the dialog adds belongs to the caller.
bool CHarloDocHost::RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunImportHarloModelDialog(chosen);
}

void CHarloDocHost::ShowDeleteModelsDialog()
{
    if (IHarloDialogs* d = m_app.GetDialogs())
        d->ShowDeleteModelsDialog();
}

void CHarloDocHost::CloseDeleteModelsDialog()
{
    if (IHarloDialogs* d = m_app.GetDialogs())
        d->CloseDeleteModelsDialog();
}

void CHarloDocHost::OpenReplacedModelSettings(int model)
{
    if (IHarloDialogs* d = m_app.GetDialogs())
        d->OpenReplacedModelSettings(model);
}

bool CHarloDocHost::RunDefineSystemDialog(int model, int kind)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunDefineSystemDialog(model, kind);
}

bool CHarloDocHost::RunEditInputSubsystemsDialog(int model, int kind)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunEditInputSubsystemsDialog(model, kind);
}

bool CHarloDocHost::RunSelectPartsDialog(int model)
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunSelectPartsDialog(model);
}

// Returns nothing, so a caller cannot tell a finished dialog from a missing provider.
void CHarloDocHost::RunDefineRefAreaDialog(int model)
{
    if (IHarloDialogs* d = m_app.GetDialogs())
        d->RunDefineRefAreaDialog(model);
}

bool CHarloDocHost::RunNameMappingDialog()
{
    IHarloDialogs* d = m_app.GetDialogs();
    return d && d->RunNameMappingDialog();
}
