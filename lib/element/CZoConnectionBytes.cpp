#include "element/CZoConnectionBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

void CZoConnectionBytes::Clear()
{
    m_keys.clear();
    m_bytes.clear();
    std::fill(m_index.begin(), m_index.end(), Slot{});
}

void CZoConnectionBytes::SetBands(size_t bands)
{
    if (bands == m_bands)
        return;
    std::vector<uint8_t> bytes(m_keys.size() * bands, 0);
    const size_t kept = std::min(bands, m_bands);
    for (size_t at = 0; at < m_keys.size() && kept > 0; ++at)
        std::memcpy(bytes.data() + at * bands, m_bytes.data() + at * m_bands, kept);
    m_bytes = std::move(bytes);
    m_bands = bands;
}

void CZoConnectionBytes::Reserve(size_t pairs)
{
    m_keys.reserve(pairs);
    m_bytes.reserve(pairs * m_bands);
    if (pairs * 2 > m_index.size())
        Reindex(pairs * 2);
}

size_t CZoConnectionBytes::Home(uint64_t key) const
{
    // Fibonacci hashing: keys of one row lie side by side, the product spreads them.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift);
}

size_t CZoConnectionBytes::Probe(uint64_t key) const
{
    const size_t mask = m_index.size() - 1;
    size_t at = Home(key);
    while (m_index[at].position != 0 && m_index[at].key != key)
        at = (at + 1) & mask;
    return at;
}

void CZoConnectionBytes::Reindex(size_t capacity)
{
    const size_t length = std::bit_ceil(std::max<size_t>(capacity, 16));
    m_index.assign(length, Slot{});
    m_shift = 64 - std::countr_zero(length);
    for (size_t k = 0; k < m_keys.size(); ++k)
        m_index[Probe(m_keys[k])] = {m_keys[k], uint32_t(k + 1)};
}

const uint8_t* CZoConnectionBytes::Find(uint64_t key) const
{
    if (m_keys.empty())
        return nullptr;
    const uint32_t position = m_index[Probe(key)].position;
    return position ? m_bytes.data() + size_t(position - 1) * m_bands : nullptr;
}

uint8_t* CZoConnectionBytes::FindOrAdd(uint64_t key)
{
    // At most half the index in use keeps the probes short.
    if ((m_keys.size() + 1) * 2 > m_index.size())
        Reindex((m_keys.size() + 1) * 4);
    Slot& slot = m_index[Probe(key)];
    if (slot.position == 0) {
        m_keys.push_back(key);
        m_bytes.resize(m_bytes.size() + m_bands, 0);
        slot = {key, uint32_t(m_keys.size())};
    }
    return m_bytes.data() + size_t(slot.position - 1) * m_bands;
}

void CZoConnectionBytes::Erase(uint64_t key)
{
    if (m_keys.empty())
        return;
    const size_t mask = m_index.size() - 1;
    size_t hole = Probe(key);
    if (m_index[hole].position == 0)
        return;
    const size_t gone = m_index[hole].position - 1;
    // The last pair takes the place of the removed one.
    const size_t last = m_keys.size() - 1;
    if (gone != last) {
        m_index[Probe(m_keys[last])].position = uint32_t(gone + 1);
        m_keys[gone] = m_keys[last];
        std::memcpy(m_bytes.data() + gone * m_bands, m_bytes.data() + last * m_bands, m_bands);
    }
    m_keys.pop_back();
    m_bytes.resize(m_keys.size() * m_bands);
    // Close the gap in the index: later entries of the run move back where their probe allows.
    m_index[hole] = Slot{};
    for (size_t at = (hole + 1) & mask; m_index[at].position != 0; at = (at + 1) & mask) {
        const size_t home = Home(m_index[at].key);
        // The entry may fill the hole when its home does not lie cyclically in (hole, at].
        const bool homeBetween = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (!homeBetween) {
            m_index[hole] = m_index[at];
            m_index[at] = Slot{};
            hole = at;
        }
    }
}

std::vector<size_t> CZoConnectionBytes::OrderByKey() const
{
    // Sorted with their keys beside them, not looked up through the positions.
    std::vector<std::pair<uint64_t, size_t>> keyed(m_keys.size());
    for (size_t at = 0; at < m_keys.size(); ++at)
        keyed[at] = {m_keys[at], at};
    std::sort(keyed.begin(), keyed.end());
    std::vector<size_t> order(keyed.size());
    for (size_t k = 0; k < keyed.size(); ++k)
        order[k] = keyed[k].second;
    return order;
}
