/*
 * Passes each version request to the shared HTTPS GET with this object's limits and keeps its
 * error text.
 */
#include "ui/CRevoHttpsFetcher.h"

#include "framework/ui/CHttpsGet.h"

CRevoHttpsFetcher::CRevoHttpsFetcher(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool CRevoHttpsFetcher::Fetch(const QUrl& url, const QString& agent, QByteArray* body)
{
    return CHttpsGet::Get(url, agent, m_timeoutMs, kMaxBodyBytes, body, &m_lastError);
}
