// The compatibility check of the SEA modelling sibling ("Corvel.Application") before the hybrid
// import and the cavity experimental results: only the build numbers are compared with the
// minimum "2.21.14 build(15860)". The installed version is read from a copy of the sibling this
// program starts as its own child and lets go again; a sibling the user runs is never touched.
#pragma once

#include <QString>

#include <functional>

class IRevoUserInteraction;

class CRevoCorvelCheck {
public:
    static inline const QString kClassName = QStringLiteral("Corvel.Application");
    static inline const QString kMinimumVersion = QStringLiteral("2.21.14 build(15860)");
    static constexpr int kMinimumBuild = 15860;

    /// The build of a version text "<version> build(<n>)"; -1 when the text has no build.
    static int BuildOf(const QString& version);
    /// Reads the installed sibling's version text; false when it could not be started.
    using VersionReader = std::function<bool(QString* version)>;
    /// True when the installed build is at least the minimum; otherwise message 8141 (installed
    /// and minimum version) and false. A sibling that does not start counts as build 0.
    static bool Check(IRevoUserInteraction& ui, const VersionReader& read);
    /// The reader over automation: starts the sibling as a child, reads "Version", lets it go.
    static bool ReadInstalledVersion(QString* version);
};
