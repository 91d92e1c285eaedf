// A workbook as its reader finds it, for tests that compare what a run wrote: every sheet's name
// and every cell that holds a text, one line each.
#pragma once

#include "workbook/CWorkbook.h"

#include <QString>
#include <QStringList>

namespace SeaWorkbookText {

inline QString Of(const CWorkbook& book)
{
    QStringList lines;
    for (int s = 1; s <= book.GetSheetCount(); ++s) {
        const CWorksheet& sheet = *book.GetSheet(s);
        lines << QStringLiteral("[%1]").arg(sheet.GetName());
        for (int r = 1; r <= sheet.GetLastRow(); ++r)
            for (int c = 1; c <= sheet.GetLastColumn(); ++c)
                if (!sheet.GetText(r, c).isEmpty())
                    lines << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(sheet.GetText(r, c));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace SeaWorkbookText
