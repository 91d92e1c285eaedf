// An id-keyed map that finds by hashing but walks its entries in a fixed order that the
// archives and the writers rely on: 17 buckets by (id >> 4) mod 17 in ascending order, and in
// each bucket the newest entry first. Storing under a key that is present replaces the value in
// place. The map also answers "the lowest free running number of a type code" without probing,
// so that handing out ids stays cheap however many objects there are.
#pragma once

#include "zo3dgl/ZoTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

template <class V>
class CZoIdMap {
public:
    static constexpr int kBuckets = 17;

    CZoIdMap() { m_heads.fill(nullptr); }
    /// A map whose keys are plain numbers, not object ids (grid and property ids of a model):
    /// it keeps no record of free running numbers, which would cost a table per low word.
    struct PlainKeys {};
    explicit CZoIdMap(PlainKeys) : m_trackIds(false) { m_heads.fill(nullptr); }
    CZoIdMap(const CZoIdMap&) = delete;
    CZoIdMap& operator=(const CZoIdMap&) = delete;

    static int BucketOf(DWORD key) { return int((key >> 4) % kBuckets); }

    int GetCount() const { return int(m_entries.size()); }
    /// Room for n keys at once: a large model's grid points are not rehashed again and again.
    void Reserve(size_t n) { m_entries.reserve(n); }
    bool IsEmpty() const { return m_entries.empty(); }
    bool Contains(DWORD key) const { return m_entries.count(key) != 0; }

    bool Lookup(DWORD key, V& out) const
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return false;
        out = it->second.value;
        return true;
    }
    /// The value of a key, null when absent.
    const V* Find(DWORD key) const
    {
        auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : &it->second.value;
    }

    void SetAt(DWORD key, const V& value)
    {
        auto [it, inserted] = m_entries.try_emplace(key);
        Entry& e = it->second;
        e.value = value;
        if (!inserted)
            return;
        e.key = key;
        e.seq = ++m_seq;
        Entry*& head = m_heads[size_t(BucketOf(key))];
        e.next = head;
        if (head)
            head->prev = &e;
        head = &e;
        MarkUsed(key, true);
    }

    bool RemoveKey(DWORD key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return false;
        Entry& e = it->second;
        if (e.prev)
            e.prev->next = e.next;
        else
            m_heads[size_t(BucketOf(key))] = e.next;
        if (e.next)
            e.next->prev = e.prev;
        MarkUsed(key, false);
        m_entries.erase(it);
        return true;
    }

    void RemoveAll()
    {
        m_entries.clear();
        m_heads.fill(nullptr);
        m_used.clear();
    }

    /// Calls f(key, value) in walk order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Entry* head : m_heads) {
            for (const Entry* e = head; e; e = e->next)
                f(e->key, e->value);
        }
    }

    /// True when the walk visits key `a` after key `b` (both present).
    bool IsVisitedAfter(DWORD a, DWORD b) const
    {
        const int ba = BucketOf(a), bb = BucketOf(b);
        if (ba != bb)
            return ba > bb;
        return m_entries.at(a).seq < m_entries.at(b).seq; // older entries come later
    }

    /// The lowest running number n in 1..maxNumber for which (n << 16) | type is no key;
    /// false when all are keys.
    bool FirstFreeId(WORD type, DWORD& id, DWORD maxNumber = ZoId::kMaxRunningNumber) const
    {
        auto it = m_used.find(type);
        if (it == m_used.end()) {
            id = ZoId::Make(1, type);
            return maxNumber >= 1;
        }
        const Used& used = *it->second;
        for (DWORD word = used.lowestFree / 64; word < used.bits.size(); ++word) {
            const uint64_t taken = used.bits[word];
            if (taken == ~uint64_t(0))
                continue;
            for (DWORD bit = 0; bit < 64; ++bit) {
                const DWORD n = word * 64 + bit;
                if (n == 0 || (taken >> bit) & 1u)
                    continue;
                used.lowestFree = n;
                if (n > maxNumber)
                    return false;
                id = ZoId::Make(n, type);
                return true;
            }
        }
        return false;
    }

private:
    struct Entry {
        DWORD key = 0;
        V value{};
        uint64_t seq = 0;
        Entry* prev = nullptr;
        Entry* next = nullptr;
    };
    /// Which running numbers of one type code are keys; numbers below lowestFree are all taken.
    struct Used {
        std::array<uint64_t, 1024> bits{};
        mutable DWORD lowestFree = 1;
    };

    void MarkUsed(DWORD key, bool used)
    {
        if (!m_trackIds)
            return;
        const DWORD n = ZoId::Number(key);
        if (n == 0)
            return; // fixed ids take no running number
        auto& slot = m_used[ZoId::Type(key)];
        if (!slot)
            slot = std::make_unique<Used>();
        if (used) {
            slot->bits[n / 64] |= uint64_t(1) << (n % 64);
        } else {
            slot->bits[n / 64] &= ~(uint64_t(1) << (n % 64));
            if (n < slot->lowestFree)
                slot->lowestFree = n;
        }
    }

    std::unordered_map<DWORD, Entry> m_entries;
    std::array<Entry*, kBuckets> m_heads;
    uint64_t m_seq = 0;
    std::unordered_map<WORD, std::unique_ptr<Used>> m_used;
    bool m_trackIds = true;
};
