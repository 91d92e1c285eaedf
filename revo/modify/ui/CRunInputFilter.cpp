#include "ui/CRunInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CRunInputFilter::CRunInputFilter(QWidget* dialog) : m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

CRunInputFilter::~CRunInputFilter()
{
    qApp->removeEventFilter(this);
}

bool CRunInputFilter::TakesInput(QWidget* window) const
{
    // Qt's modal stack is no guide: a modal window opened before the run (a dialog the run's
    // dialog was started beside) is on it too, and would let the user change the model.
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_dialog)
            return true;
        for (const QPointer<QWidget>& shown : m_runWindows)
            if (shown == w)
                return true;
    }
    return false;
}

bool CRunInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            m_runWindows.append(widget);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
    case QEvent::TouchBegin: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_dialog)
            return false;
        return !TakesInput(widget->window());
    }
    default:
        return false;
    }
}
