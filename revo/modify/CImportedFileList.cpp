/*
 * Walks two levels of the project tree and turns the stored version text of each element met into
 * rows, a child's own rows coming before those of its children.
 */
#include "modify/CImportedFileList.h"

#include "element/CMElement.h"
#include "element/CZoStdDataList.h"

#include <QStringList>

namespace {
void AddRows(const CMElement& element, std::vector<CImportedFileList::Row>& rows)
{
    const QString text = element.GetZoStdDataList().GetString(CImportedFileList::kVersionKey);
    const int type = element.GetID();
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString version = line.trimmed();
        // Trimming also removes a carriage return left by the split, so a line of blanks gives no
        // row: "a\r\n \r\nb" makes two rows.
        if (version.isEmpty())
            continue;
        rows.push_back({element.GetName(), type == 0 || type == 1 ? type : -1, version});
    }
}
} // namespace

std::vector<CImportedFileList::Row> CImportedFileList::Rows(const CMElement* project)
{
    std::vector<Row> rows;
    if (!project)
        return rows;
    for (int i = 0; i < project->GetChildCount(); ++i) {
        const CMElement* child = project->GetChild(i);
        AddRows(*child, rows);
        for (int j = 0; j < child->GetChildCount(); ++j)
            AddRows(*child->GetChild(j), rows);
    }
    return rows;
}
