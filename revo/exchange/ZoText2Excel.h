// Turns data text files (as the model's data sets write them) into a new workbook of data sheets,
// one sheet per file, which ZoExcel2Text reads back to the same values. A text that is not a
// data text, or whose numbers do not read, stops with a message naming the file and line; the
// workbook is written only when every file was converted.
#pragma once

#include "framework/CExcelWrapper.h"

#include <QStringList>

class CZoTextFile;

class ZoText2Excel : public CExcelWrapper {
public:
    ZoText2Excel();
    ~ZoText2Excel() override;

    /// Writes text file i (from 1) into sheet i of a new workbook and saves it at the path.
    /// Throws CDataSheetError (or CWorkbookError when the file cannot be written).
    bool Convert(const QString& workbookPath, const QStringList& textFiles);

    /// "#IP" for code 3, "#IE" for code 5, "#IPV" for every other code.
    static QString GetBlockLabel(int code);

private:
    void ConvertFile(int sheet, const QString& path);
    [[noreturn]] void Fail(const QString& text) const;
    /// Reads a line; false at the end of the file.
    bool ReadLine(QString& line);
    /// The fields of a value line after its names, each checked to be a number.
    QStringList ValueFields(const QString& line, int names);
    void WriteBandLabels(int row);

    CZoTextFile* m_pFile = nullptr;
    QString m_path;
    QStringList m_bandLabels;
};
