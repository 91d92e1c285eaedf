// While a nested run waits (a progress window's pump, a wait on a worker, a menu, a dialog), the
// user reaches only the run's window and what it opened; no other window is used or closed by the
// window manager, the run's window is not deleted under it, and the gates can tell what holds the
// program.
#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A main window with a tool-bar command, and a progress window (a child of a second window, as
/// a progress belongs to the window whose command runs) with its Cancel.
struct Windows {
    QMainWindow main;
    QAction* command = nullptr;
    QPushButton* mainButton = nullptr;
    QWidget* owner = nullptr; ///< the window whose command runs: deleted with its progress
    QDialog* progress = nullptr;
    QPushButton* cancel = nullptr;
    QDialog* question = nullptr; ///< a window the progress opened
    QPushButton* questionButton = nullptr;
    int commands = 0;
    int mainClicks = 0;
    int cancels = 0;
    int answers = 0;

    Windows()
    {
        command = main.addToolBar(QStringLiteral("Bar"))->addAction(QStringLiteral("Target"));
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        QObject::connect(command, &QAction::triggered, [this] { ++commands; });
        mainButton = new QPushButton(QStringLiteral("Close"), &main);
        main.setCentralWidget(mainButton);
        QObject::connect(mainButton, &QPushButton::clicked, [this] { ++mainClicks; });
        main.show();
        owner = new QWidget(nullptr, Qt::Window);
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->show();
        progress = new QDialog(owner);
        cancel = new QPushButton(QStringLiteral("Cancel"), progress);
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancels; });
        progress->show();
        question = new QDialog(progress);
        questionButton = new QPushButton(QStringLiteral("OK"), question);
        QObject::connect(questionButton, &QPushButton::clicked, [this] { ++answers; });
        question->show();
    }
    ~Windows() { delete owner; }
};

/// A click as the window system delivers it, queued for the next pump.
void PostClick(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    }
}

void PostLater(const std::function<void()>& step)
{
    QMetaObject::invokeMethod(qApp, step, Qt::QueuedConnection);
}

} // namespace

TEST(ModalLoopTest, DuringAProgressOnlyItsWindowTakesInput)
{
    const struct {
        const char* name;
        std::function<void(Windows&)> act;
        std::function<int(const Windows&)> count;
        int expected;
    } cases[] = {
        {"the progress window's Cancel", [](Windows& w) { PostClick(w.cancel); },
         [](const Windows& w) { return w.cancels; }, 1},
        {"a window the progress opened", [](Windows& w) { PostClick(w.questionButton); },
         [](const Windows& w) { return w.answers; }, 1},
        {"a button of the main window", [](Windows& w) { PostClick(w.mainButton); },
         [](const Windows& w) { return w.mainClicks; }, 0},
        {"a tool-bar command by its shortcut",
         [](Windows& w) {
             QCoreApplication::postEvent(w.command, new QShortcutEvent(w.command->shortcut(), 0, false));
         },
         [](const Windows& w) { return w.commands; }, 0},
    };
    for (const auto& c : cases) {
        Windows windows;
        c.act(windows);
        CZoModalLoop::Pump(windows.progress);
        EXPECT_EQ(c.count(windows), c.expected) << c.name;
        // Once the run is over, the program takes input again.
        c.act(windows);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.count(windows), c.expected + 1) << c.name << " after the run";
    }
}

TEST(ModalLoopTest, TheWindowManagerClosesNoWindowButTheRunsDuringARun)
{
    Windows windows;
    const QPointer<QWidget> owner = windows.owner;
    // As the close boxes do: the window system's close, through each window's native window.
    const auto closeBox = [](QWidget* window) {
        QCloseEvent event;
        QCoreApplication::sendEvent(window->windowHandle(), &event);
        return event.isAccepted();
    };
    bool closedMain = true;
    bool closedOwner = true;
    bool closedProgress = false;
    QEventLoop loop;
    PostLater([&] {
        closedMain = closeBox(&windows.main);
        closedOwner = closeBox(owner);
        closedProgress = closeBox(windows.progress);
        loop.quit();
    });
    CZoModalLoop::Run(loop, windows.progress);
    EXPECT_FALSE(closedMain);
    EXPECT_FALSE(closedOwner);
    EXPECT_TRUE(closedProgress); // its own close box is its to answer
    EXPECT_TRUE(closeBox(&windows.main)) << "after the run";
}

TEST(ModalLoopTest, AWindowIsDeletedOnlyOnceControlIsBackInTheMainLoop)
{
    Windows windows;
    const QPointer<QWidget> owner = windows.owner;
    const QPointer<QDialog> question = windows.question;
    bool aliveInRun = false;
    QEventLoop loop;
    PostLater([&] {
        owner->close(); // a window that deletes itself on close, the progress's owner
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInRun = !owner.isNull();
        loop.quit();
    });
    CZoModalLoop::Run(loop, windows.progress);
    EXPECT_TRUE(aliveInRun);
    EXPECT_TRUE(owner) << "deleted as the run returned, under the member that ran it";
    // The member goes on with a second run of its own (the message at its end), in which a
    // window is deleted, before it returns.
    QDialog message;
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&question](QDialog& dialog) {
        CZoModalLoop::Dispose(question.data());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialog.accept();
    });
    CZoModalDialogs::Exec(message);
    CZoModalDialogs::SetAnswer(previous);
    EXPECT_TRUE(owner) << "deleted in the member's next run";
    EXPECT_TRUE(question) << "deleted in the run";
    EXPECT_FALSE(question && question->isVisible());
    // Back in the main loop, which deletes what waits for it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(owner);
    EXPECT_FALSE(question);
    windows.owner = nullptr;
}

TEST(ModalLoopTest, AWindowThatHoldsARunIsNotClosedUntilTheProgramIsIdle)
{
    Windows windows;
    const QPointer<QWidget> owner = windows.owner;
    bool shownInRun = false;
    bool ownCloses = false;
    QEventLoop loop;
    PostLater([&] {
        owner->close(); // the program's own close of the window the progress belongs to
        shownInRun = owner && owner->isVisible();
        ownCloses = windows.progress->close() || !windows.progress->isVisible();
        loop.quit();
    });
    CZoModalLoop::Run(loop, windows.progress);
    EXPECT_TRUE(shownInRun) << "closed under its run";
    EXPECT_TRUE(ownCloses) << "the run's own window answers its close";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(owner) << "never closed once the program was idle";
    windows.owner = nullptr;
}

TEST(ModalLoopTest, TheGatesSeeWhatHoldsTheProgramThroughNestedRuns)
{
    EXPECT_FALSE(CZoModalLoop::IsRunning());
    Windows windows;
    std::vector<std::pair<bool, CZoModalLoop::Kind>> seen;
    const auto see = [&seen] { seen.emplace_back(CZoModalLoop::IsRunning(), CZoModalLoop::RunningKind()); };
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&](QDialog& dialog) {
        see();
        dialog.reject();
    });
    QEventLoop loop;
    PostLater([&] {
        see();
        QMenu menu;
        menu.addAction(QStringLiteral("Export"));
        QTimer::singleShot(0, &menu, [&] {
            see();
            menu.close();
        });
        CZoModalDialogs::ExecMenu(menu, QPoint(10, 10));
        QDialog dialog(windows.progress);
        CZoModalDialogs::Exec(dialog);
        see();
        loop.quit();
    });
    CZoModalLoop::Run(loop, windows.progress);
    CZoModalDialogs::SetAnswer(previous);
    see();
    using K = CZoModalLoop::Kind;
    const std::vector<std::pair<bool, K>> expected = {
        {true, K::Work}, {true, K::Menu}, {true, K::Dialog}, {true, K::Work}, {false, K::Work}};
    EXPECT_EQ(seen, expected);
}

TEST(ModalLoopTest, AMenuDeletedWhileOpenEndsItsRun)
{
    // Shown twice, so that a second show does not stand in for the first one's watch.
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("Command"));
    for (int shown = 0; shown < 2; ++shown) {
        menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        EXPECT_TRUE(CZoModalLoop::IsRunning()) << "an open menu is a run";
        if (shown == 0) {
            menu->hide();
            QCoreApplication::processEvents();
        }
    }
    // Deleted while open, as a window that goes takes its open menu with it.
    delete menu;
    QCoreApplication::processEvents();
    EXPECT_FALSE(CZoModalLoop::IsRunning()) << "the deleted menu's run stayed open";
}
