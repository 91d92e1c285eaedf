// The data-sheet converters: workbook sheets of user loss factors and input powers into the data
// text and back, the model's data export to and import from .xlsx through them, old .xls
// workbooks read as their .xlsx, and damaged workbooks that stop the conversion with a message
// naming the file and cell.
#include "BiffWorkbookWriter.h"

#include "model/tests/ModelCoreTestSupport.h"

#include "exchange/CDataSheetFormat.h"
#include "exchange/CRevoWorkbookConverter.h"
#include "exchange/ZoExcel2Text.h"
#include "exchange/ZoText2Excel.h"

#include "model/CHSEAGeneralData.h"

#include "element/CZoDlfFunc.h"
#include "workbook/CWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <memory>

namespace {

using Rows = std::vector<std::vector<const char*>>;

/// Writes rows of cells from (1, 1) on ("" leaves a cell empty).
void Fill(CWorksheet& sheet, const Rows& rows, int firstRow = 1)
{
    // A row written as {""} sets no cell but still takes up its row, which is how the tables below
    // leave the empty row between blocks.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (*rows[r][c])
                sheet.SetText(firstRow + int(r), int(c) + 1, QString::fromUtf8(rows[r][c]));
}

/// A data sheet: header, name and third-octave bands 100 to 400 Hz, then the blocks from row 10.
void MakeDataSheet(CWorksheet& sheet, const char* marker, const Rows& blocks)
{
    // Rows 7 to 9 stay empty, so ConvertSheet takes the two values in row 6 as third-octave
    // limits. The blocks must start in row 10, the first row it searches for a header.
    Fill(sheet, {{"#@made by hand"}, {"# second"}, {"#"}, {marker}, {"My data"}, {"100", "400"}});
    Fill(sheet, blocks, 10);
}

QString ReadText(const QString& path)
{
    // Line ends are reduced to LF so that expected texts can be written plainly. A file that
    // cannot be opened gives an empty string, which then fails the comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       : QString();
}

// The first three lines of sheets made by MakeDataSheet. Expected texts start with the type marker
// and are appended to this.
const char* const kHead = "#@made by hand\n# second\n#\n";

class DataSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.reset(MakeTestModel(nullptr));
        project.reset(MakeTestProject());
        // The context holds a plain pointer; the fixture keeps the ownership.
        context.projects = {project.get()};
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    /// Saves a one-sheet workbook made by `make`.
    template <class Make>
    QString Book(const QString& name, Make make)
    {
        // A name used again overwrites the earlier workbook, which the loops below rely on when
        // each case saves under the same name.
        auto book = CWorkbook::CreateNew();
        make(*book->GetSheet(1));
        book->Save(Path(name));
        return Path(name);
    }
    /// The same, written as an old .xls.
    template <class Make>
    QString OldBook(const QString& name, Make make, const BiffWorkbookWriter::Options& options = {})
    {
        auto book = CWorkbook::CreateNew();
        make(*book->GetSheet(1));
        // An EXPECT and not an ASSERT, since a function that returns a value cannot use the fatal
        // form. The path comes back even when writing failed.
        EXPECT_TRUE(BiffWorkbookWriter::Write(*book, Path(name), options));
        return Path(name);
    }

    QTemporaryDir dir;
    // Declared before the model and the project, so it is built before them and destroyed after
    // them.
    CTestRevoContext context;
    std::unique_ptr<CModelData> model;
    std::unique_ptr<CHSEAProject> project;
};

} // namespace

// Each case goes from workbook to text and is compared as a whole. The marked ones then go back
// into a new workbook and out again, which checks that both converters agree on rows, columns and
// codes.
TEST_F(DataSheetTest, EachDataTypeGivesItsText)
{
    // Bands 100 and 125 Hz; names the model does not know are left out of the text.
    const struct {
        const char* marker;
        Rows blocks;
        const char* text; // after the header lines
        bool roundTrip;   // the text comes back unchanged through a workbook
    } cases[] = {
        {"#Total DLFs Data",
         {{"", "A", "C-", "Z"}, {"100", "0.01", "0.5", "1"}, {"125", "0.02", "0.25", "2"}},
         "#Total DLFs Data\n[My data]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\nA-F\nC-\n\n\n[Total DLFs]\n"
         "[Total DLF [A-F]]\t42\nA-F\t0.01\t0.02\n[Total DLF [C-]]\t42\nC-\t0.5\t0.25\n",
         false},
        {"#Intrinsic DLFs Data",
         {{"", "B"}, {"", "0.001"}, {"", "1e-05"}},
         "#Intrinsic DLFs Data\n[My data]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\nB-F\n\n\n[Intrindic DLFs]\n"
         "[Intrinsic DLF [B-F]]\t43\nB-F\t0.001\t1e-05\n",
         true},
        {"#CLFs Data",
         {{"", "A", "C", "B", "D-"}, {"", "C", "A", "D", "B"}, {"", "0.1", "0.2", "0.3", "0.4"}, {"", "1", "2", "3", "4"}},
         "#CLFs Data\n[My data]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\nA-F\nC-\nB-F\nD-\n\n\n[CLFs]\n"
         "[CLF [A-F <-> C-]]\t36\nA-F\tC-\t0.1\t1\nC-\tA-F\t0.2\t2\n[CLF [B-F <-> D-]]\t36\nB-F\tD-\t0.3\t3\n"
         "D-\tB-F\t0.4\t4\n",
         true},
        // A pair whose even column is unknown: the odd column's line comes without a header.
        {"#CLFs Data",
         {{"", "Q", "B"}, {"", "B", "C"}, {"", "0.3", "0.4"}},
         "#CLFs Data\n[My data]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\nB-F\nC-\n\n\n[CLFs]\nB-F\tC-\t0.4\n", false},
        // Blocks are one empty row apart; "#IP" and "#IE" give their codes, any other label the
        // code of the subsystem's kind.
        {"#Input Power Data",
         {{"#IP", "A"}, {"", "1"}, {"", "1.5"}, {""}, {"#IE", "C"}, {"", "2"}, {"", "3"}, {""}, {"#IPV", "C", "B"},
          {"", "4", "5"}, {"", "6", "7"}},
         "#Input Power Data\n[My data]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\nA-F\nC-\nB-F\n\n\n[Input powers]\n"
         "[A-F]\t3\nA-F\t1\t1.5\n[C-]\t5\nC-\t2\t3\n[C-]\t64\nC-\t4\t6\n[B-F]\t66\nB-F\t5\t7\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString book = Book(QStringLiteral("data.xlsx"), [&](CWorksheet& s) {
            MakeDataSheet(s, c.marker, c.blocks);
            // Replaces the 400 Hz that MakeDataSheet put in, so the range has two bands and
            // matches the two values per column.
            s.SetText(6, 2, QStringLiteral("125"));
        });
        ZoExcel2Text converter(model.get());
        converter.Convert(book, 1);
        // Checks the file name, the absolute path and that a single sheet gives a single file.
        ASSERT_EQ(converter.GetWrittenFiles(), QStringList{QDir(dir.path()).absoluteFilePath(QStringLiteral("data_1.txt"))});
        EXPECT_EQ(ReadText(converter.GetWrittenFiles()[0]).toStdString(), kHead + std::string(c.text));
        // The pair without a header could not make this trip: ZoText2Excel would take its only
        // line for an item header and then stop because the two value lines are missing.
        if (!c.roundTrip)
            continue;
        const QString copy = Path(QStringLiteral("copy.xlsx"));
        {
            // The inner scope ends this converter, and with it its workbook session, before the
            // copy is opened again.
            ZoText2Excel back;
            ASSERT_TRUE(back.Convert(copy, converter.GetWrittenFiles()));
        }
        // The copy holds names that already carry their marks, so this also shows that marking a
        // name twice changes nothing. Its text is copy_1.txt and leaves data_1.txt alone.
        ZoExcel2Text again(model.get());
        again.Convert(copy, 1);
        EXPECT_EQ(ReadText(again.GetWrittenFiles()[0]).toStdString(), kHead + std::string(c.text));
    }
}

TEST_F(DataSheetTest, SheetNumbersAndFrequencyForms)
{
    // Each sheet has a different name and value, so a text taken from the wrong sheet would show.
    auto book = CWorkbook::CreateNew();
    book->InsertSheet(QStringLiteral("Second"), 1);
    MakeDataSheet(*book->GetSheet(1), "#Total DLFs Data", {{"", "A"}, {"", "1"}});
    MakeDataSheet(*book->GetSheet(2), "#Total DLFs Data", {{"", "B"}, {"", "2"}});
    book->Save(Path(QStringLiteral("two.xlsx")));
    ZoExcel2Text converter(model.get());
    // The workbook has two sheets, so number 3 is past the end: no exception, no file and an empty
    // list.
    converter.Convert(Path(QStringLiteral("two.xlsx")), 3);
    EXPECT_TRUE(converter.GetWrittenFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("two_3.txt"))));
    // The same converter runs again, this time over all sheets. The size check also shows that the
    // list starts afresh with each run.
    converter.Convert(Path(QStringLiteral("two.xlsx")), 0);
    ASSERT_EQ(converter.GetWrittenFiles().size(), 2);
    EXPECT_TRUE(converter.GetWrittenFiles()[1].endsWith(QLatin1String("/two_2.txt")));
    // The single value belongs to B, which only the second sheet holds.
    EXPECT_TRUE(ReadText(converter.GetWrittenFiles()[1]).endsWith(QLatin1String("B-F\t2\n")));

    const char* third = "THIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n400\n";
    const struct {
        const char* what;
        Rows rows6to8;
        // Null and empty differ here: an empty string is a conversion that succeeds and writes no
        // frequency lines.
        const char* section; // null: the conversion stops
    } cases[] = {
        {"two values, rows 7 and 8 empty", {{"100", "400"}}, third},
        {"more values, cell (8,1) empty", {{"100", "125", "160"}, {"a"}}, "THIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\n"},
        {"more values, row 8 filled",
         {{"10", "20", "30"}, {"1", "2", "3"}, {"x", "y", "z"}},
         "USER_DEFINED_FREQUENCY_DOMAIN\n10\n30\n10\t1\tx\n20\t2\ty\n30\t3\tz\n"},
        {"two values, rows 7 and 8 filled", {{"100", "400"}, {"1"}, {"2"}}, ""},
        {"row 6 empty", {}, nullptr},
        {"one value", {{"100"}}, nullptr},
        {"a band that is no number", {{"100", "high"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled by hand because MakeDataSheet fixes row 6. Rows 2 and 3 are empty, so the
        // expected text has two empty lines after "#@h".
        const QString path = Book(QStringLiteral("bands.xlsx"), [&](CWorksheet& s) {
            Fill(s, {{"#@h"}, {""}, {""}, {"#Total DLFs Data"}, {"Name"}});
            Fill(s, c.rows6to8, 6);
            Fill(s, {{"", "A"}, {"", "1"}}, 10);
        });
        ZoExcel2Text one(model.get());
        if (!c.section) {
            // Caught by hand and not with EXPECT_THROW, because the message itself is under test.
            // Reaching the failure line means nothing was thrown.
            try {
                one.Convert(path, 1);
                ADD_FAILURE() << "converted";
            } catch (const CDataSheetError& e) {
                EXPECT_TRUE(e.GetMessage().contains(QLatin1String("Failed to export frequencies"))) << e.what();
                // The path gets into the message through Where, for the missing cells and for the
                // cell that holds no number alike.
                EXPECT_TRUE(e.GetMessage().contains(path)) << e.what();
            }
            continue;
        }
        one.Convert(path, 1);
        // One value per item is enough whatever the number of bands, since ConvertSheet does not
        // compare the two counts. The section text takes the place of %1 between the name and the
        // subsystem list.
        EXPECT_EQ(ReadText(one.GetWrittenFiles()[0]).toStdString(),
                  QStringLiteral("#@h\n\n\n#Total DLFs Data\n[Name]\n%1A-F\n\n\n[Total DLFs]\n[Total DLF [A-F]]\t42\nA-F\t1\n")
                      .arg(QString::fromUtf8(c.section))
                      .toStdString());
    }
}

TEST_F(DataSheetTest, DamagedWorkbooksStopWithFileAndCell)
{
    // An intact workbook whose bytes are the base for the damaged copies, so each copy differs
    // from a readable file in one respect only.
    const QString good = Book(QStringLiteral("good.xlsx"),
                              [](CWorksheet& s) { MakeDataSheet(s, "#Total DLFs Data", {{"", "A"}, {"", "0.5"}}); });
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The file object goes out of scope on return, which flushes and closes it before the path is
    // used.
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return Path(name);
    };
    /// The good workbook with one part replaced (or removed when `to` is empty).
    auto changed = [&](const QString& name, const char* part, const QByteArray& from, const QByteArray& to) {
        // Starts from the intact bytes each time, so changes do not add up from case to case.
        const QString path = write(name, bytes);
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &code);
        EXPECT_NE(z, nullptr);
        const zip_int64_t index = zip_name_locate(z, part, 0);
        EXPECT_GE(index, 0);
        // An empty `from` is what selects removal; `to` is not looked at in that case.
        if (from.isEmpty()) {
            zip_delete(z, zip_uint64_t(index));
        } else {
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
            QByteArray xml;
            char buffer[4096];
            // A read returns the number of bytes, 0 at the end and a negative number on an error,
            // and both of the latter end the loop.
            for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
                xml.append(buffer, qsizetype(n));
            zip_fclose(f);
            // Without this check a changed sheet layout would make the replacement do nothing, and
            // the case would run on an undamaged workbook.
            EXPECT_TRUE(xml.contains(from)) << xml.constData();
            xml.replace(from, to);
            // The last argument 0 leaves the buffer with the caller, and libzip reads it only when
            // the archive is closed. The close below therefore has to come while `xml` is still in
            // scope, which is why this branch does not share the one at the end.
            zip_source_t* s = zip_source_buffer(z, xml.constData(), zip_uint64_t(xml.size()), 0);
            EXPECT_GE(zip_file_add(z, part, s, ZIP_FL_OVERWRITE), 0);
            EXPECT_EQ(zip_close(z), 0);
            return path;
        }
        // The removal is only marked until now; closing the archive writes it to the file.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    };
    // The files are all made while this table is built, before the first conversion runs. In the
    // huge case row 1048577 is one past the last row an .xlsx sheet can have.
    const struct {
        const char* what;
        QString path;
        // For the text among the numbers this is B12: the header is in row 10, 0.5 in row 11 and
        // the word in row 12.
        const char* says;
    } cases[] = {
        {"truncated zip", write(QStringLiteral("cut.xlsx"), bytes.left(bytes.size() / 2)), "Failed to open the Excel file"},
        {"missing sheet", changed(QStringLiteral("nosheet.xlsx"), "xl/worksheets/sheet1.xml", {}, {}),
         "Failed to open the Excel file"},
        {"text in a number cell",
         Book(QStringLiteral("text.xlsx"), [](CWorksheet& s) { MakeDataSheet(s, "#Total DLFs Data", {{"", "A"}, {"", "0.5"}, {"", "lots"}}); }),
         "cell B12"},
        {"huge dimension",
         changed(QStringLiteral("huge.xlsx"), "xl/worksheets/sheet1.xml", "<sheetData>",
                 "<sheetData><row r=\"1048577\"><c r=\"B1048577\"><v>1</v></c></row>"),
         "Failed to open the Excel file"},
        {"not a data sheet", Book(QStringLiteral("plain.xlsx"), [](CWorksheet& s) { s.SetText(1, 1, "Results"); }),
         "This is not a data sheet [Sheet1]"},
        {"unknown data type",
         Book(QStringLiteral("kind.xlsx"), [](CWorksheet& s) { MakeDataSheet(s, "#CLF Data", {}); }), "Invalid data type [#CLF Data]"},
        {"no data name",
         Book(QStringLiteral("noname.xlsx"), [](CWorksheet& s) { Fill(s, {{"#@"}, {""}, {""}, {"#CLFs Data"}}); }),
         "Empty data name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZoExcel2Text converter(model.get());
        try {
            converter.Convert(c.path, 1);
            ADD_FAILURE() << "converted";
        } catch (const CWorkbookError& e) {
            EXPECT_TRUE(e.GetMessage().contains(QLatin1String(c.says))) << e.what();
        }
        // Each case has its own file name, so a text left by another case cannot confuse this
        // check. For the bad number cell it shows that the text is written only after the whole
        // sheet was read.
        EXPECT_FALSE(QFile::exists(ZoExcel2Text::TextFilePath(c.path, 1)));
    }

    // Text files that are not data texts stop the way back, naming the file and line.
    const QString notes = write(QStringLiteral("notes.txt"), "#@h\n\n\n#Total DLFs Data\n[N]\nOCTAVE_FREQUENCY_DOMAIN\n125\n500\n");
    // The first text stops at its band keyword, because octave bands have no form in a data sheet.
    // This one has a valid header and bands and stops at "ten", the second value of its item.
    const QString badValue = write(QStringLiteral("bad.txt"),
                                   "#@h\n\n\n#Total DLFs Data\n[N]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n400\nA-F\n\n\n"
                                   "[Total DLFs]\n[Total DLF [A-F]]\t42\nA-F\t0.1\tten\n");
    for (const QString& text : {notes, badValue}) {
        const QString target = Path(QStringLiteral("never.xlsx"));
        ZoText2Excel back;
        try {
            back.Convert(target, {text});
            ADD_FAILURE() << "converted";
        } catch (const CDataSheetError& e) {
            EXPECT_TRUE(e.GetMessage().contains(text)) << e.what();
        }
        // The workbook is saved after the last text, so a text that stops must leave no file at
        // the target.
        EXPECT_FALSE(QFile::exists(target));
    }
}

// Runs the whole way through the project: export to a workbook, import of that workbook, then a
// refused format and a damaged file. The converter registered here is what links the project to
// the two sheet converters.
TEST_F(DataSheetTest, ModelDataGoesToAWorkbookAndComesBack)
{
    CRevoWorkbookConverter converter;
    SetRevoWorkbookConverter(&converter);
    auto set = std::make_unique<CHSEAGeneralData>(QStringLiteral("Damping"), nullptr, 59, 0, 100.0, 400.0);
    set->SetKind(CHSEAGeneralData::kTotalDlfs);
    // The data set owns the function, so the pointer is good only as long as `set` lives.
    CZoDlfFunc* f = set->CreateTotalDlfFunc(QStringLiteral("A-F"));
    // Each band gets a different value, 0.0125, 0.025, 0.0375 and so on, so values moved by one
    // band would not pass.
    for (int b = 0; b < f->GetDataCount(); ++b)
        f->DataValue(b) = 0.0125 * (b + 1);
    QString error;
    const QString book = Path(QStringLiteral("export.xlsx"));
    // The export returns 1 on success and 0 on failure, with the reason in `error`.
    ASSERT_EQ(project->ExportDataFile(book, set.get(), false, &error), 1) << error.toStdString();
    // Reads the workbook directly, so the type marker in row 4 is confirmed without the importing
    // code.
    EXPECT_EQ(CWorkbook::Open(book)->GetSheet(1)->GetText(4, 1), QStringLiteral("#Total DLFs Data"));

    auto* back = dynamic_cast<CHSEAGeneralData*>(project->ImportDataFile(book, false));
    // The cast gives null both for a failed import and for a data set of another class; the
    // messages shown to the user are printed to tell which.
    ASSERT_TRUE(back) << context.ui.messages.join(QLatin1Char('\n')).toStdString();
    const CZoDlfFunc* g = back->FindTotalDlfFunc(QStringLiteral("A-F"));
    ASSERT_TRUE(g);
    // The counts are compared first, with a fatal check, so the loop does not read past the
    // imported bands.
    ASSERT_EQ(g->GetDataCount(), f->GetDataCount());
    for (int b = 0; b < f->GetDataCount(); ++b)
        EXPECT_DOUBLE_EQ(g->DataValue(b), f->DataValue(b)) << b;

    // An old workbook kind is not written, under its name or another.
    EXPECT_EQ(project->ExportDataFile(Path(QStringLiteral("old.xls")), set.get(), false, &error), 0);
    // Both names are checked: the export must neither write new-format content under the old
    // suffix nor quietly choose another file name.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("old.xls"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("old.xlsx"))));
    EXPECT_TRUE(context.ui.messages.last().contains(QLatin1String(".xlsx files only"))) << context.ui.messages.last().toStdString();
    // The caller (a client over automation) gets the converter's reason, not a bare refusal.
    EXPECT_TRUE(error.contains(QLatin1String(".xlsx files only"))) << error.toStdString();
    EXPECT_TRUE(error.contains(Path(QStringLiteral("old.xls")))) << error.toStdString();

    // A damaged workbook: its message, and nothing imported.
    const int children = project->GetChildCount();
    QFile cut(Path(QStringLiteral("cut.xlsx")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip entry and then has no archive, so a look at the first
    // bytes alone would accept it.
    cut.write("PK\x03\x04 not much");
    // Closed before the import so that the bytes are on disk when the file is read.
    cut.close();
    // The refused export above left its message here; cleared, the first entry must come from this
    // import.
    context.ui.messages.clear();
    EXPECT_EQ(project->ImportDataFile(cut.fileName(), false), nullptr);
    EXPECT_EQ(project->GetChildCount(), children);
    ASSERT_FALSE(context.ui.messages.isEmpty());
    EXPECT_TRUE(context.ui.messages.front().contains(QLatin1String("Failed to open the Excel file")));
    // The converter is a local, so its registered pointer is taken back before it goes out of
    // scope.
    SetRevoWorkbookConverter(nullptr);
}

TEST_F(DataSheetTest, OldXlsWorkbooksConvertAsTheirXlsx)
{
    // One sheet for each block layout: a single row of names, two rows of names, and several
    // blocks below each other.
    const struct {
        const char* marker;
        Rows blocks;
    } sheets[] = {
        {"#Total DLFs Data", {{"", "A", "C-"}, {"100", "0.01", "0.5"}, {"125", "0.02", "0.25"}}},
        {"#CLFs Data", {{"", "A", "C"}, {"", "C", "A"}, {"", "0.1", "0.2"}, {"", "1", "2"}}},
        {"#Input Power Data", {{"#IP", "A"}, {"", "1"}, {"", "1.5"}, {""}, {"#IPV", "C", "B"}, {"", "4", "5"}, {"", "6", "7"}}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.marker);
        // One filler serves both formats, so a difference between the texts can only come from
        // reading the workbook.
        auto make = [&](CWorksheet& s) {
            MakeDataSheet(s, sheet.marker, sheet.blocks);
            s.SetText(6, 2, QStringLiteral("125"));
        };
        ZoExcel2Text fromXlsx(model.get());
        fromXlsx.Convert(Book(QStringLiteral("new.xlsx"), make), 1);
        ZoExcel2Text fromXls(model.get());
        fromXls.Convert(OldBook(QStringLiteral("old.xls"), make), 1);
        // The base names differ on purpose: the text name drops the suffix, and with equal names
        // the second text would replace the first.
        ASSERT_EQ(fromXls.GetWrittenFiles(), QStringList{QDir(dir.path()).absoluteFilePath(QStringLiteral("old_1.txt"))});
        const QString text = ReadText(fromXls.GetWrittenFiles()[0]);
        // Two empty texts would also be equal, so this makes sure there is content to compare.
        EXPECT_TRUE(text.contains(QLatin1String("A-F"))) << text.toStdString();
        EXPECT_EQ(text.toStdString(), ReadText(fromXlsx.GetWrittenFiles()[0]).toStdString());
    }

    // The model's data import takes an old workbook as it takes a .xlsx.
    CRevoWorkbookConverter converter;
    SetRevoWorkbookConverter(&converter);
    const QString old = OldBook(QStringLiteral("dlfs.xls"), [](CWorksheet& s) {
        // The bands stay at 100 to 400 Hz here, and the seven rows match them. The frequencies in
        // column 1 are labels for the reader of the sheet; ConvertSheet does not use them.
        MakeDataSheet(s, "#Total DLFs Data", {{"", "A"}, {"100", "0.01"}, {"125", "0.02"}, {"160", "0.03"}, {"200", "0.04"},
                                              {"250", "0.05"}, {"315", "0.06"}, {"400", "0.07"}});
    });
    auto* back = dynamic_cast<CHSEAGeneralData*>(project->ImportDataFile(old, false));
    // Taken back before the fatal checks, which leave the test at once on failure and would
    // otherwise keep a pointer to a destroyed converter registered.
    SetRevoWorkbookConverter(nullptr);
    ASSERT_TRUE(back) << context.ui.messages.join(QLatin1Char('\n')).toStdString();
    const CZoDlfFunc* g = back->FindTotalDlfFunc(QStringLiteral("A-F"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GetDataCount(), 7);
    // Band b must hold 0.01 times b + 1, from 0.01 at 100 Hz to 0.07 at 400 Hz. The comparison
    // allows the last-digit differences that this multiplication brings.
    for (int b = 0; b < 7; ++b)
        EXPECT_DOUBLE_EQ(g->DataValue(b), 0.01 * (b + 1)) << b;
}

TEST_F(DataSheetTest, DamagedXlsWorkbooksStopWithFileAndCell)
{
    // Shared by the intact workbook and by the two damaged through writer options, so those differ
    // from it only in the option set.
    auto good = [](CWorksheet& s) { MakeDataSheet(s, "#Total DLFs Data", {{"", "A"}, {"", "0.5"}}); };
    QFile whole(OldBook(QStringLiteral("good.xls"), good));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // With an empty file the truncated case below would test an empty file and not a cut one.
    ASSERT_FALSE(bytes.isEmpty());
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return Path(name);
    };
    BiffWorkbookWriter::Options dropped, huge;
    dropped.dropSheet = 1;
    // 0x40000000 is 1,073,741,824 rows, while an .xls sheet ends at 65,536. The reader has to
    // refuse such a size and not trust it.
    huge.rowsOverride = 0x40000000;
    // A compound file is the container of the .xls format. The text file case begins with "#@"
    // like a data sheet, but it has no such container and must stop when it is opened.
    const struct {
        const char* what;
        QString path;
        const char* says;
    } cases[] = {
        {"truncated", write(QStringLiteral("cut.xls"), bytes.left(bytes.size() / 2)), "Failed to open the Excel file"},
        {"not a compound file", write(QStringLiteral("notes.xls"), "#@ a text file\n"), "Failed to open the Excel file"},
        {"missing sheet", OldBook(QStringLiteral("nosheet.xls"), good, dropped), "Failed to open the Excel file"},
        {"text in a number cell",
         OldBook(QStringLiteral("text.xls"), [](CWorksheet& s) { MakeDataSheet(s, "#Total DLFs Data", {{"", "A"}, {"", "0.5"}, {"", "lots"}}); }),
         "cell B12"},
        {"huge dimension", OldBook(QStringLiteral("huge.xls"), good, huge), "Failed to open the Excel file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZoExcel2Text converter(model.get());
        try {
            converter.Convert(c.path, 1);
            ADD_FAILURE() << "converted";
        } catch (const CWorkbookError& e) {
            EXPECT_TRUE(e.GetMessage().contains(QLatin1String(c.says))) << e.what();
            // The path must appear for both kinds of failure: Convert adds it when the workbook
            // does not open, and Where adds it when a cell is wrong.
            EXPECT_TRUE(e.GetMessage().contains(c.path)) << e.what();
        }
        // Convert was given no text folder, so the text would lie beside the workbook, where
        // TextFilePath points by default.
        EXPECT_FALSE(QFile::exists(ZoExcel2Text::TextFilePath(c.path, 1)));
    }
}
