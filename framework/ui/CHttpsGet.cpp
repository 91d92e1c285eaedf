/*
 * Turns Qt's asynchronous request into a call that returns when the answer is complete. Get starts
 * the request, runs a local event loop until the reply finishes, and then checks the outcome. The
 * time and size limits both abort the reply, which still emits finished and so ends the same loop.
 */
#include "framework/ui/CHttpsGet.h"

#include "framework/CZoModalLoop.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool CHttpsGet::Get(const QUrl& url, const QString& agent, int timeoutMs, qint64 maxBytes, QByteArray* body,
                    QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (body)
        body->clear();
    if (error)
        error->clear();
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return fail(QStringLiteral("only https addresses are fetched: %1").arg(url.toString()));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    // The transfer timeout concerns a stalled transfer; this timer limits the whole request, even
    // one that keeps trickling in.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        // Exactly maxBytes is accepted; one byte more aborts.
        if (received > maxBytes)
            reply->abort();
    });
    guard.start(timeoutMs);
    // User input waits: the check must not start a command in the middle of itself.
    CZoModalLoop::Run(loop);

    bool ok = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked first, because an aborted or failed request may have no status, which would read as
    // 0.
    if (reply->error() != QNetworkReply::NoError)
        fail(reply->errorString());
    else if (reply->url().scheme() != QLatin1String("https"))
        fail(QStringLiteral("the answer did not come over https"));
    else if (status != 200)
        fail(QStringLiteral("the server answered %1").arg(status));
    else {
        const QByteArray data = reply->read(maxBytes);
        if (body)
            *body = data;
        ok = true;
    }
    delete reply;
    return ok;
}
