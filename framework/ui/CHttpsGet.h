// The web request of both programs' latest-version checks: an HTTPS GET with a time limit, run on
// the user interface thread while events are pumped (the program is busy meanwhile, so no command
// starts). Plain HTTP and redirects that leave HTTPS are refused; the answer is read up to a limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class CHttpsGet {
public:
    /// GETs `url`; true with the body (at most `maxBytes`) when the server answered 200 over https,
    /// else false with the reason in `error`.
    static bool Get(const QUrl& url, const QString& agent, int timeoutMs, qint64 maxBytes, QByteArray* body,
                    QString* error);
};
