// The cells of a design sheet as a grid of texts and styles, without any widget: the sheet's
// logic fills it, the sheet window draws it (on screen, to a printer, into an image) and the
// copy command turns it into text. Row 0 and column 0 are the hidden headers; the counts are
// the last row and column indexes, as the sheet's builders count them.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CZoFunc;

struct CSheetCell {
    static constexpr uint32_t kNoColour = 0xFFFFFFFFu;

    QString text;
    /// Value style (white, right-aligned) rather than the label style (left-aligned).
    bool value = false;
    /// A value cell that opens a graph when clicked.
    bool enabled = false;
    /// The function shown: valid until the next fill (the tree may change between fills).
    CZoFunc* func = nullptr;
    uint32_t background = kNoColour; ///< 0xRRGGBB
    bool bottomBorder = false;       ///< a solid line under the cell
    bool noLeftLine = false;         ///< no grid line left of the cell
    bool noRightLine = false;        ///< no grid line right of the cell
    int coverTo = -1;                ///< the last column this cell spans, -1 when it spans none
    bool covered = false;            ///< spanned by a cell to its left
};

class CSheetGrid {
public:
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 20;

    /// Rows 0..rows and columns 0..columns, all cells empty in the label style.
    void Reset(int rows, int columns);
    int GetRowCount() const { return int(m_cells.size()) - 1; }
    int GetColCount() const { return m_nCols; }
    /// Drops or adds body rows so that `rows` is the last row.
    void SetRowCount(int rows);
    /// Grows to `rows` when it has fewer.
    void EnsureRows(int rows);

    bool IsValid(int row, int column) const;
    /// The cell; out-of-range reads give an empty cell and writes are dropped.
    CSheetCell& At(int row, int column);
    const CSheetCell& At(int row, int column) const;

    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;

    /// Cell (row, first) spans the columns up to `last`.
    void Cover(int row, int first, int last);
    void SetBackground(int row1, int col1, int row2, int col2, uint32_t rgb);
    void SetBottomBorder(int row, int col1, int col2, bool on = true);

    /// The copy text: every cell of rows 1.. and columns 1.. followed by a tab, a line feed
    /// after each row.
    QString CopyText() const;

private:
    std::vector<std::vector<CSheetCell>> m_cells;
    std::vector<int> m_widths;
    std::vector<int> m_heights;
    int m_nCols = 0;
    CSheetCell m_dummy;
};
