/*
 * Hands a message to the calling thread's handler, else to the program's, else to the log.
 */
#include "framework/CZoMessageSink.h"

#include <QDebug>

#include <mutex>

namespace {
std::mutex g_mutex;
CZoMessageSink::Handler g_handler;
thread_local const CZoMessageSink::Handler* t_handler = nullptr;
} // namespace

const CZoMessageSink::Handler* CZoMessageSink::SetThreadHandler(const Handler* handler)
{
    const Handler* old = t_handler;
    t_handler = handler;
    return old;
}

CZoMessageSink::Handler CZoMessageSink::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Handler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

void CZoMessageSink::Show(const QString& text)
{
    // A pointer to an empty handler counts as none, and the text goes on to the program's.
    if (t_handler && *t_handler) {
        (*t_handler)(text);
        return;
    }
    // Copied under the lock but called after its release: a handler may itself call Show or
    // SetHandler, which lock the same non-recursive mutex.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        handler(text);
    else
        qWarning().noquote() << text;
}
