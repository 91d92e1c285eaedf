/*
 * Turns the cells of one output workbook into a CQuillOutputData, with thicknesses and the grid
 * size scaled by 0.001 and percentages by 0.01. Read looks up the configuration sheet first,
 * because sheet names and layer kinds come from it, then reads the output sheet and the optional
 * leak sheets; the leak readers keep only rows whose shell the output sheet has named. The nested
 * readers for shell blocks and faces share one row counter by reference, and each leaves it on the
 * last row it used, so their order must follow the sheet. A cell that breaks the layout ends the
 * reading through Fail, whose exception Read turns into a false result.
 */
#include "exchange/CQuillOutputWorkbook.h"

#include "workbook/CWorkbook.h"
#include "workbook/CWorksheet.h"
#include "workbook/CXlsxWriter.h"

#include <algorithm>
#include <cmath>

namespace {

/// "%d, %d" or "%lf,%lf" parts of a cell: the numbers before the first comma and after it.
bool SplitPair(const QString& text, QString& first, QString& second)
{
    const int comma = int(text.indexOf(QLatin1Char(',')));
    if (comma < 0) {
        // Without a comma the whole text is the first part and the second is cleared, so a caller
        // can ignore the result and test the second part: "20, 5" gives "20" and "5", "20" gives
        // "20" and an empty text.
        first = text.trimmed();
        second.clear();
        return false;
    }
    first = text.left(comma).trimmed();
    second = text.mid(comma + 1).trimmed();
    return true;
}

} // namespace

// Stores the message before throwing, because CStop carries no text: Read copies m_error out when
// it catches it. The sheet named is the current one, so a failing cell must be reported while its
// sheet is still active.
void CQuillOutputWorkbook::Fail(int row, int column, const QString& why)
{
    m_error = QStringLiteral("%1, sheet [%2], row %3, column %4 (%5): %6")
                  .arg(m_path, GetSheetName())
                  .arg(row)
                  .arg(column)
                  .arg(CellReference(row, column), why);
    throw CStop();
}

// Sheet numbers start at 1, so an index of 0 or below means no sheet. The result is then 0 and the
// row loops bounded by it do not run.
int CQuillOutputWorkbook::LastRow() const
{
    const CWorkbook* book = GetWorkbook();
    const int index = book ? book->FindSheet(GetSheetName()) : -1;
    const CWorksheet* sheet = index > 0 ? book->GetSheet(index) : nullptr;
    return std::min(kLastRow, sheet ? sheet->GetLastRow() : 0);
}

// A cell holding only blanks counts as empty as well. The number parsed is the trimmed text, while
// the message quotes at most 40 characters of the cell.
double CQuillOutputWorkbook::Number(int row, int column, double empty)
{
    const QString text = GetCellText(row, column);
    if (text.trimmed().isEmpty())
        return empty;
    double v = 0.0;
    if (!CXlsxWriter::ParseNumber(text.trimmed(), v))
        Fail(row, column, QStringLiteral("\"%1\" is no number").arg(text.left(40)));
    return v;
}

// Accepts whole values from -1000000 to 1000000, which also bounds the counts read through it. An
// empty cell passes as 0, since Number supplies that default.
int CQuillOutputWorkbook::Integer(int row, int column)
{
    const double v = Number(row, column);
    if (v != double(int(v)) || v < -1e6 || v > 1e6)
        Fail(row, column, QStringLiteral("\"%1\" is no whole number").arg(GetCellText(row, column).left(40)));
    return int(v);
}

double CQuillOutputWorkbook::Positive(int row, int column, const char* what)
{
    const double v = Number(row, column);
    // An empty cell reads as 0 and fails here too, which makes a cell read through this method
    // mandatory. The negated comparison also rejects a NaN.
    if (!(v > 0.0))
        Fail(row, column, QStringLiteral("the %1 must be above 0").arg(QLatin1String(what)));
    return v;
}

// Addresses the configuration sheet by its number and not through the active sheet, so it can be
// called while a data sheet is being read. The first row with the key wins, and the first empty
// cell in column 1 ends the table.
QString CQuillOutputWorkbook::ConfigValue(const QString& key)
{
    for (int r = 1; r <= kLastRow; ++r) {
        const QString k = GetSheetCellText(m_configSheet, r, 1);
        if (k.isEmpty())
            break;
        if (k == key)
            return GetSheetCellText(m_configSheet, r, 2);
    }
    return QString();
}

// Searches the configuration backwards, from the value in column 2 to the key in column 1. The
// same value may also stand under an unrelated key, so a match whose key is not one of the four
// does not end the search. An empty cell in column 2 does end it, and -1 means no kind was found;
// 0 is a valid kind.
int CQuillOutputWorkbook::LayerKind(const QString& database)
{
    static const std::pair<const char*, int> kKinds[] = {
        {"LDB_DEFAULT_FOAM", 3}, {"LDB_DEFAULT_FIBER", 4}, {"LDB_DEFAULT_PLATE", 1}, {"LDB_DEFAULT_GAP", 0}};
    for (int r = 1; r <= kLastRow; ++r) {
        const QString value = GetSheetCellText(m_configSheet, r, 2);
        if (value.isEmpty())
            break;
        if (value != database)
            continue;
        const QString key = GetSheetCellText(m_configSheet, r, 1);
        for (const auto& [name, kind] : kKinds)
            if (key == QLatin1String(name))
                return kind;
    }
    return -1;
}

// Makes the sheet active for the GetCellText calls that follow. A missing key and a key with an
// empty value both lead to the default name.
bool CQuillOutputWorkbook::SelectDataSheet(const QString& key, const QString& defaultName)
{
    QString name = ConfigValue(key);
    if (name.isEmpty())
        name = defaultName;
    return ActivateSheet(name);
}

// The band list ends at the first empty cell, so a gap cuts off what stands to its right. Callers
// rely on the position: entry j comes from column firstColumn + j, and the values of a data row
// are read from the same columns.
std::vector<double> CQuillOutputWorkbook::FrequencyRow(int row, int firstColumn)
{
    std::vector<double> out;
    for (int c = firstColumn; c <= kLastFrequencyColumn && !GetCellText(row, c).isEmpty(); ++c) {
        const double f = Number(row, c);
        if (!(f > 0.0))
            Fail(row, c, QStringLiteral("a band frequency must be above 0"));
        out.push_back(f);
    }
    return out;
}

// Empty cells keep their line, so the text has six lines whatever is filled in and a line's
// position tells which column it came from.
QString CQuillOutputWorkbook::Identity(int row)
{
    QStringList lines;
    for (int c = 14; c <= 19; ++c)
        lines << GetCellText(row, c);
    return lines.join(QLatin1Char('\n'));
}

bool CQuillOutputWorkbook::Read(const QString& path, bool isBaseModel, CQuillOutputData& data, QString* error)
{
    m_path = path;
    m_error.clear();
    // Everything is collected in a local record and moved to the caller's data only at the end, so
    // a failure halfway leaves that data as it was.
    CQuillOutputData read;
    try {
        if (!StartExcel(false) || !OpenWorkbook(path))
            throw CWorkbookError(QStringLiteral("%1: the workbook cannot be opened").arg(path));
        m_configSheet = FindSheet(kConfigSheet);
        if (m_configSheet < 1) {
            m_error = QStringLiteral("%1: the workbook has no sheet \"%2\"").arg(path, kConfigSheet);
            throw CStop();
        }
        // The loop below reads through GetCellText and needs the configuration sheet to be active.
        ActivateSheet(m_configSheet);
        // The first row of each key counts, as a search from row 1 finds it.
        for (int r = 1; r <= kLastRow && !GetCellText(r, 1).isEmpty(); ++r) {
            // The test asks whether the optional holds a value, not whether that value is 0: a
            // first row with 0 is kept even if a later row says 1.
            if (GetCellText(r, 1) == QLatin1String("AUTO_CUTOFF_PEAK_FLAG") && !read.autoUnpeak)
                read.autoUnpeak = Integer(r, 2);
            if (GetCellText(r, 1) == QLatin1String("SCAN_GRID_SIZE") && read.scanGridSize == 0.0)
                read.scanGridSize = Number(r, 2) * 0.001;
        }
        // Must run before the leak sheets, which are filtered by the shell names gathered here.
        ReadOutputSheet(read);
        // A missing leak sheet is no error; the flag lets the caller tell it from a sheet without
        // leaks. The insertion-loss sheet is looked for only when the leak sheet exists.
        if (SelectDataSheet(QStringLiteral("WS_OUTPUT_LEAK"), QStringLiteral("Leak"))) {
            read.hasLeakSheet = true;
            ReadLeakSheet(read);
            if (!isBaseModel && SelectDataSheet(QStringLiteral("WS_OUTPUT_LEAK_IL"), QStringLiteral("Leak_IL"))) {
                read.hasLeakILSheet = true;
                ReadLeakILSheet(read);
            }
        }
    } catch (const CStop&) {
        if (error)
            *error = m_error;
        // Each way out after the workbook may have been opened, success included, calls
        // ReleaseAll.
        ReleaseAll();
        return false;
    } catch (const CWorkbookError& e) {
        if (error)
            *error = e.GetMessage();
        ReleaseAll();
        return false;
    }
    ReleaseAll();
    data = std::move(read);
    return true;
}

void CQuillOutputWorkbook::ReadOutputSheet(CQuillOutputData& data)
{
    if (!SelectDataSheet(QStringLiteral("WS_OUTPUT"), QStringLiteral("Output"))) {
        const QString name = ConfigValue(QStringLiteral("WS_OUTPUT"));
        m_error = QStringLiteral("%1: the workbook has no output sheet \"%2\"")
                      .arg(m_path, name.isEmpty() ? QStringLiteral("Output") : name);
        throw CStop();
    }
    const QString first = GetCellText(1, 1);
    // Cell A1 carries the model name behind a "#@" mark: "#@Body" gives "Body". Any other text
    // gives "Unknown" and is not an error.
    data.modelName = first.startsWith(QLatin1String("#@")) ? first.mid(2) : QStringLiteral("Unknown");
    const int last = LastRow();
    // The names are gathered in a pass of their own, so shells whose block is skipped below still
    // count as known when leaks are matched.
    for (int r = 1; r <= last && GetCellText(r, 1) != QLatin1String("#END"); ++r)
        if (GetCellText(r, 1) == QLatin1String("SHELL") && !GetCellText(r, 2).isEmpty())
            data.shellNames << GetCellText(r, 2);
    for (int r = 1; r <= last && GetCellText(r, 1) != QLatin1String("#END"); ++r) {
        if (GetCellText(r, 1) != QLatin1String("SHELL") || GetCellText(r, 2).isEmpty())
            continue;
        CQuillShellBlock block;
        block.shell = GetCellText(r, 2);
        block.row = r;
        // A block begins with three fixed rows: the shell with its axes and grid rows, the cavity
        // in column 2, then the number of areas in column 2.
        block.cavity = GetCellText(r + 1, 2);
        block.axis[0] = Integer(r, 3);
        block.axis[1] = Integer(r, 4);
        // Each cell from column 5 on is one grid row, up to the first empty cell: "-250, 12"
        // becomes the pair (-250, 12). The count must be whole, while a fraction in the start is
        // cut off. The limits keep both within the range of an int.
        for (int c = 5; !GetCellText(r, c).isEmpty(); ++c) {
            QString start;
            QString count;
            SplitPair(GetCellText(r, c), start, count);
            double s = 0.0;
            double n = 0.0;
            if (!CXlsxWriter::ParseNumber(start, s) || !CXlsxWriter::ParseNumber(count, n) || n != double(int(n))
                || std::abs(s) > 1e9 || n > 1e6)
                Fail(r, c, QStringLiteral("a grid row \"start, count\" expected, not \"%1\"").arg(GetCellText(r, c).left(40)));
            block.gridRows.emplace_back(int(s), int(n));
        }
        const int n = Integer(r + 2, 2);
        // Puts r on the row with the area count, which is where ReadShellBlock expects to start. A
        // block without a cavity or with a negative count is dropped here; one with 0 areas is
        // kept, with an empty list.
        r += 2;
        if (block.cavity.isEmpty() || n < 0)
            continue;
        // The areas move the row on: the next "SHELL" is searched from the row after them.
        ReadShellBlock(block, r);
        data.shells.push_back(std::move(block));
    }
}

// Expects `row` on the row with the area count and leaves it on the last row of the last area, so
// that the caller's loop increment moves on to fresh rows. With no areas it stays where it was.
void CQuillOutputWorkbook::ReadShellBlock(CQuillShellBlock& block, int& row)
{
    const int n = Integer(row, 2);
    const int last = LastRow();
    double covered[2] = {0.0, 0.0};
    for (int k = 0; k < n; ++k) {
        // Rows between areas are passed over until the next "AREA#". Reaching the end of the sheet
        // means the count promised more areas than there are, and the message names the block and
        // the area that was sought.
        do {
            ++row;
            if (row > last)
                Fail(row, 1, QStringLiteral("shell %1, cavity %2 (row %3): area %4 of %5 has no \"AREA#\" row")
                                 .arg(block.shell, block.cavity)
                                 .arg(block.row)
                                 .arg(k + 1)
                                 .arg(n));
        } while (GetCellText(row, 1) != QLatin1String("AREA#"));
        CQuillArea area;
        area.number = Integer(row, 2);
        const double fraction = Number(row + 1, 2) * 0.01;
        if (fraction < 0.0)
            Fail(row + 1, 2, QStringLiteral("an applied area below 0 percent"));
        // Moves to the percentage row, because ReadFace reads from the row after the one it is
        // given. The facing side comes first in the sheet and its call moves the row on to the
        // opposite side, so the two calls cannot be swapped.
        ++row;
        ReadFace(area.facing, row);
        ReadFace(area.opposite, row);
        // A face holds at most its whole area: an area past that gets what is left.
        area.appliedFraction = std::max(0.0, std::min(fraction, 1.0 - std::max(covered[0], covered[1])));
        covered[0] += area.appliedFraction;
        covered[1] += area.appliedFraction;
        block.areas.push_back(std::move(area));
    }
}

// Takes the row before the face and leaves `row` on the face's last row. Entered at row 20 with
// one base layer and two trim layers, it finds the counts in rows 21 and 22, the header in 23, the
// base layer in 24 and the trim layers in 25 and 26, and returns with 26.
void CQuillOutputWorkbook::ReadFace(CQuillFaceTrim& trim, int& row)
{
    const int nb = Integer(row + 1, 2);
    if (nb < 0 || nb > 2)
        Fail(row + 1, 2, QStringLiteral("%1 base layers: a trim has at most two").arg(nb));
    const int nt = Integer(row + 2, 2);
    row += 3; // the header row
    for (int b = 0; b < nb; ++b) {
        ++row;
        CQuillBaseLayer layer;
        layer.identity = Identity(row);
        layer.dampingCoat = GetCellText(row, 1).startsWith(QLatin1String("DC"));
        layer.thickness = Positive(row, 3, "thickness") * 0.001;
        layer.density = Positive(row, 4, "density");
        layer.youngsModulus = Positive(row, 5, "Young's modulus");
        layer.shearModulus = Positive(row, 6, "shear modulus");
        // An empty loss factor becomes 0.1 here, unlike the other optional cells, which become 0.
        layer.lossFactor = Number(row, 10, 0.1);
        layer.baseLoss = Number(row, 11);
        trim.baseLayers.push_back(layer);
    }
    // A negative layer count marks a face given by spectra. Four rows follow the base layers: area
    // density, frequencies, absorption and insertion loss. With the last base layer in row 24
    // these are rows 25 to 28, and the row is left on 28. The first empty frequency ends all three
    // lists, so they have equal length.
    if (nt < 0) {
        trim.bySpectra = true;
        const int s = row + 1;
        trim.areaDensity = Number(s, 2);
        for (int c = 2; !GetCellText(s + 1, c).isEmpty(); ++c) {
            trim.frequencies.push_back(Number(s + 1, c));
            trim.absorption.push_back(std::max(0.0, Number(s + 2, c)));
            trim.insertionLoss.push_back(Number(s + 3, c));
        }
        row = s + 3;
        return;
    }
    if (nt > 1000)
        Fail(row - 1, 2, QStringLiteral("%1 trim layers").arg(nt));
    for (int t = 0; t < nt; ++t) {
        ++row;
        CQuillTrimLayer layer;
        layer.identity = Identity(row);
        layer.database = GetCellText(row, 2);
        layer.kind = LayerKind(layer.database);
        // Stops at an unknown kind because the kind decides which of the cells below are
        // mandatory.
        if (layer.kind < 0)
            Fail(row, 2, QStringLiteral("the layer database \"%1\" has no layer kind in the configuration").arg(layer.database.left(60)));
        const bool plate = layer.kind == 1;
        const bool foam = layer.kind == 3;
        const bool fibre = layer.kind == 4;
        QString first;
        QString second;
        // One cell can hold two thicknesses: "20, 5" gives 0.02 and 0.005, and "20" leaves the
        // second at 0. Only the first has to be above 0.
        SplitPair(GetCellText(row, 3), first, second);
        double t1 = 0.0;
        double t2 = 0.0;
        if (!CXlsxWriter::ParseNumber(first, t1) || !(t1 > 0.0) || (!second.isEmpty() && !CXlsxWriter::ParseNumber(second, t2)))
            Fail(row, 3, QStringLiteral("a thickness above 0 expected, not \"%1\"").arg(GetCellText(row, 3).left(40)));
        layer.thickness = t1 * 0.001;
        layer.secondThickness = t2 * 0.001;
        // Density is required for each kind, gaps included. The moduli are required for plates and
        // foams, flow resistivity for foams and fibres, and porosity, tortuosity and loss factor
        // for foams alone; where a value is not required, an empty cell gives 0.
        layer.density = Positive(row, 4, "density");
        layer.youngsModulus = plate || foam ? Positive(row, 5, "Young's modulus") : Number(row, 5);
        layer.shearModulus = plate || foam ? Positive(row, 6, "shear modulus") : Number(row, 6);
        layer.flowResistivity = foam || fibre ? Positive(row, 7, "flow resistivity") : Number(row, 7);
        layer.porosity = foam ? Positive(row, 8, "porosity") : Number(row, 8);
        layer.tortuosity = foam ? Positive(row, 9, "tortuosity") : Number(row, 9);
        layer.lossFactor = foam ? Positive(row, 10, "loss factor") : Number(row, 10);
        // Only a plate can arrive here with its loss factor missing and have it replaced; a foam
        // without one has already been refused.
        if (plate && !(layer.lossFactor > 0.0))
            layer.lossFactor = 0.01;
        layer.switchOn = Integer(row, 12) != 0;
        layer.auxiliary[0] = Number(row, 20);
        layer.auxiliary[1] = Number(row, 21);
        // The third value comes from column 23; column 22 is not read.
        layer.auxiliary[2] = Number(row, 23);
        // For an isotropic material the ratio is E / (2G) - 1: moduli of 2.6 and 1.0 give 0.3.
        // When either modulus is missing the ratio stays 0, which also avoids dividing by zero.
        if (layer.youngsModulus > 0.0 && layer.shearModulus > 0.0)
            layer.poissonRatio = layer.youngsModulus * 0.5 / layer.shearModulus - 1.0;
        trim.layers.push_back(layer);
    }
}

void CQuillOutputWorkbook::ReadLeakSheet(CQuillOutputData& data)
{
    // The TL of frequency j stands in column 8 + j, so the frequencies start in column 8 too.
    data.leakFrequencies = FrequencyRow(4, 8);
    const int last = LastRow();
    for (int r = 5; r <= last && GetCellText(r, 1) != QLatin1String("#END"); ++r) {
        // Rows without a name and rows for a shell the output sheet does not name are passed over
        // before any of their numbers are checked, so a bad number there does not stop the
        // reading.
        if (GetCellText(r, 1).isEmpty() || !data.shellNames.contains(GetCellText(r, 2)))
            continue;
        CQuillSheetLeak leak;
        leak.name = GetCellText(r, 1);
        leak.shell = GetCellText(r, 2);
        leak.row = r;
        // The dimensions are stored as they stand in the sheet, without the factor of 0.001 that
        // layer thicknesses get.
        leak.depth = Number(r, 3);
        leak.width = Number(r, 4);
        leak.length = Number(r, 5);
        leak.resistance = Number(r, 6);
        leak.type = Integer(r, 7);
        if (leak.type < 0 || leak.type > 2)
            Fail(r, 7, QStringLiteral("leak type %1: 0 slit, 1 circular or 2 rectangular expected").arg(leak.type));
        // Column 8 alone decides whether the leak has a TL. If it is filled, one value is read per
        // frequency and later empty cells count as 0, so the list is either empty or as long as
        // the frequency list.
        if (!GetCellText(r, 8).isEmpty())
            for (size_t j = 0; j < data.leakFrequencies.size(); ++j)
                leak.tl.push_back(Number(r, 8 + int(j)));
        data.leaks.push_back(std::move(leak));
    }
}

// A leak takes two rows here: its own row holds the first set of values and the row below it the
// second, both from column 3 on, under the frequencies of row 4.
void CQuillOutputWorkbook::ReadLeakILSheet(CQuillOutputData& data)
{
    data.leakILFrequencies = FrequencyRow(4, 3);
    const int last = LastRow();
    for (int r = 3; r <= last && GetCellText(r, 1) != QLatin1String("#END"); ++r) {
        if (GetCellText(r, 1).isEmpty() || !data.shellNames.contains(GetCellText(r, 2)))
            continue;
        CQuillLeakIL il;
        il.name = GetCellText(r, 1);
        il.shell = GetCellText(r, 2);
        il.row = r;
        for (size_t j = 0; j < data.leakILFrequencies.size(); ++j) {
            il.il1.push_back(Number(r, 3 + int(j)));
            il.il2.push_back(Number(r + 1, 3 + int(j)));
        }
        data.leakILs.push_back(std::move(il));
        // Without this step the second row would be examined as a leak of its own.
        ++r; // the IL2 row
    }
}
