// The latest-version check's request: an HTTPS GET of "<path>?<seconds>&<mode>" on the configured
// server, with a time limit, run while events are pumped (the program is busy meanwhile, so no
// command starts). Plain HTTP and redirects that leave HTTPS are refused; only the answer's first
// line is kept.
#pragma once

#include <QString>
#include <QUrl>

class CHarloHttpsDownloader {
public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;
    static inline const QString kAgent = QStringLiteral("GetZoLastVer");

    /// The request address of a check.
    static QUrl RequestUrl(const QString& host, const QString& objectPath, int seconds, const QString& mode);
    /// GETs `url`; true with the first line when the server answered 200 over https.
    static bool Fetch(const QUrl& url, QString& line, QString* error = nullptr, int timeoutMs = kDefaultTimeoutMs);
    /// Installs the request as the design program's version downloader.
    static void Install();
};
