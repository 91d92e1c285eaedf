// The styled list: per-cell colours and fonts, the selection colours over them, and the style
// records that follow rows and columns.
#include "views/ui/CListCtrlStyled.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Grabs the viewport as it is really painted and reads one pixel just inside the cell's top-left
// corner, so the tests check the drawn result and not only the stored style.
QRgb PixelOfCell(CListCtrlStyled& list, int row, int column)
{
    const QImage image = list.viewport()->grab().toImage();
    const QPoint p(list.columnViewportPosition(column) + 3, list.rowViewportPosition(row) + 2);
    // The mask drops the alpha byte: opaque red reads 0xFF0000, not 0xFFFF0000.
    return image.pixel(p) & 0xFFFFFF;
}

class StyledListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(300, 200);
        list.InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 100);
        list.InsertColumn(1, QStringLiteral("Colour"), Qt::AlignLeft, 60);
        list.InsertColumn(2, QStringLiteral("Value"), Qt::AlignRight, 80);
        // Column 1 gets no text, so a pixel sampled there is pure background.
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, QStringLiteral("Row %1").arg(r));
            list.SetItemText(r, 2, QString::number(r * 10));
        }
        // Shown and laid out before each test, since the sampling depends on row and column
        // positions.
        list.show();
        QApplication::processEvents();
    }

    CListCtrlStyled list;
};

TEST_F(StyledListFixture, BackgroundColourOnlyWithItsFlag)
{
    // The baseline comes from the unstyled cell, which keeps the test independent of the palette.
    const QRgb plain = PixelOfCell(list, 1, 1);
    list.SetCellBkColor(1, 1, QColor(255, 0, 0));
    EXPECT_EQ(PixelOfCell(list, 1, 1), plain);
    list.SetCellStyle(1, 1, iLS_item::kBkColor);
    EXPECT_EQ(PixelOfCell(list, 1, 1), 0xFF0000u);
    // Only that cell: its neighbours keep the list's background.
    EXPECT_EQ(PixelOfCell(list, 1, 2), plain);
    EXPECT_EQ(PixelOfCell(list, 0, 1), plain);
    // Writing 0 replaces the whole flag set instead of adding to it, so the fill disappears.
    list.SetCellStyle(1, 1, 0);
    EXPECT_EQ(PixelOfCell(list, 1, 1), plain);
}

TEST_F(StyledListFixture, SelectedRowShowsSelectionColoursButKeepsFonts)
{
    // Here the flags go in before the colours, the reverse of the test above; both orders must
    // work.
    list.SetCellStyle(2, 1, iLS_item::kBkColor | iLS_item::kTextColor | iLS_item::kBold);
    list.SetCellBkColor(2, 1, QColor(0, 255, 0));
    list.SetCellTextColor(2, 1, QColor(0, 0, 255));
    list.SetCellStyle(2, 2, iLS_item::kItalic);

    const CListCtrlStyled::CellLook normal = list.ResolveCellStyle(2, 1, false);
    EXPECT_EQ(normal.background, QColor(0, 255, 0));
    EXPECT_EQ(normal.text, QColor(0, 0, 255));
    // Asserted, not expected, because the next line dereferences the font.
    ASSERT_TRUE(normal.font);
    EXPECT_EQ(normal.font->weight(), QFont::Bold);

    const CListCtrlStyled::CellLook selected = list.ResolveCellStyle(2, 1, true);
    EXPECT_EQ(selected.background, list.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(selected.text, list.palette().color(QPalette::Active, QPalette::HighlightedText));
    ASSERT_TRUE(selected.font);
    EXPECT_EQ(selected.font->weight(), QFont::Bold);
    const CListCtrlStyled::CellLook italic = list.ResolveCellStyle(2, 2, true);
    ASSERT_TRUE(italic.font);
    EXPECT_TRUE(italic.font->italic());
    // The bold of neighbouring cell (2, 1) must not leak into this one.
    EXPECT_FALSE(italic.font->bold());
    // A cell without font bits uses the list's font.
    EXPECT_FALSE(list.ResolveCellStyle(2, 0, true).font);

    list.selectRow(2);
    QApplication::processEvents();
    // This cell still has its green fill flag, so reading the highlight colour proves that
    // selection wins in painting as well as in ResolveCellStyle.
    EXPECT_EQ(PixelOfCell(list, 2, 1), list.palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF);
}

TEST_F(StyledListFixture, RecordsFollowColumnsAndRows)
{
    list.SetItemData(0, 42);
    EXPECT_EQ(list.GetItemData(0), 42);
    EXPECT_TRUE(list.GetCellRecord(0, 0)->userDataSet);
    EXPECT_FALSE(list.GetCellRecord(1, 0)->userDataSet);

    // A column added after the rows still gets a record in every row.
    list.SetCellStyle(0, 2, iLS_item::kUnderline);
    // Inserting at 1 shifts "Colour" to 2 and "Value" to 3, so 3 becomes the last valid column.
    EXPECT_EQ(list.InsertColumn(1, QStringLiteral("New"), Qt::AlignLeft, 40), 1);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_NE(list.GetCellRecord(r, 3), nullptr);
        EXPECT_EQ(list.GetCellRecord(r, 3)->cells.size(), 0u);
    }
    // The old column 2 moved to 3 with its style.
    EXPECT_EQ(list.GetCellRecord(0, 3)->styleFlags, int(iLS_item::kUnderline));
    // The column 0 record holds one entry for each further column: four columns give 3, while the
    // records in column 3 hold none.
    EXPECT_EQ(list.GetCellRecord(0, 0)->cells.size(), 3u);
    EXPECT_EQ(list.GetCellRecord(0, 4), nullptr);
    EXPECT_FALSE(list.SetCellStyle(0, 4, iLS_item::kBold));
    EXPECT_FALSE(list.SetCellStyle(7, 0, iLS_item::kBold));

    // The counter is shared by all lists, so only differences are compared. It moves by one per
    // row, whatever the number of columns: deleting one row gives before - 1, and clearing the
    // other two gives before - 3.
    const int before = CListCtrlStyled::LiveRecordCount();
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(CListCtrlStyled::LiveRecordCount(), before - 1);
    EXPECT_EQ(list.GetItemData(0), 42);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(CListCtrlStyled::LiveRecordCount(), before - 3);
}

TEST(ListCtrlStyled, DestroyingTheListFreesEveryRecord)
{
    const int before = CListCtrlStyled::LiveRecordCount();
    {
        // The inner scope destroys the list before the final count.
        CListCtrlStyled list;
        list.InsertColumn(0, QStringLiteral("A"));
        for (int r = 0; r < 5; ++r)
            list.InsertItem(r, QString::number(r), true, r);
        EXPECT_EQ(CListCtrlStyled::LiveRecordCount(), before + 5);
        // The last argument of InsertItem is the item data, so row 4 returns 4.
        EXPECT_EQ(list.GetItemData(4), 4);
    }
    EXPECT_EQ(CListCtrlStyled::LiveRecordCount(), before);
}

} // namespace
