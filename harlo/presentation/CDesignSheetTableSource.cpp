/*
 * Makes a design sheet without a window and hands back its table as text with its size. The
 * document is given the SYSTEM and the models before the sheet is created from it, because the
 * sheet reads both while it builds; without a project, nothing is copied.
 */
#include "presentation/CDesignSheetTableSource.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CHarloSheetDoc.h"

bool CDesignSheetTableSource::CopyTable(int kind, const QString& system, const QList<int>& models, QString& text,
                                        int& rows, int& columns)
{
    CHarloSheetDoc doc;
    if (!doc.GetProject())
        return false;
    doc.SetSystem(system, kind);
    CZoArray<int> indexes;
    for (int m : models)
        indexes.Add(m);
    doc.SetModels(indexes);
    const std::unique_ptr<CHarloSheet> sheet = CHarloSheet::Create(doc);
    if (!sheet)
        return false;
    sheet->Build();
    text = sheet->CopyText(rows, columns);
    return true;
}
