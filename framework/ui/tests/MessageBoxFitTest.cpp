// Every message fits the screen: a long reason ("Process is failed." with a line per missing
// file) scrolls inside a box whose OK button stays on the screen; a short one is the plain box.
// Each box is opened through the modal-dialog seam as the programs open theirs.
#include "framework/ui/CMessageBoxFit.h"
#include "framework/ui/CZoModalDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

/// What the user saw of a box when it showed.
struct Seen {
    bool shown = false;
    QRect box;       ///< the box on the screen
    QRect ok;        ///< its OK button on the screen
    QString text;    ///< the text it holds
    bool scrolls = false;
    bool lastLineReachable = false;
};

Seen ShowThrough(const QString& text)
{
    Seen seen;
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&seen](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        QApplication::processEvents();
        seen.shown = box.isVisible();
        seen.box = box.frameGeometry();
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.text = label->text();
        if (auto* scroll = box.findChild<QScrollArea*>()) {
            seen.scrolls = scroll->verticalScrollBar()->maximum() > 0;
            // Scrolled to its end, the text's last line lies inside the visible area.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QApplication::processEvents();
            const QWidget* label = scroll->widget();
            const QRect visible(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
            const int lineHeight = label->fontMetrics().height();
            const QPoint lastLine = label->mapToGlobal(QPoint(0, label->height() - lineHeight / 2));
            seen.lastLineReachable = visible.contains(QPoint(visible.left() + 1, lastLine.y()));
        }
        box.accept();
    });
    CZoModalDialogs::Critical(nullptr, QStringLiteral("Harlo"), text);
    CZoModalDialogs::SetAnswer(previous);
    return seen;
}

QString ManyLines(int count, const QString& line)
{
    QStringList lines{QStringLiteral("Process is failed.")};
    for (int i = 1; i <= count; ++i)
        lines << line.arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(MessageBoxFitTest, EveryMessageFitsTheScreenAndLongTextsScroll)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        QString text;
        bool scrolls;
    } cases[] = {
        {"one line", QStringLiteral("Process is failed."), false},
        {"a few lines", ManyLines(5, QStringLiteral("item %1: the input-power file is missing")), false},
        {"a line per missing file",
         ManyLines(120, QStringLiteral("item %1: the input-power file /home/user/project/power/inputs-%1.txt is missing")),
         true},
        {"one long paragraph", QStringLiteral("Process is failed. ") + QStringLiteral("The reason goes on and on. ").repeated(400),
         true},
    };
    for (const auto& c : cases) {
        const Seen seen = ShowThrough(c.text);
        ASSERT_TRUE(seen.shown) << c.name;
        EXPECT_TRUE(screen.contains(seen.box)) << c.name << ": the box spans " << seen.box.top() << ".."
                                               << seen.box.bottom() << " on a screen of " << screen.height();
        EXPECT_TRUE(screen.contains(seen.ok)) << c.name << ": the OK button is off the screen";
        EXPECT_EQ(seen.text, c.text) << c.name << ": the whole text is kept";
        EXPECT_EQ(seen.scrolls, c.scrolls) << c.name;
        if (c.scrolls)
            EXPECT_TRUE(seen.lastLineReachable) << c.name << ": scrolling reaches the last line";
    }
}

TEST(MessageBoxFitTest, TheTextAreaLeavesRoomForTheButtonsOnAnyScreen)
{
    for (int height : {480, 600, 1000, 1600}) {
        const int text = CMessageBoxFit::MaxTextHeight(height);
        EXPECT_LE(text, height - 150) << height;
        EXPECT_GE(text, height / 2) << height;
    }
}
