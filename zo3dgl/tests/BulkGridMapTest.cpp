// The grid-point map against the library's id map it stands in for: the same points found, the
// same walk order (archives and exports follow it), replaced points kept in place, and ids of
// patterns that crowd a hash (runs, multiples of large powers of two, the highest ids); and, for
// the numberings of large models and one crafted against a fixed hash, every point found in a
// few slots looked at.
#include "zo3dgl/CBulkGridMap.h"
#include "zo3dgl/CZoIdMap.h"

#include "CadFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

TEST(BulkGridMapTest, FindsAndWalksAsTheIdMapDoes)
{
    const struct {
        const char* label;
        std::vector<DWORD> ids;
    } cases[] = {
        {"a run", [] { std::vector<DWORD> v; for (DWORD i = 1; i <= 5000; ++i) v.push_back(i); return v; }()},
        {"a run backwards", [] { std::vector<DWORD> v; for (DWORD i = 3000; i >= 1; --i) v.push_back(i); return v; }()},
        {"high halves only", [] { std::vector<DWORD> v; for (DWORD i = 1; i <= 3000; ++i) v.push_back(i << 16); return v; }()},
        {"multiples of 2^20", [] { std::vector<DWORD> v; for (DWORD i = 1; i < 4096; ++i) v.push_back(i << 20); return v; }()},
        {"extremes and repeats", {0xFFFFFFFFu, 1, 0xFFFFFFFEu, 1, 0x80000000u, 17, 0xFFFFFFFFu, 16, 272}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CBulkGridMap grids;
        CZoIdMap<TAG_BULKGRID> reference(CZoIdMap<TAG_BULKGRID>::PlainKeys{});
        float n = 0.0f;
        for (DWORD id : c.ids) {
            const TAG_BULKGRID g{id, n, -n, 2 * n};
            n += 1.0f;
            grids.SetAt(id, g);
            reference.SetAt(id, g);
        }
        ASSERT_EQ(grids.GetCount(), reference.GetCount());
        std::vector<std::pair<DWORD, float>> walked, expected;
        grids.ForEach([&](DWORD id, const TAG_BULKGRID& g) { walked.emplace_back(id, g.x); });
        reference.ForEach([&](DWORD id, const TAG_BULKGRID& g) { expected.emplace_back(id, g.x); });
        EXPECT_EQ(walked, expected);
        for (DWORD id : c.ids) {
            const TAG_BULKGRID* g = grids.Find(id);
            ASSERT_TRUE(g) << id;
            EXPECT_EQ(g->x, reference.Find(id)->x) << id; // the later card's point
        }
        EXPECT_FALSE(grids.Contains(2u << 30 | 12345));
        TAG_BULKGRID out;
        EXPECT_FALSE(grids.Lookup(7777777, out));
    }
    // Emptied, the map holds nothing and takes points again.
    CBulkGridMap grids;
    grids.Reserve(10);
    grids.SetAt(5, {5, 1, 2, 3});
    grids.RemoveAll();
    EXPECT_TRUE(grids.IsEmpty());
    EXPECT_EQ(grids.Find(5), nullptr);
    grids.SetAt(6, {6, 1, 2, 3});
    EXPECT_EQ(grids.GetCount(), 1);
    EXPECT_TRUE(grids.Contains(6));
}

namespace {
/// `count` ids from `first` on, after those of `ids`.
std::vector<DWORD> IdRun(DWORD first, DWORD count, std::vector<DWORD> ids = {})
{
    for (DWORD i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}
} // namespace

TEST(BulkGridMapTest, NoNumberingPilesItsIds)
{
    // 400,000 points: past the size at which runs of 65,536 ids once landed on one another.
    constexpr DWORD kCount = 400'000;
    std::vector<DWORD> backwards = IdRun(1, kCount);
    std::reverse(backwards.begin(), backwards.end());
    std::vector<DWORD> every8th, every64th, random;
    for (DWORD i = 1; i <= kCount; ++i) {
        every8th.push_back(i << 3);
        every64th.push_back(i << 6);
    }
    std::unordered_set<DWORD> drawn;
    std::mt19937 generator(83);
    std::uniform_int_distribution<DWORD> pick(1, 99'999'999); // all the small field holds
    while (random.size() < kCount) {
        if (const DWORD id = pick(generator); drawn.insert(id).second)
            random.push_back(id);
    }
    const std::vector<unsigned> craftedIds = CadFixtures::CraftedGridIds(kCount);
    const std::vector<DWORD> crafted(craftedIds.begin(), craftedIds.end());
    // The bounds are a tenth or so above what the index gives for these keys. Groups of eight
    // neighbouring ids fill their eight slots, and a group landing on a full one walks on past
    // it: about 3.5 slots a point, 6 for an absent id. Ids alone in their group take about 1.3
    // and 1.9, as random ones; ids a multiple of 8 apart do so only because the ids are turned
    // round within their group. A crafted numbering is like any other: against a fixed
    // multiplier it took 10,000 slots a point at 20,000 points, and the count grew with the file.
    constexpr double kGroupedProbes = 3.8, kGroupedAbsent = 6.8, kLoneProbes = 1.45, kLoneAbsent = 2.15;
    const struct {
        const char* label;
        bool reserved; // room made first, as the reader does
        std::vector<DWORD> ids;
        double probes, absentProbes; // the most slots looked at on average
        int longest;
    } cases[] = {
        {"from 1", false, IdRun(1, kCount), kGroupedProbes, kGroupedAbsent, 256},
        {"from 1, reserved", true, IdRun(1, kCount), kGroupedProbes, kGroupedAbsent, 256},
        {"from 1, backwards", false, backwards, kGroupedProbes, kGroupedAbsent, 256},
        {"from 1,000,001", false, IdRun(1'000'001, kCount), kGroupedProbes, kGroupedAbsent, 256},
        {"four blocks 2^24 apart", false,
         IdRun(3u << 24 | 1, kCount / 4, IdRun(2u << 24 | 1, kCount / 4, IdRun(1u << 24 | 1, kCount / 4, IdRun(1, kCount / 4)))),
         kGroupedProbes, kGroupedAbsent, 256},
        {"crafted against a fixed hash", false, crafted, kGroupedProbes, kGroupedAbsent, 256},
        {"every 8th", false, every8th, kLoneProbes, kLoneAbsent, 48},
        {"every 64th", false, every64th, kLoneProbes, kLoneAbsent, 48},
        {"random", true, random, kLoneProbes, kLoneAbsent, 48},
    };
    for (const uint64_t key : {1ull, 0x5EEDull, 0xFFFF'FFFF'FFFF'FFFFull}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.label << ", key " << key);
            CBulkGridMap grids(key);
            if (c.reserved)
                grids.Reserve(c.ids.size());
            for (size_t i = 0; i < c.ids.size(); ++i)
                grids.SetAt(c.ids[i], {c.ids[i], float(i), 0.5f, -float(i)});
            ASSERT_EQ(grids.GetCount(), int(c.ids.size()));

            // Every point is found, the one set under its id, in a few slots.
            double probes = 0.0;
            int longest = 0;
            for (size_t i = 0; i < c.ids.size(); ++i) {
                const TAG_BULKGRID* g = grids.Find(c.ids[i]);
                ASSERT_TRUE(g) << c.ids[i];
                ASSERT_EQ(g->id, c.ids[i]);
                ASSERT_EQ(g->x, float(i)) << c.ids[i];
                ASSERT_EQ(g->z, -float(i)) << c.ids[i];
                const int n = grids.ProbesFor(c.ids[i]);
                probes += n;
                longest = std::max(longest, n);
            }
            EXPECT_LE(probes / double(c.ids.size()), c.probes);
            EXPECT_LE(longest, c.longest);

            // Ids next to and far from the present ones (a weak hash confuses them) are absent,
            // and learnt to be so in a few slots too.
            const std::unordered_set<DWORD> present(c.ids.begin(), c.ids.end());
            double absentProbes = 0.0;
            int absent = 0;
            for (size_t i = 0; i < c.ids.size(); i += 7) {
                for (DWORD offset : {1u, 1u << 3, 1u << 16, 1u << 20, 1u << 24, 1u << 30, 0x80000000u}) {
                    const DWORD id = c.ids[i] + offset;
                    if (present.count(id))
                        continue;
                    TAG_BULKGRID out;
                    ASSERT_FALSE(grids.Lookup(id, out)) << id;
                    absentProbes += grids.ProbesFor(id);
                    ++absent;
                }
            }
            EXPECT_FALSE(grids.Contains(0));
            EXPECT_LE(absentProbes / absent, c.absentProbes);
        }
    }
}

TEST(BulkGridMapTest, EachMapDrawsItsOwnKey)
{
    // Maps made alike lay the same ids out differently: a file cannot be numbered against the
    // layout of the next read. The walk order does not depend on the key.
    std::vector<DWORD> ids = IdRun(1, 2000);
    CBulkGridMap a, b;
    for (DWORD id : ids) {
        a.SetAt(id, {id, 0, 0, 0});
        b.SetAt(id, {id, 0, 0, 0});
    }
    int differing = 0;
    for (DWORD id = 2001; id <= 6000; ++id) // absent: their slot counts show the layout
        differing += a.ProbesFor(id) != b.ProbesFor(id);
    EXPECT_GT(differing, 100);
    std::vector<DWORD> walkedA, walkedB;
    a.ForEach([&](DWORD id, const TAG_BULKGRID&) { walkedA.push_back(id); });
    b.ForEach([&](DWORD id, const TAG_BULKGRID&) { walkedB.push_back(id); });
    EXPECT_EQ(walkedA, walkedB);
}
