// A user's click posted to the event queue, for a test that must act from inside a loop the
// program runs (a progress window's pump): the click arrives as the loop handles its events, and
// the one nested-loop helper decides whether it reaches its window.
#pragma once

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace sea_posted_input {

/// Left button down and up at a point of a widget.
inline void PostClickAt(QWidget* widget, const QPointF& at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
}

/// The user's click on the close box in the title bar of an MDI child window.
inline void PostCloseBoxClick(QMdiSubWindow* sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    option.rect = QRect(border, border, sub->width() - 2 * border,
                        sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    const QPointF at = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub).center();
    // The pointer comes over the box first: the window presses what the pointer is over.
    QCoreApplication::postEvent(sub, new QMouseEvent(QEvent::MouseMove, at, sub->mapToGlobal(at), Qt::NoButton,
                                                     Qt::NoButton, Qt::NoModifier));
    PostClickAt(sub, at);
}

} // namespace sea_posted_input
