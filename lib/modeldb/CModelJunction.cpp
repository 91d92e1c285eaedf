/*
 * Stores junctions and finds them in their set by name or position. Each class level writes its
 * own schema number and fields after those of its base, and reading follows the same order; point
 * and user-defined junctions add no fields, so the base record serves them. The joined subsystems
 * are held as names in a table, not as pointers or children.
 */
#include "modeldb/CModelJunction.h"

#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelJunction, CMElement)
IMPLEMENT_SERIAL(CModelPointJunction, CModelJunction)
IMPLEMENT_SERIAL(CModelLineJunction, CModelJunction)
IMPLEMENT_SERIAL(CModelAreaJunction, CModelJunction)
IMPLEMENT_SERIAL(CModelUserDefinedJunction, CModelJunction)
IMPLEMENT_SERIAL(CModelJunctionSet, CMElement)

namespace {
// Shared by the base, line and area records, so raising it changes the number written in all
// three.
constexpr uint16_t kSchema = 1;
}

CModelJunction::CModelJunction(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::Junction)
{
}

void CModelJunction::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        m_subsystems.Serialize(ar);
        return;
    }
    ar.ReadSchema(kSchema, "CModelJunction");
    // The table takes the direction from the archive, so both branches make the same call; it must
    // stay right after the schema number.
    m_subsystems.Serialize(ar);
}

CClassAllowList CModelJunction::AllowedChildClasses() const
{
    return CClassAllowList{};
}

void CModelLineJunction::Serialize(CArchive& ar)
{
    CModelJunction::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_length;
        return;
    }
    ar.ReadSchema(kSchema, "CModelLineJunction");
    ar >> m_length;
}

void CModelAreaJunction::Serialize(CArchive& ar)
{
    CModelJunction::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_area;
        return;
    }
    ar.ReadSchema(kSchema, "CModelAreaJunction");
    ar >> m_area;
}

CModelJunctionSet::CModelJunctionSet(CMElement* parent)
    : CMElement(QStringLiteral("Junctions"), parent, ModelType::JunctionSet)
{
}

CModelJunction* CModelJunctionSet::GetJunction(int i) const
{
    return DynamicDowncast<CModelJunction>(GetChild(i));
}

CModelJunction* CModelJunctionSet::GetJunction(const QString& name) const
{
    return DynamicDowncast<CModelJunction>(FindOneChild(name));
}

CModelJunction* CModelJunctionSet::AddJunction(CModelJunction* junction)
{
    // The cast is unchecked and relies on AddChild handing back the junction passed in.
    return static_cast<CModelJunction*>(AddChild(junction));
}

CClassAllowList CModelJunctionSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelJunction)};
}
