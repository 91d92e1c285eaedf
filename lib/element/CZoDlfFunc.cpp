#include "element/CZoDlfFunc.h"

IMPLEMENT_SERIAL(CZoDlfFunc, CZoFunc)

namespace {
constexpr uint16_t kSchema = 1;
}

CZoDlfFunc::CZoDlfFunc(const QString& name, const QString& subsystem, int pointCount, CMElement* parent,
                       int typeId)
    : CZoFunc(name, pointCount, parent, typeId), m_subsystem(subsystem)
{
}

CZoDlfFunc& CZoDlfFunc::operator=(const CZoDlfFunc& other)
{
    CZoFunc::operator=(other);
    m_subsystem = other.m_subsystem;
    return *this;
}

bool CZoDlfFunc::operator==(const CZoDlfFunc& other) const
{
    return m_subsystem == other.m_subsystem && HasSameData(other);
}

void CZoDlfFunc::Serialize(CArchive& ar)
{
    CZoFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_subsystem;
        return;
    }
    ar.ReadSchema(kSchema, "CZoDlfFunc");
    ar >> m_subsystem;
}
