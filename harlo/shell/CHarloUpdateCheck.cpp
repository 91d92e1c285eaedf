/*
 * Asks the configured server about the latest version and offers the download page when the result
 * is 1. The configured variants read the host from the settings and pass it, with the page built
 * from it, to the general ones. The menu check has a message for each outcome, the automatic one
 * only makes the offer. Opening a page is left to the caller's `open`.
 */
#include "shell/CHarloUpdateCheck.h"

#include "shell/CHarloApp.h"
#include "shell/HarloAppStringIds.h"

#include "core/HarloLatestVersion.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>

namespace {

QString ProgramFile()
{
    // The file path needs an application object; without one an empty string is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void Offer(const QUrl& page, const CHarloUpdateCheck::Opener& open)
{
    if (HarloUser().AskYesNo(HarloAppText(HarloAppStr::AskOpenDownloadPage)) == IHarloUserInteraction::Answer::Yes
        && open && page.isValid())
        open(page);
}

} // namespace

QString CHarloUpdateCheck::Host()
{
    // A setting of blanks only is trimmed to empty and so counts as no host.
    return CSettingsStore(CSettingsStore::ProgramKey(CHarloApp::kRegistryKey, CHarloApp::kAppName))
        .ReadString(kHostSetting)
        .trimmed();
}

QUrl CHarloUpdateCheck::PageUrl(const QString& host)
{
    // The empty address fails the validity tests in Offer and ShowUpdateHistory, so nothing is
    // opened for it.
    if (host.isEmpty())
        return {};
    return QUrl(QStringLiteral("https://%1/%2").arg(host, kPagePath));
}

int CHarloUpdateCheck::RunUpdateCheck(const QString& host, const QString& objectPath, const QUrl& page,
                                      const Opener& open)
{
    const int result = CheckLatestVersion(host, objectPath, kModeMenu, ProgramFile());
    if (result == 0)
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgUpToDate));
    else if (result == 1)
        Offer(page, open);
    else
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgCheckFailed));
    return result;
}

// The result says whether the check was made, not what it found: a failed check still gives true.
bool CHarloUpdateCheck::RunAutoUpdateCheck(bool interactiveStart, const QString& host, const QString& objectPath,
                                           const QUrl& page, const Opener& open)
{
    if (!interactiveStart || GetAutoCheckLastVer() == 0 || host.isEmpty())
        return false;
    if (CheckLatestVersion(host, objectPath, kModeAuto, ProgramFile()) == 1)
        Offer(page, open);
    return true;
}

void CHarloUpdateCheck::ShowUpdateHistory(const QUrl& page, const Opener& open)
{
    if (!open || !page.isValid() || page.isEmpty())
        return;
    // The fragment is set on a copy, since `page` is the caller's.
    QUrl history(page);
    history.setFragment(QStringLiteral("his"));
    open(history);
}

int CHarloUpdateCheck::RunConfiguredCheck(const Opener& open)
{
    // Read once, so that the check and the page use the same host.
    const QString host = Host();
    return RunUpdateCheck(host, kObjectPath, PageUrl(host), open);
}

bool CHarloUpdateCheck::RunConfiguredAutoCheck(bool interactiveStart, const Opener& open)
{
    const QString host = Host();
    return RunAutoUpdateCheck(interactiveStart, host, kObjectPath, PageUrl(host), open);
}
