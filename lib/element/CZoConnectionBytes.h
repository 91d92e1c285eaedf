// The connection bytes of a data set: for each (i, j) pair of its connection table that is
// connected in some band, one byte per band. They lie in flat arrays under an open-addressed
// index: a large model has hundreds of thousands of pairs, and a heap node and a byte vector per
// pair made building, opening and saving a document grow faster than the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CZoConnectionBytes {
public:
    /// Pairs held.
    size_t Size() const { return m_keys.size(); }
    /// Bytes of every pair.
    size_t Bands() const { return m_bands; }
    /// Forgets every pair; the band count stays.
    void Clear();
    /// Every pair gets `bands` bytes: those it had up to there, zeros after.
    void SetBands(size_t bands);
    /// Room for `pairs` pairs without a new index.
    void Reserve(size_t pairs);

    /// The bytes of `key`, or null when it has none.
    const uint8_t* Find(uint64_t key) const;
    uint8_t* Find(uint64_t key) { return const_cast<uint8_t*>(static_cast<const CZoConnectionBytes*>(this)->Find(key)); }
    /// The bytes of `key`, all zero when it is new. Pointers to bytes stay valid until the next
    /// pair is added or removed.
    uint8_t* FindOrAdd(uint64_t key);
    /// Removes `key` and its bytes (nothing when it has none).
    void Erase(uint64_t key);

    /// The pairs in the order they are held (which follows how they were made).
    uint64_t KeyAt(size_t at) const { return m_keys[at]; }
    const uint8_t* BytesAt(size_t at) const { return m_bytes.data() + at * m_bands; }
    /// Positions of the pairs in key order.
    std::vector<size_t> OrderByKey() const;

private:
    size_t Home(uint64_t key) const;
    /// The index position that holds `key`, or the empty one where it would go.
    size_t Probe(uint64_t key) const;
    void Reindex(size_t capacity);

    size_t m_bands = 0;
    std::vector<uint64_t> m_keys;
    std::vector<uint8_t> m_bytes;   ///< Size() * Bands(), pair by pair
    /// A pair's key beside its position, so that a probe reads one place.
    struct Slot {
        uint64_t key = 0;
        uint32_t position = 0; ///< position + 1 of the pair, 0 for an empty slot
    };
    std::vector<Slot> m_index; ///< a power of two long, at most half full
    int m_shift = 64;               ///< 64 - log2 of the index length
};
