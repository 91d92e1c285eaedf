// The part and leak rows of the design sheets: the children that two models list under one
// group function, merged by their position in each model's name list of parts (kind 2) or
// leaks (kind 3) and ordered by it, so that one row holds the same part in both models.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloProject;

struct CSheetOutputPart {
    int key = -1;               ///< position in the models' name list; the row number is key + 1
    QString name;               ///< the "Default" model's name at that position, else the child's
    int index[2] = {-1, -1};    ///< per model slot, the child's position in its child-name list
};

/// Merges the two slots' child names into `parts` (kept in ascending key order). `models` are
/// the two slots' project model indexes (-1: no model); names a model's list lacks are skipped.
void AddSheetOutputParts(std::vector<CSheetOutputPart>& parts, const CHarloProject* project, const int models[2],
                         const QStringList names[2], int kind);
/// "%03d) %s" of the key + 1 and the display name.
QString OutputPartLabel(const CSheetOutputPart& part);
