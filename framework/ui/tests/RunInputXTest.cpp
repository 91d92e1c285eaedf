// What a user's input does while the program runs a nested loop, given as a user gives it: through
// the X server (tests/support/SeaXInput.h), where Qt may keep input for later as it keeps a
// user's. A long operation without a window of its own drops every click and key (none acts
// afterwards); one with a window makes that window modal, so a click or a menu's shortcut in
// another window (after the window manager activated it) does nothing while its Cancel works;
// and Qt's own menus (a child window's system menu, a spin box's menu, a tool bar's extension)
// are runs: the gates see a menu, and what they act on is not deleted under them. Input given as
// the work ends but read only after it acts neither.
#include "framework/CZoModalLoop.h"

#include "SeaXInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

/// Handles events as the main loop does, until the program has read what was sent so far, and
/// two turns more: a menu's run ends in the turn after the menu hid, what waited for it goes in
/// the turn after that.
bool Settle()
{
    const bool read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); });
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return read;
}

/// A main window with a menu command bound to Ctrl+W, a button and an edit, each counting what
/// reaches it; a workspace with a child window holding a spin box; a tool bar too narrow for its
/// commands.
struct Program {
    QMainWindow main;
    QAction* closeCommand = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QMdiArea* area = nullptr;
    QMdiSubWindow* child = nullptr;
    QSpinBox* spin = nullptr;
    QToolBar* bar = nullptr;
    int closes = 0;
    int clicks = 0;

    Program()
    {
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
        closeCommand = file->addAction(QStringLiteral("&Close"));
        closeCommand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        QObject::connect(closeCommand, &QAction::triggered, [this] { ++closes; });
        bar = main.addToolBar(QStringLiteral("Bar"));
        // So many that the extension shows them in a menu, not in the tool bar grown.
        for (int i = 0; i < 150; ++i)
            bar->addAction(QStringLiteral("Command %1").arg(i));
        auto* central = new QWidget(&main);
        auto* layout = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("Apply"), central);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        edit = new QLineEdit(central);
        area = new QMdiArea(central);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(area, 1);
        main.setCentralWidget(central);
        main.statusBar()->showMessage(QStringLiteral("Ready"));
        spin = new QSpinBox;
        child = area->addSubWindow(spin);
        child->resize(300, 200);
        main.move(0, 0);
        main.resize(700, 500);
        main.show();
        child->show();
        edit->setFocus();
    }
};

/// Runs `during` from inside the first of `pumps` pumps of a long operation.
void RunOperation(int pumps, const std::function<void()>& pump, const std::function<void()>& during)
{
    bool done = false;
    QTimer::singleShot(0, qApp, [&] {
        during();
        done = true;
    });
    for (int i = 0; i < pumps || !done; ++i)
        pump();
}

} // namespace

TEST(RunInputXTest, AnOperationWithoutAWindowDropsTheUsersInput)
{
    ASSERT_TRUE(sea_x_input::Available());
    Program program;
    ASSERT_TRUE(Settle());
    bool read = false;
    // The status bar's progress: the operation pumps with no window of its own.
    RunOperation(3, [] { CZoModalLoop::Pump(); }, [&] {
        sea_x_input::Activate(&program.main);
        sea_x_input::Click(program.button);
        sea_x_input::Press(QKeyCombination(Qt::Key_A));
        sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_W));
        read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { CZoModalLoop::Pump(); });
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(program.main.cursor().shape(), Qt::WaitCursor) << "the program does not look busy";
    // Idle again: nothing the user did during the operation acts now.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(program.clicks, 0);
    EXPECT_EQ(program.closes, 0);
    EXPECT_EQ(program.edit->text(), QString());
    EXPECT_NE(program.main.cursor().shape(), Qt::WaitCursor);
    // The same input acts once the program is idle.
    sea_x_input::Click(program.button);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(program.clicks, 1);
}

TEST(RunInputXTest, AnOperationsWindowIsModalAndNothingElseTakesInput)
{
    ASSERT_TRUE(sea_x_input::Available());
    Program program;
    ASSERT_TRUE(Settle());
    auto* progress = new QDialog;
    progress->setWindowTitle(QStringLiteral("Calculating"));
    // Beside the main window: the window manager's raise of the main window on the user's click
    // (there is none here to keep a modal window on top) leaves its Cancel in sight.
    progress->move(800, 100);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), progress);
    int cancels = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    bool read = false;
    bool modal = false;
    QString said;
    {
        // As the programs' progress windows: the run opens before the window shows.
        const CZoModalLoop::CScope run(CZoModalLoop::Kind::Work, progress);
        progress->show();
        RunOperation(3, [progress] { CZoModalLoop::Pump(progress); }, [&] {
            sea_x_input::Activate(&program.main); // the user clicks the main window
            sea_x_input::Click(program.button);
            sea_x_input::Activate(&program.main);
            sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_W));
            sea_x_input::Click(cancel);
            read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), [progress] { CZoModalLoop::Pump(progress); });
            modal = progress->isModal() && QApplication::activeModalWidget() == progress;
            said = program.main.statusBar()->currentMessage();
        });
    }
    ASSERT_TRUE(read);
    EXPECT_TRUE(modal) << "the operation's window is not modal";
    EXPECT_TRUE(said.startsWith(QLatin1String("The program is busy with a long operation")))
        << "the status bar says \"" << said.toStdString() << "\" while the program refuses the user";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cancels, 1) << "its Cancel did not take the click";
    EXPECT_EQ(program.clicks, 0);
    EXPECT_EQ(program.closes, 0) << "the menu's command ran of its shortcut";
    EXPECT_FALSE(progress->isModal()) << "still modal once the program is idle";
    EXPECT_NE(program.main.statusBar()->currentMessage(), said);
    delete progress;
}

TEST(RunInputXTest, InputGivenAsTheWorkEndsDoesNotActAfterIt)
{
    ASSERT_TRUE(sea_x_input::Available());
    // A key or click the user gives as the progress window closes, read by the program only once
    // the work is over: where the run ends, and where only its pumps were runs (the work's end is
    // the program's return to its main loop).
    for (const bool scoped : {true, false}) {
        SCOPED_TRACE(scoped ? "a run around the work" : "pumps alone");
        Program program;
        ASSERT_TRUE(Settle());
        auto* progress = new QDialog;
        progress->move(800, 100);
        new QPushButton(QStringLiteral("Cancel"), progress);
        {
            std::optional<CZoModalLoop::CScope> run;
            if (scoped)
                run.emplace(CZoModalLoop::Kind::Work, progress);
            progress->show();
            for (int i = 0; i < 3; ++i)
                CZoModalLoop::Pump(progress);
            progress->hide();
            // The keyboard is back on the main window's button as the user presses.
            program.main.activateWindow();
            program.button->setFocus();
            sea_x_input::Press(QKeyCombination(Qt::Key_Space));
            sea_x_input::Click(program.button);
            sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_W));
        }
        ASSERT_TRUE(Settle());
        EXPECT_EQ(program.clicks, 0) << "the button took input given before the work ended";
        EXPECT_EQ(program.closes, 0) << "a menu's command ran of a key given before the work ended";
        // What the user gives once the work is over acts.
        program.button->setFocus();
        sea_x_input::Press(QKeyCombination(Qt::Key_Space));
        sea_x_input::Click(program.button);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(program.clicks, 2);
        delete progress;
    }
}

TEST(RunInputXTest, QtsOwnMenusAreRunsOfTheirOwn)
{
    ASSERT_TRUE(sea_x_input::Available());
    const struct {
        const char* name;
        std::function<bool(Program&)> open;
    } menus[] = {
        {"a child window's system menu (its title bar's right click)",
         [](Program& p) {
             QStyleOptionTitleBar option;
             option.initFrom(p.child);
             const int height = p.child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, p.child);
             return sea_x_input::Click(p.child, QPoint(p.child->width() / 2, height / 2), Qt::RightButton);
         }},
        {"a spin box's menu", [](Program& p) { return sea_x_input::Click(p.spin, QPoint(5, 5), Qt::RightButton); }},
        {"the tool bar's extension",
         [](Program& p) {
             auto* extension = p.bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
             return extension && extension->isVisible() && sea_x_input::Click(extension);
         }},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.name);
        Program program;
        ASSERT_TRUE(Settle());
        const QPointer<QMdiSubWindow> child = program.child;
        bool seen = false, menuRun = false, aliveUnderIt = false;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (seen || !qobject_cast<QMenu*>(popup))
                return;
            seen = true;
            // What a script's write asks; and the window the menu belongs to, deleted meanwhile.
            menuRun = CZoModalLoop::IsRunning() && CZoModalLoop::RunningKind() == CZoModalLoop::Kind::Menu;
            child->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveUnderIt = !child.isNull();
            popup->close();
        });
        look.start();
        ASSERT_TRUE(menu.open(program));
        ASSERT_TRUE(Settle());
        look.stop();
        ASSERT_TRUE(seen) << "no menu opened";
        EXPECT_TRUE(menuRun) << "a script's write would go through under the menu";
        EXPECT_TRUE(aliveUnderIt) << "the window went under its menu";
        EXPECT_FALSE(CZoModalLoop::IsRunning());
        EXPECT_TRUE(child.isNull()) << "never deleted once the menu closed";
    }
}
