// Where the automation clients send a message the user has to see (the message box of a failed
// call). The programs install their own box; without one the text goes to the log, so logic
// and tests never open a window.
#pragma once

#include <QString>

#include <functional>

class CZoMessageSink {
public:
    using Handler = std::function<void(const QString& text)>;
    /// Installs `handler` (an empty one restores the log); returns the previous one.
    static Handler SetHandler(Handler handler);
    /// Installs `handler` (borrowed; null removes it) for the calling thread only, ahead of the
    /// program's; returns the previous one. Worker threads keep their messages off the windows.
    static const Handler* SetThreadHandler(const Handler* handler);
    static void Show(const QString& text);
};
