/*
 * Carries the two cavity names of a pair through copying, comparison, text headers and archives,
 * and leaves the values to the vector function it derives from. A change to an existing object's
 * names goes through SetCavities.
 */
#include "element/CZoCavity2Func.h"

IMPLEMENT_SERIAL(CZoCavity2Func, CZoUnfixVecFunc)

namespace {
constexpr uint16_t kCavity2FuncSchema = 1;
}

CZoCavity2Func::CZoCavity2Func(const QString& name, const QString& cavity1, const QString& cavity2,
                               const CZoSubsystemTable& table, int pointCount, CMElement* parent, int typeId)
    : CZoUnfixVecFunc(name, table, pointCount, parent, typeId), m_cavity{cavity1, cavity2}
{
}

void CZoCavity2Func::SetCavities(const QString& cavity1, const QString& cavity2)
{
    m_cavity[0] = cavity1;
    m_cavity[1] = cavity2;
}

CZoCavity2Func& CZoCavity2Func::operator=(const CZoCavity2Func& other)
{
    CZoUnfixVecFunc::operator=(other);
    SetCavities(other.m_cavity[0], other.m_cavity[1]);
    return *this;
}

// The order of the names counts: (A, B) and (B, A) are unequal. The rest is compared by
// CZoVecFunc.
bool CZoCavity2Func::operator==(const CZoCavity2Func& other) const
{
    return m_cavity[0] == other.m_cavity[0] && m_cavity[1] == other.m_cavity[1] && CZoVecFunc::operator==(other);
}

QStringList CZoCavity2Func::ExtraHeaderFields() const
{
    return QStringList{m_cavity[0], m_cavity[1]};
}

bool CZoCavity2Func::AcceptExtraHeaderFields(const QStringList& fields)
{
    // With fewer than two fields the object keeps its cavities; fields after the second are
    // ignored.
    if (fields.size() < 2)
        return false;
    SetCavities(fields[0], fields[1]);
    return true;
}

void CZoCavity2Func::Serialize(CArchive& ar)
{
    CZoUnfixVecFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kCavity2FuncSchema);
        ar << m_cavity[0] << m_cavity[1];
        return;
    }
    // The reads mirror the storing order: base part, schema, then the two names.
    ar.ReadSchema(kCavity2FuncSchema, "CZoCavity2Func");
    QString c1;
    QString c2;
    ar >> c1 >> c2;
    SetCavities(c1, c2);
}
