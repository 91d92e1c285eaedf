// The model program's workbook converter: data sets go to workbooks and come back from them
// through the data-sheet converters, and a conversion that stops shows its message to the user.
#pragma once

#include "model/IRevoWorkbookConverter.h"

class CRevoWorkbookConverter : public IRevoWorkbookConverter {
public:
    bool Text2Excel(const QStringList& textFiles, const QString& workbookPath, QString* why) override;
    bool Excel2Text(const QString& workbookPath, int sheet, CModelData* model, const QString& textFolder,
                    QStringList& textFiles, QString* why) override;
};
