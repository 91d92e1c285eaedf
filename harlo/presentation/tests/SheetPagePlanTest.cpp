// A design sheet's grid on printed pages, on grids made for each case: whole column groups while
// they fit, a group wider than a page continued with its row heads, body rows continued under the
// header, hidden columns kept with their group, pages down then over.
#include "presentation/CHarloSheet.h"
#include "presentation/CSheetGrid.h"
#include "presentation/CSheetPagePlan.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Runs = std::vector<std::pair<int, int>>;
constexpr int kHeaderRows = 5;

/// A grid of `bodyRows` rows of 20 pixels under six header rows of 20, whose columns 1.. have
/// the widths given; a negative width marks a label column (a row head) of that width.
CSheetGrid MakeGrid(std::initializer_list<int> widths, int bodyRows)
{
    CSheetGrid g;
    g.Reset(kHeaderRows + bodyRows, int(widths.size()));
    g.SetColumnWidth(0, 0);
    int c = 1;
    for (int w : widths) {
        g.SetColumnWidth(c, w < 0 ? -w : w);
        if (w < 0 && bodyRows > 0)
            g.SetBackground(kHeaderRows + 1, c, kHeaderRows + bodyRows, c, CHarloSheet::kLabelColour);
        ++c;
    }
    return g;
}

std::vector<Runs> Strips(const std::vector<CSheetPagePlan::Page>& pages)
{
    std::vector<Runs> out;
    for (const auto& p : pages)
        out.push_back(p.columns);
    return out;
}

} // namespace

TEST(SheetPagePlanTest, ColumnGroupsFillPagesAndAWideGroupRepeatsItsRowHeads)
{
    const struct {
        const char* what;
        CSheetGrid grid;
        int pageWidth;
        std::vector<Runs> strips;
    } cases[] = {
        {"all on one page", MakeGrid({-100, 100, 100, -100, 100}, 3), 500, {{{1, 5}}}},
        // Three groups of 300: two fit 700, the third starts a page.
        {"whole groups", MakeGrid({-100, 100, 100, -100, 100, 100, -100, 100, 100}, 3), 700,
         {{{1, 6}}, {{7, 9}}}},
        // Heads 100 and values of 100 on pages of 450: three values a page, the head on each.
        {"a group wider than a page", MakeGrid({-100, 100, 100, 100, 100, 100, 100, 100}, 3), 450,
         {{{1, 4}}, {{1, 1}, {5, 7}}, {{1, 1}, {8, 8}}}},
        // Two head columns lead the group, and a following group joins its last page.
        {"two heads, then a small group", MakeGrid({-30, -120, 100, 100, 100, -50, 100}, 3), 400,
         {{{1, 4}}, {{1, 2}, {5, 7}}}},
        // A hidden column stays with its left neighbour and starts no group.
        {"hidden columns", MakeGrid({-100, 100, 0, 0, -100, 100}, 3), 250, {{{1, 4}}, {{5, 6}}}},
        // Without body rows there are no heads: the columns simply go on.
        {"no body", MakeGrid({100, 100, 100}, 0), 250, {{{1, 2}}, {{3, 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pages = CSheetPagePlan::Plan(c.grid, kHeaderRows, c.pageWidth, 1000);
        EXPECT_EQ(Strips(pages), c.strips);
        for (const auto& p : pages) {
            int width = 0;
            for (const auto& [first, last] : p.columns)
                width += CSheetPagePlan::RunWidth(c.grid, first, last);
            EXPECT_LE(width, c.pageWidth);
        }
    }
}

TEST(SheetPagePlanTest, BodyRowsGoOnUnderTheHeaderDownThenOver)
{
    // 40 body rows of 20 under a header of 120 on pages 420 high: 15 rows a page.
    const CSheetGrid grid = MakeGrid({-100, 100, -100, 100}, 40);
    const auto pages = CSheetPagePlan::Plan(grid, kHeaderRows, 250, 420);
    ASSERT_EQ(pages.size(), 6u);
    const std::pair<int, int> rows[] = {{6, 20}, {21, 35}, {36, 45}};
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_pair(pages[i].firstRow, pages[i].lastRow), rows[i % 3]);
        EXPECT_EQ(pages[i].columns, (Runs{i < 3 ? std::make_pair(1, 2) : std::make_pair(3, 4)}));
    }
    // A sheet with no body rows still prints its header.
    const auto header = CSheetPagePlan::Plan(MakeGrid({100}, 0), kHeaderRows, 250, 420);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_LT(header[0].lastRow, header[0].firstRow);
}
