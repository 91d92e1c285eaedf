/*
 * Finds each listed name's row in its own model's name list and joins on that row, so a part that
 * carries different names in different models still ends up in one record.
 */
#include "automation/CModelOutputParts.h"

#include "core/CHarloProject.h"
#include "element/CZoStringList.h"

#include <algorithm>

void AddModelOutputParts(std::vector<CModelOutputPart>& parts, const CHarloProject* project,
                         const std::vector<QStringList>& lists, int kind, const std::vector<int>& models)
{
    if (!project)
        return;
    const CZoStringList* display = project->GetNameList(kind, 1);
    for (size_t p = 0; p < models.size() && p < lists.size(); ++p) {
        const CZoStringList* own = project->GetNameList(kind, models[p]);
        if (!own)
            continue;
        const QStringList& names = lists[p];
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].isEmpty())
                continue;
            const int row = own->GetIndex(names[i]);
            if (row < 0)
                continue;
            // The first record at or past the row is either the match or the insertion point: with
            // rows 2 and 7 present, row 5 goes in before 7.
            auto at = std::find_if(parts.begin(), parts.end(), [row](const CModelOutputPart& r) { return r.row >= row; });
            if (at == parts.end() || at->row != row) {
                CModelOutputPart added;
                added.row = row;
                at = parts.insert(at, added);
            }
            // A new record's index is still empty, so it is filled with -1 for the listed models
            // before this one's position is set.
            at->index.resize(models.size(), -1);
            at->index[p] = int(i);
            const QString shown = display ? display->GetAt(row) : QString();
            if (!shown.isEmpty())
                at->name = shown;
            else if (at->name.isEmpty())
                at->name = names[i];
        }
    }
}
