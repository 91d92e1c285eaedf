/*
 * Keeps a face's number, area, shell, cavities and treatments in an archive, and answers its area
 * from the covering shell when none is stored.
 */
#include "modeldb/CModelFace.h"

#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelFace, CMElement)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelFace::CModelFace(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::Face)
{
}

double CModelFace::GetArea() const
{
    // An opening has no shell to ask, so its stored area is returned even at 0; a shell that can't
    // be found gives 0 as well.
    if (m_area > 0.0 || m_shell.isEmpty())
        return m_area;
    const auto* set = DynamicDowncast<CModelSubsystemSet>(GetParent());
    const CModelShell* shell = set ? set->GetShell(m_shell) : nullptr;
    return shell ? shell->GetArea() : 0.0;
}

void CModelFace::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // The order must match the reading below, since the archive is a plain sequence of values.
        ar << int32_t(m_number) << m_area << m_shell << m_cavityPos << m_cavityNeg << m_trimPos << m_trimNeg
           << m_coveragePos << m_coverageNeg;
        return;
    }
    ar.ReadSchema(kSchema, "CModelFace");
    int32_t number = 0;
    ar >> number >> m_area >> m_shell >> m_cavityPos >> m_cavityNeg >> m_trimPos >> m_trimNeg >> m_coveragePos
        >> m_coverageNeg;
    m_number = number;
}

CClassAllowList CModelFace::AllowedChildClasses() const
{
    return CClassAllowList{};
}
