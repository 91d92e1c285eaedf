// The input a user gave before a long operation ended never acts once it has. The X server hands
// the program its input in order; when work ends, a mark goes the same way (a client message the
// program sends itself), and every press read before the mark, outside a long operation's run,
// is dropped where it is read, before Qt turns it into a click or a key. Presses after the mark
// are the user's new input and go as usual. Without an X connection (the offscreen platform)
// there is no queue to mark.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>

#include <cstdint>

struct xcb_connection_t;

class CZoInputMark : public QAbstractNativeEventFilter {
public:
    static CZoInputMark& Instance();

    /// Sends a mark behind the input the X server has given the program so far; false without an
    /// X connection.
    bool Mark();
    /// Whether input from before the latest mark may still be read.
    bool Pending() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    CZoInputMark() = default;
    /// The connection, the mark's window and type, once per program; false without X.
    bool Ready();
    /// Whether an X event is a press: a key, a button (the wheel's among them), a touch.
    bool IsPress(const void* event) const;

    xcb_connection_t* m_connection = nullptr;
    bool m_tried = false;
    std::uint32_t m_window = 0;
    std::uint32_t m_type = 0;
    std::uint8_t m_inputExtension = 0; ///< the input extension's events (0: none)
    std::uint32_t m_sent = 0;
    std::uint32_t m_read = 0;
    QElapsedTimer m_sentAt;
};
