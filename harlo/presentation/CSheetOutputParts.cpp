/*
 * Turns the child names of two model slots into shared sheet rows and makes their labels. Rows are
 * matched on a name's position in its own model's list, so two models may spell a part differently
 * and still share a row.
 */
#include "presentation/CSheetOutputParts.h"

#include "core/CHarloProject.h"
#include "element/CZoStringList.h"

#include <algorithm>

void AddSheetOutputParts(std::vector<CSheetOutputPart>& parts, const CHarloProject* project, const int models[2],
                         const QStringList names[2], int kind)
{
    if (!project)
        return;
    const CZoStringList* display = project->GetNameList(kind, 1);
    for (int slot = 0; slot < 2; ++slot) {
        const CZoStringList* own = models[slot] >= 0 ? project->GetNameList(kind, models[slot]) : nullptr;
        if (!own)
            continue;
        for (int i = 0; i < names[slot].size(); ++i) {
            const QString& name = names[slot][i];
            if (name.isEmpty())
                continue;
            const int key = own->GetIndex(name);
            if (key < 0)
                continue;
            // The first row whose key is not smaller is either the row to share or the insertion
            // point, which keeps the list sorted: with keys 2 and 7 present, 5 goes in before 7.
            auto it = std::find_if(parts.begin(), parts.end(), [key](const CSheetOutputPart& p) { return p.key >= key; });
            if (it == parts.end() || it->key != key) {
                CSheetOutputPart part;
                part.key = key;
                it = parts.insert(it, part);
            }
            it->index[slot] = i;
            if (display && key < display->GetCount() && !display->GetAt(key).isEmpty())
                it->name = display->GetAt(key);
            else if (it->name.isEmpty())
                it->name = name;
        }
    }
}

QString OutputPartLabel(const CSheetOutputPart& part)
{
    return QString::asprintf("%03d) ", part.key + 1) + part.name;
}
