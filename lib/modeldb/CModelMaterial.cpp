/*
 * Stores the material classes and keeps them in a set that finds them by name. Serialize runs up
 * the class chain first: a foam record holds the element part, then density, the porous parameters
 * and last the elastic frame, each level after the first with its own schema number. Reading must
 * take the levels and their fields in the same order, because the values carry no tags. A fibre
 * adds no fields and uses the porous record as it is.
 */
#include "modeldb/CModelMaterial.h"

#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelMaterial, CMElement)
IMPLEMENT_SERIAL(CModelFluid, CModelMaterial)
IMPLEMENT_SERIAL(CModelIsotropicSolid, CModelMaterial)
IMPLEMENT_SERIAL(CModelPorousMaterial, CModelMaterial)
IMPLEMENT_SERIAL(CModelFoam, CModelPorousMaterial)
IMPLEMENT_SERIAL(CModelFiber, CModelPorousMaterial)
IMPLEMENT_SERIAL(CModelMaterialSet, CMElement)

namespace {
// One number for all the material records here, so a new field in one class raises it for the
// others too.
constexpr uint16_t kSchema = 1;
}

CModelMaterial::CModelMaterial(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::Material)
{
}

void CModelMaterial::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_density;
        return;
    }
    ar.ReadSchema(kSchema, "CModelMaterial");
    ar >> m_density;
}

CClassAllowList CModelMaterial::AllowedChildClasses() const
{
    return CClassAllowList{};
}

void CModelFluid::Serialize(CArchive& ar)
{
    CModelMaterial::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_speed;
        return;
    }
    ar.ReadSchema(kSchema, "CModelFluid");
    ar >> m_speed;
}

// Derived on each call, so it follows later changes of either modulus. E = 210e9 and G = 80e9 give
// 210 / 160 - 1 = 0.3125. The test also turns a negative or NaN shear modulus into 0.
double CModelIsotropicSolid::GetPoissonRatio() const
{
    return m_G > 0.0 ? m_E / (2.0 * m_G) - 1.0 : 0.0;
}

void CModelIsotropicSolid::Serialize(CArchive& ar)
{
    CModelMaterial::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_E << m_G << m_eta << m_etaMass;
        return;
    }
    ar.ReadSchema(kSchema, "CModelIsotropicSolid");
    ar >> m_E >> m_G >> m_eta >> m_etaMass;
}

void CModelPorousMaterial::Serialize(CArchive& ar)
{
    CModelMaterial::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_sigma << m_porosity << m_tortuosity << m_tcl << m_vcl << m_eta;
        return;
    }
    ar.ReadSchema(kSchema, "CModelPorousMaterial");
    ar >> m_sigma >> m_porosity >> m_tortuosity >> m_tcl >> m_vcl >> m_eta;
}

void CModelFoam::Serialize(CArchive& ar)
{
    CModelPorousMaterial::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Poisson's ratio is stored as it was set, not derived from E and G as for the isotropic
        // solid, so changing one of the three leaves the other two alone.
        ar << m_E << m_G << m_nu;
        return;
    }
    ar.ReadSchema(kSchema, "CModelFoam");
    ar >> m_E >> m_G >> m_nu;
}

CModelMaterialSet::CModelMaterialSet(CMElement* parent)
    : CMElement(QStringLiteral("Materials"), parent, ModelType::MaterialSet)
{
}

CModelMaterial* CModelMaterialSet::GetMaterial(const QString& name) const
{
    return DynamicDowncast<CModelMaterial>(FindOneChild(name));
}

CModelMaterial* CModelMaterialSet::AddMaterial(CModelMaterial* material)
{
    return static_cast<CModelMaterial*>(AddChild(material));
}

CModelIsotropicSolid* CModelMaterialSet::AddIsotropicSolid(const QString& name, double density, double E, double G,
                                                           double lossFactor, double lossFactorMass)
{
    // Created without a parent; AddChild below hands it to the set, so the returned pointer is for
    // use and not for the caller to delete.
    auto* m = new CModelIsotropicSolid(name);
    m->SetDensity(density);
    m->SetYoungsModulus(E);
    m->SetShearModulus(G);
    m->SetLossFactor(lossFactor);
    m->SetLossFactorMass(lossFactorMass);
    AddChild(m);
    return m;
}

CClassAllowList CModelMaterialSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelMaterial)};
}
