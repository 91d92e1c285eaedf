// The editable list's protocol: first click selects, second opens the editor; Escape cancels;
// Enter, scrolling or a click elsewhere commits; narrow columns open nothing.
#include "framework/ui/CEditListCtrl.h"
#include "framework/ui/CInPlaceEdit.h"
#include "framework/ui/CInPlaceList.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Column 1 edits with a box, column 2 with a drop-down list.
class TestList : public CEditListCtrl {
public:
    // Column 0 is in neither answer, so it is the column on which a click must open nothing.
    bool IsCellEditable(int column) const override { return column == 1; }
    bool IsCellChoice(int column) const override { return column == 2; }
    // Every row gets the same three choices; the row and column arguments are ignored.
    void FillCellChoices(QStringList& choices, int, int) override { choices << "A" << "B" << "C"; }
};

// One emission of endCellEdit as the fixture recorded it. After a cancelled edit the text is null,
// not merely empty.
struct EndEdit {
    int row;
    int column;
    QString text;
    bool cancelled;
};

// A shown list of 30 rows by 3 columns, each 100 pixels wide, plus the means to click and type
// into it. List must derive from CEditListCtrl, whose endCellEdit signal and editor access the
// helpers use. The 30 rows overflow the 200 pixel height, which the scrolling test depends on.
template <class List>
class ListFixture {
public:
    ListFixture()
    {
        list.resize(400, 200);
        list.setColumnCount(3);
        list.setRowCount(30);
        for (int c = 0; c < 3; ++c)
            list.setColumnWidth(c, 100);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 3; ++c)
                list.SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        // Each end of an edit is appended, committed or cancelled, so the tests can check how many
        // there were as well as what they carried.
        QObject::connect(&list, &CEditListCtrl::endCellEdit, [this](int r, int c, const QString& t, bool x) {
            ends.push_back({r, c, t, x});
        });
        list.show();
        list.activateWindow();
        QApplication::processEvents();
    }

    // The result is in viewport coordinates and follows scrolling, so it has to be asked for again
    // after the list scrolls. With nothing scrolled, column 1 starts at 100 and its centre is at
    // 100 + 50 = 150.
    QPoint CellCentre(int row, int column) const
    {
        return QPoint(list.columnViewportPosition(column) + list.columnWidth(column) / 2,
                      list.rowViewportPosition(row) + list.rowHeight(row) / 2);
    }
    // Sends press and release straight to the viewport, without the window system. The release
    // names the left button as its cause but reports no button as still held. Queued work the
    // click causes is run before returning.
    void Click(const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
        QApplication::processEvents();
    }
    // Null both when no editor is open and when the open one is the drop-down list.
    CInPlaceEdit* Edit() const { return qobject_cast<CInPlaceEdit*>(list.GetOpenEditor()); }
    CInPlaceList* Choice() const { return qobject_cast<CInPlaceList*>(list.GetOpenEditor()); }
    // Only the press is sent, no release. Enter and Escape need no text; a typed character must
    // pass its own.
    void Key(QWidget* w, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }
    // With no event loop running, processEvents leaves objects given to deleteLater alive, so
    // their DeferredDelete events are sent here by type. Called after an edit ends, before looking
    // at what is left of it.
    void Flush()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    List list;
    std::vector<EndEdit> ends;
};

TEST(EditListCtrl, FirstClickSelectsSecondOpensTheEditor)
{
    ListFixture<TestList> f;
    f.Click(f.CellCentre(2, 1));
    EXPECT_EQ(f.Edit(), nullptr);
    EXPECT_TRUE(f.list.selectionModel()->isRowSelected(2, QModelIndex()));

    f.Click(f.CellCentre(2, 1));
    CInPlaceEdit* edit = f.Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), QStringLiteral("1000"));
    EXPECT_EQ(edit->text(), QStringLiteral("r2c1"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("r2c1"));
    EXPECT_EQ(edit->GetRow(), 2);
    EXPECT_EQ(edit->GetColumn(), 1);
    // Four pixels in from the cell's left edge, three short of its right edge.
    EXPECT_EQ(edit->geometry().left(), f.list.columnViewportPosition(1) + 4);
    // QRect::right() is left + width - 1. With the column at 100 and 100 wide, the box has width
    // 100 - 3 = 97 and covers 104 to 200.
    EXPECT_EQ(edit->geometry().right(), f.list.columnViewportPosition(1) + 4 + 100 - 3 - 1);

    // A column that is not editable opens nothing on the selected row.
    f.Key(edit, Qt::Key_Return);
    // The finished editor must be gone first, or the check below could see it instead of the
    // result of the click on column 0.
    f.Flush();
    f.Click(f.CellCentre(2, 0));
    EXPECT_EQ(f.list.GetOpenEditor(), nullptr);
}

TEST(EditListCtrl, EscapeCancelsEnterCommits)
{
    ListFixture<TestList> f;
    // Selecting the row in code takes the place of the first click, so the single click that
    // follows opens the editor.
    f.list.selectRow(4);
    f.Click(f.CellCentre(4, 1));
    ASSERT_NE(f.Edit(), nullptr);
    f.Edit()->setText(QStringLiteral("changed"));
    f.Key(f.Edit(), Qt::Key_Escape);
    f.Flush();
    ASSERT_EQ(f.ends.size(), 1u);
    EXPECT_TRUE(f.ends[0].cancelled);
    EXPECT_TRUE(f.ends[0].text.isNull());
    EXPECT_EQ(f.list.GetItemText(4, 1), QStringLiteral("r4c1"));
    EXPECT_EQ(f.list.GetOpenEditor(), nullptr);

    // Row 4 is still selected after the cancel, so one click is enough to open the editor again.
    f.Click(f.CellCentre(4, 1));
    ASSERT_NE(f.Edit(), nullptr);
    f.Edit()->setText(QStringLiteral("typed"));
    f.Key(f.Edit(), Qt::Key_Return);
    f.Flush();
    ASSERT_EQ(f.ends.size(), 2u);
    EXPECT_FALSE(f.ends[1].cancelled);
    EXPECT_EQ(f.ends[1].text, QStringLiteral("typed"));
    EXPECT_EQ(f.list.GetItemText(4, 1), QStringLiteral("typed"));
}

TEST(EditListCtrl, EscapeInTheEditorDoesNotCloseTheDialog)
{
    QDialog dialog;
    auto* list = new TestList;
    auto* layout = new QVBoxLayout(&dialog);
    // The layout makes the dialog the list's parent, so the dialog deletes it.
    layout->addWidget(list);
    list->setColumnCount(2);
    list->setRowCount(2);
    list->SetItemText(0, 1, QStringLiteral("x"));
    dialog.resize(300, 200);
    dialog.show();
    QApplication::processEvents();
    list->selectRow(0);
    CInPlaceEdit* edit = list->BeginCellEdit(0, 1);
    ASSERT_NE(edit, nullptr);
    bool cancelled = false;
    QObject::connect(list, &CEditListCtrl::endCellEdit, [&](int, int, const QString&, bool c) { cancelled = c; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    QApplication::processEvents();
    EXPECT_TRUE(cancelled);
    // QDialog answers Escape with reject(), which hides it; a dialog still visible shows that the
    // key stopped at the editor.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST(EditListCtrl, ScrollingAndFocusLossCommit)
{
    ListFixture<TestList> f;
    f.list.selectRow(1);
    f.Click(f.CellCentre(1, 1));
    ASSERT_NE(f.Edit(), nullptr);
    f.Edit()->setText(QStringLiteral("scrolled"));
    // Takes the scroll bar one step down as its arrow does, emitting actionTriggered too, which a
    // plain setValue would not.
    f.list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.Flush();
    ASSERT_EQ(f.ends.size(), 1u);
    EXPECT_EQ(f.list.GetItemText(1, 1), QStringLiteral("scrolled"));
    EXPECT_EQ(f.list.GetOpenEditor(), nullptr);

    // Focus moving elsewhere ends the edit the same way.
    f.list.verticalScrollBar()->setValue(0);
    f.list.selectRow(3);
    f.Click(f.CellCentre(3, 1));
    ASSERT_NE(f.Edit(), nullptr);
    f.Edit()->setText(QStringLiteral("left"));
    // The focus event is made by hand, so the result does not depend on which window really has
    // the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(f.Edit(), &out);
    f.Flush();
    EXPECT_EQ(f.list.GetItemText(3, 1), QStringLiteral("left"));
}

TEST(EditListCtrl, NarrowColumnsAndEmptyAreasOpenNothing)
{
    struct Case {
        const char* name;
        int column;
        int width;
        bool opens;
    };
    // Each kind of editor is tried at the widest column that refuses it and one pixel wider: a box
    // needs 5 pixels, a drop-down 10.
    const Case cases[] = {
        {"edit box, 4 pixels", 1, 4, false},
        {"edit box, 5 pixels", 1, 5, true},
        {"drop-down, 9 pixels", 2, 9, false},
        {"drop-down, 10 pixels", 2, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture<TestList> f;
        f.list.setColumnWidth(c.column, c.width);
        // The two calls return different pointer types, and the cast gives the conditional a
        // common one.
        QWidget* editor = c.column == 1 ? static_cast<QWidget*>(f.list.BeginCellEdit(0, c.column))
                                        : f.list.BeginCellChoice(0, c.column, {"A", "B"});
        EXPECT_EQ(editor != nullptr, c.opens);
    }

    ListFixture<TestList> f;
    // With two rows left there is empty space below the last one to point at.
    f.list.setRowCount(2);
    int column = 0;
    const QPoint belowLastRow(10, f.list.rowViewportPosition(1) + f.list.rowHeight(1) + 5);
    EXPECT_EQ(f.list.CellFromPoint(belowLastRow, &column), -1);
    // Three columns of 100 pixels end at 300, so x = 305 is past them but still inside the 400
    // pixel list.
    const QPoint rightOfLastColumn(305, f.CellCentre(0, 0).y());
    EXPECT_EQ(f.list.CellFromPoint(rightOfLastColumn, &column), -1);
    EXPECT_EQ(f.list.CellFromPoint(f.CellCentre(1, 2), &column), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(f.list.BeginCellEdit(0, 3), nullptr);
}

TEST(EditListCtrl, AColumnOutOfViewIsScrolledIntoView)
{
    ListFixture<TestList> f;
    // At 150 pixels wide, the list cannot show column 2, which starts at 200, without scrolling.
    f.list.resize(150, 200);
    QApplication::processEvents();
    CInPlaceEdit* edit = f.list.BeginCellEdit(0, 2);
    ASSERT_NE(edit, nullptr);
    // As far as the scroll range allows; the box lines up with the column wherever it ends up.
    EXPECT_GT(f.list.horizontalScrollBar()->value(), 0);
    EXPECT_GE(f.list.columnViewportPosition(2), 0);
    EXPECT_LT(f.list.columnViewportPosition(2), f.list.viewport()->width());
    EXPECT_EQ(edit->geometry().left(), f.list.columnViewportPosition(2) + 4);
}

TEST(EditListCtrl, ChoiceListSelectsTheCellTextAndCommitsTheChoice)
{
    ListFixture<TestList> f;
    // "B" is the second choice, so finding it current proves that the cell's text was looked up
    // and not just the first entry taken.
    f.list.SetItemText(0, 2, QStringLiteral("B"));
    f.list.selectRow(0);
    f.Click(f.CellCentre(0, 2));
    CInPlaceList* choice = f.Choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->currentText(), QStringLiteral("B"));
    choice->setCurrentIndex(2);
    f.Key(choice, Qt::Key_Return);
    f.Flush();
    EXPECT_EQ(f.list.GetItemText(0, 2), QStringLiteral("C"));
}

TEST(EditListCtrl, TypingGrowsTheBoxUpToTheListEdge)
{
    ListFixture<TestList> f;
    // Column 1 now starts at 250, leaving the box little room before the list's right edge, which
    // 60 wide letters are sure to exceed.
    f.list.setColumnWidth(0, 250);
    f.list.selectRow(0);
    f.Click(f.CellCentre(0, 1));
    CInPlaceEdit* edit = f.Edit();
    ASSERT_NE(edit, nullptr);
    const int startWidth = edit->width();
    for (int i = 0; i < 60; ++i)
        f.Key(edit, Qt::Key_W, QStringLiteral("W"));
    EXPECT_GT(edit->width(), startWidth);
    // The last pixel column inside the viewport is width - 1; the box stops there however much
    // more is typed.
    EXPECT_EQ(edit->geometry().right(), f.list.viewport()->width() - 1);
}

TEST(PartsListCtrl, DisplayOrderIsAWholeNumberOrEmpty)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A leading number is kept and the rest dropped: " 12abc" loses its space and letters and
    // shows 12. Zero, negative numbers and text without a leading number leave the cell empty.
    const Case cases[] = {{"-2", ""}, {"0", ""}, {"7", "7"}, {" 12abc", "12"}, {"x", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ListFixture<CPartsListCtrl> f;
        f.list.selectRow(0);
        f.Click(f.CellCentre(0, 1));
        ASSERT_NE(f.Edit(), nullptr);
        f.Edit()->setText(QString::fromLatin1(c.typed));
        f.Key(f.Edit(), Qt::Key_Return);
        f.Flush();
        EXPECT_EQ(f.list.GetItemText(0, 1), QString::fromLatin1(c.shown));
    }
}

} // namespace
