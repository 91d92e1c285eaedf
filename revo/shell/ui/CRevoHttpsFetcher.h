// The model program's latest-version check on the shared HTTPS GET (time limit, https only, the
// answer read up to a small limit).
#pragma once

#include "shell/CRevoVersionCheck.h"

#include <QString>

class CRevoHttpsFetcher : public IRevoVersionFetcher {
public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    explicit CRevoHttpsFetcher(int timeoutMs = kDefaultTimeoutMs);

    bool Fetch(const QUrl& url, const QString& agent, QByteArray* body) override;
    /// Why the last request failed (empty after a success).
    const QString& GetLastError() const { return m_lastError; }

private:
    int m_timeoutMs;
    QString m_lastError;
};
