// A long operation's Cancel (a progress window's, the Solve window's while it solves): a user who
// reaches for another window while the work runs gets this window instead (the refusal raises it
// with the keyboard), and the Return or Space meant for the other window must not throw the work
// away. So the button is never a default or auto-default button, and no key presses it unless the
// user put the focus on it with Tab or a click; focus that lands on it by itself (the window shown
// or activated, the focused button disabled) goes to its window instead. A click on it, and
// whatever the window does with Escape and its close box, stay as they are.
#pragma once

class QPushButton;

class CZoCancelButton {
public:
    /// Makes `button` a long operation's Cancel, for its whole life.
    static void Apply(QPushButton* button);
};
