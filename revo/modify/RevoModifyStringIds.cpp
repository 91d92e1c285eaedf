#include "modify/RevoModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

QString RevoModifyStringText(int id)
{
    using namespace RevoModifyStr;
    static const QHash<int, QString> texts = {
        {AskConvertInputData, QStringLiteral("The input powers of the chosen data set will be replaced by those that "
                                             "give its target values with the chosen model data. Continue?")},
        {MsgDone, QStringLiteral("The process is complete.")},
        {MsgFailed, QStringLiteral("The process failed.")},
        {MsgOneSourceNeeded, QStringLiteral("Check exactly one source subsystem of the one-watt input power data.")},
        {MsgNoCavityForSpl, QStringLiteral("Choose the cavity whose SPLs are to be made.")},
        {MsgSolveCancelled, QStringLiteral("The solve was cancelled. The results that existed are kept.")},
    };
    return texts.value(id);
}

QString RevoModifyText(int id, const QStringList& args)
{
    QString text = RevoContext().LoadString(id);
    if (text.isEmpty())
        text = RevoModifyStringText(id);
    return RevoFormatText(text, args);
}
