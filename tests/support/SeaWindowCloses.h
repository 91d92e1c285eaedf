// What a user presses to close a workspace window, and the window an opening adds, for the window
// tests that close every window of a program and find it running.
#pragma once

#include <QAction>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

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
