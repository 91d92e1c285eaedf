/*
 * Keeps the noise control treatments of a model in the element tree and moves them to and from an
 * archive. The layered and multiple kinds hold their content as children, trim layers or parts,
 * while the user-defined kind holds spectrum names and an area density in its own fields.
 * Materials, fluids, spectra, cavities and the treatments that parts refer to are stored as names,
 * and nothing here resolves them. Each Serialize runs its base class first, then its own schema
 * number and fields, so loading must keep exactly the storing order.
 */
#include "modeldb/CNoiseControlTreatment.h"

#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CNoiseControlTreatment, CMElement)
IMPLEMENT_SERIAL(CTrimLayer, CMElement)
IMPLEMENT_SERIAL(CLayeredNoiseControlTreatment, CNoiseControlTreatment)
IMPLEMENT_SERIAL(CUserDefinedNoiseControlTreatment, CNoiseControlTreatment)
IMPLEMENT_SERIAL(CTreatment, CMElement)
IMPLEMENT_SERIAL(CMultipleNoiseControlTreatment, CNoiseControlTreatment)
IMPLEMENT_SERIAL(CNoiseControlTreatmentSet, CMElement)

namespace {
// One number serves the classes of this file, and each level of a class writes its own copy, so a
// layered treatment stores it for the base part and again for its fluid.
constexpr uint16_t kSchema = 1;
}

CNoiseControlTreatment::CNoiseControlTreatment(const QString& name, CMElement* parent)
    : CMElement(name, parent, ModelType::Treatment)
{
}

void CNoiseControlTreatment::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Fixed-width int32_t values go into the archive; loading reads them into locals of that
        // width before setting the int members.
        ar << int32_t(m_setting1) << m_setting2 << int32_t(m_setting3);
        return;
    }
    ar.ReadSchema(kSchema, "CNoiseControlTreatment");
    int32_t s1 = 0, s3 = 0;
    ar >> s1 >> m_setting2 >> s3;
    m_setting1 = s1;
    m_setting3 = s3;
}

// The empty list stands for treatments without children. The layered and multiple kinds override
// it to name their child class, and the user-defined kind inherits it.
CClassAllowList CNoiseControlTreatment::AllowedChildClasses() const
{
    return CClassAllowList{};
}

CTrimLayer::CTrimLayer(int layerCode, CMElement* parent)
    : CMElement(QString(), parent, ModelType::TrimLayer), m_code(layerCode)
{
}

void CTrimLayer::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Thickness comes before material, unlike in CModelLayer, so the two layer formats can't
        // be read by each other's code.
        ar << int32_t(m_code) << m_thickness << m_material << m_fluid << m_eta;
        return;
    }
    ar.ReadSchema(kSchema, "CTrimLayer");
    int32_t code = 0;
    ar >> code >> m_thickness >> m_material >> m_fluid >> m_eta;
    m_code = code;
}

CClassAllowList CTrimLayer::AllowedChildClasses() const
{
    return CClassAllowList{};
}

CTrimLayer* CLayeredNoiseControlTreatment::GetLayer(int i) const
{
    // An index outside the children, or a child of another class, gives null; the index is tested
    // before the child is fetched.
    return i >= 0 && i < GetChildCount() ? DynamicDowncast<CTrimLayer>(GetChild(i)) : nullptr;
}

CTrimLayer* CLayeredNoiseControlTreatment::AddLayer(CTrimLayer* layer)
{
    // The cast is unchecked, so it relies on AddChild handing back a trim layer or null.
    return static_cast<CTrimLayer*>(AddChild(layer));
}

double CLayeredNoiseControlTreatment::GetThickness() const
{
    // Fluid gaps count like material layers: 0.020 m of fibre, a 0.005 m gap and a 0.003 m sheet
    // give 0.028 m. Without layers the sum is 0.
    double t = 0.0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (const CTrimLayer* l = GetLayer(i))
            t += l->GetThickness();
    return t;
}

void CLayeredNoiseControlTreatment::Serialize(CArchive& ar)
{
    CNoiseControlTreatment::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // This is the treatment's own fluid. Each layer stores its fluid separately, and setting
        // one doesn't change the other.
        ar << m_fluid;
        return;
    }
    ar.ReadSchema(kSchema, "CLayeredNoiseControlTreatment");
    ar >> m_fluid;
}

CClassAllowList CLayeredNoiseControlTreatment::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CTrimLayer)};
}

void CUserDefinedNoiseControlTreatment::Serialize(CArchive& ar)
{
    CNoiseControlTreatment::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Only the names of the three spectra are stored, not their values, so the names must
        // still match the function set after loading.
        ar << m_absorption << m_ilResonant << m_ilNonresonant << m_areaDensity;
        return;
    }
    ar.ReadSchema(kSchema, "CUserDefinedNoiseControlTreatment");
    ar >> m_absorption >> m_ilResonant >> m_ilNonresonant >> m_areaDensity;
}

CTreatment::CTreatment(int partCode, CMElement* parent)
    : CMElement(QString(), parent, ModelType::TreatmentPart), m_code(partCode)
{
}

void CTreatment::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // The part refers to its treatment by name and doesn't own it, so several parts can share
        // one treatment.
        ar << int32_t(m_code) << m_ratio << m_ref;
        return;
    }
    ar.ReadSchema(kSchema, "CTreatment");
    int32_t code = 0;
    ar >> code >> m_ratio >> m_ref;
    m_code = code;
}

CClassAllowList CTreatment::AllowedChildClasses() const
{
    return CClassAllowList{};
}

CTreatment* CMultipleNoiseControlTreatment::GetTreatment(int i) const
{
    // Parts are found by position, in the order they were added, because the constructor gives
    // them an empty name.
    return i >= 0 && i < GetChildCount() ? DynamicDowncast<CTreatment>(GetChild(i)) : nullptr;
}

CTreatment* CMultipleNoiseControlTreatment::AddTreatment(CTreatment* part)
{
    return static_cast<CTreatment*>(AddChild(part));
}

void CMultipleNoiseControlTreatment::Serialize(CArchive& ar)
{
    CNoiseControlTreatment::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // Only the cavity name belongs to this level; the parts are children and are not written
        // here.
        ar << m_cavity;
        return;
    }
    ar.ReadSchema(kSchema, "CMultipleNoiseControlTreatment");
    ar >> m_cavity;
}

CClassAllowList CMultipleNoiseControlTreatment::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CTreatment)};
}

CNoiseControlTreatmentSet::CNoiseControlTreatmentSet(CMElement* parent)
    : CMElement(QStringLiteral("Noise Control Treatments"), parent, ModelType::TreatmentSet)
{
}

CNoiseControlTreatment* CNoiseControlTreatmentSet::GetTreatment(const QString& name) const
{
    // The name search covers treatments of every kind; callers tell them apart by
    // GetTreatmentType. A child of another class gives null.
    return DynamicDowncast<CNoiseControlTreatment>(FindOneChild(name));
}

CNoiseControlTreatment* CNoiseControlTreatmentSet::AddTreatment(CNoiseControlTreatment* treatment)
{
    return static_cast<CNoiseControlTreatment*>(AddChild(treatment));
}

CClassAllowList CNoiseControlTreatmentSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CNoiseControlTreatment)};
}
