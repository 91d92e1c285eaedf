// A workbook held in memory: its worksheets in order and the file it came from or was last saved
// to. Saving writes the whole workbook to a new .xlsx that replaces the old file only when
// complete; opening reads a .xlsx, or an old .xls, back into the same model.
#pragma once

#include "workbook/CWorksheet.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

/// A workbook operation that cannot be done (a refused sheet name, an unreadable file); the
/// message says why in words a user understands.
class CWorkbookError : public std::runtime_error {
public:
    explicit CWorkbookError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& GetMessage() const { return m_message; }

private:
    QString m_message;
};

class CWorkbook {
public:
    /// The limits the file format sets on sheet names.
    static constexpr int kMaxSheetNameLength = 31;
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    /// A new workbook holding one empty sheet "Sheet1".
    static std::unique_ptr<CWorkbook> CreateNew();
    /// Reads a .xlsx or an old .xls file (told apart by their contents); throws CWorkbookError
    /// when it cannot.
    static std::unique_ptr<CWorkbook> Open(const QString& path);

    int GetSheetCount() const { return int(m_sheets.size()); }
    /// The sheet at a 1-based index, null outside.
    CWorksheet* GetSheet(int index) const;
    /// 1-based index of the first sheet of exactly that name, -1 when none.
    int FindSheet(const QString& name) const;
    /// Inserts a sheet after the sheet at `after` (0 puts it first); throws on a refused name
    /// or an index outside 0..count. Returns the new sheet's index.
    int InsertSheet(const QString& name, int after);
    /// Throws on a refused name or an index outside the sheets.
    void RenameSheet(int index, const QString& name);
    /// Empty when the name may be used for the sheet at `index` (0: a new sheet), else why not.
    QString CheckSheetName(const QString& name, int index) const;

    const QString& GetPath() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }
    /// Writes the workbook to `path` (atomically) and remembers the path; throws on failure.
    void Save(const QString& path);

    void AppendSheet(std::unique_ptr<CWorksheet> sheet) { m_sheets.push_back(std::move(sheet)); }

private:
    std::vector<std::unique_ptr<CWorksheet>> m_sheets;
    QString m_path;
};
