// Parts (or leaks) merged across any number of models: the children that the models list under
// one function, joined by their row in each model's name list of a kind, so that one record
// holds the same part in every model. The model investigation's L4 sheet and the L6 results
// merge their parts this way.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloProject;

struct CModelOutputPart {
    int row = -1;           ///< row in the models' name lists
    QString name;           ///< the Default model's name at the row, else the first name met
    std::vector<int> index; ///< per listed model, the position in its list; -1: absent
};

/// Merges `lists` (parallel to `models`, project model indexes) into `parts`, kept in ascending
/// row order; names a model's list of `kind` lacks are skipped.
void AddModelOutputParts(std::vector<CModelOutputPart>& parts, const CHarloProject* project,
                         const std::vector<QStringList>& lists, int kind, const std::vector<int>& models);
