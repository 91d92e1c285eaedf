/*
 * Supplies the texts of the import dialogs by id. RevoExchangeText is the usual way in: it asks
 * the context's string table first, falls back to the built-in table here, and only then fills in
 * the arguments, so both sources share one placeholder rule.
 */
#include "exchange/RevoExchangeStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QHash>

QString RevoExchangeStringText(int id)
{
    using namespace RevoExchangeStr;
    // The table is built on the first call and kept for the rest of the run. An id missing here
    // has no built-in fallback, so a new constant needs its row.
    static const QHash<int, QString> texts = {
        {TitleModelFile, QStringLiteral("Open Model File")},
        {FilterExperimentalText, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||")},
        {TitleExperimentalText, QStringLiteral("Open Experimental SEA Data")},
        {TitleQuillWorkbook, QStringLiteral("Open Post-Processor Output Workbooks")},
        {FilterQuillWorkbook, QStringLiteral("Workbooks (*.xlsx;*.xls)|*.xlsx;*.xls|All Files (*.*)|*.*||")},
        {FilterQuillProject, QStringLiteral("Post-Processor Projects (*.qpj)|*.qpj|All Files (*.*)|*.*||")},
        {CaptionQuillWorkbooks, QStringLiteral("Post-Processor Workbooks")},
        {CaptionExperimentalTexts, QStringLiteral("Experimental Data")},
        {FilterBexProject, QStringLiteral("Bex Projects (*.bex)|*.bex|All Files (*.*)|*.*||")},
        {FilterCorvelProject, QStringLiteral("SEA Modeller Projects (*.cvl)|*.cvl|All Files (*.*)|*.*||")},
        {FilterXmlFile, QStringLiteral("XML Files (*.xml)|*.xml|All Files (*.*)|*.*||")},
        {FilterModelFile, QStringLiteral("Model Files (*.ntf;*.xml)|*.ntf;*.xml|All Files (*.*)|*.*||")},
        {MsgBexExportFailed, QStringLiteral("The model of the Bex project could not be exported: %s")},
        {MsgNoProjectPath, QStringLiteral("Choose the project file first.")},
        {MsgNoModelFile, QStringLiteral("Choose the model file first.")},
    };
    // An unknown id gives an empty string and not an error.
    return texts.value(id);
}

QString RevoExchangeText(int id, const QStringList& args)
{
    // The context must exist before this call. An empty result counts as "not in the table", so a
    // table entry that is blank on purpose is replaced by the built-in text too.
    QString text = RevoContext().LoadString(id);
    if (text.isEmpty())
        text = RevoExchangeStringText(id);
    return RevoFormatText(text, args);
}
