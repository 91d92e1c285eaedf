/*
 * Reads a VA One XML model into m_vaOne and rebuilds its noise control treatments as trims in
 * m_work, the working copy of the target's trim database. Control runs through Prepare,
 * ReadVaoXmlModelInfo, Build and Finish, and a step that returns false ends the import. Within
 * Build, each shell's first face is cut into area pieces, and piece k fills trim k on both trim
 * maps of the shell's set. Steps refuse input through Fail, which records and shows the reason, so
 * their callers just pass the false on. Finish brings the result back to the target.
 */
#include "exchange/CVAOneXmlImporter.h"

#include "exchange/CImportTexts.h"

#include "model/CASEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "modify/CCalcFaceDirToCavity.h"

#include "element/CZoFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <algorithm>
#include <cmath>

namespace {

using UI = IRevoUserInteraction;

/// The remaining pieces of one side of a face.
struct SideWalk {
    int count = 0;
    // Index of the piece being consumed; the side is used up once this reaches `count`.
    int next = 0;
    const CNoiseControlTreatment* treatment = nullptr;
    QString name;
    // Share of the face that the whole treatment covers; a multiple treatment splits it by its
    // ratios.
    double coverage = 0.0;
};

} // namespace

CVAOneXmlImporter::CVAOneXmlImporter()
    : m_vaOne(std::make_unique<CModelData>(nullptr))
{
}

CVAOneXmlImporter::~CVAOneXmlImporter() = default;

std::unique_ptr<CCalcFaceDirToCavity> CVAOneXmlImporter::MakeFaceCalculator(const CModelData* model) const
{
    return std::make_unique<CCalcFaceDirToCavity>(model);
}

// Returns false in every case, so that a step can end with `return Fail(...)`. While m_path is
// "a.xml", the text "no shell" becomes "a.xml: no shell"; a text that already holds the path stays
// as it is. An empty text clears m_error and shows nothing.
bool CVAOneXmlImporter::Fail(const QString& text)
{
    // What the file holds is refused: the message names the file, so that it can be found.
    m_error = text.isEmpty() || m_path.isEmpty() || text.contains(m_path) ? text : m_path + QStringLiteral(": ") + text;
    if (!text.isEmpty())
        RevoContext().UserInteraction().ShowMessage(m_error, UI::kOk | UI::kIconWarning);
    return false;
}

bool CVAOneXmlImporter::ImportFromXml(const QString& path, CASEAModelData* target, bool /*isBaseModel*/,
                                      bool resetAnswers)
{
    m_error.clear();
    m_path.clear();
    // Without the reset, the answers remembered from an earlier import apply to this one too.
    if (resetAnswers) {
        SetAirGapAnswer(-1);
        SetSeptumAnswer(-1);
    }
    if (!Prepare(target))
        return false;
    if (!m_vaOne->ReadVaoXmlModelInfo(path, true))
        return Fail(m_vaOne->GetLastError()); // names the file and the line
    // Set only while Build runs: the reader's own message already names the file, and a prefix
    // there would be one too many.
    m_path = path;
    const bool built = Build(target);
    m_path.clear();
    if (!built)
        return false;
    Finish(target);
    return true;
}

bool CVAOneXmlImporter::Prepare(CASEAModelData* target)
{
    // Checked first: the base's lookup would show a message of its own.
    if (!target || !target->GetModelData())
        return Fail(ImportText(ImportStr::MsgVaOneNoModel));
    // Each import starts with a new model, so nothing from an earlier read can mix with this one.
    // A reference taken before from GetVaOneModel() or VaOneModel() is invalid from here on.
    m_vaOne = std::make_unique<CModelData>(nullptr);
    if (!PrepareWorkingCopy(target))
        return Fail(ImportText(ImportStr::MsgVaOneNoModel));
    return true;
}

bool CVAOneXmlImporter::Build(CASEAModelData* target)
{
    // The XML version goes to the target's geometry model only once the import succeeded.
    m_xmlVersion = m_vaOne->GetXmlVersion();
    m_work->SetAutoUnpeak(true);
    CollectShells(target);
    return MapShells(target);
}

void CVAOneXmlImporter::CollectShells(CASEAModelData* target)
{
    // Every shell of the target is listed, so no symmetric partner is ever copied besides.
    m_shells.Clear();
    const CModelSubsystemSet* set = target->GetModelData()->GetSubsystemSet();
    // The shell list then stays empty, MapShells has nothing to walk, and the import still
    // succeeds.
    if (!set)
        return;
    for (CMElement* shell : set->GetShellsList())
        m_shells.Add(shell->GetName());
}

bool CVAOneXmlImporter::MapShells(CASEAModelData* target)
{
    m_imported.clear();
    m_undecided.clear();
    // One calculator serves the whole loop, because it gathers the undecided names of all shells
    // for the message below.
    std::unique_ptr<CCalcFaceDirToCavity> calc = MakeFaceCalculator(target->GetModelData());
    for (const QString& shell : m_shells.Names()) {
        CZoTrimMapSet* set = m_work->GetTrimSet(shell);
        if (!set)
            return Fail(ImportText(ImportStr::MsgVaOneNoTrimSet, {shell}));
        m_imported.push_back(shell);
        if (!MapShell(target, *set, shell, *calc))
            return false;
    }
    QString text;
    for (int i = 0; i < calc->GetUndecidedCount(); ++i) {
        m_undecided.push_back(calc->GetUndecidedName(i));
        // Each name gets a line of its own, starting with a line break. The two-argument arg fills
        // both places in one pass, so a percent sign in a name already listed is not taken for a
        // placeholder.
        text = QStringLiteral("%1\n%2").arg(text, calc->GetUndecidedName(i));
    }
    // An empty list tells the user nothing, and a server without a user must not wait on it.
    if (!m_undecided.empty())
        RevoContext().UserInteraction().ShowMessage(ImportText(ImportStr::MsgVaOneUndecided, {text}),
                                                    UI::kOk | UI::kIconInformation);
    return true;
}

// Cuts the shell's face into pieces, matches the cavities of the two models, then fills both trim
// maps piece by piece. True does not imply new trims: a shell whose face direction is undecided is
// left as it was.
bool CVAOneXmlImporter::MapShell(CASEAModelData* target, CZoTrimMapSet& set, const QString& shell,
                                 CCalcFaceDirToCavity& calc)
{
    std::vector<LyrArea> pieces;
    if (!GetShellPieces(shell, pieces))
        return false;

    QString cav1, cav2;
    m_vaOne->FindConnectedCavities(shell, cav1, cav2);
    // The two models may name the cavities of a shell in opposite order, so both orders match; any
    // other pair is refused.
    const QString c0 = set.GetCavity(0);
    const QString c1 = set.GetCavity(1);
    if (!((cav1 == c0 && cav2 == c1) || (cav1 == c1 && cav2 == c0)))
        return Fail(ImportText(ImportStr::MsgVaOneCavities, {shell, c0, c1, cav1, cav2}));

    calc.SetShell(shell);
    const int face = calc.GetFaceOfCavity(cav1);
    if (face < 0)
        return true; // listed as undecided; the shell keeps its trims

    // side[m] is the face side (0 positive, 1 negative) that feeds trim map m. With face 1 and
    // cav1 equal to c0, map 0 takes side 1 and map 1 takes side 0; with cav1 equal to c1 the swap
    // gives map 0 side 0 instead. If both cavities have the same name, the order cannot be told
    // from them and no swap is made.
    int side[2] = {face, 1 - face};
    if (cav1 == c1 && cav1 != c0)
        std::swap(side[0], side[1]);

    CZoTrimMap* map0 = set.GetTrimMap(0);
    CZoTrimMap* map1 = set.GetTrimMap(1);
    const int n = int(pieces.size());
    PrepareTrimMap(*map0, n);
    PrepareTrimMap(*map1, n);
    // Both maps take the same pieces in the same order, so trim k of one map and trim k of the
    // other stand for the same part of the face.
    for (int k = 0; k < n; ++k) {
        if (!MapPiece(target, side[0], shell, set, *map0, k, pieces)
            || !MapPiece(target, side[1], shell, set, *map1, k, pieces))
            return false;
    }

    if (const CModelShell* vaShell = m_vaOne->GetShell(shell))
        if (const CModelFace* first = vaShell->GetFirstFace()) {
            CZoTrimMap* maps[2] = {map0, map1};
            for (int m = 0; m < 2; ++m) {
                // Each map follows the face side that feeds it, so the names must use side[m] and
                // not m. An empty name leaves the map's own name in place.
                const QString& name = side[m] == 0 ? first->GetTrimPositive() : first->GetTrimNegative();
                if (!name.isEmpty())
                    maps[m]->SetName(name);
            }
        }
    EqualiseBaseLayers(*map0, *map1);
    DeleteEmptyTrims(*map0, *map1);
    return true;
}

bool CVAOneXmlImporter::GetShellPieces(const QString& shell, std::vector<LyrArea>& pieces)
{
    pieces.clear();
    const CModelShell* vaShell = m_vaOne->GetShell(shell);
    if (!vaShell)
        return Fail(ImportText(ImportStr::MsgVaOneNoShell, {shell}));
    // Counts the composite's layers after the first: 3 layers give 2, the most that is accepted,
    // and 4 layers are refused. Any other cross-section gives 0.
    int extra = 0;
    if (const auto* composite = DynamicDowncast<CModelCompositPlateXSection>(m_vaOne->GetXSection(vaShell->GetXSection())))
        extra = std::max(0, composite->GetLayerCount() - 1);
    if (extra > 2)
        return Fail(ImportText(ImportStr::MsgVaOneTooManyLayers, {shell}));
    if (const CModelFace* face = vaShell->GetFirstFace())
        BuildFacePieces(*face, pieces);
    // Called for a shell without a face as well: with extra layers it still gets one bare piece
    // for the whole face, otherwise its list stays empty.
    AddRemainderPiece(vaShell->GetXSection(), extra, pieces);
    return true;
}

// Walks both sides together like a merge. Each step emits a piece as large as the smaller current
// share, takes it off the larger one and moves on the side that is used up; when one side ends,
// the other goes out alone. Example: a positive treatment P covers 1.0, and a negative multiple
// one covers 0.8 with the ratios 0.5 and 0.5 for A and B. The pieces are 0.4 (P, A), 0.4 (P, B)
// and 0.2 (P, none).
void CVAOneXmlImporter::BuildFacePieces(const CModelFace& face, std::vector<LyrArea>& pieces) const
{
    SideWalk sides[2];
    const QString names[2] = {face.GetTrimPositive(), face.GetTrimNegative()};
    const double cover[2] = {face.GetCoveragePositive(), face.GetCoverageNegative()};
    for (int s = 0; s < 2; ++s) {
        SideWalk& w = sides[s];
        w.name = names[s];
        w.coverage = cover[s];
        w.treatment = names[s].isEmpty() ? nullptr : m_vaOne->GetTreatment(names[s]);
        // A name the model does not define gives that side no pieces.
        if (!w.treatment)
            w.count = 0;
        else if (const auto* multiple = DynamicDowncast<CMultipleNoiseControlTreatment>(w.treatment))
            w.count = multiple->GetTreatmentCount();
        else
            w.count = 1;
    }
    auto piece = [](const SideWalk& w, double& area, QString& name) {
        if (const auto* multiple = DynamicDowncast<CMultipleNoiseControlTreatment>(w.treatment)) {
            // A ratio is a share of the treatment's coverage, not of the face. A null entry
            // becomes a piece of area 0 without a name.
            const CTreatment* ref = multiple->GetTreatment(w.next);
            area = w.coverage * (ref ? ref->GetRatio() : 0.0);
            name = ref ? ref->GetTrimRef() : QString();
        } else {
            area = w.coverage;
            name = w.name;
        }
    };

    SideWalk& P = sides[0];
    SideWalk& N = sides[1];
    double rP = 0.0, rN = 0.0;
    QString nP, nN;
    while (P.next < P.count || N.next < N.count) {
        const bool leftP = P.next < P.count;
        const bool leftN = N.next < N.count;
        if (leftP && leftN) {
            // A rest of exactly 0 means that the side's next piece is not loaded yet. The rest is
            // set to 0.0 outright when a piece is used up, which is why an exact comparison works.
            if (rP == 0.0)
                piece(P, rP, nP);
            if (rN == 0.0)
                piece(N, rN, nN);
            if (rP > rN) {
                pieces.push_back({rN, QString(), nP, nN});
                rP -= rN;
                rN = 0.0;
                nN.clear();
                ++N.next;
            } else {
                pieces.push_back({rP, QString(), nP, nN});
                rN -= rP;
                rP = 0.0;
                nP.clear();
                ++P.next;
                // Equal shares finish both sides at once: 0.5 against 0.5 leaves rN at 0. Without
                // moving N on as well, the next round would load the same negative piece a second
                // time.
                if (rN == 0.0) {
                    nN.clear();
                    ++N.next;
                }
            }
        } else if (leftP) {
            // A piece already partly paired keeps its rest and its name; only a rest of 0 loads
            // the next one.
            if (rP == 0.0)
                piece(P, rP, nP);
            pieces.push_back({rP, QString(), nP, QString()});
            rP = 0.0;
            ++P.next;
        } else {
            if (rN == 0.0)
                piece(N, rN, nN);
            pieces.push_back({rN, QString(), QString(), nN});
            rN = 0.0;
            ++N.next;
        }
    }
}

void CVAOneXmlImporter::AddRemainderPiece(const QString& xsection, int extraLayers, std::vector<LyrArea>& pieces)
{
    // Without extra layers, an uncovered part of the face has nothing to carry and needs no piece.
    if (extraLayers == 0)
        return;
    double sum = 0.0;
    for (LyrArea& p : pieces) {
        p.xsection = xsection;
        sum += p.area;
    }
    // The bare piece carries the composite's extra layers but no treatment. Pieces of 0.5 and 0.3
    // leave it 0.2; a sum of 1 or more adds none.
    if (pieces.empty())
        pieces.push_back({1.0, xsection, QString(), QString()});
    else if (sum < 1.0)
        pieces.push_back({1.0 - sum, xsection, QString(), QString()});
}

// Fills trim k of one map from piece k: first the base layers of the cross-section, then the
// layers (type 0) or the spectra (type 1) of the treatment on the given side. Without a treatment,
// or with another type, the trim gets just its base layers and its share of the area.
bool CVAOneXmlImporter::MapPiece(CASEAModelData* target, int side, const QString& shell, CZoTrimMapSet& set,
                                 CZoTrimMap& map, int k, const std::vector<LyrArea>& pieces)
{
    CZoTrim* trim = k < map.GetTrimCount() ? map.GetTrim(k) : AddTrim(map, shell);
    if (!trim) // a refused import always says why
        return Fail(ImportText(ImportStr::MsgVaOneNoTrimSet, {shell}));
    // Trim k may be one that the map already had, so it is cleared before layers are added.
    ClearTrim(*trim);
    const LyrArea& piece = pieces[size_t(k)];
    if (!AddCrossSectionLayers(*trim, piece.xsection))
        return false;

    const QString& name = side == 0 ? piece.positive : piece.negative;
    const CNoiseControlTreatment* treatment = name.isEmpty() ? nullptr : m_vaOne->GetTreatment(name);
    const int type = treatment ? treatment->GetTreatmentType() : -1;
    if (type == 0) {
        trim->SetKind(1);
        if (!AddTreatmentLayers(*trim, name))
            return false;
    } else if (type == 1) {
        trim->SetKind(0);
        // SetUserDefinedSpectra writes into the trim's absorption and insertion loss functions and
        // refuses the import when either is null, so they are created first.
        trim->CreateFuncs(*target->GetModelData());
        if (!SetUserDefinedSpectra(*trim, name))
            return false;
    }

    SetAppliedFraction(map, k, piece.area);
    trim->CopyFunc(set.GetEp());
    return true;
}

bool CVAOneXmlImporter::AddCrossSectionLayers(CZoTrim& trim, const QString& xsection)
{
    if (xsection.isEmpty())
        return true;
    const auto* composite = DynamicDowncast<CModelCompositPlateXSection>(m_vaOne->GetXSection(xsection));
    if (!composite)
        return Fail(ImportText(ImportStr::MsgVaOneBadReference, {xsection}));
    trim.SetDampingCoat(false);
    // Layer 0 gets no trim layer, in step with GetShellPieces, which counts only the layers after
    // the first as extra.
    for (int i = 1; i < composite->GetLayerCount(); ++i) {
        const CModelLayer* layer = composite->GetLayer(i);
        // The first layer without a material ends the list; layers added before it stay.
        if (layer->GetMaterial().isEmpty())
            return true;
        const auto* solid = DynamicDowncast<CModelIsotropicSolid>(m_vaOne->GetMaterial(layer->GetMaterial()));
        if (!solid)
            return Fail(ImportText(ImportStr::MsgVaOneBadReference, {layer->GetMaterial()}));
        auto added = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
        added->m_dThickness = layer->GetThickness();
        added->m_dDensity = solid->GetDensity();
        added->m_dE = solid->GetYoungsModulus();
        added->m_dG = solid->GetShearModulus();
        // For an isotropic solid G = E / (2 (1 + nu)), hence nu = E / (2 G) - 1: E = 210e9 and G =
        // 80e9 give 0.3125. A G of 0 skips the division and fails the check below.
        added->m_dPoisson = added->m_dG > 0.0 ? added->m_dE * 0.5 / added->m_dG - 1.0 : 0.0;
        added->m_dEta = 0.0;
        // Written as a negated chain of "greater than", so that a NaN is refused too.
        if (!(added->m_dThickness > 0.0 && added->m_dDensity > 0.0 && added->m_dE > 0.0 && added->m_dG > 0.0
              && added->m_dPoisson > 0.0))
            return Fail(ImportText(ImportStr::MsgVaOneBadValue, {layer->GetMaterial(), xsection}));
        // The unique_ptr owns the layer up to here, so a refusal above frees it; release() then
        // hands it to the trim.
        trim.AddBaseLayer(added.release());
        trim.SetBaseLoss(0.0);
    }
    return true;
}

bool CVAOneXmlImporter::AddTreatmentLayers(CZoTrim& trim, const QString& treatmentName)
{
    if (treatmentName.isEmpty())
        return true;
    const auto* treatment = DynamicDowncast<CLayeredNoiseControlTreatment>(m_vaOne->GetTreatment(treatmentName));
    if (!treatment)
        return Fail(ImportText(ImportStr::MsgVaOneBadReference, {treatmentName}));
    for (int i = 0; i < treatment->GetLayerCount(); ++i) {
        const CTrimLayer* source = treatment->GetLayer(i);
        // A layer refers to a material or a fluid, and the material wins if both are set. With
        // neither, the list ends here and the layers before it stay.
        const QString name = source->GetMaterial().isEmpty() ? source->GetFluid() : source->GetMaterial();
        if (name.isEmpty())
            return true;
        const CModelMaterial* material = m_vaOne->GetMaterial(name);
        if (!material || material->GetKind() == -1)
            return Fail(ImportText(ImportStr::MsgVaOneBadReference, {name}));

        // The material's kind is also the type of the trim layer, so the cases below select both.
        auto layer = std::make_unique<CZoTrimLayer>(material->GetKind());
        CZoTrimLayer& l = *layer;
        l.m_dThickness = source->GetThickness();
        l.m_dDensity = material->GetDensity();
        // `sound` gathers the checks of the cases, so that one refusal after the switch serves
        // them all. Thickness and density must be above 0 for every kind.
        bool sound = l.m_dThickness > 0.0 && l.m_dDensity > 0.0;
        switch (material->GetKind()) {
        case 3: {
            const auto* foam = static_cast<const CModelFoam*>(material);
            l.m_dE = foam->GetYoungsModulus();
            l.m_dG = foam->GetShearModulus();
            l.m_dPoisson = foam->GetPoissonRatio();
            l.m_dFlowRes = foam->GetFlowResistivity();
            l.m_dPorosity = foam->GetPorosity();
            l.m_dTortuosity = foam->GetTortuosity();
            l.m_dEta = foam->GetLossFactor();
            l.m_dA = foam->GetThermalLength();
            l.m_dB = foam->GetViscousLength();
            // A foam needs its elastic and its flow values above 0, whereas a fiber further down
            // is checked for flow resistivity alone.
            sound = sound && l.m_dE > 0.0 && l.m_dG > 0.0 && l.m_dPoisson > 0.0 && l.m_dFlowRes > 0.0
                && l.m_dPorosity > 0.0 && l.m_dTortuosity > 0.0 && l.m_dEta > 0.0;
            break;
        }
        case 1: {
            const auto* solid = static_cast<const CModelIsotropicSolid*>(material);
            l.m_dE = solid->GetYoungsModulus();
            l.m_dG = solid->GetShearModulus();
            // Taken as derived; a solid's moduli were checked when the model was read.
            l.m_dPoisson = l.m_dG > 0.0 ? l.m_dE * 0.5 / l.m_dG - 1.0 : 0.0;
            // A solid takes its loss factor from the treatment's layer; foam and fiber take theirs
            // from the material.
            l.m_dEta = source->GetLossFactor();
            sound = sound && l.m_dE > 0.0 && l.m_dG > 0.0;
            break;
        }
        case 4: {
            const auto* fiber = static_cast<const CModelFiber*>(material);
            l.m_dFlowRes = fiber->GetFlowResistivity();
            l.m_dPorosity = fiber->GetPorosity();
            l.m_dTortuosity = fiber->GetTortuosity();
            l.m_dEta = fiber->GetLossFactor();
            l.m_dA = fiber->GetThermalLength();
            l.m_dB = fiber->GetViscousLength();
            sound = sound && l.m_dFlowRes > 0.0;
            break;
        }
        default: // a fluid: an air gap
            // The comparison is exact, case included: a fluid named otherwise than `Air` gets 0.
            l.m_dFlowRes = source->GetFluid() == QLatin1String("Air") ? 320.0 : 0.0;
            break;
        }
        if (!sound)
            return Fail(ImportText(ImportStr::MsgVaOneBadValue, {name, treatmentName}));
        // Only layers that passed the checks get here, so the base's handling of default layers
        // does not see a refused one.
        CheckLayerDefaults(name, l);
        trim.AddLayer(layer.release());
    }
    return true;
}

bool CVAOneXmlImporter::SetUserDefinedSpectra(CZoTrim& trim, const QString& treatmentName)
{
    if (treatmentName.isEmpty())
        return true;
    const auto* treatment = DynamicDowncast<CUserDefinedNoiseControlTreatment>(m_vaOne->GetTreatment(treatmentName));
    const CModelFunction* il = treatment ? m_vaOne->GetFunction(treatment->GetILResonant()) : nullptr;
    const CModelFunction* alpha = treatment ? m_vaOne->GetFunction(treatment->GetAbsorptionCoeff()) : nullptr;
    if (!treatment || !il || !alpha)
        return Fail(ImportText(ImportStr::MsgVaOneBadReference, {treatmentName}));
    // Both functions need a value for each of the model's n frequencies; values beyond n are
    // ignored.
    const int n = m_vaOne->GetFreqCount();
    if (alpha->GetCount() < n)
        return Fail(ImportText(ImportStr::MsgVaOneShortFunction, {alpha->GetName()}));
    if (il->GetCount() < n)
        return Fail(ImportText(ImportStr::MsgVaOneShortFunction, {il->GetName()}));

    CZoFunc* trimAlpha = trim.GetAbsorption();
    CZoFunc* trimIL = trim.GetIL();
    if (!trimAlpha || !trimIL)
        return Fail(ImportText(ImportStr::MsgVaOneBadReference, {treatmentName}));
    // Gives the trim's data index for frequency i, or -1 when it lies outside either trim
    // function. Both source functions are read by the same i, at the frequency that `il` holds for
    // it.
    auto bandOf = [&](int i) {
        const int b = trimAlpha->GetDataIndex(il->GetFreq(i));
        return b < 0 || b >= trimAlpha->GetDataCount() || b >= trimIL->GetDataCount() ? -1 : b;
    };
    // The insertion loss is -10 log10 of a transmission factor: one not above 0 has no level,
    // and any stand-in would let the trim engine amplify or pass all sound, so the file is refused.
    for (int i = 0; i < n; ++i) {
        const double tau = il->GetValue(i);
        if (bandOf(i) >= 0 && !(tau > 0.0 && std::isfinite(tau)))
            return Fail(ImportText(ImportStr::MsgVaOneBadTransmission,
                                   {il->GetName(), QString::number(tau), QString::number(il->GetFreq(i))}));
    }
    trim.SetAreaDensity(treatment->GetAreaDensity());
    for (int i = 0; i < n; ++i) {
        const int b = bandOf(i);
        if (b < 0)
            continue;
        const double a = alpha->GetValue(i);
        // A negative or NaN coefficient becomes 0, because the comparison is false for NaN.
        trimAlpha->DataValue(b) = a > 0.0 ? a : 0.0;
        // A factor of 0.01 gives 20 dB and a factor of 1 gives 0 dB. The logarithm is defined here
        // because the first pass refused factors not above 0. When two frequencies share a band,
        // the later one overwrites the earlier.
        trimIL->DataValue(b) = -10.0 * std::log10(il->GetValue(i));
    }
    return true;
}

// Called only after Build has succeeded, since from here on the target itself is changed.
void CVAOneXmlImporter::Finish(CASEAModelData* target)
{
    CModelData* geometry = target->GetModelData();
    geometry->SetXmlVersion(m_xmlVersion);
    // The trim sets go back before the masses are copied, because the target's shells are to get
    // the masses of the new trims.
    ApplyTrimSets();
    target->CopyTrimMassToShells(geometry);
    // The trims are in the target by now, so the XML model can go; after a failed Build it stays
    // filled until the next Prepare.
    m_vaOne->RemoveAll();
}
