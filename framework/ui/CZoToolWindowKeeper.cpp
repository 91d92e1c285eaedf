#include "framework/ui/CZoToolWindowKeeper.h"

#include <QEvent>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

namespace {

/// The application window a window with this parent belongs to: the main window a dock window
/// (floating or not) lives in, else the parent's own window.
QWidget* MainWindowFor(QWidget* parent)
{
    for (QWidget* w = parent; w; w = w->parentWidget())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return parent ? parent->window() : nullptr;
}

} // namespace

CZoToolWindowKeeper::CZoToolWindowKeeper(QWidget* window, QWidget* main)
    : QObject(window), m_window(window), m_main(main)
{
    window->installEventFilter(this);
    main->installEventFilter(this);
}

void CZoToolWindowKeeper::Keep(QWidget* window)
{
    if (!window || !window->parentWidget() || window->findChild<CZoToolWindowKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    QWidget* main = MainWindowFor(window->parentWidget());
    if (!main)
        return;
    window->setWindowFlag(Qt::Tool, true);
    new CZoToolWindowKeeper(window, main);
}

QWidget* CZoToolWindowKeeper::MainWindowOf(const QWidget* window)
{
    const auto* keeper = window ? window->findChild<CZoToolWindowKeeper*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return keeper ? keeper->m_main.data() : nullptr;
}

void CZoToolWindowKeeper::BringForward(QWidget* window)
{
    if (!window)
        return;
    if (auto* keeper = window->findChild<CZoToolWindowKeeper*>(QString(), Qt::FindDirectChildrenOnly); keeper && window->isVisible())
        keeper->Bind();
    window->show();
    window->raise();
    window->activateWindow();
}

void CZoToolWindowKeeper::Bind()
{
    if (!m_window || !m_main || m_rebinding)
        return;
    QWindow* own = m_window->windowHandle();
    QWindow* main = m_main->windowHandle();
    if (!own || !main || !m_main->internalWinId())
        return;
    own->setTransientParent(main);
    if (!m_window->isVisible() || m_boundTo == m_main->internalWinId())
        return;
    // The window manager reads the tie as the window comes up: up again at its place, the
    // keyboard left where it is.
    m_rebinding = true;
    const QRect place = m_window->geometry();
    const bool quiet = m_window->testAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window->hide();
    m_window->setGeometry(place);
    m_window->show();
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    m_boundTo = m_main->internalWinId();
    m_rebinding = false;
}

bool CZoToolWindowKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_rebinding && m_main) {
        // Shown now: the window manager reads the tie to the main window as it is now.
        if (QWindow* own = m_window->windowHandle(); own && m_main->windowHandle() && m_main->internalWinId()) {
            own->setTransientParent(m_main->windowHandle());
            m_boundTo = m_main->internalWinId();
        }
    } else if (watched == m_main && event->type() == QEvent::WinIdChange) {
        // The main window's native window was made anew; bound once it is up, from the event loop.
        QMetaObject::invokeMethod(this, &CZoToolWindowKeeper::Bind, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
