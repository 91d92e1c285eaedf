// What the status bar says while the program refuses the user's input, given through the X
// server: the operation by name, also when it has no window of its own or when its pump has none
// (a wait inside the run of a window that has one), and nothing of it once the work is over, even
// while its report's message box still holds the program.
#include "framework/CZoModalLoop.h"

#include "SeaXInput.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const QString kBusy = QStringLiteral("The program is busy with a long operation");

struct Program {
    QMainWindow main;
    QPushButton* button = nullptr;
    int clicks = 0;
    Program()
    {
        button = new QPushButton(QStringLiteral("Apply"));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main.setCentralWidget(button);
        main.statusBar()->showMessage(QStringLiteral("Ready"));
        main.move(0, 0);
        main.resize(500, 300);
        main.show();
    }
};

bool Settle()
{
    const bool read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); });
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::processEvents();
    return read;
}

TEST(RunWordsXTest, TheRefusalNamesTheOperation)
{
    ASSERT_TRUE(sea_x_input::Available());
    struct Case {
        const char* what;
        const char* name;   ///< the windowless operation's name (nullptr: none)
        const char* window; ///< the title of the run's window around the windowless pump
        const char* said;
    } cases[] = {
        {"a windowless operation named", "Updating models", nullptr, "Updating models"},
        {"a windowless wait inside a window's run", nullptr, "Calculating ETLs", "Calculating ETLs"},
        {"a name of its own inside a window's run", "Reading parts", "Calculating ETLs", "Reading parts"},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++place; // each case's window elsewhere: the pointer comes over it anew
        Program program;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.main));
        ASSERT_TRUE(Settle());
        std::optional<QDialog> progress;
        std::optional<CZoModalLoop::CScope> outer;
        int cancels = 0;
        // The user clicks where a click would act: the main window, or the running window's
        // Cancel (the window system refuses the main window itself under a modal one).
        QWidget* target = program.button;
        if (c.window) {
            progress.emplace();
            progress->setWindowTitle(QString::fromLatin1(c.window));
            progress->move(600, 150 * place);
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), &*progress);
            QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
            target = cancel;
            outer.emplace(CZoModalLoop::Kind::Work, &*progress);
            progress->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&*progress));
        }
        std::optional<CZoModalLoop::COperation> named;
        if (c.name)
            named.emplace(QString::fromLatin1(c.name));
        // The pump has no window: every click and key is dropped.
        sea_x_input::Click(target);
        ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { CZoModalLoop::Pump(); }));
        // Read with the marker, handed on to the windows in the turns after.
        for (int turn = 0; turn < 2; ++turn)
            CZoModalLoop::Pump();
        const QString said = program.main.statusBar()->currentMessage();
        EXPECT_EQ(said.toStdString(), (kBusy + QStringLiteral(": ") + QString::fromLatin1(c.said)).toStdString());
        named.reset();
        outer.reset();
        progress.reset();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(program.clicks, 0);
        EXPECT_EQ(cancels, 0);
    }
}

TEST(RunWordsXTest, TheBusyTextGoesWithTheWorkNotWithTheMessageAfterIt)
{
    ASSERT_TRUE(sea_x_input::Available());
    Program program;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.main));
    ASSERT_TRUE(Settle());
    QString during;
    QString underReport;
    {
        auto* progress = new QDialog(&program.main);
        progress->setWindowTitle(QStringLiteral("Reading CAD file"));
        {
            const CZoModalLoop::CScope run(CZoModalLoop::Kind::Work, progress);
            progress->show();
            CZoModalLoop::Pump(progress);
            during = program.main.statusBar()->currentMessage();
        }
        CZoModalLoop::Dispose(progress);
        // The import's report, before control is back in the main loop.
        QDialog report(&program.main);
        report.setWindowTitle(QStringLiteral("Import CAD File"));
        const CZoModalLoop::CScope dialog(CZoModalLoop::Kind::Dialog, &report);
        report.show();
        underReport = program.main.statusBar()->currentMessage();
        report.hide();
    }
    EXPECT_EQ(during, kBusy + QStringLiteral(": Reading CAD file"));
    EXPECT_FALSE(underReport.startsWith(kBusy)) << underReport.toStdString();
    ASSERT_TRUE(Settle());
}

} // namespace
