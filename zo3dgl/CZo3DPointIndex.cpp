/*
 * Finds the points near a place by hashing them into cubic cells. Points are kept in one map by id
 * and, once a cell size is set, also in buckets of ids by cell. The first usable search sets that
 * size and sorts the points already known into cells; later inserts and removals then update both
 * maps.
 */
#include "zo3dgl/CZo3DPointIndex.h"

#include <algorithm>
#include <cmath>

namespace {
// A search may span at most this many cells per axis before walking all points is cheaper.
constexpr int64_t kMaxCellsPerAxis = 8;
} // namespace

CZo3DPointIndex::Key CZo3DPointIndex::KeyOf(int64_t x, int64_t y, int64_t z) const
{
    // Negative cell numbers wrap modulo 2^64. Two cells may get the same key, which only adds
    // candidates; one cell cannot get two keys, so no point is missed.
    return uint64_t(x) * 73856093u ^ uint64_t(y) * 19349663u ^ uint64_t(z) * 83492791u;
}

int64_t CZo3DPointIndex::Cell(float v) const
{
    const double c = std::floor(double(v) / m_cell);
    // Clamping comes before the cast, since converting a double beyond the int64_t range is
    // undefined. NaN and infinity go to cell 0.
    return std::isfinite(c) ? int64_t(std::clamp(c, -1e15, 1e15)) : int64_t(0);
}

void CZo3DPointIndex::Insert(DWORD id, const csVec3f& p)
{
    m_points[id] = p;
    m_count = int(m_points.size());
    if (m_cell > 0.0)
        m_cells[KeyOf(Cell(p[0]), Cell(p[1]), Cell(p[2]))].push_back(id);
}

// `p` must be the position the id was inserted with, because it picks the bucket to search.
void CZo3DPointIndex::Remove(DWORD id, const csVec3f& p)
{
    if (m_points.erase(id) == 0)
        return;
    m_count = int(m_points.size());
    if (m_cell <= 0.0)
        return;
    auto it = m_cells.find(KeyOf(Cell(p[0]), Cell(p[1]), Cell(p[2])));
    if (it == m_cells.end())
        return;
    auto& ids = it->second;
    auto pos = std::find(ids.begin(), ids.end(), id);
    if (pos != ids.end()) {
        *pos = ids.back();
        ids.pop_back();
    }
    if (ids.empty())
        m_cells.erase(it);
}

void CZo3DPointIndex::Clear()
{
    m_cells.clear();
    m_points.clear();
    m_count = 0;
}

void CZo3DPointIndex::Rebuild(double cell)
{
    m_cell = cell;
    m_cells.clear();
    for (const auto& [id, p] : m_points)
        m_cells[KeyOf(Cell(p[0]), Cell(p[1]), Cell(p[2]))].push_back(id);
}

bool CZo3DPointIndex::Candidates(const csVec3f& p, double tolerance, std::vector<DWORD>& out)
{
    out.clear();
    if (!std::isfinite(tolerance) || tolerance < 0.0)
        return false;
    // Cells twice the tolerance wide: a search then spans at most two cells per axis.
    if (m_cell <= 0.0)
        Rebuild(std::max(2.0 * tolerance, 1e-6));
    int64_t lo[3], hi[3];
    // With a cell of 0.002, a tolerance of 0.01 covers 0.02, or ten cells, so the search is
    // refused.
    for (int a = 0; a < 3; ++a) {
        const double l = std::floor((double(p[a]) - tolerance) / m_cell);
        const double h = std::floor((double(p[a]) + tolerance) / m_cell);
        if (!std::isfinite(l) || !std::isfinite(h) || h - l >= double(kMaxCellsPerAxis))
            return false;
        lo[a] = int64_t(std::clamp(l, -1e15, 1e15));
        hi[a] = int64_t(std::clamp(h, -1e15, 1e15));
    }
    for (int64_t x = lo[0]; x <= hi[0]; ++x)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                auto it = m_cells.find(KeyOf(x, y, z));
                if (it != m_cells.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
    // Hashed cells may share a bucket key: report each id once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}
