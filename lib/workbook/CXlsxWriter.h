// Writes an in-memory workbook as a .xlsx file with libxlsxwriter. The file is written beside
// its destination under a temporary name and renamed over it only when complete, so a failed
// save never leaves a half file over a good one.
#pragma once

#include <QString>

class CWorkbook;

class CXlsxWriter {
public:
    /// False with the reason in `error` when the file cannot be written.
    static bool Write(const CWorkbook& book, const QString& path, QString* error);
    /// Whether a cell text is saved as a number (it reads fully as a finite number).
    static bool ParseNumber(const QString& text, double& value);
};
