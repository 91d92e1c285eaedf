// What a user does outside the window whose loop runs (a toolbar control, a button
// of a modeless window, a close box), delivered as the window system delivers it: mouse and key
// events go through Qt's window-system queue, which drops them for a window a modal dialog
// blocks, and a close box is refused for such a window as the window manager's close is. A
// widget's click() or an action's trigger() would reach the program past that blocking, which no
// user can.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QString>
#include <QWindow>

#include <utility>

namespace sea_user_input {

namespace detail {

inline bool IsWithin(const QWidget* w, const QWidget* ancestor)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

// Left button down and up at a point of a widget's window, as the window system sends them; the
// release only where the press left the window standing.
inline bool ClickAt(QWidget* w, const QPoint& local)
{
    QWidget* top = w->window();
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return false;
    const QPoint at = w->mapTo(top, local);
    // A title bar's buttons and many controls look at where the pointer hovers before the press.
    QTest::mouseMove(window.data(), at);
    if (window)
        QTest::mousePress(window.data(), Qt::LeftButton, {}, at);
    if (window)
        QTest::mouseRelease(window.data(), Qt::LeftButton, {}, at);
    return true;
}

// Where the close box of a child window is: in its title bar, or in the menu bar's corner when
// maximized; the widget it is drawn on (null where there is none) and the point in it.
inline std::pair<QWidget*, QPoint> ChildCloseBox(QMdiSubWindow* sub)
{
    if (sub->isMaximized()) {
        QMainWindow* main = qobject_cast<QMainWindow*>(sub->window());
        QMenuBar* bar = main ? main->menuBar() : nullptr;
        QWidget* corner = bar ? bar->cornerWidget(Qt::TopRightCorner) : nullptr;
        if (!corner || !corner->isVisible())
            return {nullptr, {}};
        QStyleOptionComplex option;
        option.initFrom(corner);
        option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        const QRect box = corner->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiCloseButton, corner);
        return {box.isValid() ? corner : nullptr, box.center()};
    }
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = int(sub->windowState());
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    option.rect = QRect(0, 0, sub->width(), height);
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub);
    return {box.isValid() ? sub : nullptr, box.center()};
}

inline bool ClickChildCloseBox(QMdiSubWindow* sub)
{
    const auto [on, at] = ChildCloseBox(sub);
    return on && ClickAt(on, at);
}

} // namespace detail


/// True where a modal dialog of the program keeps the user away from the widget's window.
inline bool Blocked(const QWidget* w)
{
    const QWidget* top = w->window();
    for (QWidget* m : QApplication::topLevelWidgets()) {
        if (!m->isVisible() || !m->isModal() || m == top || detail::IsWithin(top, m))
            continue;
        if (m->windowModality() == Qt::ApplicationModal)
            return true;
        if (m->windowModality() == Qt::WindowModal && detail::IsWithin(m, top))
            return true;
    }
    return false;
}

/// Presses and releases the left button over the middle of the widget; false where the widget has
/// no window to take the events.
inline bool Click(QWidget* w)
{
    return detail::ClickAt(w, w->rect().center());
}

/// Picks the entry `steps` below the current one of a list box as a user does: a click opens its
/// list, the arrow keys move and Return chooses.
inline bool Choose(QComboBox* box, int steps)
{
    QPointer<QComboBox> guard(box);
    QWidget* before = QApplication::activePopupWidget();
    if (!Click(box) || !guard)
        return false;
    QWidget* list = QApplication::activePopupWidget();
    if (!list || list == before || !list->windowHandle())
        return true; // a blocked or disabled box opens nothing
    QPointer<QWindow> window = list->windowHandle();
    for (int i = 0; i < steps && window; ++i)
        QTest::keyClick(window.data(), Qt::Key_Down);
    if (window)
        QTest::keyClick(window.data(), Qt::Key_Return);
    return true;
}

/// The close box of a top-level window or of a child window inside the main window; what it did
/// ("blocked", "closed", "refused", or why it could not).
inline QString CloseBox(QWidget* window)
{
    QPointer<QWidget> guard(window);
    if (Blocked(window))
        return QStringLiteral("blocked");
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        if (!detail::ClickChildCloseBox(sub))
            return QStringLiteral("no close box found");
    } else {
        // The window manager's close, as Qt hands it on: a spontaneous close event to the native
        // window (QWindow::close() would make it a programmatic close of the widget).
        QWindow* handle = window->windowHandle();
        if (!handle)
            return QStringLiteral("no window");
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::sendEvent(handle, &event);
    }
    return guard && guard->isVisible() ? QStringLiteral("refused") : QStringLiteral("closed");
}

} // namespace sea_user_input
