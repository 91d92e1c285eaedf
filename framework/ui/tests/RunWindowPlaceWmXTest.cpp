// A long operation's window already on the screen (the Solve window whose OK started the solve)
// becomes modal for the whole program without moving: under a window manager, as users have one,
// it stays exactly where the user saw it, so a click where its Cancel is drawn cancels, during
// the run and after it.
#include "framework/CZoModalLoop.h"

#include "SeaXInput.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void PumpMain() { QCoreApplication::processEvents(); }

TEST(RunWindowPlaceWmXTest, TheRunningWindowStaysUnderThePointer)
{
    ASSERT_TRUE(sea_x_input::Available());
    ASSERT_TRUE(sea_x_input::WaitForWindowManager()) << "no window manager took the screen";
    QMainWindow main;
    main.setCentralWidget(new QLabel(QStringLiteral("the program")));
    main.resize(700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // A window of its own, not modal yet, with its Cancel.
    QDialog solve(&main);
    solve.setWindowTitle(QStringLiteral("Solve"));
    auto* layout = new QHBoxLayout(&solve);
    layout->addWidget(new QLabel(QStringLiteral("Outputs")));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &solve);
    cancel->setAutoDefault(false);
    layout->addWidget(cancel);
    int cancels = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    solve.resize(320, 160);
    solve.show();
    const std::optional<QPoint> seen = sea_x_input::ScreenPlace(&solve, PumpMain);
    ASSERT_TRUE(seen);
    // Where the user sees Cancel: its middle, from where the server has the window.
    const QPoint drawnCancel = *seen + cancel->mapTo(&solve, cancel->rect().center());

    {
        // The operation starts: its window becomes modal for the whole program.
        const CZoModalLoop::CScope run(CZoModalLoop::Kind::Work, &solve);
        const auto pump = [&] { CZoModalLoop::Pump(&solve); };
        ASSERT_TRUE(solve.isModal());
        const std::optional<QPoint> during = sea_x_input::ScreenPlace(&solve, pump);
        ASSERT_TRUE(during);
        EXPECT_EQ(*during, *seen) << "the window moved as it became modal";
        // The user clicks once the window is drawn again: the program has read its mapping.
        ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), pump));
        const QDeadlineTimer exposed(60000);
        while (!solve.windowHandle()->isExposed() && !exposed.hasExpired())
            pump();

        ASSERT_TRUE(sea_x_input::ClickAt(drawnCancel));
        // The window manager holds a click on a client until it has seen it (its focus on
        // press) and lets it go on after: a marker sent later may come first. The click's
        // effect is waited for instead; a minute without it is the failure.
        const QDeadlineTimer limit(60000);
        while (cancels == 0 && !limit.hasExpired())
            pump();
        EXPECT_EQ(cancels, 1) << "the click where Cancel is drawn missed it";
    }
    // Back in the main loop the window is modeless again, still where it was.
    for (int turn = 0; turn < 3; ++turn)
        PumpMain();
    EXPECT_FALSE(solve.isModal());
    const std::optional<QPoint> after = sea_x_input::ScreenPlace(&solve, PumpMain);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *seen) << "the window moved as the run ended";
}

} // namespace
