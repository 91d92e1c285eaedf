#include "zo3dgl/CBulkGridMap.h"

#include "zo3dgl/ZoMemory.h"

#include <algorithm>
#include <bit>

namespace {
/// Slots for `n` entries, at most half full.
size_t SlotsFor(size_t n)
{
    size_t count = 16;
    while (count < 2 * n)
        count *= 2;
    return count;
}
} // namespace

size_t CBulkGridMap::HomeOf(DWORD id) const
{
    // Eight neighbouring ids keep a group of eight neighbouring slots, so an element's points,
    // mostly neighbours in a file, are looked up in one cache line. The groups are spread over
    // the table by Fibonacci hashing: the groups of a run of ids, however long, land evenly and
    // apart, and runs far from each other mix as random ids do, never a whole run on another.
    // The hash's next bits turn the ids round within their group, so that ids a multiple of 8
    // apart do not all take the group's first slot.
    const size_t h = size_t((uint64_t(id >> 3) * 0x9E3779B97F4A7C15ull) >> m_shift);
    return (h & ~size_t(7)) | ((h + id) & 7u);
}

size_t CBulkGridMap::SlotOf(DWORD id) const
{
    const size_t mask = m_slots.size() - 1;
    size_t s = HomeOf(id);
    while (m_slots[s] != 0 && m_entries[m_slots[s] - 1].key != id)
        s = (s + 1) & mask;
    return s;
}

int CBulkGridMap::ProbesFor(DWORD id) const
{
    if (m_slots.empty())
        return 0;
    const size_t home = HomeOf(id), found = SlotOf(id);
    return int(((found - home) & (m_slots.size() - 1)) + 1);
}

void CBulkGridMap::Rehash(size_t count)
{
    m_slots.clear();
    ZoReserveLarge(m_slots, count);
    m_slots.assign(count, 0);
    m_shift = 64 - std::countr_zero(count);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_slots[SlotOf(m_entries[i].key)] = uint32_t(i + 1);
}

void CBulkGridMap::Reserve(size_t n)
{
    ZoReserveLarge(m_entries, n);
    if (SlotsFor(n) > m_slots.size())
        Rehash(SlotsFor(n));
}

const TAG_BULKGRID* CBulkGridMap::Find(DWORD id) const
{
    if (m_slots.empty())
        return nullptr;
    const uint32_t slot = m_slots[SlotOf(id)];
    return slot ? &m_entries[slot - 1].grid : nullptr;
}

bool CBulkGridMap::Lookup(DWORD id, TAG_BULKGRID& out) const
{
    const TAG_BULKGRID* grid = Find(id);
    if (grid)
        out = *grid;
    return grid != nullptr;
}

void CBulkGridMap::SetAt(DWORD id, const TAG_BULKGRID& grid)
{
    if (2 * (m_entries.size() + 1) > m_slots.size())
        Rehash(SlotsFor(2 * (m_entries.size() + 1)));
    const size_t s = SlotOf(id);
    if (m_slots[s]) {
        m_entries[m_slots[s] - 1].grid = grid;
        return;
    }
    m_entries.push_back({id, grid});
    m_slots[s] = uint32_t(m_entries.size());
}

void CBulkGridMap::RemoveAll()
{
    m_entries.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0u);
}
