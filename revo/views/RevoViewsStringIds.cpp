/*
 * Finds a result-view message by id and fills in its arguments. The language library is asked
 * first, and a table of English texts built into the code answers when it gives nothing.
 * Formatting starts from that same lookup and matches arguments to placeholders by position alone,
 * so a translated text must keep its "%s" marks in the English order.
 */
#include "views/RevoViewsStringIds.h"

#include "framework/CLanguageLibrary.h"

#include <QHash>
#include <QStringList>

QString RevoViewsText(int id)
{
    using namespace RevoViewsStr;
    // Built once, on the first call, and only read afterwards.
    static const QHash<int, QString> texts = {
        {MsgClipboardUnavailable, QStringLiteral("The clipboard cannot be used now.")},
        {MsgPasteNoText, QStringLiteral("There is no text on the clipboard to paste.")},
        {MsgPasteNoCell, QStringLiteral("Select the first data cell of a column that takes pasted values.")},
        {MsgPathsCopied, QStringLiteral("The power flow paths were copied to the clipboard.")},
        {MsgBuildIL0Model, QStringLiteral("The shell's IL=0 model is built as a new model project (its trim insulates "
                                          "nothing), and the result is solved on it. This may take a while.")},
        {MsgNoLinkedViewer, QStringLiteral("No contribution viewer of this result is open.")},
        {MsgLimitOrder, QStringLiteral("The maximum must be greater than the minimum.")},
        {MsgLimitNotNumber, QStringLiteral("Enter a number.")},
        {MsgImageCopied, QStringLiteral("The picture was copied to the clipboard.")},
        {MsgImageCopyFailed, QStringLiteral("The picture could not be copied.")},
        {ColorBarCaption, QStringLiteral("Colour Bar [%s]")},
        {MsgPasteBadCell, QStringLiteral("Nothing was pasted: %s")},
        {MsgPasteOutside, QStringLiteral("Nothing was pasted: the pasted block reaches past the table.")},
        {MsgIL0ModelFailed, QStringLiteral("The IL=0 model of %s could not be made: the shell has no trim of its own "
                                           "or the model could not be rebuilt.")},
        {MsgIL0ResultFailed, QStringLiteral("The result could not be solved on the IL=0 model %s.")},
    };
    const QString loaded = CLanguageLibrary::LoadString(id);
    // An empty loaded text counts as absent. An id missing from both sources yields an empty
    // string, not an error.
    return loaded.isEmpty() ? texts.value(id) : loaded;
}

QString RevoViewsFormat(int id, const QStringList& args)
{
    QString text = RevoViewsText(id);
    for (const QString& a : args) {
        // The leftmost remaining placeholder takes the next argument: "Colour Bar [%s]" with "dB"
        // is found at 12 and becomes "Colour Bar [dB]".
        const int at = text.indexOf(QLatin1String("%s"));
        // Surplus arguments are dropped; with too few, the later "%s" marks stay in the text.
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}
