// The scan grid of a shell: measurement points on the panel, each standing for a unit area.
#pragma once

#include "archive/CObject.h"

#include <vector>

class CArchive;

/// A grid point in model coordinates (m).
struct tagGPOINT {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const tagGPOINT& o) const { return x == o.x && y == o.y && z == o.z; }
};

class CZoTrimGrid : public CObject {
    DECLARE_SERIAL(CZoTrimGrid)
public:
    bool operator==(const CZoTrimGrid& o) const { return m_points == o.m_points && m_dUnitArea == o.m_dUnitArea; }
    void DeleteAll() { m_points.clear(); }
    /// The area each point stands for (m^2).
    double GetUnitArea() const { return m_dUnitArea; }
    void SetUnitArea(double area) { m_dUnitArea = area; }
    int AddPoint(const tagGPOINT& p);
    int GetCount() const { return int(m_points.size()); }
    /// False (and a zero point) outside the grid.
    bool GetPoint(int i, tagGPOINT& p) const;
    bool SetPoint(int i, const tagGPOINT& p);

    void Serialize(CArchive& ar) override;

private:
    std::vector<tagGPOINT> m_points;
    double m_dUnitArea = 0.0;
};
