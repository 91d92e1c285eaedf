/*
 * Reads data sheets cell by cell and writes each one as a data text. Convert sets the paths used
 * by names and messages, opens the workbook and hands each wanted sheet to ConvertSheet, which
 * checks the header, the bands and the item blocks in that order. The whole text is gathered in
 * memory and written last, so a sheet that stops half way writes nothing. Numbers travel as the
 * text of their cells; they are parsed only to check them.
 */
#include "exchange/ZoExcel2Text.h"

#include "exchange/CDataSheetFormat.h"

#include "archive/CAtomicFile.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystem.h"
#include "workbook/CXlsxWriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Fills the type's header pattern and ends the line. Types with one name per item pass an empty
// second name. For a damping item named A-F with code 42 the tests expect "[Total DLF [A-F]]", a
// tab and 42.
QString ItemHeader(const CDataSheetType& type, const QString& first, const QString& second, int code)
{
    QString text = QString::fromLatin1(type.itemHeader);
    text.replace(QLatin1String("%1"), first).replace(QLatin1String("%2"), second);
    return text.replace(QLatin1String("%3"), QString::number(code)) + QLatin1Char('\n');
}

/// One block of a sheet: its header row and the rows it takes.
struct Block {
    int header = 0;
    int next = 0; ///< header row of the block below
};

} // namespace

ZoExcel2Text::ZoExcel2Text(CModelData* model, bool visible) : m_pModel(model)
{
    // When this throws, the destructor below does not run, because the object was never fully
    // built; only the base class is cleaned up.
    if (!StartExcel(visible))
        throw CDataSheetError(QStringLiteral("ZoExcel2Text: Failed to start Excel."));
}

ZoExcel2Text::~ZoExcel2Text()
{
    QuitAndTerminate();
}

QString ZoExcel2Text::TextFilePath(const QString& workbookPath, int sheet, const QString& folder)
{
    const QFileInfo info(workbookPath);
    // Only the last suffix is dropped: "run.v2.xlsx" with sheet 1 gives "run.v2_1.txt". Workbooks
    // that differ in the suffix alone, such as data.xls and data.xlsx, therefore share a text name
    // within one folder.
    const QDir dir = folder.isEmpty() ? info.dir() : QDir(folder);
    return dir.filePath(QStringLiteral("%1_%2.txt").arg(info.completeBaseName()).arg(sheet));
}

void ZoExcel2Text::Fail(const QString& text) const
{
    throw CDataSheetError(text);
}

QString ZoExcel2Text::Where(int row, int column) const
{
    // The three values go in with one arg call, so a percent sign in the path or sheet name is not
    // taken for a placeholder. Row 12, column 2 reads as "cell B12".
    return QStringLiteral("%1, sheet [%2], cell %3").arg(m_workbookPath, GetSheetName(), CellReference(row, column));
}

QString ZoExcel2Text::NumberCell(int row, int column, bool frequency) const
{
    const QString text = GetCellText(row, column);
    double value = 0.0;
    // The parsed value is dropped and the cell's own text returned, so "1e-05" reaches the data
    // text with its spelling and digits unchanged.
    if (!CXlsxWriter::ParseNumber(text, value)) {
        const QString lead = frequency ? QStringLiteral("ZoExcel2Text: Failed to export frequencies.")
                                       : QStringLiteral("ZoExcel2Text: Failed to export excel data value at (%1, %2).")
                                             .arg(row)
                                             .arg(column);
        Fail(QStringLiteral("%1\n%2 holds no number (\"%3\").").arg(lead, Where(row, column), text.left(40)));
    }
    return text;
}

void ZoExcel2Text::Convert(const QString& workbookPath, int sheet, const QString& textFolder)
{
    // Cleared before anything can fail, so after a stopped run the list never shows files of an
    // earlier one.
    m_written.clear();
    m_workbookPath = workbookPath;
    m_textFolder = textFolder;
    try {
        OpenWorkbook(workbookPath);
    } catch (const CWorkbookError& e) {
        Fail(QStringLiteral("ZoExcel2Text: Failed to open the Excel file.\n[%1]\n%2").arg(workbookPath, e.GetMessage()));
    }
    if (sheet > 0) {
        if (sheet <= GetSheetCount())
            ConvertSheet(sheet);
        return;
    }
    // The first bad sheet ends the loop by its exception. If sheet 2 of 3 is bad, the text of
    // sheet 1 stays on disk and in the written list, and sheet 3 is not tried.
    for (int k = 1; k <= GetSheetCount(); ++k)
        ConvertSheet(k);
}

QString ZoExcel2Text::DecorateSubsystemName(const QString& name) const
{
    // Tested before the model is asked, so a name that carries its mark passes even with a null
    // model or when the model lacks the subsystem.
    if (CGfxUtil::GetWaveType(name, 1) != CGfxUtil::kNoWave)
        return name;
    const CModelSubsystem* subsystem = m_pModel ? m_pModel->GetSubsystem(name, 0, 1) : nullptr;
    if (!subsystem)
        return QString();
    return name + (subsystem->GetSubsystemType() < 5 ? QStringLiteral("-F") : QStringLiteral("-"));
}

void ZoExcel2Text::ConvertSheet(int sheet)
{
    // GetCellText takes no sheet number, so the sheet has to be made active before the first read.
    ActivateSheet(sheet);
    const QString first = GetCellText(1, 1);
    if (!first.startsWith(QLatin1String("#@")))
        Fail(QStringLiteral("ZoExcel2Text: This is not a data sheet [%1].").arg(GetSheetName()));
    const QString marker = GetCellText(4, 1);
    const int typeRow = DataSheet::FindType(marker);
    if (typeRow < 0)
        Fail(QStringLiteral("ZoExcel2Text: Invalid data type [%1].").arg(marker.left(64)));
    const CDataSheetType& type = DataSheet::Type(typeRow);
    // With two names per item the names fill two header rows and the values start in the third;
    // with one name the values start in the second.
    const bool clf = type.namesPerItem == 2;

    QString text;
    for (int r = 1; r <= 4; ++r)
        text += GetCellText(r, 1) + QLatin1Char('\n');
    const QString name = GetCellText(5, 1);
    if (name.isEmpty())
        Fail(QStringLiteral("ZoExcel2Text: Empty data name."));
    text += QLatin1Char('[') + name + QStringLiteral("]\n");

    // Frequencies: two band centres, or three fields per band of a user-defined table.
    int n = 0;
    // The count stops at the first empty cell, so bands after a gap in row 6 are not seen.
    while (!GetCellText(6, n + 1).isEmpty())
        ++n;
    const bool row7 = !GetCellText(7, 1).isEmpty();
    const bool row8 = !GetCellText(8, 1).isEmpty();
    // An empty cell (8,1) alone is enough for third-octave bands, whatever else rows 6 and 7 hold.
    // Cells 100, 125, 160 with row 8 empty give a range from 100 to 125, since only the first two
    // are used.
    if ((n == 2 && !row7) || !row8) {
        if (n < 2)
            Fail(QStringLiteral("ZoExcel2Text: Failed to export frequencies.\n%1: the first and last band frequencies "
                                "are expected in row 6.")
                     .arg(Where(6, n + 1)));
        text += DataSheet::kThirdOctaveKeyword + QLatin1Char('\n') + NumberCell(6, 1, true) + QLatin1Char('\n')
            + NumberCell(6, 2, true) + QLatin1Char('\n');
    } else if (n > 2) {
        // The first and last band come before the table; ZoText2Excel stops reading the table at
        // the line that begins with that last band.
        text += DataSheet::kUserDefinedKeyword + QLatin1Char('\n') + GetCellText(6, 1) + QLatin1Char('\n')
            + GetCellText(6, n) + QLatin1Char('\n');
        for (int c = 1; c <= n; ++c)
            text += QStringLiteral("%1\t%2\t%3\n").arg(GetCellText(6, c), GetCellText(7, c), GetCellText(8, c));
    }

    // The blocks: a header row whose column 2 holds a name, items in the columns to the first
    // empty header cell, the next block one row below the longest item column.
    std::vector<Block> blocks;
    // With a one-name header in row 10 and values in rows 11 and 12, end becomes 13, the empty
    // row, and the next header is looked for in row 14. More than one empty row between blocks
    // ends the search.
    for (int r = DataSheet::kFirstBlockRow; !GetCellText(r, 2).isEmpty();) {
        const int valuesFrom = clf ? r + 2 : r + 1;
        int end = valuesFrom;
        for (int c = 2; !GetCellText(r, c).isEmpty(); ++c) {
            int e = valuesFrom;
            while (!GetCellText(e, c).isEmpty())
                ++e;
            // The longest column decides, so a short column beside it cannot make a value row look
            // like the next header.
            end = std::max(end, e);
        }
        blocks.push_back({r, end + 1});
        r = end + 1;
    }

    // The subsystem list: each marked name once, in the order the header rows show them.
    QStringList names;
    for (const Block& b : blocks) {
        for (int r = b.header; r < b.header + type.namesPerItem; ++r) {
            // The first header row sets the width for the second one too. All of row one is listed
            // before row two, so the pairs A/C and B/D give the order A, C, B, D when row one
            // reads A, C, B, D.
            for (int c = 2; !GetCellText(b.header, c).isEmpty(); ++c) {
                const QString marked = DecorateSubsystemName(GetCellText(r, c));
                if (!marked.isEmpty() && !names.contains(marked))
                    names << marked;
            }
        }
    }
    for (const QString& s : names)
        text += s + QLatin1Char('\n');
    // This leaves two empty lines between the list and the section line. ZoText2Excel skips
    // exactly that many lines, so the two must change together.
    text += QStringLiteral("\n\n%1\n").arg(QLatin1String(type.section));

    for (const Block& b : blocks) {
        const QString label = GetCellText(b.header, 1);
        for (int c = 2; !GetCellText(b.header, c).isEmpty(); ++c) {
            QString values;
            // The values are checked before the name is looked up, so text among the numbers stops
            // the conversion even in a column whose subsystem is unknown.
            for (int r = clf ? b.header + 2 : b.header + 1; !GetCellText(r, c).isEmpty(); ++r)
                values += QLatin1Char('\t') + NumberCell(r, c);
            const QString a = DecorateSubsystemName(GetCellText(b.header, c));
            if (a.isEmpty())
                continue;
            if (clf) {
                const QString second = DecorateSubsystemName(GetCellText(b.header + 1, c));
                if (second.isEmpty())
                    continue;
                // Pairs sit in columns 2 and 3, 4 and 5, and so on. The even column opens the item
                // with its header, and the odd one adds the line for the opposite direction.
                if (c % 2 == 0)
                    text += ItemHeader(type, a, second, DataSheet::kClfCode);
                text += a + QLatin1Char('\t') + second + values + QLatin1Char('\n');
                continue;
            }
            int code = DataSheet::kTotalDlfCode;
            if (typeRow == DataSheet::kIntrinsicDlfs)
                code = DataSheet::kIntrinsicDlfCode;
            else if (typeRow == DataSheet::kInputPowers) {
                // The label decides the code for "#IP" and "#IE". Under any other label the wave
                // mark of the name does: the tests get 64 for C- and 66 for B-F from the same
                // "#IPV" block.
                if (label == QLatin1String("#IP"))
                    code = DataSheet::kInputPowerCode;
                else if (label == QLatin1String("#IE"))
                    code = DataSheet::kInputEnergyCode;
                else
                    code = CGfxUtil::GetWaveType(a, 1) == CGfxUtil::kWaveCavity ? DataSheet::kCavityInputCode
                                                                               : DataSheet::kOtherInputCode;
            }
            text += ItemHeader(type, a, QString(), code) + a + values + QLatin1Char('\n');
        }
    }

    // The model's data texts end their lines with CR LF, as the data text writer does.
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    const QString path = TextFilePath(m_workbookPath, sheet, m_textFolder);
    // Write returns the reason of a failure, and an empty string means success. The path joins the
    // written list only after that.
    const QString reason = CAtomicFile::Write(path, bytes);
    if (!reason.isEmpty())
        Fail(QStringLiteral("ZoExcel2Text: Failed to open a text file.\n[%1], sheet [%2]: %3")
                 .arg(m_workbookPath, GetSheetName(), reason));
    m_written << QFileInfo(path).absoluteFilePath();
}
