/*
 * Turns a project of the SEA modelling sibling and one of its hybrid models into a new Revo
 * project that a design model can use. OnBrowse, ListHseaModels and SelectHseaModel fill the
 * dialog's fields over one sibling connection, held in m_corvel. Ok then checks the fields, copies
 * the user's files, has Revo make the project and stores into the link last, so a failed step
 * leaves the link as it was. Browsing has to come before listing, since the list is read from the
 * project the sibling has open.
 */
#include "shell/CDlgSetCorvelProject.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "framework/CHSEASysWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

const QString CDlgSetCorvelProject::kMakeFailed =
    QStringLiteral("Failed to make a new Revo Project from the Corvel Project File.");
const QString CDlgSetCorvelProject::kMaking = QStringLiteral("Making a new Revo project file from Corvel project file...");

namespace {

void Show(int id, const QStringList& args = {})
{
    HarloUser().ShowMessage(HarloDlgText(id, args));
}

} // namespace

CDlgSetCorvelProject::CDlgSetCorvelProject()
    : m_corvel(std::make_unique<CHSEASysWrapper>())
{
}

CDlgSetCorvelProject::~CDlgSetCorvelProject()
{
    if (!m_corvel->HasApplication())
        return;
    // Only a sibling this dialog started is ended; the wrapper lets any other go.
    try {
        m_corvel->CloseProject();
    } catch (const COleDispatchException&) {
    } catch (const COleException&) {
    }
    // Quit has a try of its own, so a project that fails to close still leads on to ending the
    // sibling. Neither automation exception may leave the destructor, as that would terminate the
    // program.
    try {
        m_corvel->Quit();
    } catch (const COleDispatchException&) {
    } catch (const COleException&) {
    }
}

void CDlgSetCorvelProject::SetLink(CRevoProject* link)
{
    m_pLink = link;
    // Without a link the fields keep their values, and Ok later skips the storing.
    if (!link)
        return;
    m_mainTarget = link->GetMainTargetCavity();
    SetInputsFromLink(*link);
}

bool CDlgSetCorvelProject::OnBrowse(const QString& path)
{
    if (path.isEmpty())
        return false;
    try {
        if (!m_corvel->Connect()) {
            Show(HarloDlgStr::MsgCorvelNotStarted);
            return false;
        }
    } catch (const COleDispatchException&) {
        Show(HarloDlgStr::MsgCorvelNotStarted);
        return false;
    } catch (const COleException&) {
        Show(HarloDlgStr::MsgCorvelNotStarted);
        return false;
    }
    // Read into locals first: when a call below fails, the fields still describe the project
    // chosen before.
    QString main;
    QStringList targets;
    try {
        if (!m_corvel->OpenProjectFile(path)) {
            Show(HarloDlgStr::MsgCorvelNotOpened, {path});
            return false;
        }
        main = m_corvel->GetMainTargetSubsystem();
        m_corvel->GetTargetSubsystemList(&targets);
    } catch (const COleDispatchException& e) {
        HarloUser().ShowMessage(e.m_strDescription.isEmpty() ? HarloDlgText(HarloDlgStr::MsgCorvelNotOpened, {path})
                                                             : e.m_strDescription);
        return false;
    } catch (const COleException&) {
        Show(HarloDlgStr::MsgCorvelNotOpened, {path});
        return false;
    }
    m_corvelFile = path;
    m_targets = targets;
    m_mainTarget = main;
    // The sibling may report just the start of a listed name; the full listed name is then taken.
    // With "Cav A" reported and "Cav B" and "Cav A -C" listed, the second entry wins. The first
    // match ends the search, and without one the reported name stays. An empty name is kept out
    // because every string starts with it.
    for (const QString& t : targets) {
        if (!main.isEmpty() && t.startsWith(main)) {
            m_mainTarget = t;
            break;
        }
    }
    // The hybrid models of another project are chosen anew.
    m_hseaModel.clear();
    m_nHseaIndex = -1;
    m_exteriorEnv = 0;
    return true;
}

bool CDlgSetCorvelProject::ListHseaModels(std::vector<HseaModel>& out)
{
    out.clear();
    if (m_corvelFile.isEmpty()) {
        Show(HarloDlgStr::MsgNoCorvelProject);
        return false;
    }
    try {
        CDispatch model = m_corvel->GetModelProject();
        CDispatch list = model.GetDispatch(QStringLiteral("HSEAModelData"));
        // A project without the list object counts as one with no hybrid models: the call succeeds
        // with an empty list.
        const long count = list.GetIDispatch() ? list.GetLong(QStringLiteral("Count")) : 0;
        for (long i = 0; i < count; ++i) {
            CDispParams at(1);
            at.SetLong(0, i);
            CDispatch item = list.GetDispatch(QStringLiteral("Item"), &at);
            // An entry is added even when the item has no object, so that a position in `out`
            // stays equal to the sibling's item number. MakeRevoProject passes that position on to
            // Revo.
            HseaModel entry;
            if (item.GetIDispatch()) {
                entry.name = item.GetString(QStringLiteral("Name"));
                entry.environment = int(item.GetLong(QStringLiteral("Environment")));
            }
            out.push_back(entry);
        }
    } catch (const COleDispatchException&) {
        // Entries read before the failure are dropped, so the caller gets the whole list or
        // nothing.
        out.clear();
        Show(HarloDlgStr::MsgCorvelNotStarted);
        return false;
    } catch (const COleException&) {
        out.clear();
        Show(HarloDlgStr::MsgCorvelNotStarted);
        return false;
    }
    return true;
}

void CDlgSetCorvelProject::SelectHseaModel(const std::vector<HseaModel>& models, int index)
{
    // A position outside the list is stored as it is but clears the name, and the empty name is
    // what Validate refuses. With two models, index 2 leaves m_hseaModel empty and the environment
    // at 0.
    const bool inList = index >= 0 && index < int(models.size());
    m_nHseaIndex = index;
    m_hseaModel = inList ? models[size_t(index)].name : QString();
    m_exteriorEnv = inList ? models[size_t(index)].environment : 0;
}

bool CDlgSetCorvelProject::Validate() const
{
    // Zero stands for no complaint. The chain stops at the first gap, so an empty dialog shows the
    // message about the project alone.
    int message = 0;
    if (m_corvelFile.isEmpty())
        message = HarloDlgStr::MsgNoCorvelProject;
    else if (m_hseaModel.isEmpty())
        message = HarloDlgStr::MsgNoHseaModel;
    else if (CollectInputPowers().isEmpty())
        message = HarloDlgStr::MsgNoInputPower;
    else if (m_mainTarget.isEmpty())
        message = HarloDlgStr::MsgSelectTarget;
    if (message)
        Show(message);
    return message == 0;
}

// Builds the project in a fresh folder and sets m_newRevoProject and m_corvelFile only after the
// last step has worked. On an earlier return the temporary folder goes out of scope and is removed
// with whatever was saved in it.
bool CDlgSetCorvelProject::MakeRevoProject()
{
    QString work;
    try {
        work = GetWorkFolder(0);
    } catch (const CHarloUserException&) {
        return false; // the user has been told
    }
    // A folder of this operation's own: the project made here never takes the place of a file
    // the user has, and the design project's import removes it once copied.
    QTemporaryDir folder(work + QStringLiteral("/corvel-XXXXXX"));
    if (!folder.isValid()) {
        HarloUser().ShowMessage(kMakeFailed);
        return false;
    }
    // completeBaseName drops just the last suffix: a file a.b.c gives a.b.revo.
    const QString path = folder.filePath(QFileInfo(m_corvelFile).completeBaseName() + QStringLiteral(".revo"));

    CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressMessage(progress, kMaking, true);
    SetProgressSubMessage(progress, m_corvelFile, true);
    bool made = false;
    QString reason;
    try {
        CRevoManager manager;
        manager.SetVisible(true);
        CRevoWrapper& revo = manager.GetRevoWrapper(false);
        // The && chain ends at the first step that fails, so nothing is saved from a document that
        // could not be filled.
        made = revo.NewDocument() && revo.NewProject2(m_corvelFile, m_nHseaIndex, QString(), QString());
        // A save that reports success without writing the file is a failure too.
        made = made && revo.SaveAs(path) && QFileInfo(path).isFile();
        manager.QuitRevo();
    } catch (const CHarloUserException&) {
        return false; // the manager has said why and ended its model program
    } catch (const COleDispatchException& e) {
        reason = e.m_strDescription;
        made = false;
    } catch (const COleException& e) {
        reason = e.m_strText;
        made = false;
    }
    // The progress window is closed before a failure message comes up.
    scope.Close();
    if (!made) {
        HarloUser().ShowMessage(reason.isEmpty() ? kMakeFailed : kMakeFailed + QStringLiteral("\n") + reason);
        return false;
    }

    // The sibling's project goes along into the design project's folder; a copy made by an
    // earlier OK is not copied again.
    QString corvel = m_corvelFile;
    // Copying works on the local path, so m_corvelFile keeps the user's choice when the copy
    // fails.
    if (!QFileInfo(corvel).fileName().startsWith(QLatin1String("[HLO]")) && !CopyIntoProjectFolder(corvel, 0))
        return false;
    // From here on the folder outlives this call, because the link is going to name the file in
    // it.
    folder.setAutoRemove(false);
    m_newRevoProject = path;
    m_corvelFile = corvel;
    return true;
}

bool CDlgSetCorvelProject::Ok()
{
    if (m_bEditable && !Validate())
        return false;
    // The post-processor file first: when its copy fails nothing has been made yet.
    if (!m_quillFile.isEmpty() && !m_quillFile.contains(QLatin1String("[HLO]")) && !CopyIntoProjectFolder(m_quillFile, 0))
        return false;
    // A read-only dialog ends here, with the post-processor file dealt with and the link left
    // alone.
    if (!m_bEditable)
        return true;
    if (!MakeRevoProject())
        return false;
    if (m_pLink) {
        // A project made from the sibling holds the hybrid model as its base model.
        m_pLink->SetProjectFile(m_newRevoProject);
        m_pLink->SetModelProjectIndex(0);
        m_pLink->SetModelProjectName(QStringLiteral("Base Model"));
        m_pLink->SetMainTargetCavity(m_mainTarget);
        CZoStringList files;
        for (const QString& p : CollectInputPowers())
            files.Add(p);
        m_pLink->SetInputPowerFiles(files);
    }
    return true;
}
