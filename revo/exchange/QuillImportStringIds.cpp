/*
 * Supplies the message texts of the post-processor import. A text is looked up by id among the
 * program's own strings first and in a built-in English table second, and the arguments are then
 * put into whichever was found.
 */
#include "exchange/QuillImportStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

QString QuillImportText(int id, const QStringList& args)
{
    using namespace QuillImportStr;
    // Built on the first call and shared by later ones; C++ guarantees that a static local is
    // initialised once, even with several threads. A loaded string replaces the entry with the
    // same id but receives the same arguments, so both need the same %s places in the same order.
    static const QHash<int, QString> texts = {
        {AskAirGapDefaults, QStringLiteral("An air gap layer has the density %s (air: %s) and the flow resistivity %s "
                                           "(air: %s).\nUse the values of air for such layers?")},
        {AskSeptumDefaults, QStringLiteral("A septum layer has the Young's modulus %s (default %s) and the loss factor %s "
                                           "(default %s).\nUse the default values for such layers?")},
        {MsgTrimAreaSummary, QStringLiteral("Some faces are not fully covered by trims; see %s.")},
        {MsgCannotOpen, QStringLiteral("The post-processor project could not be used: %s")},
        {MsgShellFailed, QStringLiteral("The trims of shell %s (cavity %s, row %s) could not be imported.")},
        {MsgTooManyDampings, QStringLiteral("Shell %s: a trim has more than two damping layers.")},
        {MsgLeakFailed, QStringLiteral("The leak %s of shell %s (row %s) could not be created.")},
        {MsgLeakNotInBase, QStringLiteral("The leak %s of shell %s (row %s) is not a leak of the base model.")},
        {AskAbsorptionAbove1, QStringLiteral("An absorption coefficient above 1 was found (row %s).\n"
                                             "Replace such values by 1.0?")},
        {MsgScanFailed, QStringLiteral("The trims of part %s (%s) could not be scanned in the post-processor.")},
        {MsgLayerFailed, QStringLiteral("Shell %s: the layer\n%s\ncould not be imported.")},
        {MsgAirflowLimit, QStringLiteral("The thickness of a porous layer must lie between %s and %s m.")},
        {MsgImportDone, QStringLiteral("The post-processor data were imported.")},
        {MsgWorkbookUnreadable, QStringLiteral("The post-processor output workbook could not be read: %s")},
    };
    QString text = RevoContext().LoadString(id);
    // An empty string counts as not found. An id that is in neither place yields an empty text,
    // since value() returns a default QString.
    if (text.isEmpty())
        text = texts.value(id);
    return RevoFormatText(text, args);
}
