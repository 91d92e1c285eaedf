// What the trim library reads from the geometry model: shells with their plates, faces with
// their treatments, cavities, materials, spectra and leaks.
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelLeak.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "trim/CZoAcousticConst.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/TrimFuncUtil.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

/// Fills a plate layer from a material and a thickness; false when the material is no solid.
bool FillPlate(CZoTrimLayer& layer, const CModelData& model, const QString& material, double thickness)
{
    // A missing material and one of another kind both end as null in this cast, and the layer is
    // then left untouched, so a caller can still use it as it was.
    const auto* solid = dynamic_cast<const CModelIsotropicSolid*>(model.GetMaterial(material));
    if (!solid)
        return false;
    layer.SetType(CZoTrimLayer::plate);
    layer.m_dThickness = thickness;
    layer.m_dDensity = solid->GetDensity();
    layer.m_dE = solid->GetYoungsModulus();
    layer.m_dG = solid->GetShearModulus();
    // Poisson's ratio follows from G = E / (2(1 + nu)). For E = 2.1e11 and G = 8.1e10 this gives
    // 2.1e11 / 1.62e11 - 1, about 0.296. Without a shear modulus the division is impossible, so
    // 0.3 is taken.
    layer.m_dPoisson = solid->GetShearModulus() > 0.0 ? solid->GetYoungsModulus() / (2.0 * solid->GetShearModulus()) - 1.0 : 0.3;
    // A material with no positive loss factor gets the database's default; the mass part on the
    // next line is copied as it is, without a default.
    layer.m_dEta = solid->GetLossFactor() > 0.0 ? solid->GetLossFactor() : CZoTrimDatabase::ETA_P;
    layer.m_dEtaMass = solid->GetLossFactorMass();
    layer.SetNameLine(2, material);
    return true;
}

/// The shell's plate and bonded layers as trim layers (empty when the cross-section is unusable).
std::vector<std::unique_ptr<CZoTrimLayer>> ShellLayers(const CModelData& model, const CModelShell& shell)
{
    std::vector<std::unique_ptr<CZoTrimLayer>> out;
    const CModelXSection* xs = model.GetXSection(shell.GetXSection());
    if (const auto* u = dynamic_cast<const CModelUniformPlateXSection*>(xs)) {
        auto l = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
        if (FillPlate(*l, model, u->GetMaterial(), u->GetThickness()))
            out.push_back(std::move(l));
    } else if (const auto* c = dynamic_cast<const CModelCompositPlateXSection*>(xs)) {
        // The first layer is the plate that carries the others, so if it is unusable the whole
        // result is empty. A later unusable layer is only left out: with three layers and a bad
        // second one, the first and third are returned.
        for (int i = 0; i < c->GetLayerCount(); ++i) {
            const CModelLayer* ml = c->GetLayer(i);
            auto l = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
            if (!ml || !FillPlate(*l, model, ml->GetMaterial(), ml->GetThickness())) {
                if (i == 0)
                    return {};
                continue;
            }
            out.push_back(std::move(l));
        }
    }
    return out;
}

// Turns a treatment's layer into a trim layer, starting as a gap and changing type once the
// material is known. An empty or unknown material name fails all the casts and leaves a gap with
// the given thickness and loss factor. The result is a raw pointer that the caller must hand on,
// as AddTreatment does with AddLayer.
CZoTrimLayer* MakeTrimLayer(const CModelData& model, const CTrimLayer& tl)
{
    auto* l = new CZoTrimLayer(CZoTrimLayer::gap);
    l->m_dThickness = tl.GetThickness();
    l->m_dEta = tl.GetLossFactor();
    l->SetNameLine(2, tl.GetMaterial());
    const CModelMaterial* mat = tl.GetMaterial().isEmpty() ? nullptr : model.GetMaterial(tl.GetMaterial());
    if (const auto* p = dynamic_cast<const CModelPorousMaterial*>(mat)) {
        l->SetType(mat->GetKind() == 3 ? CZoTrimLayer::foam : CZoTrimLayer::fibre);
        l->m_dDensity = p->GetDensity();
        l->m_dFlowRes = p->GetFlowResistivity();
        l->m_dPorosity = p->GetPorosity();
        l->m_dTortuosity = p->GetTortuosity();
        l->m_dVCL = p->GetViscousLength();
        l->m_dTCL = p->GetThermalLength();
        // For porous materials the material's loss factor wins over the layer's when it is
        // positive. The solid branch below does the opposite.
        if (p->GetLossFactor() > 0.0)
            l->m_dEta = p->GetLossFactor();
        // Only a foam material has elastic constants to copy; other porous materials leave the
        // layer's moduli alone.
        if (const auto* foam = dynamic_cast<const CModelFoam*>(p)) {
            l->m_dE = foam->GetYoungsModulus();
            l->m_dG = foam->GetShearModulus();
            l->m_dPoisson = foam->GetPoissonRatio();
        }
    } else if (const auto* s = dynamic_cast<const CModelIsotropicSolid*>(mat)) {
        // FillPlate replaces the layer's loss factor with the material's or the default, so the
        // treatment's own value has to be put back afterwards when it is positive.
        FillPlate(*l, model, tl.GetMaterial(), tl.GetThickness());
        if (tl.GetLossFactor() > 0.0)
            l->m_dEta = tl.GetLossFactor();
        (void)s;
    } else if (const auto* fl = dynamic_cast<const CModelFluid*>(mat)) {
        // A fluid supplies just its density, and the layer stays a gap.
        l->m_dDensity = fl->GetDensity();
    }
    // Runs last, when the type and the known material values are already in the layer.
    CZoTrimLayer::SetNewLayerProperties(*l);
    return l;
}

/// A model spectrum on the database's bands (nearest point by frequency; `toDb` turns a
/// transmission factor into dB).
CZoFunc* SpectrumOnBands(const CModelData& model, const QString& name, const COctaveManager& bands, bool toDb)
{
    // An empty name, an unknown function or one without points gives null, meaning no spectrum.
    const CModelFunction* f = name.isEmpty() ? nullptr : model.GetFunction(name);
    if (!f || f->GetCount() == 0)
        return nullptr;
    auto out = TrimFunc::MakeSpectrum(name, bands, 0.0);
    for (int b = 0; b < bands.GetFreqCount(); ++b) {
        const double fb = bands.GetFreq(b);
        int best = 0;
        for (int i = 1; i < f->GetCount(); ++i) {
            // Distance is measured on a logarithmic scale, as bands are spaced. For a band at 140
            // Hz and points at 100 and 190 Hz, ln(1.4) = 0.336 and ln(190/140) = 0.305, so 190 is
            // chosen although 100 is nearer in Hz. The strict comparison keeps the earlier point
            // on a tie.
            if (std::abs(std::log(f->GetFreq(i) / fb)) < std::abs(std::log(f->GetFreq(best) / fb)))
                best = i;
        }
        double v = f->GetValue(best);
        // A factor of 0.01 becomes 20 dB. Zero or less has no logarithm and is stored as 0 dB.
        if (toDb)
            v = v > 0.0 ? -10.0 * std::log10(v) : 0.0;
        out->DataValue(b) = std::isfinite(v) ? v : 0.0;
    }
    return out.release();
}

/// Adds the trims of one treatment (share `share` of the face) to a map.
void AddTreatment(const CModelData& model, const COctaveManager& bands, CZoTrimMap& map,
                  const std::vector<std::unique_ptr<CZoTrimLayer>>& base, const CNoiseControlTreatment* t,
                  double share, int depth)
{
    // Writing the test as !(share > 0) also stops a share that is not a number. The depth limit
    // ends the recursion when combined treatments refer to each other in a circle.
    if (!t || !(share > 0.0) || depth > 8)
        return;
    if (const auto* layered = dynamic_cast<const CLayeredNoiseControlTreatment*>(t)) {
        auto* trim = new CZoTrim;
        // The trim carries its own copy of the base layers, so the set's plate must be complete
        // before treatments are added.
        trim->CopyTrimLayerList(base);
        for (int i = 0; i < layered->GetLayerCount(); ++i)
            trim->AddLayer(MakeTrimLayer(model, *layered->GetLayer(i)));
        trim->CreateFuncs(bands);
        const int idx = map.AddTrim(trim);
        // The map refuses a share that would cover more than the whole face. The trim then takes
        // what is left: with 0.7 covered, a share of 0.5 is refused and becomes 0.3.
        if (!map.SetAppliedArea(idx, share))
            map.SetAppliedArea(idx, std::max(0.0, 1.0 - map.GetTotalTrimArea()));
    } else if (const auto* user = dynamic_cast<const CUserDefinedNoiseControlTreatment*>(t)) {
        auto* trim = new CZoTrim;
        trim->SetKind(0);
        trim->CopyTrimLayerList(base);
        trim->SetAreaDensity(user->GetAreaDensity());
        // The non-resonant spectrum is preferred for the main insertion loss, with the resonant
        // one standing in when no name is given. Both are transmission factors and are turned into
        // dB, while absorption below is copied unchanged.
        QString il = user->GetILNonresonant().isEmpty() ? user->GetILResonant() : user->GetILNonresonant();
        trim->SetFunc(CZoTrim::funcIL, SpectrumOnBands(model, il, bands, true));
        trim->SetFunc(CZoTrim::funcILResonant, SpectrumOnBands(model, user->GetILResonant(), bands, true));
        trim->SetFunc(CZoTrim::funcAbsorption, SpectrumOnBands(model, user->GetAbsorptionCoeff(), bands, false));
        trim->CreateFuncs(bands);
        const int idx = map.AddTrim(trim);
        if (!map.SetAppliedArea(idx, share))
            map.SetAppliedArea(idx, std::max(0.0, 1.0 - map.GetTotalTrimArea()));
    } else if (const auto* multi = dynamic_cast<const CMultipleNoiseControlTreatment*>(t)) {
        // Each part gets its ratio of the share handed in, so nested treatments multiply: a face
        // covered to 0.8 with a part of ratio 0.5 gives that part 0.4 of the face.
        for (int i = 0; i < multi->GetTreatmentCount(); ++i) {
            const CTreatment* part = multi->GetTreatment(i);
            if (part)
                AddTreatment(model, bands, map, base, model.GetTreatment(part->GetTrimRef()), share * part->GetRatio(), depth + 1);
        }
    }
}

// Creates the leak type that matches the model's kind. Null comes back for an unknown kind or for
// dimensions that SetParams refuses; in the second case the half-made leak is deleted here. A
// returned leak belongs to the caller.
CZoLeak* MakeLeak(const CModelLeak& ml)
{
    switch (ml.GetKind()) {
    case 0: {
        auto* l = new CZoSlitLeak;
        if (l->SetParams(ml.GetDepth(), ml.GetWidth(), ml.GetLength(), 0.0)) {
            l->SetName(ml.GetName());
            return l;
        }
        delete l;
        return nullptr;
    }
    case 1: {
        auto* l = new CZoCircLeak;
        if (l->SetParams(ml.GetDepth(), ml.GetRadius(), 0.0)) {
            l->SetName(ml.GetName());
            return l;
        }
        delete l;
        return nullptr;
    }
    case 2: {
        auto* l = new CZoRectLeak;
        if (l->SetParams(ml.GetDepth(), ml.GetWidth(), ml.GetLength(), 0.0)) {
            l->SetName(ml.GetName());
            return l;
        }
        delete l;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

/// Area, perimeter and face cavities of a set from its shell.
void RefreshFromShell(const CModelData& model, const CModelShell& shell, CZoTrimMapSet& set)
{
    set.SetArea(shell.GetArea());
    set.SetPerimeter(shell.GetPerimeter());
    QString c1, c2;
    model.FindConnectedCavities(shell.GetName(), c1, c2);
    // When the model finds no cavity on either side, the set keeps the cavities it had. If just
    // one is found, the other side is set to an empty name. Trims and base layers are not touched.
    if (!c1.isEmpty() || !c2.isEmpty()) {
        set.GetTrimMap(0)->SetCavity(c1);
        set.GetTrimMap(1)->SetCavity(c2);
    }
}

/// A new set for a shell: plate, faces, trims of the faces' treatments, leaks.
CZoTrimMapSet* BuildSet(const CModelData& model, const COctaveManager& bands, const CModelShell& shell)
{
    auto* set = new CZoTrimMapSet(shell.GetName());
    // The base layers come first because the trims made below copy them.
    for (auto& l : ShellLayers(model, shell))
        set->AddBaseLayer(l.release());
    // The cavities must be in the maps before the faces are read, since GetFace finds a side by
    // its cavity name.
    RefreshFromShell(model, shell, *set);
    if (const CModelSubsystemSet* subs = model.GetSubsystemSet()) {
        for (const CModelFace* face : subs->GetFacesOf(shell.GetName())) {
            if (face->GetShell() != shell.GetName())
                continue;
            const struct { QString cavity, trim; double share; } sides[2] = {
                {face->GetCavityPositive(), face->GetTrimPositive(), face->GetCoveragePositive()},
                {face->GetCavityNegative(), face->GetTrimNegative(), face->GetCoverageNegative()}};
            for (const auto& side : sides) {
                // A model face may list its cavities in either order, so the side is matched by
                // cavity name and not by its position. Without a matching map the treatment is
                // skipped.
                const int idx = set->GetFace(side.cavity);
                CZoTrimMap* map = set->GetTrimMap(idx);
                if (map && !side.trim.isEmpty())
                    AddTreatment(model, bands, *map, set->GetBaseLayers(), model.GetTreatment(side.trim),
                                 std::clamp(side.share, 0.0, 1.0), 0);
            }
        }
    }
    if (const CModelLeakSet* leaks = model.GetLeakSet()) {
        for (CMElement* child : leaks->GetChildren()) {
            const auto* ml = DynamicDowncast<CModelLeak>(child);
            // Leaks of other shells are passed over, and so are those for which MakeLeak returns
            // null.
            if (ml && ml->GetShell() == shell.GetName()) {
                if (CZoLeak* leak = MakeLeak(*ml))
                    set->AddLeak(leak);
            }
        }
    }
    return set;
}

} // namespace

// Refreshes the first base layer from the shell and keeps the bonded layers behind it. The
// existing layer object is assigned in place, so pointers to it stay valid. An unknown shell or an
// unusable cross-section returns false and changes nothing.
bool CZoTrim::SetBasePlateProps(const CModelData& model, const QString& shellName)
{
    const CModelShell* shell = model.GetShell(shellName);
    if (!shell)
        return false;
    auto layers = ShellLayers(model, *shell);
    if (layers.empty())
        return false;
    if (m_baseLayers.empty())
        m_baseLayers.push_back(std::move(layers.front()));
    else
        *m_baseLayers.front() = *layers.front();
    return true;
}

void CZoTrim::CreateFuncs(const CModelData& model)
{
    CreateFuncs(model.GetOctaveManager());
}

// With a layer given, the plate is copied from it, and area and perimeter stay as they are. With
// null, plate, area and perimeter all come from the shell that has the set's name. A false return
// leaves plate, sizes and flags unchanged.
bool CZoTrimMapSet::SetBasePlateProps(const CModelData& model, const CZoTrimLayer* layer)
{
    if (layer) {
        if (m_baseLayers.empty())
            m_baseLayers.push_back(std::make_unique<CZoTrimLayer>(*layer));
        else
            *m_baseLayers.front() = *layer;
    } else {
        const CModelShell* shell = model.GetShell(GetName());
        if (!shell)
            return false;
        auto layers = ShellLayers(model, *shell);
        if (layers.empty())
            return false;
        if (m_baseLayers.empty())
            m_baseLayers.push_back(std::move(layers.front()));
        else
            *m_baseLayers.front() = *layers.front();
        m_dArea = shell->GetArea();
        m_dPerimeter = shell->GetPerimeter();
    }
    // The next solve must see the new plate.
    SetModifiedFlag(0, 1);
    SetModifiedFlag(1, 1);
    return true;
}

// Replaces all sets with new ones built from the model. The early returns come before anything is
// changed, so a model without subsystems or shells leaves the database as it was.
bool CZoTrimDatabase::Reset(const CModelData& model)
{
    const CModelSubsystemSet* subs = model.GetSubsystemSet();
    if (!subs)
        return false;
    const CMElementList shells = subs->GetShellsList();
    if (shells.GetSize() == 0)
        return false;
    // The faces and names each set looks up, through indexes: scans per shell would make big
    // models quadratic.
    const CModelSubsystemSet::CIndexScope index(subs);
    std::vector<CZoTrimMapSet*> sets;
    for (CMElement* e : shells) {
        // m_bands still holds the old bands here, so the model's are passed directly.
        if (const auto* shell = DynamicDowncast<CModelShell>(e))
            sets.push_back(BuildSet(model, model.GetOctaveManager(), *shell));
    }
    // The old sets go only after all new ones have been built.
    RemoveAll();
    m_bands = model.GetOctaveManager();
    // The names taken so far, rather than AddTrimSet's scan of every set for each one.
    QSet<QString> names;
    for (CZoTrimMapSet* s : sets) {
        if (names.contains(s->GetName())) {
            delete s; // a repeated shell name keeps its first set
            continue;
        }
        names.insert(s->GetName());
        AddChild(s);
    }
    // The value 1 is the one SetBasePlateProps sets as well, so that the next solve takes up the
    // new sets.
    ResetModifiedFlag(1);
    return true;
}

// Brings the sets in line with the model's shells while keeping the user's trims. A set whose
// shell still exists gets new area, perimeter and cavities but keeps its plate, trims and leaks.
// Unlike Reset, an empty shell list is accepted and removes the sets whose shells are gone.
bool CZoTrimDatabase::Update(const CModelData& model)
{
    const CModelSubsystemSet* subs = model.GetSubsystemSet();
    if (!subs)
        return false;
    // Must precede the loop over the shells, because BuildSet is given m_bands.
    m_bands = model.GetOctaveManager();
    const CMElementList shells = subs->GetShellsList();
    // Looked up by name through indexes: a scan per shell would make big models quadratic.
    const CModelSubsystemSet::CIndexScope index(subs);
    // Sets whose shell is gone go first; kept ones are refreshed; new shells get sets.
    for (int i = GetTrimSetCount() - 1; i >= 0; --i) {
        if (!model.GetShell(GetTrimSet(i)->GetName()))
            DeleteChild(i);
    }
    QHash<QString, CZoTrimMapSet*> byName; // the first set of each name, as GetTrimSet finds it
    for (int i = 0; i < GetTrimSetCount(); ++i)
        if (CZoTrimMapSet* set = GetTrimSet(i); set && !byName.contains(set->GetName()))
            byName.insert(set->GetName(), set);
    for (CMElement* e : shells) {
        const auto* shell = DynamicDowncast<CModelShell>(e);
        if (!shell)
            continue;
        if (CZoTrimMapSet* set = byName.value(shell->GetName(), nullptr)) {
            RefreshFromShell(model, *shell, *set);
        } else if (CZoTrimMapSet* added = static_cast<CZoTrimMapSet*>(AddChild(BuildSet(model, m_bands, *shell)))) {
            // Entering the new set here makes a second shell of the same name refresh it instead
            // of adding another.
            byName.insert(added->GetName(), added);
            for (int face = 0; face < 2; ++face)
                added->SetModifiedFlag(face, 1);
        }
    }
    return true;
}

// Refreshes the sets that have a shell in the model, without adding or deleting any. Empty model
// bands would wipe the band table, so the present one is kept in that case. Sets without a shell
// are left alone.
bool CZoTrimDatabase::ResetExtDb(const CModelData& model)
{
    if (!model.GetOctaveManager().IsEmpty())
        m_bands = model.GetOctaveManager();
    for (int i = 0; i < GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = GetTrimSet(i);
        if (const CModelShell* shell = model.GetShell(set->GetName()))
            RefreshFromShell(model, *shell, *set);
    }
    return true;
}
