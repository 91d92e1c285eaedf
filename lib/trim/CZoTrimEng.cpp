/*
 * Computes insertion loss and absorption of layered trims band by band and turns them into
 * coupling and damping loss factors between a shell and its cavities. TrimIL and TrimAbsorption
 * build a layer stack for one trim; FaceTransmissionFactor and calcAbsorptionCoefficient average
 * over a face by applied area; CalcML, CalcRClf and CalcIDlf add the shell and cavity data.
 * UpdateFuncs stores the spectra in the trims, yet the other calculations recompute layered trims
 * from their layers and read stored functions only for spectra trims. CheckSet guards the
 * calculations that dereference the set.
 */
#include "trim/CZoTrimEng.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "trim/CZoAcousticConst.h"
#include "trim/CZoMassLaw.h"
#include "trim/CZoPlateWave.h"
#include "trim/CZoTransferMatrix.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "trim/TrimFuncUtil.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace ZoAcoustic;

namespace {
/// Below this surface mass a solid layer of a trim is no heavy layer (kg/m^2).
constexpr double kHeavyLayerMass = 0.5;
/// Fibre diameter assumed when a fibre layer's flow resistivity is estimated (m).
constexpr double kFibreDiameter = 1e-5;
/// Thickness distribution: relative thicknesses and weights of a trim's spring layers.
constexpr double kTDistScale[] = {0.8, 0.9, 1.0, 1.1, 1.2};
// The weights are symmetric about the nominal thickness at index 2, which TrimIL uses alone when
// no distribution applies. Both arrays must keep the same length as the loop there, five entries.
constexpr double kTDistWeight[] = {1.0, 2.0, 3.0, 2.0, 1.0};

bool Finite(double v)
{
    return std::isfinite(v);
}
} // namespace

// Angle, resolution and method are copied once, so later changes of these options in the database
// do not reach an existing engine. If the set has no database as parent, the members keep their
// defaults.
CZoTrimEng::CZoTrimEng(const CModelData* model, CZoTrimMapSet* set) : m_model(model), m_set(set)
{
    if (const auto* db = set ? DynamicDowncast<CZoTrimDatabase>(set->GetParent()) : nullptr) {
        m_dMaxFieldAngle = db->GetMaxFieldAngle();
        m_nFieldAngleRes = db->GetFieldAngleRes();
        m_nCalcMethod = db->GetTrimCalcMethod();
    }
}

// Bands are on until switched off: growing the list fills it with 1. SetCalcFreq(5, false) on an
// empty list leaves bands 0 to 4 on and turns only band 5 off.
void CZoTrimEng::SetCalcFreq(int band, bool flag)
{
    if (band < 0)
        return;
    if (size_t(band) >= m_flags.size())
        m_flags.resize(size_t(band) + 1, 1);
    m_flags[size_t(band)] = flag ? 1 : 0;
}

bool CZoTrimEng::Flagged(int band) const
{
    // Bands past the end of the list count as on. A negative band becomes a huge size_t and lands
    // in the same case.
    return size_t(band) >= m_flags.size() || m_flags[size_t(band)] != 0;
}

// The database's band table goes before the model's; UpdateFuncs picks its table by the same rule.
int CZoTrimEng::BandCount() const
{
    if (const auto* db = m_set ? DynamicDowncast<CZoTrimDatabase>(m_set->GetParent()) : nullptr) {
        if (!db->GetBands().IsEmpty())
            return db->GetBands().GetFreqCount();
    }
    return m_model ? m_model->GetFreqCount() : 0;
}

// The frequency known to the set's functions goes before the model's. A result of 0 means unknown,
// and the band loops then write 0 for that band.
double CZoTrimEng::BandFreq(int band) const
{
    const double f = m_set ? m_set->BandFrequency(band) : 0.0;
    if (f > 0.0)
        return f;
    return m_model ? m_model->GetFreq(band) : 0.0;
}

void CZoTrimEng::BandEdges(int band, double& fl, double& fu) const
{
    const COctaveManager* bands = nullptr;
    if (const auto* db = m_set ? DynamicDowncast<CZoTrimDatabase>(m_set->GetParent()) : nullptr)
        bands = db->GetBands().IsEmpty() ? nullptr : &db->GetBands();
    if (!bands && m_model && !m_model->GetOctaveManager().IsEmpty())
        bands = &m_model->GetOctaveManager();
    fl = bands ? bands->GetLowerFreq(band) : 0.0;
    fu = bands ? bands->GetUpperFreq(band) : 0.0;
    // Without usable edges from a table the band is taken as a third octave around its centre:
    // 1000 Hz gives about 891 to 1122 Hz.
    if (!(fl > 0.0) || !(fu > fl)) {
        const double f = BandFreq(band);
        fl = f / std::pow(2.0, 1.0 / 6.0);
        fu = f * std::pow(2.0, 1.0 / 6.0);
    }
}

// Returns false so that callers can record the message and leave in one statement. Quiet mode
// silences only the log; GetLastError still gets the text.
bool CZoTrimEng::Fail(const QString& message)
{
    m_lastError = message;
    if (!m_bQuiet)
        qWarning().noquote() << message;
    return false;
}

// Stops at the first problem and leaves its text as the last error. It has to run before the
// loss-factor calculations, which use the set pointer and divide by the plate mass without further
// tests.
bool CZoTrimEng::CheckSet()
{
    m_lastError.clear();
    if (!m_set)
        return Fail(QStringLiteral("No trim set."));
    const QString name = m_set->GetName();
    if (!Finite(m_set->GetArea()) || !(m_set->GetArea() > 0.0))
        return Fail(QStringLiteral("Trim set \"%1\": the shell area must be above 0.").arg(name));
    if (m_set->GetBaseLayerCount() == 0)
        return Fail(QStringLiteral("Trim set \"%1\": the shell has no plate.").arg(name));
    for (const auto& l : m_set->GetBaseLayers()) {
        const QString problem = l->Validate();
        if (!problem.isEmpty())
            return Fail(QStringLiteral("Trim set \"%1\": %2").arg(name, problem));
    }
    // Band 0 stands for all bands here, to establish that the plate has a mass at all.
    double m = 0.0, B = 0.0, eta = 0.0;
    if (!m_set->GetBasePlateProps(0, m, B, eta) || !(m > 0.0))
        return Fail(QStringLiteral("Trim set \"%1\": the plate has no mass.").arg(name));
    for (int face = 0; face < 2; ++face) {
        const CZoTrimMap* map = m_set->GetTrimMap(face);
        for (int i = 0; map && i < map->GetTrimCount(); ++i) {
            const CZoTrim* t = map->GetTrim(i);
            // The small excess over 1 allows for rounding. Only each single share is bounded, not
            // the sum over a face; the face sums therefore limit their uncovered rest to 0 or
            // more.
            if (!Finite(t->GetAppliedArea()) || t->GetAppliedArea() < 0.0 || t->GetAppliedArea() > 1.0 + 1e-9)
                return Fail(QStringLiteral("Trim set \"%1\": trim %2 has an applied area outside 0 to 1.").arg(name).arg(i + 1));
            for (const auto& l : t->GetLayers()) {
                const QString problem = l->Validate();
                if (!problem.isEmpty())
                    return Fail(QStringLiteral("Trim set \"%1\": %2").arg(name, problem));
            }
        }
    }
    return true;
}

// rho and c start at the defaults and are replaced one by one, so a fluid with a valid density but
// no usable speed of sound still contributes its density. A missing cavity or a volume not above 0
// fails, since the loss factors divide by V.
bool CZoTrimEng::CavityProps(const QString& cavity, double& V, double& rho, double& c)
{
    V = 0.0;
    rho = kRho0;
    c = kC0;
    const CModelCavity* cav = m_model ? m_model->GetCavity(cavity) : nullptr;
    if (!cav)
        return Fail(QStringLiteral("Cavity \"%1\" is not in the model.").arg(cavity));
    V = cav->GetVolume();
    if (!Finite(V) || !(V > 0.0))
        return Fail(QStringLiteral("Cavity \"%1\": the volume must be above 0.").arg(cavity));
    if (const auto* fluid = dynamic_cast<const CModelFluid*>(m_model->GetMaterial(cav->GetFluid()))) {
        if (fluid->GetDensity() > 0.0 && Finite(fluid->GetDensity()))
            rho = fluid->GetDensity();
        if (fluid->GetSpeedOfSound() > 0.0 && Finite(fluid->GetSpeedOfSound()))
            c = fluid->GetSpeedOfSound();
    }
    return true;
}

// --- layers -----------------------------------------------------------------------------------

double CZoTrimEng::GapLossFactor() const
{
    // Read from the database on each call, unlike the options copied in the constructor, so a
    // change takes effect at once.
    const auto* db = m_set ? DynamicDowncast<CZoTrimDatabase>(m_set->GetParent()) : nullptr;
    return db ? db->GetGapLossFactor() : kGapLossFactor;
}

// Adds one layer to the stack, as air, plate, limp mass or equivalent fluid, depending on its type
// and the data it has. The scale stretches only gaps and porous layers; plates and septa keep
// their thickness and mass.
void CZoTrimEng::AddLayer(CZoTransferMatrix& tm, const CZoTrimLayer& l, double scale, double f) const
{
    const double d = l.m_dThickness;
    if (!(d > 0.0))
        return;
    switch (l.GetType()) {
    case CZoTrimLayer::gap:
        tm.AddAir(d * scale, GapLossFactor());
        return;
    case CZoTrimLayer::plate:
    case CZoTrimLayer::septum: {
        const double m = l.GetSurfaceMass();
        // A Poisson's ratio outside the physical range of an isotropic material is replaced by
        // 0.3, which keeps the stiffness formula away from its singular values.
        const double nu = (l.m_dPoisson > -1.0 && l.m_dPoisson < 0.5) ? l.m_dPoisson : 0.3;
        // Without a Young's modulus, constant or frequency dependent, the layer acts through its
        // mass alone.
        if (l.m_dE > 0.0 || l.IsEDependsOnFreq())
            tm.AddPlate(m, CZoPlateWave::BendingStiffness(l.GetE(f), d, nu), l.GetEta(f));
        else
            tm.AddLimpPanel(m);
        return;
    }
    default: {
        double sigma = l.m_dFlowRes;
        const auto* db = m_set ? DynamicDowncast<CZoTrimDatabase>(m_set->GetParent()) : nullptr;
        // Only fibre layers without a given resistivity are estimated, and only if the database
        // allows it or there is none. A density of 30 kg/m^3 gives about 5790 N s/m^4.
        if (!(sigma > 0.0) && l.GetType() == CZoTrimLayer::fibre && l.m_dDensity > 0.0 && (!db || db->GetCalcFlowRes()))
            sigma = 3.18e-9 * std::pow(l.m_dDensity, 1.53) / (kFibreDiameter * kFibreDiameter); // Bies & Hansen 1980
        // A layer that still has no flow resistivity is treated as an air gap of the same
        // thickness.
        if (!(sigma > 0.0)) {
            tm.AddAir(d * scale, GapLossFactor());
            return;
        }
        const double phi = l.m_dPorosity > 0.0 && l.m_dPorosity <= 1.0 ? l.m_dPorosity : 1.0;
        const double alpha = std::max(1.0, l.m_dTortuosity);
        // The JCA model needs both characteristic lengths and a given porosity. Otherwise the Miki
        // model is used, which gets by with the flow resistivity alone.
        const bool jca = l.m_dVCL > 0.0 && l.m_dTCL > 0.0 && l.m_dPorosity > 0.0;
        // The frame of a fibre layer with known density moves along with the air, so its mass
        // enters the fluid's density. Other porous layers are calculated with a frame at rest.
        const bool limp = l.GetType() == CZoTrimLayer::fibre && l.m_dDensity > 0.0;
        const double vcl = l.m_dVCL, tcl = l.m_dTCL, rhoFrame = l.m_dDensity;
        // The stack keeps this function and calls it with its own frequency, which hides the outer
        // f. Everything is captured by value because the locals are gone by the time it runs.
        tm.AddFluid([=](double f) {
            CZoEquivalentFluid fl = jca ? CZoPorousModel::JCA(f, sigma, phi, alpha, vcl, tcl)
                                        : CZoPorousModel::MikiFluid(f, sigma);
            return limp ? CZoPorousModel::Limp(fl, rhoFrame, jca ? phi : 1.0) : fl;
        }, d * scale);
        return;
    }
    }
}

// Adds the trim without the plate behind it; the callers append the base plate last to close the
// stack. The scale reaches only the spring layers, so a thickness distribution shifts the
// resonance without changing the heavy layers.
void CZoTrimEng::AddTrimLayers(CZoTransferMatrix& tm, const CZoTrim& trim, double scale, double f) const
{
    // Sound comes from the cavity: the outermost layer first.
    for (int i = trim.GetLayerCount() - 1; i >= 0; --i) {
        const CZoTrimLayer& l = *trim.GetLayer(i);
        const bool spring = l.GetType() == CZoTrimLayer::gap || l.IsPorous();
        AddLayer(tm, l, spring ? scale : 1.0, f);
    }
}

double CZoTrimEng::BareMass(double f) const
{
    double m = 0.0, B = 0.0, eta = 0.0;
    // The band index is not known here: the constant values of the base layers.
    CompositeBasePlate(m_set->GetBaseLayers(), f, 0.0, 0.0, true, m, B, eta);
    return m;
}

double CZoTrimEng::TrimIL(const CZoTrim& trim, double f) const
{
    if (!(f > 0.0))
        return 0.0;
    const double m0 = BareMass(f);
    const int steps = std::clamp(m_nFieldAngleRes, 1, 100000);
    double il;
    // Method 0 ignores stiffness and spacing of the layers and only adds their mass to the
    // plate's.
    if (m_nCalcMethod == 0) {
        const double w = kTwoPi * f;
        const double t0 = CZoMassLaw::FieldTau(m0, w, m_dMaxFieldAngle, steps, kRho0, kC0);
        const double t1 = CZoMassLaw::FieldTau(m0 + trim.GetLayerMass(), w, m_dMaxFieldAngle, steps, kRho0, kC0);
        il = 10.0 * std::log10(t0 / t1);
    } else {
        // The base plate enters as a limp panel: its coincidence belongs to the resonant path
        // of the SEA model, not to the trim's insertion loss.
        CZoTransferMatrix bare;
        bare.AddLimpPanel(m0);
        const double t0 = bare.FieldTau(f, m_dMaxFieldAngle, steps);
        const bool tdist = m_bTDist && TDistCheck(trim, m_bAutoUnpeak);
        double t1 = 0.0;
        double wsum = 0.0;
        // The transmission factors are averaged, not the dB values, because it is transmitted
        // power that adds up over the area. With a distribution the weights sum to 9; without one
        // only the nominal case runs and its weight of 3 cancels in the division.
        for (int k = 0; k < 5; ++k) {
            if (!tdist && k != 2)
                continue;
            CZoTransferMatrix tm;
            AddTrimLayers(tm, trim, kTDistScale[k], f);
            tm.AddLimpPanel(m0);
            t1 += kTDistWeight[k] * tm.FieldTau(f, m_dMaxFieldAngle, steps);
            wsum += kTDistWeight[k];
        }
        t1 /= wsum;
        il = t1 > 0.0 ? 10.0 * std::log10(t0 / t1) : 0.0;
    }
    if (!Finite(il))
        il = 0.0;
    if (m_bILUnpeak || (m_bAutoUnpeak && FindDoubleLayer(trim) >= 0)) {
        // Unpeak: the mass-spring dip is not allowed to make the trim worse than no trim.
        const int heavy = FindDoubleLayer(trim);
        // With an offset of 2 a dip to -3 dB is raised to 2 dB; with no heavy layer or a negative
        // offset it is raised to 0.
        const double floor = heavy >= 0 ? std::max(0.0, trim.GetLayer(heavy)->m_dUnpeakOffset) : 0.0;
        il = std::max(il, floor);
    }
    return il;
}

// Share of the incident field dissipated in the trim and the plate behind it. Unlike in TrimIL the
// plate enters with its stiffness and damping, and the layers have their nominal thickness without
// a distribution.
double CZoTrimEng::TrimAbsorption(const CZoTrim& trim, double f) const
{
    if (!(f > 0.0))
        return 0.0;
    const int steps = std::clamp(m_nFieldAngleRes, 1, 100000);
    CZoTransferMatrix tm;
    AddTrimLayers(tm, trim, 1.0, f);
    double m = 0.0, B = 0.0, eta = 0.0;
    CompositeBasePlate(m_set->GetBaseLayers(), f, 0.0, 0.0, true, m, B, eta);
    tm.AddPlate(m, B, eta);
    const double a = tm.FieldDissipation(f, m_dMaxFieldAngle, steps);
    return Finite(a) ? std::clamp(a, 0.0, 1.0) : 0.0;
}

// The same dissipation for the plate without trim, used for the untrimmed part of a face.
double CZoTrimEng::PlateAbsorption(double f) const
{
    if (!(f > 0.0) || !m_set)
        return 0.0;
    double m = 0.0, B = 0.0, eta = 0.0;
    if (!CompositeBasePlate(m_set->GetBaseLayers(), f, 0.0, 0.0, true, m, B, eta))
        return 0.0;
    CZoTransferMatrix tm;
    tm.AddPlate(m, B, eta);
    const double a = tm.FieldDissipation(f, m_dMaxFieldAngle, std::clamp(m_nFieldAngleRes, 1, 100000));
    return Finite(a) ? std::clamp(a, 0.0, 1.0) : 0.0;
}

// --- functions --------------------------------------------------------------------------------

bool CZoTrimEng::UpdateFuncs()
{
    if (!CheckSet())
        return false;
    const int n = BandCount();
    const auto* db = DynamicDowncast<CZoTrimDatabase>(m_set->GetParent());
    COctaveManager bands = db && !db->GetBands().IsEmpty() ? db->GetBands()
                           : m_model ? m_model->GetOctaveManager() : COctaveManager();
    // The loops below index this table with n, so the two sources must agree on the number of
    // bands.
    if (n == 0 || bands.GetFreqCount() != n)
        return Fail(QStringLiteral("Trim set \"%1\": no frequency bands.").arg(m_set->GetName()));
    for (int face = 0; face < 2; ++face) {
        CZoTrimMap* map = m_set->GetTrimMap(face);
        for (int i = 0; map && i < map->GetTrimCount(); ++i) {
            CZoTrim* t = map->GetTrim(i);
            // Spectra trims keep the functions they were given.
            if (!t->IsLayered())
                continue;
            t->CreateFuncs(bands);
            CZoFunc* il = t->GetIL();
            CZoFunc* ab = t->GetAbsorption();
            // CreateFuncs only fills empty slots, so functions with another number of bands must
            // be removed before new ones can be made.
            if (il->GetDataCount() != n || ab->GetDataCount() != n) {
                t->SetFunc(CZoTrim::funcIL, nullptr);
                t->SetFunc(CZoTrim::funcAbsorption, nullptr);
                t->CreateFuncs(bands);
                il = t->GetIL();
                ab = t->GetAbsorption();
            }
            for (int b = 0; b < n; ++b) {
                const double f = bands.GetFreq(b);
                il->DataIndex(b) = f;
                ab->DataIndex(b) = f;
                // A band that is switched off is overwritten with 0 and does not keep its earlier
                // value.
                il->DataValue(b) = Flagged(b) ? TrimIL(*t, f) : 0.0;
                ab->DataValue(b) = Flagged(b) ? TrimAbsorption(*t, f) : 0.0;
            }
            t->SetILFromLayers(true);
        }
    }
    auto loss = TrimFunc::MakeSpectrum(QStringLiteral("Plate Loss Factor"), bands, 0.0);
    // Bands without a usable plate keep the 0 the spectrum was made with.
    for (int b = 0; b < n; ++b) {
        double m = 0.0, B = 0.0, eta = 0.0;
        if (m_set->GetBasePlateProps(b, m, B, eta))
            loss->DataValue(b) = eta;
    }
    m_set->CopyLossFactorFunc(loss.get());
    return true;
}

// Factor by which the trims of a face reduce the transmitted power, averaged by area; uncovered
// area passes everything. A 10 dB trim on half the face gives 0.5 + 0.5 * 0.1 = 0.55. A face
// without a map gives 1, which changes nothing.
double CZoTrimEng::FaceTransmissionFactor(int face, int band, double f) const
{
    const CZoTrimMap* map = m_set->GetTrimMap(face);
    if (!map)
        return 1.0;
    double covered = 0.0;
    double through = 0.0;
    for (int i = 0; i < map->GetTrimCount(); ++i) {
        const CZoTrim* t = map->GetTrim(i);
        const double a = t->GetAppliedArea();
        const double il = t->IsLayered() ? TrimIL(*t, f) : TrimFunc::Value(t->GetIL(), band, 0.0);
        covered += a;
        through += a * std::pow(10.0, -0.1 * il);
    }
    // Trims that together cover more than the face leave no uncovered part, never a negative one.
    return std::max(0.0, 1.0 - covered) + through;
}

bool CZoTrimEng::CalcML(const QString& cavity1, const QString& cavity2, double* out, int count, bool quiet)
{
    const bool wasQuiet = m_bQuiet;
    // Quiet holds for the checks only and is put back before the result is tested, so an early
    // return cannot leave the engine muted.
    m_bQuiet = m_bQuiet || quiet;
    double V = 0.0, rho = kRho0, c = kC0;
    const bool ok = out && count >= 0 && CheckSet() && CavityProps(cavity1, V, rho, c);
    m_bQuiet = wasQuiet;
    if (!ok)
        return false;
    const double S = m_set->GetArea();
    const int steps = std::clamp(m_nFieldAngleRes, 1, 100000);
    for (int b = 0; b < count; ++b) {
        out[b] = 0.0;
        const double f = BandFreq(b);
        if (!Flagged(b) || !(f > 0.0))
            continue;
        const double w = kTwoPi * f;
        const double tau0 = CZoMassLaw::FieldTau(BareMass(f), w, m_dMaxFieldAngle, steps, rho, c);
        // The two faces act in series, so their factors multiply: 0.55 on one and 0.1 on the other
        // leave 0.055 of the bare plate's transmission. The bare value uses the fluid of cavity1.
        const double tau = tau0 * FaceTransmissionFactor(0, b, f) * FaceTransmissionFactor(1, b, f);
        out[b] = MassLawClf(c, S, tau, w, V);
    }
    (void)cavity2;
    return true;
}

// Fills all bands with one effective trimmed share in percent. Shares of 0.5 and 0.3 with a
// calculation factor of 0.8 give 64. Layered trims without thickness are left out; spectra trims
// count whatever their layers.
bool CZoTrimEng::calcModifiedTrimAreaPercent(double* buf, int n, int face)
{
    if (!buf || n < 0 || !m_set || !m_set->GetTrimMap(face))
        return false;
    const CZoTrimMap* map = m_set->GetTrimMap(face);
    const auto* db = DynamicDowncast<CZoTrimDatabase>(m_set->GetParent());
    const double factor = db ? db->GetCalcFactor() : 1.0;
    double share = 0.0;
    for (int i = 0; i < map->GetTrimCount(); ++i) {
        const CZoTrim* t = map->GetTrim(i);
        if (!t->IsLayered() || t->GetThickness() > 0.0)
            share += t->GetAppliedArea();
    }
    const double pct = std::clamp(100.0 * factor * share, 0.0, 100.0);
    std::fill(buf, buf + n, pct);
    return true;
}

bool CZoTrimEng::calcAbsorptionCoefficient(double* out, const double* buf, int n, int face)
{
    if (!out || !buf || n < 0 || !m_set || !m_set->GetTrimMap(face))
        return false;
    const CZoTrimMap* map = m_set->GetTrimMap(face);
    for (int b = 0; b < n; ++b) {
        const double f = BandFreq(b);
        out[b] = 0.0;
        if (!Flagged(b) || !(f > 0.0))
            continue;
        double area = 0.0, sum = 0.0;
        for (int i = 0; i < map->GetTrimCount(); ++i) {
            const CZoTrim* t = map->GetTrim(i);
            // Must skip the same trims as calcModifiedTrimAreaPercent, or the mean would cover a
            // different area than the percentage.
            if (t->IsLayered() && !(t->GetThickness() > 0.0))
                continue;
            const double a = t->GetAppliedArea();
            const double alpha = t->IsLayered() ? TrimAbsorption(*t, f) : TrimFunc::Value(t->GetAbsorption(), b, 0.0);
            area += a;
            sum += a * std::clamp(alpha, 0.0, 1.0);
        }
        const double s = std::clamp(Finite(buf[b]) ? buf[b] / 100.0 : 0.0, 0.0, 1.0);
        // The mean is taken over the trimmed area alone, because the trimmed share is applied
        // through s; dividing by the whole face would count it twice.
        const double trimmed = area > 0.0 ? sum / area : 0.0;
        out[b] = (1.0 - s) * PlateAbsorption(f) + s * trimmed;
    }
    return true;
}

bool CZoTrimEng::calcShellAveragedIL(double* out, int n, int face)
{
    if (!out || n < 0 || !m_set || !m_set->GetTrimMap(face))
        return false;
    for (int b = 0; b < n; ++b) {
        const double f = BandFreq(b);
        out[b] = 0.0;
        if (!Flagged(b) || !(f > 0.0))
            continue;
        // Power is averaged first and converted to dB afterwards, so bare area dominates: a 10 dB
        // trim on half the face yields only about 2.6 dB.
        const double g = FaceTransmissionFactor(face, b, f);
        out[b] = g > 0.0 ? -10.0 * std::log10(g) : 0.0;
    }
    return true;
}

bool CZoTrimEng::CalcIDlf(const QString& cavity, double* out, int count)
{
    double V = 0.0, rho = kRho0, c = kC0;
    if (!out || count < 0 || !CheckSet() || !CavityProps(cavity, V, rho, c))
        return false;
    const int face = m_set->GetFace(cavity);
    if (face < 0)
        return Fail(QStringLiteral("Trim set \"%1\" does not face cavity \"%2\".").arg(m_set->GetName(), cavity));
    std::vector<double> pct(size_t(count), 0.0), alpha(size_t(count), 0.0);
    // The percentages have to be filled first, as the absorption calculation takes them as input.
    calcModifiedTrimAreaPercent(pct.data(), count, face);
    calcAbsorptionCoefficient(alpha.data(), pct.data(), count, face);
    const double S = m_set->GetArea();
    for (int b = 0; b < count; ++b) {
        const double f = BandFreq(b);
        out[b] = Flagged(b) && f > 0.0 ? AbsorptionDlf(c, S, alpha[size_t(b)], kTwoPi * f, V) : 0.0;
    }
    return true;
}

// Coupling loss factor from the shell's bending waves into the cavity on the given side, from the
// radiation efficiency and surface mass of each part of the face. Bands that are off or have no
// frequency or usable plate give 0.
bool CZoTrimEng::CalcRClf(const QString& cavity, double* out, int count, bool quiet)
{
    const bool wasQuiet = m_bQuiet;
    m_bQuiet = m_bQuiet || quiet;
    double V = 0.0, rho = kRho0, c = kC0;
    bool ok = out && count >= 0 && CheckSet() && CavityProps(cavity, V, rho, c);
    const int face = ok ? m_set->GetFace(cavity) : -1;
    // This message is raised before the quiet flag is put back, so quiet mode covers it too.
    if (ok && face < 0)
        ok = Fail(QStringLiteral("Trim set \"%1\" does not face cavity \"%2\".").arg(m_set->GetName(), cavity));
    m_bQuiet = wasQuiet;
    if (!ok)
        return false;
    const CZoTrimMap* map = m_set->GetTrimMap(face);
    const double A = m_set->GetArea();
    const double P = m_set->GetPerimeter();
    for (int b = 0; b < count; ++b) {
        out[b] = 0.0;
        const double f = BandFreq(b);
        if (!Flagged(b) || !(f > 0.0))
            continue;
        double fl, fu;
        BandEdges(b, fl, fu);
        double m0, B0, eta0;
        if (!m_set->GetBasePlateProps(b, m0, B0, eta0))
            continue;
        // Radiation per mass of the face: bare part and trimmed parts (each through its IL).
        double covered = 0.0;
        double r = 0.0;
        for (int i = 0; i < map->GetTrimCount(); ++i) {
            const CZoTrim* t = map->GetTrim(i);
            double m = m0, B = B0, eta = eta0;
            // A trim with its own base layers radiates with that plate; otherwise the set's plate
            // applies. The trim layers' mass is left out of m because their effect is already in
            // the insertion loss.
            if (t->GetBaseLayerCount() > 0)
                t->GetBasePlateProps(b, m, B, eta, false, true);
            const double il = t->IsLayered() ? TrimIL(*t, f) : TrimFunc::Value(t->GetIL(), b, 0.0);
            const double a = t->GetAppliedArea();
            covered += a;
            if (m > 0.0)
                r += a * CalcAveSrad(fl, fu, A, m, B, P, c) / m * std::pow(10.0, -0.1 * il);
        }
        r += std::max(0.0, 1.0 - covered) * CalcAveSrad(fl, fu, A, m0, B0, P, c) / m0;
        // Radiated power over vibration energy times angular frequency. With rho * c of 412, an
        // efficiency of 1 and 7.8 kg/m^2 at 1000 Hz an untrimmed face gives 412 / 7.8 / 6283,
        // about 0.0084.
        const double eta = rho * c * r / (kTwoPi * f);
        out[b] = Finite(eta) ? eta : 0.0;
    }
    return true;
}

bool CZoTrimEng::GetBendingWaveProps(double* k, double* n, int count) const
{
    return m_set && m_set->GetBendingWaveProps(k, n, count);
}

double CZoTrimEng::CalcAveSrad(double fl, double fu, double A, double m, double B, double P, double c)
{
    return CZoPlateWave::BandRadiationEfficiency(fl, fu, A, m, B, P, c);
}

// Walks from the panel outwards and returns the index of the first heavy solid layer that has a
// gap or porous layer of some thickness below it, or -1. A 20 mm gap followed by a 3 kg/m^2 septum
// gives 1; the septum directly on the panel with the gap outside gives -1.
int CZoTrimEng::FindDoubleLayer(const CZoTrim& trim)
{
    bool spring = false;
    for (int i = 0; i < trim.GetLayerCount(); ++i) {
        const CZoTrimLayer& l = *trim.GetLayer(i);
        if (l.GetType() == CZoTrimLayer::gap || l.IsPorous()) {
            spring = spring || l.m_dThickness > 0.0;
        } else if (spring && l.GetSurfaceMass() >= kHeavyLayerMass) {
            return i;
        }
    }
    return -1;
}

bool CZoTrimEng::TDistCheck(const CZoTrim& trim, bool)
{
    // Only a heavy layer on a spring has a resonance that a spread of thicknesses can smooth.
    return trim.IsLayered() && FindDoubleLayer(trim) >= 0;
}

// Loss factor c S tau / (4 omega V) of a cavity whose diffuse field loses the share tau of the
// power striking the area S. With c = 343, S = 2, tau = 0.01, omega = 6283 and V = 3 it is about
// 9.1e-5. No frequency or volume gives 0.
double CZoTrimEng::MassLawClf(double c, double S, double tau, double omega, double V)
{
    if (!(omega > 0.0) || !(V > 0.0))
        return 0.0;
    const double eta = c * S * tau / (4.0 * omega * V);
    return Finite(eta) ? eta : 0.0;
}

// Absorbed power leaves the cavity's field just as transmitted power does, so the same formula
// holds with alpha in the place of tau.
double CZoTrimEng::AbsorptionDlf(double c, double S, double alpha, double omega, double V)
{
    return MassLawClf(c, S, alpha, omega, V);
}
