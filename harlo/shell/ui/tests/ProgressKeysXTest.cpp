// The progress window's Cancel and a user's keys, given through the X server as a user types. A
// user who clicks the main window while an operation runs gets the progress window with the
// keyboard instead; the Return or Space meant for the main window (or Alt+F and Return, reaching
// for its File menu) must leave the operation running. Only a Cancel the user chose, by Tab,
// takes Space and Return; Escape never cancels here.
#include "ui/CDlgProgress.h"

#include "core/tests/ElementTestFixtures.h"

#include "SeaRefusedClickKeys.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

CDlgProgress* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CDlgProgress*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(ProgressKeysXTest, OnlyACancelTheUserTabbedToTakesSpaceOrReturn)
{
    ASSERT_TRUE(sea_x_input::Available());
    CDlgProgress::Install();
    RecordingUi ui;
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), &main);
    main.setCentralWidget(apply);
    main.move(0, 0);
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); }));

    const QKeyCombination ret(Qt::Key_Return), space(Qt::Key_Space), tab(Qt::Key_Tab);
    const struct {
        const char* keys;
        std::vector<QKeyCombination> pressed;
        bool cancels;
    } cases[] = {
        {"Return", {ret}, false},
        {"Space", {space}, false},
        {"Alt+F, Return", {QKeyCombination(Qt::AltModifier, Qt::Key_F), ret}, false},
        {"Enter", {QKeyCombination(Qt::Key_Enter)}, false},
        {"Escape", {QKeyCombination(Qt::Key_Escape)}, false},
        {"Tab, Space", {tab, space}, true},
        {"Tab, Return", {tab, ret}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ui.messages.clear();
        CProgressState* progress = OpenProgressDlg(&main);
        // Closed however the case ends: the operation closes its window.
        const std::unique_ptr<CProgressState, void (*)(CProgressState*)> closing(progress, [](CProgressState*) { CloseProgressDlg(); });
        SetProgressRange(progress, 0, 100, 1);
        QPointer<CDlgProgress> window = ProgressWindow();
        ASSERT_FALSE(window.isNull());
        bool cancelled = false;
        const auto pump = [&] { cancelled = CheckProgressCanceled(progress) || cancelled; };
        // The user clicks the main window: the program refuses it and hands the keyboard to the
        // progress window, where the keys meant for the main window land.
        ASSERT_TRUE(sea_x_input::TypeAfterARefusedClick(&main, apply, window, c.pressed, pump));
        pump();
        EXPECT_EQ(cancelled, c.cancels);
        EXPECT_EQ(ui.messages.contains(CProgressState::kInterrupted), c.cancels) << qPrintable(ui.messages.join(QLatin1Char('\n')));
        EXPECT_TRUE(window && window->isVisible()) << "only the operation closes its window";
    }
    CDlgProgress::Uninstall();
}

} // namespace
