// Version texts of a program file, shared by both programs. Linux program files carry no version
// resource, so each program registers its own version block at start (from build-time constants)
// and CVerRes reads it back by file path; a file without a registered block has no version.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

/// The stand-in for a file's version resource.
struct ProgramVersionBlock {
    uint32_t fileVersionMS = 0;    ///< major << 16 | minor
    uint32_t fileVersionLS = 0;    ///< release << 16 | build
    uint32_t productVersionMS = 0; ///< major << 16 | minor
    uint32_t productVersionLS = 0; ///< release << 16 | build
    QString description;           ///< "FileDescription"
    QString copyright;             ///< "LegalCopyright"

    /// A block whose product version equals its file version.
    static ProgramVersionBlock Make(int major, int minor, int release, int build, const QString& description = {},
                                    const QString& copyright = {});
};

class CVerRes {
public:
    CVerRes() = default;
    virtual ~CVerRes();

    /// Reads the version block of `path`; false (and nothing loaded) when it has none.
    bool Load(const QString& path);
    bool IsLoaded() const { return m_block != nullptr; }
    /// "%d.%d.%d build(%d)" of the file version; empty when not loaded.
    QString GetFileVersionText() const;
    /// "%d%d%dB%d" of the file version; empty when not loaded.
    QString GetBuildKey() const;
    /// "%d.%d.%d" of the product version (the build left out); empty when not loaded.
    QString GetProductVersionText() const;
    /// Empty when not loaded or absent.
    QString GetFileDescription() const;
    QString GetLegalCopyright() const;

    /// Registers the version block of a program file (looked up by canonical path); replaces an
    /// earlier one.
    static void RegisterModule(const QString& path, const ProgramVersionBlock& block);
    static void UnregisterModule(const QString& path);

private:
    std::unique_ptr<ProgramVersionBlock> m_block;
};

/// Reads a version text of the form "%s build(%s)": the first part split at dots gives the first
/// three numbers, the part in parentheses the build number; a missing or unreadable part reads 0.
void ParseVersionString(const QString& text, int& major, int& minor, int& release, int& build);
/// The build number of a version text (0 when it has none).
int ParseBuildNumber(const QString& text);
/// The number after the first "B" of a compact version key (the whole key without "B"), read as
/// the C library reads a decimal; 0 when no digits follow.
int GetBuildNumber(const QString& key);
