// The L6 results report of the part selected in the L6 results bar: a workbook with the sheet
// "Report" (the thickness map's models, the thickness-distribution, IL/Alpha and parts tables at
// their places, then the table of each flat-sample case side by side) and, when asked for, a
// slide presentation with the map images and each window's (and each case's) graph and table.
// Each window is opened, read and closed again. Both files go to the project's work folder,
// named after the part: "HLO_Output(<part>).xlsx" and ".pptx"; a file is replaced only when it
// was written whole.
#pragma once

#include "workbook/CPresentation.h"

#include <QString>

class CDlgShowL6Results;
class CWorksheet;

class CL6ReportOutput {
public:
    static inline const QString kAsk = QStringLiteral("Output report to PowerPoint file.\n(No: Output Excel file only)"); // 2205
    static inline const QString kDone = QStringLiteral("End of output to Report file.\n[%1]"); // 2207
    static inline const QString kWriteFailed = QStringLiteral("The file could not be written:\n%1");
    static inline const QString kMapFailed = QStringLiteral("Failed to Output of Thickness Distribution Map."); // 2208
    static inline const QString kGraphFailed = QStringLiteral("Failed to Output of Thickness Distribution Graph."); // 2209
    static inline const QString kIlAlphaFailed = QStringLiteral("Failed to Output of IL/Alpha Graph."); // 2210
    static inline const QString kPartsFailed = QStringLiteral("Failed to Output Layer/Material Sprc."); // 2211
    static inline const QString kFlatSampleFailed = QStringLiteral("Failed to Output Flat Sample."); // 2212
    /// The flat-sample tables start in this column, each case this many columns right of the last.
    static constexpr int kFlatSampleColumn = 46;
    static constexpr int kFlatSampleStride = 10;

    explicit CL6ReportOutput(CDlgShowL6Results& bar);

    /// Asks whether slides are wanted too (Cancel: nothing is written, true), writes the files
    /// and tells where; false when a step failed (its message shown) or a file could not be written.
    bool OutputReport();
    /// The files of the last report (empty until written).
    const QString& GetWorkbookPath() const { return m_workbookPath; }
    const QString& GetPresentationPath() const { return m_presentationPath; }
    const CPresentation& GetPresentation() const { return m_slides; }

    /// "HLO_Output(<part>)<ext>" in `folder`, the part made a safe file name.
    static QString ReportPath(const QString& folder, const QString& part, const QString& ext);

private:
    bool FillReport(CWorksheet& sheet);
    bool OutputThicknessMap(CWorksheet& sheet);
    /// Opens a graph window through the bar, pastes its copy text at (11, column), adds a slide
    /// with its image and table and closes it.
    bool OutputGraph(CWorksheet& sheet, int templateId, int column, const QString& title);
    /// Opens the flat-sample IL/Alpha window of the part and pastes the copy text of each of its
    /// cases, with a slide of its graph and table per case; closes the window.
    bool OutputFlatSamples(CWorksheet& sheet);

    CDlgShowL6Results& m_bar;
    CPresentation m_slides;
    QString m_workbookPath;
    QString m_presentationPath;
};
