/*
 * Keeps a private list of the project's data sets with their merge orders, lets the caller change
 * the orders, and writes them back in Commit. Order 1 marks the base model, 2 and up the merged
 * sets in sequence, and 0 a set that is not merged. The merged and not merged lists are built from
 * these numbers at each call, so every edit only has to change orders, and a row is valid only
 * until the next edit.
 */
#include "modify/CDlgMergeOrder.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"

#include "element/CZoData.h"

#include <algorithm>

namespace {
constexpr int kInputPowerType = 60;
}

CDlgMergeOrder::CDlgMergeOrder(CHSEAProject* project, CSEAModelData* base)
{
    if (!project)
        return;
    for (int i = 0; i < project->GetChildCount(); ++i) {
        auto* data = dynamic_cast<CZoData*>(project->GetChild(i));
        if (!data)
            continue;
        Entry e{data, data->GetMergeOrder(), false, false};
        if (dynamic_cast<CSEAModelData*>(data))
            e.model = true;
        else if (dynamic_cast<CHSEAResultData*>(data))
            continue;
        else if (data->GetID() == kInputPowerType)
            e.order = 0; // input powers are never merged
        else
            e.candidate = e.order != -1;
        m_entries.push_back(e);
    }
    Renumber();
    // When the base is null or not among the project's children, no model gets 1 and GetBaseName
    // returns an empty name.
    for (Entry& e : m_entries)
        if (e.model)
            e.order = e.data == base ? 1 : 0;
}

void CDlgMergeOrder::Renumber()
{
    std::vector<Entry*> positive;
    for (Entry& e : m_entries)
        if (e.order > 0 && !e.model)
            positive.push_back(&e);
    // Stable, so equal orders keep the project's sequence: sets A, B, C stored with 5, 3, 3 end up
    // with 4, 2, 3.
    std::stable_sort(positive.begin(), positive.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    // The merged data sets follow the base (order 1) without gaps.
    int next = 2;
    for (Entry* e : positive)
        e->order = next++;
}

QStringList CDlgMergeOrder::GetBaseNames() const
{
    QStringList names;
    for (const Entry& e : m_entries)
        if (e.model)
            names << e.data->GetName();
    return names;
}

QString CDlgMergeOrder::GetBaseName() const
{
    for (const Entry& e : m_entries)
        if (e.model && e.order == 1)
            return e.data->GetName();
    return QString();
}

bool CDlgMergeOrder::SelectBase(const QString& name)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) { return e.model && e.data->GetName() == name; });
    if (it == m_entries.end())
        return false;
    // Compared by address, so of several models with the same name only the first one found
    // becomes the base.
    for (Entry& e : m_entries)
        if (e.model)
            e.order = &e == &*it ? 1 : 0;
    return true;
}

std::vector<CDlgMergeOrder::Entry*> CDlgMergeOrder::MergedEntries()
{
    std::vector<Entry*> merged;
    for (Entry& e : m_entries)
        if (e.candidate && e.order > 0)
            merged.push_back(&e);
    std::stable_sort(merged.begin(), merged.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    return merged;
}

std::vector<CDlgMergeOrder::Entry*> CDlgMergeOrder::NotMergedEntries()
{
    std::vector<Entry*> rest;
    for (Entry& e : m_entries)
        if (e.candidate && e.order == 0)
            rest.push_back(&e);
    return rest;
}

QStringList CDlgMergeOrder::GetMerged() const
{
    QStringList names;
    for (Entry* e : const_cast<CDlgMergeOrder*>(this)->MergedEntries())
        names << e->data->GetName();
    return names;
}

QStringList CDlgMergeOrder::GetNotMerged() const
{
    QStringList names;
    for (Entry* e : const_cast<CDlgMergeOrder*>(this)->NotMergedEntries())
        names << e->data->GetName();
    return names;
}

bool CDlgMergeOrder::Add(int row)
{
    const auto rest = NotMergedEntries();
    if (row < 0 || row >= int(rest.size()))
        return false;
    // Merged orders run from 2 without gaps, so the next one is the count plus 2: after sets at 2
    // and 3 the new one gets 4.
    rest[size_t(row)]->order = int(MergedEntries().size()) + 2;
    return true;
}

void CDlgMergeOrder::AddAll()
{
    int next = int(MergedEntries().size()) + 2;
    for (Entry* e : NotMergedEntries())
        e->order = next++;
}

bool CDlgMergeOrder::Remove(int row)
{
    const auto merged = MergedEntries();
    if (row < 0 || row >= int(merged.size()))
        return false;
    merged[size_t(row)]->order = 0;
    // Closes the gap: taking out the middle of 2, 3, 4 turns the 4 into 3. Without this, Add would
    // count two merged sets and give out 4 a second time.
    Renumber();
    return true;
}

void CDlgMergeOrder::RemoveAll()
{
    for (Entry* e : MergedEntries())
        e->order = 0;
}

bool CDlgMergeOrder::MoveUp(int row)
{
    const auto merged = MergedEntries();
    if (row < 1 || row >= int(merged.size()))
        return false;
    // Swapping the numbers is enough, because the list is sorted by order whenever it is built.
    // Row 0 is refused, having nothing above it.
    std::swap(merged[size_t(row)]->order, merged[size_t(row - 1)]->order);
    return true;
}

bool CDlgMergeOrder::MoveDown(int row)
{
    const auto merged = MergedEntries();
    if (row < 0 || row + 1 >= int(merged.size()))
        return false;
    std::swap(merged[size_t(row)]->order, merged[size_t(row + 1)]->order);
    return true;
}

// Gives -1 for data without an entry, such as a result, and also for a set that carries -1 itself.
int CDlgMergeOrder::GetOrder(const CMElement* data) const
{
    for (const Entry& e : m_entries)
        if (e.data == data)
            return e.order;
    return -1;
}

void CDlgMergeOrder::Commit()
{
    // Covers every entry, not just the merged ones, so a former base and removed sets lose their
    // old orders too.
    for (const Entry& e : m_entries)
        e.data->SetMergeOrder(e.order);
}
