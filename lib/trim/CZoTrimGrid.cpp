/*
 * Keeps panel points in the order they were added, addressed by index, and stores them together
 * with the area per point. An index outside the list is refused and leaves the list unchanged.
 */
#include "trim/CZoTrimGrid.h"

#include "archive/CArchive.h"

#include <cmath>

IMPLEMENT_SERIAL(CZoTrimGrid, CObject)

namespace {
constexpr uint16_t kGridSchema = 1;
}

int CZoTrimGrid::AddPoint(const tagGPOINT& p)
{
    m_points.push_back(p);
    return GetCount() - 1;
}

bool CZoTrimGrid::GetPoint(int i, tagGPOINT& p) const
{
    if (i < 0 || i >= GetCount()) {
        p = tagGPOINT();
        return false;
    }
    p = m_points[size_t(i)];
    return true;
}

bool CZoTrimGrid::SetPoint(int i, const tagGPOINT& p)
{
    if (i < 0 || i >= GetCount())
        return false;
    m_points[size_t(i)] = p;
    return true;
}

void CZoTrimGrid::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kGridSchema);
        ar << m_dUnitArea;
        ar.WriteCount(m_points.size());
        for (const tagGPOINT& p : m_points)
            ar << p.x << p.y << p.z;
        return;
    }
    ar.ReadSchema(kGridSchema, "CZoTrimGrid");
    ar >> m_dUnitArea;
    if (!std::isfinite(m_dUnitArea))
        ar.Fail(QStringLiteral("scan grid: unit area is not a number"));
    // The size is that of one stored point, three doubles, and must follow any change to the
    // fields written above.
    const uint64_t n = ar.ReadCount(3 * sizeof(double));
    // Read into a local list first, so m_points is replaced only after the last point.
    std::vector<tagGPOINT> points(static_cast<size_t>(n));
    for (tagGPOINT& p : points)
        ar >> p.x >> p.y >> p.z;
    m_points = std::move(points);
}
