/*
 * Keeps the name lists of a project's models lined up row by row, so that one row stands for the
 * same item even where the models name it differently. The Default model's list is built first.
 * The other models then either take over its SYSTEM names or append their own names on fresh rows,
 * blank in the other lists, and have them moved to the closest names by edit distance. Rows left
 * blank in all lists are deleted at the end. Adding, deleting or sorting rows has to touch the
 * lists of all models together, or the rows drift apart.
 */
#include "automation/CNameMapping.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "element/CZoStringList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The SYSTEM group a SYSTEM list follows: structural for kind 5, acoustic for kind 0.
int GroupKindOf(int listKind)
{
    return listKind == CNameMapping::kStructuralSystems ? 1 : 2;
}

// Blank rows do not count as content: mapping one model pads the others with blanks, and that
// padding must not pass for a mapping already made.
bool HoldsName(const CZoStringList& list)
{
    for (const QString& s : list.Items())
        if (!s.isEmpty())
            return true;
    return false;
}

void AddOnce(std::vector<QString>& names, const QString& name)
{
    if (!name.isEmpty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

void SwapEntries(CZoStringList& list, int a, int b)
{
    // A copy, because the first SetAt overwrites row a before its text reaches row b.
    const QString t = list.GetAt(a);
    list.SetAt(a, list.GetAt(b));
    list.SetAt(b, t);
}

} // namespace

// Levenshtein distance in bytes, cut off at limit + 1 for anything larger: "door" and "floor" are
// 2 apart, so limit 1 gives 2, meaning "too far". The limit must stay below INT_MAX, or limit + 1
// overflows.
int CNameMapping::BoundedEditDistance(const QByteArray& a, const QByteArray& b, int limit)
{
    const int n = int(a.size());
    const int m = int(b.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    // One table row is enough, and the buffer is kept per thread so that repeated comparisons need
    // not allocate it anew.
    thread_local std::vector<int> row;
    row.resize(size_t(m) + 1);
    for (int j = 0; j <= m; ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        // Holds the previous row's value at j - 1, which the single buffer has already overwritten
        // when cell j needs it.
        int diagonal = row[0];
        row[0] = i;
        int rowMin = row[0];
        const char ai = a[i - 1];
        for (int j = 1; j <= m; ++j) {
            const int above = row[size_t(j)];
            const int cost = ai == b[j - 1] ? 0 : 1;
            const int v = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            row[size_t(j)] = v;
            diagonal = above;
            rowMin = std::min(rowMin, v);
        }
        // Every later cell is at least this row's smallest value.
        if (rowMin > limit)
            return limit + 1;
    }
    return std::min(row[size_t(m)], limit + 1);
}

// Records for each byte value the positions where it occurs: "abca" sets bits 0 and 3 for 'a', so
// its mask is 9. Positions must fit in 64 bits; on false the masks are not rebuilt and the pattern
// must not be used.
bool CNameMapping::Pattern::Set(const QByteArray& text)
{
    length = int(text.size());
    if (length > 64)
        return false;
    std::fill(std::begin(peq), std::end(peq), quint64(0));
    for (int i = 0; i < length; ++i)
        peq[uchar(text[i])] |= quint64(1) << i;
    return true;
}

// Myers' bit-parallel edit distance: a whole table column is handled per text byte, with pv and mv
// marking the rows where the value rises or falls by one from the row above. Pattern "ab" against
// text "b" starts at score 2, finds the top bit in mh and ends at 1.
int CNameMapping::BitEditDistance(const Pattern& pattern, const QByteArray& text)
{
    const int m = pattern.length;
    // Also keeps the shift below from becoming m - 1 = -1, which is undefined.
    if (m == 0)
        return int(text.size());
    const quint64 top = quint64(1) << (m - 1);
    // Against an empty text the distance grows by one per pattern byte, hence all rises set and a
    // starting score of m.
    quint64 pv = ~quint64(0);
    quint64 mv = 0;
    int score = m;
    for (const char c : text) {
        const quint64 eq = pattern.peq[uchar(c)];
        const quint64 xv = eq | mv;
        // The addition carries a match down through a run of rises; its unsigned wrap-around is
        // intended.
        const quint64 xh = (((eq & pv) + pv) ^ pv) | eq;
        quint64 ph = mv | ~(xh | pv);
        quint64 mh = pv & xh;
        // The top bit belongs to the last pattern byte, so only its change moves the final
        // distance.
        if (ph & top)
            ++score;
        else if (mh & top)
            --score;
        // Row 0 of the table grows by one per text byte.
        ph = (ph << 1) | 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return score;
}

// Reorders the list so that its names sit on the rows of their nearest source names, ignoring
// case. Only rows that both lists have take part. With source "Floor", "Roof" and list "roof",
// "floor", row 0 finds distance 0 at row 1 and swaps; row 1 then cannot take row 0 back, as its
// cost is 0, and keeps "roof".
void CNameMapping::MatchNameRows(const CZoStringList& source, CZoStringList& list)
{
    const int n = source.GetCount();
    const int rows = std::min(n, list.GetCount());
    std::vector<QByteArray> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = source.GetAt(i).toLower().toUtf8();
    std::vector<QByteArray> l(static_cast<size_t>(rows));
    for (int j = 0; j < rows; ++j)
        l[size_t(j)] = list.GetAt(j).toLower().toUtf8();

    // The distance at which a row was matched, INT_MAX while it is unmatched. A later source name
    // can take a matched row's entry only with a strictly smaller distance.
    std::vector<int> cost(static_cast<size_t>(n), INT_MAX);
    Pattern pattern;
    for (int i = 0; i < rows; ++i) {
        if (source.GetAt(i).isEmpty())
            continue;
        int best = INT_MAX;
        int b = -1;
        const QByteArray& name = s[size_t(i)];
        const bool bits = pattern.Set(name);
        for (int j = 0; j < rows && best > 0; ++j) {
            const QByteArray& other = l[size_t(j)];
            if (other.isEmpty())
                continue;
            // Only a distance below both the best so far and the row's own cost can win.
            const int limit = std::min(best, cost[size_t(j)]) - 1;
            // The length difference is a lower bound of the distance, so hopeless pairs are
            // dropped without computing it. A negative limit means the row already has an exact
            // match.
            if (limit < 0 || std::abs(int(name.size()) - int(other.size())) > limit)
                continue;
            const int d = bits ? BitEditDistance(pattern, other) : BoundedEditDistance(name, other, limit);
            if (d <= limit) {
                best = d;
                b = j;
            }
        }
        // The lowercase keys must be swapped along with the list, or later rows would compare
        // against stale positions. When b equals i the swap changes nothing and only the cost is
        // recorded.
        if (b != -1) {
            SwapEntries(list, i, b);
            std::swap(l[size_t(i)], l[size_t(b)]);
            cost[size_t(i)] = best;
        }
    }
}

std::vector<QString> CNameMapping::DefaultNames(int kind) const
{
    std::vector<QString> names;
    const CHarloModelData* model = m_project.GetModel(kDefaultModel);
    if (!model)
        return names;
    switch (kind) {
    case kInputPowers:
        if (const CRevoProject* link = model->GetLink())
            for (int i = 0; i < link->GetInputPowerFileCount(); ++i)
                if (!link->GetInputPowerName(i).isEmpty())
                    names.push_back(link->GetInputPowerName(i));
        break;
    case kAcousticSystems:
    case kStructuralSystems:
        if (const CHarloSystemGroup* group = model->GetSystemGroup(GroupKindOf(kind)))
            for (int i = 0; i < group->GetSystemCount(); ++i)
                if (!group->GetSystem(i)->GetName().isEmpty())
                    names.push_back(group->GetSystem(i)->GetName());
        break;
    case kParts:
        // Parts come from two ETL lists and may occur in several rows, so they are collected once
        // each; list 1 holds the leaks.
        for (int list : {0, 2})
            for (int r = 0; r < model->GetEtlPartsList(list).GetSize(); ++r)
                AddOnce(names, model->GetEtlPartsList(list).GetAt(r)->strText2);
        break;
    case kLeaks:
        for (int r = 0; r < model->GetEtlPartsList(1).GetSize(); ++r)
            AddOnce(names, model->GetEtlPartsList(1).GetAt(r)->strText2);
        break;
    case kTargetCavities:
        for (int i = 0; i < model->GetSubsystemList(2).GetSize(); ++i) {
            const TAG_SUBSYSTEM* c = model->GetSubsystemList(2).GetAt(i);
            if (!c->nInput && !c->strName.isEmpty())
                names.push_back(c->strName);
        }
        break;
    default:
        break;
    }
    return names;
}

// Does nothing once the Default list holds a name, so an existing mapping survives later updates.
// Otherwise the kind's lists are cleared before the new rows go in.
void CNameMapping::BuildDefaultNameList(int kind)
{
    CZoStringList* defaults = m_project.GetNameList(kind, kDefaultModel);
    if (!defaults || HoldsName(*defaults))
        return;
    m_project.ClearNameLists(kind);
    std::vector<QString> names = DefaultNames(kind);
    // Sorting compares UTF-8 bytes, not locale order, so "Zeta" comes before "alpha".
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names)
        defaults->Add(name);
    if (kind == kTargetCavities) {
        const CRevoProject* link = m_project.GetModel(kDefaultModel)->GetLink();
        const QString target = link ? link->GetMainTargetCavity() : QString();
        const int row = target.isEmpty() ? -1 : defaults->GetIndex(target);
        // Brings the main target cavity to row 0; a row of 0 or -1 needs no move.
        if (row > 0)
            SwapEntries(*defaults, row, 0);
    }
}

// Pads a model without names to the Default list's row count, so that names appended afterwards
// start on the same row in both. Returns false, leaving the list as it is, when there is nothing
// to map or the model already has names.
bool CNameMapping::PrepareModelNameList(int m, int kind)
{
    CZoStringList* list = m_project.GetNameList(kind, m);
    const CZoStringList* defaults = m_project.GetNameList(kind, kDefaultModel);
    if (!list || !defaults || m == kDefaultModel || HoldsName(*list) || defaults->GetCount() == 0)
        return false;
    list->Clear();
    for (int i = 0; i < defaults->GetCount(); ++i)
        list->Add(QString());
    return true;
}

std::vector<QString> CNameMapping::ModelNames(int m, int kind, const CZoStringList& current) const
{
    std::vector<QString> names;
    const CHarloModelData* model = m_project.GetModel(m);
    if (!model)
        return names;
    // Skips blanks, names the model's list already holds and repeats. Input powers and target
    // cavities do not go through it and may repeat.
    auto addNew = [&](const QString& name) {
        if (!name.isEmpty() && current.GetIndex(name) < 0)
            AddOnce(names, name);
    };
    switch (kind) {
    case kInputPowers:
        if (const CRevoProject* link = model->GetLink())
            for (int i = 0; i < link->GetInputPowerFileCount(); ++i)
                if (!link->GetInputPowerName(i).isEmpty())
                    names.push_back(link->GetInputPowerName(i));
        break;
    case kParts:
        for (int list : {0, 2})
            for (int r = 0; r < model->GetEtlPartsList(list).GetSize(); ++r)
                addNew(model->GetEtlPartsList(list).GetAt(r)->strText2);
        break;
    case kLeaks:
        for (int r = 0; r < model->GetEtlPartsList(1).GetSize(); ++r)
            addNew(model->GetEtlPartsList(1).GetAt(r)->strText2);
        break;
    case kTargetCavities:
        for (int i = 0; i < model->GetSubsystemList(2).GetSize(); ++i) {
            const TAG_SUBSYSTEM* c = model->GetSubsystemList(2).GetAt(i);
            if (!c->nInput && !c->strName.isEmpty())
                names.push_back(c->strName);
        }
        break;
    default:
        break;
    }
    return names;
}

void CNameMapping::MapModelNames(int m, int kind)
{
    if (!PrepareModelNameList(m, kind))
        return;
    CZoStringList* list = m_project.GetNameList(kind, m);
    std::vector<CZoStringList*> others;
    for (int i = 0; i < m_project.GetModelCount(); ++i)
        if (i != m)
            if (CZoStringList* l = m_project.GetNameList(kind, i))
                others.push_back(l);
    // Each name gets a row of its own, blank in the other models. With 3 Default rows and 2 new
    // names, both lists end at 5 rows and the names wait on rows 3 and 4 to be matched.
    for (const QString& name : ModelNames(m, kind, *list)) {
        for (CZoStringList* other : others)
            other->Add(QString());
        list->Add(name);
    }
    MatchModelRows(m, kind);
    if (kind == kTargetCavities) {
        const CRevoProject* link = m_project.GetModel(m)->GetLink();
        const QString target = link ? link->GetMainTargetCavity() : QString();
        const int row = target.isEmpty() ? -1 : list->GetIndex(target);
        // Done after matching, which could otherwise move the target away from row 0 again.
        if (row > 0)
            SwapEntries(*list, row, 0);
    }
}

// The Default list goes first; the earlier models then offer names on rows where Default is blank,
// so that names unknown to Default can still line up with each other.
void CNameMapping::MatchModelRows(int m, int kind)
{
    CZoStringList* list = m_project.GetNameList(kind, m);
    if (!list)
        return;
    if (const CZoStringList* defaults = m_project.GetNameList(kind, kDefaultModel))
        MatchNameRows(*defaults, *list);
    for (int i = 0; i < m; ++i)
        if (i != kDefaultModel)
            if (const CZoStringList* source = m_project.GetNameList(kind, i))
                MatchNameRows(*source, *list);
}

// SYSTEMs are not matched by similarity: row i of the model simply takes the Default name of row
// i, and the model's SYSTEM is renamed with it.
void CNameMapping::SyncSystemNames(int m, int kind)
{
    if (m == kDefaultModel || (kind != kAcousticSystems && kind != kStructuralSystems))
        return;
    const CZoStringList* defaults = m_project.GetNameList(kind, kDefaultModel);
    CZoStringList* list = m_project.GetNameList(kind, m);
    if (!defaults || !list)
        return;
    CHarloSystemGroup* group = m_project.GetSystemGroup(GroupKindOf(kind), m);
    for (int i = 0; i < defaults->GetCount(); ++i) {
        const QString& common = defaults->GetAt(i);
        if (list->GetCount() == i) {
            list->Add(common);
            continue;
        }
        // The SYSTEM is found by the old name still in the list, so this must come before SetAt. A
        // blank Default name renames nothing.
        if (group && !common.isEmpty())
            if (CHarloSystem* system = group->FindSystem(list->GetAt(i)))
                system->SetName(common);
        list->SetAt(i, common);
    }
    // Only the surplus list rows go; the SYSTEMs they named stay in the model.
    while (list->GetCount() > defaults->GetCount())
        list->Delete(list->GetCount() - 1);
}

void CNameMapping::UpdateNameMapping()
{
    if (!m_project.GetModel(kDefaultModel))
        return;
    for (int kind : {kInputPowers, kAcousticSystems, kParts, kLeaks, kTargetCavities, kStructuralSystems})
        BuildDefaultNameList(kind);
    // Models run in ascending order because row matching also compares a model with those before
    // it.
    for (int m = 0; m < m_project.GetModelCount(); ++m) {
        if (m == kDefaultModel)
            continue;
        MapInputPowerNames(m);
        SyncSystemNames(m, kAcousticSystems);
        SyncSystemNames(m, kStructuralSystems);
        MapPartNames(m);
        MapLeakNames(m);
        MapTargetCavityNames(m);
    }
    // Must come last: moving names to their matched rows leaves blank rows behind, and later
    // models may still append more.
    PurgeNameMappingRows();
}

void CNameMapping::PurgeNameMappingRows()
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        std::vector<CZoStringList*> lists;
        int rows = 0;
        for (int i = 0; i < m_project.GetModelCount(); ++i)
            if (CZoStringList* l = m_project.GetNameList(kind, i)) {
                lists.push_back(l);
                rows = std::max(rows, l->GetCount());
            }
        // Runs from the bottom up, so a deletion does not shift rows still to be checked. The row
        // is deleted at the same index in all lists, which keeps them aligned.
        for (int r = rows - 1; r >= 0; --r) {
            bool empty = true;
            for (const CZoStringList* l : lists)
                empty = empty && l->GetAt(r).isEmpty();
            if (!empty)
                continue;
            for (CZoStringList* l : lists)
                if (r < l->GetCount())
                    l->Delete(r);
        }
    }
}

void CNameMapping::SwapRows(int kind, int a, int b)
{
    for (int i = 0; i < m_project.GetModelCount(); ++i) {
        CZoStringList* l = m_project.GetNameList(kind, i);
        if (l && a < l->GetCount() && b < l->GetCount())
            SwapEntries(*l, a, b);
    }
}

// Sorts by the Default names in byte order, with rows blank in Default moved to the end. Keys "",
// "b", "a" become "b", "", "a", then "a", "", "b" and finally "a", "b", "".
void CNameMapping::SortNameMappingRows()
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        const CZoStringList* defaults = m_project.GetNameList(kind, kDefaultModel);
        if (!defaults)
            continue;
        const int n = defaults->GetCount();
        std::vector<QByteArray> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys[size_t(i)] = defaults->GetAt(i).toUtf8();
        for (int j = 0; j + 1 < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                const QByteArray& a = keys[size_t(j)];
                const QByteArray& b = keys[size_t(k)];
                const bool swap = (!a.isEmpty() && !b.isEmpty() && a > b) || (a.isEmpty() && !b.isEmpty());
                if (swap) {
                    // The swap covers all models' lists, not just the Default one that supplies
                    // the keys, and the cached keys must follow it.
                    SwapRows(kind, j, k);
                    std::swap(keys[size_t(j)], keys[size_t(k)]);
                }
            }
        }
    }
}

// Here kind is the SYSTEM group kind, 1 for structural and otherwise acoustic, not a list kind.
// Only the Default list is checked for the name, which is then appended to the lists of all
// models.
void CNameMapping::AddMappingName(const QString& name, int kind)
{
    const int listKind = kind == 1 ? kStructuralSystems : kAcousticSystems;
    const CZoStringList* defaults = m_project.GetNameList(listKind, kDefaultModel);
    if (!defaults || defaults->GetIndex(name) >= 0)
        return;
    for (int i = 0; i < m_project.GetModelCount(); ++i)
        if (CZoStringList* l = m_project.GetNameList(listKind, i))
            l->Add(name);
}

// Takes the same group kind as AddMappingName. The name is deleted by text in each list, which
// hits the same row as long as SyncSystemNames has made the lists equal.
void CNameMapping::RemoveMappingName(const QString& name, bool deleteSystems, int kind)
{
    const int listKind = kind == 1 ? kStructuralSystems : kAcousticSystems;
    const CZoStringList* defaults = m_project.GetNameList(listKind, kDefaultModel);
    if (!defaults || defaults->GetIndex(name) < 0)
        return;
    for (int i = 0; i < m_project.GetModelCount(); ++i) {
        if (CZoStringList* l = m_project.GetNameList(listKind, i))
            l->Delete(name);
        if (!deleteSystems)
            continue;
        if (CHarloSystemGroup* group = m_project.GetSystemGroup(GroupKindOf(listKind), i)) {
            const int index = group->FindSystemIndex(name);
            // The child is deleted only if it really is a SYSTEM element, as the index alone does
            // not tell.
            if (index >= 0 && IsSystemElement(group->GetChild(index)))
                group->DeleteChild(index);
        }
    }
}
