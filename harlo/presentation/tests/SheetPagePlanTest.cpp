// A design sheet's grid on printed pages, on grids made for each case: whole column groups while
// they fit, a group wider than a page continued with its row heads, body rows continued under the
// header, hidden columns kept with their group, pages down then over, no page without a value;
// and on random grids, every shown column on a strip and every value on a page.
#include "presentation/CHarloSheet.h"
#include "presentation/CSheetGrid.h"
#include "presentation/CSheetPagePlan.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <set>

namespace {

using Runs = std::vector<std::pair<int, int>>;
constexpr int kHeaderRows = 5;

/// A grid of `bodyRows` rows of 20 pixels under six header rows of 20, whose columns 1.. have
/// the widths given; a negative width marks a label column (a row head) of that width. Every
/// body cell of the other columns holds a value.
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
        for (int r = kHeaderRows + 1; w >= 0 && r <= kHeaderRows + bodyRows; ++r) {
            g.At(r, c).text = QStringLiteral("1.0");
            g.At(r, c).value = true;
        }
        ++c;
    }
    return g;
}

bool OnRuns(const Runs& runs, int column)
{
    for (const auto& [first, last] : runs)
        if (column >= first && column <= last)
            return true;
    return false;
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
        // Heads wider than a page leave no room for a value beside them: not repeated, the
        // group's columns go on over the pages, each as many as fit.
        {"heads wider than a page", MakeGrid({-200, -200, 100, 100}, 3), 300, {{{1, 1}}, {{2, 3}}, {{4, 4}}}},
        {"a group of heads alone", MakeGrid({-150, -150, -150}, 3), 320, {{{1, 2}}, {{3, 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pages = CSheetPagePlan::Plan(c.grid, kHeaderRows, c.pageWidth, 1000);
        EXPECT_EQ(CSheetPagePlan::Strips(c.grid, kHeaderRows, c.pageWidth), c.strips);
        // Pages go over the strips that hold values, in their order.
        std::vector<Runs> withValues;
        for (const Runs& strip : c.strips)
            if (CSheetPagePlan::HasValue(c.grid, {kHeaderRows + 1, c.grid.GetRowCount(), strip}))
                withValues.push_back(strip);
        if (withValues.empty())
            withValues.push_back(c.strips.front()); // the header is printed once
        EXPECT_EQ(Strips(pages), withValues);
        for (const auto& p : pages) {
            if (!CSheetPagePlan::HasValue(c.grid, p))
                continue; // a group of heads alone has no value to print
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
    // A sheet with no body rows still prints its header; without body rows there are no
    // heads: the columns simply go on.
    const auto header = CSheetPagePlan::Plan(MakeGrid({100}, 0), kHeaderRows, 250, 420);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_LT(header[0].lastRow, header[0].firstRow);
    EXPECT_EQ(CSheetPagePlan::Strips(MakeGrid({100, 100, 100}, 0), kHeaderRows, 250),
              (std::vector<Runs>{{{1, 2}}, {{3, 3}}}));
}

// A last page would hold a single row: the page before gives it one more, where both fit.
TEST(SheetPagePlanTest, NoPageHoldsALoneRowWhereThePageBeforeCanGiveOne)
{
    const auto rowsOf = [](const std::vector<CSheetPagePlan::Page>& pages) {
        Runs rows;
        for (const auto& p : pages)
            rows.emplace_back(p.firstRow, p.lastRow);
        return rows;
    };
    // 15 rows a page (pages 420 high under a header of 120).
    const struct {
        const char* name;
        int bodyRows;
        int pageHeight;
        Runs rows;
    } cases[] = {
        {"16 rows", 16, 420, {{6, 19}, {20, 21}}},
        {"31 rows", 31, 420, {{6, 20}, {21, 34}, {35, 36}}},
        {"17 rows stay as they fill", 17, 420, {{6, 20}, {21, 22}}},
        {"one row a page: nothing to give", 3, 140, {{6, 6}, {7, 7}, {8, 8}}},
        {"two rows a page: the page before keeps two", 3, 160, {{6, 7}, {8, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(CSheetPagePlan::Plan(MakeGrid({-100, 100}, c.bodyRows), kHeaderRows, 250, c.pageHeight)),
                  c.rows);
    }
}

// A block whose values end just past a page's end would leave its last row of values alone on a
// page of its own: the page before gives it company, and its page ends with its values.
TEST(SheetPagePlanTest, NoStripEndsOnAPageOfOneRowOfValues)
{
    // 15 rows a page; the first block's values end one row (or two) into its second page.
    const struct {
        const char* name;
        int lastValueRow;
        Runs firstStrip;
    } cases[] = {
        {"one row past", 21, {{6, 19}, {20, 21}}},
        // The rows under its values show nothing of the block: they are not printed.
        {"two rows past: they keep their page", 22, {{6, 20}, {21, 22}}},
        {"within the first page", 20, {{6, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSheetGrid grid = MakeGrid({-100, 100, -100, 100}, 40);
        for (int r = c.lastValueRow + 1; r <= kHeaderRows + 40; ++r)
            grid.At(r, 2).text.clear();
        Runs first, second;
        for (const auto& p : CSheetPagePlan::Plan(grid, kHeaderRows, 250, 420))
            (p.columns.front().first == 1 ? first : second).emplace_back(p.firstRow, p.lastRow);
        EXPECT_EQ(first, c.firstStrip);
        EXPECT_EQ(second, (Runs{{6, 20}, {21, 35}, {36, 45}})) << "the other block keeps its pages";
    }
}

// Rows whose cells in a strip's columns hold no value are printed on no page: a block of a few
// rows beside a long one gets one page, not one per page of the long block.
TEST(SheetPagePlanTest, NoPageIsPrintedWithoutAValue)
{
    CSheetGrid grid = MakeGrid({-100, 100, -100, 100}, 40);
    for (int r = kHeaderRows + 6; r <= kHeaderRows + 40; ++r)
        grid.At(r, 2).text.clear();
    const auto pages = CSheetPagePlan::Plan(grid, kHeaderRows, 250, 420);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].columns, (Runs{{1, 2}}));
    EXPECT_EQ(std::make_pair(pages[0].firstRow, pages[0].lastRow), std::make_pair(6, 10));
    for (const auto& p : pages)
        EXPECT_TRUE(CSheetPagePlan::HasValue(grid, p));
    // A sheet without any value prints its header over its first rows, once.
    const auto empty = CSheetPagePlan::Plan(MakeGrid({-100, -100}, 40), kHeaderRows, 250, 420);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].firstRow, kHeaderRows + 1);
}

// A block's last row placed under a longer block's rows (as the acoustic sheet places a block's
// source absorption) follows the block's other rows on its strip's page, not alone on a page
// after rows that show nothing of it.
TEST(SheetPagePlanTest, ARowFarBelowItsBlockFollowsItsOtherRows)
{
    // 40 rows of values in the second block; the first shows rows 6..10 and 45; 15 rows a page.
    CSheetGrid grid = MakeGrid({-100, 100, -100, 100}, 40);
    for (int r = kHeaderRows + 6; r < kHeaderRows + 40; ++r)
        grid.At(r, 2).text.clear();
    grid.At(kHeaderRows + 39, 2).bottomBorder = true; // the line over the far row
    std::vector<CSheetPagePlan::Page> first;
    for (const auto& p : CSheetPagePlan::Plan(grid, kHeaderRows, 250, 420))
        if (p.columns.front().first == 1)
            first.push_back(p);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(CSheetPagePlan::RowsOf(first[0]), (std::vector<int>{6, 7, 8, 9, 10, 44, 45}));
    // A plain range stands for all its rows.
    EXPECT_EQ(CSheetPagePlan::RowsOf({7, 9, {{1, 2}}}), (std::vector<int>{7, 8, 9}));
}

// Random grids (seeded): label and value columns of every width (hidden ones too), pages of every
// width. Every shown column is on a strip, a strip is no wider than its page unless it holds one
// shown column wider than the page, every value is printed, and every printed page holds a value.
TEST(SheetPagePlanTest, RandomGridsPutEveryShownColumnAndEveryValueOnAPage)
{
    std::mt19937 random(20261216u);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int lost = 0;
    for (int n = 0; n < 200000 && lost < 5; ++n) {
        const int columns = pick(1, 12);
        const int bodyRows = pick(0, 8);
        const int pageWidth = pick(40, 700);
        CSheetGrid g;
        g.Reset(kHeaderRows + bodyRows, columns);
        g.SetColumnWidth(0, 0);
        int values = 0;
        for (int c = 1; c <= columns; ++c) {
            g.SetColumnWidth(c, pick(0, 5) == 0 ? 0 : pick(10, 400));
            const bool head = pick(0, 2) == 0;
            if (head && bodyRows > 0)
                g.SetBackground(kHeaderRows + 1, c, kHeaderRows + bodyRows, c, CHarloSheet::kLabelColour);
            for (int r = kHeaderRows + 1; !head && r <= kHeaderRows + bodyRows; ++r)
                if (pick(0, 2) == 0) {
                    g.At(r, c).text = QStringLiteral("1.0");
                    g.At(r, c).value = true;
                    values += g.GetColumnWidth(c) > 0 ? 1 : 0;
                }
        }
        const auto strips = CSheetPagePlan::Strips(g, kHeaderRows, pageWidth);
        for (int c = 1; c <= columns; ++c) {
            bool found = false;
            for (const Runs& s : strips)
                found = found || OnRuns(s, c);
            if (g.GetColumnWidth(c) > 0 && !found) {
                ++lost;
                ADD_FAILURE() << "grid " << n << ": column " << c << " is on no strip";
            }
        }
        for (const Runs& s : strips) {
            int width = 0, shown = 0;
            for (const auto& [first, last] : s) {
                width += CSheetPagePlan::RunWidth(g, first, last);
                for (int c = first; c <= last; ++c)
                    shown += g.GetColumnWidth(c) > 0 ? 1 : 0;
            }
            EXPECT_TRUE(width <= pageWidth || shown == 1) << "grid " << n << ": a strip of " << width;
        }
        const auto pages = CSheetPagePlan::Plan(g, kHeaderRows, pageWidth, pick(150, 400));
        ASSERT_FALSE(pages.empty()) << "grid " << n;
        std::set<std::pair<int, int>> printed;
        for (const auto& p : pages) {
            EXPECT_TRUE(values == 0 || CSheetPagePlan::HasValue(g, p)) << "grid " << n << ": a page without a value";
            for (int r : CSheetPagePlan::RowsOf(p))
                for (int c = 1; c <= columns; ++c)
                    if (OnRuns(p.columns, c) && g.At(r, c).value && g.GetColumnWidth(c) > 0)
                        printed.insert({r, c});
        }
        if (int(printed.size()) != values) {
            ++lost;
            ADD_FAILURE() << "grid " << n << ": " << values - int(printed.size()) << " values on no page";
        }
    }
}
