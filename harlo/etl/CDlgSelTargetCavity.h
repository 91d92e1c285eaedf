// The rules of "Select Target Cavities for Calculation" without its widgets: the (target,
// source) cavity pairs of one "Calculate ETLs" run, edited in place in the level dialog's lists.
// Source -1 means all input cavities.
#pragma once

#include "element/CZoArray.h"

#include <QString>

#include <utility>
#include <vector>

class CHarloModelData;

class CDlgSelTargetCavity {
public:
    /// A row of the pair list: names and the pair's position.
    struct Row {
        QString target;
        QString source;
        int pair = -1;
    };

    /// The default model's cavities name the pairs; the two lists are the level dialog's.
    CDlgSelTargetCavity(const CHarloModelData* model, CZoArray<int>* targets, CZoArray<int>* sources);

    /// The cavities offered in both drop-down lists: (name, index), the non-input cavities in order.
    const std::vector<std::pair<QString, int>>& Choices() const { return m_choices; }
    /// "&Add ->": target and source indices, -1 when nothing is selected; false when nothing was added.
    bool Add(int target, bool changeSource, int source);
    /// "&Delete" of the pairs at the given positions.
    void Delete(const std::vector<int>& pairs);
    /// The pair list sorted by the target's name, as the list shows it.
    std::vector<Row> Rows() const;

private:
    QString CavityName(int index) const;

    const CHarloModelData* m_pModel;
    CZoArray<int>* m_pTargets;
    CZoArray<int>* m_pSources;
    std::vector<std::pair<QString, int>> m_choices;
};
