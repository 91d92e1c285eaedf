#include "shell/CTrimOptDocument.h"

#include "shell/CRevoAppSettings.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"

#include "modify/ModifyStringIds.h"

CHSEAProject* CTrimOptDocument::CopyModelProject(int index, const QString& name)
{
    // The run's own models get a tab each, which would become the shown one: the project window
    // stays on the model the user works on.
    const int shown = m_doc.GetHost().GetSelectedModelIndex();
    CHSEAProject* copy = m_doc.CopyModelProject(index, name, false);
    if (shown >= 0)
        m_doc.GetHost().ActivateProjectTab(shown);
    return copy;
}

bool CTrimOptDocument::RemoveModelProject(CHSEAProject* project)
{
    const int index = m_doc.IndexOfModelProject(project);
    const int shown = m_doc.GetHost().GetSelectedModelIndex();
    if (index <= 0 || !m_doc.RemoveModelProject(index, false))
        return false;
    // The tabs after the removed one move up by one.
    if (shown >= 0 && shown != index)
        m_doc.GetHost().ActivateProjectTab(shown > index ? shown - 1 : shown);
    return true;
}

CHSEAModelData* CTrimOptDocument::BuildHybridModel(CHSEAProject* project)
{
    return m_doc.GetProject().BuildHybridModel(project, false);
}

bool CTrimOptDocument::GetSetting(int id, QString& value) const
{
    value = CRevoAppSettings::ReadText(ModifyText(id));
    return !value.isEmpty();
}

QString CTrimOptDocument::GetDocumentPath() const
{
    return m_doc.GetPathName();
}

void CTrimOptDocument::SetModifiedFlag()
{
    m_doc.SetModifiedFlag(true);
}
