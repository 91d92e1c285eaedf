/*
 * Extends a function of values over points with the name of its subsystem, which takes part in
 * copying, comparison and storage.
 */
#include "element/CZoPowerFunc.h"

IMPLEMENT_SERIAL(CZoPowerFunc, CZoFunc)

namespace {
constexpr uint16_t kSchema = 1;
}

CZoPowerFunc::CZoPowerFunc(const QString& name, const QString& subsystem, int pointCount, CMElement* parent,
                       int typeId)
    : CZoFunc(name, pointCount, parent, typeId), m_subsystem(subsystem)
{
}

CZoPowerFunc& CZoPowerFunc::operator=(const CZoPowerFunc& other)
{
    CZoFunc::operator=(other);
    m_subsystem = other.m_subsystem;
    return *this;
}

bool CZoPowerFunc::operator==(const CZoPowerFunc& other) const
{
    return m_subsystem == other.m_subsystem && HasSameData(other);
}

void CZoPowerFunc::Serialize(CArchive& ar)
{
    // The base part precedes the schema and the name in both directions; changing this order on
    // one side would make stored data unreadable.
    CZoFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_subsystem;
        return;
    }
    ar.ReadSchema(kSchema, "CZoPowerFunc");
    ar >> m_subsystem;
}
