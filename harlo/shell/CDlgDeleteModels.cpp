/*
 * Lists the models from position 2 on with a check box each and deletes the ticked ones after one
 * question. Rows refer to their model by handle rather than by position, so ticks and deletions
 * follow the model when positions change. Delete leaves m_rows as it was, so Refill has to be
 * called to show the result.
 */
#include "shell/CDlgDeleteModels.h"

#include "shell/HarloDlgStringIds.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"

#include <QStringList>

CDlgDeleteModels::CDlgDeleteModels(CHarloProject* project)
    : m_project(project)
{
    Refill();
}

void CDlgDeleteModels::Refill()
{
    CHarloProject* project = m_project.Get();
    if (!project)
        return;
    std::vector<Row> rows;
    for (int i = 2; i < project->GetModelCount(); ++i) {
        CHarloModelData* model = project->GetModel(i);
        if (!model)
            continue;
        bool checked = false;
        // A tick is carried over by model, not by row: if row 0 disappears, a ticked row 1 becomes
        // row 0 and stays ticked. A model not listed before starts unticked.
        for (const Row& old : m_rows)
            checked = checked || (old.checked && old.model.Get() == model);
        rows.push_back({model->GetModelId(), model->GetName(), checked, CMElementHandle(model)});
    }
    m_rows = std::move(rows);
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

// Returns -1 when the question is refused, 0 without a project, and otherwise the number of models
// deleted, which may also be 0.
int CDlgDeleteModels::Delete()
{
    if (!m_project)
        return 0;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteSelected)) != IHarloUserInteraction::Answer::Yes)
        return -1;
    int deleted = 0;
    QStringList kept;
    for (const Row& row : m_rows) {
        CHarloProject* project = m_project.Get();
        if (!row.checked || !project)
            continue;
        // By the model itself: its ID may have gone to another model with Set As Default.
        const CMElement* model = row.model.Get();
        // Searched anew for each row, because a deletion can shift the models behind it: once
        // position 2 is deleted, the model from 3 is at 2. The search starts at 0 so that a model
        // now at 0 or 1 is reported instead of deleted; one that is gone keeps -1 and is passed
        // over.
        int at = -1;
        for (int i = 0; model && i < project->GetModelCount(); ++i)
            if (project->GetModel(i) == model)
                at = i;
        if (at >= 2) {
            project->DeleteModel(at);
            ++deleted;
        } else if (at >= 0) {
            kept << project->GetModel(at)->GetName();
        }
    }
    if (!kept.isEmpty())
        HarloUser().ShowMessage(
            QStringLiteral("%1 is the default model now (Set As Default) and was not deleted.")
                .arg(kept.join(QStringLiteral(", "))));
    return deleted;
}
