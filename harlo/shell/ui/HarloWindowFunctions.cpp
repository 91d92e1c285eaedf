/*
 * Window helpers built on Qt's own widget list, plus a pump that hands over to CZoModalLoop.
 * ShowProcessWindow relies on FindProcessWindow, so it does nothing for another process's pid or
 * when no window qualifies.
 */
#include "ui/HarloWindowFunctions.h"

#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QWidget>

#include <unistd.h>

bool MoveChildWindow(QWidget* parent, QWidget* child, int x, int y, int width, int height)
{
    if (!parent || !child || child == parent || !parent->isAncestorOf(child))
        return false;
    const QRect now = child->geometry();
    // Each value is decided separately: x -1, y 0, width 0, height 50 keeps the column and width,
    // moves the child to the top and makes it 50 high.
    child->setGeometry(x < 0 ? now.x() : x, y < 0 ? now.y() : y, width <= 0 ? now.width() : width,
                       height <= 0 ? now.height() : height);
    child->update();
    return true;
}

QWidget* FindProcessWindow(qint64 pid)
{
    if (pid != qint64(::getpid()))
        return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && !active->parentWidget())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->parentWidget() && w->isWindow())
            return w;
    }
    return nullptr;
}

void ShowProcessWindow(qint64 pid)
{
    if (QWidget* w = FindProcessWindow(pid)) {
        w->raise();
        w->show();
    }
}

bool CopyWindowToClipboard(QWidget* window)
{
    if (!window)
        return false;
    const QPixmap image = window->grab();
    // A widget with an empty size gives a null image; the clipboard then keeps what it had.
    if (image.isNull())
        return false;
    QApplication::clipboard()->setPixmap(image);
    return true;
}

void PumpMessages()
{
    CZoModalLoop::Pump();
}
