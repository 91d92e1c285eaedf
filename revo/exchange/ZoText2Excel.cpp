/*
 * Reads data texts line by line and lays each out as a data sheet in the rows where ZoExcel2Text
 * looks for them. Convert opens a new workbook, has ConvertFile fill one sheet per text and saves
 * after the last, so an exception from any text leaves nothing saved. The current reader and path
 * are members because the error messages use them; the band labels are kept for column 1 of each
 * block.
 */
#include "exchange/ZoText2Excel.h"

#include "exchange/CDataSheetFormat.h"

#include "element/CZoTextFile.h"
#include "gfx/COctaveManager.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

ZoText2Excel::ZoText2Excel()
{
    if (!StartExcel(false))
        throw CDataSheetError(QStringLiteral("ZoText2Excel: Failed to start Excel."));
}

ZoText2Excel::~ZoText2Excel()
{
    QuitAndTerminate();
}

// The codes of cavity and other inputs both become "#IPV", so the sheet does not hold them apart.
// ZoExcel2Text works the code out again from the wave mark of each name.
QString ZoText2Excel::GetBlockLabel(int code)
{
    if (code == DataSheet::kInputPowerCode)
        return QStringLiteral("#IP");
    if (code == DataSheet::kInputEnergyCode)
        return QStringLiteral("#IE");
    return QStringLiteral("#IPV");
}

void ZoText2Excel::Fail(const QString& text) const
{
    // The reader is set only while ConvertFile has its text open; without one the message names
    // the path alone.
    const QString where = m_pFile ? QStringLiteral("%1, line %2").arg(m_path).arg(m_pFile->GetLineNumber()) : m_path;
    throw CDataSheetError(QStringLiteral("%1\n[%2]").arg(text, where));
}

bool ZoText2Excel::ReadLine(QString& line)
{
    // A false from the reader can mean the end or a failed read. Loops in ConvertFile take false
    // as a normal end, so a read error has to throw here or the sheet would be cut short
    // unnoticed.
    if (!m_pFile->ReadString(line)) {
        if (m_pFile->HasError())
            Fail(QStringLiteral("ZoText2Excel: Failed to export data to a Excel file."));
        return false;
    }
    return true;
}

bool ZoText2Excel::Convert(const QString& workbookPath, const QStringList& textFiles)
{
    // Only Office Open XML is written: a workbook saved under another name would not be the file
    // the caller asked for.
    if (QFileInfo(workbookPath).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        throw CDataSheetError(
            QStringLiteral("ZoText2Excel: Failed to open a new Excel file.\nWorkbooks are written as .xlsx files only.\n[%1]")
                .arg(workbookPath));
    if (!OpenWorkbook())
        throw CDataSheetError(QStringLiteral("ZoText2Excel: Failed to open a new Excel file."));
    for (int i = 1; i <= textFiles.size(); ++i) {
        // Sheets count from 1 and the list from 0. A sheet is added only when the workbook has
        // fewer than i.
        if (GetSheetCount() < i)
            AddSheet(QStringLiteral("Sheet%1").arg(i), GetSheetCount());
        ConvertFile(i, textFiles[i - 1]);
    }
    return SaveWorkbook(workbookPath, 43);
}

QStringList ZoText2Excel::ValueFields(const QString& line, int names)
{
    // The returned list still begins with the names. Callers rely on this, because field k goes k
    // rows below the block's header row.
    QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < names)
        Fail(QStringLiteral("ZoText2Excel: Failed to export to a excel data."));
    // Values are numbered from 1 in the message: with two names, field 2 is value 1. A line with
    // its names and no values passes.
    for (int k = names; k < fields.size(); ++k) {
        double v = 0.0;
        if (!CZoTextFile::ParseDouble(fields[k], v))
            Fail(QStringLiteral("ZoText2Excel: Failed to export to a excel data.\nValue %1 (\"%2\") is no number.")
                     .arg(k - names + 1)
                     .arg(fields[k].left(40)));
    }
    return fields;
}

void ZoText2Excel::WriteBandLabels(int row)
{
    // Band b lands in row + b, so the caller must pass the first value row, below all name rows.
    for (int b = 0; b < m_bandLabels.size(); ++b)
        SetCellText(row + b, 1, m_bandLabels[b]);
}

void ZoText2Excel::ConvertFile(int sheet, const QString& path)
{
    m_path = path;
    // Labels of the previous text would otherwise be put in front of this one's.
    m_bandLabels.clear();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw CDataSheetError(QStringLiteral("ZoText2Excel: Failed to open a text file.\n[%1]").arg(path));
    CZoTextFile file(&in, path);
    m_pFile = &file;
    // Clears the member on return and on every exception. The reader is a local of this method,
    // and a later Fail would otherwise ask a destroyed object for its line number.
    struct Reset {
        CZoTextFile*& file;
        ~Reset() { file = nullptr; }
    } reset{m_pFile};
    ActivateSheet(sheet);

    QString header[4];
    for (QString& line : header)
        if (!ReadLine(line))
            Fail(QStringLiteral("ZoExcel2Text: This is not a data sheet [%1].").arg(GetSheetName()));
    if (!header[0].startsWith(QLatin1String("#@")))
        Fail(QStringLiteral("ZoExcel2Text: This is not a data sheet [%1].").arg(GetSheetName()));
    // The type is checked before the four lines are written, and it later picks which of the three
    // block layouts is read.
    const int typeRow = DataSheet::FindType(header[3]);
    if (typeRow < 0)
        Fail(QStringLiteral("ZoExcel2Text: Invalid data type [%1].").arg(header[3].left(64)));
    for (int r = 0; r < 4; ++r)
        SetCellText(r + 1, 1, header[r]);

    QString line;
    if (!ReadLine(line) || line.size() < 2)
        Fail(QStringLiteral("ZoExcel2Text: Empty data name."));
    // Drops the first and last character, so "[My data]" becomes "My data". ZoExcel2Text puts the
    // brackets back.
    SetCellText(5, 1, line.mid(1, line.size() - 2));

    QString keyword;
    QString first;
    QString last;
    // The reads run left to right and stop at the first failure, so the three lines are taken
    // strictly in this order.
    if (!ReadLine(keyword) || !ReadLine(first) || !ReadLine(last))
        Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies."));
    if (keyword == DataSheet::kUserDefinedKeyword) {
        for (int c = 1;; ++c) {
            if (!ReadLine(line))
                Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies."));
            // Tabs and runs of spaces all count as one separator here, unlike in the value lines,
            // which are split at each tab. Fields after the third are ignored.
            const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() < 3 || fields[0].size() > DataSheet::kMaxBandField
                || fields[1].size() > DataSheet::kMaxBandField || fields[2].size() > DataSheet::kMaxBandField)
                Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies."));
            for (int r = 0; r < 3; ++r)
                SetCellText(6 + r, c, fields[r]);
            m_bandLabels << fields[0];
            // The end of the table is found by comparing text, not numbers: a last band announced
            // as "30" is not matched by "30.0", and reading would go on until a line fails.
            if (fields[0] == last)
                break;
        }
    } else if (keyword == DataSheet::kThirdOctaveKeyword) {
        // The numbers serve only to build the band list; the cells receive the two texts as they
        // were read.
        double f1 = 0.0;
        double f2 = 0.0;
        if (!CZoTextFile::ParseDouble(first, f1) || !CZoTextFile::ParseDouble(last, f2))
            Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies."));
        const COctaveManager octave(COctaveManager::kThirdOctave, f1, f2);
        if (octave.IsEmpty())
            Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies.\nNo third-octave bands run from %1 Hz to %2 Hz.")
                     .arg(first, last));
        SetCellText(6, 1, first);
        SetCellText(6, 2, last);
        // The sheet stores just the two limits, but the label column needs each band: 100 to 400
        // Hz gives the seven labels 100, 125, 160, 200, 250, 315 and 400.
        for (int b = 0; b < octave.GetFreqCount(); ++b)
            m_bandLabels << octave.GetFreqAsString(b);
    } else {
        // The sheet holds two band centres and no band kind: octave or constant-bandwidth data
        // would come back as third-octave bands with their values on the wrong bands.
        Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies.\nA data sheet holds third-octave or "
                            "user-defined bands only, not \"%1\".")
                 .arg(keyword.left(64)));
    }

    // The subsystem list ends at the first empty line; the second empty line and the section
    // line follow.
    while (ReadLine(line) && !line.isEmpty()) {
    }
    // The results are not tested: in a text that ends here the loops below find no line and leave
    // the sheet without items.
    ReadLine(line);
    ReadLine(line);

    const int row0 = DataSheet::kFirstBlockRow;
    if (typeRow == DataSheet::kTotalDlfs || typeRow == DataSheet::kIntrinsicDlfs) {
        WriteBandLabels(row0 + 1);
        // Each item is a header line and a value line. The header line is read and dropped, since
        // ZoExcel2Text rebuilds it from the sheet type and the name. The name goes into the
        // block's first row and value k beside band label k.
        for (int c = 2; ReadLine(line) && !line.isEmpty(); ++c) {
            if (!ReadLine(line) || line.isEmpty())
                break;
            const QStringList fields = ValueFields(line, 1);
            for (int k = 0; k < fields.size(); ++k)
                SetCellText(row0 + k, c, fields[k]);
        }
    } else if (typeRow == DataSheet::kClfs) {
        // One row lower than for damping, because two rows of names come first.
        WriteBandLabels(row0 + 2);
        // An item takes two columns, one per direction, and so always starts in an even column;
        // ZoExcel2Text writes the item header on even columns only. The line "A-F, C-, 0.1, 1"
        // fills rows 10 to 13 of column 2, and its counterpart column 3.
        for (int c = 2; ReadLine(line) && !line.isEmpty(); c += 2) {
            for (int side = 0; side < 2; ++side) {
                if (!ReadLine(line) || line.isEmpty())
                    Fail(QStringLiteral("ZoText2Excel: Failed to export to a excel data."));
                const QStringList fields = ValueFields(line, 2);
                for (int k = 0; k < fields.size(); ++k)
                    SetCellText(row0 + k, c + side, fields[k]);
            }
        }
    } else {
        QString block;
        int header = row0;
        int lowest = row0 - 2; // the first block starts at row0
        int column = 2;
        while (ReadLine(line) && !line.isEmpty()) {
            // The code follows the first tab, as in "[A-F]", tab, 3. It is needed here because one
            // sheet type holds several kinds of input.
            const QStringList head = line.split(QLatin1Char('\t'));
            int code = 0;
            if (head.size() < 2 || !CZoTextFile::ParseInt(head[1], code))
                Fail(QStringLiteral("ZoExcel2Text: Failed to export to a excel data at (%1, %2).").arg(header).arg(column));
            const QString label = GetBlockLabel(code);
            // Items with the same label that follow one another share a block, so codes 64 and 66
            // stay together. A label that returns after another one opens a new block.
            if (label != block) {
                block = label;
                // Leaves one empty row. For the first block 8 + 2 gives row 10; with two bands
                // lowest then becomes 12 and the next header is row 14, just where ZoExcel2Text
                // looks.
                header = lowest + 2;
                column = 2;
                SetCellText(header, 1, label);
                WriteBandLabels(header + 1);
                // The labels count as well as the values, so a block with fewer values than bands
                // still keeps the next header clear of its label column.
                lowest = std::max(lowest, header + int(m_bandLabels.size()));
            }
            if (!ReadLine(line) || line.isEmpty())
                Fail(QStringLiteral("ZoExcel2Text: Failed to export to a excel data at (%1, %2).").arg(header).arg(column));
            const QStringList fields = ValueFields(line, 1);
            for (int k = 0; k < fields.size(); ++k)
                SetCellText(header + k, column, fields[k]);
            // The list includes the name, hence the minus one: a name and two values under header
            // row 10 reach row 12.
            lowest = std::max(lowest, header + int(fields.size()) - 1);
            ++column;
        }
    }
}
