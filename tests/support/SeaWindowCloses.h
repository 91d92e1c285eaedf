// What a user presses to close a workspace window, and the window an opening adds, for the window
// tests that close every window of a program and find it running.
#pragma once

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <type_traits>

namespace SeaWindowCloses {

/// The close button of the window's title bar (the same action as its system menu's "Close").
inline void PressTitleClose(QMdiSubWindow* window)
{
    QAction* close = nullptr;
    for (QAction* action : window->systemMenu()->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Close"))
            close = action;
    ASSERT_NE(close, nullptr) << "the title bar has no close";
    close->trigger();
}

/// The close button of a top-level window's title bar: the window manager's close request.
inline void PressWindowClose(QWidget* window)
{
    ASSERT_NE(window->windowHandle(), nullptr) << "the window is not shown";
    window->windowHandle()->close();
}

/// One way a user leaves a dialog without its OK; `press` answers false when the dialog has no
/// such button.
struct DialogClose {
    const char* name;
    bool (*press)(QDialog* dialog);
};

/// Its Cancel (of its button box, or a button of that name), a Close button of its own, its title
/// bar's close and Escape.
inline const DialogClose kDialogCloses[] = {
    {"Cancel",
     [](QDialog* d) {
         auto* box = d->findChild<QDialogButtonBox*>();
         QPushButton* cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
         for (QPushButton* b : d->findChildren<QPushButton*>())
             if (!cancel && b->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel"))
                 cancel = b;
         if (cancel)
             cancel->click();
         return cancel != nullptr;
     }},
    {"Close",
     [](QDialog* d) {
         auto* box = d->findChild<QDialogButtonBox*>();
         for (QPushButton* b : d->findChildren<QPushButton*>())
             if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Close")
                 && !(box && b == box->button(QDialogButtonBox::Cancel))) {
                 b->click();
                 return true;
             }
         return false;
     }},
    {"the title bar's close",
     [](QDialog* d) {
         if (!d->windowHandle())
             return false;
         d->windowHandle()->close();
         return true;
     }},
    {"Escape",
     [](QDialog* d) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(d, &press);
         QCoreApplication::sendEvent(d, &release);
         return true;
     }},
};

/// The window `open` adds to the workspace; null when it adds none (or `open` says it failed).
template <class Open>
QMdiSubWindow* OpenedWindow(QMdiArea* area, Open&& open)
{
    const QList<QMdiSubWindow*> before = area->subWindowList();
    if constexpr (std::is_same_v<decltype(open()), bool>) {
        if (!open())
            return nullptr;
    } else {
        open();
    }
    for (QMdiSubWindow* w : area->subWindowList())
        if (!before.contains(w))
            return w;
    return nullptr;
}

} // namespace SeaWindowCloses
