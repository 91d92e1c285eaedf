#include "shell/CTrimOptDocument.h"

#include "shell/CRevoAppSettings.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "modify/ModifyStringIds.h"

CHSEAProject* CTrimOptDocument::CopyModelProject(int index, const QString& name)
{
    return m_doc.CopyModelProject(index, name, false);
}

bool CTrimOptDocument::RemoveModelProject(CHSEAProject* project)
{
    const int index = m_doc.IndexOfModelProject(project);
    return index > 0 && m_doc.RemoveModelProject(index, false);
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
