#include "framework/CZoMessageSink.h"

#include <QDebug>

#include <mutex>

namespace {
std::mutex g_mutex;
CZoMessageSink::Handler g_handler;
} // namespace

CZoMessageSink::Handler CZoMessageSink::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Handler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

void CZoMessageSink::Show(const QString& text)
{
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
