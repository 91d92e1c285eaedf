// The design program's comparison of its own build with the latest published one. The download
// itself is a hook the application installs, so the logic stays free of networking.
#pragma once

#include <QString>

#include <functional>

/// Fetches the first line of the published version file; false on any failure.
using HarloVersionDownloader =
    std::function<bool(const QString& host, const QString& objectPath, const QString& mode, QString& line)>;
/// Installs the downloader the checks use (none installed: every download fails).
HarloVersionDownloader SetVersionDownloader(HarloVersionDownloader downloader);
/// The request object "%s?%d&%s" of the path, the seconds field of the time and the mode.
QString MakeVersionQuery(const QString& objectPath, int seconds, const QString& mode);
/// -1 when the download fails or gives an empty line; 1 when `ownKey`'s build is older than the
/// published one; 0 otherwise.
int CompareWithLatestVersion(const QString& ownKey, bool downloaded, const QString& line);
/// CompareWithLatestVersion of `programFile`'s build key and the downloaded line.
int CheckLatestVersion(const QString& host, const QString& objectPath, const QString& mode,
                       const QString& programFile);
