// The post-processor's output workbook read into records: configuration, shell blocks with their
// grids, areas, base and trim layers and spectra, the leak sheets; and a table of workbooks that
// break the layout, each refused with the sheet, row and column and no records; all of it also
// from the old .xls format.
#include "BiffWorkbookWriter.h"

#include "exchange/CQuillOutputWorkbook.h"

#include "workbook/CWorkbook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Rows = std::vector<std::vector<const char*>>;

// Writes the rows as text with the first entry in column 1; the sheet's rows and columns count
// from 1. An empty string writes no cell, so the "" entries leave blanks and keep the later
// entries of the row in their columns.
void Fill(CWorksheet& sheet, int row, const Rows& rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (*rows[r][c])
                sheet.SetText(row + int(r), int(c) + 1, QString::fromUtf8(rows[r][c]));
}

/// A workbook of one model: shell P1 with two areas facing cavity C, a skipped block, leaks.
std::unique_ptr<CWorkbook> Sample()
{
    auto book = CWorkbook::CreateNew();
    book->RenameSheet(1, CQuillOutputWorkbook::kConfigSheet);
    // WS_OUTPUT names the sheet that holds the shell blocks, and the LDB_ rows tie a database name
    // to a kind of layer: a FoamDB row is read as kind 3, a PlateDB row as kind 1. A name not
    // listed here, such as SteelDB, is refused.
    Fill(*book->GetSheet(1), 1,
         {{"WS_OUTPUT", "Results"}, {"AUTO_CUTOFF_PEAK_FLAG", "1"}, {"SCAN_GRID_SIZE", "20"},
          {"LDB_DEFAULT_FOAM", "FoamDB"}, {"LDB_DEFAULT_PLATE", "PlateDB"}, {"LDB_DEFAULT_FIBER", "FibreDB"}});
    // A sheet inserted at n is reached as sheet n + 1, so Results is sheet 2, Leak 3 and Leak_IL
    // 4. In Results, P1 starts at row 2, its areas at rows 5 and 21, P2 at row 29, P3 at row 32,
    // and row 35 ends the data. The refusal cases below address cells by these numbers, so a row
    // added here shifts them.
    book->InsertSheet(QStringLiteral("Results"), 1);
    //                  1        2          3     4       5      6      7      8      9     10      11    12
    Fill(*book->GetSheet(2), 1,
         {{"#@M1"},
          {"SHELL", "P1", "2", "-1", "100, 3", "40, 2"},
          {"", "C"},
          {"", "2"},
          {"AREA#", "1"},
          {"", "50"},
          {"", "1"},
          {"", "2"},
          {"head"},
          {"DC-1", "", "2", "1500", "1e9", "4e8", "", "", "", "", "0.3", "", "", "PN", "Name"},
          {"", "FoamDB", "25", "30", "2e5", "1e5", "20000", "0.95", "1.2", "0.1", "", "1"},
          {"", "PlateDB", "1.5,2", "2000", "3e9", "1e9"},
          {"", "0"},
          {"", "-1"},
          {"head"},
          {"", "2.5"},
          {"", "100", "125"},
          {"ABSORPTION", "1.2", "-0.1"},
          {"INSERTION LOSS", "3", "4"},
          {"notes"},
          {"AREA#", "2"},
          {"", "60"},
          {"", "0"},
          {"", "0"},
          {"head"},
          {"", "0"},
          {"", "0"},
          {"head"},
          {"SHELL", "P2", "1", "2"},
          {"", ""},
          {"", "1"},
          {"SHELL", "P3", "1", "2"},
          {"", "C"},
          {"", "-1"},
          {"#END"},
          {"SHELL", "after the end"}});
    book->InsertSheet(QStringLiteral("Leak"), 2);
    // The frequencies sit in row 4 from column 8 on, above the TL values of the leaks. L2 lies on
    // Q, which has no SHELL row, and a blank row stands before L3, so the reader has to pass over
    // both.
    Fill(*book->GetSheet(3), 4, {{"", "", "", "", "", "", "", "100", "125"},
                                 {"L1", "P1", "0.01", "10", "0.02", "0", "1", "20", "25"},
                                 {"L2", "Q", "0.01", "10", "0.02", "0", "1"},
                                 {""},
                                 {"L3", "P2", "0.01", "10", "0.02", "0", "0"},
                                 {"#END"}});
    book->InsertSheet(QStringLiteral("Leak_IL"), 3);
    // The row without a name belongs to the leak above it and holds its second spectrum.
    Fill(*book->GetSheet(4), 4, {{"", "", "100", "125"}, {"L1", "P1", "5", "6"}, {"", "", "7", "8"}});
    return book;
}

/// Saves the workbook as .xlsx, or as an old .xls when the name ends so.
void SaveAs(const CWorkbook& book, const QString& path)
{
    // A name ending in ".xlsx" does not end in ".xls", so this one check tells the two formats
    // apart.
    if (path.endsWith(QLatin1String(".xls")))
        ASSERT_TRUE(BiffWorkbookWriter::Write(book, path));
    else
        const_cast<CWorkbook&>(book).Save(path);
}

} // namespace

// The parameter is the file extension; each TEST_P below runs once for each format with the same
// expectations.
class QuillOutputWorkbookFile : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Formats, QuillOutputWorkbookFile, ::testing::Values("xlsx", "xls"));

TEST_P(QuillOutputWorkbookFile, ReadsShellsAreasLayersSpectraAndLeaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(GetParam()));
    SaveAs(*Sample(), path);
    CQuillOutputWorkbook reader;
    CQuillOutputData data;
    QString error;
    ASSERT_TRUE(reader.Read(path, false, data, &error)) << error.toStdString();
    EXPECT_EQ(data.modelName, QStringLiteral("M1"));
    EXPECT_EQ(data.autoUnpeak, 1);
    // The workbook's 20 is read as 0.02, the same factor of a thousandth that turns the layer
    // thickness 2 into 0.002 below.
    EXPECT_DOUBLE_EQ(data.scanGridSize, 0.02);
    // The SHELL row that follows #END must not show up here. Skipped shells keep their names in
    // this list, which the leaks are matched against.
    EXPECT_EQ(data.shellNames, (QStringList{"P1", "P2", "P3"}));
    // P2 faces no cavity and P3 has no areas: both are skipped.
    ASSERT_EQ(data.shells.size(), 1u);
    const CQuillShellBlock& p1 = data.shells[0];
    EXPECT_EQ(p1.cavity, QStringLiteral("C"));
    EXPECT_EQ(p1.axis[0], 2);
    EXPECT_EQ(p1.axis[1], -1);
    EXPECT_EQ(p1.gridRows, (std::vector<std::pair<int, int>>{{100, 3}, {40, 2}}));
    ASSERT_EQ(p1.areas.size(), 2u);
    // 60 percent on a face already half covered gets the other half.
    EXPECT_DOUBLE_EQ(p1.areas[0].appliedFraction, 0.5);
    EXPECT_DOUBLE_EQ(p1.areas[1].appliedFraction, 0.5);

    const CQuillFaceTrim& facing = p1.areas[0].facing;
    ASSERT_EQ(facing.baseLayers.size(), 1u);
    EXPECT_TRUE(facing.baseLayers[0].dampingCoat);
    EXPECT_DOUBLE_EQ(facing.baseLayers[0].thickness, 0.002);
    EXPECT_DOUBLE_EQ(facing.baseLayers[0].lossFactor, 0.1) << "an empty loss factor";
    EXPECT_DOUBLE_EQ(facing.baseLayers[0].baseLoss, 0.3);
    // Six identity fields, each parted from the next by a newline: the two given, then four empty
    // ones that still hold their places.
    EXPECT_EQ(facing.baseLayers[0].identity, QStringLiteral("PN\nName\n\n\n\n"));
    ASSERT_EQ(facing.layers.size(), 2u);
    EXPECT_EQ(facing.layers[0].kind, 3);
    // The ratio follows from the two moduli as E / (2 G) - 1: 2e5 and 1e5 give 0 for the foam, 3e9
    // and 1e9 give 0.5 for the plate.
    EXPECT_DOUBLE_EQ(facing.layers[0].poissonRatio, 0.0);
    EXPECT_TRUE(facing.layers[0].switchOn);
    EXPECT_EQ(facing.layers[1].kind, 1);
    EXPECT_DOUBLE_EQ(facing.layers[1].lossFactor, 0.01) << "a plate without loss factor";
    // The thickness cell "1.5,2" holds two values, and the one after the comma lands here.
    EXPECT_DOUBLE_EQ(facing.layers[1].secondThickness, 0.002);
    EXPECT_DOUBLE_EQ(facing.layers[1].poissonRatio, 0.5);

    const CQuillFaceTrim& opposite = p1.areas[0].opposite;
    // A layer count of -1 in row 14 announces spectra in place of layers.
    EXPECT_TRUE(opposite.bySpectra);
    EXPECT_DOUBLE_EQ(opposite.areaDensity, 2.5);
    EXPECT_EQ(opposite.frequencies, (std::vector<double>{100, 125}));
    // The negative -0.1 is raised to 0, while 1.2 stays although it lies above 1.
    EXPECT_EQ(opposite.absorption, (std::vector<double>{1.2, 0.0}));
    EXPECT_EQ(opposite.insertionLoss, (std::vector<double>{3, 4}));
    EXPECT_TRUE(p1.areas[1].facing.layers.empty());

    // Leaks of shells the output sheet names; TL only where the row gives it.
    EXPECT_EQ(data.leakFrequencies, (std::vector<double>{100, 125}));
    // L3 stays although the block of its shell P2 was skipped: being named in a SHELL row is
    // enough.
    ASSERT_EQ(data.leaks.size(), 2u);
    EXPECT_EQ(data.leaks[0].name, QStringLiteral("L1"));
    EXPECT_EQ(data.leaks[0].tl, (std::vector<double>{20, 25}));
    EXPECT_EQ(data.leaks[1].name, QStringLiteral("L3"));
    EXPECT_TRUE(data.leaks[1].tl.empty());
    ASSERT_EQ(data.leakILs.size(), 1u);
    EXPECT_EQ(data.leakILs[0].il1, (std::vector<double>{5, 6}));
    EXPECT_EQ(data.leakILs[0].il2, (std::vector<double>{7, 8}));

    // The base model reads no IL sheet.
    CQuillOutputData base;
    ASSERT_TRUE(CQuillOutputWorkbook().Read(path, true, base, &error));
    EXPECT_FALSE(base.hasLeakILSheet);
    EXPECT_TRUE(base.leakILs.empty());
}

TEST_P(QuillOutputWorkbookFile, WorkbooksThatBreakTheLayoutAreRefused)
{
    // Each change spoils one cell or sheet name of a fresh Sample(), and `says` is a part of the
    // message it must cause. Row 11, column 8, for example, is the foam's 0.95, overwritten with
    // 0.
    const struct {
        const char* what;
        std::function<void(CWorkbook&)> change;
        const char* says;
    } cases[] = {
        {"foam porosity 0", [](CWorkbook& b) { b.GetSheet(2)->SetText(11, 8, "0"); }, "row 11, column 8 (H11): the porosity"},
        {"text in a number cell", [](CWorkbook& b) { b.GetSheet(2)->SetText(10, 4, "heavy"); }, "(D10): \"heavy\" is no number"},
        {"more than two base layers", [](CWorkbook& b) { b.GetSheet(2)->SetText(7, 2, "3"); }, "(B7): 3 base layers"},
        {"no AREA# row", [](CWorkbook& b) { b.GetSheet(2)->SetText(21, 1, "AREA"); }, "area 2 of 2 has no \"AREA#\" row"},
        {"unknown layer database", [](CWorkbook& b) { b.GetSheet(2)->SetText(12, 2, "SteelDB"); }, "\"SteelDB\" has no layer kind"},
        {"bad grid row", [](CWorkbook& b) { b.GetSheet(2)->SetText(2, 5, "100; 3"); }, "(E2): a grid row"},
        {"leak type 3", [](CWorkbook& b) { b.GetSheet(3)->SetText(5, 7, "3"); }, "sheet [Leak], row 5, column 7"},
        {"leak frequency text", [](CWorkbook& b) { b.GetSheet(3)->SetText(4, 9, "high"); }, "(I4)"},
        {"no configuration sheet", [](CWorkbook& b) { b.RenameSheet(1, "Config"); }, "no sheet \"__Config__\""},
        {"no output sheet", [](CWorkbook& b) { b.RenameSheet(2, "Output"); }, "no output sheet \"Results\""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = Sample();
        c.change(*book);
        // The rounds share one file name, so each save replaces the workbook of the round before.
        const QString path = dir.filePath(QStringLiteral("bad.") + QLatin1String(GetParam()));
        SaveAs(*book, path);
        CQuillOutputData data;
        // A value set beforehand shows that a refused read leaves the caller's records untouched.
        data.modelName = QStringLiteral("kept");
        QString error;
        EXPECT_FALSE(CQuillOutputWorkbook().Read(path, false, data, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(data.modelName, QStringLiteral("kept"));
    }
    // A file that does not exist is refused in the same way, with its name in the message.
    CQuillOutputData data;
    QString error;
    EXPECT_FALSE(CQuillOutputWorkbook().Read(dir.filePath(QStringLiteral("missing.xlsx")), false, data, &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.xlsx"))) << error.toStdString();
}
