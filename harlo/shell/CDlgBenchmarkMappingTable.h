// The rules of the name-mapping table without its widgets: one category of names (input powers,
// parts, leaks, target cavities) in a table of one row per list position and one column per
// model; typing common names, moving a block of a model's names by cut and paste, the table as
// tab-separated text to and from the clipboard, and rebuilding a category. A category is stored
// into the models when the user leaves it and on OK.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloProject;

class CDlgBenchmarkMappingTable {
public:
    /// One cell: its text and whether it is drawn grey (a part left out of a calculation).
    struct Cell {
        QString text;
        bool grey = false;
    };

    explicit CDlgBenchmarkMappingTable(CHarloProject* project);

    static QStringList Categories();
    /// "No.", "Common Name", "Target Model Name", then the names of models 2 .. n-1.
    QStringList Headers() const;
    int GetColumnCount() const;
    int GetCategory() const { return m_nCategory; }
    /// Stores the category being left, then shows `category` (0 .. 3).
    void SelectCategory(int category);

    /// Data rows (the grid's rows from 1); column 0 holds the row's position number.
    int GetRowCount() const { return int(m_rows.size()); }
    const Cell& GetCell(int row, int column) const;
    /// Typing: only the common-name column (1) is editable.
    bool SetCommonName(int row, const QString& text);

    /// Cut of `rows` (data rows, ascending) of model column `column`; false when ignored.
    bool Cut(int column, const std::vector<int>& rows);
    bool IsCutPending() const { return m_nCutColumn != 0; }
    /// Paste of the pending cut from data row `row` on; false when ignored.
    bool Paste(int row);

    /// The table, header included, as tab-separated lines ("Copy Table"); empty without a category.
    QString CopyText() const;
    /// "Paste Table" from clipboard text; false (with message 2183) when it names no column.
    bool PasteText(const QString& text);
    /// "Initialize Table": asks 2185, then rebuilds the category from the default model.
    bool Initialize();

    /// Stores the category shown into the models.
    void SaveTable();
    /// OK: stores and purges positions empty in every model.
    void Ok();

private:
    void FillTable(int kind);
    void FillPartTable();
    void SaveColumn(int column, int model, int kind);
    int ModelOfColumn(int column) const;
    /// The first ETL part record's part name for a display name, searched in lists 0 and 2.
    bool FindPart(int model, const QString& display, QString* part) const;
    bool IsExcluded(int model, const QString& part) const;
    int NewRowNumber() const;

    CHarloProject* m_pProject;
    int m_nCategory = -1;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<int> m_cutRows;   ///< the rows the pending cut emptied, in order
    std::vector<Cell> m_cut;
    int m_nCutColumn = 0;
};
