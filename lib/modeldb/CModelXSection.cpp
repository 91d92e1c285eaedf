/*
 * Keeps the plate cross-sections of a model in the element tree and works out their thickness and
 * mass per area. A uniform plate holds its thickness and material name itself, while a composite
 * plate keeps them in child layers and sums over those. Materials are held by name only and looked
 * up in the CModelData passed to each density call, so the result follows the materials that model
 * holds at that moment. Each Serialize runs its base class first, then handles its own schema
 * number and fields, and loading must read them in the order they were stored.
 */
#include "modeldb/CModelXSection.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelXSection, CMElement)
IMPLEMENT_SERIAL(CModelUniformPlateXSection, CModelXSection)
IMPLEMENT_SERIAL(CModelLayer, CMElement)
IMPLEMENT_SERIAL(CModelCompositPlateXSection, CModelXSection)
IMPLEMENT_SERIAL(CModelXSectionSet, CMElement)

namespace {
// Shared by the classes in this file, and written once per class level: a uniform plate stores it
// for its base part and again for its own. Raising it changes what all of them write.
constexpr uint16_t kSchema = 1;

// Returns -1 for a missing material, which keeps it apart from a material whose density is 0.
double DensityOf(const CModelData& model, const QString& material)
{
    const CModelMaterial* m = model.GetMaterial(material);
    return m ? m->GetDensity() : -1.0;
}
} // namespace

CModelXSection::CModelXSection(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::XSection)
{
}

void CModelXSection::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // The ints are stored as int32_t so that their width in the archive is fixed; loading goes
        // through locals of the same width.
        ar << int32_t(m_setting1) << m_setting2 << int32_t(m_setting3);
        return;
    }
    ar.ReadSchema(kSchema, "CModelXSection");
    int32_t s1 = 0, s3 = 0;
    ar >> s1 >> m_setting2 >> s3;
    m_setting1 = s1;
    m_setting3 = s3;
}

CClassAllowList CModelXSection::AllowedChildClasses() const
{
    return CClassAllowList{};
}

double CModelUniformPlateXSection::GetSurfaceDensity(const CModelData& model) const
{
    const double rho = DensityOf(model, m_material);
    // For example, 7800 kg/m^3 at 0.002 m gives 15.6 kg/m^2. The -1 of a missing material fails
    // the test and gives 0.
    return rho > 0.0 ? rho * m_thickness : 0.0;
}

void CModelUniformPlateXSection::Serialize(CArchive& ar)
{
    CModelXSection::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_thickness << m_material;
        return;
    }
    ar.ReadSchema(kSchema, "CModelUniformPlateXSection");
    ar >> m_thickness >> m_material;
}

CModelLayer::CModelLayer(int layerCode, CMElement* parent)
    : CMElement(QString(), parent, ModelType::Layer), m_code(layerCode)
{
}

void CModelLayer::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Material comes before thickness here, the reverse of the uniform plate's order.
        ar << int32_t(m_code) << m_material << m_thickness << m_second;
        return;
    }
    ar.ReadSchema(kSchema, "CModelLayer");
    int32_t code = 0;
    ar >> code >> m_material >> m_thickness >> m_second;
    m_code = code;
}

CClassAllowList CModelLayer::AllowedChildClasses() const
{
    return CClassAllowList{};
}

double CModelCompositPlateXSection::GetThickness() const
{
    double t = 0.0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (const CModelLayer* l = GetLayer(i))
            t += l->GetThickness();
    return t;
}

double CModelCompositPlateXSection::GetSurfaceDensity(const CModelData& model) const
{
    double m = 0.0;
    for (int i = 0; i < GetLayerCount(); ++i) {
        const CModelLayer* l = GetLayer(i);
        if (!l)
            continue;
        const double rho = DensityOf(model, l->GetMaterial());
        // Only a missing material ends the sum; a density of 0 just adds nothing. Layers of 7800
        // kg/m^3 at 0.001 m and 1000 kg/m^3 at 0.002 m give 7.8 + 2.0 = 9.8, but with the second
        // material missing the answer is 0, not 7.8.
        if (rho < 0.0)
            return 0.0; // a missing material makes the whole stack unknown
        m += rho * l->GetThickness();
    }
    return m;
}

CModelLayer* CModelCompositPlateXSection::GetLayer(int i) const
{
    // The range is checked before the child is fetched, and a child of another class gives null,
    // so loops up to GetLayerCount still have to test the result.
    return i >= 0 && i < GetChildCount() ? DynamicDowncast<CModelLayer>(GetChild(i)) : nullptr;
}

CModelLayer* CModelCompositPlateXSection::AddLayer(CModelLayer* layer)
{
    return static_cast<CModelLayer*>(AddChild(layer));
}

CClassAllowList CModelCompositPlateXSection::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelLayer)};
}

CModelXSectionSet::CModelXSectionSet(CMElement* parent)
    : CMElement(QStringLiteral("Cross-sections"), parent, ModelType::XSectionSet)
{
}

CModelXSection* CModelXSectionSet::GetXSection(const QString& name) const
{
    // A child of that name that is not a cross-section gives null.
    return DynamicDowncast<CModelXSection>(FindOneChild(name));
}

CModelXSection* CModelXSectionSet::AddXSection(CModelXSection* xsection)
{
    return static_cast<CModelXSection*>(AddChild(xsection));
}

CClassAllowList CModelXSectionSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelXSection)};
}
