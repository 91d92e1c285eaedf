/*
 * Asks the configured host for its version file, compares build numbers and offers a download page
 * when the file names a newer build. The menu and start-up checks both go through
 * CheckLatestVersion, which reads the file with FetchVersionFile, and hand a newer result to
 * OfferDownloadPage. HostUrl parses the host anew for requests, address checks and the default
 * page, so these agree on what a usable host is. Without one, no request reaches the fetcher.
 */
#include "shell/CRevoVersionCheck.h"

#include "shell/RevoAppStringIds.h"

#include "framework/CVerRes.h"
#include "model/IRevoUserInteraction.h"

#include <QStringList>
#include <QTime>

namespace {

// A version file is two short lines; a longer answer is not one.
constexpr int kMaxLineLength = 2048;

/// The configured host as an https base address; invalid when the setting is not a plain
/// "host" or "host:port".
QUrl HostUrl(const QString& host)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h.contains(QLatin1Char('/')) || h.contains(QLatin1Char('@'))
        || h.contains(QLatin1Char('?')) || h.contains(QLatin1Char('#')) || h.contains(QLatin1Char(' ')))
        return {};
    QUrl url(QStringLiteral("https://") + h + QLatin1Char('/'), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

QString CleanLine(QString line)
{
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    return line.trimmed().left(kMaxLineLength);
}

} // namespace

CRevoVersionCheck::CRevoVersionCheck(IRevoVersionFetcher& fetcher, const QString& host, const QString& ownBuildKey,
                                     const QString& downloadPage)
    : m_fetcher(fetcher), m_ownBuildKey(ownBuildKey), m_downloadPage(downloadPage)
{
    // An unusable host is dropped here, so IsConfigured turns false: the start-up check then stays
    // silent, while the menu check reports a failure.
    if (HostUrl(host).isValid())
        m_host = host.trimmed();
}

int CRevoVersionCheck::BuildNumberOf(const QString& text)
{
    return GetBuildNumber(text);
}

QUrl CRevoVersionCheck::VersionFileUrl(const QString& path, const QString& mode, int seconds) const
{
    QUrl url = HostUrl(m_host);
    if (!url.isValid())
        return {};
    url.setPath(QLatin1Char('/') + path);
    url.setQuery(QStringLiteral("%1&%2").arg(seconds).arg(mode));
    return url;
}

bool CRevoVersionCheck::FetchVersionFile(const QString& path, const QString& mode, QString* line1, QString* line2)
{
    if (line1)
        line1->clear();
    if (line2)
        line2->clear();
    const int seconds = m_seconds >= 0 ? m_seconds % 60 : QTime::currentTime().second();
    const QUrl url = VersionFileUrl(path, mode, seconds);
    if (!url.isValid())
        return false;
    QByteArray body;
    if (!m_fetcher.Fetch(url, kAgent, &body))
        return false;
    // A body with CRLF line ends keeps its carriage returns after this split, and CleanLine takes
    // them off. Asking value() for a missing line gives an empty string, so a one-line body still
    // succeeds.
    const QStringList lines = QString::fromUtf8(body).split(QLatin1Char('\n'));
    if (line1)
        *line1 = CleanLine(lines.value(0));
    if (line2)
        *line2 = CleanLine(lines.value(1));
    return true;
}

int CRevoVersionCheck::CheckLatestVersion(const QString& path, const QString& mode, QString* downloadAddress)
{
    if (downloadAddress)
        downloadAddress->clear();
    QString line1;
    QString line2;
    // An empty first line counts as a failed check; passed on to the comparison, it could be
    // reported as up to date.
    if (!FetchVersionFile(path, mode, &line1, &line2) || line1.isEmpty())
        return -1;
    if (downloadAddress && IsAcceptedDownloadAddress(line2))
        *downloadAddress = line2;
    // Only the numbers after the B are compared: own key 412B120 against 413B98 gives 120 < 98,
    // which is false, so the result is 0.
    return BuildNumberOf(m_ownBuildKey) < BuildNumberOf(line1) ? 1 : 0;
}

bool CRevoVersionCheck::IsAcceptedDownloadAddress(const QString& address) const
{
    const QUrl base = HostUrl(m_host);
    if (!base.isValid() || address.isEmpty())
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const QUrl url(address, QUrl::StrictMode);
    // The default of 443 makes an address without a port equal to one that spells out :443,
    // whereas :8443 matches only a host configured with that port. The path is left open.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && url.userInfo().isEmpty() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(443) == base.port(443);
}

QString CRevoVersionCheck::DefaultDownloadPage() const
{
    if (IsAcceptedDownloadAddress(m_downloadPage))
        return m_downloadPage;
    QUrl url = HostUrl(m_host);
    if (!url.isValid())
        return {};
    url.setPath(QLatin1Char('/') + kDownloadPath);
    return url.toString();
}

void CRevoVersionCheck::OfferDownloadPage(QString page, IRevoUserInteraction& ui, const Opener& open) const
{
    if (ui.ShowMessage(RevoAppText(RevoAppStr::AskOpenDownloadPage),
                       IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion)
        != IRevoUserInteraction::kIdYes)
        return;
    if (page.isEmpty())
        page = DefaultDownloadPage();
    if (!page.isEmpty() && open)
        open(QUrl(page));
}

void CRevoVersionCheck::CheckFromMenu(IRevoUserInteraction& ui, const Opener& open)
{
    QString page;
    switch (CheckLatestVersion(kVersionPath, kModeMenu, &page)) {
    case 0:
        ui.ShowMessage(RevoAppText(RevoAppStr::MsgUpToDate), IRevoUserInteraction::kOk | IRevoUserInteraction::kIconInformation);
        break;
    case 1:
        OfferDownloadPage(page, ui, open);
        break;
    default:
        ui.ShowMessage(RevoAppText(RevoAppStr::MsgCheckFailed), IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        break;
    }
}

bool CRevoVersionCheck::CheckAtStart(bool startedByUser, bool autoCheck, IRevoUserInteraction& ui, const Opener& open)
{
    if (!startedByUser || !autoCheck || !IsConfigured())
        return false;
    QString page;
    // Results 0 and -1 show nothing here, unlike in CheckFromMenu, and true is returned for them
    // too, since a request was made.
    if (CheckLatestVersion(kVersionPath, kModeAuto, &page) == 1)
        OfferDownloadPage(page, ui, open);
    return true;
}

QUrl CRevoVersionCheck::VersionHistoryUrl(const QString& page)
{
    if (page.isEmpty())
        return {};
    return QUrl(QStringLiteral("%1#his").arg(page));
}
