/*
 * Computes absorption, insertion loss and transmission loss for one cavity, per shell facing it
 * and per trim part. Each calculation first stores the data it is given in m_data, because the
 * helpers take the frequency bands from there and place new result functions under it. Analytical
 * data goes through the trim engine shell by shell, whereas hybrid absorption and insertion loss
 * are worked back from loss factors. Part results are then averaged from the shell results, by
 * area for absorption and by transmitted energy for the two losses. The cavity's subsystem list
 * and the part lists come from m_model, whichever data is being evaluated.
 */
#include "modify/CCalcModelCavFunc.h"

#include "modify/CTLCalc.h"
#include "modify/ModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kC = 343.0;
constexpr double kRhoC = 1.21 * 343.0;
constexpr double kTwoPi = 6.28318530717959;

QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Searches depth first: a child is tested, then its whole subtree, before the next sibling. The
// root itself is not tested, and a negative typeId accepts any type.
template <class T>
T* FindNamed(const CMElement* root, const QString& name, int typeId = -1)
{
    for (CMElement* child : root->GetChildren()) {
        if (auto* t = DynamicDowncast<T>(child); t && child->GetName() == name && (typeId < 0 || child->GetID() == typeId))
            return t;
        if (T* deeper = FindNamed<T>(child, name, typeId))
            return deeper;
    }
    return nullptr;
}

// Writes the centre values of the data's frequency list as band axis, stopping at the shorter of
// the two counts.
void SetBandAxis(CZoFuncElement* f, const CSEAModelData& data)
{
    for (int b = 0; b < f->GetDataCount() && b < data.GetFreqCount(); ++b)
        f->DataIndex(b) = data.GetFreq(b);
}

IRevoUserInteraction& UI()
{
    return RevoContext().UserInteraction();
}

} // namespace

CCalcModelCavFunc::CCalcModelCavFunc(CASEAModelData* model, const QString& cavity)
    : m_model(model), m_cavity(cavity), m_plainCavity(Plain(cavity))
{
    m_geometry = m_model ? m_model->GetModelData(true) : nullptr;
    // A cavity the geometry does not hold leaves the volume at 0, which makes the hybrid
    // absorption 0 in all bands.
    const CModelCavity* c = m_geometry ? m_geometry->GetCavity(m_plainCavity) : nullptr;
    m_volume = c ? c->GetVolume() : 0.0;
}

bool CCalcModelCavFunc::IsAnalytical(const CSEAModelData* data) const
{
    return data && data->AsASEAData();
}

// --- functions ----------------------------------------------------------------------------------------

CZoVecFunc* CCalcModelCavFunc::GetCavityVecFunc(const QString& name, int typeId, bool attach)
{
    // An attached function is reused by name alone, without a type check, so each quantity needs a
    // name of its own. It keeps the columns and values of the earlier run; the callers empty it
    // before filling.
    if (attach)
        if (auto* found = FindNamed<CZoCavityFunc>(m_data, name))
            return found;
    const CZoVecFunc* faces = m_model->FindCavityFunc(m_plainCavity);
    const CModelSubsystemSet* subsystems = m_geometry->GetSubsystemSet();
    if (!faces || !subsystems)
        return nullptr;
    CZoSubsystemTable table;
    for (int i = 0; i < faces->GetSubsystemCount(); ++i) {
        const QString& s = faces->GetSubsystem(i);
        // Columns keep the order of the cavity's function in m_model, and shells get the "-F"
        // ending under which the averages later look them up. CalcHybridAbsorption relies on this
        // order when it copies column j to column j.
        table.Add(subsystems->GetShell(s) ? s + QStringLiteral("-F") : s);
    }
    // Without attach the function has no parent, and the caller must delete it.
    auto* f = new CCavityDBFunc(name, m_plainCavity, table, m_data->GetFreqCount(), attach ? m_data : nullptr, typeId);
    SetBandAxis(f, *m_data);
    return f;
}

CZoVecFunc* CCalcModelCavFunc::GetPartVecFunc(const QString& name, int typeId)
{
    if (auto* found = FindNamed<CZoCavityFunc>(m_data, name))
        return found;
    const CZoTrimDatabase* trims = m_model->GetTrimDatabase();
    if (!m_model->FindCavityFunc(m_plainCavity) || !trims || trims->GetSheetMetalCount() == 0)
        return nullptr;
    CZoSubsystemTable parts;
    // Column p stands for sheet metal p of the database; the averaging methods use one index for
    // both.
    for (int p = 0; p < trims->GetSheetMetalCount(); ++p) {
        const CZoSheetMetal* part = trims->GetSheetMetal(p);
        parts.Add(QStringLiteral("%1 %2").arg(part->GetPartNo()).arg(part->GetPartName()));
    }
    auto* f = new CZoCavityFunc(name, m_plainCavity, parts, m_data->GetFreqCount(), m_data, typeId);
    SetBandAxis(f, *m_data);
    return f;
}

// --- absorption ---------------------------------------------------------------------------------------

void CCalcModelCavFunc::CalcShellAbsorption(CZoVecFunc* result, int progressMode)
{
    // Absorption uses the trims of the data under evaluation, not those of m_model.
    CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    IRevoUserInteraction& ui = UI();
    // Mode 0 sets up its own progress range, -1 reports nothing, and other values only step a
    // range that the caller has set up.
    if (progressMode == 0)
        ui.SetProgressRange(0, result->GetSubsystemCount());
    CRevoProgressScope progressScope(ui, progressMode == 0);
    const int n = result->GetDataCount();
    std::vector<double> buf(static_cast<size_t>(n));
    std::vector<double> out(static_cast<size_t>(n));
    for (int j = 0; j < result->GetSubsystemCount(); ++j) {
        const QString shell = Plain(result->GetSubsystem(j));
        if (progressMode != -1) {
            ui.SetStatusText(QStringLiteral("Calculating [%1]...").arg(shell));
            ui.StepProgress();
        }
        CZoTrimMapSet* set = trims ? trims->GetTrimSet(shell) : nullptr;
        const int face = set ? set->GetFace(m_plainCavity) : -1;
        // A shell without trims, or whose trims have no face towards this cavity, keeps the values
        // it had on entry.
        if (face < 0)
            continue;
        CZoTrimEng engine(m_geometry, set);
        engine.m_bQuiet = true;
        // The first call fills buf with the area percentages that the second takes as input, so
        // their order is fixed. If either fails, the column is skipped; out may still hold the
        // previous shell's values.
        if (!engine.calcModifiedTrimAreaPercent(buf.data(), n, face)
            || !engine.calcAbsorptionCoefficient(out.data(), buf.data(), n, face))
            continue;
        for (int i = 0; i < n; ++i)
            result->DataValue(i, j) = out[size_t(i)];
    }
    progressScope.End();
}

// Splits the cavity's intrinsic damping loss factor among its shells in proportion to their part
// in the analytical cavity function, then turns each part into an absorption coefficient through A
// = 4 V w eta / c. With V = 3 m^3, 1000 Hz and eta = 0.01 the absorption area is about 2.2 m^2; a
// shell of 1 m^2 with a share of 0.25 gets about 0.55.
void CCalcModelCavFunc::CalcHybridAbsorption(CZoVecFunc* result, CZoVecFunc* leftover)
{
    // A scratch function outside the element tree, freed on return by the unique_ptr.
    std::unique_ptr<CZoVecFunc> T(GetCavityVecFunc(QString(), -1, false));
    const CZoVecFunc* C = m_model->FindCavityFunc(m_plainCavity);
    if (!T || !C)
        return;
    const int n = std::min({T->GetDataCount(), C->GetDataCount(), result->GetDataCount()});
    for (int j = 0; j < T->GetSubsystemCount() && j < C->GetSubsystemCount(); ++j)
        for (int i = 0; i < n; ++i)
            T->DataValue(i, j) = 4.0 * m_volume / kC * kTwoPi * m_data->GetFreq(i) * C->DataValue(i, j);
    // Starts at zero, so bands that receive no loss factor end with zero absorption.
    std::vector<double> eta(size_t(m_data->GetFreqCount()), 0.0);
    m_data->ExtractIntrinsicDlf(m_cavity, eta.data(), m_data->GetFreqCount());
    const int k = leftover ? leftover->GetIndex(m_plainCavity) : -1;
    const auto* totals = DynamicDowncast<CZoUnfixVecFunc>(T.get());
    for (int j = 0; j < result->GetSubsystemCount(); ++j) {
        // Clears all bands first: shells without geometry, share or area, and bands beyond the
        // common count n, then read 0.
        for (int i = 0; i < result->GetDataCount(); ++i)
            result->DataValue(i, j) = 0.0;
        const CModelShell* shell = m_geometry->GetShell(Plain(result->GetSubsystem(j)));
        const int t = T->GetIndex(result->GetSubsystem(j));
        if (!shell || t < 0 || !(shell->GetArea() > 0.0))
            continue;
        const double A = shell->GetArea();
        for (int i = 0; i < n; ++i) {
            // Also keeps bands without any absorption away from the division by total.
            if (!(T->DataValue(i, t) > 0.0))
                continue;
            double total = 0.0;
            if (totals)
                total = totals->GetTotal(i);
            else
                for (int c = 0; c < T->GetSubsystemCount(); ++c)
                    total += T->DataValue(i, c);
            const double share = T->DataValue(i, t) / total;
            // The leftover value of this cavity is the fraction held back from the shells; 0.2
            // leaves them 0.8. Without a leftover function or a column for the cavity, the whole
            // loss factor is shared out.
            const double r = k >= 0 && i < leftover->GetDataCount() ? 1.0 - leftover->DataValue(i, k) : 1.0;
            const double w = kTwoPi * m_data->GetFreq(i);
            const double v = r * eta[size_t(i)] * share * w * 4.0 * m_volume / (kC * A);
            result->DataValue(i, j) = std::isfinite(v) ? v : 0.0;
        }
    }
}

CZoVecFunc* CCalcModelCavFunc::CalcAbsorptionData(CSEAModelData* data, CZoVecFunc* leftover)
{
    if (!IsValid() || !data || (!data->AsASEAData() && !data->AsHSEAData()))
        return nullptr;
    m_data = data;
    CZoVecFunc* f = GetCavityVecFunc(ModifyFormat(ModifyStr::CavityAbsorptionName, {m_cavity}),
                                     ElementType::TrimAbsorption, true);
    if (!f)
        return nullptr;
    // The function may come from an earlier run; emptying it keeps old values out of columns that
    // the calculation skips.
    f->Empty();
    if (data->AsASEAData())
        CalcShellAbsorption(f, 0);
    else
        CalcHybridAbsorption(f, leftover);
    return f;
}

// --- insertion loss -----------------------------------------------------------------------------------

bool CCalcModelCavFunc::IsBareMap(const CZoTrimMap& map)
{
    for (int i = 0; i < map.GetTrimCount(); ++i) {
        const CZoTrim* t = map.GetTrim(i);
        if (!t->IsLayered() || t->GetLayerCount() > 0)
            return false;
    }
    return true;
}

// Computes one face's absorption or insertion loss on a temporary copy, leaving the given set
// unchanged. Returns false if there is no trim database or an engine step fails; out is then not
// to be used.
bool CCalcModelCavFunc::DummyLayerValues(CZoTrimMapSet* set, int face, bool absorption, double* out, int n)
{
    CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    if (!trims)
        return false;
    // A duplicate with an air-gap layer on the bare trims lets the engine compute the face as it
    // is; the duplicate stands in the database only while it is used.
    std::unique_ptr<CZoTrimMapSet> dummy(static_cast<CZoTrimMapSet*>(set->Duplicate(trims)));
    dummy->SetDummyTrimLayer(face);
    CZoTrimEng engine(m_geometry, dummy.get());
    engine.m_bQuiet = true;
    // The database's calculation options are handed to this engine before UpdateFuncs computes
    // with them.
    engine.SetAutoUnpeak(trims->DoAutoUnpeak());
    engine.SetMaxFieldAngle(trims->GetMaxFieldAngle());
    engine.SetFieldAngleResolution(trims->GetFieldAngleRes());
    engine.SetTrimCalcMethod(trims->GetTrimCalcMethod());
    engine.DoILUnpeak(trims->DoILUnpeak());
    engine.DoTDist(trims->DoTDist());
    // Failures are carried in ok instead of returned at once, so that the removal of the duplicate
    // below is reached on each path.
    bool ok = engine.UpdateFuncs();
    if (ok) {
        if (absorption) {
            std::vector<double> buf(static_cast<size_t>(n));
            ok = engine.calcModifiedTrimAreaPercent(buf.data(), n, face)
                && engine.calcAbsorptionCoefficient(out, buf.data(), n, face);
        } else {
            ok = engine.calcShellAveragedIL(out, n, face);
        }
    }
    // The duplicate must leave the database before the unique_ptr destroys it, otherwise the
    // database would keep a pointer to freed memory.
    trims->DeleteChild(dummy.get(), false);
    return ok;
}

void CCalcModelCavFunc::CalcShellIL(CZoVecFunc* result, int progressMode)
{
    CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    IRevoUserInteraction& ui = UI();
    if (progressMode == 0)
        ui.SetProgressRange(0, result->GetSubsystemCount());
    CRevoProgressScope progressScope(ui, progressMode == 0);
    const int n = result->GetDataCount();
    std::vector<double> out(static_cast<size_t>(n));
    for (int j = 0; j < result->GetSubsystemCount(); ++j) {
        const QString shell = Plain(result->GetSubsystem(j));
        if (progressMode != -1) {
            ui.SetStatusText(QStringLiteral("Calculating [%1]...").arg(shell));
            ui.StepProgress();
        }
        CZoTrimMapSet* set = trims ? trims->GetTrimSet(shell) : nullptr;
        const int face = set ? set->GetFace(m_plainCavity) : -1;
        if (face < 0)
            continue;
        bool ok;
        // A bare face takes the way through the dummy air-gap layer; a face with layers goes
        // straight to the engine.
        if (IsBareMap(*set->GetTrimMap(face))) {
            ok = DummyLayerValues(set, face, false, out.data(), n);
        } else {
            CZoTrimEng engine(m_geometry, set);
            engine.m_bQuiet = true;
            ok = engine.calcShellAveragedIL(out.data(), n, face);
        }
        // The buffer is shared by all shells, so it is copied only after success; a failed shell
        // would otherwise show its predecessor's curve.
        if (ok)
            for (int i = 0; i < n; ++i)
                result->DataValue(i, j) = out[size_t(i)];
    }
    progressScope.End();
}

double CCalcModelCavFunc::CalcRadiationPerMass(int band, const CZoTrimMapSet& set, const CZoTrimMap& map) const
{
    const COctaveManager& bands = m_data->GetOctaveManager();
    const double fl = bands.GetLowerFreq(band), fu = bands.GetUpperFreq(band);
    const double A = set.GetArea(), P = set.GetPerimeter();
    double sum = 0.0;
    for (int t = 0; t < map.GetTrimCount(); ++t) {
        const CZoTrim* trim = map.GetTrim(t);
        double m = 0.0, B = 0.0, eta = 0.0;
        if (!trim->GetBasePlateProps(band, m, B, eta, false, true) || !(m > 0.0))
            continue;
        // The applied area is a fraction of the plate, not square metres, which is why the
        // uncovered part below is 1 minus the total.
        sum += CZoTrimEng::CalcAveSrad(fl, fu, A, m, B, P, kC) * trim->GetAppliedArea() / m;
    }
    double m = 0.0, B = 0.0, eta = 0.0;
    if (set.GetBasePlateProps(band, m, B, eta) && m > 0.0)
        sum += CZoTrimEng::CalcAveSrad(fl, fu, A, m, B, P, kC) * (1.0 - map.GetTotalTrimArea()) / m;
    return sum;
}

// Compares the radiation implied by the hybrid plate-to-cavity CLF with that of the bare base
// plate. From eta = rho c sigma / (w m), the CLF gives sigma/m = w eta / (rho c), and dividing by
// CalcRadiationPerMass leaves the transmitted energy ratio h. At 1000 Hz, a CLF of 0.0008 and
// 0.125 m^2/kg give h of about 0.097, or 10.1 dB.
void CCalcModelCavFunc::CalcHybridShellIL(CZoVecFunc* result, int column)
{
    for (int i = 0; i < result->GetDataCount(); ++i)
        result->DataValue(i, column) = 0.0;
    const QString s = result->GetSubsystem(column);
    const QString shell = Plain(s);
    // The trims come from m_model, the analytical model, while the CLF below comes from the hybrid
    // data.
    CZoTrimDatabase* trims = m_model->GetTrimDatabase();
    CZoTrimMapSet* set = trims ? trims->GetTrimSet(shell) : nullptr;
    const int face = set ? set->GetFace(m_plainCavity) : -1;
    if (face < 0)
        return;
    const CZoTrimMap* map = set->GetTrimMap(face);
    trims->ResetExtDb(*m_geometry);
    const CZoClfFunc* F = m_data->ExtractClf(s, m_cavity);
    const int index = F ? F->GetIndex(s) : -1;
    // A face without trims stays at 0 dB here; it does not go through the dummy layer as in
    // CalcShellIL.
    if (!map || map->GetTrimCount() == 0 || index < 0)
        return;
    for (int i = 0; i < result->GetDataCount() && i < F->GetDataCount(); ++i) {
        const double R = CalcRadiationPerMass(i, *set, *map);
        if (!(R > 0.0))
            continue;
        const double h = kTwoPi * m_data->GetFreq(i) * F->DataValue(i, index) / kRhoC / R;
        // The logarithm needs a positive, finite ratio; other bands stay at 0 dB. A ratio above 1
        // gives a negative insertion loss.
        if (h > 0.0 && std::isfinite(h))
            result->DataValue(i, column) = -10.0 * std::log10(h);
    }
}

CZoVecFunc* CCalcModelCavFunc::CalcILData(CSEAModelData* data)
{
    if (!IsValid() || !data || (!data->AsASEAData() && !data->AsHSEAData()))
        return nullptr;
    m_data = data;
    CZoVecFunc* f = GetCavityVecFunc(ModifyFormat(ModifyStr::CavityILName, {m_cavity}), ElementType::TrimInsertionLoss,
                                     true);
    if (!f)
        return nullptr;
    f->Empty();
    if (data->AsASEAData())
        CalcShellIL(f, 0);
    else
        for (int j = 0; j < f->GetSubsystemCount(); ++j)
            CalcHybridShellIL(f, j);
    return f;
}

// --- by trim part -------------------------------------------------------------------------------------

void CCalcModelCavFunc::AreaAverage(const CZoVecFunc& shells, CZoVecFunc& parts, int part) const
{
    const CZoSheetMetal* metal = m_model->GetTrimDatabase()->GetSheetMetal(part);
    const CZoVecFunc* cavityFunc = m_model->FindCavityFunc(m_plainCavity);
    for (int i = 0; i < parts.GetDataCount(); ++i) {
        parts.DataValue(i, part) = 0.0;
        double area = 0.0, sum = 0.0;
        for (const QString& name : metal->GetPlateList()) {
            // A part may extend beyond this cavity; only its plates in the cavity's function are
            // counted.
            if (!cavityFunc || cavityFunc->GetIndex(name) < 0)
                continue;
            const CModelShell* shell = m_geometry->GetShell(name);
            if (!shell)
                return; // a name the model does not hold ends the part
            const int column = shells.GetIndex(name + QStringLiteral("-F"));
            const double v = column >= 0 && i < shells.GetDataCount() ? shells.DataValue(i, column) : 0.0;
            area += shell->GetArea();
            sum += shell->GetArea() * v;
        }
        if (area > 0.0)
            parts.DataValue(i, part) = sum / area;
    }
}

// Averages decibels through the energy they let pass, so the weakest plate dominates: equal areas
// at 10 and 20 dB give (0.1 + 0.01) / 2 = 0.055, or 12.6 dB, not 15. A plate without a column
// counts as 0 dB, that is, as letting everything through.
void CCalcModelCavFunc::EnergyAverage(const CZoVecFunc& shells, CZoVecFunc& parts, int part) const
{
    const CZoSheetMetal* metal = m_model->GetTrimDatabase()->GetSheetMetal(part);
    const CZoVecFunc* cavityFunc = m_model->FindCavityFunc(m_plainCavity);
    for (int i = 0; i < parts.GetDataCount(); ++i) {
        parts.DataValue(i, part) = 0.0;
        double area = 0.0, energy = 0.0;
        for (const QString& name : metal->GetPlateList()) {
            if (!cavityFunc || cavityFunc->GetIndex(name) < 0)
                continue;
            const CModelShell* shell = m_geometry->GetShell(name);
            if (!shell)
                return;
            const int column = shells.GetIndex(name + QStringLiteral("-F"));
            const double v = column >= 0 && i < shells.GetDataCount() ? shells.DataValue(i, column) : 0.0;
            area += shell->GetArea();
            energy += shell->GetArea() * std::pow(10.0, -0.1 * v);
        }
        if (energy > 0.0 && area > 0.0)
            parts.DataValue(i, part) = -10.0 * std::log10(energy / area);
    }
}

CZoVecFunc* CCalcModelCavFunc::CalcPartAbsorptionData(CSEAModelData* data, CZoVecFunc* leftover)
{
    // Has to come first: besides the shell values it sets m_data, which GetPartVecFunc uses to
    // find or create the part function.
    CZoVecFunc* shells = CalcAbsorptionData(data, leftover);
    CZoVecFunc* parts = shells ? GetPartVecFunc(ModifyFormat(ModifyStr::PartAbsorptionName, {m_cavity}),
                                                ElementType::TrimAbsorption)
                               : nullptr;
    if (!parts)
        return nullptr;
    for (int p = 0; p < parts->GetSubsystemCount(); ++p)
        AreaAverage(*shells, *parts, p);
    return parts;
}

CZoVecFunc* CCalcModelCavFunc::CalcPartILData(CSEAModelData* data)
{
    CZoVecFunc* shells = CalcILData(data);
    CZoVecFunc* parts = shells ? GetPartVecFunc(ModifyFormat(ModifyStr::PartILName, {m_cavity}),
                                                ElementType::TrimInsertionLoss)
                               : nullptr;
    if (!parts)
        return nullptr;
    for (int p = 0; p < parts->GetSubsystemCount(); ++p)
        EnergyAverage(*shells, *parts, p);
    return parts;
}

// Works for analytical and hybrid data alike, since CTLCalc supplies the shell values; kind is
// passed on to it unchanged.
CZoVecFunc* CCalcModelCavFunc::CalcTLData(CSEAModelData* data, int kind)
{
    if (!IsValid() || !data)
        return nullptr;
    m_data = data;
    CTLCalc tl(data);
    CZoVecFunc* shells = tl.GetCavityTL(m_cavity, kind);
    CZoVecFunc* parts = shells ? GetPartVecFunc(ModifyFormat(ModifyStr::PartTLName, {m_cavity}),
                                                ElementType::TransmissionLoss)
                               : nullptr;
    if (!parts)
        return nullptr;
    for (int p = 0; p < parts->GetSubsystemCount(); ++p)
        EnergyAverage(*shells, *parts, p);
    return parts;
}

// --- one plate ----------------------------------------------------------------------------------------

CZoFunc* CCalcModelCavFunc::CalcPlateAbsorption(const QString& shell, CSEAModelData* data, int)
{
    if (!IsValid() || !IsAnalytical(data))
        return nullptr;
    m_data = data;
    const QString name = ModifyFormat(ModifyStr::PlateAbsorptionName, {shell, m_cavity});
    CZoFunc* f = FindNamed<CZoFunc>(data, name, ElementType::TrimAbsorption);
    if (!f) {
        f = new CZoFunc(name, data->GetFreqCount(), data, ElementType::TrimAbsorption);
        SetBandAxis(f, *data);
    }
    CZoTrimDatabase* trims = data->GetTrimDatabase();
    CZoTrimMapSet* set = trims ? trims->GetTrimSet(Plain(shell)) : nullptr;
    const int face = set ? set->GetFace(m_plainCavity) : -1;
    // Still returns the function when the plate has no face towards this cavity; its values are
    // then left as they were.
    if (face < 0)
        return f;
    const int n = f->GetDataCount();
    std::vector<double> out(size_t(n), 0.0), buf(size_t(n), 0.0);
    bool ok;
    // A bare face is computed through the dummy layer, with the flag that selects absorption
    // instead of insertion loss.
    if (IsBareMap(*set->GetTrimMap(face))) {
        ok = DummyLayerValues(set, face, true, out.data(), n);
    } else {
        CZoTrimEng engine(m_geometry, set);
        engine.m_bQuiet = true;
        ok = engine.calcModifiedTrimAreaPercent(buf.data(), n, face)
            && engine.calcAbsorptionCoefficient(out.data(), buf.data(), n, face);
    }
    if (ok)
        for (int i = 0; i < n; ++i)
            f->DataValue(i) = out[size_t(i)];
    return f;
}

// --- part predicates ----------------------------------------------------------------------------------

bool CCalcModelCavFunc::PartAtContainsSubsystem(const QString& subsystem, int index) const
{
    const CZoTrimDatabase* trims = m_model ? m_model->GetTrimDatabase() : nullptr;
    const CZoSheetMetal* part = trims ? trims->GetSheetMetal(index) : nullptr;
    return part && part->ContainsSubsystem(subsystem);
}

bool CCalcModelCavFunc::PartContainsSubsystem(const QString& subsystem, const QString& partName) const
{
    const CZoTrimDatabase* trims = m_model ? m_model->GetTrimDatabase() : nullptr;
    const CZoSheetMetal* part = trims ? trims->GetSheetMetal(partName) : nullptr;
    return part && part->ContainsSubsystem(subsystem);
}
