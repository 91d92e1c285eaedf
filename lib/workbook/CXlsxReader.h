// Reads a .xlsx file (a zip of XML parts) into an in-memory workbook: sheet names and order, cell
// texts (numbers as their shortest text), fills, bold, font sizes, borders and the line charts
// with their places and tables. Everything read is checked; a damaged file gives an error.
#pragma once

#include <QString>

#include <memory>

class CWorkbook;

class CXlsxReader {
public:
    /// Null with the reason in `error` when the file cannot be read.
    static std::unique_ptr<CWorkbook> Read(const QString& path, QString* error);
    /// (row, column) of a reference such as "AB12"; false when it is not one.
    static bool ParseCellReference(const QString& reference, int& row, int& column);
};
