// The latest-version check of the model program: the maker's web server holds a two-line version
// file (line 1 the latest version's compact text, line 2 the download page); the program
// compares the build numbers and offers to open the page. The server's host is a setting, empty
// by default, which turns the check off. Only HTTPS is used, and line 2 is opened only when it
// is an https address on that same host; anything else a server sends falls back to the built-in
// page, so a wrong or hostile server cannot make the program open a local file or another site.
// The web request itself is injected (IRevoVersionFetcher), so the logic runs without a network.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class IRevoUserInteraction;

/// The web request of the check.
class IRevoVersionFetcher {
public:
    virtual ~IRevoVersionFetcher() = default;
    /// GETs `url` with the agent name `agent`; true with the body when the server answered 200.
    virtual bool Fetch(const QUrl& url, const QString& agent, QByteArray* body) = 0;
};

class CRevoVersionCheck {
public:
    static inline const QString kVersionPath = QStringLiteral("software/revo4.txt");
    static inline const QString kDownloadPath = QStringLiteral("software/Revo4.html");
    static inline const QString kAgent = QStringLiteral("GetZoLastVer");
    static inline const QString kModeAuto = QStringLiteral("AUTO");
    static inline const QString kModeMenu = QStringLiteral("MENU");

    /// `host` is a host name with an optional ":port"; empty disables every request.
    /// `ownBuildKey` is the program's compact version ("%d%d%dB%d"); `downloadPage` the built-in
    /// page (empty: https://<host>/software/Revo4.html).
    CRevoVersionCheck(IRevoVersionFetcher& fetcher, const QString& host, const QString& ownBuildKey,
                      const QString& downloadPage = QString());

    /// The integer after the first "B" (of the whole text without one); 0 when no digits follow.
    static int BuildNumberOf(const QString& text);
    /// "%s?%d&%s" of the path, the seconds of the local time and the mode, on https://<host>/.
    QUrl VersionFileUrl(const QString& path, const QString& mode, int seconds) const;
    /// The request; false on any failure (no host, no answer, status not 200). The lines lose
    /// their line ends; a missing line 2 is empty.
    bool FetchVersionFile(const QString& path, const QString& mode, QString* line1, QString* line2);
    /// 1 when the server names a newer build, 0 when up to date, -1 when the check failed (no
    /// answer, empty line 1). `downloadAddress` gets line 2 when it is an acceptable page, else
    /// is emptied.
    int CheckLatestVersion(const QString& path, const QString& mode, QString* downloadAddress);
    /// True when `address` is an https address on the configured host (any path).
    bool IsAcceptedDownloadAddress(const QString& address) const;
    /// The built-in download page.
    QString DefaultDownloadPage() const;
    bool IsConfigured() const { return !m_host.isEmpty(); }

    /// Opens an address in the user's browser; replaced by tests.
    using Opener = std::function<void(const QUrl&)>;
    /// Command 2615: up to date → 7897, newer → question 7896 and on Yes the page, failed → 7898.
    void CheckFromMenu(IRevoUserInteraction& ui, const Opener& open);
    /// Start-up: only for a program a user started with "AutoCheckLastVer" 1; only a newer
    /// version is told (question 7896); the page is line 2 when acceptable, else the built-in one.
    /// False when no request was made.
    bool CheckAtStart(bool startedByUser, bool autoCheck, IRevoUserInteraction& ui, const Opener& open);
    /// Command 2617: "%s#his" of the page.
    static QUrl VersionHistoryUrl(const QString& page);

    /// The seconds field used in the next request (tests fix it; -1 takes the clock's).
    void SetSeconds(int seconds) { m_seconds = seconds; }

private:
    /// Asks whether to open the download page and opens it (line 2 of the file, else the default).
    void OfferDownloadPage(QString page, IRevoUserInteraction& ui, const Opener& open) const;

    IRevoVersionFetcher& m_fetcher;
    QString m_host;
    QString m_ownBuildKey;
    QString m_downloadPage;
    int m_seconds = -1;
};
