#include "shell/CRevoDocImportTarget.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"

#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"

CRevoDocImportTarget::CRevoDocImportTarget(CRevoDoc& doc)
    : m_doc(doc)
{
    Begin();
}

int CRevoDocImportTarget::GetModelProjectCount() const
{
    return m_doc.GetProject().GetModelProjectCount();
}

CHSEAProject* CRevoDocImportTarget::GetModelProject(int index) const
{
    return m_doc.GetProject().GetModelProject(index);
}

CHSEAOptions* CRevoDocImportTarget::GetOptions() const
{
    return &m_doc.GetProject().GetOptions();
}

void CRevoDocImportTarget::Begin()
{
    m_nextModelNumber = m_doc.GetProject().GetNextModelNumber();
    m_symmetricCopy = m_doc.GetProject().GetOptions().m_symmetricCopy;
    m_modified = m_doc.IsModified();
}

CHSEAProject* CRevoDocImportTarget::CreateBaseModelProject(const QString& path, int readText, int keep, int modelBands)
{
    // Only an empty document gets a new base model: the project would otherwise discard the
    // model projects it holds, which a failed import could not give back.
    if (m_doc.GetProject().GetModelProjectCount() != 0)
        return nullptr;
    return m_doc.GetProject().CreateBaseModelProject(path, readText, keep, modelBands);
}

CHSEAProject* CRevoDocImportTarget::AddModelProject(const QString& path, bool copyTrims)
{
    return m_doc.GetProject().AddModelProject(path, copyTrims);
}

void CRevoDocImportTarget::DiscardModelProject(CHSEAProject* project)
{
    CRevoProject& p = m_doc.GetProject();
    const int index = p.IndexOfModelProject(project);
    if (index >= 0)
        p.DetachModelProjectAt(index); // deleted here; it never reached the project window
    p.SetNextModelNumber(m_nextModelNumber);
    p.GetOptions().SetSymmetricCopy(m_symmetricCopy);
    m_doc.SetModifiedFlag(m_modified);
}

bool CRevoDocImportTarget::ImportModelDataFile(CHSEAProject* project, const QString& path)
{
    return m_doc.GetProject().ImportModelDataFile(project, path);
}

void CRevoDocImportTarget::EditCavityVolumes()
{
    m_doc.EditCavityVolumes(false);
}

void CRevoDocImportTarget::Commit(CHSEAProject* project)
{
    m_doc.AddToProjectWindow(project);
    m_doc.SetModifiedFlag(true);
    // The new model is shown at once; the automation server has no window to show it in.
    if (CRevoApp* app = CRevoApp::Current())
        if (IRevoMainWindow* window = app->GetMainWindow())
            window->Open3DModelFrame();
}
