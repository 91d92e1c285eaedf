/*
 * Looks up a fixed text by id and fills its placeholders from left to right. The table is built
 * once and shared by all lookups, while HarloAppText edits its own copy, so filling a text never
 * alters the table. An unknown id gives an empty text, with or without arguments.
 */
#include "shell/HarloAppStringIds.h"

#include <QHash>

namespace {

// Texts as the program shows them, typing slips of the original included: scripts and users'
// notes may quote them.
const QHash<int, QString>& Texts()
{
    // Built on the first call, so a lookup made while another file's static objects are being
    // initialised still finds the texts.
    static const QHash<int, QString> texts = {
        {HarloAppStr::MsgOleInitFailed,
         QStringLiteral("OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
        {HarloAppStr::AskLongCalculation,
         QStringLiteral("It takes much longer time (few hours or more) to calculate the SYSTEM performance.")},
        {HarloAppStr::MsgProcessComplete, QStringLiteral("Process is complete.")},
        {HarloAppStr::MsgProcessFailed, QStringLiteral("Process is failed.")},
        {HarloAppStr::MsgNoTarget, QStringLiteral("No target has been selected.\nSelect a target and then execute.")},
        {HarloAppStr::ColumnFile, QStringLiteral("File")},
        {HarloAppStr::ColumnFolder, QStringLiteral("Folder")},
        {HarloAppStr::MsgFennicProjectNotOpened, QStringLiteral("Fennic project file coubld not be opened.\n[%s]")},
        {HarloAppStr::MsgQuillProjectNotOpened, QStringLiteral("Quill project file could not be opened.\n[%s]")},
        {HarloAppStr::MsgQuillNotStarted, QStringLiteral("Failed to run Quill application.")},
        {HarloAppStr::MsgFennicNotStarted, QStringLiteral("Fennic cannot be started.")},
        {HarloAppStr::MsgSiblingTooOld,
         QStringLiteral("The installed %s (version %s) is older than the version this program needs (%s).\n"
                        "Some operations with it may fail.")},
        {HarloAppStr::AskOpenDownloadPage, QStringLiteral("Found update. Opne download saite?")},
        {HarloAppStr::MsgUpToDate, QStringLiteral("This version is last version.")},
        {HarloAppStr::MsgCheckFailed, QStringLiteral("Faile to get update.")},
        {HarloAppStr::ErrBadArgument, QStringLiteral("The argument of the %d joint is unjust.")},
        {HarloAppStr::MsgRevokeFailed, QStringLiteral("Failed to RevokeActiveObejct()")},
        {HarloAppStr::AboutCaption, QStringLiteral("About Harlo")},
    };
    return texts;
}

} // namespace

QString HarloAppStringText(int id)
{
    return Texts().value(id);
}

QString HarloAppText(int id, const QStringList& args)
{
    QString text = HarloAppStringText(id);
    qsizetype from = 0;
    for (const QString& arg : args) {
        qsizetype s = text.indexOf(QLatin1String("%s"), from);
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        // Takes whichever placeholder comes first. In "%d of %s" the "%d" at 0 comes before the
        // "%s" at 5 or later, so it gets the first argument; without any "%s" the "%d" position is
        // used, which may be -1 as well.
        if (s < 0 || (d >= 0 && d < s))
            s = d;
        // Surplus arguments are ignored; with too few, the remaining placeholders stay in the
        // text.
        if (s < 0)
            break;
        text.replace(s, 2, arg);
        // Continues behind the inserted text, so an argument that itself contains "%s" is not
        // filled by the next one. In MsgSiblingTooOld the first "%s" is at 14; after "Quill" is
        // put in, the search goes on from 19.
        from = s + arg.size();
    }
    return text;
}
