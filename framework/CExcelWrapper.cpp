/*
 * Builds a workbook in memory and writes it out on saving, keeping three pieces of state: the
 * application flag, the workbook and the 1-based current sheet. StartExcel must come before
 * OpenWorkbook, and the cell, range and chart calls then work on whatever CurrentSheet finds.
 * Range formats all pass a small edit function to EditRange, which does the bounds checks and the
 * loop. Missing state or an index below 1 mostly gives false or an empty result, while values that
 * cannot be honoured throw CWorkbookError.
 */
#include "framework/CExcelWrapper.h"

#include "workbook/CWorkbook.h"
#include "workbook/ExcelPalette.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Tests the lower limits only and takes corners in any order; the upper limits are left to
// CheckInside.
bool BoundsOk(int row1, int column1, int row2, int column2)
{
    return row1 >= 1 && column1 >= 1 && row2 >= 1 && column2 >= 1;
}

// Throws instead of returning false, and does not look at values below 1, so callers test those
// first.
void CheckInside(int row, int column)
{
    if (row > CWorkbook::kMaxRows || column > CWorkbook::kMaxColumns)
        throw CWorkbookError(QStringLiteral("The cell %1 lies outside a worksheet.").arg(CExcelWrapper::CellReference(row, column)));
}

// The style decides first, and the weight counts only for a continuous line: xlContinuous with
// weight 4 gives Thick, but -4115 with weight 4 stays Dashed.
EWorkbookLine LineOf(int lineStyle, int weight)
{
    switch (lineStyle) {
    case CExcelWrapper::xlLineStyleNone: return EWorkbookLine::None;
    case -4115: return EWorkbookLine::Dashed; // xlDash
    case -4118: return EWorkbookLine::Dotted; // xlDot
    case -4119: return EWorkbookLine::Double; // xlDouble
    // Leaves the switch so that the weight below picks the line.
    case CExcelWrapper::xlContinuous: break;
    default: return EWorkbookLine::Dashed; // the dash-dot kinds
    }
    switch (weight) {
    case CExcelWrapper::xlHairline: return EWorkbookLine::Hair;
    case CExcelWrapper::xlThick: return EWorkbookLine::Thick;
    // 3 lies between thin and thick: the medium line.
    case 3:
    case CExcelWrapper::xlMedium: return EWorkbookLine::Medium;
    default: return EWorkbookLine::Thin;
    }
}

} // namespace

CExcelWrapper::CExcelWrapper() = default;

CExcelWrapper::~CExcelWrapper() = default;

bool CExcelWrapper::StartExcel(bool)
{
    m_bApplication = true;
    return true;
}

bool CExcelWrapper::OpenWorkbook(const QString& path)
{
    if (!m_bApplication)
        return false;
    // A workbook already open is replaced without being saved. When Open throws, the assignment
    // has not happened, so the earlier workbook and its current sheet stay.
    m_pWorkbook = path.isEmpty() ? CWorkbook::CreateNew() : CWorkbook::Open(path);
    m_nSheet = 1;
    return true;
}

int CExcelWrapper::GetSheetCount() const { return m_pWorkbook ? m_pWorkbook->GetSheetCount() : -1; }

int CExcelWrapper::FindSheet(const QString& name) const
{
    if (!m_pWorkbook || name.isEmpty())
        return -1;
    return m_pWorkbook->FindSheet(name);
}

bool CExcelWrapper::SelectSheet(int index)
{
    // Stricter than ActivateSheet, which needs neither the application flag nor a current sheet.
    if (!m_bApplication || !CurrentSheet() || index < 1 || index > GetSheetCount())
        return false;
    m_nSheet = index;
    return true;
}

void CExcelWrapper::AddSheet(const QString& name, int index)
{
    if (!m_pWorkbook)
        throw CWorkbookError(QStringLiteral("No workbook is open to add the sheet \"%1\" to.").arg(name));
    if (index < 1)
        throw CWorkbookError(QStringLiteral("There is no sheet %1 to add a sheet after.").arg(index));
    // The new sheet's own index comes back from InsertSheet and becomes current, so the cell calls
    // that follow write to the new sheet.
    m_nSheet = m_pWorkbook->InsertSheet(name, index);
}

bool CExcelWrapper::RenameSheet(const QString& name, int index)
{
    if (!m_pWorkbook)
        return false;
    m_pWorkbook->RenameSheet(index, name);
    return true;
}

QString CExcelWrapper::GetSheetName() const
{
    CWorksheet* sheet = CurrentSheet();
    return sheet ? sheet->GetName() : QString();
}

bool CExcelWrapper::ActivateSheet(int index)
{
    if (!m_pWorkbook || index < 1 || index > GetSheetCount())
        return false;
    m_nSheet = index;
    return true;
}

bool CExcelWrapper::ActivateSheet(const QString& name)
{
    const int index = FindSheet(name);
    // FindSheet answers -1 for no match, an empty name or no workbook, and the first test stops
    // all three here.
    return index >= 1 && ActivateSheet(index);
}

QString CExcelWrapper::GetSheetCellText(int sheet, int row, int column) const
{
    if (!m_pWorkbook || !CurrentSheet() || row < 1 || column < 1)
        return {};
    // Looks the sheet up by its own index and leaves m_nSheet alone, so reading elsewhere does not
    // redirect later writes.
    const CWorksheet* s = m_pWorkbook->GetSheet(sheet);
    return s ? s->GetText(row, column) : QString();
}

bool CExcelWrapper::SetCellText(int row, int column, const QString& text)
{
    CWorksheet* sheet = CurrentSheet();
    if (row < 1 || column < 1 || !sheet)
        return false;
    CheckInside(row, column);
    sheet->SetText(row, column, text);
    return true;
}

QString CExcelWrapper::GetCellText(int row, int column) const
{
    CWorksheet* sheet = CurrentSheet();
    if (row < 1 || column < 1 || !sheet)
        return {};
    return sheet->GetText(row, column);
}

CExcelRange CExcelWrapper::GetRange(int row1, int column1, int row2, int column2)
{
    // One missing coordinate drops the whole second corner: (3, 2, 0, 5) becomes the single cell
    // B3, not a part of row 3.
    if (row2 < 1 || column2 < 1) {
        row2 = row1;
        column2 = column1;
    }
    // Ordering the corners lets callers loop upwards and compare with the edges: (4, 4, 3, 2)
    // gives rows 3 to 4 and columns 2 to 4, "B3:D4".
    CExcelRange range{std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2),
                      {}};
    range.reference = CellReference(range.row1, range.column1);
    if (range.row2 != range.row1 || range.column2 != range.column1)
        range.reference += QLatin1Char(':') + CellReference(range.row2, range.column2);
    return range;
}

template <class Edit>
bool CExcelWrapper::EditRange(int row1, int column1, int row2, int column2, Edit edit)
{
    CWorksheet* sheet = CurrentSheet();
    // Runs before GetRange, so a second corner below 1 is refused here and never falls back to a
    // single cell.
    if (!BoundsOk(row1, column1, row2, column2) || !sheet)
        return false;
    const CExcelRange range = GetRange(row1, column1, row2, column2);
    // The corners are ordered by now, so testing the largest one covers the whole range, and it
    // throws before any cell has been changed.
    CheckInside(range.row2, range.column2);
    for (int r = range.row1; r <= range.row2; ++r) {
        for (int c = range.column1; c <= range.column2; ++c)
            edit(sheet->Cell(r, c).format, range, r, c);
    }
    return true;
}

bool CExcelWrapper::SetRangeColorIndex(int row1, int column1, int row2, int column2, int colorIndex)
{
    // An empty value means no fill, which is how xlColorIndexNone clears the cells. An index
    // without a palette entry throws before the sheet is even looked at.
    std::optional<uint32_t> rgb;
    if (colorIndex != xlColorIndexNone) {
        rgb = ExcelPalette::IndexToRgb(colorIndex);
        if (!rgb)
            throw CWorkbookError(QStringLiteral("%1 is not a colour index of the palette.").arg(colorIndex));
    }
    return EditRange(row1, column1, row2, column2,
                     [&](CWorkbookCellFormat& f, const CExcelRange&, int, int) { f.fill = rgb; });
}

bool CExcelWrapper::SetRangeColor(int row1, int column1, int row2, int column2, uint32_t color)
{
    const uint32_t rgb = ExcelPalette::ColorToRgb(color);
    return EditRange(row1, column1, row2, column2,
                     [&](CWorkbookCellFormat& f, const CExcelRange&, int, int) { f.fill = rgb; });
}

bool CExcelWrapper::SetRangeBold(int row1, int column1, int row2, int column2, bool bold)
{
    return EditRange(row1, column1, row2, column2,
                     [&](CWorkbookCellFormat& f, const CExcelRange&, int, int) { f.bold = bold; });
}

bool CExcelWrapper::SetRangeFontSize(int row1, int column1, int row2, int column2, int size)
{
    // Checked ahead of EditRange, so a size outside 1 to 409 throws even when no sheet is open.
    if (size < 1 || size > 409)
        throw CWorkbookError(QStringLiteral("%1 is not a font size.").arg(size));
    return EditRange(row1, column1, row2, column2,
                     [&](CWorkbookCellFormat& f, const CExcelRange&, int, int) { f.fontSize = size; });
}

bool CExcelWrapper::SetRangeBorder(int row1, int column1, int row2, int column2, int borderIndex, int lineStyle,
                                   int weight, int colorIndex)
{
    if (borderIndex < xlEdgeLeft || borderIndex > xlInsideHorizontal)
        throw CWorkbookError(QStringLiteral("%1 is not a border of a range.").arg(borderIndex));
    std::optional<uint32_t> rgb;
    // A negative index leaves existing border colours as they are. From 0 on the palette's answer
    // is stored, and an index it does not know stores an empty colour instead of throwing.
    if (colorIndex >= 0)
        rgb = ExcelPalette::IndexToRgb(colorIndex);
    const EWorkbookLine line = LineOf(lineStyle, weight);
    using E = CWorkbookCellFormat;
    // The edit runs for every cell of the range, and the switch picks those that lie on the wanted
    // border. An outer edge touches one row or column only.
    return EditRange(row1, column1, row2, column2, [&](E& f, const CExcelRange& range, int r, int c) {
        auto set = [&](E::Edge edge) {
            f.borders[edge].line = line;
            if (colorIndex >= 0)
                f.borders[edge].rgb = rgb;
        };
        switch (borderIndex) {
        case xlEdgeLeft:
            if (c == range.column1)
                set(E::Left);
            break;
        case xlEdgeTop:
            if (r == range.row1)
                set(E::Top);
            break;
        case xlEdgeBottom:
            if (r == range.row2)
                set(E::Bottom);
            break;
        case xlEdgeRight:
            if (c == range.column2)
                set(E::Right);
            break;
        // An inside line is stored once, as the left border of the cell to its right: for B3:D4
        // columns C and D get it and B is skipped. A range one column wide changes nothing and
        // still returns true.
        case xlInsideVertical:
            if (c > range.column1)
                set(E::Left);
            break;
        // Same idea by rows: each row below the first carries the line as its top border.
        case xlInsideHorizontal:
            if (r > range.row1)
                set(E::Top);
            break;
        }
    });
}

bool CExcelWrapper::PasteAt(int row, int column, const QString& text)
{
    CWorksheet* sheet = CurrentSheet();
    if (row < 1 || column < 1 || !sheet)
        return false;
    // Dropping carriage returns makes CRLF and LF text split alike.
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // A final newline ends the last line and does not start another row. Empty text also ends up
    // with no lines, so nothing is written and the result is true.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size(); ++j) {
            // An empty field blanks a cell that exists but does not create one: "a", tab, tab, "b"
            // pasted at B3 writes B3 and D3, and C3 only if it was already there.
            if (fields[j].isEmpty() && !sheet->FindCell(row + i, column + j))
                continue;
            // Checked field by field, so cells written before an outside one keep their new text
            // when this throws.
            CheckInside(row + i, column + j);
            sheet->SetText(row + i, column + j, fields[j]);
        }
    }
    return true;
}

bool CExcelWrapper::AddLineChart(const QString& title, int row, int column, int top, int left, int bottom, int right)
{
    CWorksheet* sheet = CurrentSheet();
    if (!sheet || row < 1 || column < 1 || !BoundsOk(top, left, bottom, right))
        return false;
    // The chart records the table's bounds, not its values, and takes the corners as given,
    // without ordering them.
    CWorkbookChart chart;
    chart.title = title;
    chart.row = row;
    chart.column = column;
    chart.top = top;
    chart.left = left;
    chart.bottom = bottom;
    chart.right = right;
    sheet->GetCharts().push_back(chart);
    return true;
}

QString CExcelWrapper::WorkbookFileName(const QString& path)
{
    if (path.isEmpty())
        throw CWorkbookError(QStringLiteral("The workbook has no file to be saved to."));
    // Only Office Open XML is written, as in the model program: a name of another format (an old
    // .xls) is refused rather than given a file of a different name or kind. A bare name, as a
    // file dialog may return it, gets the extension.
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is what follows the last dot: "report" becomes "report.xlsx" and "Report.XLSX" is
    // kept as it is, but "run.2" has the suffix "2" and is refused below.
    if (suffix.isEmpty())
        return path + QStringLiteral(".xlsx");
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        throw CWorkbookError(QStringLiteral("Workbooks are written as .xlsx files only: %1 is not written.").arg(path));
    return path;
}

bool CExcelWrapper::SaveWorkbook(const QString& path, int)
{
    if (!m_pWorkbook)
        return false;
    // A workbook that was never saved has no path to fall back on, so the empty name reaches
    // WorkbookFileName and throws there.
    const QString target = WorkbookFileName(path.isEmpty() ? m_pWorkbook->GetPath() : path);
    m_pWorkbook->Save(target);
    return true;
}

QString CExcelWrapper::GetWorkbookPath() const { return m_pWorkbook ? m_pWorkbook->GetPath() : QString(); }

bool CExcelWrapper::CloseWorkbook(bool save, const QString& path)
{
    if (!m_pWorkbook)
        return false;
    // Saving comes before the reset, so an exception from it leaves the workbook open with its
    // changes.
    if (save)
        SaveWorkbook(path);
    m_pWorkbook.reset();
    m_nSheet = 0;
    return true;
}

bool CExcelWrapper::SetDisplayAlerts(bool) { return m_bApplication; }

bool CExcelWrapper::SetScreenUpdating(bool) { return m_bApplication; }

bool CExcelWrapper::Quit()
{
    if (!m_bApplication)
        return false;
    ReleaseAll();
    return true;
}

bool CExcelWrapper::QuitAndTerminate() { return Quit(); }

// Returns to the freshly constructed state, with or without an application; StartExcel is needed
// again before the next OpenWorkbook.
void CExcelWrapper::ReleaseAll()
{
    m_pWorkbook.reset();
    m_nSheet = 0;
    m_bApplication = false;
}

QString CExcelWrapper::CellReference(int row, int column)
{
    // Up to column 702 this is Excel's two-letter rule; past it the letters simply go on.
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1 in both places. Column 27 gives A,
    // then c = 26 / 26 = 1 gives another A: "AA". Column 26 gives Z and stops, as 25 / 26 is 0. A
    // column below 1 is treated as column 1.
    for (int c = std::max(column, 1); c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// Judges by name alone, without opening the file. It accepts ".xls" too, although WorkbookFileName
// refuses to write one.
bool CExcelWrapper::IsExcelFile(const QString& path)
{
    // The extension of the file name only: a dot in a folder name is no extension.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot).toLower();
    return ext == QLatin1String(".xlsx") || ext == QLatin1String(".xls");
}

// Looked up on every call, so no sheet pointer is kept after the workbook is replaced or closed.
CWorksheet* CExcelWrapper::CurrentSheet() const { return m_pWorkbook ? m_pWorkbook->GetSheet(m_nSheet) : nullptr; }
