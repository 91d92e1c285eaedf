#include "zo3dgl/CBulkGridMap.h"

#include "zo3dgl/ZoMemory.h"

#include <algorithm>
#include <bit>
#include <random>

namespace {
/// The 128-bit product of a and b folded to 64 bits: every bit of each factor moves the top bits.
uint64_t Fold(uint64_t a, uint64_t b)
{
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return uint64_t(p) ^ uint64_t(p >> 64);
}

/// Spreads a seed over 64 bits (splitmix64's step), so that any seed gives keys with bits set.
uint64_t Spread(uint64_t& seed)
{
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/// Slots for `n` entries, at most half full.
size_t SlotsFor(size_t n)
{
    size_t count = 16;
    while (count < 2 * n)
        count *= 2;
    return count;
}
} // namespace

CBulkGridMap::CBulkGridMap()
{
    std::random_device source;
    uint64_t seed = 0;
    for (int i = 0; i < 4; ++i)
        seed = (seed << 16) ^ source();
    m_key[0] = Spread(seed);
    m_key[1] = Spread(seed);
}

CBulkGridMap::CBulkGridMap(uint64_t key)
{
    m_key[0] = Spread(key);
    m_key[1] = Spread(key);
}

size_t CBulkGridMap::HomeOf(DWORD id) const
{
    // Eight neighbouring ids keep a group of eight neighbouring slots, so an element's points,
    // mostly neighbours in a file, are looked up in one cache line. The groups are placed by a
    // hash keyed with the map's secret: a numbering cannot be chosen that piles its groups on
    // one another, as one could against a fixed multiplier (the groups whose products were
    // smallest took the first slots at every table size). Two folded multiplications, so that
    // groups near each other land as far apart as random ones. The hash's next bits turn the ids
    // round within their group, so that ids a multiple of 8 apart do not all take the group's
    // first slot.
    const uint64_t group = id >> 3;
    const size_t h = size_t(Fold(Fold(group ^ m_key[0], m_key[1]) ^ m_key[0], 0x9E3779B97F4A7C15ull) >> m_shift);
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
