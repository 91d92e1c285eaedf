// The grid-point map against the library's id map it stands in for: the same points found, the
// same walk order (archives and exports follow it), replaced points kept in place, and ids of
// patterns that crowd a hash (runs, multiples of large powers of two, the highest ids).
#include "zo3dgl/CBulkGridMap.h"
#include "zo3dgl/CZoIdMap.h"

#include <gtest/gtest.h>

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
