/*
 * Stores cells sparsely, keyed by row and then column; reading leaves the map alone, writing
 * creates the cell.
 */
#include "workbook/CWorksheet.h"

#include <algorithm>

const CWorkbookCell* CWorksheet::FindCell(int row, int column) const
{
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

QString CWorksheet::GetText(int row, int column) const
{
    const CWorkbookCell* cell = FindCell(row, column);
    return cell ? cell->text : QString();
}

void CWorksheet::SetText(int row, int column, const QString& text) { Cell(row, column).text = text; }

// Creates a missing cell, which then counts for the last row and column even if its text is empty.
CWorkbookCell& CWorksheet::Cell(int row, int column) { return m_cells[{row, column}]; }

int CWorksheet::GetLastRow() const { return m_cells.empty() ? 0 : m_cells.rbegin()->first.first; }

// Keys sort by row first, so each cell must be looked at.
int CWorksheet::GetLastColumn() const
{
    int last = 0;
    for (const auto& [key, cell] : m_cells)
        last = std::max(last, key.second);
    return last;
}
