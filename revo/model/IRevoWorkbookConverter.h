// The converters between text files and workbooks that the model project's workbook exchange
// rests on. The workbook layer installs them; without one, workbook exchange reports failure.
#pragma once

#include <QString>
#include <QStringList>

class CModelData;

class IRevoWorkbookConverter {
public:
    virtual ~IRevoWorkbookConverter() = default;
    /// One sheet per text file; false when the converter stopped (it showed its own message,
    /// which `why` receives).
    virtual bool Text2Excel(const QStringList& textFiles, const QString& workbookPath, QString* why) = 0;
    /// The sheet as text files written into `textFolder` (paths into `textFiles`); false when the
    /// converter stopped, with its reason, naming the workbook, in `why` (nothing shown).
    virtual bool Excel2Text(const QString& workbookPath, int sheet, CModelData* model, const QString& textFolder,
                            QStringList& textFiles, QString* why) = 0;
};

/// The installed converter, null when none.
IRevoWorkbookConverter* RevoWorkbookConverter();
void SetRevoWorkbookConverter(IRevoWorkbookConverter* converter);
