// The grid-point map against the library's id map it stands in for: the same points found, the
// same walk order (archives and exports follow it), replaced points kept in place, and ids of
// patterns that crowd a hash (runs, multiples of large powers of two, the highest ids); and, for
// the numberings of large models, every point found in a few slots looked at.
#include "zo3dgl/CBulkGridMap.h"
#include "zo3dgl/CZoIdMap.h"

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

TEST(BulkGridMapTest, LargeNumberingsAreFoundInFewProbes)
{
    // 400,000 points: past the size at which runs of 65,536 ids once landed on one another.
    constexpr DWORD kCount = 400'000;
    std::vector<DWORD> backwards = IdRun(1, kCount);
    std::reverse(backwards.begin(), backwards.end());
    std::vector<DWORD> strided, random;
    for (DWORD i = 1; i <= kCount; ++i)
        strided.push_back(i << 6);
    std::unordered_set<DWORD> drawn;
    std::mt19937 generator(83);
    std::uniform_int_distribution<DWORD> pick(1, 99'999'999); // all the small field holds
    while (random.size() < kCount) {
        if (const DWORD id = pick(generator); drawn.insert(id).second)
            random.push_back(id);
    }
    const struct {
        const char* label;
        bool reserved; // room made first, as the reader does
        std::vector<DWORD> ids;
    } cases[] = {
        {"from 1", false, IdRun(1, kCount)},
        {"from 1, reserved", true, IdRun(1, kCount)},
        {"from 1, backwards", false, backwards},
        {"from 1,000,001", false, IdRun(1'000'001, kCount)},
        {"four blocks 2^24 apart", false,
         IdRun(3u << 24 | 1, kCount / 4, IdRun(2u << 24 | 1, kCount / 4, IdRun(1u << 24 | 1, kCount / 4, IdRun(1, kCount / 4))))},
        {"every 64th", false, strided},
        {"random", true, random},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CBulkGridMap grids;
        if (c.reserved)
            grids.Reserve(c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
            grids.SetAt(c.ids[i], {c.ids[i], float(i), 0.5f, -float(i)});
        ASSERT_EQ(grids.GetCount(), int(c.ids.size()));

        // Every point is found, the one set under its id, in a few slots (an index at most half
        // full); runs that land on one another make thousands.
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
        EXPECT_LE(probes / double(c.ids.size()), 3.0);
        EXPECT_LE(longest, 64);

        // Ids next to and far from the present ones (a weak hash confuses them) are absent, and
        // learnt to be so in a few slots too.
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
        EXPECT_LE(absentProbes / absent, 16.0);
    }
}
