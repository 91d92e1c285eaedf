// The power that flows through global CLFs between the bending-wave and cavity subsystems of a
// result, per band: value(band, d, j) is the power in W from column subsystem j into row
// subsystem d, summed over the result's sources. The solver fills it; the power-contribution
// builders read it. The index map ties every row/column to the result's subsystem table.
#pragma once

#include "element/CZoUnfixMatFunc.h"

#include <cstdint>
#include <vector>

class CGcNetPowerData : public CZoUnfixMatFunc {
    DECLARE_SERIAL(CGcNetPowerData)
public:
    CGcNetPowerData();
    /// Rows and columns are both `table`; element type 3.
    CGcNetPowerData(const QString& name, const CZoSubsystemTable& table, int bandCount, CMElement* parent = nullptr);

    /// Position in the result's subsystem table of each row/column.
    const std::vector<int32_t>& GetIndexMap() const { return m_indexMap; }
    void SetIndexMap(std::vector<int32_t> map) { m_indexMap = std::move(map); }
    /// The result-table index of row/column i, -1 outside the map.
    int GetResultIndex(int i) const
    {
        return i >= 0 && size_t(i) < m_indexMap.size() ? m_indexMap[size_t(i)] : -1;
    }

    /// True while every value is known to be 0 (a new matrix, or the solver wrote no flow), so
    /// that a solve need not clear a large matrix again. Only the solver writes the values; it
    /// resets this when it writes a flow, and loading resets it.
    bool IsKnownZero() const { return m_knownZero; }
    void SetKnownZero(bool zero) { m_knownZero = zero; }

    void Serialize(CArchive& ar) override;

private:
    std::vector<int32_t> m_indexMap;
    bool m_knownZero = true;
};
