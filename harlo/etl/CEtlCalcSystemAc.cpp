/*
 * Turns one-watt solves of the item's cavities into level spectra, either for a whole SYSTEM or
 * for the path through one middle cavity, as m_middleTarget and m_middleMode select.
 * GetSourceCavities picks the inputs, SolveInputs or a single-source solve yields energies, and
 * these are weighted with loss factors and written band by band into functions below the SYSTEM.
 * The middle-target steps share two changeable things, the loss factors in the driver's model and
 * m_targetName: both are saved, altered for a solve and put back by RestoreTdlfs before the next
 * step. A staged middle-target item finally hands over just its own child function in
 * CommitResults.
 */
#include "etl/CEtlCalcSystemAc.h"

#include "etl/EtlFuncTypes.h"

#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "gfx/CGfxCalc.h"
#include "gfx/COctaveManager.h"

#include <cmath>

namespace {

// Decibels of a positive ratio, so 100 gives 20 and 0.5 gives about -3. Zero and negative input
// give 0 instead of an infinite or undefined logarithm, so a caller that must tell "no value" from
// a ratio of one has to test the input itself, as ReadExpEr does.
double Level(double x)
{
    return x > 0.0 ? 10.0 * std::log10(x) : 0.0;
}

/// 10 lg(2 pi f eta) over the bands, 0 where eta is not positive.
EtlSpectrum AbsorptionLevels(const EtlSpectrum& eta, const CEtlCalcSystem& item)
{
    // For example, eta 0.01 at 1000 Hz gives 2 pi * 1000 * 0.01 = 62.8, a level of about 18 dB.
    EtlSpectrum out(eta.size(), 0.0);
    for (size_t b = 0; b < eta.size(); ++b)
        out[b] = eta[b] > 0.0 ? Level(kEtlTwoPi * item.GetBandFreq(int(b)) * eta[b]) : 0.0;
    return out;
}

} // namespace

CEtlCalcSystemAc::CEtlCalcSystemAc(CHarloModelData* model, CHarloSystem* system)
    : CEtlCalcSystem(model, system, kHarloKindAcoustic)
{
}

// ---------------------------------------------------------------- part lists

TagEtlPartsList& CEtlCalcSystemAc::GetLayerParts()
{
    // The six list getters make the same choice, so a middle-target item loads and edits its own
    // lists without touching those of the SYSTEM. The test looks at the target and not at the
    // mode: an item with mode 1 and no middle target uses the base lists.
    return m_middleTarget < 0 ? CEtlCalcSystem::GetLayerParts() : m_ownLayerParts;
}

TagEtlPartsList& CEtlCalcSystemAc::GetCavityLayerParts()
{
    return m_middleTarget < 0 ? CEtlCalcSystem::GetCavityLayerParts() : m_ownCavityLayerParts;
}

TagEtlPartsList& CEtlCalcSystemAc::GetLeakParts()
{
    return m_middleTarget < 0 ? CEtlCalcSystem::GetLeakParts() : m_ownLeakParts;
}

TagEtlPartsList& CEtlCalcSystemAc::GetDampingParts()
{
    return m_middleTarget < 0 ? CEtlCalcSystem::GetDampingParts() : m_ownDampingParts;
}

CZoArray<int>& CEtlCalcSystemAc::GetLeakPanels()
{
    return m_middleTarget < 0 ? CEtlCalcSystem::GetLeakPanels() : m_ownLeakPanels;
}

TagPartRefAreaList& CEtlCalcSystemAc::GetPartRefAreas()
{
    return m_middleTarget < 0 ? CEtlCalcSystem::GetPartRefAreas() : m_ownPartRefAreas;
}

// ---------------------------------------------------------------- cavity lists

void CEtlCalcSystemAc::GetSourceCavities(CZoArray<int>& out) const
{
    out.RemoveAll();
    // In mode 3 the middle cavity itself is the source, because the item then covers the second
    // half of the path, from that cavity to the SYSTEM's target.
    if (m_middleMode == 3 && m_middleTarget >= 0) {
        out.Add(m_middleTarget);
        return;
    }
    // One source cavity set in the SYSTEM takes precedence over the input flags, and is used even
    // when its subsystem is not flagged as an input.
    if (m_pSystem && m_pSystem->GetSourceCavity() >= 0) {
        out.Add(m_pSystem->GetSourceCavity());
        return;
    }
    for (int c : m_cavities) {
        const TAG_SUBSYSTEM* s = m_pCavityList ? m_pCavityList->GetAt(c) : nullptr;
        if (s && s->nInput)
            out.Add(c);
    }
}

QString CEtlCalcSystemAc::MissingInputReason() const
{
    // The SYSTEM's sources, whatever part of its path the item calculates: a source left out
    // would be calculated from the others without a word.
    const int target = m_pModel ? m_pModel->GetTargetCavity() : -1;
    // A partly missing set of sources comes first, since the solve would still succeed with the
    // remaining ones. The input cavities are counted only to choose the wording: none left, or
    // some left.
    if (const QStringList missing = SourcesWithoutInput(m_cavities, 2, target); !missing.isEmpty()) {
        CZoArray<int> inputs;
        GetInputCavities(inputs);
        return MissingSourcesText(missing, inputs.GetSize() == 0);
    }
    CZoArray<int> sources;
    GetSourceCavities(sources);
    // Reached when no source is an input solely of another model. An empty source list then still
    // has to be reported. The target is left out because it receives power and is not a source.
    return sources.GetSize() > 0 ? QString() : NoInputText(m_cavities, 2, target);
}

// A middle-target item has exactly one receiver. Otherwise the receivers are the cavities without
// the input flag, which can include the SYSTEM's target.
void CEtlCalcSystemAc::GetReceiverCavities(CZoArray<int>& out) const
{
    out.RemoveAll();
    if (m_middleTarget >= 0) {
        out.Add(m_middleTarget);
        return;
    }
    for (int c : m_cavities) {
        const TAG_SUBSYSTEM* s = m_pCavityList ? m_pCavityList->GetAt(c) : nullptr;
        if (s && !s->nInput)
            out.Add(c);
    }
}

// Unlike GetSourceCavities this goes by the input flags alone and ignores both the middle mode and
// a source cavity set in the SYSTEM.
void CEtlCalcSystemAc::GetInputCavities(CZoArray<int>& out) const
{
    out.RemoveAll();
    for (int c : m_cavities) {
        const TAG_SUBSYSTEM* s = m_pCavityList ? m_pCavityList->GetAt(c) : nullptr;
        if (s && s->nInput)
            out.Add(c);
    }
}

QString CEtlCalcSystemAc::GetMiddleTargetName() const
{
    return m_middleTarget >= 0 ? CavityName(m_middleTarget) : QString();
}

// ---------------------------------------------------------------- level 1

bool CEtlCalcSystemAc::CalcEnergyRatios(EtlSpectrum& energy, EtlSpectrum& ratio, int modelIndex)
{
    // Runs one solve per source and averages per band over the sources that gave a positive value.
    // With energies 2, 0 and 4 the mean is 6 / 2 = 3, not 2. Energy and ratio have separate
    // counters because a source may contribute to one and not to the other.
    const int bands = GetBandCount();
    energy.assign(size_t(bands), 0.0);
    ratio.assign(size_t(bands), 0.0);
    std::vector<int> energyHits(size_t(bands), 0), ratioHits(size_t(bands), 0);
    CZoArray<int> sources;
    GetSourceCavities(sources);
    for (int s : sources) {
        // On a cancel the two spectra hold unfinished sums, not means, so the caller must drop
        // them.
        if (IsAbortRequested())
            return false;
        const QString source = CavityName(s);
        std::unique_ptr<IEtlSolveResult> result = m_revo->SolveBy1W(source, modelIndex);
        if (!result)
            continue; // a failed solve leaves the cavity out of the means
        for (int b = 0; b < bands; ++b) {
            const double e = result->CalcEnergy(m_targetName, b);
            if (e > 0.0) {
                energy[size_t(b)] += e;
                ++energyHits[size_t(b)];
            }
            const double r = result->CalcEnergyRatio(source, m_targetName, b);
            if (r > 0.0) {
                ratio[size_t(b)] += r;
                ++ratioHits[size_t(b)];
            }
        }
    }
    for (int b = 0; b < bands; ++b) {
        if (energyHits[size_t(b)] > 0)
            energy[size_t(b)] /= energyHits[size_t(b)];
        if (ratioHits[size_t(b)] > 0)
            ratio[size_t(b)] /= ratioHits[size_t(b)];
    }
    // Also returned when no solve succeeded; the spectra are then zero in all bands.
    return true;
}

void CEtlCalcSystemAc::CalcFlankingEtl(CZoFunc* etlWithFlanking, const EtlSpectrum& energy)
{
    if (!etlWithFlanking)
        return;
    CZoArray<int> sources;
    GetSourceCavities(sources);
    EtlSpectrum sCalc, sExp, tCalc, tExp;
    GetCavityTdlfAverage(sCalc, sources, false, true);
    GetCavityTdlfAverage(sExp, sources, true, true);
    GetTdlf(tCalc, m_targetName, false, true);
    GetTdlf(tExp, m_targetName, true, true);
    const EtlSpectrum aSCalc = AbsorptionLevels(sCalc, *this), aSExp = AbsorptionLevels(sExp, *this);
    const EtlSpectrum aTCalc = AbsorptionLevels(tCalc, *this), aTExp = AbsorptionLevels(tExp, *this);
    for (int b = 0; b < etlWithFlanking->GetDataCount() && b < int(energy.size()); ++b) {
        const size_t i = size_t(b);
        // A band without energy gets the absorption corrections alone.
        const double l = energy[i] > 0.0 ? 10.0 * std::log10(1.0 / energy[i]) : 0.0;
        etlWithFlanking->DataValue(b) = aTExp[i] - aTCalc[i] + aSExp[i] - aSCalc[i] + l;
    }
}

// Averages over the sources as CalcEnergyRatios does, counting positive readings only. False means
// there is no experimental data or the run was cancelled; both readers then return before they
// make or change their function.
bool CEtlCalcSystemAc::MeanExp(EtlSpectrum& out, bool coherence)
{
    m_revo->Open();
    std::unique_ptr<IEtlExpData> exp = m_revo->GetExpData(0);
    if (!exp)
        return false;
    const int bands = GetBandCount();
    out.assign(size_t(bands), 0.0);
    std::vector<int> hits(size_t(bands), 0);
    CZoArray<int> sources;
    GetSourceCavities(sources);
    for (int s : sources) {
        if (IsAbortRequested())
            return false;
        const QString source = CavityName(s);
        for (int b = 0; b < bands; ++b) {
            const double v = coherence ? exp->GetExpCoherence(source, m_targetName, b)
                                       : exp->GetExpEr(source, m_targetName, b);
            if (v > 0.0) {
                out[size_t(b)] += v;
                ++hits[size_t(b)];
            }
        }
    }
    for (int b = 0; b < bands; ++b) {
        if (hits[size_t(b)] > 0)
            out[size_t(b)] /= hits[size_t(b)];
    }
    return true;
}

void CEtlCalcSystemAc::ReadExpEr(CZoFunc* parent)
{
    EtlSpectrum mean;
    if (!MeanExp(mean, false))
        return;
    CZoFunc* f = GetOrAddFunc(QString::fromLatin1(EtlText::ExpEr), EtlType::ExpEr, parent);
    // A band no source measured has no level: -307, not the 0 dB of a ratio of one.
    for (int b = 0; f && b < f->GetDataCount() && b < int(mean.size()); ++b)
        f->DataValue(b) = mean[size_t(b)] > 0.0 ? Level(mean[size_t(b)]) : CGfxCalc::kNoData;
}

void CEtlCalcSystemAc::ReadExpCoherence(CZoFunc* parent)
{
    EtlSpectrum mean;
    if (!MeanExp(mean, true))
        return;
    CZoFunc* f = GetOrAddFunc(QString::fromLatin1(EtlText::ExpCoherence), EtlType::ExpCoherence, parent);
    // Coherence is stored as the plain mean, not as a level, but unmeasured bands carry the same
    // no-data mark as in ReadExpEr.
    for (int b = 0; f && b < f->GetDataCount() && b < int(mean.size()); ++b)
        f->DataValue(b) = mean[size_t(b)] > 0.0 ? mean[size_t(b)] : CGfxCalc::kNoData;
}

bool CEtlCalcSystemAc::ReadExpData()
{
    EtlSpectrum energy, ratio;
    if (!CalcEnergyRatios(energy, ratio, -1))
        return false;
    // The base ratio starts as a copy, so when the driver already works on model project 0 the
    // second round of solves is spared and Er and ErBase come out equal.
    EtlSpectrum baseEnergy, baseRatio = ratio;
    // A cancel during the base-model pass ends the step as well: the run is stopping anyway.
    if (m_revo->GetModelIndex() != 0 && !CalcEnergyRatios(baseEnergy, baseRatio, 0))
        return false;
    CZoFunc* parent = m_pSystem->GetSystemEtl(true);
    if (!parent)
        return false;
    CZoFunc* er = GetOrAddFunc(QString::fromLatin1(EtlText::Er), EtlType::Er, parent);
    CZoFunc* erBase = GetOrAddFunc(QString::fromLatin1(EtlText::ErBase), EtlType::ErBase, parent);
    CalcFlankingEtl(parent, energy);
    for (int b = 0; b < er->GetDataCount() && b < int(ratio.size()); ++b)
        er->DataValue(b) = Level(ratio[size_t(b)]);
    for (int b = 0; b < erBase->GetDataCount() && b < int(baseRatio.size()); ++b)
        erBase->DataValue(b) = Level(baseRatio[size_t(b)]);
    ReadExpEr(parent);
    ReadExpCoherence(parent);
    // Recorded after the functions are filled, so that the level stands for results that exist. A
    // model without experimental data reaches level 1 too, as the outcome of the two readers is
    // not part of the condition.
    SetModelPairLevel(1);
    return true;
}

// ---------------------------------------------------------------- level 2

void CEtlCalcSystemAc::CalcL2(bool withExperimental, bool skipSolve)
{
    // The ETL without flanking is a sum of three levels: target absorption, source absorption and
    // insulation. The first two come straight from loss factors; only the insulation needs solves.
    CZoArray<int> sources;
    GetSourceCavities(sources);
    EtlSpectrum sourceTdlf, targetTdlf;
    GetCavityTdlfAverage(sourceTdlf, sources, withExperimental, true);
    GetTdlf(targetTdlf, m_targetName, withExperimental, true);

    CZoFunc* etl = m_pSystem->GetOrAddSystemEtl(false, m_pModel->GetOctaveManager());
    CZoFunc* target = GetOrAddFunc(QString::fromLatin1(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget, etl);
    CZoFunc* source = GetOrAddFunc(QString::fromLatin1(EtlText::AbsorptionSource), EtlType::AbsorptionSource, etl);
    SetAbsorptionLevel(targetTdlf, target);
    SetAbsorptionLevel(sourceTdlf, source);
    CZoFunc* insulation = GetOrAddFunc(QString::fromLatin1(EtlText::Insulation), EtlType::Insulation, etl);
    // When the solve is skipped, or gives no result, the insulation function keeps the values it
    // has and the sum below is made with those.
    if (!skipSolve) {
        // The absorption functions are already written, so the two spectra can be refilled. The
        // insulation pairs the solved energies with calculated loss factors, even when the
        // absorption was asked for with experimental ones.
        if (withExperimental) {
            GetCavityTdlfAverage(sourceTdlf, sources, false, true);
            GetTdlf(targetTdlf, m_targetName, false, true);
        }
        if (std::unique_ptr<IEtlSolveResult> result = SolveInputs(sources))
            CalcInsulation(*result, targetTdlf, sources, sourceTdlf, insulation);
    }
    for (int b = 0; b < etl->GetDataCount(); ++b)
        etl->DataValue(b) = target->DataValue(b) + source->DataValue(b) + insulation->DataValue(b);
}

std::unique_ptr<IEtlSolveResult> CEtlCalcSystemAc::SolveInputs(const CZoArray<int>& cavities)
{
    if (cavities.GetSize() == 0)
        return nullptr;
    // A single source needs no input power file; the driver can put one watt into it directly.
    if (cavities.GetSize() == 1)
        return m_revo->SolveBy1W(CavityName(cavities[0]), -1);
    QStringList names;
    for (int c : cavities)
        names.append(CavityName(c) + QLatin1Char('-'));
    // Items of one SYSTEM and model run side by side: a middle-target item writes its own file.
    QString title = QStringLiteral("%1#%2").arg(m_pTargetSystem->GetName()).arg(m_pModel->GetModelId());
    // SYSTEM "A" in model 3 gives the title "A#3", and a middle-target item at position 4 gives
    // "A#3-4". Without the suffix, parallel items would write to the same title.
    if (m_middleTarget >= 0 || m_middleMode != 0)
        title += QStringLiteral("-%1").arg(m_position);
    const QString path = CProjectManager::ExportInputPowerFile(title, names, *m_pModel->GetOctaveManager(), m_kind);
    if (path.isEmpty())
        return nullptr;
    return m_revo->SolveWithInputPowerFile(path, false, -1);
}

EtlSpectrum CEtlCalcSystemAc::CalcReceivedRatio(const IEtlSolveResult& result, const QString& receiver,
                                                const CZoArray<int>& sources, const EtlSpectrum& receiverTdlf) const
{
    // Computes a = eta * E(receiver) / sum of E(sources) per band. With eta 0.01, receiver energy
    // 0.002 and source energies 3 and 1 this is 0.01 * 0.002 / 4 = 5e-6. Zero marks a band without
    // a value, and the callers skip it.
    const int bands = GetBandCount();
    EtlSpectrum a(size_t(bands), 0.0);
    for (int b = 0; b < bands; ++b) {
        const double er = result.CalcEnergy(receiver, b);
        double sum = 0.0;
        // A negative energy counts as zero, so it cannot reduce the sum of the other sources.
        for (int s : sources)
            sum += std::max(result.CalcEnergy(CavityName(s), b), 0.0);
        const double eta = b < int(receiverTdlf.size()) ? receiverTdlf[size_t(b)] : 0.0;
        if (er > 0.0 && sum > 0.0)
            a[size_t(b)] = eta * er / sum;
    }
    return a;
}

// The same quantity for the opposite direction: one watt goes into the target and the sources
// receive, giving eta * sum of E(sources) / E(target). This needs a solve of its own, and it uses
// whatever m_targetName holds at the time. After a failed solve the result is all zero, which
// makes SetInsulationLevel leave its function unchanged.
EtlSpectrum CEtlCalcSystemAc::CalcReverseRatio(const CZoArray<int>& sources, const EtlSpectrum& sourceTdlf)
{
    const int bands = GetBandCount();
    EtlSpectrum r(size_t(bands), 0.0);
    std::unique_ptr<IEtlSolveResult> result = m_revo->SolveBy1W(m_targetName, -1);
    if (!result)
        return r;
    for (int b = 0; b < bands; ++b) {
        const double et = result->CalcEnergy(m_targetName, b);
        double sum = 0.0;
        for (int s : sources)
            sum += std::max(result->CalcEnergy(CavityName(s), b), 0.0);
        const double eta = b < int(sourceTdlf.size()) ? sourceTdlf[size_t(b)] : 0.0;
        if (et > 0.0 && sum > 0.0)
            r[size_t(b)] = eta * sum / et;
    }
    return r;
}

// Writes 10 lg(h) - 10 lg(2 pi f a), where h takes off the share of energy that travels to the
// target and back. With a = b = 0.001, both loss factors 0.01 and f = 100, h is 1 - 1e-6 / 1e-4 =
// 0.99 and 2 pi f a is 0.628, so the level is -0.04 + 2.02 = 1.98 dB.
void CEtlCalcSystemAc::SetInsulationLevel(CZoFunc* func, const EtlSpectrum& a, const EtlSpectrum& b,
                                          const EtlSpectrum& sourceTdlf, const EtlSpectrum& targetTdlf)
{
    if (!func)
        return;
    for (int i = 0; i < func->GetDataCount(); ++i) {
        const size_t k = size_t(i);
        // The shortest spectrum ends the loop; later bands keep their values, as do bands where
        // one of the four inputs is not positive.
        if (k >= a.size() || k >= b.size() || k >= sourceTdlf.size() || k >= targetTdlf.size())
            break;
        if (!(a[k] > 0.0 && b[k] > 0.0 && sourceTdlf[k] > 0.0 && targetTdlf[k] > 0.0))
            continue;
        // Dividing by the loss factors leaves the product of the forward and the reverse energy
        // ratio. If that product reaches 1 or more, h has no logarithm and the correction is
        // dropped.
        const double h = 1.0 - a[k] * b[k] / (sourceTdlf[k] * targetTdlf[k]);
        const double x = kEtlTwoPi * func->DataIndex(i) * a[k];
        if (!(x > 0.0))
            continue;
        func->DataValue(i) = (h > 0.0 ? 10.0 * std::log10(h) : 0.0) - 10.0 * std::log10(x);
    }
}

void CEtlCalcSystemAc::CalcInsulation(const IEtlSolveResult& result, const EtlSpectrum& targetTdlf,
                                      const CZoArray<int>& sources, const EtlSpectrum& sourceTdlf, CZoFunc* func)
{
    // The forward energies come from the caller's solve, while the reverse ratio starts a second
    // one, so an insulation costs two solves in total.
    const EtlSpectrum a = CalcReceivedRatio(result, m_targetName, sources, targetTdlf);
    const EtlSpectrum b = CalcReverseRatio(sources, sourceTdlf);
    SetInsulationLevel(func, a, b, sourceTdlf, targetTdlf);
}

// The one-way form of the insulation: -10 lg(2 pi f a) from a forward solve, with no reverse solve
// and no h term. The loss factors in the model must already be set for the wanted path. Bands
// without a positive ratio keep their old value.
void CEtlCalcSystemAc::CalcTransferLevel(const QString& receiver, CZoFunc* func, const EtlSpectrum& receiverTdlf)
{
    CZoArray<int> sources;
    GetSourceCavities(sources);
    std::unique_ptr<IEtlSolveResult> result = SolveInputs(sources);
    if (!result || !func)
        return;
    const EtlSpectrum a = CalcReceivedRatio(*result, receiver, sources, receiverTdlf);
    for (int b = 0; b < func->GetDataCount() && b < int(a.size()); ++b) {
        const double eta = b < int(receiverTdlf.size()) ? receiverTdlf[size_t(b)] : 0.0;
        const double x = kEtlTwoPi * func->DataIndex(b) * a[size_t(b)];
        if (a[size_t(b)] > 0.0 && eta > 0.0 && x > 0.0)
            func->DataValue(b) = -10.0 * std::log10(x);
    }
}

// ---------------------------------------------------------------- middle targets

void CEtlCalcSystemAc::BuildMiddleTargets()
{
    // Has to run before any loss factor is overwritten, because tdlfCalc is what RestoreTdlfs
    // later writes back. The absorbing steps reach only the cavities listed here, plus the target
    // where they add it themselves.
    m_middleTargets.clear();
    for (int c : m_cavities) {
        const QString name = CavityName(c);
        if (!IsCavityName(name) || name == m_targetName)
            continue;
        MiddleTarget record;
        record.cavity = c;
        GetTdlf(record.tdlfCalc, name, false, true);
        GetTdlf(record.tdlfExp, name, true, true);
        m_middleTargets.push_back(std::move(record));
    }
}

// Returns -1 when the item's cavity was filtered out of the records; CalcMiddleTarget then makes
// no function for it.
int CEtlCalcSystemAc::PositionOfMiddleTarget() const
{
    for (size_t i = 0; i < m_middleTargets.size(); ++i) {
        if (m_middleTargets[i].cavity == m_middleTarget)
            return int(i);
    }
    return -1;
}

// The pairs hold pointers, so the spectra must outlive this call. An empty list does not reach the
// driver.
void CEtlCalcSystemAc::SetTdlfsOf(const std::vector<std::pair<int, const EtlSpectrum*>>& writes)
{
    // In the order given, in as few calls as the model program takes them.
    QStringList names;
    QList<QList<double>> values;
    for (const auto& [cavity, spectrum] : writes) {
        names << CavityName(cavity);
        values << QList<double>(spectrum->begin(), spectrum->end());
    }
    if (!names.isEmpty())
        m_revo->SetTDlfArrays(names, values);
}

void CEtlCalcSystemAc::MakeAbsorbing(const std::vector<int>& cavities)
{
    // One constant loss factor for all bands; the same spectrum is shared by all the writes and
    // lives until SetTDlfArrays has returned.
    const EtlSpectrum absorbing(size_t(GetBandCount()), kAbsorbingTdlf);
    std::vector<std::pair<int, const EtlSpectrum*>> writes;
    for (int c : cavities)
        writes.emplace_back(c, &absorbing);
    SetTdlfsOf(writes);
}

void CEtlCalcSystemAc::SetAllMiddleTargetsAbsorbing()
{
    std::vector<int> cavities;
    for (const MiddleTarget& m : m_middleTargets)
        cavities.push_back(m.cavity);
    MakeAbsorbing(cavities);
}

// Prepares the path from the sources to the middle cavity: the real target and the other middle
// targets become absorbing, and the middle cavity keeps its own factors. The real target is looked
// up before m_targetName changes; from then on, code that reads the name means the middle cavity
// until RestoreTdlfs resets it.
void CEtlCalcSystemAc::SetMiddleTargetAsTarget()
{
    if (m_middleTarget < 0)
        return;
    std::vector<int> cavities;
    const int target = GetTargetCavityIndex();
    if (target >= 0)
        cavities.push_back(target);
    for (const MiddleTarget& m : m_middleTargets) {
        if (m.cavity != m_middleTarget)
            cavities.push_back(m.cavity);
    }
    MakeAbsorbing(cavities);
    m_targetName = CavityName(m_middleTarget);
}

// Prepares the path from the middle cavity to the real target, so the target keeps both its loss
// factors and its role.
void CEtlCalcSystemAc::SetOtherMiddleTargetsAbsorbing()
{
    if (m_middleTarget < 0)
        return;
    std::vector<int> cavities;
    for (const MiddleTarget& m : m_middleTargets) {
        if (m.cavity != m_middleTarget)
            cavities.push_back(m.cavity);
    }
    MakeAbsorbing(cavities);
}

void CEtlCalcSystemAc::RestoreTdlfs()
{
    // The name is reset before the index is looked up, so that the saved factors go to the
    // SYSTEM's target and not to a middle cavity.
    ResetTargetName();
    std::vector<std::pair<int, const EtlSpectrum*>> writes;
    const int target = GetTargetCavityIndex();
    if (target >= 0 && !m_savedTargetTdlf.empty())
        writes.emplace_back(target, &m_savedTargetTdlf);
    // The calculated factors are written back, not the experimental ones, whether or not a
    // particular cavity had been changed.
    for (const MiddleTarget& m : m_middleTargets)
        writes.emplace_back(m.cavity, &m.tdlfCalc);
    SetTdlfsOf(writes);
}

void CEtlCalcSystemAc::CalcMiddleTarget()
{
    BuildMiddleTargets();
    // Saved before the first absorbing write; a later read could return the altered factors, and
    // these would then be restored as if they were the originals.
    GetTdlf(m_savedTargetTdlf, m_targetName, false, true);
    CZoFunc* group = m_pSystem->GetOrAddMiddleTargetEtls(m_pModel->GetOctaveManager());
    if (m_middleMode == 1) {
        // A function that already exists counts as done. To have it calculated again it must first
        // be removed, as ForgetPairResults does.
        if (group->FindOneChild(EtlType::Direct))
            return;
        CZoFunc* direct = GetOrAddFunc(QString::fromLatin1(EtlText::Direct), EtlType::Direct, group);
        SetAllMiddleTargetsAbsorbing();
        // The target's own factors are untouched in this mode, so the saved spectrum matches the
        // model that is solved.
        CalcTransferLevel(m_targetName, direct, m_savedTargetTdlf);
        RestoreTdlfs();
        return;
    }
    const int record = PositionOfMiddleTarget();
    if (record >= 0)
        MakeMiddleTargetEtl(record, group);
}

void CEtlCalcSystemAc::MakeMiddleTargetEtl(int record, CZoFunc* group)
{
    const MiddleTarget& m = m_middleTargets[size_t(record)];
    const QString name = CavityName(m.cavity);
    CZoFunc* mt = GetOrAddFunc(name, EtlType::MiddleTarget, group);
    // Each of the four parts is made only when absent, so an interrupted or partly filled function
    // is completed without repeating solves.
    auto missing = [&](int type) { return mt->FindOneChild(type) == nullptr; };

    if (missing(EtlType::AbsorptionTarget))
        SetAbsorptionLevel(m.tdlfExp, GetOrAddFunc(QString::fromLatin1(EtlText::Absorption), EtlType::AbsorptionTarget, mt));
    if (missing(EtlType::Correction)) {
        CZoFunc* f = GetOrAddFunc(QString::fromLatin1(EtlText::Correction), EtlType::Correction, mt);
        for (int b = 0; b < f->GetDataCount(); ++b) {
            const double c = b < int(m.tdlfCalc.size()) ? m.tdlfCalc[size_t(b)] : 0.0;
            const double e = b < int(m.tdlfExp.size()) ? m.tdlfExp[size_t(b)] : 0.0;
            // Calculated over experimental: 0.02 against 0.01 gives +3 dB. Without both values the
            // correction is 0 and leaves the sum unchanged.
            f->DataValue(b) = c > 0.0 && e > 0.0 ? 10.0 * std::log10(c / e) : 0.0;
        }
    }
    if (missing(EtlType::InsulationFromSource)) {
        CZoFunc* f = GetOrAddFunc(QString::fromLatin1(EtlText::InsulationFromSource), EtlType::InsulationFromSource, mt);
        // The solve must stand between this call and RestoreTdlfs, since the next part needs the
        // real target name and the original loss factors again.
        SetMiddleTargetAsTarget();
        CalcTransferLevel(name, f, m.tdlfCalc);
        RestoreTdlfs();
    }
    if (missing(EtlType::InsulationToTarget)) {
        CZoFunc* f = GetOrAddFunc(QString::fromLatin1(EtlText::InsulationToTarget), EtlType::InsulationToTarget, mt);
        SetOtherMiddleTargetsAbsorbing();
        if (std::unique_ptr<IEtlSolveResult> result = m_revo->SolveBy1W(name, -1)) {
            for (int b = 0; b < f->GetDataCount(); ++b) {
                const double saved = b < int(m_savedTargetTdlf.size()) ? m_savedTargetTdlf[size_t(b)] : 0.0;
                // The energy ratio times the target's loss factor is the same quantity as in
                // CalcReceivedRatio, here with the middle cavity as the only source.
                const double r = result->CalcEnergyRatio(name, m_targetName, b) * saved;
                const double x = kEtlTwoPi * f->DataIndex(b) * r;
                f->DataValue(b) = r > 0.0 && x > 0.0 ? -10.0 * std::log10(x) : 0.0;
            }
        }
        // Stands outside the test of the result, so the model is restored after a failed solve
        // too.
        RestoreTdlfs();
    }
    // The parts are read back from the tree, so those made in an earlier run enter the sum like
    // new ones; 20, 3, 18 and 25 dB give 66. A part that is absent or too short adds 0.
    CZoFunc* parts[4] = {FindFuncOfType(EtlType::InsulationFromSource, mt), FindFuncOfType(EtlType::Correction, mt),
                         FindFuncOfType(EtlType::AbsorptionTarget, mt), FindFuncOfType(EtlType::InsulationToTarget, mt)};
    for (int b = 0; b < mt->GetDataCount(); ++b) {
        double sum = 0.0;
        for (CZoFunc* p : parts)
            sum += p && b < p->GetDataCount() ? p->DataValue(b) : 0.0;
        mt->DataValue(b) = sum;
    }
}

void CEtlCalcSystemAc::IsolateSystem()
{
    // Isolation comes first, and the absorbing factors are then set in the isolated model. Nothing
    // is restored here: the changes, and in mode 2 the changed target name, stay in force for the
    // solves that follow.
    m_revo->IsolateSubsystems(*m_pPlateList, m_panels, *m_pCavityList, m_cavities);
    switch (m_middleMode) {
    case 1: SetAllMiddleTargetsAbsorbing(); break;
    case 2: SetMiddleTargetAsTarget(); break;
    case 3: SetOtherMiddleTargetsAbsorbing(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- ratio functions

CZoFunc* CEtlCalcSystemAc::MakeRatioFunc(bool withFlanking, int sourceType, int ratioType)
{
    if (GetTargetCavityIndex() < 0)
        return nullptr;
    // The ratio is derived from an energy-ratio function already below the ETL; without that
    // function nothing is made.
    CZoFunc* etl = m_pSystem->GetSystemEtl(withFlanking);
    CZoFunc* er = etl ? DynamicDowncast<CZoFunc>(etl->FindOneChild(sourceType)) : nullptr;
    if (!er)
        return nullptr;
    CZoArray<int> sources;
    GetSourceCavities(sources);
    double sourceVolume = 0.0;
    for (int s : sources) {
        if (const TAG_SUBSYSTEM* c = m_pCavityList->GetAt(s))
            sourceVolume += c->dMassOrVolume;
    }
    const TAG_SUBSYSTEM* target = m_pCavityList->GetAt(GetTargetCavityIndex());
    const double targetVolume = target ? target->dMassOrVolume : 0.0;
    // Without both volumes the ratio has no value: nothing is made.
    if (!(sourceVolume > 0.0) || !(targetVolume > 0.0))
        return nullptr;
    CZoFunc* ratio = DynamicDowncast<CZoFunc>(etl->FindOneChild(ratioType));
    if (!ratio)
        ratio = GetOrAddFunc(QString::fromLatin1(ratioType == EtlType::P2Ratio ? EtlText::P2Ratio : EtlText::ExpP2Ratio),
                             ratioType, etl);
    // The source volumes are added up and related to the target's: 4 against 2 gives an offset of
    // +3 dB on each band that has a level.
    const double offset = 10.0 * std::log10(sourceVolume / targetVolume);
    for (int b = 0; b < ratio->GetDataCount() && b < er->GetDataCount(); ++b) {
        const double x = er->DataValue(b);
        if (x <= CGfxCalc::kNoData)
            ratio->DataValue(b) = CGfxCalc::kNoData; // nothing measured, no ratio
        else if (x != 0.0)
            ratio->DataValue(b) = x + offset;
    }
    return ratio;
}

// ---------------------------------------------------------------- commit

void CEtlCalcSystemAc::ForgetPairResults()
{
    if (m_middleTarget < 0 && m_middleMode == 0) {
        CEtlCalcSystem::ForgetPairResults();
        return;
    }
    // A middle-target item makes only the missing parts of its own function.
    CZoFunc* group = IsStaged() ? m_pSystem->GetMiddleTargetEtls() : nullptr;
    const QString child = m_middleMode == 1 ? QString::fromLatin1(EtlText::Direct) : CavityName(m_middleTarget);
    // Removing the child is what forces a new calculation, because CalcMiddleTarget and
    // MakeMiddleTargetEtl skip what they find. Without staging the group is null, so the project's
    // own results are not deleted here.
    if (CZoFunc* made = FindFuncByName(child, group))
        group->DeleteChild(made, true);
}

void CEtlCalcSystemAc::CommitResults()
{
    if (m_middleTarget < 0 && m_middleMode == 0) {
        CEtlCalcSystem::CommitResults();
        return;
    }
    // An unstaged item has already written into the project, so there is nothing to move.
    if (!IsStaged())
        return;
    // A middle-target item owns one child of the middle-target function: the middle target's
    // own function, or "Direct".
    CZoFunc* staged = m_pSystem->GetMiddleTargetEtls();
    const QString child = m_middleMode == 1 ? QString::fromLatin1(EtlText::Direct) : CavityName(m_middleTarget);
    CZoFunc* made = FindFuncByName(child, staged);
    if (staged && made) {
        CZoFunc* group = DynamicDowncast<CZoFunc>(m_pTargetSystem->FindOneChild(staged->GetName()));
        if (!group) {
            // Named after the pair the item ran for, which the project may no longer show; its
            // own values are the staged group's (none), as a cleared group's are.
            group = GetOrAddEtlFunc(staged->GetName(), staged->GetID(), m_pTargetSystem, m_pModel->GetOctaveManager());
            for (int b = 0; b < group->GetDataCount() && b < staged->GetDataCount(); ++b)
                group->DataValue(b) = staged->DataValue(b);
        }
        // Detaches the function without destroying it; it then passes to the project's group,
        // which must be its only parent.
        staged->DeleteChild(made, false);
        if (CZoFunc* old = FindFuncByName(child, group)) {
            // The position is read before the old function is deleted, so the replacement takes
            // the same place among its siblings.
            const int at = group->IndexOfChild(old);
            group->DeleteChild(old, true);
            group->InsertChild(at, made);
        } else {
            group->AddChild(made);
        }
    }
    // Part entries and nothing else of the base: the part lists are the item's own.
    CommitPartEntries();
}
