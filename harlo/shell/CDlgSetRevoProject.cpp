/*
 * Lets a model take its data from an existing Revo project file, working on the dialog's own copy
 * of the link's values. SetLink fills that copy, OnBrowse and SelectModelProject change it, and Ok
 * checks it and writes it back in one go. The file is read through two replaceable functions, so
 * the rules here do not depend on how it is opened.
 */
#include "shell/CDlgSetRevoProject.h"

#include "shell/HarloDlgStringIds.h"

#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

#include <QFileInfo>

#include <algorithm>


void CDlgSetRevoProject::SetLink(CRevoProject* link)
{
    m_pLink = link;
    if (!link)
        return;
    m_projectFile = link->GetProjectFile();
    m_nModelProjectIndex = link->GetModelProjectIndex();
    m_modelProjectName = link->GetModelProjectName();
    m_mainTarget = link->GetMainTargetCavity();
    SetInputsFromLink(*link);
}

void CDlgSetRevoProject::SetReaders(CRevoProjectReader::TargetReader targets, CRevoProjectReader::ModelReader models)
{
    m_readTargets = std::move(targets);
    m_readModels = std::move(models);
}

bool CDlgSetRevoProject::OnBrowse(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Stored before reading, so a file that cannot be read is still the chosen one afterwards,
    // beside the former main target.
    m_projectFile = path;
    CRevoProjectTargets read;
    if (!m_readTargets || !m_readTargets(path, read))
        return false; // the target list stays as it was
    // The lack of this data is merely reported; the targets are taken over all the same.
    if (!read.hasExpData)
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgNoExpData));
    m_targets = read.cavities;
    m_mainTarget = read.defaultTarget.isEmpty() ? QStringLiteral("Cav Interior -C") : read.defaultTarget;
    // A default that the project does not list is cleared, which makes Validate ask for a target.
    // A project that lists just "Cav B" and names no default ends with an empty main target.
    if (!m_targets.contains(m_mainTarget))
        m_mainTarget.clear();
    return true;
}

bool CDlgSetRevoProject::ListModelProjects(std::vector<std::pair<int, QString>>& out) const
{
    if (m_projectFile.isEmpty()) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgNoRevoProject));
        return false;
    }
    // Without a reader the result is false and no message is shown.
    return m_readModels && m_readModels(m_projectFile, out);
}

void CDlgSetRevoProject::SelectModelProject(int index, const QString& name)
{
    m_nModelProjectIndex = index;
    m_modelProjectName = name;
}

bool CDlgSetRevoProject::Validate() const
{
    int message = 0;
    if (m_projectFile.isEmpty())
        message = HarloDlgStr::MsgNoRevoProject;
    else if (CollectInputPowers().isEmpty())
        message = HarloDlgStr::MsgNoInputPower;
    else if (m_mainTarget.isEmpty())
        message = HarloDlgStr::MsgSelectTarget;
    if (message)
        HarloUser().ShowMessage(HarloDlgText(message));
    return message == 0;
}

bool CDlgSetRevoProject::Ok()
{
    if (m_bEditable && !Validate())
        return false;
    // The post-processor file first: when its copy fails the dialog stays open and the link
    // is untouched.
    if (!m_quillFile.isEmpty() && !QFileInfo(m_quillFile).fileName().startsWith(QLatin1String("[HLO]"))
        && !CopyIntoProjectFolder(m_quillFile, 0))
        return false;
    if (m_bEditable && m_pLink) {
        m_pLink->SetProjectFile(m_projectFile);
        m_pLink->SetModelProjectIndex(m_nModelProjectIndex);
        m_pLink->SetModelProjectName(m_modelProjectName);
        m_pLink->SetMainTargetCavity(m_mainTarget);
        CZoStringList files;
        for (const QString& p : CollectInputPowers())
            files.Add(p);
        m_pLink->SetInputPowerFiles(files);
    }
    return true;
}
