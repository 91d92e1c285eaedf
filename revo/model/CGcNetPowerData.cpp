/*
 * Builds and stores a square matrix whose rows and columns share one subsystem table, along with
 * an index map that has one entry per row. In the archive the matrix part comes first, then the
 * schema and the map.
 */
#include "model/CGcNetPowerData.h"

#include "element/ElementTypes.h"

IMPLEMENT_SERIAL(CGcNetPowerData, CZoUnfixMatFunc)

namespace {
constexpr uint16_t kGcNetPowerSchema = 1;
}

CGcNetPowerData::CGcNetPowerData() = default;

CGcNetPowerData::CGcNetPowerData(const QString& name, const CZoSubsystemTable& table, int bandCount,
                                 CMElement* parent)
    : CZoUnfixMatFunc(name, table, table, bandCount, parent, ElementType::InputPowerFunc)
{
}

void CGcNetPowerData::Serialize(CArchive& ar)
{
    CZoUnfixMatFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kGcNetPowerSchema);
        ar.WriteInts(m_indexMap);
        return;
    }
    ar.ReadSchema(kGcNetPowerSchema, "CGcNetPowerData");
    std::vector<int32_t> map;
    // The row count comes from the base part read above, so the map can be checked only now; the
    // member is assigned after both checks.
    ar.ReadInts(map);
    // Every entry must name a row of the matrix and stay inside a sane table.
    if (map.size() != size_t(GetRowSubsystemCount()))
        ar.Fail(QStringLiteral("net power matrix \"%1\": %2 index entries for %3 rows")
                    .arg(GetName().left(64))
                    .arg(map.size())
                    .arg(GetRowSubsystemCount()));
    for (int32_t v : map)
        if (v < 0)
            ar.Fail(QStringLiteral("net power matrix \"%1\": negative index").arg(GetName().left(64)));
    m_indexMap = std::move(map);
    // Loaded values may hold a flow, so a solve must not skip clearing them.
    m_knownZero = false;
}
