/*
 * Adds one cavity name to a vector function and takes it along when the function is copied,
 * compared, archived or written as a text header.
 */
#include "element/CZoCavityFunc.h"

IMPLEMENT_SERIAL(CZoCavityFunc, CZoVecFunc)

namespace {
constexpr uint16_t kCavityFuncSchema = 1;
}

CZoCavityFunc::CZoCavityFunc(const QString& name, const QString& cavity, const CZoSubsystemTable& faces,
                             int pointCount, CMElement* parent, int typeId)
    : CZoVecFunc(name, faces, pointCount, parent, typeId), m_cavity(cavity)
{
}

CZoCavityFunc& CZoCavityFunc::operator=(const CZoCavityFunc& other)
{
    CZoVecFunc::operator=(other);
    m_cavity = other.m_cavity;
    return *this;
}

bool CZoCavityFunc::operator==(const CZoCavityFunc& other) const
{
    return m_cavity == other.m_cavity && CZoVecFunc::operator==(other);
}

QStringList CZoCavityFunc::ExtraHeaderFields() const
{
    return QStringList{m_cavity};
}

bool CZoCavityFunc::AcceptExtraHeaderFields(const QStringList& fields)
{
    // Without a field the old name stays; fields after the first are ignored.
    if (fields.size() < 1)
        return false;
    m_cavity = fields[0];
    return true;
}

void CZoCavityFunc::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, then the schema and the name, so the two
    // branches must change together.
    CZoVecFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kCavityFuncSchema);
        ar << m_cavity;
        return;
    }
    ar.ReadSchema(kCavityFuncSchema, "CZoCavityFunc");
    ar >> m_cavity;
}
