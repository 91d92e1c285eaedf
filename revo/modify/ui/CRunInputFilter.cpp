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

bool CRunInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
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
        QWidget* window = widget->window();
        QWidget* modal = QApplication::activeModalWidget();
        return window != m_dialog && !(modal && window == modal->window());
    }
    default:
        return false;
    }
}
