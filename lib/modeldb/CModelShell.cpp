/*
 * Works out a panel's mass and normal, finds its first face and stores its data. The cross-section
 * is only a name, looked up through the owning model at each call, so a shell outside a model has
 * surface density 0.
 */
#include "modeldb/CModelShell.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"

#include <cmath>

IMPLEMENT_SERIAL(CModelShell, CModelSubsystem)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelShell::CModelShell(const QString& name, CMElement* parent)
    : CModelSubsystem(name, parent, ModelType::Shell)
{
    m_kind = ModelSubsystemKind::FlatPlate;
}

double CModelShell::GetSurfaceDensity() const
{
    const CModelData* model = GetModel();
    if (!model || m_xsection.isEmpty())
        return 0.0;
    const CModelXSection* xs = model->GetXSection(m_xsection);
    return xs ? xs->GetSurfaceDensity(*model) : 0.0;
}

double CModelShell::GetMass() const
{
    // The flag decides, not the value, so a mass fixed at 0 stays 0. Otherwise 2 m^2 at 7.8 kg/m^2
    // gives 15.6 kg, following later changes of area or cross-section.
    if (m_massSet)
        return m_mass;
    return m_area * GetSurfaceDensity();
}

void CModelShell::SetNormal(double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    // Written as a negated test so that a NaN length is caught too; components so large that their
    // squares overflow also end as zero. A valid (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (!(len > 0.0) || !std::isfinite(len)) {
        m_normal[0] = m_normal[1] = m_normal[2] = 0.0;
        return;
    }
    // A unit vector is kept as given, so that writing and reading it again changes no digit.
    const double scale = std::fabs(len - 1.0) < 1e-12 ? 1.0 : len;
    m_normal[0] = x / scale;
    m_normal[1] = y / scale;
    m_normal[2] = z / scale;
}

CModelFace* CModelShell::GetFirstFace() const
{
    // GetFaces also returns faces that name this subsystem only as a side's cavity, so the shell
    // name is tested again.
    for (CModelFace* face : GetFaces())
        if (face->GetShell() == GetName())
            return face;
    return nullptr;
}

void CModelShell::Serialize(CArchive& ar)
{
    CModelSubsystem::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // The flag is stored with the mass, so a computed mass does not become a fixed one on
        // reading.
        ar << m_area << m_perimeter << m_xsection << m_mass << m_massSet << int32_t(m_waveTypes)
           << m_normal[0] << m_normal[1] << m_normal[2];
        return;
    }
    ar.ReadSchema(kSchema, "CModelShell");
    int32_t waves = 0;
    ar >> m_area >> m_perimeter >> m_xsection >> m_mass >> m_massSet >> waves >> m_normal[0] >> m_normal[1]
        >> m_normal[2];
    m_waveTypes = waves;
}
