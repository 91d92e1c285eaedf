/*
 * Computes the structure-borne ETL of one SYSTEM, driven by its input panels toward the target
 * cavity. The constructor sorts the panels into input, non-input and cavity-face lists, and the
 * later steps average or sum over these lists. ReadExpData is the level-1 step: it solves the
 * model once per input panel from an input-energy file and stores the ETL with flanking, the
 * energy ratios and the transmission decays. CalcL2 builds the ETL without flanking as the sum of
 * five levels, two of which need solves of their own. MakeRatioFunc converts an energy-ratio
 * function that is already stored, so that function has to be written before it.
 */
#include "etl/CEtlCalcSystemSt.h"

#include "etl/EtlFuncTypes.h"

#include "automation/CInputPowerFile.h"
#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixVecFunc.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"

#include <QSaveFile>

#include <cmath>

namespace {

// Gives 0 dB for zero, negative or NaN input, so the result alone cannot tell a missing value from
// a ratio of one. Code that must keep the two apart tests the value first and writes kNoData
// itself.
double Db(double x)
{
    return x > 0.0 ? 10.0 * std::log10(x) : 0.0;
}

} // namespace

CEtlCalcSystemSt::CEtlCalcSystemSt(CHarloModelData* model, CHarloSystem* system)
    : CEtlCalcSystem(model, system, kHarloKindStructural)
{
    // The panel lists are filled once here. If the input flags of the plates change later,
    // SplitPanels has to run again, or the averages and solves use the old division.
    SplitPanels();
}

// An empty string means that the item can be calculated. Sources lacking an input are reported
// first, even when other input panels exist, and the general no-input text is left for the case
// where no such source was found.
QString CEtlCalcSystemSt::MissingInputReason() const
{
    if (const QStringList missing = SourcesWithoutInput(m_panels, 1, -1); !missing.isEmpty())
        return MissingSourcesText(missing, m_inputPanels.GetSize() == 0);
    return m_inputPanels.GetSize() > 0 ? QString() : NoInputText(m_panels, 1, -1);
}

// Input and non-input lists together hold exactly the entries of m_panels, in the same order. An
// index without a plate entry counts as non-input. The lists are emptied first, so a repeated call
// does not double them.
void CEtlCalcSystemSt::SplitPanels()
{
    m_inputPanels.RemoveAll();
    m_nonInputPanels.RemoveAll();
    m_cavityFacePanels.RemoveAll();
    for (int p : m_panels) {
        const TAG_SUBSYSTEM* s = m_pPlateList ? m_pPlateList->GetAt(p) : nullptr;
        (s && s->nInput ? m_inputPanels : m_nonInputPanels).Add(p);
    }
    // Visits each unordered pair of cavities once: three cavities give (0,1), (0,2) and (1,2). The
    // pairs share one output list, so a panel may be met more than once, and NewPanelFunc checks
    // for duplicates for that reason.
    for (int i = 0; m_pModel && i < m_cavities.GetSize(); ++i) {
        for (int j = i + 1; j < m_cavities.GetSize(); ++j)
            m_pModel->GetCavityFaces(m_cavities[i], m_cavities[j], m_cavityFacePanels);
    }
}

double CEtlCalcSystemSt::SumEnergies(const IEtlSolveResult& result, const CZoArray<int>& plates, int band) const
{
    double sum = 0.0;
    // A negative energy is clamped to zero so that it cannot cancel the energy of another plate:
    // 2, -1 and 3 add up to 5, not 4.
    for (int p : plates)
        sum += std::max(result.CalcEnergy(PlateName(p), band), 0.0);
    return sum;
}

// ---------------------------------------------------------------- the input-energy file

QString CEtlCalcSystemSt::MakeInputEnergyText(int plate, const QString& path, const QDateTime& when,
                                              const QString& version,
                                              const std::function<double(const QString&, const QString&, int)>& expEr) const
{
    const COctaveManager* bands = m_pModel ? m_pModel->GetOctaveManager() : nullptr;
    // Without bands there is no frequency range to write. The empty text is what makes
    // WriteInputEnergyFile stop before it opens the file.
    if (!bands || bands->IsEmpty())
        return QString();
    const QString name = PlateName(plate);
    QString text = QStringLiteral("#@%1 Harlo %2 [Input Power Data]\n")
                       .arg(when.toString(QStringLiteral("yyyy/MM/dd HH:mm")), version);
    text += QStringLiteral("# %1\n#\n#Input Power Data\n").arg(path);
    text += QStringLiteral("[St1J[%1]]\n").arg(name);
    // The keyword of the model's own bands, so that the values land on the bands they are for.
    QString keyword = CInputPowerFile::DomainKeyword(bands->GetDomainType());
    if (keyword.isEmpty())
        keyword = QStringLiteral("THIRD_OCTAVE_FREQUENCY_DOMAIN");
    text += keyword + QLatin1Char('\n') + CZoTextFile::FormatG(bands->GetStartFreq()) + QLatin1Char('\n')
        + CZoTextFile::FormatG(bands->GetEndFreq()) + QLatin1Char('\n');
    // The inputs come from the whole plate list, not from m_inputPanels, so driven plates outside
    // this SYSTEM get a row too. The same list supplies the name block and the value rows, which
    // keeps their order identical.
    QStringList inputs;
    for (int i = 0; m_pPlateList && i < m_pPlateList->GetSize(); ++i) {
        const TAG_SUBSYSTEM* s = m_pPlateList->GetAt(i);
        if (s && s->nInput)
            inputs.append(s->strName);
    }
    for (const QString& input : inputs)
        text += input + QStringLiteral("-F\n");
    text += QStringLiteral("\n\n[Input powers]\n");
    for (const QString& input : inputs) {
        text += QStringLiteral("[Input Energy (J) [%1-F]]\t5\n%1-F").arg(input);
        // The driven plate holds one joule, and the other inputs get the experimental energy ratio
        // from that plate. With a measured ratio of 0.03 between A and B, the file for A has 1.0
        // in the row of A and 0.03 in the row of B.
        for (int b = 0; b < bands->GetFreqCount(); ++b)
            text += QLatin1Char('\t') + CZoTextFile::FormatE8(input == name ? 1.0 : expEr(name, input, b));
        text += QLatin1Char('\n');
    }
    return text;
}

// Returns the path of the written file, or an empty string on failure. A plate without input flag
// is refused, because it would have no row of its own in the file and so nothing would carry the
// one joule.
QString CEtlCalcSystemSt::WriteInputEnergyFile(int plate)
{
    const TAG_SUBSYSTEM* s = m_pPlateList ? m_pPlateList->GetAt(plate) : nullptr;
    if (!s || !s->nInput)
        return QString();
    m_revo->Open();
    std::unique_ptr<IEtlExpData> exp = m_revo->GetExpData(0);
    if (!exp)
        return QString();
    QString folder;
    try {
        folder = GetWorkFolder(kHarloKindStructural);
    } catch (const CHarloUserException&) {
        return QString();
    }
    // The plate's name must not lead the file out of the folder; items of other models or
    // SYSTEMs driving the same plate run side by side and write files of their own.
    const QString file = CGfxUtil::RemoveInvalidCharacters(
        QStringLiteral("St1J[%1]#%2-%3.txt").arg(s->strName).arg(m_pModel->GetModelId()).arg(m_position));
    const QString path = folder + QLatin1Char('/') + file;
    const QString text = MakeInputEnergyText(plate, path, QDateTime::currentDateTime(),
                                             CHarloDoc::GetProgramVersionText(),
                                             [&](const QString& a, const QString& b, int band) {
                                                 return exp->GetExpEr(a, b, band);
                                             });
    // QSaveFile writes to a temporary file and replaces the target at commit. A failed write
    // therefore leaves a file from an earlier run as it was.
    QSaveFile out(path);
    if (text.isEmpty() || !out.open(QIODevice::WriteOnly)) {
        HarloUser().ShowMessage(QStringLiteral("Cannot create the file %1: %2").arg(path, out.errorString()));
        return QString();
    }
    CZoTextFile writer(&out, path);
    if (!writer.WriteString(text) || !out.commit()) {
        HarloUser().ShowMessage(QStringLiteral("Cannot write the file %1: %2").arg(path, out.errorString()));
        return QString();
    }
    return path;
}

// Solves the model with one joule in the given plate. The power that this energy takes is an
// outcome of the solve, so it is read back from the result, and the caller divides by it to get
// energies per watt. On false the outputs must not be used.
bool CEtlCalcSystemSt::SolveInputPanel(int plate, EtlSpectrum& power, std::unique_ptr<IEtlSolveResult>& result,
                                       int modelIndex)
{
    const QString path = WriteInputEnergyFile(plate);
    result = path.isEmpty() ? nullptr : m_revo->SolveWithInputPowerFile(path, true, modelIndex);
    if (!result)
        return false;
    CZoVecFunc input;
    if (!result->GetInputPower(&input))
        return false;
    // Power columns carry the plate name with the suffix -F, the same form that the input file
    // uses.
    const int column = input.GetIndex(PlateName(plate) + QStringLiteral("-F"));
    if (column < 0)
        return false;
    // Bands that the result does not cover stay at zero power, and CalcInputResponses leaves those
    // out of the per-watt mean.
    power.assign(size_t(GetBandCount()), 0.0);
    for (int b = 0; b < GetBandCount() && b < input.GetDataCount(); ++b)
        power[size_t(b)] = input.DataValue(b, column);
    return true;
}

// ---------------------------------------------------------------- level 1

bool CEtlCalcSystemSt::CalcInputResponses(EtlSpectrum& a, EtlSpectrum& b, EtlSpectrum& c, EtlSpectrum& d,
                                          CZoUnfixVecFunc* panelFunc, int modelIndex)
{
    const int bands = GetBandCount();
    a.assign(size_t(bands), 0.0);
    b.assign(size_t(bands), 0.0);
    c.assign(size_t(bands), 0.0);
    d.assign(size_t(bands), 0.0);
    std::vector<int> aHits(size_t(bands), 0), bHits(size_t(bands), 0);
    const int columns = panelFunc ? panelFunc->GetSubsystemCount() : 0;
    // One counter per cell, stored band by band: with 3 columns, band 2 and column 1 use element 2
    // * 3 + 1 = 7.
    std::vector<int> cellHits(size_t(bands) * size_t(columns), 0);
    if (panelFunc)
        panelFunc->Empty();
    int solved = 0;
    for (int p : m_inputPanels) {
        if (IsAbortRequested())
            return false;
        EtlSpectrum power;
        std::unique_ptr<IEtlSolveResult> result;
        // A panel whose solve fails is left out of the means instead of ending the step. If none
        // can be solved, the function still returns true with the spectra at zero.
        if (!SolveInputPanel(p, power, result, modelIndex))
            continue;
        const QString source = PlateName(p);
        for (int i = 0; i < bands; ++i) {
            const size_t k = size_t(i);
            const double e = result->CalcEnergy(m_targetName, i);
            // Only positive values count as hits, and the later division uses the hits of that
            // band. If two panels are driven and one gives 0.02 while the other gives nothing, the
            // mean is 0.02, not 0.01.
            if (e > 0.0 && power[k] > 0.0) {
                a[k] += e / power[k];
                ++aHits[k];
            }
            const double ratio = result->CalcEnergyRatio(source, m_targetName, i);
            if (ratio > 0.0) {
                b[k] += ratio;
                ++bHits[k];
            }
            c[k] += SumEnergies(*result, m_inputPanels, i);
            d[k] += SumEnergies(*result, m_nonInputPanels, i);
            for (int j = 0; j < columns; ++j) {
                const double r = result->CalcEnergyRatio(source, panelFunc->GetSubsystem(j), i);
                if (r > 0.0) {
                    panelFunc->DataValue(i, j) += r;
                    ++cellHits[k * size_t(columns) + size_t(j)];
                }
            }
        }
        ++solved;
    }
    for (int i = 0; i < bands; ++i) {
        const size_t k = size_t(i);
        if (aHits[k] > 0)
            a[k] /= aHits[k];
        if (bHits[k] > 0)
            b[k] /= bHits[k];
        // c and d are divided by the number of solved panels in every band, not by hits. Both
        // share that divisor, so their quotient in SetTransmissionDecay equals the quotient of the
        // plain sums.
        if (solved > 0) {
            c[k] /= solved;
            d[k] /= solved;
        }
        for (int j = 0; j < columns; ++j) {
            const int hits = cellHits[k * size_t(columns) + size_t(j)];
            double& cell = panelFunc->DataValue(i, j);
            // The cells held linear sums up to here. The mean has to be taken before the
            // logarithm, since averaging levels would give a different result.
            cell = Db(hits > 0 ? cell / hits : cell);
        }
    }
    return true;
}

// Starts from 10 lg(1/a), with a the target energy per watt, and adds three corrections for input
// panels, non-input panels and target. Each is the level of the loss factor with experimental
// values minus the level of the calculated one. With a = 0.01 the base is 20 dB, and an
// experimental loss factor twice the calculated one adds about 3 dB.
void CEtlCalcSystemSt::WriteFlankingEtl(CZoFunc* f, const EtlSpectrum& a)
{
    if (!f)
        return;
    // Entries 0 to 2 are calculated and 3 to 5 use experimental values, in the same order of input
    // panels, non-input panels and target. The differences below rely on a distance of three
    // between partners.
    EtlSpectrum t[6];
    GetPanelTdlfAverage(t[0], m_inputPanels, false, true);
    GetPanelTdlfAverage(t[1], m_nonInputPanels, false, true);
    GetTdlf(t[2], m_targetName, false, true);
    GetPanelTdlfAverage(t[3], m_inputPanels, true, true);
    GetPanelTdlfAverage(t[4], m_nonInputPanels, true, true);
    GetTdlf(t[5], m_targetName, true, true);
    for (int i = 0; i < f->GetDataCount() && i < int(a.size()); ++i) {
        const size_t k = size_t(i);
        // Written as a negated comparison so that NaN takes this branch too. The band then gets 0
        // instead of an infinite or undefined level.
        if (!(a[k] > 0.0)) {
            f->DataValue(i) = 0.0;
            continue;
        }
        const double w = kEtlTwoPi * f->DataIndex(i);
        auto l = [&](int n) { return k < t[n].size() ? Db(w * t[n][k]) : 0.0; };
        f->DataValue(i) = 10.0 * std::log10(1.0 / a[k]) + (l(3) - l(0)) + (l(4) - l(1)) + (l(5) - l(2));
    }
}

// Averages the measured energy ratio or coherence from the input panels to the target, per band
// and over positive readings only. Bands without a reading stay 0 and the result is linear; the
// caller decides on dB and on the mark for missing data. False stands for both missing
// experimental data and a cancel.
bool CEtlCalcSystemSt::CalcExpEr(EtlSpectrum& out, bool coherence)
{
    m_revo->Open();
    std::unique_ptr<IEtlExpData> exp = m_revo->GetExpData(0);
    if (!exp)
        return false;
    const int bands = GetBandCount();
    out.assign(size_t(bands), 0.0);
    std::vector<int> hits(size_t(bands), 0);
    for (int p : m_inputPanels) {
        if (IsAbortRequested())
            return false;
        for (int i = 0; i < bands; ++i) {
            const double v = coherence ? exp->GetExpCoherence(PlateName(p), m_targetName, i)
                                       : exp->GetExpEr(PlateName(p), m_targetName, i);
            if (v > 0.0) {
                out[size_t(i)] += v;
                ++hits[size_t(i)];
            }
        }
    }
    for (int i = 0; i < bands; ++i) {
        if (hits[size_t(i)] > 0)
            out[size_t(i)] /= hits[size_t(i)];
    }
    return true;
}

// Does the same averaging as CalcExpEr, but for each column of func and in place. The final pass
// turns the linear means into dB and marks cells without a positive reading as kNoData. A null
// func is accepted and gives false.
bool CEtlCalcSystemSt::CalcPanelExpEr(CZoUnfixVecFunc* func)
{
    m_revo->Open();
    std::unique_ptr<IEtlExpData> exp = m_revo->GetExpData(0);
    if (!exp || !func)
        return false;
    const int bands = func->GetDataCount();
    const int columns = func->GetSubsystemCount();
    std::vector<int> hits(size_t(bands) * size_t(columns), 0);
    func->Empty();
    for (int p : m_inputPanels) {
        if (IsAbortRequested())
            return false;
        for (int i = 0; i < bands; ++i) {
            for (int j = 0; j < columns; ++j) {
                const double v = exp->GetExpEr(PlateName(p), func->GetSubsystem(j), i);
                if (v > 0.0) {
                    func->DataValue(i, j) += v;
                    ++hits[size_t(i) * size_t(columns) + size_t(j)];
                }
            }
        }
    }
    for (int i = 0; i < bands; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int n = hits[size_t(i) * size_t(columns) + size_t(j)];
            double& cell = func->DataValue(i, j);
            cell = n > 0 ? Db(cell / n) : CGfxCalc::kNoData;
        }
    }
    return true;
}

// Replaces an existing child of this type instead of reusing it, because the columns are fixed at
// construction and must match the current panel lists. Pointers to the old child are invalid
// afterwards.
CZoUnfixVecFunc* CEtlCalcSystemSt::NewPanelFunc(CZoFunc* parent, const QString& name, int type)
{
    if (!parent)
        return nullptr;
    if (CMElement* old = parent->FindOneChild(type))
        parent->DeleteChild(old, true);
    CZoSubsystemTable table;
    for (int p : m_nonInputPanels)
        table.Add(PlateName(p));
    for (int p : m_cavityFacePanels) {
        // A cavity-face panel can also be a non-input panel, so the lookup keeps it from getting a
        // second column.
        if (table.GetIndex(PlateName(p)) < 0)
            table.Add(PlateName(p));
    }
    auto* func = new CZoUnfixVecFunc(name, table, GetBandCount(), parent, type);
    for (int b = 0; b < GetBandCount(); ++b)
        func->DataIndex(b) = GetBandFreq(b);
    return func;
}

// Computes -10 lg(2 pi f b) with b = tdlf * panelEnergy / inputEnergy. For a loss factor of 0.01,
// an energy quotient of 0.1 and 1000 Hz, b is 0.001 and the level about -8 dB. Bands without input
// energy or with b not positive keep the value that Empty left.
void CEtlCalcSystemSt::SetTransmissionDecay(CZoFunc* func, const EtlSpectrum& tdlf, const EtlSpectrum& inputEnergy,
                                            const EtlSpectrum& panelEnergy)
{
    if (!func)
        return;
    func->Empty();
    for (int i = 0; i < func->GetDataCount(); ++i) {
        const size_t k = size_t(i);
        if (k >= tdlf.size() || k >= inputEnergy.size() || k >= panelEnergy.size() || !(inputEnergy[k] > 0.0))
            continue;
        const double b = tdlf[k] * panelEnergy[k] / inputEnergy[k];
        const double x = kEtlTwoPi * func->DataIndex(i) * b;
        if (b > 0.0 && x > 0.0)
            func->DataValue(i) = -10.0 * std::log10(x);
    }
}

// The level-2 counterpart of the decay in ReadExpData: the energies come from one solve with the
// input panels driven together, not from averages over single-panel solves. If that solve fails,
// func stays emptied.
void CEtlCalcSystemSt::CalcTransmissionDecay(CZoFunc* func, const EtlSpectrum& panelTdlf)
{
    if (!func)
        return;
    func->Empty();
    std::unique_ptr<IEtlSolveResult> result = SolveInputs(m_inputPanels);
    if (!result)
        return;
    EtlSpectrum es(size_t(GetBandCount()), 0.0), ep(size_t(GetBandCount()), 0.0);
    for (int i = 0; i < GetBandCount(); ++i) {
        es[size_t(i)] = SumEnergies(*result, m_inputPanels, i);
        ep[size_t(i)] = SumEnergies(*result, m_nonInputPanels, i);
    }
    SetTransmissionDecay(func, panelTdlf, es, ep);
}

// The level-1 step. It needs the ETL function with flanking to exist already and writes the other
// functions as its children. The pair is set to level 1 at the very end, so a cancelled run does
// not mark it as done.
bool CEtlCalcSystemSt::ReadExpData()
{
    CZoFunc* f = m_pSystem->GetSystemEtl(true);
    if (!f)
        return false;
    CZoUnfixVecFunc* panelEr = NewPanelFunc(f, QString::fromLatin1(EtlText::PanelEr), EtlType::PanelEr);
    EtlSpectrum a, b, c, d;
    if (!CalcInputResponses(a, b, c, d, panelEr, -1))
        return false;
    // The copies serve the case where the driver already works on model 0: base and own values are
    // then the same and the second round of solves is saved.
    EtlSpectrum a0 = a, b0 = b, c0 = c, d0 = d;
    // A cancel during the base-model pass ends the step as well: the run is stopping anyway.
    if (m_revo->GetModelIndex() != 0 && !CalcInputResponses(a0, b0, c0, d0, nullptr, 0))
        return false;
    CZoFunc* er = GetOrAddFunc(QString::fromLatin1(EtlText::Er), EtlType::Er, f);
    CZoFunc* erBase = GetOrAddFunc(QString::fromLatin1(EtlText::ErBase), EtlType::ErBase, f);
    WriteFlankingEtl(f, a);
    for (int i = 0; i < er->GetDataCount() && i < int(b.size()); ++i)
        er->DataValue(i) = Db(b[size_t(i)]);
    for (int i = 0; i < erBase->GetDataCount() && i < int(b0.size()); ++i)
        erBase->DataValue(i) = Db(b0[size_t(i)]);
    EtlSpectrum mean;
    // A false result only leaves this child out and does not fail the step.
    if (CalcExpEr(mean, false)) {
        CZoFunc* exp = GetOrAddFunc(QString::fromLatin1(EtlText::ExpEr), EtlType::ExpEr, f);
        // A band no input panel measured has no level: -307, not the 0 dB of a ratio of one.
        for (int i = 0; i < exp->GetDataCount() && i < int(mean.size()); ++i)
            exp->DataValue(i) = mean[size_t(i)] > 0.0 ? Db(mean[size_t(i)]) : CGfxCalc::kNoData;
    }
    if (CalcExpEr(mean, true)) {
        CZoFunc* coh = GetOrAddFunc(QString::fromLatin1(EtlText::ExpCoherence), EtlType::ExpCoherence, f);
        // Coherence is stored as the plain mean, not in dB, unlike the experimental ratio above.
        for (int i = 0; i < coh->GetDataCount() && i < int(mean.size()); ++i)
            coh->DataValue(i) = mean[size_t(i)] > 0.0 ? mean[size_t(i)] : CGfxCalc::kNoData;
    }
    if (!CalcPanelExpEr(NewPanelFunc(f, QString::fromLatin1(EtlText::PanelExpEr), EtlType::PanelExpEr)))
        return false;
    // The loss factors must belong to the same model as the energies: t goes with c and d, t0 with
    // the base values c0 and d0.
    EtlSpectrum t, t0;
    GetPanelTdlfAverage(t, m_nonInputPanels, true, true);
    GetPanelTdlfAverage(t0, m_nonInputPanels, true, false);
    SetTransmissionDecay(GetOrAddFunc(QString::fromLatin1(EtlText::TransmissionDecay), EtlType::TransmissionDecay, f), t,
                         c, d);
    SetTransmissionDecay(GetOrAddFunc(QString::fromLatin1(EtlText::TransmissionDecayBase),
                                      EtlType::TransmissionDecayBase, f),
                         t0, c0, d0);
    SetModelPairLevel(1);
    return true;
}

// ---------------------------------------------------------------- level 2

std::unique_ptr<IEtlSolveResult> CEtlCalcSystemSt::SolveInputs(const CZoArray<int>& plates)
{
    if (plates.GetSize() == 0)
        return nullptr;
    if (plates.GetSize() == 1)
        return m_revo->SolveBy1W(PlateName(plates[0]), -1);
    QStringList names;
    for (int p : plates)
        names.append(PlateName(p) + QStringLiteral("-F"));
    const QString title = QStringLiteral("%1#%2").arg(m_pTargetSystem->GetName()).arg(m_pModel->GetModelId());
    const QString path = CProjectManager::ExportInputPowerFile(title, names, *m_pModel->GetOctaveManager(), m_kind);
    return path.isEmpty() ? nullptr : m_revo->SolveWithInputPowerFile(path, false, -1);
}

// Finds the coupling from the non-input panels to the target and corrects it for the energy
// flowing back. The result is -10 (lg(2 pi f dd) + lg(bb)), where dd is the forward coupling and
// bb the share left after the return path. Bands lacking a usable energy or loss factor stay 0.
void CEtlCalcSystemSt::CalcRadiation(const EtlSpectrum& cavityTdlf, const EtlSpectrum& panelTdlf, CZoFunc* func)
{
    if (!func)
        return;
    const int bands = GetBandCount();
    for (int i = 0; i < func->GetDataCount(); ++i)
        func->DataValue(i) = 0.0;
    // Energies the panels radiate: all inputs at once, then each non-input panel alone.
    EtlSpectrum ea(size_t(bands), 0.0), er(size_t(bands), 0.0);
    std::unique_ptr<IEtlSolveResult> all = SolveInputs(m_inputPanels);
    if (all) {
        for (int i = 0; i < bands; ++i)
            ea[size_t(i)] = SumEnergies(*all, m_nonInputPanels, i);
    }
    for (int k : m_nonInputPanels) {
        CZoArray<int> one;
        one.Add(k);
        std::unique_ptr<IEtlSolveResult> alone = SolveInputs(one);
        if (!alone)
            continue;
        const QString panel = PlateName(k);
        for (int i = 0; i < bands; ++i) {
            const double own = alone->CalcEnergy(panel, i);
            if (!(own > 0.0) || !all)
                continue;
            // Scales the target energy from the single-panel solve to the energy this panel has
            // when the inputs drive it. If the panel holds 4 with the inputs on, but 2 when driven
            // alone with 0.1 in the target, its share is 4 * 0.1 / 2 = 0.2.
            const double q = all->CalcEnergy(panel, i) * alone->CalcEnergy(m_targetName, i) / own;
            if (q > 0.0)
                er[size_t(i)] += q;
        }
    }
    // The way back: one watt into the target cavity.
    EtlSpectrum ec(size_t(bands), 0.0), et(size_t(bands), 0.0);
    if (std::unique_ptr<IEtlSolveResult> target = m_revo->SolveBy1W(m_targetName, -1)) {
        for (int i = 0; i < bands; ++i) {
            ec[size_t(i)] = SumEnergies(*target, m_nonInputPanels, i);
            et[size_t(i)] = std::max(target->CalcEnergy(m_targetName, i), 0.0);
        }
    }
    for (int i = 0; i < func->GetDataCount() && i < bands; ++i) {
        const size_t k = size_t(i);
        const double tc = k < cavityTdlf.size() ? cavityTdlf[k] : 0.0;
        const double tp = k < panelTdlf.size() ? panelTdlf[k] : 0.0;
        if (!(ea[k] > 0.0 && et[k] > 0.0 && tc * tp > 0.0))
            continue;
        const double dd = tc * er[k] / ea[k];
        const double e = tp * ec[k] / et[k];
        // The loss factors cancel here, leaving 1 - (er/ea)(ec/et). With quotients of 0.2 and 0.5,
        // bb is 0.9; with tc = 0.01 at 100 Hz, dd is 0.002 and the level about -0.5 dB. At bb of
        // zero or below the logarithm has no value and the band is skipped.
        const double bb = 1.0 - dd * e / (tc * tp);
        const double x = kEtlTwoPi * func->DataIndex(i) * dd;
        if (dd > 0.0 && bb > 0.0 && x > 0.0)
            func->DataValue(i) = -10.0 * (std::log10(x) + std::log10(bb));
    }
}

// Source and target absorption are refreshed on each call, since they depend on withExperimental.
// With skipSolve the panel, decay and radiation functions keep their present values, so a full
// call should come first.
void CEtlCalcSystemSt::CalcL2(bool withExperimental, bool skipSolve)
{
    CZoFunc* s = m_pSystem->GetOrAddSystemEtl(false, m_pModel->GetOctaveManager());
    EtlSpectrum t;
    CZoFunc* source = GetOrAddFunc(QString::fromLatin1(EtlText::DissipationSource), EtlType::DissipationSource, s);
    GetPanelTdlfAverage(t, m_inputPanels, withExperimental, true);
    SetAbsorptionLevel(t, source);
    CZoFunc* target = GetOrAddFunc(QString::fromLatin1(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget, s);
    GetTdlf(t, m_targetName, withExperimental, true);
    SetAbsorptionLevel(t, target);
    CZoFunc* panel = GetOrAddFunc(QString::fromLatin1(EtlText::DissipationPanel), EtlType::DissipationPanel, s);
    CZoFunc* decay = GetOrAddFunc(QString::fromLatin1(EtlText::TransmissionDecayL2), EtlType::TransmissionDecay, s);
    CZoFunc* radiation = GetOrAddFunc(QString::fromLatin1(EtlText::Radiation), EtlType::Radiation, s);
    if (!skipSolve) {
        EtlSpectrum tp, tc;
        // These two are always the calculated loss factors, whatever withExperimental says,
        // because they are combined with energies from solves of the calculated model.
        GetPanelTdlfAverage(tp, m_nonInputPanels, false, true);
        GetTdlf(tc, m_targetName, false, true);
        SetAbsorptionLevel(tp, panel);
        CalcTransmissionDecay(decay, tp);
        CalcRadiation(tc, tp, radiation);
    }
    // The total is rebuilt from the five children each time, so it has to come after they are
    // updated.
    for (int i = 0; i < s->GetDataCount(); ++i)
        s->DataValue(i) = decay->DataValue(i) + panel->DataValue(i) + target->DataValue(i) + source->DataValue(i)
            + radiation->DataValue(i);
}

void CEtlCalcSystemSt::IsolateSystem()
{
    m_revo->IsolateSubsystemGroups(*m_pPlateList, m_panels, *m_pCavityList, m_cavities, m_cavityFacePanels);
}

// Turns a stored energy ratio in dB into a squared pressure to squared velocity ratio. Panel
// energy goes with mass times squared velocity and cavity energy with volume times squared
// pressure, so a constant offset from mass over volume is enough. Returns null without a target
// cavity or without the source function.
CZoFunc* CEtlCalcSystemSt::MakeRatioFunc(bool withFlanking, int sourceType, int ratioType)
{
    if (GetTargetCavityIndex() < 0)
        return nullptr;
    CZoFunc* etl = m_pSystem->GetSystemEtl(withFlanking);
    CZoFunc* er = etl ? DynamicDowncast<CZoFunc>(etl->FindOneChild(sourceType)) : nullptr;
    if (!er)
        return nullptr;
    double mass = 0.0;
    for (int p : m_inputPanels) {
        if (const TAG_SUBSYSTEM* s = m_pPlateList->GetAt(p))
            mass += s->dMassOrVolume;
    }
    const TAG_SUBSYSTEM* target = m_pCavityList->GetAt(m_pModel->FindSubsystem(m_targetName, 2));
    const double volume = target ? target->dMassOrVolume : 0.0;
    // Without a mass and a volume the ratio has no value: nothing is made.
    if (!(mass > 0.0) || !(volume > 0.0))
        return nullptr;
    CZoFunc* ratio = DynamicDowncast<CZoFunc>(etl->FindOneChild(ratioType));
    if (!ratio)
        ratio = GetOrAddFunc(QString::fromLatin1(ratioType == EtlType::P2Ratio ? EtlText::P2V2Ratio
                                                                               : EtlText::ExpP2V2Ratio),
                             ratioType, etl);
    const double offset = 10.0 * std::log10(kAirImpedanceFactor * mass / volume);
    for (int i = 0; i < ratio->GetDataCount() && i < er->GetDataCount(); ++i) {
        // The missing-data mark must be passed on unchanged, since adding the offset would turn it
        // into an ordinary-looking level. A source value of exactly 0 is what Db writes for no
        // ratio, so that band is not converted.
        if (er->DataValue(i) <= CGfxCalc::kNoData)
            ratio->DataValue(i) = CGfxCalc::kNoData; // nothing measured, no ratio
        else if (er->DataValue(i) != 0.0)
            ratio->DataValue(i) = er->DataValue(i) + offset;
    }
    return ratio;
}
