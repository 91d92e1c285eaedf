#include "element/CZoConnectionBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

/// Holds `bytes` what `expected` holds: the same pairs with the same bytes, listed in key order.
void ExpectSameConnections(const CZoConnectionBytes& bytes, const std::map<uint64_t, std::vector<uint8_t>>& expected,
                           uint64_t keyRange)
{
    ASSERT_EQ(bytes.Size(), expected.size());
    for (uint64_t key = 0; key < keyRange; ++key) {
        const uint8_t* found = bytes.Find(key);
        const auto it = expected.find(key);
        ASSERT_EQ(found != nullptr, it != expected.end()) << "key " << key;
        if (found)
            for (size_t b = 0; b < bytes.Bands(); ++b)
                ASSERT_EQ(found[b], it->second[b]) << "key " << key << " band " << b;
    }
    const std::vector<size_t> order = bytes.OrderByKey();
    ASSERT_EQ(order.size(), expected.size());
    auto it = expected.begin();
    for (const size_t at : order) {
        EXPECT_EQ(bytes.KeyAt(at), it->first);
        EXPECT_EQ(bytes.BytesAt(at), bytes.Find(it->first));
        ++it;
    }
}

} // namespace

TEST(ConnectionBytesTest, AddsFindsAndRemovesPairsLikeAnOrderedMap)
{
    // Runs of neighbouring keys (as one row of a table gives) and scattered ones, with removals
    // in between so that probe runs close over their gaps, and band changes that keep the bytes.
    struct Case {
        uint64_t keyRange;
        int steps;
        int removeEvery; // one step in this many removes
    };
    const Case cases[] = {{64, 2000, 2}, {5000, 20000, 3}, {200000, 30000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys below " << c.keyRange);
        std::mt19937_64 random(c.keyRange);
        CZoConnectionBytes bytes;
        std::map<uint64_t, std::vector<uint8_t>> expected;
        size_t bands = 3;
        bytes.SetBands(bands);
        for (int step = 0; step < c.steps; ++step) {
            const uint64_t key = step % 7 == 0 ? uint64_t(step) % c.keyRange : random() % c.keyRange;
            if (step % c.removeEvery == 0) {
                bytes.Erase(key);
                expected.erase(key);
            } else {
                uint8_t* at = bytes.FindOrAdd(key);
                std::vector<uint8_t>& want = expected[key];
                want.resize(bands, 0);
                const size_t band = size_t(random() % bands);
                at[band] = want[band] = uint8_t(1 + step % 200);
            }
            if (step == c.steps / 2) {
                // Fewer bands drop the last bytes; more bands add zeros.
                bands = 2;
                bytes.SetBands(bands);
                for (auto& [k, v] : expected)
                    v.resize(bands);
                bands = 5;
                bytes.SetBands(bands);
                for (auto& [k, v] : expected)
                    v.resize(bands, 0);
            }
        }
        ExpectSameConnections(bytes, expected, c.keyRange);
        const CZoConnectionBytes copy = bytes;
        ExpectSameConnections(copy, expected, c.keyRange);
        // Cleared, nothing is found, and a pair added again starts from zeros.
        bytes.Clear();
        ExpectSameConnections(bytes, {}, c.keyRange);
        ASSERT_FALSE(expected.empty());
        const uint8_t* again = bytes.FindOrAdd(expected.begin()->first);
        for (size_t b = 0; b < bands; ++b)
            EXPECT_EQ(again[b], 0) << "band " << b;
    }
}
