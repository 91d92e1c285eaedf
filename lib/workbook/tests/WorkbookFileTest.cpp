// The .xlsx written from an in-memory workbook and read back: texts, numbers, formats, sheet
// order and charts survive; the raw parts hold what Excel expects; a failed save leaves the old
// file alone; damaged files give an error, never a crash.
#include "workbook/CWorkbook.h"
#include "workbook/CXlsxReader.h"
#include "workbook/CXlsxWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// The raw bytes of one part of a package. An archive that cannot be opened and a part that is not
// there both give an empty array, so callers that go on to use the bytes should first check that
// they got some.
QByteArray ReadPart(const QString& path, const char* part)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, part, 0)) {
        char buffer[4096];
        zip_int64_t n;
        // zip_fread gives 0 at the end and -1 on an error, and both end the loop; after an error
        // the bytes read so far are returned.
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            out.append(buffer, qsizetype(n));
        zip_fclose(f);
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return out;
}

/// A zip holding the given parts.
void WriteZip(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    int code = 0;
    // Starts from an empty archive even when the file already exists.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // A failed ASSERT in this helper leaves only the helper; the calling test carries on.
    ASSERT_NE(z, nullptr);
    // libzip does not copy a source buffer and reads it only in zip_close, so the bytes must stay
    // alive until then. When the vector grows, the QByteArray objects move but the data they point
    // to stays where it is.
    std::vector<QByteArray> keep;
    for (const auto& [name, bytes] : parts) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // Once added, the source belongs to the archive and must not be freed here.
        ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0);
    }
    // The file is written at this point, so most write errors show up only here.
    ASSERT_EQ(zip_close(z), 0);
}

// Two sheets, the new one in second place, with the cells whose texts change or must not change on
// the way through a file, a fully formatted cell, a formatted cell without text, and a chart.
std::unique_ptr<CWorkbook> SampleBook()
{
    auto book = CWorkbook::CreateNew();
    book->InsertSheet(QStringLiteral("Levels - Dash"), 1);
    CWorksheet& s = *book->GetSheet(2);
    s.SetText(2, 2, QStringLiteral("Freq.[Hz]"));
    s.SetText(3, 2, QStringLiteral("100"));
    // Number texts in several spellings: trailing zeros here, an exponent and leading zeros below.
    // They are saved as numbers, so they come back as "-12.34", "1500" and "1".
    s.SetText(3, 3, QStringLiteral("-12.3400"));
    s.SetText(4, 2, QStringLiteral("1.5e+03"));
    s.SetText(4, 3, QStringLiteral("Text with ünïcode"));
    s.SetText(5, 3, QStringLiteral("001"));
    CWorkbookCellFormat& f = s.Cell(2, 2).format;
    f.fill = 0xCCFFCC;
    f.bold = true;
    f.fontSize = 24;
    f.borders[CWorkbookCellFormat::Top].line = EWorkbookLine::Medium;
    f.borders[CWorkbookCellFormat::Left].line = EWorkbookLine::Thin;
    f.borders[CWorkbookCellFormat::Left].rgb = 0xFF0000;
    s.Cell(9, 9).format.borders[CWorkbookCellFormat::Bottom].line = EWorkbookLine::Thick; // no text
    CWorkbookChart chart;
    chart.title = QStringLiteral("ETL (Panel Insulation) [Dash]");
    // Rows and columns count from 1 here, while the drawing part counts from 0: row 7 and column
    // 12 are stored as 6 and 11, which a later test relies on.
    chart.row = 7;
    chart.column = 12;
    // The chart's data is the block from B2 to C4. Its first row holds the heading, so the range
    // of the first column in the chart part starts at B3.
    chart.top = 2;
    chart.left = 2;
    chart.bottom = 4;
    chart.right = 3;
    s.GetCharts().push_back(chart);
    return book;
}

} // namespace

TEST(WorkbookFile, SavedWorkbookReadsBackCellByCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    auto book = SampleBook();
    book->Save(path);
    EXPECT_EQ(book->GetPath(), path);
    // The file gets a new file's permissions, not those of a private temporary file.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    // An ordinary file made in the same folder shows which permissions a new file gets under the
    // current umask, so the test needs no fixed value.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(QFile::permissions(path), QFile::permissions(plain.fileName()));

    QString error;
    auto back = CXlsxReader::Read(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->GetSheetCount(), 2);
    EXPECT_EQ(back->GetSheet(1)->GetName(), QStringLiteral("Sheet1"));
    const CWorksheet& s = *back->GetSheet(2);
    EXPECT_EQ(s.GetName(), QStringLiteral("Levels - Dash"));

    // Texts stay texts; number texts come back as numbers.
    struct Case {
        int row, column;
        const char* text;
    };
    // The expected texts are those of the stored values, not the ones typed in, wherever a cell
    // was saved as a number.
    const Case cases[] = {{2, 2, "Freq.[Hz]"}, {3, 2, "100"},         {3, 3, "-12.34"},
                          {4, 2, "1500"},      {4, 3, "Text with ünïcode"}, {5, 3, "1"}};
    for (const Case& c : cases)
        EXPECT_EQ(s.GetText(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;

    const CWorksheet& original = *book->GetSheet(2);
    EXPECT_EQ(s.FindCell(2, 2)->format, original.FindCell(2, 2)->format);
    // FindCell gives null for a cell that does not exist, so this must hold before the format is
    // compared. The cell has only a border, and must not be dropped for lack of text.
    ASSERT_TRUE(s.FindCell(9, 9));
    EXPECT_EQ(s.FindCell(9, 9)->format, original.FindCell(9, 9)->format);
    // The number format that keeps the four decimals in the file must not come back as formatting
    // of the cell.
    EXPECT_TRUE(s.FindCell(3, 3)->format.IsDefault());

    ASSERT_EQ(s.GetCharts().size(), 1u);
    const CWorkbookChart& chart = s.GetCharts()[0];
    EXPECT_EQ(chart.title, QStringLiteral("ETL (Panel Insulation) [Dash]"));
    // Compares the place and the data range in one step; both must come back counted from 1 again.
    EXPECT_EQ(std::tie(chart.row, chart.column, chart.top, chart.left, chart.bottom, chart.right),
              std::tie(original.GetCharts()[0].row, original.GetCharts()[0].column, original.GetCharts()[0].top,
                       original.GetCharts()[0].left, original.GetCharts()[0].bottom, original.GetCharts()[0].right));

    // What another reader finds in the parts: a solid fill of the palette's colour 35, the
    // decimals kept as a number format, the sheet name quoted in the chart's ranges.
    const QByteArray styles = ReadPart(path, "xl/styles.xml");
    // The colour is stored with an opaque alpha in front, so 0xCCFFCC becomes FFCCFFCC.
    EXPECT_TRUE(styles.contains("FFCCFFCC"));
    EXPECT_TRUE(styles.contains("0.0000"));
    EXPECT_TRUE(ReadPart(path, "xl/charts/chart1.xml").contains("'Levels - Dash'!$B$3:$B$4"));
}

TEST(WorkbookFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.xlsx"));
    SampleBook()->Save(path);
    const QByteArray before = ReadPart(path, "xl/workbook.xml");

    auto bad = CWorkbook::CreateNew();
    // One row past the limit is accepted in memory and refused only on saving, which makes the
    // save itself fail although the path is writable.
    bad->GetSheet(1)->SetText(CWorkbook::kMaxRows + 1, 1, QStringLiteral("too far"));
    EXPECT_THROW(bad->Save(path), CWorkbookError);
    EXPECT_EQ(ReadPart(path, "xl/workbook.xml"), before);
    // Hidden files are listed too, so a temporary whose name starts with a dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.xlsx")});

    EXPECT_THROW(SampleBook()->Save(dir.filePath(QStringLiteral("no/such/folder.xlsx"))), CWorkbookError);
}

TEST(WorkbookFile, SheetNamesFollowTheFileFormatsRules)
{
    auto book = CWorkbook::CreateNew();
    // The new book already has "Sheet1", so "sheet1" clashes regardless of case. The two long
    // names have 31 and 32 characters, the last length allowed and the first refused.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"Dash Panel", true}, {"sheet1", false},       {"", false},   {"a[1]", false},
                 {"x/y", false},       {"'quoted'", false},    {"1234567890123456789012345678901", true},
                 {"12345678901234567890123456789012", false}};
    for (const auto& c : cases)
        EXPECT_EQ(book->CheckSheetName(QString::fromUtf8(c.name), 0).isEmpty(), c.ok) << c.name;
    // A sheet may keep its own name in another case.
    EXPECT_TRUE(book->CheckSheetName(QStringLiteral("SHEET1"), 1).isEmpty());
    // The name is fine but the position is not: a book with one sheet takes a new one at position
    // 1, as SampleBook does, and not at 2.
    EXPECT_THROW(book->InsertSheet(QStringLiteral("b"), 2), CWorkbookError);
}

TEST(WorkbookFile, DamagedFilesGiveAnError)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    SampleBook()->Save(good);
    // Real parts of a good file are reused in the packages below, so that each fails for its own
    // defect.
    const QByteArray sheet = ReadPart(good, "xl/worksheets/sheet2.xml");
    const QByteArray book = ReadPart(good, "xl/workbook.xml");
    const QByteArray rels = ReadPart(good, "xl/_rels/workbook.xml.rels");
    ASSERT_FALSE(sheet.isEmpty());

    QFile text(dir.filePath(QStringLiteral("text.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip at all");
    text.close();
    // A zip keeps its directory at the end, so the first 300 bytes alone cannot be opened as an
    // archive.
    QFile cut(dir.filePath(QStringLiteral("cut.xlsx")));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    cut.write(whole.readAll().left(300));
    cut.close();

    const QString noBook = dir.filePath(QStringLiteral("nobook.xlsx"));
    WriteZip(noBook, {{"xl/worksheets/sheet1.xml", sheet}});
    const QString badString = dir.filePath(QStringLiteral("badstring.xlsx"));
    // The cell refers to shared string 99, and the package has no shared strings at all.
    WriteZip(badString, {{"xl/workbook.xml", book},
                         {"xl/_rels/workbook.xml.rels", rels},
                         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c></row></sheetData></worksheet>"},
                         {"xl/worksheets/sheet2.xml", sheet}});
    const QString badRef = dir.filePath(QStringLiteral("badref.xlsx"));
    // XFE is column 16385, one past the last column XFD.
    WriteZip(badRef, {{"xl/workbook.xml", book},
                      {"xl/_rels/workbook.xml.rels", rels},
                      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>"},
                      {"xl/worksheets/sheet2.xml", sheet}});
    const QString badXml = dir.filePath(QStringLiteral("badxml.xlsx"));
    WriteZip(badXml, {{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>"}});

    const QString files[] = {dir.filePath(QStringLiteral("missing.xlsx")), text.fileName(), cut.fileName(), noBook,
                             badString, badRef, badXml};
    // Both ways in are checked: the reader gives null and a reason, and CWorkbook::Open turns the
    // same failure into an exception.
    for (const QString& f : files) {
        QString error;
        EXPECT_EQ(CXlsxReader::Read(f, &error), nullptr) << f.toStdString();
        EXPECT_FALSE(error.isEmpty()) << f.toStdString();
        EXPECT_THROW(CWorkbook::Open(f), CWorkbookError);
    }
}

TEST(WorkbookFile, RowAndColumnNumbersBeyondTheSheetAreRefused)
{
    // Numbers past 2^31 - 1 read as the largest int; one more would wrap. Each part is the saved
    // sample's with one number changed.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    SampleBook()->Save(good);
    const QByteArray drawing = ReadPart(good, "xl/drawings/drawing1.xml");
    const QByteArray sheet = ReadPart(good, "xl/worksheets/sheet2.xml");
    // These checks make sure the texts to be replaced really occur; without them a change in how
    // the file is written could leave a case that alters nothing useful.
    ASSERT_TRUE(drawing.contains("<xdr:row>6</xdr:row>")) << drawing.constData();
    ASSERT_TRUE(drawing.contains("<xdr:col>11</xdr:col>"));
    ASSERT_TRUE(sheet.contains("<row r=\"3\""));
    // A row or cell without a reference takes the place after the one before it. So an empty row
    // after row 1048576 would be row 1048577, and a cell after XFD1 would be in column 16385; both
    // must be refused although no number in the file is itself too large.
    const struct {
        const char* part;
        QByteArray from, to;
    } cases[] = {
        {"xl/drawings/drawing1.xml", "<xdr:row>6</xdr:row>", "<xdr:row>2147483648</xdr:row>"},
        {"xl/drawings/drawing1.xml", "<xdr:col>11</xdr:col>", "<xdr:col>2147483647</xdr:col>"},
        {"xl/drawings/drawing1.xml", "<xdr:col>11</xdr:col>", "<xdr:col>-2147483649</xdr:col>"},
        {"xl/worksheets/sheet2.xml", "<row r=\"3\"", "<row r=\"2147483648\""},
        {"xl/worksheets/sheet2.xml", "<sheetData>", "<sheetData><row r=\"2147483647\"/><row/>"},
        {"xl/worksheets/sheet2.xml", "<sheetData>", "<sheetData><row r=\"1048576\"/><row/>"},
        {"xl/worksheets/sheet2.xml", "<sheetData>", "<sheetData><row r=\"1\"><c r=\"XFD1\"/><c><v>1</v></c></row>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.constData());
        const QString path = dir.filePath(QStringLiteral("changed.xlsx"));
        // QFile::copy does not overwrite, so the copy left by the previous case has to go first.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        QByteArray bytes = ReadPart(good, c.part);
        // Only the first occurrence is changed.
        bytes.replace(bytes.indexOf(c.from), c.from.size(), c.to);
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &code);
        ASSERT_NE(z, nullptr);
        // The archive reads from bytes when it is closed, so bytes must not change or go away
        // before zip_close.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, c.part, s, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(z), 0);

        QString error;
        EXPECT_EQ(CXlsxReader::Read(path, &error), nullptr);
        // Either wording is accepted: the number itself may be refused, or the position it leads
        // to.
        EXPECT_TRUE(error.contains(QLatin1String("out of range")) || error.contains(QLatin1String("outside the sheet")))
            << error.toStdString();
    }
}

TEST(WorkbookFile, CellReferencesParse)
{
    const struct {
        const char* text;
        // Letters count in base 26 with A as 1: AA is 26 + 1 = 27, ZZ is 26 * 26 + 26 = 702, and
        // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column. Small letters are accepted as
        // well.
        int row, column;
    } good[] = {{"A1", 1, 1}, {"AA7", 7, 27}, {"ZZ3", 3, 702}, {"XFD1048576", 1048576, 16384}, {"b3", 3, 2}};
    for (const auto& c : good) {
        int r = 0, col = 0;
        ASSERT_TRUE(CXlsxReader::ParseCellReference(QString::fromLatin1(c.text), r, col)) << c.text;
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(col, c.column);
    }
    // Refused are a missing row or column, row 0, one step past either limit, anything after the
    // row number, and a letter outside A to Z.
    for (const char* bad : {"", "A", "12", "A0", "XFE1", "A1048577", "A1B", "Ä1"}) {
        int r = 0, col = 0;
        EXPECT_FALSE(CXlsxReader::ParseCellReference(QString::fromUtf8(bad), r, col)) << bad;
    }
}
