/*
 * Drops presses that were queued before a mark. Mark sends a numbered client message to a hidden
 * window of the program's own, and nativeEventFilter records the number when the message comes
 * back through the event queue. While the last number sent has not been read, Pending holds and
 * the filter swallows presses, except while CZoModalLoop reports work. Ready sets up the
 * connection, window and filter on the first Mark.
 */
#include "framework/ui/CZoInputMark.h"

#include "framework/CZoModalLoop.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

/// A mark that never comes back (the server gone) holds nothing up for longer than this.
constexpr qint64 kMarkLimitMs = 2000;

/// The input extension's device events that are presses.
constexpr std::uint16_t kXiKeyPress = 2;
constexpr std::uint16_t kXiButtonPress = 4;
constexpr std::uint16_t kXiTouchBegin = 18;

} // namespace

CZoInputMark& CZoInputMark::Instance()
{
    static CZoInputMark mark;
    return mark;
}

bool CZoInputMark::Ready()
{
    // Set-up is tried once: after a failure each later call returns false without asking the
    // server again.
    if (m_tried)
        return m_connection != nullptr;
    m_tried = true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return false;

    static const char kName[] = "_ZO_INPUT_MARK";
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 0, std::strlen(kName), kName);
    static const char kInput[] = "XInputExtension";
    // Both requests go out before either reply is awaited, so the two answers cost one round trip.
    const xcb_query_extension_cookie_t inputCookie = xcb_query_extension(connection, std::strlen(kInput), kInput);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    xcb_query_extension_reply_t* input = xcb_query_extension_reply(connection, inputCookie, nullptr);
    if (atom)
        m_type = atom->atom;
    // Generic events name their extension by this major opcode. Without the extension it stays 0
    // and IsPress ignores generic events.
    if (input && input->present)
        m_inputExtension = input->major_opcode;
    // xcb hands replies over as malloc'ed memory that the caller frees; free accepts the null of a
    // failed request.
    std::free(atom);
    std::free(input);
    if (!m_type)
        return false;

    // A window nobody sees: an event sent to it with no mask comes back to its maker alone.
    m_window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, m_window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Set only once the window and atom are there, so a non-null m_connection means the mark can
    // be sent and recognised.
    m_connection = connection;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

bool CZoInputMark::Mark()
{
    if (!QCoreApplication::instance() || !Ready())
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_window;
    event.type = m_type;
    // Numbers tell overlapping marks apart: after marks 1 and 2, reading 1 leaves input pending
    // until 2 arrives.
    event.data.data32[0] = ++m_sent;
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb buffers requests; without the flush the mark could stay in the program while newer input
    // queues up ahead of it.
    xcb_flush(m_connection);
    m_sentAt.start();
    return true;
}

bool CZoInputMark::Pending() const
{
    // isValid covers the time before the first mark. The limit lets presses through again after
    // 2000 ms if the mark is lost.
    return m_read != m_sent && m_sentAt.isValid() && m_sentAt.elapsed() < kMarkLimitMs;
}

bool CZoInputMark::IsPress(const void* message) const
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit flags an event made by a send request, as the mark is; masking it leaves the
    // plain type, for example 161 becomes 33.
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
        return true;
    case XCB_GE_GENERIC: {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
        // Event type numbers are counted per extension, so another extension's 2 or 4 must not
        // pass for a press.
        if (!m_inputExtension || generic->extension != m_inputExtension)
            return false;
        return generic->event_type == kXiKeyPress || generic->event_type == kXiButtonPress
            || generic->event_type == kXiTouchBegin;
    }
    default:
        return false;
    }
}

bool CZoInputMark::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_connection || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // Other client messages, such as a window manager's close request, go on to Qt.
        if (client->window != m_window || client->type != m_type)
            return false;
        // Marks come back in the order they went; the latest read is the last one's number.
        m_read = client->data.data32[0];
        // The mark has done its work and is consumed here.
        return true;
    }
    // Releases go on: Qt keeps its buttons' and keys' state by them.
    return Pending() && !CZoModalLoop::IsWorking() && IsPress(message);
}
