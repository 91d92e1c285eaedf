// A grid over 3D points, so that "which points lie within a distance of this one" costs the
// points near it and not all points. The cell size is taken from the first search; searches much
// wider than a cell tell the caller to walk all points instead.
#pragma once

#include "zo3dgl/ZoTypes.h"

#include "opvex/csTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CZo3DPointIndex {
public:
    void Insert(DWORD id, const csVec3f& p);
    void Remove(DWORD id, const csVec3f& p);
    void Clear();
    int GetCount() const { return m_count; }

    /// Gathers the ids of points that may lie within `tolerance` of `p` (each id once; more
    /// than that may come back, never fewer). False when the search is too wide for the grid:
    /// the caller must look at every point.
    bool Candidates(const csVec3f& p, double tolerance, std::vector<DWORD>& out);

private:
    using Key = uint64_t;
    Key KeyOf(int64_t x, int64_t y, int64_t z) const;
    int64_t Cell(float v) const;
    void Rebuild(double cell);

    double m_cell = 0.0; // 0 until the first search
    std::unordered_map<Key, std::vector<DWORD>> m_cells;
    // Points known before the grid had a cell size (and all points, to rebuild it).
    std::unordered_map<DWORD, csVec3f> m_points;
    int m_count = 0;
};
