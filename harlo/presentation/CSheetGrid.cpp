/*
 * Stores the cells, column widths and row heights of a sheet, with rows and columns counted from 1
 * and an extra index 0 kept in each direction. Positions outside the grid are tolerated
 * throughout: reads give an empty cell or size 0, and writes have no effect on the grid.
 */
#include "presentation/CSheetGrid.h"
#include <algorithm>

void CSheetGrid::Reset(int rows, int columns)
{
    m_nCols = std::max(columns, 0);
    m_cells.assign(size_t(std::max(rows, 0) + 1), std::vector<CSheetCell>(size_t(m_nCols + 1)));
    m_widths.assign(size_t(m_nCols + 1), kDefaultWidth);
    m_heights.assign(m_cells.size(), kDefaultHeight);
}

void CSheetGrid::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    // Existing rows keep their content and new ones start empty. Resizing can move the cells, so a
    // reference obtained from At must not be kept across it.
    m_cells.resize(size_t(rows + 1), std::vector<CSheetCell>(size_t(m_nCols + 1)));
    m_heights.resize(m_cells.size(), kDefaultHeight);
}

void CSheetGrid::EnsureRows(int rows)
{
    if (GetRowCount() < rows)
        SetRowCount(rows);
}

bool CSheetGrid::IsValid(int row, int column) const
{
    return row >= 0 && row <= GetRowCount() && column >= 0 && column <= m_nCols;
}

CSheetCell& CSheetGrid::At(int row, int column)
{
    if (!IsValid(row, column)) {
        // The spare cell is cleared on every use, so what one caller wrote outside the grid does
        // not reach the next.
        m_dummy = CSheetCell();
        return m_dummy;
    }
    return m_cells[size_t(row)][size_t(column)];
}

const CSheetCell& CSheetGrid::At(int row, int column) const
{
    static const CSheetCell empty;
    return IsValid(row, column) ? m_cells[size_t(row)][size_t(column)] : empty;
}

void CSheetGrid::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column <= m_nCols)
        m_widths[size_t(column)] = std::max(width, 0);
}

int CSheetGrid::GetColumnWidth(int column) const
{
    return column >= 0 && column <= m_nCols ? m_widths[size_t(column)] : 0;
}

void CSheetGrid::SetRowHeight(int row, int height)
{
    if (row >= 0 && row <= GetRowCount())
        m_heights[size_t(row)] = std::max(height, 0);
}

int CSheetGrid::GetRowHeight(int row) const
{
    return row >= 0 && row <= GetRowCount() ? m_heights[size_t(row)] : 0;
}

void CSheetGrid::Cover(int row, int first, int last)
{
    if (!IsValid(row, first) || last <= first)
        return;
    // The first cell records how far it extends and the rest are flagged as covered. Cover(5, 17,
    // 20) sets coverTo 20 on cell 17 and flags 18 to 20; the texts of flagged cells are left as
    // they are.
    last = std::min(last, m_nCols);
    At(row, first).coverTo = last;
    for (int c = first + 1; c <= last; ++c)
        At(row, c).covered = true;
}

void CSheetGrid::SetBackground(int row1, int col1, int row2, int col2, uint32_t rgb)
{
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (IsValid(r, c))
                At(r, c).background = rgb;
}

void CSheetGrid::SetBottomBorder(int row, int col1, int col2, bool on)
{
    for (int c = col1; c <= col2; ++c)
        if (IsValid(row, c))
            At(row, c).bottomBorder = on;
}

QString CSheetGrid::CopyText() const
{
    QString text;
    for (int r = 1; r <= GetRowCount(); ++r) {
        // Covered cells are written too, so every line has the same number of tabs and columns
        // stay aligned.
        for (int c = 1; c <= m_nCols; ++c) {
            text += At(r, c).text;
            text += QLatin1Char('\t');
        }
        text += QLatin1Char('\n');
    }
    return text;
}
