#include "framework/ui/CZoCancelButton.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

/// Whether the user's last key or click was Tab (or Shift+Tab): a focus that moves "by Tab" for
/// another reason (the focused button disabled moves it on as Tab does) is not the user's.
class LastInput : public QObject {
public:
    static LastInput& Instance()
    {
        static LastInput* input = [] {
            auto* i = new LastInput;
            QCoreApplication::instance()->installEventFilter(i);
            return i;
        }();
        return *input;
    }
    bool WasTab() const { return m_tab; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            m_tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            m_tab = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_tab = false;
};

bool PressesButton(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

/// The button's keys and focus; a child of the button, gone with it.
class CancelKeys : public QObject {
public:
    explicit CancelKeys(QPushButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool tabbed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && LastInput::Instance().WasTab();
            m_armed = tabbed || reason == Qt::MouseFocusReason;
            if (m_armed)
                return false;
            // Not the user's choice: the window keeps the focus, and Tab still reaches the button.
            if (QWidget* window = m_button->window(); window != m_button.data()) {
                window->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        }
        case QEvent::FocusOut:
            m_armed = false;
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!PressesButton(key))
                return false;
            if (!m_armed)
                return true;
            // The user's own choice: Return presses it as Space does, though it is no default.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->type() == QEvent::KeyPress
                && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                m_button->click();
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QPushButton> m_button;
    bool m_armed = false;
};

} // namespace

void CZoCancelButton::Apply(QPushButton* button)
{
    if (!button)
        return;
    LastInput::Instance();
    button->setDefault(false);
    button->setAutoDefault(false);
    button->installEventFilter(new CancelKeys(button));
    // Focus it holds already is not the user's either.
    if (button->hasFocus())
        button->window()->setFocus(Qt::OtherFocusReason);
}
