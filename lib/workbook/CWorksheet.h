// One worksheet of an in-memory workbook: its name, its cells (text and format, 1-based rows and
// columns as users count them) and its line charts. Formats are whole per cell, so a file read
// back compares cell by cell with what was written.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

/// The line kinds a cell edge can carry in the saved file.
enum class EWorkbookLine { None, Hair, Thin, Medium, Thick, Dashed, Dotted, Double };

struct CWorkbookBorder {
    EWorkbookLine line = EWorkbookLine::None;
    std::optional<uint32_t> rgb; ///< 0xRRGGBB; none keeps the automatic colour
    bool operator==(const CWorkbookBorder&) const = default;
};

struct CWorkbookCellFormat {
    static constexpr double kDefaultFontSize = 11.0;
    enum Edge { Left, Top, Bottom, Right };

    std::optional<uint32_t> fill; ///< solid fill 0xRRGGBB
    bool bold = false;
    double fontSize = kDefaultFontSize;
    std::array<CWorkbookBorder, 4> borders;
    bool operator==(const CWorkbookCellFormat&) const = default;
    bool IsDefault() const { return *this == CWorkbookCellFormat(); }
};

struct CWorkbookCell {
    QString text; ///< what the cell shows; a text that reads fully as a number is saved as one
    CWorkbookCellFormat format;
};

/// A line chart: one series per column of a table whose first column holds the categories and
/// whose first row the series names.
struct CWorkbookChart {
    QString title;
    int row = 1; ///< top-left cell of the chart
    int column = 1;
    int top = 1; ///< the table: header row and category column included
    int left = 1;
    int bottom = 1;
    int right = 1;
    int widthColumns = 5; ///< size in default columns and rows
    int heightRows = 12;
};

class CWorksheet {
public:
    using CellMap = std::map<std::pair<int, int>, CWorkbookCell>; // (row, column)

    explicit CWorksheet(const QString& name) : m_name(name) {}

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    /// Null when the cell holds neither text nor format.
    const CWorkbookCell* FindCell(int row, int column) const;
    /// The cell's text, empty when absent.
    QString GetText(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    /// The cell, created with no text and the default format when absent.
    CWorkbookCell& Cell(int row, int column);
    const CellMap& GetCells() const { return m_cells; }
    /// Last used row and column (0 for an empty sheet).
    int GetLastRow() const;
    int GetLastColumn() const;

    std::vector<CWorkbookChart>& GetCharts() { return m_charts; }
    const std::vector<CWorkbookChart>& GetCharts() const { return m_charts; }

private:
    QString m_name;
    CellMap m_cells;
    std::vector<CWorkbookChart> m_charts;
};
