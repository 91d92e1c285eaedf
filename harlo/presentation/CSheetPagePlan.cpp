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

std::vector<int> CSheetPagePlan::RowsOf(const Page& page)
{
    if (!page.rows.empty())
        return page.rows;
    std::vector<int> rows;
    for (int r = page.firstRow; r <= page.lastRow; ++r)
        rows.push_back(r);
    return rows;
}

bool CSheetPagePlan::HasValue(const CSheetGrid& g, const Page& page)
{
    for (int r : RowsOf(page))
        for (const auto& [first, last] : page.columns)
            for (int c = first; c <= last; ++c) {
                const CSheetCell& cell = g.At(r, c);
                if (cell.value && !cell.text.isEmpty() && g.GetColumnWidth(c) > 0)
                    return true;
            }
    return false;
}

bool CSheetPagePlan::ShowsSomething(const CSheetGrid& g, int row, const Strip& strip)
{
    for (const auto& [first, last] : strip) {
        bool firstShown = true;
        for (int c = first; c <= last; ++c) {
            if (g.GetColumnWidth(c) <= 0)
                continue;
            // The first shown column of a run draws the text of a cell spanning it from the left.
            int owner = c;
            if (firstShown)
                while (owner > 0 && g.At(row, owner).covered)
                    --owner;
            firstShown = false;
            const CSheetCell& cell = g.At(row, owner);
            if (cell.bottomBorder || (!cell.covered && !cell.text.isEmpty()))
                return true;
        }
    }
    return false;
}

void CSheetPagePlan::KeepLastRowCompany(const CSheetGrid& g, Page& before, Page& last, int bodyHeight)
{
    const auto hasValue = [&](int row) { return HasValue(g, Page{row, row, last.columns}); };
    int values = 0, height = 0;
    for (int r : last.rows) {
        values += hasValue(r) ? 1 : 0;
        height += g.GetRowHeight(r);
    }
    if (values != 1)
        return;
    std::vector<int> give;
    size_t keep = before.rows.size();
    while (values < 2 && keep > 2 && height + g.GetRowHeight(before.rows[keep - 1]) <= bodyHeight) {
        const int row = before.rows[--keep];
        height += g.GetRowHeight(row);
        values += hasValue(row) ? 1 : 0;
        give.insert(give.begin(), row);
    }
    Page kept{before.firstRow, before.lastRow, before.columns,
              std::vector<int>(before.rows.begin(), before.rows.begin() + std::ptrdiff_t(keep))};
    if (values < 2 || !HasValue(g, kept))
        return;
    before.rows = std::move(kept.rows);
    before.lastRow = before.rows.back();
    last.rows.insert(last.rows.begin(), give.begin(), give.end());
    last.firstRow = last.rows.front();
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
    // Rows one under the other on as few pages as they fill, a row taller than a page on its own.
    const auto paginate = [&](const std::vector<int>& rows, const Strip& strip) {
        std::vector<Page> runs;
        int used = 0;
        for (int r : rows) {
            const int h = g.GetRowHeight(r);
            if (runs.empty() || used + h > bodyHeight) {
                runs.push_back({r, r, strip, {}});
                used = 0;
            }
            runs.back().rows.push_back(r);
            runs.back().lastRow = r;
            used += h;
        }
        return runs;
    };

    // Down, then over: a group's rows are read to their end before the next columns. A page
    // whose rows hold no value of its columns would print headers over empty cells: it is left
    // out, unless the sheet has no value at all (its header is still printed).
    std::vector<Page> pages;
    for (const auto& strip : strips) {
        std::vector<int> rows;
        for (int r = firstBody; r <= g.GetRowCount(); ++r)
            if (ShowsSomething(g, r, strip))
                rows.push_back(r);
        std::vector<Page> runs = paginate(rows, strip);
        if (runs.size() >= 2)
            KeepLastRowCompany(g, runs[runs.size() - 2], runs.back(), bodyHeight);
        for (Page& page : runs)
            if (HasValue(g, page))
                pages.push_back(std::move(page));
    }
    if (pages.empty() && !strips.empty()) {
        std::vector<int> all;
        for (int r = firstBody; r <= g.GetRowCount(); ++r)
            all.push_back(r);
        std::vector<Page> runs = paginate(all, strips.front());
        pages.push_back(runs.empty() ? Page{firstBody, firstBody - 1, strips.front(), {}} : runs.front());
    }
    return pages;
}
