/*
 * Attaches an event filter to a window, as its child, and raises the window's minimum width
 * whenever its title changes. Keep also fits the current title at once.
 */
#include "framework/ui/CWindowTitleFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

namespace {

/// The title bar's icon and its three buttons, each about a line high, with their gaps.
constexpr int kButtonLines = 8;

} // namespace

CWindowTitleFit::CWindowTitleFit(QWidget& window) : QObject(&window)
{
    window.installEventFilter(this);
}

void CWindowTitleFit::Keep(QWidget& window)
{
    // A second Keep on the same window finds the first filter and adds none; the window owns and
    // deletes it.
    if (!window.findChild<CWindowTitleFit*>(QString(), Qt::FindDirectChildrenOnly))
        new CWindowTitleFit(window);
    Fit(window);
}

int CWindowTitleFit::TitleWidth(const QWidget& window, const QString& title)
{
    QFont font = window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // With a line height of 16, the icon and buttons get 8 * 16 = 128 pixels beside the text.
    return metrics.horizontalAdvance(title) + kButtonLines * metrics.height();
}

void CWindowTitleFit::Fit(QWidget& window)
{
    const int width = TitleWidth(window, window.windowTitle());
    // The minimum only grows: a shorter title or a larger minimum set elsewhere leaves it alone.
    if (window.minimumWidth() < width)
        window.setMinimumWidth(width);
}

bool CWindowTitleFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && watched == parent())
        Fit(*static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}
