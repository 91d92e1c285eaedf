#include "presentation/CSheetPagePlan.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CSheetGrid.h"

#include <algorithm>

int CSheetPagePlan::RunWidth(const CSheetGrid& grid, int first, int last)
{
    int w = 0;
    for (int c = first; c <= last; ++c)
        w += grid.GetColumnWidth(c);
    return w;
}

std::vector<CSheetPagePlan::Strip> CSheetPagePlan::Strips(const CSheetGrid& g, int headerRows, int pageWidth)
{
    pageWidth = std::max(1, pageWidth);
    const int firstBody = headerRows + 1;

    // Row heads are the label columns, which the sheets colour down their body rows.
    struct Group {
        int first, lastHead, last;
    };
    const bool hasBody = g.GetRowCount() >= firstBody;
    const auto isHead = [&](int c) {
        return hasBody && g.At(firstBody, c).background == CHarloSheet::kLabelColour;
    };
    std::vector<Group> groups;
    for (int c = 1; c <= g.GetColCount(); ++c) {
        if (g.GetColumnWidth(c) <= 0 && !groups.empty()) {
            groups.back().last = c; // a hidden column goes with its neighbour on the left
            continue;
        }
        const bool head = isHead(c);
        if (groups.empty() || (head && groups.back().last > groups.back().lastHead))
            groups.push_back({c, head ? c : c - 1, c});
        else if (head && groups.back().lastHead == c - 1)
            groups.back().lastHead = groups.back().last = c;
        else
            groups.back().last = c;
    }

    std::vector<Strip> strips;
    Strip current;
    int used = 0;
    const auto add = [&](int first, int last) {
        if (!current.empty() && current.back().second + 1 == first)
            current.back().second = last;
        else
            current.emplace_back(first, last);
        used += RunWidth(g, first, last);
    };
    const auto flush = [&]() {
        if (!current.empty())
            strips.push_back(std::move(current));
        current.clear();
        used = 0;
    };
    // Columns first..last on as few pages as they fill, a column wider than a page on its own.
    const auto flow = [&](int first, int last) {
        for (int c = first; c <= last;) {
            int e = c;
            while (e < last && RunWidth(g, c, e + 1) <= pageWidth)
                ++e;
            flush();
            add(c, e);
            c = e + 1;
        }
    };
    for (const Group& grp : groups) {
        const int width = RunWidth(g, grp.first, grp.last);
        if (used + width <= pageWidth) {
            add(grp.first, grp.last);
            continue;
        }
        flush();
        if (width <= pageWidth) {
            add(grp.first, grp.last);
            continue;
        }
        const bool hasHeads = grp.lastHead >= grp.first;
        const int heads = hasHeads ? RunWidth(g, grp.first, grp.lastHead) : 0;
        int widest = 0;
        for (int c = grp.lastHead + 1; c <= grp.last; ++c)
            widest = std::max(widest, g.GetColumnWidth(c));
        // Heads that leave no room for the widest value column beside them (or a group of heads
        // alone) are not repeated: the group's columns simply go on over the pages.
        if (!hasHeads || grp.last == grp.lastHead || heads + widest > pageWidth) {
            flow(grp.first, grp.last);
            continue;
        }
        for (int c = grp.lastHead + 1; c <= grp.last;) {
            int e = c;
            while (e < grp.last && heads + RunWidth(g, c, e + 1) <= pageWidth)
                ++e;
            flush();
            add(grp.first, grp.lastHead);
            add(c, e);
            c = e + 1;
        }
    }
    flush();
    return strips;
}

bool CSheetPagePlan::HasValue(const CSheetGrid& g, const Page& page)
{
    for (int r = page.firstRow; r <= page.lastRow; ++r)
        for (const auto& [first, last] : page.columns)
            for (int c = first; c <= last; ++c) {
                const CSheetCell& cell = g.At(r, c);
                if (cell.value && !cell.text.isEmpty() && g.GetColumnWidth(c) > 0)
                    return true;
            }
    return false;
}

void CSheetPagePlan::KeepLastRowCompany(const CSheetGrid& g, Page& before, Page& last, int bodyHeight)
{
    if (before.lastRow + 1 != last.firstRow)
        return;
    const auto hasValue = [&](int row) { return HasValue(g, Page{row, row, last.columns}); };
    int lastValue = -1, values = 0;
    for (int r = last.firstRow; r <= last.lastRow; ++r)
        if (hasValue(r)) {
            lastValue = r;
            ++values;
        }
    if (values != 1)
        return;
    // The rows under the strip's last value hold nothing of its columns: its page ends there, and
    // takes rows from the end of the page before while that keeps two rows and a value.
    int first = last.firstRow;
    int height = 0;
    for (int r = first; r <= lastValue; ++r)
        height += g.GetRowHeight(r);
    while (values < 2 && first - 1 - before.firstRow >= 2 && height + g.GetRowHeight(first - 1) <= bodyHeight) {
        --first;
        height += g.GetRowHeight(first);
        values += hasValue(first) ? 1 : 0;
    }
    if (values < 2 || !HasValue(g, Page{before.firstRow, first - 1, before.columns}))
        return;
    before.lastRow = first - 1;
    last.firstRow = first;
    last.lastRow = lastValue;
}

std::vector<CSheetPagePlan::Page> CSheetPagePlan::Plan(const CSheetGrid& g, int headerRows, int pageWidth,
                                                       int pageHeight)
{
    const int firstBody = headerRows + 1;
    const std::vector<Strip> strips = Strips(g, headerRows, pageWidth);

    int headerHeight = 0;
    for (int r = 0; r <= headerRows; ++r)
        headerHeight += g.GetRowHeight(r);
    const int bodyHeight = std::max(1, pageHeight - headerHeight);
    std::vector<std::pair<int, int>> rowRuns;
    for (int r = firstBody; r <= g.GetRowCount();) {
        int e = r, h = g.GetRowHeight(r);
        while (e < g.GetRowCount() && h + g.GetRowHeight(e + 1) <= bodyHeight)
            h += g.GetRowHeight(++e);
        rowRuns.emplace_back(r, e);
        r = e + 1;
    }
    // A last page of one row reads as a forgotten row: the page before gives it one of its own
    // rows when both then fit and that page keeps two.
    if (rowRuns.size() >= 2) {
        auto& last = rowRuns.back();
        auto& before = rowRuns[rowRuns.size() - 2];
        if (last.first == last.second && before.second - before.first >= 2
            && g.GetRowHeight(before.second) + g.GetRowHeight(last.first) <= bodyHeight) {
            --before.second;
            --last.first;
        }
    }
    if (rowRuns.empty())
        rowRuns.emplace_back(firstBody, firstBody - 1);

    // Down, then over: a group's rows are read to their end before the next columns. A page
    // whose rows hold no value of its columns would print headers over empty cells: it is left
    // out, unless the sheet has no value at all (its header is still printed).
    std::vector<Page> pages;
    for (const auto& strip : strips) {
        const size_t begin = pages.size();
        for (const auto& [first, last] : rowRuns) {
            Page page{first, last, strip};
            if (HasValue(g, page))
                pages.push_back(std::move(page));
        }
        if (pages.size() - begin >= 2)
            KeepLastRowCompany(g, pages[pages.size() - 2], pages.back(), bodyHeight);
    }
    if (pages.empty() && !strips.empty())
        pages.push_back({rowRuns.front().first, rowRuns.front().second, strips.front()});
    return pages;
}
