#include "ui/CHarloHttpsDownloader.h"

#include "core/HarloLatestVersion.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QUrl CHarloHttpsDownloader::RequestUrl(const QString& host, const QString& objectPath, int seconds, const QString& mode)
{
    return QUrl(QStringLiteral("https://%1/%2").arg(host, MakeVersionQuery(objectPath, seconds, mode)));
}

bool CHarloHttpsDownloader::Fetch(const QUrl& url, QString& line, QString* error, int timeoutMs)
{
    line.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return fail(QStringLiteral("only https addresses are fetched: %1").arg(url.toString()));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBodyBytes)
            reply->abort();
    });
    guard.start(timeoutMs);
    // User input waits: the check must not start a command in the middle of itself.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool ok = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        fail(reply->errorString());
    else if (reply->url().scheme() != QLatin1String("https"))
        fail(QStringLiteral("the answer did not come over https"));
    else if (status != 200)
        fail(QStringLiteral("the server answered %1").arg(status));
    else {
        const QByteArray body = reply->read(kMaxBodyBytes);
        line = QString::fromUtf8(body.left(body.indexOf('\n') < 0 ? body.size() : body.indexOf('\n'))).trimmed();
        ok = true;
    }
    delete reply;
    return ok;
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
