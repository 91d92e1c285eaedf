/*
 * Keeps the English wording of the set-up dialogs in one hash table and hands it out by numeric
 * id. The table is built on the first request and then only read, through a constant reference
 * that stays inside this source. A request copies the entry and fills its "%s" places from left to
 * right with the caller's arguments, so the stored wording stays as it was. An id without an entry
 * ends as an empty text, which a caller has to expect.
 */
#include "shell/HarloDlgStringIds.h"

#include <QHash>

namespace {

const QHash<int, QString>& Texts()
{
    using namespace HarloDlgStr;
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid. A new id in the header needs a row here too, or its
    // text comes back empty. The number of "%s" in a row has to agree with what its callers pass,
    // so change both together.
    static const QHash<int, QString> texts = {
        {MsgProcessFailed, QStringLiteral("Process is failed.")},
        {AskDeleteSelected, QStringLiteral("Do you want to delete all selected items?")},
        {MsgNoRevoProject, QStringLiteral("Revo project file is not set.")},
        {MsgNoInputPower, QStringLiteral("Input power file is not set.")},
        {MsgSelectTarget, QStringLiteral("Select a target")},
        {MsgRevoNotStarted, QStringLiteral("Failed to run Revo application.")},
        {FilterRevoProject, QStringLiteral("Revo project file (*.revo)")},
        {FilterInputPower, QStringLiteral("Input power file (*.xls *.xlsx *.txt *.dat)")},
        {ColumnFolder, QStringLiteral("Folder")},
        {MsgTableCopied, QStringLiteral("The table data were copied to clipboard.")},
        {MsgClipboardNotOpened, QStringLiteral("Clipboad can not be opened.")},
        {TipCut, QStringLiteral("Cut")},
        {ColumnInputPower, QStringLiteral("Input Power File")},
        {TipPaste, QStringLiteral("Paste")},
        {MsgSameSystemName, QStringLiteral("There is already a SYSTEM with the same name.")},
        {MsgSelectCavities, QStringLiteral("Select two or more cavities.")},
        {AskDeleteSystem, QStringLiteral("Are you sure you would like to delete the System [%s]?\n"
                                         "(This operation can not be canceled.)")},
        {FilterGroupingText, QStringLiteral("Text file (*.txt *.dat);;All files (*)")},
        {AskDeleteGroup, QStringLiteral("Are you sure you would like to delete it?\n[%s]")},
        {TitleRevoProject, QStringLiteral("Select a Revo project file.")},
        {TitleInputPower, QStringLiteral("Select input power file")},
        {MsgSelectPanels, QStringLiteral("Select at least one of the panels.")},
        {FilterCorvelProject, QStringLiteral("Corvel Project File (*.cvl)")},
        {TitleCorvelProject, QStringLiteral("Select a Corvel project file")},
        {MsgCorvelNotStarted, QStringLiteral("Failed to run Corvel application.")},
        {MsgNoCorvelProject, QStringLiteral("Corvel project file is not set.")},
        {MsgNoHseaModel, QStringLiteral("HSEA Model is not set.")},
        {MsgCorvelNotOpened, QStringLiteral("Corvel project file could not be opened.\n[%s]")},
        {MsgRevoProjectMissing, QStringLiteral("The Revo project file does not exist:\n%s")},
        {AskChangeInputSubsystems, QStringLiteral("The all calculated ETL results will be cleared.\n"
                                                  "Are you sure you would like to change the input subsystems ?")},
        {MsgNoExpData, QStringLiteral("The Revo project file have no experimental TDLF/ER data.\n\nImport experimental "
                                      "data to the Revo project file from  a related Corvel project file.")},
        {AskClearSystemEtls, QStringLiteral("The current results of system ETL will be CLEARED, because the system "
                                            "components have been changed.")},
        {TitleEditComponents, QStringLiteral("Edit System Components")},
        {MsgTablePasted, QStringLiteral("The table data were pasted from clipboad.")},
        {MsgClipboardNoData, QStringLiteral("Failed to get data from clipboard.")},
        {AskInitializeTable, QStringLiteral("Are you sure you would like to initialize the current name mapping table?")},
        {MsgTargetsChanged, QStringLiteral("Target Cavities have been changed, too. Reallocate the name mapping table "
                                           "of target cavities.")},
        {FilterQuillProject, QStringLiteral("Quill project file (*.quill)")},
        {TitleQuillProject, QStringLiteral("Select a Quill project file")},
        {MsgSelectInputs, QStringLiteral("Select at least one of the structual inputs.")},
        {ColumnSystemName, QStringLiteral("SYSTEM Name")},
        {ColumnMembers, QStringLiteral("Cavities/Panels")},
        {ColumnGroupMembers, QStringLiteral("Group Members")},
    };
    return texts;
}

} // namespace

QString HarloDlgText(int id, const QStringList& args)
{
    // value() gives a default-constructed, empty QString for an id that is not in the table. The
    // local is a copy, so replace() below changes this text and not the shared row.
    QString text = Texts().value(id);
    for (const QString& arg : args) {
        const int at = text.indexOf(QLatin1String("%s"));
        // Surplus arguments are dropped here; with too few, the remaining "%s" stay visible in the
        // text.
        if (at < 0)
            break;
        // The 2 is the length of "%s". AskDeleteGroup with the one argument "Dash" has its mark
        // inside the brackets, so its last line becomes [Dash].
        text.replace(at, 2, arg);
    }
    return text;
}
