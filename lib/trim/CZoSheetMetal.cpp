/*
 * Compares and serializes a part record; its string lists pass through the archive as vectors, and
 * reading has to follow the writing order exactly.
 */
#include "trim/CZoSheetMetal.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CZoSheetMetal, CObject)

namespace {
constexpr uint16_t kSheetMetalSchema = 1;

void WriteList(CArchive& ar, const QStringList& l)
{
    ar.WriteStrings(std::vector<QString>(l.begin(), l.end()));
}

QStringList ReadList(CArchive& ar)
{
    std::vector<QString> v;
    ar.ReadStrings(v);
    return QStringList(v.begin(), v.end());
}
} // namespace

bool CZoSheetMetal::operator==(const CZoSheetMetal& o) const
{
    // Lists compare by order as well as content, so the same plates in another sequence make two
    // parts unequal.
    return m_nPartNo == o.m_nPartNo && m_name == o.m_name && m_cavity == o.m_cavity && m_plates == o.m_plates &&
           m_surfaceCavities == o.m_surfaceCavities && m_cavities == o.m_cavities;
}

void CZoSheetMetal::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSheetMetalSchema);
        ar << int32_t(m_nPartNo) << m_name << m_cavity;
        WriteList(ar, m_plates);
        WriteList(ar, m_surfaceCavities);
        WriteList(ar, m_cavities);
        return;
    }
    ar.ReadSchema(kSheetMetalSchema, "CZoSheetMetal");
    // The number is stored as 32 bits whatever the width of int, so it is read through an int32_t.
    int32_t no = 0;
    ar >> no >> m_name >> m_cavity;
    m_nPartNo = no;
    m_plates = ReadList(ar);
    m_surfaceCavities = ReadList(ar);
    m_cavities = ReadList(ar);
}
