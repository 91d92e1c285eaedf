// The design sheets as the SYSTEM ETL workbook reads them: a sheet of the SYSTEM is made without
// a window, filled from the current project and copied as the text its table pastes.
#pragma once

#include "automation/IDesignSheetTable.h"

class CDesignSheetTableSource : public IDesignSheetTable {
public:
    bool CopyTable(int kind, const QString& system, const QList<int>& models, QString& text, int& rows,
                   int& columns) override;
};
