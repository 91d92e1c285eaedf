// The trim, leak and shell modification windows, offscreen, when the model project they edit goes
// under them (the document closed, reopened or replaced while they are open): each takes no more
// input at once, then closes as Cancel and tells the user, and nothing reads the freed project.
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlgLeakClfWnd.h"
#include "ui/CDlgModifyShellWnd.h"
#include "ui/CDlgModifyTrimWnd.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace modify_test;

namespace {

struct Window {
    const char* title;
    std::function<QDialog*()> open;
    std::function<void()> close;
};

TEST(EditedDataGoneWindowsTest, AWindowClosesAsCancelWhenItsModelProjectGoes)
{
    const Window windows[] = {
        {"Modify Shells", [] { return OpenModifyShellDialog(0, nullptr); }, CloseModifyShellDialog},
        {"Modify Trims", [] { return OpenModifyTrimDialog(0, nullptr); }, CloseModifyTrimDialog},
        {"Leaks", [] { return OpenLeakClfDialog(0, nullptr); }, CloseLeakClfDialog},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.title);
        TestDocument doc;
        ASSERT_NE(doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
        QPointer<QDialog> window = w.open();
        ASSERT_FALSE(window.isNull());

        doc.projects.clear();
        EXPECT_FALSE(window->isEnabled()) << "no input reaches the window once its data went";
        EXPECT_TRUE(doc.ui.messages.isEmpty()) << "nothing is shown from within the deletion";

        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window closed";
        ASSERT_EQ(doc.ui.messages.size(), 1);
        EXPECT_TRUE(doc.ui.messages.last().contains(QString::fromLatin1(w.title))) << doc.ui.messages.last().toStdString();
        EXPECT_TRUE(doc.ui.messages.last().contains(QStringLiteral("changes are not kept")));
        EXPECT_FALSE(QPointer<QDialog>(w.open()).isNull()) << "a new window opens after it";
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(EditedDataGoneWindowsTest, AModalChildEndsBeforeItsWindowCloses)
{
    // The window's own modal dialog runs on the window's stack: the data going while it runs
    // ends it as Cancel, and the window closes only after that loop returned.
    TestDocument doc;
    ASSERT_NE(doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
    QPointer<QDialog> window = OpenModifyShellDialog(0, nullptr);
    ASSERT_FALSE(window.isNull());
    auto* child = new QDialog(window);
    QTimer::singleShot(0, child, [&doc] { doc.projects.clear(); });
    const int answer = child->exec();
    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_FALSE(window.isNull()) << "the window outlives its child's loop";
    for (int i = 0; i < 5 && window; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull()) << "then it closes";
    EXPECT_EQ(doc.ui.messages.size(), 1);
    CloseModifyShellDialog();
}

} // namespace
