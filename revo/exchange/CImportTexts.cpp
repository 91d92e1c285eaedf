/*
 * Turns a string id and its arguments into the message shown to the user, taking a built-in
 * English text when the program's string table has none. ImportText is the entry point; BuiltIn
 * serves it alone.
 */
#include "exchange/CImportTexts.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

namespace {

QString BuiltIn(int id)
{
    using namespace ImportStr;
    // Built once, on the first call, and read only after that. The order and number of "%s" in a
    // text must match the arguments its callers pass, since they are filled by position.
    static const QHash<int, QString> texts = {
        {TitleHybridModel, QStringLiteral("Import Hybrid Model")},
        {MsgNoCavity, QStringLiteral("Choose the cavity first.")},
        {MsgNoCorvelProject, QStringLiteral("Choose the project file of the SEA modelling program first.")},
        {MsgVaOneUndecided, QStringLiteral("The side of these panels facing each cavity could not be decided; "
                                           "their trims were left as they were:%s")},
        {MsgVaOneTooManyLayers, QStringLiteral("The cross-section of shell %s has more than two layers on its plate.")},
        {MsgVaOneCavities, QStringLiteral("Shell %s lies between %s and %s in the model, but between %s and %s in the "
                                          "VA One model.")},
        {MsgVaOneNoShell, QStringLiteral("The VA One model has no shell %s.")},
        {MsgVaOneShortFunction, QStringLiteral("Function %s has fewer values than the VA One model has bands.")},
        {MsgVaOneNoModel, QStringLiteral("The model project has no geometry model or no trim database.")},
        {MsgVaOneNoTrimSet, QStringLiteral("The trim database has no trims of shell %s.")},
        {MsgVaOneBadReference, QStringLiteral("The VA One model does not define %s as needed.")},
        {MsgVaOneBadValue, QStringLiteral("Material %s of %s has a value that is not above 0.")},
        {MsgCorvelFailed, QStringLiteral("The SEA modelling program failed: %s")},
        {MsgCorvelComError, QStringLiteral("Corvel COM Error!")},
        {MsgRatiosFailed, QStringLiteral("Failed to update the base HSEA model.")},
        {MsgCorvelNotOpened, QStringLiteral("Faild to Open Corvel.")},
        {MsgCorvelConnection, QStringLiteral("Failed to connect to Corvel OLE server")},
        {MsgNotUpdated, QStringLiteral("[Not Updated]\n%s")},
        {MsgRecalcFailed, QStringLiteral("The SEA modelling program could not recalculate its measured data.")},
        {MsgVaOneBadTransmission, QStringLiteral("Function %s holds %s at %s Hz: an insertion loss is given as a "
                                                 "transmission factor, which must be above 0.")},
    };
    // An id without an entry gives an empty string, so a new id needs its text here or in the
    // string table.
    return texts.value(id);
}

} // namespace

QString ImportText(int id, const QStringList& args)
{
    // An empty result counts as "not in the table".
    QString text = RevoContext().LoadString(id);
    if (text.isEmpty())
        text = BuiltIn(id);
    // Arguments are filled in last, so both sources follow the same "%s" rule: id 8133 with
    // {"Roof"} and no table entry gives "The VA One model has no shell Roof."
    return RevoFormatText(text, args);
}
