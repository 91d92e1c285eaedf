// The version check's web request: refused for anything but https, and a failure (not a hang)
// against a local endpoint that does not speak TLS. No real network is used.
#include "ui/CRevoHttpsFetcher.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

TEST(RevoHttpsFetcherTest, OnlyHttpsIsFetched)
{
    CRevoHttpsFetcher fetcher(2000);
    QByteArray body("stale");
    EXPECT_FALSE(fetcher.Fetch(QUrl(QStringLiteral("http://127.0.0.1:9/software/revo4.txt")), "GetZoLastVer", &body));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_FALSE(fetcher.GetLastError().isEmpty());
    EXPECT_FALSE(fetcher.Fetch(QUrl(QStringLiteral("file:///etc/hostname")), "GetZoLastVer", &body));
}

TEST(RevoHttpsFetcherTest, APlainTextServerIsAFailedCheck)
{
    // A local endpoint that answers in plain HTTP: the TLS handshake fails and the check says so.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n2103B99999\r\n");
            socket->disconnectFromHost();
        }
    });
    CRevoHttpsFetcher fetcher(5000);
    QByteArray body;
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/software/revo4.txt?1&MENU").arg(server.serverPort()));
    EXPECT_FALSE(fetcher.Fetch(url, "GetZoLastVer", &body));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_FALSE(fetcher.GetLastError().isEmpty());
}

} // namespace
