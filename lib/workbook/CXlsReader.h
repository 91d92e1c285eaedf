// Reads an old .xls workbook (BIFF5 or BIFF8 in a compound file) through freexl into the same
// in-memory workbook the .xlsx reader gives: sheet names and order, and cell texts (numbers as
// their shortest text; a number shown as a date as the library's date text, "2000-01-01").
// Formats and charts of the old format are not read, nor the single-sheet files of Excel 4 and
// older. The file is checked before the library sees it (CXlsFileCheck) and everything read is
// checked after; a damaged file gives an error and no workbook.
#pragma once

#include <QString>

#include <memory>

class CWorkbook;

class CXlsReader {
public:
    /// Null with the reason in `error` when the file cannot be read.
    static std::unique_ptr<CWorkbook> Read(const QString& path, QString* error);
    /// Whether the file is to be read as an old workbook: it starts as a compound file, or it
    /// is neither a compound file nor a zip and its name ends in ".xls" (any letter case).
    static bool IsXlsFile(const QString& path);
};
