/*
 * Both directions follow one pattern: run a data-sheet converter, turn a workbook error or a
 * failed allocation into a text, and return false with that text. They differ in who tells the
 * user: the way into a workbook shows the message here, the way back leaves it to the caller.
 */
#include "exchange/CRevoWorkbookConverter.h"

#include "exchange/ZoExcel2Text.h"
#include "exchange/ZoText2Excel.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "workbook/CWorkbook.h"

namespace {

void Show(const QString& text)
{
    RevoContext().UserInteraction().ShowMessage(text);
}

} // namespace

bool CRevoWorkbookConverter::Text2Excel(const QStringList& textFiles, const QString& workbookPath, QString* why)
{
    QString text;
    try {
        ZoText2Excel converter;
        return converter.Convert(workbookPath, textFiles);
    } catch (const CWorkbookError& e) {
        text = e.GetMessage();
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("ZoText2Excel: not enough memory to write the workbook.\n[%1]").arg(workbookPath);
    }
    Show(text);
    // `why` is optional; the user has seen the message by now, so a null pointer loses only the
    // caller's copy.
    if (why)
        *why = text;
    return false;
}

bool CRevoWorkbookConverter::Excel2Text(const QString& workbookPath, int sheet, CModelData* model,
                                        const QString& textFolder, QStringList& textFiles, QString* why)
{
    // The caller tells the user: the reason goes into its message of what was not imported.
    QString text;
    try {
        ZoExcel2Text converter(model, true);
        converter.Convert(workbookPath, sheet, textFolder);
        // Reached only when Convert has not thrown, so after an exception the caller's list is as
        // it was passed in.
        textFiles = converter.GetWrittenFiles();
        return true;
    } catch (const CWorkbookError& e) {
        text = e.GetMessage();
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("ZoExcel2Text: not enough memory to read the workbook.\n[%1]").arg(workbookPath);
    }
    if (why)
        *why = text;
    return false;
}
