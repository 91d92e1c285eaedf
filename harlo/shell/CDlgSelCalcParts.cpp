/*
 * Builds a tree of parts and their materials from the model's SYSTEMs and string lists, and turns
 * the unticked entries back into exclusion lists. SetModel reads everything into copies, the check
 * methods change only those, and Ok compares them with the model and stores the differences. The
 * model's lists are parallel: entries at one position belong together, so they are cut, sorted and
 * rewritten in step. A real change also lowers the calculated level of enabled SYSTEMs.
 */
#include "shell/CDlgSelCalcParts.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "element/CZoStringList.h"

#include <algorithm>
#include <numeric>

namespace {

// A null list reads as an empty one.
QStringList ToList(const CZoStringList* list)
{
    QStringList out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out << list->GetAt(i);
    return out;
}

// Replaces the whole content of the list; a null list is passed over.
void Store(CZoStringList* list, const QStringList& items)
{
    if (!list)
        return;
    list->Clear();
    for (const QString& s : items)
        list->Add(s);
}

/// The positions of `keys` in ascending byte order, ties in their first order.
std::vector<int> StableOrder(const QStringList& keys)
{
    std::vector<int> order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    // Comparing UTF-8 bytes puts capitals before small letters whatever the locale: the keys "b",
    // "a", "B" give the order 2, 1, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[a].toUtf8() < keys[b].toUtf8(); });
    return order;
}

} // namespace

void CDlgSelCalcParts::SetModel(CHarloProject* project, int model)
{
    m_pModel = project ? project->GetModel(model) : nullptr;
    m_parts.clear();
    if (!m_pModel)
        return;
    QStringList names, displays;
    for (int kind : {1, 2}) {
        const CHarloSystemGroup* group = m_pModel->GetSystemGroup(kind);
        for (int s = 0; group && s < group->GetSystemCount(); ++s) {
            CHarloSystem* system = group->GetSystem(s);
            if (!system || system->GetEnabled() <= 0)
                continue;
            for (int list : {1, 3}) {
                const TagEtlPartsList& records = system->GetEtlPartsList(list);
                for (int r = 0; r < records.GetSize(); ++r) {
                    const TAG_ETLPARTS* rec = records.GetAt(r);
                    // Records of list 3 count only with both texts present; list 1 is taken as it
                    // is.
                    if (list == 3 && (rec->strText1.isEmpty() || rec->strText2.isEmpty()))
                        continue;
                    // A part found in several SYSTEMs is listed once, with the display text of its
                    // first record. Both lists grow together, so one index serves both.
                    if (!names.contains(rec->strText1)) {
                        names << rec->strText1;
                        displays << rec->strText2;
                    }
                }
            }
        }
    }
    m_excludedParts = ToList(&m_pModel->GetCalcTextList());
    for (int i = 0; i < 4; ++i)
        m_material[i] = ToList(m_pModel->GetPartEntryList(i));
    for (int i = 0; i < 2; ++i)
        m_exclusion[i] = ToList(m_pModel->GetPartEntryList(4 + i));
    // Cuts the four lists to the shortest so that each row is complete: lengths 5, 5, 4 and 5
    // leave 4 rows.
    const int rows = int(std::min({m_material[0].size(), m_material[1].size(), m_material[2].size(), m_material[3].size()}));
    for (auto& list : m_material)
        list = list.mid(0, rows);
    // One order, taken from the display names, is applied to all four lists, which keeps each
    // material's row together.
    const std::vector<int> materialOrder = StableOrder(m_material[3]);
    QStringList sorted[4];
    for (int i : materialOrder) {
        for (int k = 0; k < 4; ++k)
            sorted[k] << m_material[k][i];
    }
    for (int k = 0; k < 4; ++k)
        m_material[k] = sorted[k];

    for (int i : StableOrder(displays)) {
        // A part starts ticked unless the model's list of excluded parts names it.
        Part part{names[i], displays[i], m_excludedParts.indexOf(names[i]) < 0, {}};
        for (int m = 0; m < m_material[0].size(); ++m) {
            if (m_material[0][m] != part.name)
                continue;
            Material material{m_material[3][m], m_material[2][m], true};
            for (int j = 0; j < m_exclusion[0].size() && j < m_exclusion[1].size(); ++j) {
                // Both part and material id must match, so excluding a material in one part leaves
                // it ticked in another.
                if (m_exclusion[0][j] == part.name && m_exclusion[1][j] == material.id)
                    material.checked = false;
            }
            part.materials.push_back(material);
        }
        m_parts.push_back(std::move(part));
    }
}

void CDlgSelCalcParts::SetPartChecked(int part, bool checked)
{
    if (part >= 0 && part < int(m_parts.size()))
        m_parts[size_t(part)].checked = checked;
}

void CDlgSelCalcParts::SetMaterialChecked(int part, int material, bool checked)
{
    if (part >= 0 && part < int(m_parts.size()) && material >= 0
        && material < int(m_parts[size_t(part)].materials.size()))
        m_parts[size_t(part)].materials[size_t(material)].checked = checked;
}

void CDlgSelCalcParts::CheckAll(bool checked)
{
    for (Part& part : m_parts) {
        part.checked = checked;
        for (Material& m : part.materials)
            m.checked = checked;
    }
}

// Rewrites the stored pairs of one part: pairs of other parts are kept, this part's are replaced
// by its unticked materials. A new id or a different count is a change. With A and B stored,
// unticking A and C changes it through C, and unticking A alone through the count of 1 against 2.
bool CDlgSelCalcParts::UpdateMaterialExclusions(const Part& part)
{
    QStringList keptParts, keptIds, former;
    for (int j = 0; j < m_exclusion[0].size() && j < m_exclusion[1].size(); ++j) {
        if (m_exclusion[0][j] == part.name) {
            former << m_exclusion[1][j];
        } else {
            keptParts << m_exclusion[0][j];
            keptIds << m_exclusion[1][j];
        }
    }
    bool changed = false;
    int unchecked = 0;
    for (const Material& m : part.materials) {
        if (m.checked)
            continue;
        ++unchecked;
        keptParts << part.name;
        keptIds << m.id;
        changed |= !former.contains(m.id);
    }
    changed |= unchecked != former.size();
    if (changed) {
        Store(m_pModel->GetPartEntryList(4), keptParts);
        Store(m_pModel->GetPartEntryList(5), keptIds);
        // The copies must follow the store, because Ok calls this for part after part and the next
        // call builds its lists from them; stale copies would undo this part's change.
        m_exclusion[0] = keptParts;
        m_exclusion[1] = keptIds;
    }
    return changed;
}

bool CDlgSelCalcParts::Ok()
{
    if (!m_pModel)
        return false;
    QStringList excluded;
    bool materialsChanged = false;
    for (const Part& part : m_parts) {
        if (!part.checked)
            excluded << part.name;
        // The call stores as it goes, and |= makes sure it runs for each part even after a change
        // was found.
        materialsChanged |= UpdateMaterialExclusions(part);
    }
    const QStringList current = ToList(&m_pModel->GetCalcTextList());
    // Order does not matter here: equal size and every name present count as the same. A stored
    // name whose part is no longer listed makes a difference.
    const bool same = excluded.size() == current.size()
                      && std::all_of(excluded.begin(), excluded.end(), [&](const QString& s) { return current.contains(s); });
    if (!materialsChanged && same)
        return false;
    Store(&m_pModel->GetCalcTextList(), excluded);
    for (int kind : {1, 2}) {
        const CHarloSystemGroup* group = m_pModel->GetSystemGroup(kind);
        for (int i = 0; group && i < group->GetEnabledSystemCount(); ++i) {
            CHarloSystem* system = group->GetEnabledSystem(i);
            // Lowers levels above 2 and leaves the rest: 4 becomes 2, while 1 stays 1.
            if (system->GetCalculatedLevel() > 2)
                system->SetCalculatedLevel(2);
        }
    }
    return true;
}
