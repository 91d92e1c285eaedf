/*
 * Decides whether a sibling program is recent enough by comparing the build number in its version
 * text with a fixed minimum, and warns the user if it is not. Check gets the text from a reader
 * passed in, and BuildOf extracts the number.
 */
#include "shell/CRevoCorvelCheck.h"

#include "shell/RevoAppStringIds.h"

#include "model/IRevoUserInteraction.h"

#include "automation/CDispatch.h"

#include <exception>

int CRevoCorvelCheck::BuildOf(const QString& version)
{
    // "%s build(%s)": the second word without its ")".
    const QStringList words = version.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || !words[1].startsWith(QLatin1String("build(")))
        return -1;
    // Skips the six characters of "build(": "2.21.14 build(15860)" leaves "15860)" and, without
    // the bracket, 15860.
    QString build = words[1].mid(6);
    if (build.endsWith(QLatin1Char(')')))
        build.chop(1);
    bool ok = false;
    const int n = build.toInt(&ok);
    return ok ? n : -1;
}

bool CRevoCorvelCheck::Check(IRevoUserInteraction& ui, const VersionReader& read)
{
    QString installed;
    const bool started = read && read(&installed);
    // A text without a build gives -1 and a failed start 0, so both fall below the minimum.
    const int build = started ? BuildOf(installed) : 0;
    if (build >= kMinimumBuild)
        return true;
    ui.ShowMessage(RevoAppText(RevoAppStr::MsgSiblingTooOld, {started ? installed : QString(), kMinimumVersion}),
                   IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
    return false;
}

bool CRevoCorvelCheck::ReadInstalledVersion(QString* version)
{
    if (version)
        version->clear();
    CDispatch corvel;
    if (!corvel.CreateDispatch(kClassName))
        return false;
    try {
        const QString text = corvel.GetString(QStringLiteral("Version"));
        if (version)
            *version = text;
    } catch (const std::exception&) {
        // A sibling that cannot tell its version counts as one without a build.
    }
    // Our own child: letting it go ends it.
    corvel.ReleaseDispatch();
    // True means only that the sibling started; the text may still be empty.
    return true;
}
