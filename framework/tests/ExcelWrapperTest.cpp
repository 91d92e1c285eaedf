// The workbook client as its callers use it: Excel's cell references, sheet operations and
// indexes, and a saved workbook read back with the file reader showing what was set.
#include "framework/CExcelWrapper.h"

#include "workbook/CWorkbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tuple>

namespace {

// Drives the workbook wrapper through its public calls and checks both what it answers itself and
// what ends up on disk. A wrapper has to be started and given a workbook before sheet and cell
// calls work; after that most of them act on a current sheet, which adding, selecting or
// activating a sheet changes. Sheets, rows and columns count from 1. The tests that care about the
// file save it and read it back with the separate workbook reader, so a fault in the wrapper's own
// memory cannot hide one in the file.
std::unique_ptr<CWorkbook> SaveAndRead(CExcelWrapper& excel, const QString& path)
{
    EXPECT_TRUE(excel.SaveWorkbook(path, 43));
    // Opened by the wrapper's own path, not by `path`, because saving may add an extension:
    // "levels" becomes "levels.xlsx".
    return CWorkbook::Open(excel.GetWorkbookPath());
}

} // namespace

TEST(ExcelWrapper, CellReferences)
{
    const struct {
        int row, column;
        // Column letters count in 26s without a zero digit: 52 is 1*26 + 26, so AZ; 702 is 26*26 +
        // 26, so ZZ; 703 is 1*676 + 1*26 + 1, so AAA. The cases sit on both sides of the step to
        // three letters.
        const char* ref;
    } cases[] = {{7, 27, "AA7"}, {3, 2, "B3"}, {1, 1, "A1"}, {5, 26, "Z5"}, {2, 52, "AZ2"}, {1, 702, "ZZ1"}, {1, 703, "AAA1"}};
    for (const auto& c : cases)
        EXPECT_EQ(CExcelWrapper::CellReference(c.row, c.column), QLatin1String(c.ref));
    // A second corner of 0, 0 means the first cell alone.
    EXPECT_EQ(CExcelWrapper::GetRange(3, 2, 0, 0).reference, QStringLiteral("B3"));
    // The corners are put in order first: (4, 3) and (3, 2) give B3:C4, top left before bottom
    // right.
    EXPECT_EQ(CExcelWrapper::GetRange(4, 3, 3, 2).reference, QStringLiteral("B3:C4"));
}

TEST(ExcelWrapper, CallsWithoutWorkbookOrWithBadIndexesChangeNothing)
{
    CExcelWrapper excel;
    // Opening needs StartExcel() first; until then queries answer -1 or an empty text and changes
    // answer false.
    EXPECT_FALSE(excel.OpenWorkbook());
    EXPECT_EQ(excel.GetSheetCount(), -1);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Sheet1")), -1);
    EXPECT_FALSE(excel.SelectSheet(1));
    EXPECT_FALSE(excel.RenameSheet(QStringLiteral("x"), 1));
    EXPECT_FALSE(excel.SetCellText(1, 1, QStringLiteral("x")));
    EXPECT_EQ(excel.GetCellText(1, 1), QString());
    EXPECT_FALSE(excel.SetRangeBold(1, 1, 2, 2, true));
    EXPECT_FALSE(excel.SaveWorkbook(QString()));
    EXPECT_FALSE(excel.CloseWorkbook(false));
    EXPECT_FALSE(excel.Quit());
    // Adding a sheet is the exception: it has no result here that tells of failure, so it throws.
    EXPECT_THROW(excel.AddSheet(QStringLiteral("x"), 1), CWorkbookError);

    ASSERT_TRUE(excel.StartExcel(true));
    ASSERT_TRUE(excel.OpenWorkbook());
    // From here a workbook is open, so the refusals below come from the row or column 0 and not
    // from a missing workbook.
    EXPECT_FALSE(excel.SetCellText(0, 1, QStringLiteral("x")));
    EXPECT_FALSE(excel.SetCellText(1, 0, QStringLiteral("x")));
    EXPECT_EQ(excel.GetCellText(0, 3), QString());
    EXPECT_FALSE(excel.SetRangeColorIndex(0, 1, 2, 2, 35));
    EXPECT_FALSE(excel.SetRangeBorder(1, 1, 2, 0, CExcelWrapper::xlEdgeTop, 1, 2, -1));
    EXPECT_FALSE(excel.PasteAt(0, 2, QStringLiteral("a")));
    // The cell is valid but the colour index lies past the palette's last entry, 56. That throws,
    // while a bad cell only gives false.
    EXPECT_THROW(excel.SetRangeColorIndex(1, 1, 1, 1, 57), CWorkbookError);
    // Never saved: nowhere to save in place.
    EXPECT_THROW(excel.SaveWorkbook(QString()), CWorkbookError);
}

TEST(ExcelWrapper, SheetOperations)
{
    CExcelWrapper excel;
    ASSERT_TRUE(excel.StartExcel(false));
    ASSERT_TRUE(excel.OpenWorkbook());
    ASSERT_EQ(excel.GetSheetCount(), 1);
    // Each sheet added after the first goes right behind it: reverse order.
    excel.AddSheet(QStringLiteral("Roof"), 1);
    // The added sheet becomes the current one.
    EXPECT_EQ(excel.GetSheetName(), QStringLiteral("Roof"));
    excel.AddSheet(QStringLiteral("Dash"), 1);
    EXPECT_EQ(excel.GetSheetCount(), 3);
    // Both sheets were added behind sheet 1, so Dash pushed Roof from place 2 to place 3.
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Dash")), 2);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Roof")), 3);
    // Looking up a name is case-sensitive, although adding "roof" beside "Roof" is refused below
    // as a duplicate.
    EXPECT_EQ(excel.FindSheet(QStringLiteral("dash")), -1);
    EXPECT_EQ(excel.FindSheet(QString()), -1);

    EXPECT_FALSE(excel.SelectSheet(0));
    EXPECT_FALSE(excel.SelectSheet(4));
    // A refused selection leaves the current sheet as it was.
    EXPECT_EQ(excel.GetSheetName(), QStringLiteral("Dash"));
    ASSERT_TRUE(excel.SelectSheet(3));
    // Renaming works on the sheet at the given index; Roof, at 3, stays current.
    EXPECT_TRUE(excel.RenameSheet(QStringLiteral("Floor"), 1));
    EXPECT_EQ(excel.GetSheetName(), QStringLiteral("Roof"));
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Floor")), 1);

    // Names the file format refuses, and a place that does not exist, are errors.
    EXPECT_THROW(excel.AddSheet(QStringLiteral("roof"), 1), CWorkbookError);
    EXPECT_THROW(excel.AddSheet(QStringLiteral("A:B"), 1), CWorkbookError);
    // With three sheets, 4 is not a sheet that another can be placed behind.
    EXPECT_THROW(excel.AddSheet(QStringLiteral("Other"), 4), CWorkbookError);
    EXPECT_THROW(excel.RenameSheet(QStringLiteral("Dash"), 1), CWorkbookError);
    // The refused calls must not leave a half-added sheet behind.
    EXPECT_EQ(excel.GetSheetCount(), 3);
}

TEST(ExcelWrapper, SavedWorkbookShowsTextsFillsFontsAndBorders)
{
    QTemporaryDir dir;
    CExcelWrapper excel;
    ASSERT_TRUE(excel.StartExcel(true));
    ASSERT_TRUE(excel.OpenWorkbook());
    excel.AddSheet(QStringLiteral("Dash Panel"), 1);
    ASSERT_TRUE(excel.SetCellText(2, 2, QStringLiteral("Dash Panel SYSTEM")));
    // Tabs part the cells and line ends the rows, counted from the given cell. "-12.5" is the
    // second cell of the second row, so from (3, 2) it lands at (4, 3).
    ASSERT_TRUE(excel.PasteAt(3, 2, QStringLiteral("Freq.[Hz]\tModel A\t\r\n100\t-12.5\t\r\n125\t-13.25\t\r\n")));
    EXPECT_EQ(excel.GetCellText(4, 3), QStringLiteral("-12.5"));

    struct Fill {
        int colorIndex;
        uint32_t rgb;
    };
    // The right-hand values are the RGB colours that the file must hold for these palette indexes;
    // each index gets a cell of its own in row 10, from column 2 on.
    const Fill fills[] = {{2, 0xFFFFFF}, {24, 0xCCCCFF}, {35, 0xCCFFCC}, {37, 0x99CCFF},
                          {40, 0xFFCC99}, {43, 0x99CC00}, {44, 0xFFCC00}};
    for (int i = 0; i < int(std::size(fills)); ++i)
        ASSERT_TRUE(excel.SetRangeColorIndex(10, 2 + i, 10, 2 + i, fills[i].colorIndex));
    // The number holds red in its lowest byte: 10086143 is 0x99E6FF, so red FF, green E6 and blue
    // 99, which the file shows as 0xFFE699.
    ASSERT_TRUE(excel.SetRangeColor(11, 3, 11, 2, 10086143)); // corners in either order
    EXPECT_FALSE(excel.SetRangeBold(2, 2, 0, 0, true)); // only GetRange takes 0 as "the same cell"
    ASSERT_TRUE(excel.SetRangeBold(2, 2, 2, 2, true));
    // Covers B3:C3 only, so C4 below must keep the default size.
    ASSERT_TRUE(excel.SetRangeFontSize(3, 2, 3, 3, 16));
    // An outline of B3:D5 with weight 3, then a thin line under row 3 in red and again without
    // colour, which keeps the red.
    for (int edge : {7, 8, 9, 10})
        ASSERT_TRUE(excel.SetRangeBorder(3, 2, 5, 4, edge, 1, 3, -1));
    ASSERT_TRUE(excel.SetRangeBorder(3, 2, 3, 4, CExcelWrapper::xlEdgeBottom, 1, 2, 3));
    // Only the colour is kept: the weight given here replaces the thin one, so the file must show
    // a medium red line.
    ASSERT_TRUE(excel.SetRangeBorder(3, 2, 3, 4, CExcelWrapper::xlEdgeBottom, 1, CExcelWrapper::xlMedium, -1));

    // An old .xls name (or any other format's) is refused and nothing is written; a bare name
    // gets the extension of the one format written.
    for (const char* name : {"levels.xls", "levels.XLS", "levels.csv"}) {
        // Reaching the line after the save means that no exception came. The message has to name
        // both the rule and the refused file, since the user sees nothing else of the cause.
        try {
            excel.SaveWorkbook(dir.filePath(QLatin1String(name)), 43);
            ADD_FAILURE() << name << " was written";
        } catch (const CWorkbookError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(".xlsx files only"))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(name))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(name))));
    }
    // Refusing must also not mean saving under a corrected name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("levels.xlsx"))));
    auto book = SaveAndRead(excel, dir.filePath(QStringLiteral("levels")));
    EXPECT_EQ(excel.GetWorkbookPath(), dir.filePath(QStringLiteral("levels.xlsx")));
    ASSERT_EQ(book->GetSheetCount(), 2);
    const CWorksheet& s = *book->GetSheet(2);
    EXPECT_EQ(s.GetName(), QStringLiteral("Dash Panel"));
    EXPECT_EQ(s.GetText(2, 2), QStringLiteral("Dash Panel SYSTEM"));
    EXPECT_EQ(s.GetText(3, 3), QStringLiteral("Model A"));
    EXPECT_EQ(s.GetText(5, 2), QStringLiteral("125"));
    // Compared as a number, so the spelling of the stored value does not matter.
    EXPECT_EQ(s.GetText(5, 3).toDouble(), -13.25);

    for (int i = 0; i < int(std::size(fills)); ++i)
        EXPECT_EQ(s.FindCell(10, 2 + i)->format.fill, fills[i].rgb) << fills[i].colorIndex;
    EXPECT_EQ(s.FindCell(11, 2)->format.fill, 0xFFE699u);
    EXPECT_EQ(s.FindCell(11, 3)->format.fill, 0xFFE699u);
    EXPECT_TRUE(s.FindCell(2, 2)->format.bold);
    EXPECT_FALSE(s.FindCell(3, 2)->format.bold);
    EXPECT_EQ(s.FindCell(3, 3)->format.fontSize, 16.0);
    EXPECT_EQ(s.FindCell(4, 3)->format.fontSize, CWorkbookCellFormat::kDefaultFontSize);

    using E = CWorkbookCellFormat;
    // A cell that the file does not hold gives no pointer; it counts as having no line.
    auto line = [&](int r, int c, E::Edge e) {
        const CWorkbookCell* cell = s.FindCell(r, c);
        return cell ? cell->format.borders[e].line : EWorkbookLine::None;
    };
    // Edges only on the outside of the range.
    EXPECT_EQ(line(3, 2, E::Left), EWorkbookLine::Medium);
    EXPECT_EQ(line(5, 2, E::Left), EWorkbookLine::Medium);
    // C4 is the inside of the outlined B3:D5 and so has no left or right line, while the cells on
    // the rim do.
    EXPECT_EQ(line(4, 3, E::Left), EWorkbookLine::None);
    EXPECT_EQ(line(3, 4, E::Top), EWorkbookLine::Medium);
    EXPECT_EQ(line(4, 4, E::Top), EWorkbookLine::None);
    EXPECT_EQ(line(5, 3, E::Bottom), EWorkbookLine::Medium);
    EXPECT_EQ(line(4, 4, E::Right), EWorkbookLine::Medium);
    EXPECT_EQ(line(4, 3, E::Right), EWorkbookLine::None);
    // This line comes from the separate calls for row 3, not from the outline, whose bottom is at
    // row 5.
    EXPECT_EQ(line(3, 3, E::Bottom), EWorkbookLine::Medium);
    EXPECT_EQ(s.FindCell(3, 3)->format.borders[E::Bottom].rgb, 0xFF0000u);
    // The outline was drawn with colour -1 and its top had none before, so no colour is stored,
    // which differs from black.
    EXPECT_EQ(s.FindCell(3, 3)->format.borders[E::Top].rgb, std::nullopt);

    // Saved in place after more work, then opened again: the second save is what is read.
    ASSERT_TRUE(excel.SetCellText(20, 2, QStringLiteral("later")));
    // An empty path means the path of the last save; a workbook without one throws, as tested
    // above.
    ASSERT_TRUE(excel.SaveWorkbook(QString()));
    // A second wrapper has to take the text from the file, not from what the first one still
    // holds.
    CExcelWrapper again;
    ASSERT_TRUE(again.StartExcel(false));
    ASSERT_TRUE(again.OpenWorkbook(excel.GetWorkbookPath()));
    ASSERT_TRUE(again.SelectSheet(again.FindSheet(QStringLiteral("Dash Panel"))));
    EXPECT_EQ(again.GetCellText(20, 2), QStringLiteral("later"));
    EXPECT_THROW(again.OpenWorkbook(dir.filePath(QStringLiteral("missing.xlsx"))), CWorkbookError);
}

TEST(ExcelWrapper, ModelProgramReadsCellsOfAnySheet)
{
    const struct {
        const char* path;
        // Only the ending of the file name counts, in either case; a dot in a folder name does
        // not. An .xls name is accepted here although saving under one is refused.
        bool excel;
    } files[] = {{"a/b.XLSX", true}, {"b.xls", true}, {"b.xlsm", false}, {"b.csv", false}, {"dir.xlsx/b", false}, {"b", false}};
    for (const auto& f : files)
        EXPECT_EQ(CExcelWrapper::IsExcelFile(QString::fromLatin1(f.path)), f.excel) << f.path;

    QTemporaryDir dir;
    CExcelWrapper excel;
    EXPECT_EQ(excel.GetSheetCellText(1, 1, 1), QString());
    EXPECT_FALSE(excel.ActivateSheet(1));
    ASSERT_TRUE(excel.StartExcel(false));
    ASSERT_TRUE(excel.OpenWorkbook());
    excel.RenameSheet(QStringLiteral("Output"), 1);
    excel.SetCellText(2, 3, QStringLiteral("12.5"));
    excel.AddSheet(QStringLiteral("Leak"), 1);
    // Goes to Leak, which AddSheet() has just made current; "12.5" was written to Output before
    // that.
    excel.SetCellText(1, 1, QStringLiteral("leak sheet"));
    auto book = SaveAndRead(excel, dir.filePath(QStringLiteral("two.xlsx")));
    ASSERT_TRUE(book);

    CExcelWrapper reader;
    ASSERT_TRUE(reader.StartExcel(false));
    ASSERT_TRUE(reader.OpenWorkbook(dir.filePath(QStringLiteral("two.xlsx"))));
    // Makes Leak current, so that the reads from sheet 1 below can show that they do not switch to
    // it.
    ASSERT_TRUE(reader.ActivateSheet(2));
    EXPECT_EQ(reader.GetSheetCellText(1, 2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(reader.GetSheetCellText(1, 2, 4), QString());
    // A sheet past the end, sheet 0 and row 0 each read as empty text and do not throw.
    for (const auto& [sheet, row, column] : {std::tuple{3, 1, 1}, {0, 1, 1}, {1, 0, 1}})
        EXPECT_EQ(reader.GetSheetCellText(sheet, row, column), QString());
    // The current sheet stays the one made current before.
    EXPECT_EQ(reader.GetCellText(1, 1), QStringLiteral("leak sheet"));
    // Activating by name is case-sensitive, and neither failed call here moves away from Leak.
    EXPECT_FALSE(reader.ActivateSheet(QStringLiteral("output")));
    EXPECT_FALSE(reader.ActivateSheet(3));
    EXPECT_EQ(reader.GetSheetName(), QStringLiteral("Leak"));
    ASSERT_TRUE(reader.ActivateSheet(QStringLiteral("Output")));
    EXPECT_EQ(reader.GetCellText(2, 3), QStringLiteral("12.5"));
}
