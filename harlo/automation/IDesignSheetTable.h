// The design sheet's table as the SYSTEM ETL workbook pastes it. The design sheets live above
// this folder; the program that has them installs their table source. Without a source the
// SYSTEM ETL workbook is not available and says so.
#pragma once

#include <QList>
#include <QString>

class IDesignSheetTable {
public:
    virtual ~IDesignSheetTable() = default;
    /// The table of the SYSTEM's design sheet over the models, for the project's current band
    /// range of the kind (1 structural, 2 acoustic), as tab-separated lines, with its row and
    /// column counts. False when the sheet cannot be made; the source has told the user why.
    virtual bool CopyTable(int kind, const QString& system, const QList<int>& models, QString& text, int& rows,
                           int& columns) = 0;
};

/// The installed source, null when none.
IDesignSheetTable* DesignSheetTable();
void SetDesignSheetTable(IDesignSheetTable* table);
