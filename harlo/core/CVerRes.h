// Version texts of a program file and the comparison with the latest published build.
// Linux program files carry no version resource, so each program registers its own version
// block at start (from build-time constants); CVerRes reads it back by file path.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

/// The stand-in for a file's version resource.
struct HarloVersionBlock {
    uint32_t fileVersionMS = 0; ///< major << 16 | minor
    uint32_t fileVersionLS = 0; ///< release << 16 | build
    QString description;        ///< "FileDescription"
    QString copyright;          ///< "LegalCopyright"

    static HarloVersionBlock Make(int major, int minor, int release, int build, const QString& description = {},
                                  const QString& copyright = {});
};

class CVerRes {
public:
    CVerRes() = default;
    virtual ~CVerRes();

    /// Reads the version block of `path`; false (and nothing loaded) when it has none.
    bool Load(const QString& path);
    bool IsLoaded() const { return m_block != nullptr; }
    /// "%d.%d.%d build(%d)"; empty when not loaded.
    QString GetFileVersionText() const;
    /// "%d%d%dB%d"; empty when not loaded.
    QString GetBuildKey() const;
    /// Empty when not loaded or absent.
    QString GetFileDescription() const;
    QString GetLegalCopyright() const;

    /// Registers the version block of a program file (canonical path); replaces an earlier one.
    static void RegisterModule(const QString& path, const HarloVersionBlock& block);
    static void UnregisterModule(const QString& path);

private:
    std::unique_ptr<HarloVersionBlock> m_block;
};

/// The number after the first "B" of a version key (the whole key without "B"); 0 when unreadable.
int GetBuildNumber(const QString& key);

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
