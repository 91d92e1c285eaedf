// The CAD readers' progress dialog and a user's keys, given through the X server as a user types.
// A user who clicks the main window during a read gets the progress dialog with the keyboard
// instead; the Return or Space meant for the main window must leave the read going. Escape, and
// Space or Return on a Cancel the user tabbed to, stop it.
#include "ui/CDlgCadProgress.h"

#include "SeaRefusedClickKeys.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CadProgressKeysXTest, OnlyEscapeOrACancelTheUserTabbedToStopsTheRead)
{
    ASSERT_TRUE(sea_x_input::Available());
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), &main);
    main.setCentralWidget(apply);
    main.move(0, 0);
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); }));
    CDlgCadProgress::Install(&main);

    const QKeyCombination ret(Qt::Key_Return), space(Qt::Key_Space), tab(Qt::Key_Tab);
    const struct {
        const char* keys;
        std::vector<QKeyCombination> pressed;
        bool cancels;
    } cases[] = {
        {"Return", {ret}, false},
        {"Space", {space}, false},
        {"Alt+F, Return", {QKeyCombination(Qt::AltModifier, Qt::Key_F), ret}, false},
        {"Tab, Space", {tab, space}, true},
        {"Tab, Return", {tab, ret}, true},
        {"Escape", {QKeyCombination(Qt::Key_Escape)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto* dialog = dynamic_cast<CDlgCadProgress*>(OpenCadProgressDlg());
        ASSERT_NE(dialog, nullptr);
        // Closed however the case ends: the reader closes its dialog.
        const std::unique_ptr<CDlgCadProgress, void (*)(CDlgCadProgress*)> closing(dialog, [](CDlgCadProgress*) { CloseCadProgressDlg(); });
        dialog->SetRange(0, 1000000);
        int position = 0;
        bool cancelled = false;
        // The reader's loop: a step of the bar, then its check (which handles the program's events).
        const auto pump = [&] {
            dialog->SetPos(++position % 1000000);
            cancelled = dialog->CheckCancel() != 0 || cancelled;
        };
        ASSERT_TRUE(sea_x_input::TypeAfterARefusedClick(&main, apply, dialog, c.pressed, pump));
        pump();
        EXPECT_EQ(cancelled, c.cancels);
    }
    SetCadProgressFactory({});
}
