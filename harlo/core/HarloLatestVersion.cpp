/*
 * Compares the running build with the published one; the download goes through one replaceable
 * global hook, so results depend on which hook is installed.
 */
#include "core/HarloLatestVersion.h"

#include "framework/CVerRes.h"

namespace {

HarloVersionDownloader g_downloader;

} // namespace

HarloVersionDownloader SetVersionDownloader(HarloVersionDownloader downloader)
{
    HarloVersionDownloader old = std::move(g_downloader);
    g_downloader = std::move(downloader);
    return old;
}

QString MakeVersionQuery(const QString& objectPath, int seconds, const QString& mode)
{
    return QStringLiteral("%1?%2&%3").arg(objectPath).arg(seconds).arg(mode);
}

int CompareWithLatestVersion(const QString& ownKey, bool downloaded, const QString& line)
{
    if (!downloaded || line.isEmpty())
        return -1;
    // Only the build numbers count: own key 200B1000 against a published 200B1001 gives 1, an
    // equal or older published build gives 0.
    return GetBuildNumber(ownKey) < GetBuildNumber(line) ? 1 : 0;
}

int CheckLatestVersion(const QString& host, const QString& objectPath, const QString& mode,
                       const QString& programFile)
{
    QString line;
    // Testing the hook first matters, because calling an empty std::function throws.
    const bool downloaded = g_downloader && g_downloader(host, objectPath, mode, line);
    CVerRes res;
    res.Load(programFile); // an unreadable version compares as build 0
    return CompareWithLatestVersion(res.GetBuildKey(), downloaded, line);
}
