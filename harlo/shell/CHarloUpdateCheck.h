// The design program's latest-version commands: "&Check Update" compares the program's build with
// the one the maker publishes and offers the download page, the start-up check does the same
// silently unless a newer build exists, and "Show &History" opens the page's history section.
// The server is a setting (empty: no check); requests and pages are https on that server only,
// and the page opened is always the program's own page there, never an address from the answer.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class CHarloUpdateCheck {
public:
    static inline const QString kObjectPath = QStringLiteral("software/Harlo2.txt");
    static inline const QString kPagePath = QStringLiteral("software/Harlo2.html");
    static inline const QString kModeMenu = QStringLiteral("MENU");
    static inline const QString kModeAuto = QStringLiteral("AUTO");
    /// Value under the program's settings key naming the server ("host" or "host:port").
    static inline const QString kHostSetting = QStringLiteral("LatestVersionHost");

    /// Opens a page in the user's browser; the windows install it, tests replace it.
    using Opener = std::function<void(const QUrl&)>;

    /// The configured server; empty when none.
    static QString Host();
    /// https://<host>/software/Harlo2.html; empty without a host.
    static QUrl PageUrl(const QString& host);
    /// Command 325: 0 "This version is last version.", 1 "Found update. Opne download saite?" with
    /// the page on Yes, -1 "Faile to get update.". Returns the comparison's result.
    static int RunUpdateCheck(const QString& host, const QString& objectPath, const QUrl& page, const Opener& open);
    /// Start-up: only for an interactive start with "AutoCheckLastVer" nonzero; only a newer
    /// build is told. False when no request was made.
    static bool RunAutoUpdateCheck(bool interactiveStart, const QString& host, const QString& objectPath,
                                   const QUrl& page, const Opener& open);
    /// Command 328: the page's "#his" section.
    static void ShowUpdateHistory(const QUrl& page, const Opener& open);
    /// "&Check Update" with the configured server; the start-up check likewise.
    static int RunConfiguredCheck(const Opener& open);
    static bool RunConfiguredAutoCheck(bool interactiveStart, const Opener& open);
};
