/*
 * Computes a leak's open area from its shape, and stores leaks and the set that looks them up by
 * name. The panel and the cavities are kept as names, and nothing here checks that they exist.
 */
#include "modeldb/CModelLeak.h"

#include "modeldb/ModelTypes.h"

#include <numbers>

IMPLEMENT_SERIAL(CModelLeak, CMElement)
IMPLEMENT_SERIAL(CModelLeakSet, CMElement)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelLeak::CModelLeak(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::Leak)
{
}

// Uses only the dimensions of the kind's shape; the depth does not enter. A slit 0.002 m wide and
// 0.5 m long gives 0.001 m^2, a circular hole of radius 0.01 m about 0.000314 m^2.
double CModelLeak::GetOpenArea() const
{
    switch (m_kind) {
    case ModelLeakKind::Slit:
    case ModelLeakKind::Rectangular:
        return m_width * m_length;
    case ModelLeakKind::Circular:
        return std::numbers::pi * m_radius * m_radius;
    default:
        return 0.0;
    }
}

void CModelLeak::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Every dimension is written whatever the kind, so the record has a single layout; the
        // reading branch must keep this order.
        ar << int32_t(m_kind) << m_shell << m_cavity1 << m_cavity2 << m_depth << m_width << m_length << m_radius;
        return;
    }
    ar.ReadSchema(kSchema, "CModelLeak");
    int32_t kind = 0;
    ar >> kind >> m_shell >> m_cavity1 >> m_cavity2 >> m_depth >> m_width >> m_length >> m_radius;
    m_kind = kind;
}

CClassAllowList CModelLeak::AllowedChildClasses() const
{
    return CClassAllowList{};
}

CModelLeakSet::CModelLeakSet(CMElement* parent)
    : CMElement(QStringLiteral("Leaks"), parent, ModelType::LeakSet)
{
}

CModelLeak* CModelLeakSet::GetLeak(const QString& name) const
{
    return DynamicDowncast<CModelLeak>(FindOneChild(name));
}

CModelLeak* CModelLeakSet::AddLeak(CModelLeak* leak)
{
    return static_cast<CModelLeak*>(AddChild(leak));
}

CClassAllowList CModelLeakSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelLeak)};
}
