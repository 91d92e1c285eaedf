// How a design sheet's grid goes onto printed pages at the size the window shows it: the columns
// come in groups led by their row heads (the label columns), a page takes whole groups while they
// fit, a group wider than a page goes on over further pages with its row heads again at their
// left (when they leave room for a value column; otherwise its columns simply go on), and body
// rows that do not fit a page go on below the header rows, which every page repeats. A strip of
// columns prints only the rows that show something in its columns, so that a block's row placed
// far below its others (under a longer block's rows) follows them rather than standing alone on
// a page. A page whose rows hold no value of its columns is not printed, and no strip ends on a
// page holding a single row of values. Widget-free, so that the plan is tested
// on grids made for it; the sheet window paints the pages.
#pragma once

#include <utility>
#include <vector>

class CSheetGrid;

class CSheetPagePlan {
public:
    /// One page: the body rows under the header rows, and the runs of columns drawn side by side
    /// from its left edge (first and last column of each run). `rows` are the body rows printed,
    /// one under the other, from firstRow to lastRow; empty means every row of that range.
    struct Page {
        int firstRow;
        int lastRow;
        std::vector<std::pair<int, int>> columns;
        std::vector<int> rows = {};
    };
    /// The runs of columns of one page width (first and last column of each run).
    using Strip = std::vector<std::pair<int, int>>;

    /// The pages, down then over, of `grid` (header rows 0..`headerRows`) on pages of that size in
    /// the grid's pixels.
    static std::vector<Page> Plan(const CSheetGrid& grid, int headerRows, int pageWidth, int pageHeight);
    /// The column strips, left to right: every shown column is on one of them (a row head
    /// repeated on several).
    static std::vector<Strip> Strips(const CSheetGrid& grid, int headerRows, int pageWidth);
    /// Whether the page's body rows hold a value cell with text in its columns.
    static bool HasValue(const CSheetGrid& grid, const Page& page);
    /// The page's body rows, in print order.
    static std::vector<int> RowsOf(const Page& page);
    /// The width of columns first..last.
    static int RunWidth(const CSheetGrid& grid, int first, int last);

private:
    /// Whether the row shows text (its own or a spanning cell's from the left) or a line under a
    /// cell in the strip's shown columns.
    static bool ShowsSomething(const CSheetGrid& grid, int row, const Strip& strip);
    /// A strip's last page holding a single row of values: the page before gives it its last rows
    /// while both fit and that page keeps two rows and a value, so that no row of values is alone.
    static void KeepLastRowCompany(const CSheetGrid& grid, Page& before, Page& last, int bodyHeight);
};
