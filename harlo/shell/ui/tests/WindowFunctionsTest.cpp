// The shared window helpers: moving a child keeps what is not given, the program finds only its
// own windows, and a window's image goes to the clipboard.
#include "ui/HarloWindowFunctions.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(WindowFunctionsTest, MovingAChildKeepsWhatIsNotGiven)
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget child(&parent);
    child.setGeometry(10, 20, 100, 50);
    struct Case {
        int x, y, w, h;
        QRect expected;
    };
    // The rows run in order on one child, so each starts from the geometry the row before left. A
    // negative x or y keeps the position, while 0 is a real coordinate; a width or height of 0 or
    // less keeps the size. Row three passes h = 0 and expects 60, set by row two, not the initial
    // 50.
    const Case cases[] = {
        {-1, -1, 0, 0, QRect(10, 20, 100, 50)},
        {30, -5, -1, 60, QRect(30, 20, 100, 60)},
        {0, 0, 200, 0, QRect(0, 0, 200, 60)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(MoveChildWindow(&parent, &child, c.x, c.y, c.w, c.h));
        EXPECT_EQ(child.geometry(), c.expected);
    }
    // Having no parent, this widget is not a child of the one passed, so the move is refused.
    QWidget stranger;
    EXPECT_FALSE(MoveChildWindow(&parent, &stranger, 0, 0, 1, 1));
    EXPECT_FALSE(MoveChildWindow(nullptr, &child, 0, 0, 1, 1));
    EXPECT_FALSE(MoveChildWindow(&parent, nullptr, 0, 0, 1, 1));
}

TEST(WindowFunctionsTest, OnlyTheProgramsOwnVisibleWindowIsFound)
{
    // Must run before main is shown, since the lookup passes over processes without a visible
    // window.
    EXPECT_EQ(FindProcessWindow(::getpid()), nullptr) << "no window shown yet";
    QWidget main;
    main.resize(120, 80);
    main.show();
    EXPECT_EQ(FindProcessWindow(::getpid()), &main);
    EXPECT_EQ(FindProcessWindow(::getpid() + 100000), nullptr);
    ShowProcessWindow(::getpid());
    EXPECT_TRUE(main.isVisible());

    ASSERT_TRUE(CopyWindowToClipboard(&main));
    EXPECT_EQ(QApplication::clipboard()->image().size(), main.size());
    EXPECT_FALSE(CopyWindowToClipboard(nullptr));
}

} // namespace
