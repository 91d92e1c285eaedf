#include "shell/CDlgDeleteModels.h"

#include "shell/HarloDlgStringIds.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"

CDlgDeleteModels::CDlgDeleteModels(CHarloProject* project)
    : m_project(project)
{
    for (int i = 2; project && i < project->GetModelCount(); ++i) {
        if (const CHarloModelData* model = project->GetModel(i))
            m_rows.push_back({model->GetModelId(), model->GetName(), false});
    }
}

CHarloProject* CDlgDeleteModels::GetProject() const
{
    return m_project.Get();
}

void CDlgDeleteModels::SetChecked(int row, bool checked)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].checked = checked;
}

void CDlgDeleteModels::CheckAll(bool checked)
{
    for (Row& row : m_rows)
        row.checked = checked;
}

int CDlgDeleteModels::Delete()
{
    if (!m_project)
        return 0;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteSelected)) != IHarloUserInteraction::Answer::Yes)
        return -1;
    int deleted = 0;
    for (const Row& row : m_rows) {
        CHarloProject* project = m_project.Get();
        if (!row.checked || !project)
            continue;
        const int i = project->FindModelById(row.id);
        if (i >= 2) {
            project->DeleteModel(i);
            ++deleted;
        }
    }
    return deleted;
}
