// The model program's editable list: a click on the selected row edits the clicked column; a
// changed text is reported (0x4C8), an unchanged one is not; texts too wide end in "...".
#include "modify/ui/CEditListCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Every width is built from the font's own metrics, so the cases hold whatever the pixel size of a
// letter. The expectations need a fixed-pitch font, in which the three dots are as wide as three
// letters.
TEST(RevoEditListCtrl, FitTextToWidth)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    const QFontMetrics fm(font);
    const int ch = fm.horizontalAdvance(QLatin1Char('a'));
    const int dots = fm.horizontalAdvance(QStringLiteral("..."));
    struct Case {
        const char* name;
        QString text;
        int width;
        QString expected;
    };
    // For "one pixel short" the width is 6 * ch - 1; the dots take 3 * ch and leave 3 * ch - 1,
    // enough for two letters, hence "ab...". The first letter is kept even when nothing fits, so
    // "a" at width 0 comes back longer than it went in. Empty text gets no dots.
    const Case cases[] = {
        {"empty", QString(), 0, QString()},
        {"just fits", QStringLiteral("abcdef"), 6 * ch, QStringLiteral("abcdef")},
        {"one pixel short", QStringLiteral("abcdef"), 6 * ch - 1, QStringLiteral("ab...")},
        {"room for three and dots", QStringLiteral("abcdefgh"), 3 * ch + dots, QStringLiteral("abc...")},
        {"room for two and dots", QStringLiteral("abcdef"), 2 * ch + dots, QStringLiteral("ab...")},
        {"no room at all keeps one", QStringLiteral("abcdef"), 1, QStringLiteral("a...")},
        {"one character", QStringLiteral("a"), 0, QStringLiteral("a...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(revo::CEditListCtrl::FitTextToWidth(fm, c.text, c.width), c.expected);
    }
}

// A shown list of four rows and three columns of 80 pixels, so the columns cover x 0 to 239 and
// the rest of the 400 pixel wide window is free space to the right of them. Each cell's text names
// its row and column, which lets a test tell from the text which cell the editor took.
class RevoEditListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(400, 200);
        list.setColumnCount(3);
        list.setRowCount(4);
        for (int c = 0; c < 3; ++c)
            list.setColumnWidth(c, 80);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                list.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        list.show();
        // The row positions read by At() are only settled once the pending layout events have run.
        QApplication::processEvents();
    }
    // The point is in viewport coordinates, halfway down the row, because Click() sends its events
    // to the viewport and not to the list itself.
    QPoint At(int row, int x) const { return QPoint(x, list.rowViewportPosition(row) + list.rowHeight(row) / 2); }
    void Click(const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        // The release names the left button as its cause but reports no button as still held, as a
        // real release does.
        QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
        QApplication::processEvents();
    }
    // Needs an open editor, since the key goes straight to it; the tests assert GetEditor() before
    // calling this.
    void Enter()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list.GetEditor(), &key);
        QApplication::processEvents();
    }

    revo::CEditListCtrl list;
};

TEST_F(RevoEditListFixture, ClickOnTheSelectedRowEditsTheClickedColumn)
{
    struct Case {
        const char* name;
        int x;
        int column;
    };
    // 239 is the last pixel of the third column (3 * 80 = 240), and 300 lies beyond all columns,
    // where column -1 and no editor are expected.
    const Case cases[] = {{"label", 10, 0}, {"second column", 100, 1}, {"last column", 239, 2}, {"right of the last", 300, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row has to be selected before the click, as a click on an unselected row only
        // selects it.
        list.selectRow(1);
        Click(At(1, c.x));
        EXPECT_EQ(list.GetEditColumn(), c.column);
        if (c.column >= 0) {
            ASSERT_NE(list.GetEditor(), nullptr);
            // The editor sits one pixel above the top of its row.
            EXPECT_EQ(list.GetEditor()->pos(), QPoint(list.columnViewportPosition(c.column), list.rowViewportPosition(1) - 1));
            EXPECT_EQ(list.GetEditor()->text(), QStringLiteral("r1c%1").arg(c.column));
            // The editor stays where it was put.
            list.GetEditor()->move(0, 0);
            EXPECT_EQ(list.GetEditor()->pos(), QPoint(list.columnViewportPosition(c.column), list.rowViewportPosition(1) - 1));
            // Closes the editor without going through Enter(), so the next case starts with none
            // open; the last case would otherwise find this one.
            list.EndLabelEdit(false);
        } else {
            EXPECT_EQ(list.GetEditor(), nullptr);
        }
    }
    // An unselected row only gets selected.
    list.clearSelection();
    Click(At(2, 100));
    EXPECT_EQ(list.GetEditor(), nullptr);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(2, QModelIndex()));
}

TEST_F(RevoEditListFixture, SelectionHighlightReachesTheRightEdge)
{
    list.selectRow(2);
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const int x = list.viewport()->width() - 5; // right of the last column (240 pixels)
    // Guards the pixel checks below: in a narrower viewport x would fall inside a column and prove
    // nothing about the space beyond it.
    ASSERT_GT(x, 240);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    const QRgb highlight = list.palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
    EXPECT_EQ(image.pixel(x, list.rowViewportPosition(2) + 3) & 0xFFFFFF, highlight);
    // The unselected row is the counter-check: without it a viewport painted in the highlight
    // colour all over would pass.
    EXPECT_NE(image.pixel(x, list.rowViewportPosition(1) + 3) & 0xFFFFFF, highlight);
}

TEST_F(RevoEditListFixture, OnlyAChangedTextIsReported)
{
    // Holds the column of each cellEdited signal across all three edits below, so its size is a
    // running count: 0 after the unchanged text, 1 after "2.5", still 1 after the emptied text.
    std::vector<int> spy;
    QObject::connect(&list, &revo::CEditListCtrl::cellEdited, [&spy](int column, revo::CEditListCtrl*) { spy.push_back(column); });
    list.selectRow(0);
    Click(At(0, 100));
    ASSERT_NE(list.GetEditor(), nullptr);
    Enter();
    EXPECT_EQ(int(spy.size()), 0);
    // Ending an edit also deselects the row, which is why each round calls selectRow() again
    // before its click.
    EXPECT_FALSE(list.selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(list.GetLastEditColumn(), 1);
    EXPECT_EQ(list.GetEditColumn(), -1);

    list.selectRow(0);
    Click(At(0, 100));
    ASSERT_NE(list.GetEditor(), nullptr);
    list.GetEditor()->setText(QStringLiteral("2.5"));
    Enter();
    ASSERT_EQ(int(spy.size()), 1);
    EXPECT_EQ(spy[0], 1);
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("2.5"));

    // An emptied text leaves the cell alone.
    list.selectRow(0);
    Click(At(0, 100));
    ASSERT_NE(list.GetEditor(), nullptr);
    list.GetEditor()->clear();
    Enter();
    EXPECT_EQ(int(spy.size()), 1);
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("2.5"));
}

TEST(RevoEditListCtrl, DestroyedWhileEditing)
{
    // Created on the heap so that the test decides when the list dies, with its editor still open.
    auto* list = new revo::CEditListCtrl;
    list->setColumnCount(2);
    list->setRowCount(1);
    list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    list->show();
    list->activateWindow();
    QApplication::processEvents();
    list->selectRow(0);
    // Starts the edit directly at a point inside the first cell, without a click. The assertion
    // matters: with no editor open the delete below would test nothing.
    ASSERT_TRUE(list->BeginLabelEdit(QPoint(5, list->rowViewportPosition(0) + 2)));
    delete list; // the open editor must not call back into the list being destroyed
    // Runs whatever events the deletion left queued, so a late call into the list would show up
    // here.
    QApplication::processEvents();
}

} // namespace
