/*
 * Builds a tree of systems and their parts and edits, for the chosen part, one flag per panel
 * directly in the system's own record. SetModel comes first and drops any selection; SelectPart
 * then sets m_pSystem and m_pRecord, without which SetPanelChecked refuses a change. The tree and
 * the selection hold plain pointers into the model, so they must not be used once its systems or
 * part records are gone.
 */
#include "shell/CDlgDefPartRefArea.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "element/CZoStringList.h"

void CDlgDefPartRefArea::SetModel(CHarloProject* project, int model)
{
    m_pModel = project ? project->GetModel(model) : nullptr;
    m_tree.clear();
    m_panels.clear();
    m_pSystem = nullptr;
    m_pRecord = nullptr;
    if (!m_pModel)
        return;
    const CZoStringList& excluded = m_pModel->GetCalcTextList();
    for (int kind : {1, 2}) {
        const CHarloSystemGroup* group = m_pModel->GetSystemGroup(kind);
        for (int i = 0; group && i < group->GetEnabledSystemCount(); ++i) {
            CHarloSystem* system = group->GetEnabledSystem(i);
            SystemNode node{system->GetName(), system, {}};
            const TagEtlPartsList& records = system->GetEtlPartsList(0);
            for (int r = 0; r < records.GetSize(); ++r) {
                // strText1 is the name used for exclusion and, in SelectPart, for finding the area
                // record; strText2 is the one displayed.
                if (excluded.GetIndex(records.GetAt(r)->strText1) < 0)
                    node.parts.push_back({records.GetAt(r)->strText2, records.GetAt(r)});
            }
            m_tree.push_back(std::move(node));
        }
    }
}

void CDlgDefPartRefArea::SelectPart(int system, int part)
{
    if (system < 0 || system >= int(m_tree.size()) || part < 0 || part >= int(m_tree[size_t(system)].parts.size()))
        return;
    m_panels.clear();
    m_pRecord = nullptr;
    m_pSystem = m_tree[size_t(system)].system;
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(m_pModel, m_pSystem, plates, cavities, false);
    m_pRecord = m_pSystem->FindPartRefArea(m_tree[size_t(system)].parts[size_t(part)].record->strText1);
    if (!m_pRecord)
        return;
    const TagSubsystemList& list = m_pModel->GetSubsystemList(1);
    for (int i = 0; i < plates.GetSize(); ++i) {
        const int p = plates[i];
        // An index outside the list still gives a row, with an empty name. Flags are matched by
        // position in `plates`, so leaving a row out would shift the flags of those after it.
        const QString name = p >= 0 && p < list.GetSize() ? list.GetAt(p)->strName : QString();
        m_panels.push_back({name, i < m_pRecord->subsystems.GetSize() && m_pRecord->subsystems[i] != 0});
    }
}

bool CDlgDefPartRefArea::SetPanelChecked(int row, bool checked)
{
    if (!m_pSystem || !m_pRecord || row < 0 || row >= m_pRecord->subsystems.GetSize() || row >= int(m_panels.size()))
        return false;
    const int flag = checked ? 1 : 0;
    if (m_pRecord->subsystems[row] == flag)
        return false;
    m_pRecord->subsystems[row] = flag;
    m_panels[size_t(row)].checked = checked;
    // The level is only ever lowered here: 6 becomes 4, 3 stays 3. A flag that already had the
    // wanted value returned above, so CheckAll on a fully ticked list leaves the level alone.
    if (m_pSystem->GetCalculatedLevel() > 4)
        m_pSystem->SetCalculatedLevel(4);
    m_bModified = true;
    return true;
}

void CDlgDefPartRefArea::CheckAll(bool checked)
{
    for (int i = 0; i < int(m_panels.size()); ++i)
        SetPanelChecked(i, checked);
}
