/*
 * Supplies the dialog and message texts of the modification tools. RevoModifyText asks the
 * context's string table first, falls back to the English text from RevoModifyStringText, and then
 * fills in the arguments; calling RevoModifyStringText directly skips both the table and the
 * formatting.
 */
#include "modify/RevoModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

// Gives the raw English text with its "%s" marks still in place, whatever the program's string
// table holds.
QString RevoModifyStringText(int id)
{
    using namespace RevoModifyStr;
    // The map is built at the first call and kept until the program ends. Texts split over two
    // source lines are joined by the compiler without a separator, so the first piece has to carry
    // the space between the words.
    static const QHash<int, QString> texts = {
        {AskConvertInputData, QStringLiteral("The input powers of the chosen data set will be replaced by those that "
                                             "give its target values with the chosen model data. Continue?")},
        {MsgDone, QStringLiteral("The process is complete.")},
        {MsgFailed, QStringLiteral("The process failed.")},
        {MsgOneSourceNeeded, QStringLiteral("Check exactly one source subsystem of the one-watt input power data.")},
        {MsgNoCavityForSpl, QStringLiteral("Choose the cavity whose SPLs are to be made.")},
        {MsgSolveCancelled, QStringLiteral("The solve was cancelled. The results that existed are kept.")},
        {MsgTooManyDampingLayers, QStringLiteral("The shell %s can take at most two damping layers.")},
        {RegFreqConfig, QStringLiteral("NewModelBands")},
        {TitleCavityPointsImport, QStringLiteral("Import Cavity Volume Points")},
        {FilterCavityPointsImport, QStringLiteral("Workbooks (*.xlsx *.xls);;All files (*)")},
        {MsgPartSubsystemMoved, QStringLiteral("The subsystem %s was moved from the part %s to the part %s.")},
        {AskDeletePart, QStringLiteral("Delete the part %s?")},
        {AskRemovePartSubsystem, QStringLiteral("Remove the subsystem %s from the part?")},
        {MsgPartExists, QStringLiteral("The part %s %s exists already.")},
        {TitleEditPart, QStringLiteral("Edit Part")},
        {MsgInvalidPoint, QStringLiteral("Invalid (x,y,z) values.")},
        {MsgPointImportFailed, QStringLiteral("Faild to Import")},
        {MsgPartNumberNotInteger, QStringLiteral("%s: the value must be a whole number.")},
        {MsgPartPanelLocked, QStringLiteral("The panel %s is locked: it cannot be moved between parts.")},
        {MsgTrimAreaOver, QStringLiteral("The total trim area is over the shell area.")},
        {MsgInvalidProperties, QStringLiteral("Invalid properties.")},
        {MsgChooseLayerType, QStringLiteral("Choose a layer type.")},
        {MsgPanelLocked, QStringLiteral("The panel %s is locked. It cannot be changed or read out.")},
        {MsgLayerLocked, QStringLiteral("The layer is locked. It cannot be changed or read out.")},
        {MsgNotANumber, QStringLiteral("%s: the value is not a number.")},
        {MsgNegativeValue, QStringLiteral("%s: the value must not be negative.")},
        {MsgNotPositive, QStringLiteral("%s: the value must be greater than 0.")},
        {MsgLayersNotComputable, QStringLiteral("The layers cannot be computed: %s")},
        {MsgValueOutOfRange, QStringLiteral("%s: the value must lie between %s and %s.")},
        {MsgFuncValueNegative, QStringLiteral("%s: the values must not be negative.")},
        {MsgFuncValueNotPositive, QStringLiteral("%s: the values must be greater than 0.")},
        {MsgFuncScalarNotPositive, QStringLiteral("Area density: the value must be greater than 0.")},
        {AskResetLeftOutShells, QStringLiteral("Put every shell that was left out back into the rankings?")},
        {AskRunTrimOpt, QStringLiteral("The trim optimisation builds and solves two models for every shell that "
                                       "is not done yet; this may take long. Start it?")},
        {AskLeaveOutShell, QStringLiteral("Leave the shell %s out of this ranking?")},
        {MsgTrimOptFailed, QStringLiteral("The trim optimisation stopped: %s")},
        {MsgTrimOptCancelled, QStringLiteral("The trim optimisation was cancelled: the results are as they were "
                                             "before it.")},
    };
    // An id without an entry gives an empty string, so a new id needs its line in the map to have
    // a fallback.
    return texts.value(id);
}

QString RevoModifyText(int id, const QStringList& args)
{
    QString text = RevoContext().LoadString(id);
    // Empty means the table has no such text; an entry deliberately left blank there would also
    // show the English one.
    if (text.isEmpty())
        text = RevoModifyStringText(id);
    // Arguments fill the "%s" marks by position, so a loaded text has to keep them in the English
    // order. For MsgValueOutOfRange the arguments "Width", "1" and "5" give "Width: the value must
    // lie between 1 and 5."; MsgPartSubsystemMoved expects the subsystem, then the old part, then
    // the new one.
    return RevoFormatText(text, args);
}
