/*
 * Resolves application text ids in three steps and fills in arguments. RevoAppText asks the
 * language library, then the project context, then the English table in RevoAppStringText, and
 * stops at the first text that is not empty. Placeholders are replaced only after that, so they
 * work the same whichever source supplied the text.
 */
#include "shell/RevoAppStringIds.h"

#include "framework/CLanguageLibrary.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

// Looks only at the built-in table, whatever the current language is, and returns placeholders
// such as "%s" unfilled.
QString RevoAppStringText(int id)
{
    // The leading space of the comparison suffix counts, since IsComparisonDataName matches the
    // end of a name: with this text "Run Comparison" matches, but "Comparison" alone does not.
    static const QHash<int, QString> texts = {
        {RevoAppStr::MsgStartFailed, QStringLiteral("The program could not be started.")},
        {RevoAppStr::ComparisonSuffix, QStringLiteral(" Comparison")},
        {RevoAppStr::RegExportHybrid, QStringLiteral("EnableHSEAModelExport")},
        {RevoAppStr::RegModelDatabase, QStringLiteral("EnableModelDatabase")},
        {RevoAppStr::RegDataFiles, QStringLiteral("EnableDataFilesImport")},
        {RevoAppStr::RegQuillImport, QStringLiteral("EnableQuillImport")},
        {RevoAppStr::RegTrimOptimisation, QStringLiteral("EnableTrimOptimization")},
        {RevoAppStr::RegCumulativeSeries, QStringLiteral("ContributionCumulativeSeries")},
        {RevoAppStr::RegPaletteSeed, QStringLiteral("ContributionPaletteSeed")},
        {RevoAppStr::AskInputPowerCorrection,
         QStringLiteral("The input powers of the selected model will be corrected. Continue?")},
        {RevoAppStr::TitleOptions, QStringLiteral("Options")},
        {RevoAppStr::TitleResultDefinition, QStringLiteral("Open Result Definition File")},
        {RevoAppStr::TitleResultOutput, QStringLiteral("Save Result Output File")},
        {RevoAppStr::MsgDone, QStringLiteral("The process is complete.")},
        {RevoAppStr::MsgFailed, QStringLiteral("The process failed.")},
        {RevoAppStr::NoteGeometryExport,
         QStringLiteral("The geometry of the selected model will be exported with its trim data.")},
        {RevoAppStr::MsgModelLocked, QStringLiteral("The model is locked. It cannot be exported.")},
        {RevoAppStr::WarnResetHistory,
         QStringLiteral("The project history of every model will be reset. This cannot be undone.")},
        {RevoAppStr::AskImportExperimental,
         QStringLiteral("The data of the selected model will be replaced by the imported data. Continue?")},
        {RevoAppStr::MsgSiblingTooOld,
         QStringLiteral("The installed SEA modelling program (version %s) is older than the required version %s.")},
        {RevoAppStr::AskOpenDownloadPage,
         QStringLiteral("A newer version is available. Open the download page?")},
        {RevoAppStr::MsgUpToDate, QStringLiteral("This program is the latest version.")},
        {RevoAppStr::MsgCheckFailed, QStringLiteral("Failed to get the latest version information.")},
        {RevoAppStr::MsgNoVersionPage,
         QStringLiteral("No version history can be shown: the settings name no update server and no download page.")},
        {RevoAppStr::ProjectWindowTitle, QStringLiteral("Project Window")},
        {RevoAppStr::ReadyText, QStringLiteral("Ready")},
    };
    return texts.value(id);
}

// With the built-in MsgSiblingTooOld text and the arguments "1.0" and "2.0", the result reads
// "(version 1.0) is older than the required version 2.0", so the installed version has to come
// first.
QString RevoAppText(int id, const QStringList& args)
{
    QString text = CLanguageLibrary::LoadString(id);
    if (text.isEmpty())
        text = RevoContext().LoadString(id);
    // This has to stay the last step: placed earlier, the English text would hide a translation
    // held by the project context.
    if (text.isEmpty())
        text = RevoAppStringText(id);
    // Without arguments the text skips formatting, so any "%s" in it stays visible to the caller.
    return args.isEmpty() ? text : RevoFormatText(text, args);
}
