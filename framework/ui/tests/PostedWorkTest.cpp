// Work posted for later (a close box's close, a window closing once its data went) runs from the
// main loop, never inside a run it does not belong to: a dialog opened before it was delivered
// keeps it out. A user's command that meets a run is dropped and the status bar says why; a
// clean-up waits until the run is over; a window's own work runs inside the window's own run; and
// nothing runs for a window that has gone.
#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kDropped = QStringLiteral("The close was not done: a dialog opened first.");

TEST(PostedWorkTest, PostedWorkMeetsADialogsRunAsItsKindSays)
{
    struct Case {
        const char* what;
        bool command;      ///< posted with the words of its drop
        bool toTheDialog;  ///< the dialog's own work
        bool contextGoes;  ///< its window is deleted before the run ends
        bool insideRun;    ///< runs inside the dialog's run
        bool afterRun;     ///< has run once the program is idle
    } cases[] = {
        {"a close box's command", true, false, false, false, false},
        {"a window's clean-up", false, false, false, false, true},
        {"the dialog's own close", false, true, false, true, true},
        {"a command to the dialog itself", true, true, false, true, true},
        {"a clean-up of a window gone", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow main;
        main.statusBar()->showMessage(QStringLiteral("Ready"));
        auto* owner = new QWidget(&main);
        QDialog dialog(&main);
        QObject* context = c.toTheDialog ? static_cast<QObject*>(&dialog) : owner;
        bool ran = false;
        // Posted before the dialog opens, delivered by the dialog's loop.
        CZoModalLoop::Post(context, [&] { ran = true; }, c.command ? kDropped : QString());
        bool ranInside = false;
        QString said;
        {
            const CZoModalLoop::CScope run(CZoModalLoop::Kind::Dialog, &dialog);
            QCoreApplication::processEvents();
            ranInside = ran;
            said = main.statusBar()->currentMessage();
            if (c.contextGoes)
                delete owner;
        }
        EXPECT_EQ(ranInside, c.insideRun);
        // A dropped command says why, a work that waits says nothing.
        EXPECT_EQ(said, c.command && !c.insideRun ? kDropped : QStringLiteral("Ready"));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(ran, c.afterRun);
    }
}

TEST(PostedWorkTest, WorkKeptOutOfANestedRunGoesOnceThatRunEnds)
{
    // A window closing itself under a message box of its own: the close waits for the message
    // box's run, then runs in the window's own run, which it ends.
    QMainWindow main;
    QDialog window(&main);
    QDialog box(&window);
    int closes = 0;
    bool insideBox = false;
    {
        const CZoModalLoop::CScope own(CZoModalLoop::Kind::Dialog, &window);
        CZoModalLoop::Post(&window, [&] { ++closes; });
        {
            const CZoModalLoop::CScope message(CZoModalLoop::Kind::Dialog, &box);
            QCoreApplication::processEvents();
            insideBox = closes > 0;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(closes, 1) << "never ran in the window's own run";
    }
    EXPECT_FALSE(insideBox) << "ran under the message box";
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

} // namespace
