/*
 * Works out how the panels of a system behave once their area density differs from the imported
 * one: a stiffness ratio per band and plate, and a level change per band. ImportPanelDensity has
 * to come first, since CalcStiffnessRatio fails on a plate without stored properties and CalcDVVL
 * leaves such a plate out of its mass term. Both hang their results as child functions in the
 * system's function tree, where the Get methods look them up. CalcStiffnessRatio skips a system
 * that already holds a ratio, so recalculating needs ResetResults before it. Plate data come
 * through two replaceable readers, which by default share one running model program.
 */
#include "analyses/CFemCalc.h"

#include "automation/CProjectManager.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_Trims.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CProgressState.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <cmath>

namespace {

// Results are found again under their parent by these type numbers, so creating, looking up and
// deleting must use the same ones.
constexpr int kDVVLType = 37;
constexpr int kDpRatioType = 38;
// Absolute limit on target minus response below which SolveStiffness accepts a stiffness; it does
// not scale with the size of the target.
constexpr double kTolerance = 1e-6;

// An index outside the plate list gives an empty name instead of an invalid access.
QString PlateName(const CHarloModelData& model, int panel)
{
    const TagSubsystemList& plates = model.GetSubsystemList(1);
    return panel >= 0 && panel < plates.GetSize() ? plates.GetAt(panel)->strName : QString();
}

// An index outside the plate list gives area 0, so such a panel adds nothing to either sum in
// MassTerm.
double PlateArea(const CHarloModelData& model, int panel)
{
    const TagSubsystemList& plates = model.GetSubsystemList(1);
    return panel >= 0 && panel < plates.GetSize() ? plates.GetAt(panel)->dArea : 0.0;
}

// The length of this list sets the band count of both results. Without an octave manager it is
// empty, and the functions made from it have no bands.
std::vector<double> BandCentres(const CHarloModelData& model)
{
    std::vector<double> out;
    if (const COctaveManager* bands = model.GetOctaveManager()) {
        for (int i = 0; i < model.GetFreqCount(); ++i)
            out.push_back(bands->GetFreq(i));
    }
    return out;
}

// Accepts a null parent, so callers can pass the result of a tree lookup straight in.
CMElement* ChildOfType(const CMElement* parent, int type)
{
    return parent ? parent->FindOneChild(type) : nullptr;
}

// Goes down two levels by name and gives null if either level is missing or the panel entry is not
// a CZoFunc. CalcStiffnessRatio then leaves its radiation correction out.
const CZoFunc* RadiationPanel(const CZoFunc* parts)
{
    const CMElement* radiation = parts ? parts->FindOneChild(QStringLiteral("2) Radiation")) : nullptr;
    return radiation ? dynamic_cast<const CZoFunc*>(radiation->FindOneChild(QStringLiteral("Panel"))) : nullptr;
}

} // namespace

CFemCalc::CFemCalc() : CFemCalc(GetCurrentHarloProject()) {}

CFemCalc::CFemCalc(CHarloProject* project) : m_project(project)
{
    // The default readers capture this, which stays valid because the class can be neither copied
    // nor moved. A reader set later replaces the whole access to the model program for that kind
    // of data.
    m_readDensity = [this](CHarloModelData& model, const QString& plate, double* density, double* thickness) {
        return ReadDensityFromRevo(model, plate, density, thickness);
    };
    m_readMaterial = [this](CHarloModelData& model, const QString& plate, int bands, FemPlateMaterial* material) {
        return ReadMaterialFromRevo(model, plate, bands, material);
    };
}

CFemCalc::~CFemCalc()
{
    EndRevo();
}

// ---------------------------------------------------------------- numbers

double CFemCalc::Stiffness(double youngs, double thickness, double poisson)
{
    // Written as a negated comparison so that a NaN Poisson ratio is caught as well as one of 1 or
    // more. Example: 2e11 Pa, 0.01 m and 0.3 give 2e11 * 1e-6 * 0.08333 / 0.91, about 18314.
    const double denominator = 1.0 - poisson * poisson;
    if (!(denominator > 0.0))
        return 0.0;
    // 0.08333 as the design program has always used, not 1/12.
    return youngs * thickness * thickness * thickness * 0.08333 / denominator;
}

double CFemCalc::SolveStiffness(double freq, double area, double areaDensity, double start, double perimeter,
                                double target)
{
    // g is positive while the response is below the target. The search takes the response to grow
    // with the stiffness: the lower end is wanted where g is positive, the upper end where it is
    // negative.
    auto g = [&](double d) { return target - CalcPanelResponse(freq, area, areaDensity, d, perimeter); };
    // The bracket grows by factors, so it cannot leave a start of 0. Stiffness returns 0 for an
    // unusable Poisson ratio, and that case ends here.
    if (!(start > 0.0) || !(areaDensity > 0.0))
        return 0.0;
    double lo = start, hi = start;
    double gLo = g(lo), gHi = gLo;
    // An unchanged panel ends here: its target was computed from the same mass and stiffness, so
    // the start itself is the solution and the ratio becomes 1.
    if (std::abs(gLo) < kTolerance)
        return start;
    bool bracketed = false;
    // An end moves just while it lies on the wrong side, so the other one stays at the start. With
    // start 1000 and a response still too high at 800 and 640, the bracket ends as 512 to 1000.
    // The 100 rounds reach from about 2e-10 to 8e7 times the start.
    for (int round = 0; round < 100 && !bracketed; ++round) {
        if (gLo < 0.0) {
            lo *= 0.8;
            gLo = g(lo);
        }
        if (gHi > 0.0) {
            hi *= 1.2;
            gHi = g(hi);
        }
        bracketed = gHi * gLo < 0.0;
    }
    if (!bracketed)
        return 0.0;
    double mid = start;
    // Twenty halvings narrow the bracket by about a million, so 512 to 1000 shrinks to under 0.001
    // even if the tolerance is not met earlier.
    for (int i = 0; i < 20; ++i) {
        mid = (lo + hi) * 0.5;
        const double gMid = g(mid);
        if (std::abs(gMid) < kTolerance)
            break;
        // A sign change between lo and mid puts the solution in the lower half; otherwise it lies
        // in the upper one.
        if (g(lo) * gMid < 0.0)
            hi = mid;
        else
            lo = mid;
    }
    return mid;
}

QString CFemCalc::RatioText(const CZoVecFunc* ratio)
{
    QString text = QStringLiteral("Equivalent Stiffness Ratio\nFreq.[Hz]");
    // A missing function still gives the heading line, so the text has a first row in either case.
    if (!ratio)
        return text + QLatin1Char('\n');
    for (int j = 0; j < ratio->GetSubsystemCount(); ++j)
        text += QLatin1Char('\t') + ratio->GetSubsystem(j);
    text += QLatin1Char('\n');
    for (int i = 0; i < ratio->GetDataCount(); ++i) {
        text += QString::asprintf("%g", ratio->DataIndex(i));
        for (int j = 0; j < ratio->GetSubsystemCount(); ++j) {
            const double v = ratio->DataValue(i, j);
            // The tab is written for a zero too, otherwise the later columns of the row would
            // shift left. A zero is what CalcStiffnessRatio stores when it has no solution.
            text += v != 0.0 ? QString::asprintf("\t%g", v) : QStringLiteral("\t");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

bool CFemCalc::AcceptAreaDensity(double stored, const QString& typed, double* value)
{
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    // Zero or a negative mass would divide the panel response by nothing.
    if (!ok || !(v > 0.0) || !std::isfinite(v))
        return false;
    // The ratio test keeps rounding in the displayed number from counting as a change. With 10
    // stored, 10.05 gives 0.995 and is refused, while 10.2 gives 0.980 and is taken. A stored 0
    // gives ratio 0, so any positive number is accepted.
    if (v == stored || (stored / v > 0.99 && stored / v < 1.01))
        return false;
    *value = v;
    return true;
}

double CFemCalc::MassTerm(const std::vector<double>& areas, const std::vector<double>& areaDensities,
                          const std::vector<double>& initialDensities)
{
    // The three lists run in parallel and areas sets the length, so the other two must be at least
    // as long. One panel going from 10 to 20 kg/m^2 gives 10 log10(2), about 3.01 dB. Empty lists
    // or zero areas give 0 instead of a logarithm of nothing.
    double now = 0.0, before = 0.0;
    for (size_t i = 0; i < areas.size(); ++i) {
        now += areas[i] * areaDensities[i];
        before += areas[i] * initialDensities[i];
    }
    return now > 0.0 && before > 0.0 ? 10.0 * std::log10(now / before) : 0.0;
}

// ---------------------------------------------------------------- the model program

CRevoManager* CFemCalc::Revo(CHarloModelData& model)
{
    // The model's address is the key: further plates of the same model reuse the running program,
    // while another model ends it first. Callers should therefore work through their plates model
    // by model.
    if (m_revo && m_revoModel == &model)
        return m_revo.get();
    EndRevo();
    // EndRevo has cleared both members by now, so a model without a link leaves no manager of an
    // earlier model behind.
    if (!model.GetLink())
        return nullptr;
    m_revo = std::make_unique<CRevoManager>(model.GetLink(), false, model.GetSourceType());
    m_revoModel = &model;
    return m_revo.get();
}

// Can be called repeatedly, since the manager is gone after the first call. The destructor calls
// it too, so a std::exception from quitting must not get out.
void CFemCalc::EndRevo()
{
    if (m_revo) {
        try {
            m_revo->QuitRevo();
        } catch (const std::exception&) {
            // The process has ended already.
        }
    }
    m_revo.reset();
    m_revoModel = nullptr;
}

bool CFemCalc::ReadAseaData(CHarloModelData& model, CRevoASEAData* asea)
{
    CRevoManager* revo = Revo(model);
    if (!revo)
        return false;
    // A failed read is recognised by the missing dispatch, not by a return value of this call.
    revo->GetASEAData(asea, -1);
    return asea->HasDispatch();
}

bool CFemCalc::ReadDensityFromRevo(CHarloModelData& model, const QString& plate, double* density, double* thickness)
{
    CRevoASEAData asea;
    if (!ReadAseaData(model, &asea))
        return false;
    *density = asea.GetPlateDensity(plate);
    *thickness = asea.GetPlateThickness(plate);
    return true;
}

// Fills youngs with the value for index -1 and youngsByBand with one value per band.
// CalcStiffnessRatio falls back on youngs for bands that a reader leaves out.
bool CFemCalc::ReadMaterialFromRevo(CHarloModelData& model, const QString& plate, int bands,
                                    FemPlateMaterial* material)
{
    CRevoASEAData asea;
    if (!ReadAseaData(model, &asea))
        return false;
    material->youngs = asea.GetPlateYoungsModulus1(plate, -1);
    material->youngsByBand.resize(size_t(bands));
    for (int i = 0; i < bands; ++i)
        material->youngsByBand[size_t(i)] = asea.GetPlateYoungsModulus1(plate, i);
    material->poisson = asea.GetPlatePoissonsRatio(plate);
    CZoCOM_TrimDB db;
    // The perimeter is optional: if the trim database or the plate's trims cannot be had, it keeps
    // the value the caller passed in and the read still succeeds.
    CZoCOM_Trims trims;
    if (asea.GetTrimDatabase(&db) && db.HasDispatch() && db.GetTrims(plate, &trims))
        material->perimeter = trims.GetShellPerimeter();
    return true;
}

// ---------------------------------------------------------------- the commands

CHarloSystem* CFemCalc::SystemOf(int model, const QString& name) const
{
    return FindModelSystemMapped(name, model, 1);
}

// Works model by model and stops at the first failure. Models completed before it keep their
// properties, so a second call goes on with those still empty.
bool CFemCalc::ImportPanelDensity(const CZoArray<int>& models)
{
    if (!m_project)
        return false;
    int units = 0;
    for (int m = 0; m < models.GetSize(); ++m) {
        if (const CHarloModelData* model = m_project->GetModel(models[m]))
            units += model->GetSubsystemList(1).GetSize();
    }
    const CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressRange(progress, 0, units, 1);
    SetProgressMessage(progress, QStringLiteral("Importing panel density...."), true);
    bool ok = true;
    for (int m = 0; m < models.GetSize() && ok; ++m) {
        CHarloModelData* model = m_project->GetModel(models[m]);
        // A model with properties is left alone, which preserves area densities changed since the
        // import.
        if (!model || model->GetPlateProps().GetSize() > 0)
            continue;
        CZoArray<PLATEPROP>& props = model->GetPlateProps();
        const int n = model->GetSubsystemList(1).GetSize();
        props.SetSize(n);
        try {
            for (int i = 0; i < n && ok; ++i) {
                double density = 0.0, thickness = 0.0;
                if ((progress && CheckProgressCanceled(progress))
                    || !m_readDensity(*model, PlateName(*model, i), &density, &thickness)) {
                    props.RemoveAll();
                    ok = false;
                    break;
                }
                PLATEPROP& p = props[i];
                // The area density starts as the product of the two values kept below, for example
                // 0.01 m * 7850 kg/m^3 = 78.5 kg/m^2. Later only the area density is meant to
                // differ, so dDensity * dThickness2 remains the reference for the target response
                // and the mass term.
                p.dAreaDensity = thickness * density;
                p.dThickness = thickness;
                p.dDensity = density;
                p.dThickness2 = thickness;
                StepProgress(progress);
            }
        } catch (...) {
            // A half-read list would pass for the panels' data and never be read again.
            props.RemoveAll();
            throw;
        }
        // Ends this model's program before the next model starts its own, and after a failure or
        // Cancel as well.
        EndRevo();
    }
    return ok;
}

void CFemCalc::ResetResults(const CZoArray<int>& models, const QStringList& systems)
{
    for (int m = 0; m < models.GetSize(); ++m) {
        for (const QString& name : systems) {
            CHarloSystem* system = SystemOf(models[m], name);
            if (!system)
                continue;
            if (CZoFunc* etl = system->GetSystemEtl(true))
                delete ChildOfType(etl, kDVVLType);
            if (CZoFunc* parts = system->GetPartsEtl(0)) {
                CMElement* ratio = ChildOfType(parts, kDpRatioType);
                if (dynamic_cast<CZoVecFunc*>(ratio))
                    delete ratio;
            }
        }
    }
}

bool CFemCalc::CalcStiffnessRatio(const CZoArray<int>& models, const QStringList& systems)
{
    // One plate of one system to be solved. Plates of the same system share one ratio function and
    // fill a column each; the pointers are borrowed.
    struct Item {
        CHarloModelData* model;
        CHarloSystem* system;
        int panel;
        CZoUnfixVecFunc* ratio;
    };
    std::vector<Item> items;
    // Kept apart from the items because a function occurs there once per plate, or not at all for
    // a system without plates. Here it stands once, so dropMade deletes it once.
    std::vector<CZoUnfixVecFunc*> made;
    for (int m = 0; m < models.GetSize(); ++m) {
        CHarloModelData* model = m_project ? m_project->GetModel(models[m]) : nullptr;
        for (const QString& name : systems) {
            CHarloSystem* system = model ? SystemOf(models[m], name) : nullptr;
            CZoFunc* parts = system ? system->GetPartsEtl(0) : nullptr;
            // An existing ratio is taken as finished, whatever the area densities are now.
            if (!parts || ChildOfType(parts, kDpRatioType))
                continue;
            CZoArray<int> plates, cavities;
            CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, true);
            CZoSubsystemTable table;
            for (int p = 0; p < plates.GetSize(); ++p)
                table.Add(PlateName(*model, plates[p]));
            const std::vector<double> centres = BandCentres(*model);
            auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), table, int(centres.size()), parts, kDpRatioType);
            ratio->SetDataIndices(centres);
            made.push_back(ratio);
            for (int p = 0; p < plates.GetSize(); ++p)
                items.push_back({model, system, plates[p], ratio});
        }
    }

    const CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressRange(progress, 0, int(items.size()), 1);
    SetProgressMessage(progress, QStringLiteral("Calculating Equivalent Stiffness Ratio..."), true);
    bool ok = true;
    // A partly filled result would be taken for a finished one and never computed again.
    const auto dropMade = [&made] {
        for (CZoUnfixVecFunc* f : made)
            delete f;
    };
    try {
        for (const Item& item : items) {
            CHarloModelData& model = *item.model;
            const QString plate = PlateName(model, item.panel);
            SetProgressSubMessage(progress, model.GetName(), true);
            SetProgressStatus(progress, plate, true);
            // The properties are indexed like the plate list, so this fails if ImportPanelDensity
            // has not filled them for this model.
            if (item.panel < 0 || item.panel >= model.GetPlateProps().GetSize()) {
                ok = false;
                break;
            }
            const PLATEPROP& props = model.GetPlateProps()[item.panel];
            const std::vector<double> centres = BandCentres(model);
            FemPlateMaterial material;
            if (!m_readMaterial(model, plate, int(centres.size()), &material)) {
                ok = false;
                break;
            }
            const double area = PlateArea(model, item.panel);
            const CZoFunc* r1 = RadiationPanel(item.system->GetPartsEtl(1));
            const CZoFunc* r0 = RadiationPanel(item.system->GetPartsEtl(0));
            const int column = item.ratio->GetIndex(plate);
            for (size_t i = 0; i < centres.size(); ++i) {
                if (progress && CheckProgressCanceled(progress)) {
                    ok = false;
                    break;
                }
                const double e = i < material.youngsByBand.size() ? material.youngsByBand[i] : material.youngs;
                const double d = Stiffness(e, props.dThickness2, material.poisson);
                // The target is the response with the imported mass, while SolveStiffness below
                // works with the current area density. The solution is thus the stiffness that
                // makes the changed panel respond like the original one.
                double target = CalcPanelResponse(centres[i], area, props.dDensity * props.dThickness2, d, material.perimeter);
                // Shifts the target by the radiation difference between parts 0 and parts 1,
                // turned from dB into a factor: 3 dB more in parts 0 gives 10^-0.3, about 0.5
                // times the target. Bands missing from either function stay uncorrected.
                if (r0 && r1 && int(i) < r0->GetDataCount() && int(i) < r1->GetDataCount())
                    target *= std::pow(10.0, -(r0->DataValue(int(i)) - r1->DataValue(int(i))) / 10.0);
                const double solution =
                    SolveStiffness(centres[i], area, props.dAreaDensity, d, material.perimeter, target);
                if (column >= 0)
                    item.ratio->DataValue(int(i), column) = d > 0.0 ? solution / d : 0.0;
            }
            // The break on Cancel leaves just the band loop; this one leaves the plate loop.
            if (!ok)
                break;
            StepProgress(progress);
        }
    } catch (...) {
        dropMade();
        throw;
    }
    EndRevo();
    // Removes the functions completed in this run too, so a system gets its ratio from an
    // uninterrupted run or not at all.
    if (!ok)
        dropMade();
    return ok;
}

void CFemCalc::GetDVVLGraphData(const QString& name, const CZoArray<int>& models, std::vector<CMElement*>& functions,
                                QStringList& names) const
{
    functions.clear();
    names.clear();
    for (int m = 0; m < models.GetSize(); ++m) {
        CHarloSystem* system = SystemOf(models[m], name);
        CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr;
        // An entry is added even when it is null, so position m in both lists belongs to
        // models[m].
        functions.push_back(etl ? etl->FindOneChild(QStringLiteral("dVVL"), kDVVLType) : nullptr);
        names << (etl ? m_project->GetModel(models[m])->GetName() : QString());
    }
}

void CFemCalc::GetStiffnessRatios(const QString& name, const CZoArray<int>& models,
                                  std::vector<CMElement*>& functions) const
{
    functions.clear();
    for (int m = 0; m < models.GetSize(); ++m) {
        CHarloSystem* system = SystemOf(models[m], name);
        functions.push_back(system ? ChildOfType(system->GetPartsEtl(0), kDpRatioType) : nullptr);
    }
}

void CFemCalc::CalcDVVL(const CZoArray<int>& models, const QStringList& systems)
{
    for (int m = 0; m < models.GetSize(); ++m) {
        CHarloModelData* model = m_project ? m_project->GetModel(models[m]) : nullptr;
        for (const QString& name : systems) {
            CHarloSystem* system = model ? SystemOf(models[m], name) : nullptr;
            CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr;
            if (!etl)
                continue;
            const std::vector<double> centres = BandCentres(*model);
            auto* dvvl = dynamic_cast<CZoFunc*>(etl->FindOneChild(QStringLiteral("dVVL"), kDVVLType));
            if (!dvvl)
                dvvl = new CZoFunc(QStringLiteral("dVVL"), int(centres.size()), etl, kDVVLType);
            // An existing function is reused, so its band count and frequencies are set anew and
            // its values cleared. If a decay is missing below, the result is zeros and not the
            // values of an earlier run.
            dvvl->SetDataCount(int(centres.size()));
            dvvl->SetDataIndices(centres);
            dvvl->SetAllValues(0.0);
            const auto* base = dynamic_cast<const CZoFunc*>(etl->FindOneChild(QStringLiteral("Transmission Decay[Base]")));
            const auto* now = dynamic_cast<const CZoFunc*>(etl->FindOneChild(QStringLiteral("Transmission Decay")));
            if (!base || !now)
                continue;
            CZoArray<int> plates, cavities;
            CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, true);
            std::vector<double> areas, densities, initial;
            for (int p = 0; p < plates.GetSize(); ++p) {
                // A panel without properties is left out of all three lists together, which keeps
                // them parallel for MassTerm.
                if (plates[p] < 0 || plates[p] >= model->GetPlateProps().GetSize())
                    continue;
                const PLATEPROP& props = model->GetPlateProps()[plates[p]];
                areas.push_back(PlateArea(*model, plates[p]));
                densities.push_back(props.dAreaDensity);
                initial.push_back(props.dDensity * props.dThickness2);
            }
            const double mass = MassTerm(areas, densities, initial);
            // Takes the mass effect out of the level change: 52 dB now, 50 dB as base and a mass
            // term of 3.01 dB give -1.01 dB. Bands beyond the shortest function keep 0.
            for (int i = 0; i < dvvl->GetDataCount() && i < base->GetDataCount() && i < now->GetDataCount(); ++i)
                dvvl->DataValue(i) = now->DataValue(i) - base->DataValue(i) - mass;
        }
    }
}
