#include "ui/CRevoHttpsFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

CRevoHttpsFetcher::CRevoHttpsFetcher(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool CRevoHttpsFetcher::Fetch(const QUrl& url, const QString& agent, QByteArray* body)
{
    m_lastError.clear();
    if (body)
        body->clear();
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        m_lastError = QStringLiteral("only https addresses are fetched: %1").arg(url.toString());
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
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
    guard.start(m_timeoutMs);
    // User input waits: the check must not start a command in the middle of itself.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool ok = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        m_lastError = reply->errorString();
    else if (reply->url().scheme() != QLatin1String("https"))
        m_lastError = QStringLiteral("the answer did not come over https");
    else if (status != 200)
        m_lastError = QStringLiteral("the server answered %1").arg(status);
    else {
        const QByteArray data = reply->read(kMaxBodyBytes);
        if (body)
            *body = data;
        ok = true;
    }
    delete reply;
    return ok;
}
