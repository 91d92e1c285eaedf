// The design program's workbooks of ETL results: the level-table workbook (one sheet per SYSTEM
// row of a summary, blocks of band tables for the output levels L0, L1a, L1b, L2 and L3) and the
// SYSTEM ETL workbook of the post-processing dialog. One COutput lives for one command; the
// workbook is written to the file the user chose and saved after every sheet, or, where that
// file exists already, saved over it once all sheets are written. The L6 results
// report is made from the L6 result windows, so the L6 bar's report writer (CL6ReportOutput,
// beside those windows) writes it.
#pragma once

#include "framework/CExcelWrapper.h"

#include <QList>
#include <QString>

#include <stdexcept>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CWorkbook;
class CZoFunc;
class IOutputSummary;

/// A workbook output that cannot run in this program (what it needs is not installed); its text
/// says what is missing.
class COutputNotAvailable : public std::runtime_error {
public:
    explicit COutputNotAvailable(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class COutput {
public:
    /// Title of the save-file dialog.
    static inline const QString kFileTitle = QStringLiteral("Output Excel File");
    /// The files written (string 2134 with the format this program writes).
    static inline const QString kFileFilter = QStringLiteral("Excel File(*.xlsx);;All Files(*.*)");
    static inline const QString kExporting = QStringLiteral("Exporting to Excel...");
    static inline const QString kStartFailed = QStringLiteral("Failed to start Excel.");
    static inline const QString kSystemEtlsNotAvailable = QStringLiteral(
        "The Excel output of SYSTEM ETLs cannot run: no design-sheet table is installed in this program.");
    static inline const QString kSystemTitle = QStringLiteral("%1 SYSTEM");
    /// Rows a level block takes when its tables are short enough.
    static constexpr int kBlockRows = 26;

    COutput();
    /// Lets the workbook go and closes the progress window.
    virtual ~COutput();

    /// The SYSTEM ETL workbook of the rows chosen for output: one sheet per SYSTEM with its design
    /// sheet once per registered average-frequency range. False when the file dialog, the
    /// progress window or a design sheet stopped it (sheets written so far stay saved in a new
    /// file; a file that was there stays as it was); the
    /// project's band range is as before in every case. Without a design-sheet source it throws
    /// COutputNotAvailable before asking for a file.
    bool ExportSystemEtls(const QList<int>& models, IOutputSummary& summary);

    /// A sheet name made from a SYSTEM name: characters no sheet name may hold become "_", it is
    /// cut to the longest name allowed, and a name the workbook already has gets " (2)", " (3)"...
    static QString MakeSheetName(const QString& system, const CWorkbook* book);
    /// The rows and columns of a pasted design sheet, formatted as the sheet's variant (kind and
    /// model count) wants: header fills, outline, group and section lines.
    void FormatDesignSheet(int firstRow, int lastRow);
    /// Last column of a design sheet of `n` models.
    static int DesignSheetLastColumn(bool structural, int n);
    /// The level-table workbook of every summary row, written to its file only when whole. False
    /// when the file dialog or the progress window was cancelled (a file that was there stays as
    /// it was, else none is made); workbook errors
    /// (a SYSTEM name no sheet may have, a file that cannot be written) throw CWorkbookError.
    bool ExportLevelTables(IOutputSummary& summary);

    /// The file written by the last export.
    QString GetWorkbookPath() const { return m_excel.GetWorkbookPath(); }

    /// Why the last export returned false, so that the user's own cancel is not called a failure.
    enum class Stop { None, FileNotChosen, Cancelled, Failed };
    Stop GetStop() const { return m_stop; }

private:
    /// Asks for the file and makes a new workbook for it; false on cancel. A file name the
    /// workbook cannot have, or a folder that takes no file, throws CWorkbookError.
    bool PrepareWorkbook();
    /// The finished workbook to its file; a failure throws CWorkbookError saying that the file
    /// there is unchanged, or that none was written.
    void SaveFinished();
    /// What a failed or cancelled export left of the chosen file.
    QString Unwritten() const;
    void WriteLevelSheet(const QString& system, int row);
    /// False when a design sheet could not be made. The first SYSTEM takes the new workbook's
    /// empty sheet, the others follow it in the summary's order.
    bool WriteSystemSheet(const QString& system, int written);
    /// Each returns the rows its block took (0 when not written).
    int WriteL0Tables(int row);
    int WriteL1aTables(int row, const QString& system);
    int WriteL1bTables(int row, const QString& system);
    int WriteL2L3Tables(int row, const QString& system, int level);
    /// Models of the project, in order, whose output-level flag `flag` is set.
    QList<int> FlaggedModels(int flag) const;
    /// The SYSTEM of a model for the common name: the mapped name, else the name itself, else
    /// the side-averaged SYSTEM of that name.
    CHarloSystem* FindSystem(int model, const QString& system) const;
    /// One band table at (row, column); `funcs` holds one function (or null) per model. Returns
    /// the rows it took.
    int WriteBandTable(int row, int column, const QString& title, const QString& second, bool hasSecond,
                       const QList<int>& models, const QList<CZoFunc*>& funcs);
    /// Rows a block of tables of these models takes.
    int BlockRows(int tableRows) const;

    CExcelWrapper m_excel;
    CHarloProject* m_pProject = nullptr;
    int m_nKind = 0;
    QList<int> m_models;
    QString m_target;       ///< the workbook's file, written when all is written
    bool m_replaces = false; ///< whether a file was there
    Stop m_stop = Stop::None;
};
