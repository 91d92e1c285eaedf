// The workbook client of both programs. Excel is not driven here: the wrapper builds the workbook
// in memory, cell by cell and range by range, with Excel's own indexes (1-based rows and columns,
// colour indexes of the default palette, border indexes, line styles and weights), and writes it
// as a .xlsx file when saved. Starting and quitting end nothing: there is no process.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class CWorkbook;
class CWorksheet;

/// A rectangle of cells, corners ordered.
struct CExcelRange {
    int row1 = 0;
    int column1 = 0;
    int row2 = 0;
    int column2 = 0;
    QString reference; ///< "B3:D4", or "B3" for one cell
};

class CExcelWrapper {
public:
    // Excel's constants as the callers pass them.
    static constexpr int xlEdgeLeft = 7;
    static constexpr int xlEdgeTop = 8;
    static constexpr int xlEdgeBottom = 9;
    static constexpr int xlEdgeRight = 10;
    static constexpr int xlInsideVertical = 11;
    static constexpr int xlInsideHorizontal = 12;
    static constexpr int xlContinuous = 1;
    static constexpr int xlLineStyleNone = -4142;
    static constexpr int xlHairline = 1;
    static constexpr int xlThin = 2;
    static constexpr int xlMedium = -4138;
    static constexpr int xlThick = 4;
    static constexpr int xlColorIndexNone = -4142;
    static constexpr int xlWorkbookDefault = 51;

    CExcelWrapper();
    virtual ~CExcelWrapper();
    CExcelWrapper(const CExcelWrapper&) = delete;
    CExcelWrapper& operator=(const CExcelWrapper&) = delete;

    /// Makes the application available; always true (there is nothing to start).
    bool StartExcel(bool visible);
    /// False without application. A path reads that .xlsx (an unreadable file throws
    /// CWorkbookError); an empty path makes a new workbook with one sheet. Its first sheet
    /// becomes the current one.
    bool OpenWorkbook(const QString& path = QString());
    /// -1 without workbook.
    int GetSheetCount() const;
    /// 1-based index of the sheet of exactly that name; -1 for none, an empty name or no workbook.
    int FindSheet(const QString& name) const;
    /// False without a current sheet or for an index outside 1..count (the sheet stays).
    bool SelectSheet(int index);
    /// Adds a sheet after the sheet at `index` and makes it current. A refused name or index
    /// throws CWorkbookError, as does a call without workbook.
    void AddSheet(const QString& name, int index);
    /// False without workbook; a refused name or index throws. The current sheet stays.
    bool RenameSheet(const QString& name, int index);
    /// The current sheet's name; empty without one.
    QString GetSheetName() const;
    /// Makes the sheet at a 1-based index current; false without workbook or outside 1..count.
    bool ActivateSheet(int index);
    /// Makes the first sheet of exactly that name (case-sensitive) current; false for none.
    bool ActivateSheet(const QString& name);
    /// The text of a cell of any sheet, the current sheet staying; empty for a sheet, row or
    /// column outside the workbook or without one.
    QString GetSheetCellText(int sheet, int row, int column) const;

    /// False for a row or column below 1 or without a current sheet.
    bool SetCellText(int row, int column, const QString& text);
    /// Empty for a row or column below 1 or without a current sheet.
    QString GetCellText(int row, int column) const;
    /// The rectangle spanned by (row1, column1) and (row2, column2); the single cell (row1,
    /// column1) when row2 or column2 is below 1.
    static CExcelRange GetRange(int row1, int column1, int row2, int column2);

    // Range formats: false when a bound is below 1 or without a current sheet. Corners may come
    // in any order.
    /// A colour index of the default palette (1..56); xlColorIndexNone removes the fill.
    bool SetRangeColorIndex(int row1, int column1, int row2, int column2, int colorIndex);
    /// An Excel colour value (red + 256 green + 65536 blue).
    bool SetRangeColor(int row1, int column1, int row2, int column2, uint32_t color);
    bool SetRangeBold(int row1, int column1, int row2, int column2, bool bold);
    bool SetRangeFontSize(int row1, int column1, int row2, int column2, int size);
    /// One border of the range (xlEdgeLeft .. xlInsideHorizontal) with a line style and weight;
    /// the colour only when `colorIndex` is 0 or more.
    bool SetRangeBorder(int row1, int column1, int row2, int column2, int borderIndex, int lineStyle, int weight,
                        int colorIndex);

    /// Writes tab-separated lines of text from the cell on, one cell per field.
    bool PasteAt(int row, int column, const QString& text);
    /// A line chart on the current sheet at (row, column), drawing the table from (top, left)
    /// to (bottom, right): frequencies down its first column, one series per further column
    /// with its name in the top row. False without a current sheet or for a bound below 1.
    bool AddLineChart(const QString& title, int row, int column, int top, int left, int bottom, int right);

    /// Writes the workbook. An empty path saves it where it was opened or last saved (throws
    /// when it never was). The file is always Office Open XML: a path without extension gets
    /// ".xlsx", a path with another extension (an old ".xls") is refused with CWorkbookError.
    /// The format argument is kept for the callers' sake. Throws CWorkbookError when the file
    /// cannot be written; false without workbook.
    bool SaveWorkbook(const QString& path, int fileFormat = xlWorkbookDefault);
    /// The file SaveWorkbook writes for `path` (a bare name gets ".xlsx"); a name of another
    /// format, or none, throws CWorkbookError.
    static QString WorkbookFileName(const QString& path);
    /// The file the workbook was last opened from or saved to.
    QString GetWorkbookPath() const;
    /// False without workbook; saves first when asked (to `path` when given), then lets the
    /// workbook go.
    bool CloseWorkbook(bool save, const QString& path = QString());
    bool SetDisplayAlerts(bool on);
    bool SetScreenUpdating(bool on);
    /// False without application; unsaved changes are dropped.
    bool Quit();
    /// As Quit: there is no process to end.
    bool QuitAndTerminate();
    void ReleaseAll();

    /// "B3" for row 3, column 2; "AA7" for row 7, column 27 (columns up to 702, "ZZ").
    static QString CellReference(int row, int column);

    /// True when the path names a workbook (".xlsx" or ".xls", in any letter case).
    static bool IsExcelFile(const QString& path);

    /// The workbook being built, null without one.
    const CWorkbook* GetWorkbook() const { return m_pWorkbook.get(); }

private:
    CWorksheet* CurrentSheet() const;
    /// Applies `edit` to every cell of the range; false as the range operations say.
    template <class Edit>
    bool EditRange(int row1, int column1, int row2, int column2, Edit edit);

    bool m_bApplication = false;
    std::unique_ptr<CWorkbook> m_pWorkbook;
    int m_nSheet = 0; // 1-based index of the current sheet, 0 for none
};
