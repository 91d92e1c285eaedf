/*
 * Builds the version check's address, fetches it and reduces the answer to one line; Install hands
 * both steps to the core as a callback.
 */
#include "ui/CHarloHttpsDownloader.h"

#include "core/HarloLatestVersion.h"

#include "framework/ui/CHttpsGet.h"

#include <QDateTime>

QUrl CHarloHttpsDownloader::RequestUrl(const QString& host, const QString& objectPath, int seconds, const QString& mode)
{
    return QUrl(QStringLiteral("https://%1/%2").arg(host, MakeVersionQuery(objectPath, seconds, mode)));
}

bool CHarloHttpsDownloader::Fetch(const QUrl& url, QString& line, QString* error, int timeoutMs)
{
    // Emptied first, so a failed request leaves no earlier answer behind.
    line.clear();
    QByteArray body;
    if (!CHttpsGet::Get(url, kAgent, timeoutMs, kMaxBodyBytes, &body, error))
        return false;
    // Without a newline the whole body counts as the line. trimmed() also drops a carriage return:
    // "12\r\nabc" gives "12".
    const qsizetype end = body.indexOf('\n');
    line = QString::fromUtf8(body.left(end < 0 ? body.size() : end)).trimmed();
    return true;
}

void CHarloHttpsDownloader::Install()
{
    SetVersionDownloader([](const QString& host, const QString& objectPath, const QString& mode, QString& line) {
        if (host.isEmpty())
            return false;
        const int seconds = QDateTime::currentDateTime().time().second();
        return Fetch(RequestUrl(host, objectPath, seconds, mode), line);
    });
}
