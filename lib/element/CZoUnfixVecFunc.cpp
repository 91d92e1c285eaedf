/*
 * Lets a vector function gain and lose single subsystems and sums its values over them at a point.
 * A subsystem's position in the name table is also its column in each point's row, so every change
 * remaps the columns and edits the table together.
 */
#include "element/CZoUnfixVecFunc.h"

#include <numeric>

IMPLEMENT_SERIAL(CZoUnfixVecFunc, CZoVecFunc)

namespace {
constexpr uint16_t kUnfixVecFuncSchema = 1;
}

CZoUnfixVecFunc::CZoUnfixVecFunc(const QString& name, const CZoSubsystemTable& table, int pointCount,
                                 CMElement* parent, int typeId)
    : CZoVecFunc(name, table, pointCount, parent, typeId)
{
}

int CZoUnfixVecFunc::AddSubsystem(const QString& name)
{
    const int found = m_table.GetIndex(name);
    if (found >= 0)
        return found;
    // The map lists, for each new column, the old column it comes from, and -1 where there is
    // none. A stride of 3 gives {0, 1, 2, -1}.
    std::vector<int> map(size_t(m_stride) + 1);
    std::iota(map.begin(), map.end() - 1, 0);
    map.back() = -1;
    RemapColumns(m_stride + 1, map);
    return m_table.Add(name);
}

bool CZoUnfixVecFunc::DeleteSubsystem(int i)
{
    if (i < 0 || i >= m_table.GetCount())
        return false;
    // Leaving out `i` closes the gap: deleting 1 from three columns gives {0, 2}.
    std::vector<int> map;
    for (int k = 0; k < m_stride; ++k)
        if (k != i)
            map.push_back(k);
    RemapColumns(m_stride - 1, map);
    m_table.Delete(i);
    return true;
}

double CZoUnfixVecFunc::GetTotal(int point) const
{
    if (point < 0 || point >= GetDataCount())
        return 0.0;
    const double* row = GetPointData(point);
    return std::accumulate(row, row + m_stride, 0.0);
}

bool CZoUnfixVecFunc::GetTotal(double* out, int count) const
{
    // Refused before anything is written, so `out` is untouched on false. A `count` below the
    // number of points fills just the first ones.
    if (!out || count < 0 || count > GetDataCount())
        return false;
    for (int p = 0; p < count; ++p)
        out[p] = GetTotal(p);
    return true;
}

CZoUnfixVecFunc& CZoUnfixVecFunc::operator=(const CZoUnfixVecFunc& other)
{
    CZoVecFunc::operator=(other);
    return *this;
}

void CZoUnfixVecFunc::Serialize(CArchive& ar)
{
    CZoVecFunc::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteSchema(kUnfixVecFuncSchema);
    else
        ar.ReadSchema(kUnfixVecFuncSchema, "CZoUnfixVecFunc");
}
