/*
 * Keeps a table of ticks, one row per summary model and one column per output level, and writes it
 * into the models on Apply. Until then the project is unchanged. Rows run parallel to m_models,
 * and accessors accept out-of-range rows or levels without effect.
 */
#include "etl/COutputLevelSelection.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"

COutputLevelSelection::COutputLevelSelection(CHarloProject* project, const QList<int>& models)
    : m_pProject(project)
    , m_models(models)
{
    for (int i = 0; i < m_models.size(); ++i)
        m_ticks.append(QList<bool>(kLevels.size(), true));
}

QString COutputLevelSelection::GetIdText(int row) const
{
    const CHarloModelData* model = m_pProject ? m_pProject->GetModel(m_models.value(row, -1)) : nullptr;
    return model ? QString::number(unsigned(model->GetModelId())) : QString();
}

QString COutputLevelSelection::GetName(int row) const
{
    const CHarloModelData* model = m_pProject ? m_pProject->GetModel(m_models.value(row, -1)) : nullptr;
    return model ? model->GetName() : QString();
}

bool COutputLevelSelection::IsTicked(int row, int level) const
{
    return row >= 0 && row < m_ticks.size() && level >= 0 && level < kLevels.size() && m_ticks[row][level];
}

void COutputLevelSelection::SetTicked(int row, int level, bool ticked)
{
    if (row >= 0 && row < m_ticks.size() && level >= 0 && level < kLevels.size())
        m_ticks[row][level] = ticked;
}

void COutputLevelSelection::SetAll(bool ticked)
{
    for (QList<bool>& row : m_ticks)
        row.fill(ticked);
}

bool COutputLevelSelection::Apply()
{
    if (!m_pProject)
        return false;
    // Clears all models of the project first, so those outside the summary end with an empty list
    // and the flags below are not appended to old ones.
    for (int i = 0; i < m_pProject->GetModelCount(); ++i)
        m_pProject->GetModel(i)->GetOutputLevelFlags().RemoveAll();
    bool any = false;
    for (int r = 0; r < m_models.size(); ++r) {
        CHarloModelData* model = m_pProject->GetModel(m_models[r]);
        if (!model)
            continue;
        for (int level = 0; level < kLevels.size(); ++level) {
            // Unticked levels are written as 0, so a flag's position in the list stays equal to
            // its index in kLevels.
            model->GetOutputLevelFlags().Add(m_ticks[r][level] ? 1 : 0);
            any = any || m_ticks[r][level];
        }
    }
    return any;
}
