/*
 * Turns the trim database into model objects, one shell after another: the plate with its bonded
 * layers becomes materials and a cross-section, and on a full export the trims of its two faces
 * become treatments. Export drives this: it fills the modulus spectrum, copies the layers, picks
 * the plain or composite form by their number and then has ExportTreatments choose the sides of
 * the face. Model objects refer to one another by name, so an object is replaced by deleting its
 * name and adding a new object under it. The material cleanup must follow the last shell, because
 * only then are the references complete. A failure ends the export at once and leaves the model
 * partly changed.
 */
#include "modify/CExportModel.h"

#include "modify/CCalcFaceDirToCavity.h"
#include "modify/ModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QSet>

#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr double kBendingFactor = 0.09157142857142857; // 1 / (12 (1 - 0.3^2))
// Shear modulus over Young's modulus of an isotropic solid with Poisson's ratio 0.3: 1 / (2 (1 +
// 0.3)).
constexpr double kShearOverYoung = 0.3846153846153846; // 1 / 2.6
constexpr int kLastNumber = 999;

// Searches depth first and returns the first match in child order. A child with the right name but
// another type does not end the search; its own children are still looked through. The root must
// not be null.
template <class T>
T* FindBelow(const CMElement* root, const QString& name)
{
    for (CMElement* child : root->GetChildren()) {
        if (auto* t = DynamicDowncast<T>(child); t && child->GetName() == name)
            return t;
        if (T* deeper = FindBelow<T>(child, name))
            return deeper;
    }
    return nullptr;
}

// Loops because several children may carry the same name; a single deletion could leave a
// duplicate that a later lookup by name finds instead of the new object. A null set does nothing.
void DeleteNamed(CMElement* set, const QString& name)
{
    while (CMElement* e = set ? set->FindOneChild(name) : nullptr)
        set->DeleteChild(e, true);
}

// The number is padded to three digits, so shell "Door" with "Foam" and 7 gives "Door (Foam007)".
QString Numbered(const QString& shell, const char* what, int n)
{
    return QStringLiteral("%1 (%2%3)").arg(shell, QLatin1String(what)).arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

// Both pointers are only borrowed: nothing here deletes them, so they must outlive this object.
// Export is the place that checks them for null.
CExportModel::CExportModel(CModelData* model, CZoTrimDatabase* trims) : m_model(model), m_trims(trims)
{
}

// Defaulted here and not in the header, because the unique_ptr needs the complete
// CCalcFaceDirToCavity to delete it and the header only declares that class.
CExportModel::~CExportModel() = default;

// A trim that is not layered counts even without layers, while a layered one needs at least one. A
// map without trims gives false.
bool CExportModel::HasTreatment(const CZoTrimMap& map)
{
    for (int i = 0; i < map.GetTrimCount(); ++i)
        if (!map.GetTrim(i)->IsLayered() || map.GetTrim(i)->GetLayerCount() > 0)
            return true;
    return false;
}

// Reads the settings of the cross-section the shell refers to at this moment, so that the section
// replacing it can take them over. Without a shell, without a section or with a section type other
// than 1 and 3, the defaults 0, 1.0 and 0 are returned.
CExportModel::Settings CExportModel::CurrentSettings(const QString& shell) const
{
    Settings s;
    const CModelShell* sh = m_model->GetShell(shell);
    const CModelXSection* x = sh ? m_model->GetXSection(sh->GetXSection()) : nullptr;
    if (x && (x->GetXSectionType() == 1 || x->GetXSectionType() == 3))
        x->GetSettings(s.s1, s.s2, s.s3);
    return s;
}

// An existing spectrum is returned with the points it already has, and only a new one takes the
// model's frequencies. Its point count can therefore differ from that of the data to be written,
// which is why the callers bound their loops by both counts.
CModelSpectrum* CExportModel::GetSpectrum(const QString& name)
{
    CModelFunctionSet* functions = m_model->GetFunctionSet(1);
    if (auto* found = FindBelow<CModelSpectrum>(functions, name))
        return found;
    auto* spectrum = new CModelSpectrum(name);
    spectrum->SetKind(9);
    spectrum->SetFreq(*m_model);
    functions->AddFunction(spectrum);
    return spectrum;
}

void CExportModel::ReplaceMaterial(const QString& name, const CZoTrimLayer& layer)
{
    CModelMaterialSet* materials = m_model->GetMaterialSet(1);
    DeleteNamed(materials, name);
    auto* solid = new CModelIsotropicSolid(name);
    solid->SetDensity(layer.m_dDensity);
    solid->SetYoungsModulus(layer.m_dE);
    solid->SetShearModulus(layer.m_dG);
    materials->AddMaterial(solid);
}

// The settings must be read first: the shell may still refer to the section of its own name, which
// is deleted further down. Material and section both take the shell's name.
void CExportModel::ExportPlainShell(const QString& shell, const CZoTrimLayer& layer)
{
    const Settings s = CurrentSettings(shell);
    ReplaceMaterial(shell, layer);
    CModelXSectionSet* sections = m_model->GetXSectionSet(1);
    DeleteNamed(sections, shell);
    auto* x = new CModelUniformPlateXSection(shell);
    x->SetMaterial(shell);
    x->SetThickness(layer.m_dThickness);
    x->SetSettings(s.s1, s.s2, s.s3);
    sections->AddXSection(x);
    if (CModelShell* sh = m_model->GetShell(shell))
        sh->SetXSection(shell);
}

// Layer 0 is the plate and the later ones are the layers bonded to it. As in ExportPlainShell, the
// settings are read before the old section goes. The section's name depends on the kind of export,
// so only an earlier section of the same kind is replaced.
void CExportModel::ExportCompositeShell(const QString& shell, const std::vector<CZoTrimLayer>& layers, double further,
                                        bool full)
{
    const Settings s = CurrentSettings(shell);
    const QString name = shell + (full ? QStringLiteral(" (Damping)") : QStringLiteral(" (composite)"));
    CModelXSectionSet* sections = m_model->GetXSectionSet(1);
    DeleteNamed(sections, name);
    auto* x = new CModelCompositPlateXSection(name);
    for (size_t i = 0; i < layers.size(); ++i) {
        // The plate's material keeps the plain shell name and the bonded layers are numbered from
        // 1: for "Door" the three materials are "Door", "Door (D1)" and "Door (D2)".
        const QString material = i == 0 ? shell : QStringLiteral("%1 (D%2)").arg(shell).arg(i);
        ReplaceMaterial(material, layers[i]);
        auto* layer = new CModelLayer(2);
        layer->SetMaterial(material);
        layer->SetThickness(layers[i].m_dThickness);
        if (i == 1)
            layer->SetSecondValue(further);
        x->AddLayer(layer);
    }
    x->SetSettings(s.s1, s.s2, s.s3);
    sections->AddXSection(x);
    if (CModelShell* sh = m_model->GetShell(shell))
        sh->SetXSection(name);
}

// Works backwards from the smeared bending stiffness of the whole plate to the Young's modulus the
// core must have to produce it, point by point. Only the thickness and density of the core are
// read directly here. `out` is cleared first, so a wrong layer count or a missing modulus function
// leaves it empty, whereas a failed repair leaves it partly filled.
bool CExportModel::CalcCompositeSpectrum(const CZoTrimMapSet& set, const std::vector<const CZoTrimLayer*>& layers,
                                         std::vector<double>& out)
{
    out.clear();
    const CZoFunc* modulus = set.GetEFunc();
    if (layers.size() != 3 || !modulus)
        return false;
    const CZoTrimLayer& l0 = *layers[0];
    const CZoTrimLayer& l1 = *layers[1];
    const CZoTrimLayer& l2 = *layers[2];
    const double h0 = l0.m_dThickness, h1 = l1.m_dThickness, h2 = l2.m_dThickness;
    const double D0 = l0.m_dE * h0 * h0 * h0 * kBendingFactor;
    const double D2 = l2.m_dE * h2 * h2 * h2 * kBendingFactor;
    // Distance between the mid-planes of the two outer layers: with 1 mm, 2 mm and 1 mm it is 2 +
    // 0.5 * (1 + 1) = 3 mm.
    const double d = h1 + 0.5 * (h0 + h2);
    const double m = l0.m_dDensity * h0 + l1.m_dDensity * h1 + l2.m_dDensity * h2;
    // Times the angular frequency this is the squared bending wavenumber of the two outer layers,
    // uncoupled but carrying the full mass. Without any stiffness it is 0, which makes all points
    // 0 and so ends in false.
    const double s = D0 + D2 > 0.0 ? std::sqrt(m / (D0 + D2)) : 0.0;
    const std::vector<const CZoTrimLayer*> bonded{layers[1], layers[2]};
    const int n = modulus->GetDataCount();
    out.assign(size_t(std::max(n, 0)), 0.0);
    for (int i = 0; i < n; ++i) {
        const double w = kTwoPi * modulus->DataIndex(i);
        const double D = set.CalcSmearedBendingStiffness(i, bonded);
        // What remains of D after taking off the outer layers' own stiffness is the part due to
        // coupling through the core. Its flexibility d * d / (D - D0 - D2), less the stretching
        // flexibilities of the two outer layers, is the share that belongs to the core's shear.
        const double den = d * d / (D - D0 - D2) - 1.0 / (l0.m_dE * h0) - 1.0 / (l2.m_dE * h2);
        // The core's shear modulus is the squared wavenumber times h1 over that flexibility; the
        // factor 2.6 turns it into Young's modulus for Poisson's ratio 0.3. Export uses the same
        // ratio when it goes back to shear.
        const double v = 2.6 * s * w * h1 / den;
        // A value that cannot be had stays 0 and is repaired from its neighbours below.
        out[size_t(i)] = std::isfinite(v) ? v : 0.0;
    }
    // Runs from the back so that a filled value can be passed on through a whole gap: 0, 0, 5, 0
    // becomes 5, 5, 5, 0. Negative values count as gaps too. If the last two values are both
    // unusable, the pass has nothing to start from and fails.
    for (int i = n - 2; i >= 0; --i)
        if (!(out[size_t(i)] > 0.0)) {
            if (!(out[size_t(i) + 1] > 0.0))
                return false;
            out[size_t(i)] = out[size_t(i) + 1];
        }
    // After the backward pass only the last point can still be unusable; it takes the value before
    // it, so 5, 5, 5, 0 ends as 5, 5, 5, 5.
    for (int i = 1; i < n; ++i)
        if (!(out[size_t(i)] > 0.0)) {
            if (!(out[size_t(i) - 1] > 0.0))
                return false;
            out[size_t(i)] = out[size_t(i) - 1];
        }
    // Covers the cases both passes skip: no points at all, or a single point that is not positive.
    // Callers may thus read out.front() after true.
    return n > 0 && out.front() > 0.0;
}

// --- treatments -----------------------------------------------------------------------------------------

void CExportModel::RemoveTreatment(const QString& name)
{
    // Treatment names are unique in a model file, whatever their class.
    DeleteNamed(m_model->GetNoiseControlTreatmentSet(1), name);
}

// Finds a material equal to the layer or makes one under the first free number. Zero acoustic
// properties are first replaced by defaults in the layer itself, so the caller's trim changes and
// a later call for the same layer compares the filled-in values. Layers other than plate, foam and
// fibre return true with an empty name.
bool CExportModel::GetLayerMaterial(CZoTrimLayer& layer, const QString& shell, QString& name)
{
    name.clear();
    const int type = layer.GetType();
    if (type != CZoTrimLayer::plate && type != CZoTrimLayer::foam && type != CZoTrimLayer::fibre)
        return true;
    if (type == CZoTrimLayer::foam) {
        if (layer.m_dTCL == 0.0)
            layer.m_dTCL = 0.00039;
        if (layer.m_dVCL == 0.0)
            layer.m_dVCL = 6.5e-05;
    } else if (type == CZoTrimLayer::fibre) {
        if (layer.m_dPorosity == 0.0)
            layer.m_dPorosity = 0.92;
        if (layer.m_dTortuosity == 0.0)
            layer.m_dTortuosity = 1.5;
        if (layer.m_dTCL == 0.0)
            layer.m_dTCL = 0.000122;
        if (layer.m_dVCL == 0.0)
            layer.m_dVCL = 5.6e-05;
    }
    CModelMaterialSet* materials = m_model->GetMaterialSet(1);
    const char* what = type == CZoTrimLayer::plate ? "Isosolid" : type == CZoTrimLayer::foam ? "Foam" : "Fiber";
    // Numbers are tried in order: an equal material is reused, a different one or one of another
    // class is passed over, and the first free name ends the search. With Foam001 different and
    // Foam002 equal the result is Foam002; if both differ and 003 is free, Foam003 is made.
    for (int n = 1; n <= kLastNumber; ++n) {
        const QString candidate = Numbered(shell, what, n);
        CModelMaterial* existing = materials->GetMaterial(candidate);
        if (type == CZoTrimLayer::plate) {
            auto* solid = dynamic_cast<CModelIsotropicSolid*>(existing);
            // The cast gives null both for a free name and for a material of another class;
            // testing `existing` as well tells them apart, so a foreign material is never
            // overwritten.
            if (existing && !solid)
                continue;
            if (solid) {
                // Equality is exact, without tolerance. The loss factor is not a property of this
                // material; ExportLayeredTreatment writes it to the treatment's layer.
                if (solid->GetDensity() == layer.m_dDensity && solid->GetYoungsModulus() == layer.m_dE
                    && solid->GetShearModulus() == layer.m_dG) {
                    name = candidate;
                    return true;
                }
                continue;
            }
            auto* made = new CModelIsotropicSolid(candidate);
            made->SetDensity(layer.m_dDensity);
            made->SetYoungsModulus(layer.m_dE);
            made->SetShearModulus(layer.m_dG);
            materials->AddMaterial(made);
        } else if (type == CZoTrimLayer::foam) {
            auto* foam = dynamic_cast<CModelFoam*>(existing);
            if (existing && !foam)
                continue;
            if (foam) {
                if (foam->GetDensity() == layer.m_dDensity && foam->GetYoungsModulus() == layer.m_dE
                    && foam->GetShearModulus() == layer.m_dG && foam->GetFlowResistivity() == layer.m_dFlowRes
                    && foam->GetPorosity() == layer.m_dPorosity && foam->GetTortuosity() == layer.m_dTortuosity
                    && foam->GetPoissonRatio() == layer.m_dPoisson && foam->GetThermalLength() == layer.m_dTCL
                    && foam->GetViscousLength() == layer.m_dVCL && foam->GetLossFactor() == layer.m_dEta) {
                    name = candidate;
                    return true;
                }
                continue;
            }
            auto* made = new CModelFoam(candidate);
            made->SetDensity(layer.m_dDensity);
            made->SetYoungsModulus(layer.m_dE);
            made->SetShearModulus(layer.m_dG);
            made->SetFlowResistivity(layer.m_dFlowRes);
            made->SetPorosity(layer.m_dPorosity);
            made->SetTortuosity(layer.m_dTortuosity);
            made->SetPoissonRatio(layer.m_dPoisson);
            made->SetThermalLength(layer.m_dTCL);
            made->SetViscousLength(layer.m_dVCL);
            made->SetLossFactor(layer.m_dEta);
            materials->AddMaterial(made);
        } else {
            auto* fibre = dynamic_cast<CModelFiber*>(existing);
            if (existing && !fibre)
                continue;
            if (fibre) {
                // Young's modulus, shear modulus and Poisson's ratio are neither compared nor
                // written for fibre, so layers differing only in these share one material.
                if (fibre->GetDensity() == layer.m_dDensity && fibre->GetFlowResistivity() == layer.m_dFlowRes
                    && fibre->GetPorosity() == layer.m_dPorosity && fibre->GetTortuosity() == layer.m_dTortuosity
                    && fibre->GetThermalLength() == layer.m_dTCL && fibre->GetViscousLength() == layer.m_dVCL
                    && fibre->GetLossFactor() == layer.m_dEta) {
                    name = candidate;
                    return true;
                }
                continue;
            }
            auto* made = new CModelFiber(candidate);
            made->SetDensity(layer.m_dDensity);
            made->SetFlowResistivity(layer.m_dFlowRes);
            made->SetPorosity(layer.m_dPorosity);
            made->SetTortuosity(layer.m_dTortuosity);
            made->SetThermalLength(layer.m_dTCL);
            made->SetViscousLength(layer.m_dVCL);
            made->SetLossFactor(layer.m_dEta);
            materials->AddMaterial(made);
        }
        name = candidate;
        return true;
    }
    // Every number taken by another material: a wrong one must not stand in for this layer.
    m_lastError = QStringLiteral("Shell \"%1\": no free material name for a trim layer (%2001 to %2999 all differ).")
                      .arg(shell, QLatin1String(what));
    return false;
}

// The treatment is added to the model only when all its layers have a material. An earlier
// treatment of that name is already gone by then, also when this fails.
bool CExportModel::ExportLayeredTreatment(const QString& name, const CZoTrim& trim, const QString& shell,
                                          bool dropMultiple)
{
    (void)dropMultiple; // a treatment of that name goes, whatever its class
    RemoveTreatment(name);
    auto* treatment = new CLayeredNoiseControlTreatment(name);
    treatment->SetSettings(0, 1.0f, 0);
    // Layers are written from the trim's last to its first. SameLayers and the material list in
    // ExportMultipleTreatment count on this order.
    for (int i = trim.GetLayerCount() - 1; i >= 0; --i) {
        CZoTrimLayer& l = *trim.GetLayer(i);
        QString material;
        if (!GetLayerMaterial(l, shell, material)) {
            // Not yet handed to the treatment set, so it has to be freed here.
            delete treatment;
            return false;
        }
        auto* layer = new CTrimLayer(4);
        layer->SetThickness(l.m_dThickness);
        layer->SetFluid(QStringLiteral("Air"));
        layer->SetLossFactor(l.m_dEta);
        layer->SetMaterial(material);
        treatment->AddLayer(layer);
    }
    m_model->GetNoiseControlTreatmentSet(1)->AddTreatment(treatment);
    return true;
}

// Uses number `b` for its two spectra and then advances it, so the next treatment of this shell
// gets names of its own and does not delete these.
bool CExportModel::ExportUserDefinedTreatment(const QString& name, const CZoTrim& trim, const QString& shell, int& b,
                                              bool dropMultiple)
{
    (void)dropMultiple;
    RemoveTreatment(name);
    const QString alphaName = Numbered(shell, "Alpha", b);
    const QString ilName = Numbered(shell, "IL", b);
    auto* treatment = new CUserDefinedNoiseControlTreatment(name);
    treatment->SetAbsorptionCoeff(alphaName);
    treatment->SetILResonant(ilName);
    // One spectrum serves both the resonant and the nonresonant insertion loss.
    treatment->SetILNonresonant(ilName);
    treatment->SetAreaDensity(trim.GetAreaDensity());
    treatment->SetSettings(0, 1.0f, 0);
    CModelFunctionSet* functions = m_model->GetFunctionSet(1);
    auto spectrum = [&](const QString& spectrumName, int kind, const CZoFunc* from, bool transmission) {
        DeleteNamed(functions, spectrumName);
        auto* s = new CModelSpectrum(spectrumName);
        s->SetKind(kind);
        std::vector<double> freqs, values;
        for (int i = 0; from && i < from->GetDataCount(); ++i) {
            freqs.push_back(from->DataIndex(i));
            // Insertion loss in dB is stored as a transmission ratio: 20 dB becomes 10^(-20/10) =
            // 0.01. Absorption is copied unchanged.
            values.push_back(transmission ? std::pow(10.0, -from->DataValue(i) / 10.0) : from->DataValue(i));
        }
        // A missing or empty function still yields a spectrum, on the model's frequencies, so that
        // the treatment's reference by name finds an object.
        if (freqs.empty())
            s->SetFreq(*m_model);
        else
            s->SetPoints(freqs, values);
        functions->AddFunction(s);
    };
    spectrum(alphaName, 12, trim.GetAbsorption(), false);
    spectrum(ilName, 11, trim.GetIL(), true);
    m_model->GetNoiseControlTreatmentSet(1)->AddTreatment(treatment);
    ++b;
    return true;
}

namespace {

/// Whether a layered treatment holds the trim's layers: same count and, from the last layer of
/// the trim, equal thicknesses with equal materials (a gap: no material).
bool SameLayers(const CLayeredNoiseControlTreatment& t, const CZoTrim& trim, const QStringList& materials)
{
    if (t.GetLayerCount() != trim.GetLayerCount())
        return false;
    for (int i = 0; i < t.GetLayerCount(); ++i) {
        const CTrimLayer* a = t.GetLayer(i);
        // The treatment holds the layers in reverse: with three layers, its layer 0 is compared
        // with the trim's layer 2. `materials` is already in the treatment's order.
        const CZoTrimLayer* b = trim.GetLayer(trim.GetLayerCount() - 1 - i);
        if (a->GetThickness() != b->m_dThickness)
            return false;
        const QString& expected = materials[i];
        // An empty name is accepted for a gap only, since GetLayerMaterial also returns an empty
        // name for types it does not know.
        if (a->GetMaterial() != expected || (expected.isEmpty() && b->GetType() != CZoTrimLayer::gap))
            return false;
    }
    return true;
}

} // namespace

// Combines all trims of one map into a single treatment whose parts refer to treatments of their
// own by name. Trims with the same layers share one part. `a` numbers the layered parts and `b`
// those given by spectra.
bool CExportModel::ExportMultipleTreatment(const QString& name, const CZoTrimMap& map, const QString& shell, int& a,
                                           int& b)
{
    RemoveTreatment(name);
    auto* multiple = new CMultipleNoiseControlTreatment(name);
    multiple->SetCavity(map.GetCavity());
    multiple->SetSettings(0, 1.0f, 0);
    // The combined treatment joins the set only at the end, so a failure must free it. Part
    // treatments already added stay in the model.
    auto fail = [&] {
        delete multiple;
        return false;
    };
    for (int i = 0; i < map.GetTrimCount(); ++i) {
        const CZoTrim& trim = *map.GetTrim(i);
        if (!trim.IsLayered()) {
            // Takes `b` before ExportUserDefinedTreatment advances it, so the part and its spectra
            // share a number: Area001 goes with Alpha001 and IL001.
            const QString ref = Numbered(shell, "Area", b);
            auto* part = new CTreatment(4);
            part->SetRatio(trim.GetAppliedArea());
            part->SetTrimRef(ref);
            multiple->AddTreatment(part);
            if (!ExportUserDefinedTreatment(ref, trim, shell, b, false))
                return fail();
            continue;
        }
        if (trim.GetLayerCount() == 0)
            continue;
        // The materials the trim's layers take, from the last layer to the first.
        QStringList materials;
        // The names are needed before the comparison below. If no part matches,
        // ExportLayeredTreatment looks them up again.
        for (int l = trim.GetLayerCount() - 1; l >= 0; --l) {
            QString material;
            if (!GetLayerMaterial(*trim.GetLayer(l), shell, material))
                return fail();
            materials << material;
        }
        bool joined = false;
        for (int p = 0; p < multiple->GetTreatmentCount() && !joined; ++p) {
            CTreatment* part = multiple->GetTreatment(p);
            const auto* layered = dynamic_cast<const CLayeredNoiseControlTreatment*>(
                m_model->GetNoiseControlTreatmentSet(1)->GetTreatment(part->GetTrimRef()));
            if (layered && SameLayers(*layered, trim, materials)) {
                // Same layers only add area: applied areas of 0.3 and 0.2 become one part with
                // ratio 0.5. The comparison reads the part's treatment from the model, so it must
                // have been added before the next trim is handled.
                part->SetRatio(part->GetRatio() + trim.GetAppliedArea());
                joined = true;
            }
        }
        if (joined)
            continue;
        const QString ref = Numbered(shell, "Layer", a++);
        auto* part = new CTreatment(4);
        part->SetRatio(trim.GetAppliedArea());
        part->SetTrimRef(ref);
        multiple->AddTreatment(part);
        if (!ExportLayeredTreatment(ref, trim, shell, false))
            return fail();
    }
    m_model->GetNoiseControlTreatmentSet(1)->AddTreatment(multiple);
    return true;
}

// Returns true when there is nothing to write or the side is undecided; false means that a layer
// got no material.
bool CExportModel::ExportTreatments(const QString& shell, const CZoTrimMapSet& set)
{
    m_model->GetNoiseControlTreatmentSet(1);
    const CModelShell* sh = m_model->GetShell(shell);
    CModelFace* face = sh ? sh->GetFirstFace() : nullptr;
    const CZoTrimMap* map0 = set.GetTrimMap(0);
    const CZoTrimMap* map1 = set.GetTrimMap(1);
    if (!face || !map0 || !map1 || !m_faceDir)
        return true;
    m_faceDir->SetShell(shell);
    const int side = m_faceDir->GetFaceOfCavity(map0->GetCavity());
    if (side != 0 && side != 1)
        return true; // undecided: listed for the final message
    // Index 0 is the positive side of the face. If the cavity of map 0 lies on side 1, map 1
    // becomes "(Trim1)" on the positive side and map 0 "(Trim2)" on the negative one.
    const CZoTrimMap* sides[2] = {side == 0 ? map0 : map1, side == 0 ? map1 : map0};
    // Shared by both sides on purpose: restarting at 1 for the second side would reuse names and
    // delete the parts just written for the first.
    int a = 1, b = 1;
    for (int k = 0; k < 2; ++k) {
        const CZoTrimMap& map = *sides[k];
        if (!HasTreatment(map))
            continue;
        const QString name = QStringLiteral("%1 (Trim%2)").arg(shell).arg(k + 1);
        // A single trim puts its applied area on the face as coverage. A combined treatment
        // already holds the areas as ratios of its parts, so its coverage stays 1.
        double coverage = 1.0;
        bool ok;
        if (map.GetTrimCount() == 1) {
            const CZoTrim& trim = *map.GetTrim(0);
            coverage = trim.GetAppliedArea();
            ok = trim.IsLayered() ? ExportLayeredTreatment(name, trim, shell, true)
                                  : ExportUserDefinedTreatment(name, trim, shell, b, true);
        } else {
            ok = ExportMultipleTreatment(name, map, shell, a, b);
        }
        if (!ok)
            return false;
        if (k == 0) {
            face->SetTrimPositive(name);
            face->SetCoveragePositive(coverage);
        } else {
            face->SetTrimNegative(name);
            face->SetCoverageNegative(coverage);
        }
    }
    return true;
}

// Combined treatments need no look of their own: their layered parts are themselves children of
// the treatment set and are counted there.
void CExportModel::RemoveUnusedTrimMaterials()
{
    // Solid, foam and fibre materials that nothing refers to any more (a trim that went, a
    // plate that became a composite) leave the model; fluids and referenced ones stay.
    QSet<QString> used;
    if (const CModelXSectionSet* sections = m_model->GetXSectionSet())
        for (const CMElement* e : sections->GetChildren()) {
            if (const auto* u = dynamic_cast<const CModelUniformPlateXSection*>(e))
                used.insert(u->GetMaterial());
            if (const auto* c = dynamic_cast<const CModelCompositPlateXSection*>(e))
                for (int i = 0; i < c->GetLayerCount(); ++i)
                    used.insert(c->GetLayer(i)->GetMaterial());
        }
    if (const CNoiseControlTreatmentSet* treatments = m_model->GetNoiseControlTreatmentSet())
        for (const CMElement* e : treatments->GetChildren())
            if (const auto* l = dynamic_cast<const CLayeredNoiseControlTreatment*>(e))
                for (int i = 0; i < l->GetLayerCount(); ++i)
                    used.insert(l->GetLayer(i)->GetMaterial());
    CModelMaterialSet* materials = m_model->GetMaterialSet();
    if (!materials)
        return;
    // Collected first and deleted afterwards, because deleting would change the child list while
    // it is being walked.
    std::vector<CMElement*> unused;
    for (CMElement* e : materials->GetChildren()) {
        const auto* m = dynamic_cast<const CModelMaterial*>(e);
        if (m && m->GetKind() != 0 && m->GetKind() != -1 && !used.contains(m->GetName()))
            unused.push_back(e);
    }
    for (CMElement* e : unused)
        materials->DeleteChild(e, true);
}

bool CExportModel::Export(bool full)
{
    m_lastError.clear();
    if (!m_model || !m_trims)
        return false;
    // One instance serves all shells, as it gathers the undecided panels for the message after the
    // loop.
    if (full)
        m_faceDir = std::make_unique<CCalcFaceDirToCavity>(m_model);
    for (int i = 0; i < m_trims->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = m_trims->GetTrimSet(i);
        const QString shell = set->GetName();
        if (const CZoFunc* modulus = set->GetEFunc()) {
            CModelSpectrum* ep = GetSpectrum(QStringLiteral("Ep of %1").arg(shell));
            for (int p = 0; p < ep->GetCount() && p < modulus->GetDataCount(); ++p)
                ep->SetValue(p, modulus->DataValue(p));
        }
        // The plate and its bonded layers, as copies the export may change.
        std::vector<CZoTrimLayer> layers;
        if (const CZoTrimLayer* plate = set->GetBaseLayer(0))
            layers.push_back(*plate);
        std::vector<const CZoTrimLayer*> damping;
        set->GetSmearedDampingLayers(damping);
        for (const CZoTrimLayer* l : damping)
            layers.push_back(*l);
        const double further = 0.0;
        // One layer gives a plain plate, two or three a composite. Any other number leaves the
        // shell's cross-section as it is.
        if (layers.size() == 1) {
            ExportPlainShell(shell, layers[0]);
        } else if (layers.size() == 2) {
            ExportCompositeShell(shell, layers, further, full);
        } else if (layers.size() == 3) {
            std::vector<double> ed;
            if (!CalcCompositeSpectrum(*set, {&layers[0], &layers[1], &layers[2]}, ed)) {
                m_lastError = ModifyFormat(ModifyStr::MsgDampingSpectrum, {shell});
                RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kOk);
                return false;
            }
            CModelSpectrum* spectrum = GetSpectrum(QStringLiteral("Ed of %1 (D1)").arg(shell));
            for (int p = 0; p < spectrum->GetCount() && p < int(ed.size()); ++p)
                spectrum->SetValue(p, ed[size_t(p)]);
            // The core's material has one constant modulus, so it takes the first point of the
            // spectrum, with shear as E / 2.6: 2.6 MPa gives 1 MPa. Only the copy changes, and
            // only after the calculation above has read the layers.
            layers[1].m_dE = ed.front();
            layers[1].m_dG = ed.front() * kShearOverYoung;
            ExportCompositeShell(shell, layers, further, full);
        }
        if (full && !ExportTreatments(shell, *set))
            return false;
    }
    if (full) {
        RemoveUnusedTrimMaterials();
        if (m_faceDir->GetUndecidedCount() > 0) {
            QString list;
            for (int i = 0; i < m_faceDir->GetUndecidedCount(); ++i)
                list += QLatin1Char('\n') + m_faceDir->GetUndecidedName(i);
            RevoContext().UserInteraction().ShowMessage(ModifyFormat(ModifyStr::MsgUndecidedPanels, {list}),
                                                        IRevoUserInteraction::kOk);
        }
        m_faceDir.reset();
    }
    return true;
}
