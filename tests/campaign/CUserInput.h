// What the campaign's user does outside the window whose loop runs (a toolbar control, a button
// of a modeless window, a close box), delivered as the window system delivers it: mouse and key
// events go through Qt's window-system queue, which drops them for a window a modal dialog
// blocks, and a close box is refused for such a window as the window manager's close is. A
// widget's click() or an action's trigger() would reach the program past that blocking, which no
// user can.
#pragma once

#include <QString>

class QComboBox;
class QWidget;

class CUserInput
{
public:
    /// True where a modal dialog of the program keeps the user away from the widget's window.
    static bool Blocked(const QWidget* w);
    /// Presses and releases the left button over the middle of the widget; false where the
    /// widget has no window to take the events.
    static bool Click(QWidget* w);
    /// Picks the entry `steps` below the current one of a list box as a user does: a click opens
    /// its list, the arrow keys move and Return chooses.
    static bool Choose(QComboBox* box, int steps);
    /// The close box of a top-level window or of a child window inside the main window; what it
    /// did ("blocked", "closed", "refused", or why it could not).
    static QString CloseBox(QWidget* window);
};
