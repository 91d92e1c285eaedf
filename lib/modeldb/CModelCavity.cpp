/*
 * Marks a subsystem as a cavity by type and kind, and archives its volume, surface area and fluid
 * name after the base class's data.
 */
#include "modeldb/CModelCavity.h"

#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelCavity, CModelSubsystem)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelCavity::CModelCavity(const QString& name, CMElement* parent)
    : CModelSubsystem(name, parent, ModelType::Cavity)
{
    m_kind = ModelSubsystemKind::Cavity;
}

void CModelCavity::Serialize(CArchive& ar)
{
    CModelSubsystem::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_volume << m_surfaceArea << m_fluid;
        return;
    }
    // Fields are read in exactly the order they were stored.
    ar.ReadSchema(kSchema, "CModelCavity");
    ar >> m_volume >> m_surfaceArea >> m_fluid;
}
