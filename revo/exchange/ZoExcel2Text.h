// Turns the data sheets of a workbook (user coupling and damping loss factors, input powers) into
// the data text the model's data sets read: one text file per sheet, beside the workbook or in a
// folder the caller names, named after the workbook with the sheet number. Every cell used is checked; a sheet that is not a data sheet,
// a cell that should hold a number and does not, stop the conversion with a message that names
// the workbook, the sheet and the cell. A stopped conversion leaves earlier texts as they were.
#pragma once

#include "framework/CExcelWrapper.h"

#include <QStringList>

class CModelData;

class ZoExcel2Text : public CExcelWrapper {
public:
    /// The model marks the subsystem names (null: only names that carry a mark are kept).
    explicit ZoExcel2Text(CModelData* model, bool visible = true);
    ~ZoExcel2Text() override;

    /// Converts sheet `sheet` of the workbook, or every sheet when it is 0 or less; a number past
    /// the sheets converts nothing. The texts go into `textFolder` (empty: beside the workbook).
    /// Throws CDataSheetError (or CWorkbookError for a workbook that cannot be read) when it stops.
    void Convert(const QString& workbookPath, int sheet, const QString& textFolder = QString());
    /// Full paths of the texts the last conversion wrote, in order.
    const QStringList& GetWrittenFiles() const { return m_written; }

    /// The name with its wave mark: unchanged when it carries one, else "-F" for a structural and
    /// "-" for an acoustic subsystem of the model; empty when the model has no such subsystem.
    QString DecorateSubsystemName(const QString& name) const;
    /// "<folder>/<base name>_<sheet>.txt" of a workbook path; the workbook's folder when `folder`
    /// is empty.
    static QString TextFilePath(const QString& workbookPath, int sheet, const QString& folder = QString());

private:
    void ConvertSheet(int sheet);
    [[noreturn]] void Fail(const QString& text) const;
    /// The cell's text as a number's text; throws naming the cell when it is not a number.
    QString NumberCell(int row, int column, bool frequency = false) const;
    QString Where(int row, int column) const;

    CModelData* m_pModel = nullptr;
    QStringList m_written;
    QString m_workbookPath;
    QString m_textFolder;
};
