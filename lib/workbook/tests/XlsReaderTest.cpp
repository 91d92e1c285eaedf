// Old .xls workbooks read into the same sheets and cell texts as the .xlsx of the same workbook;
// files are told apart by their contents, not their names; damaged .xls files give an error
// naming the file (and the sheet where it is known), never a crash or a workbook.
#include "BiffWorkbookWriter.h"

#include "workbook/CWorkbook.h"
#include "workbook/CXlsReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// Texts and numbers of every kind the readers meet, a text long enough to be continued over
/// records, an empty sheet and names beyond Latin-1.
std::unique_ptr<CWorkbook> XlsSample()
{
    auto book = CWorkbook::CreateNew();
    book->RenameSheet(1, QStringLiteral("Data"));
    CWorksheet& s = *book->GetSheet(1);
    const char* texts[][4] = {
        {"#@header", "", "Dämpfung 東京", "x"},
        {"100", "0.5", "1e-05", "-3"},
        {"12.5", "3.14159265358979", "1e+20", "0"},
        {"A-F", "A-F", "text with  two spaces", " lead"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (*texts[r][c])
                s.SetText(r + 1, c + 1, QString::fromUtf8(texts[r][c]));
    s.SetText(300, 40, QString(5000, QLatin1Char('w')));
    s.SetText(301, 1, QStringLiteral("after the long text"));
    book->InsertSheet(QStringLiteral("Empty"), 1);
    book->InsertSheet(QStringLiteral("Ωmega"), 2);
    book->GetSheet(3)->SetText(2, 2, QStringLiteral("42"));
    return book;
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

void ExpectSameBook(const CWorkbook& a, const CWorkbook& b)
{
    ASSERT_EQ(a.GetSheetCount(), b.GetSheetCount());
    for (int i = 1; i <= a.GetSheetCount(); ++i) {
        const CWorksheet& x = *a.GetSheet(i);
        const CWorksheet& y = *b.GetSheet(i);
        EXPECT_EQ(x.GetName(), y.GetName());
        SCOPED_TRACE(x.GetName().toStdString());
        EXPECT_EQ(x.GetCells().size(), y.GetCells().size());
        for (const auto& [rc, cell] : x.GetCells())
            EXPECT_EQ(y.GetText(rc.first, rc.second), cell.text) << rc.first << "," << rc.second;
    }
}

} // namespace

TEST(XlsReader, OldWorkbookReadsAsItsXlsx)
{
    QTemporaryDir dir;
    const auto book = XlsSample();
    const QString xlsx = dir.filePath(QStringLiteral("book.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    book->Save(xlsx);
    ASSERT_TRUE(BiffWorkbookWriter::Write(*book, xls));

    const auto fromXlsx = CWorkbook::Open(xlsx);
    const auto fromXls = CWorkbook::Open(xls);
    ExpectSameBook(*fromXlsx, *fromXls);
    EXPECT_EQ(fromXls->GetPath(), xls);
    EXPECT_EQ(fromXls->GetSheet(1)->GetText(2, 3), QStringLiteral("1e-05"));
    EXPECT_EQ(fromXls->GetSheet(1)->GetText(300, 40).size(), 5000);
    EXPECT_EQ(fromXls->GetSheet(2)->GetCells().size(), 0u);

    // Told apart by content: each opens under the other's extension.
    const QString xlsAsXlsx = dir.filePath(QStringLiteral("old.xlsx"));
    const QString xlsxAsXls = dir.filePath(QStringLiteral("new.xls"));
    ASSERT_TRUE(QFile::copy(xls, xlsAsXlsx));
    ASSERT_TRUE(QFile::copy(xlsx, xlsxAsXls));
    EXPECT_TRUE(CXlsReader::IsXlsFile(xlsAsXlsx));
    EXPECT_FALSE(CXlsReader::IsXlsFile(xlsxAsXls));
    ExpectSameBook(*fromXls, *CWorkbook::Open(xlsAsXlsx));
    ExpectSameBook(*fromXlsx, *CWorkbook::Open(xlsxAsXls));
}

TEST(XlsReader, DamagedFilesGiveAnError)
{
    QTemporaryDir dir;
    const auto book = XlsSample();
    const QByteArray good = BiffWorkbookWriter::Bytes(*book);
    ASSERT_FALSE(good.isEmpty());
    auto variant = [&](const char* name, const BiffWorkbookWriter::Options& o) {
        return WriteFile(dir.filePath(QString::fromLatin1(name)), BiffWorkbookWriter::Bytes(*book, o));
    };
    // One column: within the cells the library keeps, but more rows than the format has.
    const auto narrow = CWorkbook::CreateNew();
    narrow->GetSheet(1)->SetText(1, 1, QStringLiteral("1"));
    // A hundred columns of every row the format has: each sheet fits, the cells kept do not.
    const auto wide = CWorkbook::CreateNew();
    wide->GetSheet(1)->SetText(1, 100, QStringLiteral("1"));
    BiffWorkbookWriter::Options fullHeight;
    fullHeight.rowsOverride = 65536;
    BiffWorkbookWriter::Options badString, huge, tooManyRows, tooFewRows, password, dropped, sizedTwice;
    sizedTwice.sizedTwice = true;
    dropped.dropSheet = 3;
    badString.stringShift = 1000;
    huge.rowsOverride = 0x7FFFFFFF;
    tooManyRows.rowsOverride = CWorkbook::kMaxRows + 1;
    tooFewRows.rowsOverride = 2;
    password.password = true;
    const struct {
        const char* what;
        QString path;
        const char* says;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.xls")), "does not exist"},
        {"not a compound file", WriteFile(dir.filePath(QStringLiteral("notes.xls")), "just some text\n"),
         "is not a workbook file (.xls)"},
        {"empty file", WriteFile(dir.filePath(QStringLiteral("empty.xls")), {}), "is not a workbook file (.xls)"},
        {"header only", WriteFile(dir.filePath(QStringLiteral("head.xls")), good.left(512)), "cut short"},
        {"truncated to half", WriteFile(dir.filePath(QStringLiteral("half.xls")), good.left(good.size() / 2)), "cut short"},
        {"last sector cut", WriteFile(dir.filePath(QStringLiteral("tail.xls")), good.left(good.size() - 100)), "cut short"},
        {"shared text out of range", variant("badstring.xls", badString), "shared text that does not exist"},
        {"huge dimension", variant("huge.xls", huge), "more rows or columns than an old workbook holds"},
        {"sizes past the cells that are kept", WriteFile(dir.filePath(QStringLiteral("wide.xls")), BiffWorkbookWriter::Bytes(*wide, fullHeight)),
         "declare more cells than can be read"},
        {"more rows than a sheet", WriteFile(dir.filePath(QStringLiteral("rows.xls")), BiffWorkbookWriter::Bytes(*narrow, tooManyRows)),
         "more rows or columns than an old workbook holds"},
        {"cell outside the dimension", variant("outside.xls", tooFewRows), "outside the size its sheet declares"},
        {"password", variant("locked.xls", password), "protected by a password"},
        {"a sheet sized twice", variant("twice.xls", sizedTwice), "declares its size twice"},
        {"a sheet's records missing", variant("dropped.xls", dropped), "has no table of cells of its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CWorkbook::Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const CWorkbookError& e) {
            EXPECT_TRUE(e.GetMessage().contains(QLatin1String(c.says))) << e.what();
            EXPECT_TRUE(e.GetMessage().contains(c.path)) << e.what();
        }
    }

    // A number shown as a date reads as the date; one past the year 9999 is refused, as the
    // library would count its days for minutes.
    {
        auto dates = CWorkbook::CreateNew();
        dates->GetSheet(1)->SetText(1, 1, QStringLiteral("36526"));
        BiffWorkbookWriter::Options shown;
        shown.datesShown = true;
        const QString path = WriteFile(dir.filePath(QStringLiteral("date.xls")), BiffWorkbookWriter::Bytes(*dates, shown));
        EXPECT_EQ(CWorkbook::Open(path)->GetSheet(1)->GetText(1, 1), QStringLiteral("2000-01-01"));
        dates->GetSheet(1)->SetText(2, 1, QStringLiteral("1e9"));
        WriteFile(path, BiffWorkbookWriter::Bytes(*dates, shown));
        QString error;
        EXPECT_EQ(CXlsReader::Read(path, &error), nullptr);
        EXPECT_TRUE(error.contains(QLatin1String("beyond the year 9999"))) << error.toStdString();
    }

    // The container's own damage, patched into the good file: the library would read past its
    // buffers or loop on these, so they never reach it.
    auto u32 = [&](qsizetype at) { return uint32_t(uint8_t(good[at])) | uint32_t(uint8_t(good[at + 1])) << 8 |
                                          uint32_t(uint8_t(good[at + 2])) << 16 | uint32_t(uint8_t(good[at + 3])) << 24; };
    auto put32 = [](QByteArray& b, qsizetype at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const qsizetype directory = (qsizetype(u32(48)) + 1) * 512;
    const qsizetype workbookEntry = directory + 128;
    const qsizetype fat = (qsizetype(u32(76)) + 1) * 512;
    const uint32_t streamSectors = (u32(workbookEntry + 120) + 511) / 512;
    QByteArray longName = good, loop = good, shortChain = good, hugeStream = good, cutText = good;
    // The long text goes on in a CONTINUE record (the writer's stream lies in order from sector 0);
    // one that claims fewer bytes than the text's rest.
    for (qsizetype at = 512; at + 4 <= good.size();) {
        const uint32_t type = uint8_t(good[at]) | uint8_t(good[at + 1]) << 8;
        const uint32_t size = uint8_t(good[at + 2]) | uint8_t(good[at + 3]) << 8;
        if (type == 0x003C) {
            ASSERT_GT(size, 100u);
            cutText[at + 2] = char(100);
            cutText[at + 3] = char(0);
            break;
        }
        at += 4 + size;
    }
    put32(hugeStream, workbookEntry + 120, 0x7FFFFFFF);
    longName[workbookEntry + 64] = char(0xFF);
    longName[workbookEntry + 65] = char(0xFF);
    put32(loop, fat + 4 * (streamSectors - 1), 0); // the last sector leads back to the first
    put32(shortChain, workbookEntry + 120, u32(workbookEntry + 120) + 512);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } container[] = {
        {"a directory name longer than its entry", longName, "its directory is damaged"},
        {"a sector chain that loops", loop, "goes on past its size"},
        {"a stream larger than its chain", shortChain, "ends before its size"},
        {"a stream larger than the file", hugeStream, "larger than the file"},
        {"a shared text longer than its record", cutText, "a shared text is longer than its record"},
    };
    for (const auto& c : container) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(dir.filePath(QStringLiteral("container.xls")), c.bytes);
        QString error;
        EXPECT_EQ(CXlsReader::Read(path, &error), nullptr);
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }

    // Every cut of the file fails cleanly or reads (a cut in the padding after the last record).
    for (int size = 0; size < good.size(); size += 97) {
        const QString path = WriteFile(dir.filePath(QStringLiteral("cut.xls")), good.left(size));
        QString error;
        if (!CXlsReader::Read(path, &error)) {
            EXPECT_TRUE(error.contains(path)) << size;
        }
    }
}
