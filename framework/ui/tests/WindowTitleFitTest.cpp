// A window is at least as wide as its title bar needs for its caption (the bold text, its icon
// and three buttons), when it opens and after its caption changes while it is open.
#include "framework/ui/CWindowTitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// What a title bar needs, reckoned apart from the class: the caption in bold and, for the
/// icon and the three buttons, four times the line height.
int NeededWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * metrics.height();
}

} // namespace

TEST(WindowTitleFitTest, AWindowKeepsTheWidthOfEachCaption)
{
    const struct {
        const char* first;
        const char* later;
    } cases[] = {
        {"Select Frequency", "Remaining 0 hour 12 minute.,Elapsed 1 hour 40 minute."},
        {"Add Input Subsystem", "Add Input Subsystem [Footwell front-C-L-]"},
        {"", "Calculating"},
    };
    for (const auto& c : cases) {
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("x"), &window));
        window.setWindowTitle(QString::fromLatin1(c.first));
        CWindowTitleFit::Keep(window);
        window.show();
        QApplication::processEvents();
        EXPECT_GE(window.width(), NeededWidth(window)) << c.first;
        window.setWindowTitle(QString::fromLatin1(c.later));
        QApplication::processEvents();
        EXPECT_GE(window.width(), NeededWidth(window)) << c.later;
        // A shorter caption later leaves the window as wide as it is.
        const int wide = window.width();
        window.setWindowTitle(QStringLiteral("x"));
        QApplication::processEvents();
        EXPECT_EQ(window.width(), wide) << c.later;
    }
}
