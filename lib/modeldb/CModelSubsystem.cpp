/*
 * Links a subsystem to its surroundings and stores its kind and centre. The model is found by
 * climbing the parents at each call, and the faces come from the owning set, so a detached
 * subsystem gets null and an empty list.
 */
#include "modeldb/CModelSubsystem.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelSubsystemSet.h"

IMPLEMENT_SERIAL(CModelSubsystem, CMElement)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelSubsystem::CModelSubsystem(const QString& name, CMElement* parent, int typeId)
    : CMElement(name, parent, typeId)
{
}

CModelData* CModelSubsystem::GetModel() const
{
    for (CMElement* e = GetParent(); e; e = e->GetParent())
        if (auto* model = DynamicDowncast<CModelData>(e))
            return model;
    return nullptr;
}

std::vector<CModelFace*> CModelSubsystem::GetFaces() const
{
    // Only the direct parent counts here, unlike the climb in GetModel.
    const auto* set = DynamicDowncast<CModelSubsystemSet>(GetParent());
    return set ? set->GetFacesOf(GetName()) : std::vector<CModelFace*>{};
}

void CModelSubsystem::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(m_kind) << m_center[0] << m_center[1] << m_center[2];
        return;
    }
    ar.ReadSchema(kSchema, "CModelSubsystem");
    int32_t kind = 0;
    double c[3];
    ar >> kind >> c[0] >> c[1] >> c[2];
    m_kind = kind;
    // The members change only after the whole record has been read into locals.
    std::copy(c, c + 3, m_center);
}

CClassAllowList CModelSubsystem::AllowedChildClasses() const
{
    return CClassAllowList{};
}
