// A user's input as the X server delivers it (XTest): clicks at a widget's place on the screen,
// key presses with their modifiers, and what a window manager does (activating a window on a
// click, asking a window to close). The input reaches the program through its window-system
// queue, where Qt may keep it until a loop ends, exactly as a user's does; QTest or sendEvent
// would hand it to Qt at once. After the input a marker goes the same way (a client message the
// program's native event filter sees when it reads it): once the marker is read, so is every
// input sent before it. Tests that use it run on the xcb platform under a virtual X server
// (sea_test_uses_x in cmake/SeaHelpers.cmake); there is no window manager there unless a test
// asks for one (sea_test_uses_window_manager), so the tests do its part themselves (Activate,
// Close).
#pragma once

#include "SeaUserInput.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyCombination>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <optional>

// Xlib's macros that clash with Qt's and the tests' names.
#undef Bool
#undef None
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Always
#undef Unsorted
#undef Success
#undef CursorShape
#undef FontChange
#undef GrayScale

namespace sea_x_input {

namespace detail {

/// The tests' own connection to the X server the program shows its windows on.
inline Display* TheDisplay()
{
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return display;
}

inline unsigned long AtomOf(const char* name) { return XInternAtom(TheDisplay(), name, 0); }

/// Counts the markers the program has read; installed on the application once.
class MarkerFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_atom)
            return false;
        m_read = std::max(m_read, int(client->data.data32[0]));
        return true;
    }
    unsigned long m_atom = 0;
    int m_read = 0;
    int m_sent = 0;
};

inline MarkerFilter& Markers()
{
    static MarkerFilter* filter = [] {
        auto* f = new MarkerFilter;
        f->m_atom = AtomOf("SEA_TEST_INPUT_READ");
        QCoreApplication::instance()->installNativeEventFilter(f);
        return f;
    }();
    return *filter;
}

/// A native window of the program that nobody sees, the markers' address.
inline unsigned long MarkerWindow()
{
    static QWindow* window = [] {
        auto* w = new QWindow;
        w->create();
        return w;
    }();
    return window->winId();
}

inline void SendClientMessage(unsigned long window, unsigned long type, long first, long second = 0)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(TheDisplay(), window, 0, NoEventMask, &event);
}

/// The key symbol of a key Qt names, 0 where the tests give no such key.
inline unsigned long KeySymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return unsigned(key); // Latin-1 keys have the same codes in both
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    default: return 0;
    }
}

inline void FakeKey(unsigned long keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(TheDisplay(), keysym);
    if (code)
        XTestFakeKeyEvent(TheDisplay(), code, down ? 1 : 0, CurrentTime);
}

inline void Sync() { XSync(TheDisplay(), 0); }

/// The X server's time now, as a window manager has it from the event it acts on: a focus change
/// stamped so is not older than one the program asks for after it (a program's focus request
/// stamped before the last focus change is ignored by the server).
inline unsigned long ServerTime()
{
    Display* d = TheDisplay();
    static const ::Window clock = [d] {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        return XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, nullptr, CWEventMask,
                             &attributes);
    }();
    const Atom atom = AtomOf("SEA_TEST_CLOCK");
    XChangeProperty(d, clock, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event{};
    XIfEvent(d, &event, [](Display*, XEvent* e, XPointer w) -> int {
        return e->type == PropertyNotify && e->xproperty.window == *reinterpret_cast<::Window*>(w);
    }, reinterpret_cast<XPointer>(const_cast<::Window*>(&clock)));
    return event.xproperty.time;
}

} // namespace detail

/// Whether input can go through an X server: the program runs on the xcb platform and the
/// server has XTest. Tests that need it fail where it is missing.
inline bool Available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && detail::TheDisplay();
}

/// The user moves the pointer to a point of a widget (its middle by default) and clicks there.
inline bool Click(QWidget* widget, QPoint local = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (!Available() || !widget || !widget->isVisible())
        return false;
    if (local == QPoint(-1, -1))
        local = widget->rect().center();
    const QPoint at = widget->mapToGlobal(local);
    const unsigned x11Button = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    XTestFakeMotionEvent(detail::TheDisplay(), -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(detail::TheDisplay(), x11Button, 1, CurrentTime);
    XTestFakeButtonEvent(detail::TheDisplay(), x11Button, 0, CurrentTime);
    detail::Sync();
    return true;
}

/// Whether the server's keyboard has the key of `key` (Xvfb's has no F13 and above).
inline bool CanPress(QKeyCombination key)
{
    const unsigned long sym = detail::KeySymOf(key.key());
    return Available() && sym && XKeysymToKeycode(detail::TheDisplay(), sym);
}

/// The user presses a key with its modifiers (a shortcut: Ctrl+W, Alt+F4, Escape) and lets go,
/// to whichever window has the keyboard. A character that needs Shift on the server's keyboard
/// (a '+') gets it.
inline bool Press(QKeyCombination key)
{
    if (!CanPress(key))
        return false;
    const unsigned long sym = detail::KeySymOf(key.key());
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    const KeyCode code = XKeysymToKeycode(detail::TheDisplay(), sym);
    if (XkbKeycodeToKeysym(detail::TheDisplay(), code, 0, 0) != sym && XkbKeycodeToKeysym(detail::TheDisplay(), code, 0, 1) == sym)
        modifiers |= Qt::ShiftModifier;
    const struct {
        Qt::KeyboardModifier modifier;
        unsigned long sym;
    } held[] = {{Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}, {Qt::ShiftModifier, XK_Shift_L},
                {Qt::MetaModifier, XK_Super_L}};
    for (const auto& h : held)
        if (modifiers & h.modifier)
            detail::FakeKey(h.sym, true);
    detail::FakeKey(sym, true);
    detail::FakeKey(sym, false);
    for (const auto& h : held)
        if (modifiers & h.modifier)
            detail::FakeKey(h.sym, false);
    detail::Sync();
    return true;
}

/// What a window manager does when the user clicks a window: raises it and gives it the
/// keyboard (and tells it so, as to a client that takes the focus itself).
inline bool Activate(QWidget* window)
{
    if (!Available() || !window || !window->isVisible())
        return false;
    const unsigned long id = window->window()->winId();
    const unsigned long now = detail::ServerTime();
    XRaiseWindow(detail::TheDisplay(), id);
    XSetInputFocus(detail::TheDisplay(), id, RevertToParent, now);
    detail::SendClientMessage(id, detail::AtomOf("WM_PROTOCOLS"), long(detail::AtomOf("WM_TAKE_FOCUS")), long(now));
    detail::Sync();
    return true;
}

/// The window manager's close of a top-level window (its close box, Alt+F4 under a window
/// manager): the WM_DELETE_WINDOW message a window manager sends.
inline bool Close(QWidget* window)
{
    if (!Available() || !window || !window->isVisible())
        return false;
    const unsigned long id = window->window()->winId();
    detail::SendClientMessage(id, detail::AtomOf("WM_PROTOCOLS"), long(detail::AtomOf("WM_DELETE_WINDOW")), CurrentTime);
    detail::Sync();
    return true;
}

/// The window manager's resize of a top-level window (the user drags its border): the window
/// takes the size, its position kept.
inline bool Resize(QWidget* window, QSize size)
{
    if (!Available() || !window || !window->isVisible() || size.isEmpty())
        return false;
    XResizeWindow(detail::TheDisplay(), window->window()->winId(), unsigned(size.width()), unsigned(size.height()));
    detail::Sync();
    return true;
}

/// Sends a marker after the input sent so far; its number for Read.
inline int Mark()
{
    detail::MarkerFilter& markers = detail::Markers();
    const int serial = ++markers.m_sent;
    detail::SendClientMessage(detail::MarkerWindow(), markers.m_atom, serial);
    detail::Sync();
    return serial;
}

/// Whether the program has read the marker `serial`, and so every input sent before it.
inline bool Read(int serial) { return detail::Markers().m_read >= serial; }

/// Runs `pump` (the program's own handling of events, e.g. its progress window's pump) until the
/// program has read the marker `serial`; false if it has not within a minute (a failure, not a
/// wait the test counts on).
inline bool PumpUntilRead(int serial, const std::function<void()>& pump)
{
    const QDeadlineTimer limit(60000);
    while (!Read(serial) && !limit.hasExpired())
        pump();
    return Read(serial);
}

/// The close box of a window as the user uses it: a child window's in its title bar (or in the
/// menu bar's corner when maximized), a top-level window's through the window manager.
inline bool ClickCloseBox(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        const auto [on, at] = sea_user_input::detail::ChildCloseBox(sub);
        return on && Click(on, at);
    }
    return Close(window);
}

/// The user's click on a window's close box, and what it did once the program (its `pump`) has
/// read it: "blocked" (a modal window keeps the user from it), "closed" or "refused".
inline QString CloseBoxOutcome(QWidget* window, const std::function<void()>& pump)
{
    if (!window)
        return QStringLiteral("no window");
    const QPointer<QWidget> guard(window);
    const bool blocked = sea_user_input::Blocked(window);
    if (!ClickCloseBox(window))
        return QStringLiteral("no close box found");
    if (!PumpUntilRead(Mark(), pump))
        return QStringLiteral("never read");
    if (blocked)
        return QStringLiteral("blocked");
    return guard && guard->isVisible() ? QStringLiteral("refused") : QStringLiteral("closed");
}

/// Whether the X server's keyboard focus is on `window`'s top-level window.
inline bool HasFocus(const QWidget* window)
{
    if (!Available() || !window)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(detail::TheDisplay(), &focus, &revert);
    return focus == window->window()->winId();
}

/// After a click on a window that a modal one blocks, the program hands the keyboard to the modal
/// window (a long operation's): runs `pump` until the X server has given it the keyboard, so that
/// keys pressed next reach it as a user's would. True at once where no window is modal; false if
/// the keyboard has not moved within a minute.
inline bool PumpUntilModalFocused(const std::function<void()>& pump)
{
    const QDeadlineTimer limit(60000);
    for (;;) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->isVisible())
            return true;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(detail::TheDisplay(), &focus, &revert);
        if (focus == modal->winId())
            return true;
        if (limit.hasExpired())
            return false;
        pump();
    }
}

/// Picks the entry `steps` below the current one of a list box as a user does: a click opens its
/// list, the arrow keys move and Return chooses; `pump` is the program's handling of events, run
/// until it has read each part (a box that is blocked or disabled opens nothing).
inline bool Choose(QComboBox* box, int steps, const std::function<void()>& pump)
{
    QWidget* before = QApplication::activePopupWidget();
    if (!Click(box) || !PumpUntilRead(Mark(), pump))
        return false;
    QWidget* list = QApplication::activePopupWidget();
    if (!list || list == before)
        return true;
    for (int i = 0; i < steps; ++i)
        Press(QKeyCombination(Qt::Key_Down));
    Press(QKeyCombination(Qt::Key_Return));
    return PumpUntilRead(Mark(), pump);
}

/// Two inputs (or more) in one turn, as from a user quicker than a busy program: the program
/// reads everything sent so far without handling any of the user's input (Qt keeps it queued),
/// then handles all of it in one turn of its event loop (woken by a second marker), before
/// anything one input posts for later. `pump` is the program's handling of events; false if the
/// program has not read the input within a minute.
inline bool InOneTurn(const std::function<void()>& pump)
{
    if (!PumpUntilRead(Mark(), [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }))
        return false;
    return PumpUntilRead(Mark(), pump);
}

/// Whether a window manager has taken the screen (it says so on the root window), waiting up to
/// `ms` for it: tests run under one (sea_test_uses_window_manager) start with the server.
inline bool WaitForWindowManager(int ms = 20000)
{
    if (!Available())
        return false;
    Display* d = detail::TheDisplay();
    const unsigned long check = detail::AtomOf("_NET_SUPPORTING_WM_CHECK");
    const QDeadlineTimer limit(ms);
    do {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int got = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, 0, AnyPropertyType, &type, &format,
                                           &count, &after, &data);
        if (data)
            XFree(data);
        if (got == 0 && count > 0)
            return true;
        QThread::msleep(20);
    } while (!limit.hasExpired());
    return false;
}

/// Where the X server has a top-level window's inside on the screen now (not where Qt believes
/// it is), once the window manager has it on the screen; nullopt if it does not within a minute.
/// `pump` is the program's handling of events meanwhile.
inline std::optional<QPoint> ScreenPlace(QWidget* window, const std::function<void()>& pump)
{
    if (!Available() || !window)
        return std::nullopt;
    Display* d = detail::TheDisplay();
    const auto id = ::Window(window->window()->winId());
    const QDeadlineTimer limit(60000);
    while (!limit.hasExpired()) {
        pump(); // the program's own requests (an unmap, a map) reach the server first
        detail::Sync();
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, id, &attributes) && attributes.map_state == IsViewable) {
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &x, &y, &child);
            return QPoint(x, y);
        }
    }
    return std::nullopt;
}

/// The user clicks at a point of the screen, whatever is drawn there.
inline bool ClickAt(QPoint global)
{
    if (!Available())
        return false;
    XTestFakeMotionEvent(detail::TheDisplay(), -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(detail::TheDisplay(), 1, 1, CurrentTime);
    XTestFakeButtonEvent(detail::TheDisplay(), 1, 0, CurrentTime);
    detail::Sync();
    return true;
}

} // namespace sea_x_input
