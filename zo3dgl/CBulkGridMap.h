// The grid points of a Nastran model by id, held in one array with an open-addressed index: a
// model has millions of them, and a node per point made reading slow and large. The index is
// keyed with a secret drawn for each map, so no numbering in a file can pile its ids on one
// another (a fixed hash let a crafted file cost hours to read).
// The walk order is that of the library's id maps (CZoIdMap), so archives come out as before.
#pragma once

#include "zo3dgl/ZoMemory.h"
#include "zo3dgl/ZoTypes.h"

#include <cstdint>
#include <vector>

/// One grid point.
struct TAG_BULKGRID {
    DWORD id = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class CBulkGridMap {
public:
    /// A map with a key drawn from the system's random source.
    CBulkGridMap();
    /// A map with the given key: the same key, the same layout (for measuring the index).
    explicit CBulkGridMap(uint64_t key);

    int GetCount() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    /// Room for `n` points without growing.
    void Reserve(size_t n);
    const TAG_BULKGRID* Find(DWORD id) const;
    bool Contains(DWORD id) const { return Find(id) != nullptr; }
    bool Lookup(DWORD id, TAG_BULKGRID& out) const;
    /// Adds the point, or replaces the one of that id in its place.
    void SetAt(DWORD id, const TAG_BULKGRID& grid);
    void RemoveAll();
    /// The slots looked at to find the id or learn that it is absent (one at best): how well the
    /// index spreads a file's ids.
    int ProbesFor(DWORD id) const;

    /// Every point as the id maps walk theirs: by bucket ((id >> 4) % 17), the newest first
    /// within a bucket.
    template <class F>
    void ForEach(F&& f) const
    {
        for (DWORD bucket = 0; bucket < kBuckets; ++bucket) {
            for (size_t i = m_entries.size(); i-- > 0;) {
                const Entry& e = m_entries[i];
                if ((e.key >> 4) % kBuckets == bucket)
                    f(e.key, e.grid);
            }
        }
    }

private:
    static constexpr DWORD kBuckets = 17;
    struct Entry {
        DWORD key;
        TAG_BULKGRID grid;
    };
    size_t HomeOf(DWORD id) const;
    size_t SlotOf(DWORD id) const;
    void Rehash(size_t count);

    std::vector<Entry, ZoLargeAllocator<Entry>> m_entries;   // in the order the ids were first set
    std::vector<uint32_t, ZoLargeAllocator<uint32_t>> m_slots; // entry index + 1, 0 for a free slot; a power of two long
    int m_shift = 64; // takes a hash's top bits, as many as index the slots
    uint64_t m_key[2]; // the hash's secret, one per map
};
