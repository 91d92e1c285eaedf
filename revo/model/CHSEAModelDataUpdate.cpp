// The hybrid data of a modified model project rebuilt from the base model's: every correction the
// base hybrid model made to its analytical model is kept as a ratio (the self-adjusting
// parameters) and applied to the modified model's analytical values, pass by pass.
#include "model/CHSEAModelData.h"

#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CRevoCalcSettings.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Floor for the mass-law plus leak sum of a cavity pair. UpdateCavityPairClf tests it as !(c >
// floor), so a zero, negative or NaN sum also ends up here.
constexpr double kMinCavityClf = 1e-20;
const char* const kParametersName = "Self Adjusting Parameters";
// The two extra entries of the plate sum vector. They are added after the real subsystems and are
// addressed by position, count and count + 1, not by these names.
const char* const kSumDClf = "SumDClf";
const char* const kSumDGClf = "SumDGClf";

// The name is taken by value because RemoveWaveSign edits it in place; the caller's string stays
// as it was.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

int Wave(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 1);
}

bool IsFlexuralOrCavity(const QString& name)
{
    const int w = Wave(name);
    return w == CGfxUtil::kWaveFlexural || w == CGfxUtil::kWaveCavity;
}

/// A spectrum read once per pair; absent values are negative.
std::vector<double> ClfSpectrum(CZoData* data, const QString& source, const QString& receiver, int count)
{
    // All bands start as absent, so a missing matrix, an unknown name or a band past the data's
    // frequency count needs no handling of its own. Callers test for a value > 0 before dividing
    // by an entry.
    std::vector<double> out(size_t(count), CZoData::kNoValue);
    const CZoMatFunc* M = data ? data->GetEtaMatrix() : nullptr;
    const CZoVecFunc* n = data ? data->GetModalDensity() : nullptr;
    if (!M || !n || count <= 0)
        return out;
    // The names are looked up once, not once per band.
    const int s = M->GetColIndex(source), r = M->GetRowIndex(receiver);
    // The source is looked up among the columns and the receiver among the rows, which is the
    // layout used for the coupling matrices throughout.
    if (s < 0 || r < 0) {
        data->ExtractClf(source, receiver, 0); // reports the missing name, as a band read does
        return out;
    }
    for (int i = 0; i < count && i < data->GetFreqCount(); ++i)
        out[size_t(i)] = CZoData::GetClfValue(M, n, s, r, i);
    return out;
}

// Makes one key for both orders of a pair: (x, y) and (y, x) both give the smaller name first. The
// null character between the names keeps pairs such as "AB" + "C" and "A" + "BC" apart.
QString PairKey(const QString& a, const QString& b)
{
    return a < b ? a + QChar(0) + b : b + QChar(0) + a;
}

/// The global CLFs of a data set by pair, found as CGClfData::FindClf finds them without a group
/// name (the common group first, then the functions directly below), in constant time.
class PairIndex {
public:
    void Build(const CGClfData* global)
    {
        m_funcs.clear();
        if (!global)
            return;
        // The order decides which function wins. Add keeps the first function it sees for a pair,
        // so one in the common group hides one for the same pair directly below the global data.
        Collect(global->FindSrcGroup(CGClfGroup::CommonGroupName(), false));
        Collect(global);
    }
    CZoClfFunc* Find(const QString& a, const QString& b) const { return m_funcs.value(PairKey(a, b), nullptr); }
    /// Every function found, once each.
    QList<CZoClfFunc*> Functions() const { return m_funcs.values(); }
    // Null and already indexed pairs are ignored, so the result of a failed creation can be passed
    // in without a check, and a later function never replaces an earlier one.
    void Add(CZoClfFunc* func)
    {
        if (func && !m_funcs.contains(PairKey(func->GetSubsystem(0), func->GetSubsystem(1))))
            m_funcs.insert(PairKey(func->GetSubsystem(0), func->GetSubsystem(1)), func);
    }
    /// The source's direction over `count` bands; absent values are negative.
    std::vector<double> Spectrum(const QString& source, const QString& receiver, int count) const
    {
        std::vector<double> out(size_t(count), CGClfData::kNoValue);
        const CZoClfFunc* f = Find(source, receiver);
        // One function holds both directions of its pair side by side. The position of the source
        // name picks the direction, so Spectrum(a, b) and Spectrum(b, a) read the same function at
        // different sides.
        const int side = f ? f->GetIndex(source) : -1;
        if (side >= 0)
            for (int i = 0; i < std::min(count, f->GetDataCount()); ++i)
                out[size_t(i)] = f->DataValue(i, side);
        return out;
    }

private:
    // Looks at direct children and does not descend. Children of other types are cast to null,
    // which Add drops.
    void Collect(const CMElement* place)
    {
        if (place)
            for (CMElement* child : place->GetChildren())
                Add(DynamicDowncast<CZoClfFunc>(child));
    }
    // Plain pointers to functions owned by the element tree. The index is not told when one is
    // deleted, so functions must not be removed while a pass still reads it.
    QHash<QString, CZoClfFunc*> m_funcs;
};

/// What the passes of one update share: the data sets, the base parameters and the temporary
/// direct-CLF matrix D and total-DLF vector T.
struct UpdatePass {
    CHSEAModelData& self;
    CASEAModelData* baseA = nullptr;
    CHSEAModelData* baseH = nullptr;
    CASEAModelData* ownA = nullptr;
    // The base hybrid's parameters. Entry (r, c) is the hybrid to analytical ratio of the CLF from
    // c to r; the diagonal holds the ratio of the damping loss factors. Its column order is the
    // numbering that D, T and the sum vector share.
    CZoMatFunc* P = nullptr;
    PairIndex baseGlobal; ///< global CLFs of the base hybrid data
    PairIndex newGlobal;  ///< global CLFs of the new data
    std::unique_ptr<CZoMatFunc> D;
    std::unique_ptr<CZoVecFunc> T;
    /// The sum vector of the plate in hand (BuildPlateSums), made once per pass, and the
    /// positions its last plate wrote: only those are set back to 0 for the next plate.
    std::unique_ptr<CZoVecFunc> sums;
    std::vector<int> sumsWritten;
    // Smallest band count of the data sets taking part, so one loop limit serves them together.
    int bands = 0;
    int savedClf = 0, savedDlf = 0, savedRecip = 0;

    UpdatePass(CHSEAModelData& s) : self(s) {}
    bool Flag(int band) const { return self.GetBandFlag(band) != 0; }
    /// The subsystem of parameter column i as a position of the new matrix.
    int MatrixIndex(int i) const
    {
        // Goes through the name because the parameters come from the base model, whose subsystem
        // order need not match the new matrix. Gives -1 when the new model has no such subsystem.
        // Callers use the result as a row as well as a column, so both tables of the matrix must
        // have the same order.
        const CZoMatFunc* M = self.GetEtaMatrix();
        return M ? M->GetColIndex(P->GetColSubsystem(i)) : -1;
    }
    double Density(int band, const QString& name) const
    {
        // An absent density becomes 0. Used as it is, the negative marker would turn the sign of
        // the matrix entry -clf * n.
        const double v = self.ExtractModalDensity(name, band);
        return v == CZoData::kNoValue ? 0.0 : v;
    }
};

/// Steps 1 and 3 of an update: base flags, parameters, switches and the temporaries.
bool BeginPass(UpdatePass& pass, CASEAModelData* baseA, CHSEAModelData* baseH)
{
    CHSEAModelData& self = pass.self;
    CHSEAProject* project = self.GetProject();
    // The analytical data of the modified project. The parameters are applied to these values,
    // while baseA supplies the denominators of the ratios.
    pass.ownA = project ? project->GetASEAData() : nullptr;
    pass.baseA = baseA;
    pass.baseH = baseH;
    if (!baseA || !baseH || !pass.ownA || !self.GetEtaMatrix() || !self.GetModalDensity())
        return false;
    pass.bands =
        std::min({self.GetFreqCount(), baseH->GetFreqCount(), baseA->GetFreqCount(), pass.ownA->GetFreqCount()});
    // The base takes over this data set's band selection before its parameters may be calculated,
    // because CalcSelfAdjustingParameters skips bands whose flag is 0.
    for (int b = 0; b < baseH->GetFreqCount(); ++b)
        baseH->SetBandFlag(b, self.GetBandFlag(b));
    // Stored parameters are reused without being recalculated. They are worked out here when none
    // are found, with mode 0, which also shows status text and progress.
    pass.P = baseH->FindSelfAdjustingParameters();
    if (!pass.P)
        pass.P = baseH->CalcSelfAdjustingParameters(0);
    if (!pass.P)
        return false;
    pass.bands = std::min(pass.bands, pass.P->GetDataCount());
    // The three switches are saved and changed after the last failing return, so a BeginPass that
    // returns false leaves them untouched. From here on the caller has to reach EndPass to get
    // them back.
    pass.savedClf = self.ClfConstraint;
    pass.savedDlf = self.DlfConstraint;
    pass.savedRecip = self.KeepClfReciprocity;
    self.ClfConstraint = -1;
    self.DlfConstraint = -1;
    self.KeepClfReciprocity = 0;
    const CZoSubsystemTable& t = pass.P->GetColTable();
    pass.baseGlobal.Build(baseH->FindGlobalClfData());
    pass.newGlobal.Build(self.FindGlobalClfData());
    // D and T are built on the parameter table, so a parameter column number indexes them
    // directly. UpdatePlatePairClf fills D, UpdatePlateDlf fills T, and LimitCouplingStrength
    // reads both.
    pass.D = std::make_unique<CZoMatFunc>(QStringLiteral("D"), t, t, pass.bands);
    pass.T = std::make_unique<CZoVecFunc>(QStringLiteral("T"), t, pass.bands);
    return true;
}

// Must follow each successful BeginPass, since the switches live in the data set and outlast the
// pass object. The base's band flags are all set to 1, not put back to the values they had before.
void EndPass(UpdatePass& pass)
{
    pass.self.ClfConstraint = pass.savedClf;
    pass.self.DlfConstraint = pass.savedDlf;
    pass.self.KeepClfReciprocity = pass.savedRecip;
    pass.baseH->SetAllBandFlags(1);
}

/// Sum vector of plate a: ratios of modified to base analytical CLFs to every other plate, then
/// "SumDClf" and "SumDGClf". The vector is the pass's own, refilled for each plate; `coupled`
/// gets the parameter positions of the plates that can have a ratio, ascending.
const CZoVecFunc& BuildPlateSums(UpdatePass& pass, int a, std::vector<int>& coupled)
{
    const CZoSubsystemTable& parameterTable = pass.P->GetColTable();
    // Positions 0 to real - 1 are the subsystems, real is SumDClf and real + 1 is SumDGClf.
    // UpdatePlatePairClf relies on the same layout.
    const int real = parameterTable.GetCount();
    if (!pass.sums) {
        CZoSubsystemTable table = parameterTable;
        table.Add(QString::fromLatin1(kSumDClf));
        table.Add(QString::fromLatin1(kSumDGClf));
        pass.sums = std::make_unique<CZoVecFunc>(QStringLiteral("Sums"), table, pass.bands);
    } else {
        // Entries left from the previous plate would be read as ratios of this one, and the two
        // sums are accumulated with +=, so both must be back at 0 first. Clearing just the written
        // positions keeps the cost in line with the plate's couplings instead of the model's size.
        for (const int i : pass.sumsWritten)
            for (int band = 0; band < pass.bands; ++band)
                pass.sums->DataValue(band, i) = 0.0;
    }
    CZoVecFunc& sums = *pass.sums;
    const CZoSubsystemTable& table = parameterTable;
    const QString an = pass.P->GetColSubsystem(a);
    // Only plates the base analytical model couples a to can have a ratio (its CLF is the
    // denominator): the walk goes through a's couplings, in the parameter table's order, rather
    // than through every plate of the model for every plate.
    coupled.clear();
    if (const CZoMatFunc* M = pass.baseA->GetEtaMatrix()) {
        if (const int col = M->GetColIndex(an); col >= 0)
            for (const int32_t k : M->GetColCouplings(col)) {
                const int i = table.GetIndex(M->GetRowSubsystem(M->GetCouplingRow(k)));
                if (i >= 0 && i < real)
                    coupled.push_back(i);
            }
    }
    // Sorted and free of duplicates, because the caller merges this list with the parameter
    // couplings and depends on ascending order.
    std::sort(coupled.begin(), coupled.end());
    coupled.erase(std::unique(coupled.begin(), coupled.end()), coupled.end());
    // Recorded before the filter in the loop below, so it may hold positions that stay 0. Clearing
    // those again does no harm, whereas leaving out a written one would carry its ratio over to
    // the next plate.
    pass.sumsWritten = coupled;
    pass.sumsWritten.push_back(real);
    pass.sumsWritten.push_back(real + 1);
    for (const int i : coupled) {
        const QString in = pass.P->GetColSubsystem(i);
        // Cavities and other fields get no ratio but stay in `coupled`. The caller handles a
        // cavity partner through its parameter instead.
        if (i == a || Wave(in) != CGfxUtil::kWaveFlexural)
            continue;
        const auto ba = ClfSpectrum(pass.baseA, an, in, pass.bands);
        const auto oa = ClfSpectrum(pass.ownA, an, in, pass.bands);
        const auto bh = ClfSpectrum(pass.baseH, an, in, pass.bands);
        const auto bg = pass.baseGlobal.Spectrum(an, in, pass.bands);
        for (int band = 0; band < pass.bands; ++band) {
            const size_t k = size_t(band);
            // The negated tests reject zero, the negative absent marker and NaN alike. The ratio
            // then stays 0, which UpdatePlatePairClf reads as nothing to do in this band.
            if (!pass.Flag(band) || !(ba[k] > 0.0) || !(oa[k] > 0.0))
                continue;
            // With a base CLF of 0.002 and a modified one of 0.003 the ratio is 1.5. If the base
            // hybrid has a direct CLF of 0.010 and a global one of 0.002, SumDClf grows by 0.010
            // and SumDGClf by 1.5 * 0.012 = 0.018.
            const double ratio = oa[k] / ba[k];
            sums.DataValue(band, i) = ratio;
            sums.DataValue(band, real) += bh[k];
            sums.DataValue(band, real + 1) += ratio * bh[k];
            // The global part is added only when positive, because an absent spectrum value is
            // negative and would lower the sum.
            if (bg[k] > 0.0)
                sums.DataValue(band, real + 1) += ratio * bg[k];
        }
    }
    return sums;
}

// Writes the CLF from plate a to plate b in one direction, split between the direct matrix entry
// and the global function. The reverse direction comes from a separate call with the sums of plate
// b. The direct part is also left in D for the later limiting.
void UpdatePlatePairClf(UpdatePass& pass, const CZoVecFunc& sums, int a, int b)
{
    const int real = pass.P->GetColSubsystemCount();
    // Leaves before anything is created when no band has a ratio, so an unaffected pair gets no
    // global function.
    bool any = false;
    for (int band = 0; band < pass.bands && !any; ++band)
        any = sums.DataValue(band, b) > 0.0;
    if (!any)
        return;
    const QString an = pass.P->GetColSubsystem(a);
    const QString bn = pass.P->GetColSubsystem(b);
    const int ma = pass.MatrixIndex(a);
    const int mb = pass.MatrixIndex(b);
    if (ma < 0 || mb < 0)
        return;
    CGClfData* newGlobal = pass.self.FindGlobalClfData();
    // Made on demand for the first pair that needs it, with this data set passed in as its first
    // argument; nothing here deletes it.
    if (!newGlobal)
        newGlobal = new CGClfData(&pass.self, pass.self.GetFreqDomainType(), pass.self.GetStartFreq(),
                                  pass.self.GetEndFreq());
    const auto F = ClfSpectrum(pass.baseH, an, bn, pass.bands);
    const auto g = pass.baseGlobal.Spectrum(an, bn, pass.bands);
    CZoClfFunc* func = pass.newGlobal.Find(an, bn);
    if (!func) {
        // The index holds every function a search would find, so the pair has none.
        func = newGlobal->CreateClf(an, bn, 1);
        // Registers the new function so that the call for the opposite direction fills its other
        // side instead of creating a second one, and so that LimitCouplingStrength meets it.
        pass.newGlobal.Add(func);
    }
    const int side = func ? func->GetIndex(an) : -1;
    for (int band = 0; band < pass.bands; ++band) {
        const double u = sums.DataValue(band, b);
        if (!pass.Flag(band) || u == 0.0)
            continue;
        const size_t k = size_t(band);
        const double f = F[k] > 0.0 ? F[k] : 0.0;
        const double gg = g[k] > 0.0 ? g[k] : 0.0;
        double direct = 0.0;
        double globalClf = 0.0;
        // The choice is made per plate and band, not per pair. When the scaled couplings of plate
        // a add up to more than its base direct ones, the direct CLF stays at its base value and
        // the growth goes to the global CLF. Otherwise the whole scaled CLF becomes direct and the
        // global one 0.
        if (sums.DataValue(band, real + 1) > sums.DataValue(band, real)) {
            direct = f;
            // With u = 1.5, f = 0.010 and gg = 0.002 this gives 0.005 + 0.003 = 0.008. Together
            // with the direct 0.010 that is 0.018, which is 1.5 times the base total of 0.012.
            globalClf = (u - 1.0) * f + u * gg;
            // Reached when this pair shrinks although the plate's sum grows: u = 0.5 with the same
            // f and gg gives -0.005 + 0.001 = -0.004, which is stored as 0 while the direct part
            // remains 0.010.
            if (!(globalClf > 0.0))
                globalClf = 0.0;
        } else {
            // With u = 0.8, f = 0.010 and gg = 0.002 the direct CLF becomes 0.8 * 0.012 = 0.0096.
            direct = u * (f + gg);
        }
        // The matrix holds the negated product of the CLF and the source's modal density, at the
        // receiver's row and the source's column. A CLF of 0.01 with a density of 5 is stored as
        // -0.05.
        pass.self.SetCoupling(band, mb, ma, -direct * pass.Density(band, an), true);
        if (func && side >= 0 && band < func->GetDataCount())
            func->DataValue(band, side) = globalClf;
        // D keeps the plain CLF, without sign or density, as LimitCouplingStrength adds it to the
        // global CLF.
        pass.D->DataValue(band, b, a) = direct;
    }
}

// Scales the mass-law and leak functions of a cavity pair separately and stores their sum as the
// coupling from a to b. Returns false before any coupling or band value is written if a function
// or position is missing; UpdateClfByParameter then falls back to the pair's single parameter.
bool UpdateCavityPairClf(UpdatePass& pass, int a, int b)
{
    const QString an = pass.P->GetColSubsystem(a);
    const QString bn = pass.P->GetColSubsystem(b);
    // The mass-law and leak functions are looked up by names without the wave sign, while the
    // matrix uses the full names.
    const QString ca = Plain(an);
    const QString cb = Plain(bn);
    // The hybrid function first: the analytical lookups make their functions when missing.
    const CZoClfFunc* hybridMass = pass.baseH->FindQeltMassLawClf(ca, cb);
    if (!hybridMass)
        return false;
    CZoCavity2Func* baseMass = pass.baseA->FindMassLawClfData(ca, cb);
    CZoCavity2Func* ownMass = pass.ownA->FindMassLawClfData(ca, cb);
    if (!baseMass || !ownMass)
        return false;
    CZoClfFunc* newMass = pass.self.GetQeltMassLawClf(ca, cb);
    if (!newMass)
        return false;
    // The leak is optional. Without a hybrid leak function the analytical ones are not asked for,
    // and the pair is updated from the mass law alone.
    const CZoClfFunc* hybridLeak = pass.baseH->FindQeltLeakClf(ca, cb);
    CZoCavity2Func* baseLeak = hybridLeak ? pass.baseA->FindLeakClfData(ca, cb) : nullptr;
    CZoCavity2Func* ownLeak = hybridLeak ? pass.ownA->FindLeakClfData(ca, cb) : nullptr;
    // A non-null newLeak implies that the three source functions exist, so the band loop tests
    // this pointer alone before reading them.
    CZoClfFunc* newLeak = baseLeak && ownLeak && hybridLeak ? pass.self.GetQeltLeakClf(ca, cb) : nullptr;
    const int ma = pass.MatrixIndex(a);
    const int mb = pass.MatrixIndex(b);
    const int hs = hybridMass->GetIndex(ca);
    const int ns = newMass->GetIndex(ca);
    if (ma < 0 || mb < 0 || hs < 0 || ns < 0)
        return false;
    // A base total that is not positive gives no ratio: the hybrid value is kept as it is.
    auto scaled = [](double value, double own, double base) { return base > 0.0 ? value * own / base : value; };
    for (int band = 0; band < pass.bands; ++band) {
        if (!pass.Flag(band))
            continue;
        // With a hybrid value of 0.004, a modified total of 0.03 and a base total of 0.02 the new
        // value is 0.004 * 0.03 / 0.02 = 0.006.
        double c = scaled(hybridMass->DataValue(band, hs), ownMass->GetTotal(band), baseMass->GetTotal(band));
        if (band < newMass->GetDataCount())
            newMass->DataValue(band, ns) = c;
        if (newLeak) {
            const int hl = hybridLeak->GetIndex(ca);
            const int nl = newLeak->GetIndex(ca);
            if (hl >= 0 && nl >= 0) {
                const double leak =
                    scaled(hybridLeak->DataValue(band, hl), ownLeak->GetTotal(band), baseLeak->GetTotal(band));
                if (band < newLeak->GetDataCount())
                    newLeak->DataValue(band, nl) = leak;
                c += leak;
            }
        }
        // Applied to the sum and not to the stored functions, so the mass-law and leak functions
        // keep their own values even when they are 0.
        if (!(c > kMinCavityClf))
            c = kMinCavityClf;
        pass.self.SetCoupling(band, mb, ma, -c * pass.Density(band, an), true);
    }
    return true;
}

// Goes through each plate and cavity as a source and updates the CLFs to its partners. It has to
// run before LimitCouplingStrength, which needs the D entries and global functions produced here.
void UpdatePlateClfs(UpdatePass& pass, IRevoUserInteraction& ui, bool step)
{
    const int count = pass.P->GetColSubsystemCount();
    // A pair changes only where it has a parameter (a coupling of P) or, between plates, a ratio
    // in the plate's sums: those partners are visited, in ascending order as a walk over every
    // subsystem would meet them, so global CLFs are made in the same order.
    std::vector<int> coupled;
    std::vector<int> partners;
    for (int i = 0; i < count; ++i) {
        const QString in = pass.P->GetColSubsystem(i);
        if (IsFlexuralOrCavity(in)) {
            // Stays null for a cavity source, which sends all of its partners through
            // UpdateClfByParameter.
            const CZoVecFunc* sums = nullptr;
            partners.clear();
            if (Wave(in) == CGfxUtil::kWaveFlexural) {
                // Points at the pass's shared vector, valid for this source until the next call
                // refills it. `coupled` is copied because the parameter couplings are appended to
                // the copy.
                sums = &BuildPlateSums(pass, i, coupled);
                partners = coupled;
            }
            for (const int32_t k : pass.P->GetColCouplings(i))
                partners.push_back(pass.P->GetCouplingRow(k));
            std::sort(partners.begin(), partners.end());
            partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
            for (const int j : partners) {
                const QString& jn = pass.P->GetColSubsystem(j);
                if (j == i || !IsFlexuralOrCavity(jn))
                    continue;
                // Plate to plate uses the ratios, since the change has to be divided between
                // direct and global CLFs. A pair with a cavity on either side uses its stored
                // parameter.
                if (sums && Wave(jn) == CGfxUtil::kWaveFlexural)
                    UpdatePlatePairClf(pass, *sums, i, j);
                else
                    pass.self.UpdateClfByParameter(i, j, pass.baseA, pass.baseH, pass.ownA);
                ui.PumpMessages();
            }
        }
        // Counts skipped subsystems as well, so the pass always reports exactly `count` steps.
        if (step)
            ui.StepProgress();
    }
}

/// UpdateCavityDlf with the base model's leftover shares found by the caller: a pass over every
/// cavity looks them up once (the search walks the whole analytical data set).
void UpdateCavityDlfWith(CHSEAModelData& self, int column, const CZoUnfixVecFunc* leftover,
                         CASEAModelData* baseAnalytical, CASEAModelData* ownAnalytical, const CZoMatFunc* parameters)
{
    if (!baseAnalytical || !ownAnalytical || !parameters || column < 0 || column >= parameters->GetColSubsystemCount())
        return;
    const QString name = parameters->GetColSubsystem(column);
    // The leftover data is indexed by names without the wave sign. Without the data, or without an
    // entry for this cavity, the DLF already stored is left alone.
    const int u = leftover ? leftover->GetIndex(Plain(name)) : -1;
    if (u < 0)
        return;
    const int s = self.GetEtaMatrix() ? self.GetEtaMatrix()->GetColIndex(name) : -1;
    if (s < 0)
        return;
    const int bands = std::min({self.GetFreqCount(), parameters->GetDataCount(), ownAnalytical->GetFreqCount(),
                                baseAnalytical->GetFreqCount(), leftover->GetDataCount()});
    for (int b = 0; b < bands; ++b) {
        if (!self.GetBandFlag(b))
            continue;
        const double x = leftover->DataValue(b, u);
        const double own = ownAnalytical->ExtractTotalDlf(name, b);
        const double base = baseAnalytical->ExtractTotalDlf(name, b);
        // The leftover share x blends the modified and base analytical values before the parameter
        // scales them: x = 0 uses the modified value alone, x = 1 the base one. With a parameter
        // of 1.2, x = 0.25, own = 0.02 and base = 0.04 the result is 1.2 * (0.015 + 0.010) =
        // 0.030.
        const double tdlf = parameters->DataValue(b, column, column) * ((1.0 - x) * own + x * base);
        // A zero parameter, meaning no usable ratio, gives 0 here; such a band keeps its present
        // value, as does one with a result that is not finite.
        if (tdlf > 0.0 && std::isfinite(tdlf))
            self.SetTotalDlf(b, s, tdlf);
    }
}

// Cavities blend in the leftover shares, plates go through UpdatePlateDlf, and other fields are
// passed over. Only plates fill T, so the pass must come before LimitCouplingStrength divides by
// it.
void UpdateDlfs(UpdatePass& pass, IRevoUserInteraction& ui, bool step)
{
    const int count = pass.P->GetColSubsystemCount();
    const CZoUnfixVecFunc* leftover = pass.baseA->FindCavityTDlfLeftoverData();
    for (int i = 0; i < count; ++i) {
        const int w = Wave(pass.P->GetColSubsystem(i));
        if (w == CGfxUtil::kWaveCavity)
            UpdateCavityDlfWith(pass.self, i, leftover, pass.baseA, pass.ownA, pass.P);
        else if (w == CGfxUtil::kWaveFlexural)
            pass.self.UpdatePlateDlf(i, pass.baseH, pass.ownA, pass.P, pass.T.get());
        if (step)
            ui.StepProgress();
    }
}

// Holds the coupling strength of a plate pair, the product of its two total CLFs divided by the
// product of its two total DLFs, at or below the limit as far as the global CLFs can be lowered.
// Needs D from UpdatePlateClfs and T from UpdateDlfs.
void LimitCouplingStrength(UpdatePass& pass, IRevoUserInteraction& ui, bool step)
{
    CGClfData* global = pass.self.FindGlobalClfData();
    const int count = pass.T->GetSubsystemCount();
    // The steps are still reported when there is nothing to limit, because the caller's progress
    // range counts on them.
    if (!global) {
        if (step)
            for (int i = 0; i < count; ++i)
                ui.StepProgress();
        return;
    }
    const double limit = CRevoCalcSettings::CouplingLimit();
    // Only pairs with a global CLF can be limited: the functions are visited, not every pair of
    // plates. Each pair changes its own function only, so the order does not matter.
    for (CZoClfFunc* f : pass.newGlobal.Functions()) {
        const QString& first = f->GetSubsystem(0);
        const QString& second = f->GetSubsystem(1);
        if (Wave(first) != CGfxUtil::kWaveFlexural || Wave(second) != CGfxUtil::kWaveFlexural)
            continue;
        const int i = pass.T->GetIndex(first);
        const int j = pass.T->GetIndex(second);
        if (i < 0 || j < 0 || i == j)
            continue;
        // Ordering the two positions fixes which side is a and which is b, whatever order the
        // function lists its subsystems in.
        const int a = std::min(i, j);
        const int b = std::max(i, j);
        const int sa = f->GetIndex(pass.T->GetSubsystem(a));
        const int sb = f->GetIndex(pass.T->GetSubsystem(b));
        if (sa < 0 || sb < 0)
            continue;
        // D is addressed as (receiver, source): `ba` is the direct CLF from a to b and `ab` the
        // one from b to a. A negative position means the entry was never written and counts as 0
        // below.
        const int ab = pass.D->FindCoupling(a, b);
        const int ba = pass.D->FindCoupling(b, a);
        const int bands = std::min(pass.bands, f->GetDataCount());
        for (int band = 0; band < bands; ++band) {
            // References into the function, so the assignments further down change the stored
            // global CLFs directly.
            double& gab = f->DataValue(band, sa);
            double& gba = f->DataValue(band, sb);
            const double ta = pass.T->DataValue(band, a);
            const double tb = pass.T->DataValue(band, b);
            // Only bands this update computed, with total DLFs to divide by.
            if (!pass.Flag(band) || !(ta > 0.0) || !(tb > 0.0) || !(gab > 0.0 || gba > 0.0))
                continue;
            const double dba = ba < 0 ? 0.0 : pass.D->GetCouplingValues(ba)[band];
            const double dab = ab < 0 ? 0.0 : pass.D->GetCouplingValues(ab)[band];
            const double x = dba + gab;
            const double y = dab + gba;
            // With direct CLFs of 0.01, global CLFs of 0.03 and total DLFs of 0.02 on both sides,
            // x = y = 0.04 and the strength is 0.0016 / 0.0004 = 4.
            const double strength = x * y / ta / tb;
            if (!(strength > limit) || !std::isfinite(strength))
                continue;
            // The strength is a product of both totals, so each is scaled by the square root. For
            // a strength of 4 and a limit of 1, c = 0.5; a total of 0.04 becomes 0.02, and taking
            // off the direct 0.01 leaves a global CLF of 0.01.
            const double c = std::sqrt(limit / strength);
            gab = c * x - dba;
            gba = c * y - dab;
            // The direct part in the matrix is not reduced. If it alone exceeds the scaled total,
            // say 0.03 against 0.02, the difference is negative and the global CLF ends at 0.
            if (!(gab > 0.0))
                gab = 0.0;
            if (!(gba > 0.0))
                gba = 0.0;
        }
        ui.PumpMessages();
    }
    // Reported in one go, as the loop above runs over functions and not over subsystems.
    if (step)
        for (int i = 0; i < count; ++i)
            ui.StepProgress();
}

} // namespace

// Null means that no parameters are stored yet; BeginPass and CalcSelfAdjustingParameters then
// have them made.
CZoMatFunc* CHSEAModelData::FindSelfAdjustingParameters() const
{
    return DynamicDowncast<CZoMatFunc>(FindOne(ElementType::SelfAdjustingParams, true));
}

// Fills the matrix of hybrid to analytical ratios that an update later multiplies by the modified
// model's analytical values. A hybrid CLF of 0.006 over an analytical 0.004 is kept as 1.5. Mode
// -1 works without status text or steps, mode 0 also sets up its own progress range, and other
// modes step a range that is already set. The matrix is created under this data set, so callers
// must not delete it.
CZoMatFunc* CHSEAModelData::CalcSelfAdjustingParameters(int mode)
{
    CHSEAProject* project = GetProject();
    CASEAModelData* analytical = project ? project->GetASEAData() : nullptr;
    if (!analytical || !GetEtaMatrix())
        return nullptr;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    const CZoSubsystemTable& table = GetSubsystemTable();
    const int count = table.GetCount();
    const int bands = std::min(GetFreqCount(), analytical->GetFreqCount());
    if (mode != -1)
        ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusUpdateData, {GetName()}));
    if (mode == 0)
        ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui, mode == 0);
    CZoMatFunc* P = FindSelfAdjustingParameters();
    // Positions are the only link between the matrix and the table, so a different subsystem or
    // band count makes the old matrix unusable. The pointer is cleared after the deletion so that
    // a new one is made below.
    if (P && (P->GetColTable().GetCount() != count || P->GetRowTable().GetCount() != count ||
              P->GetDataCount() != GetFreqCount())) {
        // A matrix of an older table cannot be reused position by position.
        if (CMElement* parent = P->GetParent())
            parent->DeleteChild(P);
        P = nullptr;
    }
    if (!P)
        P = new CZoMatFunc(QString::fromLatin1(kParametersName), table, table, GetFreqCount(), this,
                           ElementType::SelfAdjustingParams);
    // Set on a reused matrix too, so its frequencies follow the current data.
    for (int b = 0; b < GetFreqCount(); ++b)
        P->DataIndex(b) = GetFreq(b);

    // A pair can be connected only when the analytical connections list it (or both are fields
    // of one subsystem), and only such a pair or one holding a parameter from before changes:
    // those partners are found once per subsystem and visited in ascending order, as a walk
    // over every pair would meet them, so the parameters' couplings are added in the same order.
    const CZoSubsystemTable& connTable = analytical->GetConnectionTable();
    const std::vector<std::vector<int>> connected = analytical->GetConnectionPartners(0xFF);
    std::vector<QString> plain(static_cast<size_t>(count));
    // One plain name can stand for several positions, because a plate's or cavity's fields differ
    // only in the wave sign that Plain removes.
    QHash<QString, std::vector<int>> byPlain; // ascending positions of each plain name
    for (int f = 0; f < count; ++f) {
        plain[size_t(f)] = Plain(table.GetAt(f));
        byPlain[plain[size_t(f)]].push_back(f);
    }
    // Parameters from before, by the lower position of their pair: the loop adds couplings only
    // for pairs whose lower position it has passed, so this list stays true for the pairs ahead.
    std::vector<std::vector<int>> stored(static_cast<size_t>(count));
    for (int k = 0; k < P->GetCouplingCount(); ++k) {
        const int r = P->GetCouplingRow(k), c = P->GetCouplingCol(k);
        if (r != c)
            stored[size_t(std::min(r, c))].push_back(std::max(r, c));
    }
    std::vector<int> listedPartners;
    std::vector<int> candidates;
    const CZoMatFunc* hM = GetEtaMatrix();
    const CZoVecFunc* hn = GetModalDensity();
    const CZoMatFunc* aM = analytical->GetEtaMatrix();
    const CZoVecFunc* an = analytical->GetModalDensity();
    for (int i = 0; i < count; ++i) {
        const QString in = table.GetAt(i);
        const bool cavity = Wave(in) == CGfxUtil::kWaveCavity;
        listedPartners.clear();
        // Turns a plain name into all positions that carry it, since connections are listed per
        // subsystem while parameters are kept per field.
        auto addNamed = [&](const QString& name) {
            const auto it = byPlain.constFind(name);
            if (it != byPlain.constEnd())
                listedPartners.insert(listedPartners.end(), it->begin(), it->end());
        };
        // Adds the other fields of the same subsystem. The position i itself comes along and is
        // dropped later by the f <= i test.
        addNamed(plain[size_t(i)]);
        // GetConnections looks a name up at its first position and lists names.
        if (const int c = connTable.GetIndex(plain[size_t(i)]); c >= 0)
            for (const int p : connected[size_t(c)])
                addNamed(connTable.GetAt(p));
        std::sort(listedPartners.begin(), listedPartners.end());
        listedPartners.erase(std::unique(listedPartners.begin(), listedPartners.end()), listedPartners.end());
        // Candidates are the listed partners plus those with an old parameter. listedPartners is
        // kept apart because the loop below must tell the two kinds from each other.
        candidates = listedPartners;
        candidates.insert(candidates.end(), stored[size_t(i)].begin(), stored[size_t(i)].end());
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int b = 0; b < bands; ++b) {
            if (!GetBandFlag(b))
                continue;
            // A cavity's ratio is taken from total DLFs, that of other fields from intrinsic ones.
            // UpdateCavityDlfWith and UpdatePlateDlf multiply the matching kind of value, so both
            // sides have to change together.
            const double h = cavity ? ExtractTotalDlf(in, b) : ExtractIntrinsicDlf(in, b);
            const double a = cavity ? analytical->ExtractTotalDlf(in, b) : analytical->ExtractIntrinsicDlf(in, b);
            // 0 stands for no usable ratio, from an analytical value that is not positive or an
            // absent hybrid one.
            P->DataValue(b, i, i) = a > 0.0 && h != kNoValue ? h / a : 0.0;
        }
        for (const int f : candidates) {
            // Each pair is handled once, from its lower position; the loop below then covers both
            // directions.
            if (f <= i)
                continue;
            const bool listed = std::binary_search(listedPartners.begin(), listedPartners.end(), f);
            if (listed && analytical->IsConnectedInAnyBand(plain[size_t(i)], plain[size_t(f)])) {
                // c is the source and r the receiver: first from i to f, then from f to i. The two
                // ratios are independent and are stored at (r, c).
                for (auto [c, r] : {std::pair{i, f}, std::pair{f, i}}) {
                    const QString& cn = table.GetAt(c);
                    const QString& rn = table.GetAt(r);
                    // The names are looked up once per pair; a missing one reads band by band,
                    // which reports it as before.
                    const int hs = hM->GetColIndex(cn), hr = hM->GetRowIndex(rn);
                    const int as = aM ? aM->GetColIndex(cn) : -1, ar = aM ? aM->GetRowIndex(rn) : -1;
                    const bool indexed = hn && an && hs >= 0 && hr >= 0 && as >= 0 && ar >= 0;
                    for (int b = 0; b < bands; ++b) {
                        if (!GetBandFlag(b))
                            continue;
                        const double h = indexed ? GetClfValue(hM, hn, hs, hr, b) : ExtractClf(cn, rn, b);
                        const double a = indexed ? GetClfValue(aM, an, as, ar, b) : analytical->ExtractClf(cn, rn, b);
                        P->DataValue(b, r, c) = a > 0.0 && h != kNoValue ? h / a : 0.0;
                    }
                }
                ui.PumpMessages();
            } else if (P->FindCoupling(f, i) >= 0 || P->FindCoupling(i, f) >= 0) {
                // A parameter reused from before: the pair is no longer coupled.
                for (int b = 0; b < P->GetDataCount(); ++b)
                    P->DataValue(b, f, i) = P->DataValue(b, i, f) = 0.0;
            }
        }
        ui.PumpMessages();
        if (mode != -1)
            ui.StepProgress();
    }
    progressScope.End();
    return P;
}

// Sets one directed CLF to the base model's parameter times the modified analytical CLF. The
// parameters must already be stored in the base hybrid data, as they are not calculated here. The
// constraint switches are not touched either, so a caller that needs them changed does so through
// BeginPass.
void CHSEAModelData::UpdateClfByParameter(int column, int row, CASEAModelData* baseAnalytical,
                                          CHSEAModelData* baseHybrid, CASEAModelData* ownAnalytical)
{
    // A light pass without BeginPass: D, T and the global indexes stay empty, so it may only be
    // given to helpers that do not use them, such as UpdateCavityPairClf.
    UpdatePass pass(*this);
    pass.baseA = baseAnalytical;
    pass.baseH = baseHybrid;
    pass.ownA = ownAnalytical;
    pass.P = baseHybrid ? baseHybrid->FindSelfAdjustingParameters() : nullptr;
    if (!pass.P || !baseAnalytical || !ownAnalytical || column < 0 || row < 0 ||
        column >= pass.P->GetColSubsystemCount() || row >= pass.P->GetRowSubsystemCount())
        return;
    pass.bands = std::min({GetFreqCount(), pass.P->GetDataCount(), ownAnalytical->GetFreqCount()});
    // A pair without a positive parameter in a selected band is left as it stands. Once one band
    // qualifies, the loop at the end writes all selected bands, with 0 where the parameter is 0.
    bool any = false;
    for (int b = 0; b < pass.bands && !any; ++b)
        any = pass.Flag(b) && pass.P->DataValue(b, row, column) > 0.0;
    if (!any)
        return;
    const QString an = pass.P->GetColSubsystem(column);
    const QString bn = pass.P->GetRowSubsystem(row);
    // Two cavities try the separate mass-law and leak scaling first; the single parameter below
    // serves when that returns false.
    if (Wave(an) == CGfxUtil::kWaveCavity && Wave(bn) == CGfxUtil::kWaveCavity &&
        UpdateCavityPairClf(pass, column, row))
        return;
    const CZoMatFunc* M = GetEtaMatrix();
    const int ma = M ? M->GetColIndex(an) : -1;
    const int mb = M ? M->GetRowIndex(bn) : -1;
    if (ma < 0 || mb < 0)
        return;
    const auto own = ClfSpectrum(ownAnalytical, an, bn, pass.bands);
    for (int b = 0; b < pass.bands; ++b) {
        if (!pass.Flag(b))
            continue;
        // A parameter of 1.5 and an analytical CLF of 0.004 give 0.006; with a source density of
        // 10 the matrix entry is -0.06.
        const double clf = pass.P->DataValue(b, row, column) * own[size_t(b)];
        SetCoupling(b, mb, ma, -clf * pass.Density(b, an), true);
    }
}

// Scales the plate's modified intrinsic DLF by its parameter and adds what the base hybrid model
// had on top of its own intrinsic DLF. T is optional and receives the result for
// LimitCouplingStrength.
void CHSEAModelData::UpdatePlateDlf(int column, CHSEAModelData* baseHybrid, CASEAModelData* ownAnalytical,
                                    const CZoMatFunc* parameters, CZoVecFunc* T)
{
    if (!baseHybrid || !ownAnalytical || !parameters || column < 0 || column >= parameters->GetColSubsystemCount())
        return;
    const QString name = parameters->GetColSubsystem(column);
    const int s = GetEtaMatrix() ? GetEtaMatrix()->GetColIndex(name) : -1;
    const int bands = std::min({GetFreqCount(), parameters->GetDataCount(), ownAnalytical->GetFreqCount(),
                                baseHybrid->GetFreqCount()});
    for (int b = 0; b < bands; ++b) {
        // Stays 0 for a deselected band or an absent input. That 0 goes into T, where it makes
        // LimitCouplingStrength skip the band.
        double tdlf = 0.0;
        if (GetBandFlag(b)) {
            const double own = ownAnalytical->ExtractIntrinsicDlf(name, b);
            const double bt = baseHybrid->ExtractTotalDlf(name, b);
            const double bi = baseHybrid->ExtractIntrinsicDlf(name, b);
            if (own != kNoValue && bt != kNoValue && bi != kNoValue)
                tdlf = parameters->DataValue(b, column, column) * own + (bt - bi);
        }
        // T is indexed by the parameter column and not by the matrix position s, so it is filled
        // even when the new matrix lacks the plate.
        if (T && b < T->GetDataCount() && column < T->GetSubsystemCount())
            T->DataValue(b, column) = tdlf;
        if (s >= 0 && tdlf > 0.0 && std::isfinite(tdlf))
            SetTotalDlf(b, s, tdlf);
    }
}

void CHSEAModelData::UpdateCavityDlf(int column, CASEAModelData* baseAnalytical, CASEAModelData* ownAnalytical,
                                     const CZoMatFunc* parameters)
{
    // Checked here because the leftover lookup below goes through the pointer before the helper
    // can test it.
    if (!baseAnalytical)
        return;
    UpdateCavityDlfWith(*this, column, baseAnalytical->FindCavityTDlfLeftoverData(), baseAnalytical, ownAnalytical,
                        parameters);
}

// Runs the full update of plates and cavities, CLFs first, then DLFs, then the limiting. Returns
// false if BeginPass refuses; the couplings and DLFs are then unchanged.
bool CHSEAModelData::UpdateFromBaseHybrid(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid)
{
    UpdatePass pass(*this);
    if (!BeginPass(pass, baseAnalytical, baseHybrid))
        return false;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusUpdateAnalytical, {GetName()}));
    // Three passes follow, and each reports one step per parameter column.
    ui.SetProgressRange(0, 3 * pass.P->GetColSubsystemCount());
    CRevoProgressScope progressScope(ui);
    // The order is fixed by the data: this pass fills D and the global functions, UpdateDlfs fills
    // T, and LimitCouplingStrength combines them.
    UpdatePlateClfs(pass, ui, true);
    UpdateDlfs(pass, ui, true);
    LimitCouplingStrength(pass, ui, true);
    EndPass(pass);
    progressScope.End();
    ClearWorkFolder();
    // Comes after the last use of the pass's index of global functions, whose pointers would not
    // survive a removal. It also has to follow the limiting, which can bring a global CLF down to
    // 0.
    if (CGClfData* global = FindGlobalClfData())
        global->RemoveEmptyClfs();
    return true;
}

// Updates the couplings with a cavity on at least one side, and the cavity DLFs. Plate to plate
// CLFs, plate DLFs and the limiting are left out, so D and T remain unused.
bool CHSEAModelData::UpdateCavityCouplingsFromBase(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid)
{
    UpdatePass pass(*this);
    if (!BeginPass(pass, baseAnalytical, baseHybrid))
        return false;
    const int count = pass.P->GetColSubsystemCount();
    for (int i = 0; i < count; ++i) {
        const QString in = pass.P->GetColSubsystem(i);
        if (!IsFlexuralOrCavity(in))
            continue;
        // Visits all pairs; those without a positive parameter return early from
        // UpdateClfByParameter.
        for (int j = 0; j < count; ++j) {
            const QString jn = pass.P->GetColSubsystem(j);
            if (j == i || !IsFlexuralOrCavity(jn))
                continue;
            if (Wave(in) == CGfxUtil::kWaveFlexural && Wave(jn) == CGfxUtil::kWaveFlexural)
                continue;
            UpdateClfByParameter(i, j, pass.baseA, pass.baseH, pass.ownA);
        }
    }
    const CZoUnfixVecFunc* leftover = pass.baseA->FindCavityTDlfLeftoverData();
    for (int i = 0; i < count; ++i)
        if (Wave(pass.P->GetColSubsystem(i)) == CGfxUtil::kWaveCavity)
            UpdateCavityDlfWith(*this, i, leftover, pass.baseA, pass.ownA, pass.P);
    EndPass(pass);
    ClearWorkFolder();
    return true;
}

// Updates the cavity DLFs and no couplings. BeginPass still matters, as it finds or calculates the
// parameters and changes the constraint switches while the values are written.
bool CHSEAModelData::UpdateCavityDlfsFromBase(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid)
{
    UpdatePass pass(*this);
    if (!BeginPass(pass, baseAnalytical, baseHybrid))
        return false;
    const CZoUnfixVecFunc* leftover = pass.baseA->FindCavityTDlfLeftoverData();
    for (int i = 0; i < pass.P->GetColSubsystemCount(); ++i)
        if (Wave(pass.P->GetColSubsystem(i)) == CGfxUtil::kWaveCavity)
            UpdateCavityDlfWith(*this, i, leftover, pass.baseA, pass.ownA, pass.P);
    EndPass(pass);
    ClearWorkFolder();
    return true;
}

// Rescales the CLFs from plates to cavities by the ratio of the modified to the base cavity face
// functions. It uses no self-adjusting parameters and writes this one direction only. Mode works
// as in CalcSelfAdjustingParameters.
bool CHSEAModelData::UpdateCavityPlateClfs(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid, int mode)
{
    CHSEAProject* project = GetProject();
    CASEAModelData* ownA = project ? project->GetASEAData() : nullptr;
    const CZoMatFunc* M = GetEtaMatrix();
    if (!baseAnalytical || !baseHybrid || !ownA || !M)
        return false;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    CMElementList faces;
    // Without the folder the list stays empty, and the method still returns true with no coupling
    // changed.
    if (CMElement* folder = ownA->FindOne(RevoContext().LoadString(RevoStr::CavityFaceFuncFolder), -1, true))
        folder->Find(RUNTIME_CLASS(CZoCavityFunc), faces, true);
    if (mode != -1)
        ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusUpdateAnalytical, {GetName()}));
    if (mode == 0)
        ui.SetProgressRange(0, faces.GetSize());
    CRevoProgressScope progressScope(ui, mode == 0);
    // DlfConstraint is left alone because no DLF is written here. There is no return between this
    // point and the restoring lines, and one added in between would have to restore both switches.
    const int savedClf = ClfConstraint;
    const int savedRecip = KeepClfReciprocity;
    ClfConstraint = -1;
    KeepClfReciprocity = 0;
    const int bands = std::min({GetFreqCount(), baseHybrid->GetFreqCount()});
    for (CMElement* e : faces) {
        // The unchecked cast relies on the search above having asked for this class alone.
        const auto* own = static_cast<const CZoCavityFunc*>(e);
        const QString cavity = Plain(own->Cavity());
        const CZoCavityFunc* base = baseAnalytical->FindCavityFaceFunc(cavity);
        QString cavityName = cavity;
        CGfxUtil::AddWaveSign(cavityName, CGfxUtil::kWaveCavity);
        const int k = M->GetRowIndex(cavityName);
        for (int p = 0; p < own->GetSubsystemCount() && base; ++p) {
            const QString plate = Plain(own->GetSubsystem(p));
            QString plateName = plate;
            CGfxUtil::AddWaveSign(plateName, CGfxUtil::kWaveFlexural);
            const int s = M->GetColIndex(plateName);
            // The plate is looked up by name because the base function may list its plates in
            // another order.
            const int bp = base->GetIndex(own->GetSubsystem(p));
            if (k >= 0 && s >= 0 && bp >= 0) {
                const auto hybrid = ClfSpectrum(baseHybrid, plateName, cavityName, bands);
                const int count = std::min({bands, own->GetDataCount(), base->GetDataCount()});
                for (int b = 0; b < count; ++b) {
                    const double h = own->DataValue(b, p);
                    const double l = base->DataValue(b, bp);
                    // With h = 0.006, l = 0.004 and a base hybrid CLF of 0.010 the result is
                    // 0.015. A 0 here means there is no usable ratio, and the existing coupling is
                    // kept.
                    const double clf = GetBandFlag(b) && h > 0.0 && l > 0.0 && hybrid[size_t(b)] > 0.0
                                           ? h * hybrid[size_t(b)] / l
                                           : 0.0;
                    const double n = ExtractModalDensity(plateName, b);
                    if (clf > 0.0 && n != kNoValue)
                        SetCoupling(b, k, s, -clf * n, true);
                }
            }
            ui.PumpMessages();
        }
        if (mode != -1)
            ui.StepProgress();
    }
    progressScope.End();
    ClfConstraint = savedClf;
    KeepClfReciprocity = savedRecip;
    ClearWorkFolder();
    return true;
}

// Calculates the CLF from one plate to the cavity of each given face function and writes it to the
// plate's column there. Null functions and those without the plate are skipped; if that leaves
// none, the result is still true.
bool CHSEAModelData::CalcCavityFaceByOneWatt(const QString& plate, CZoCavityFunc* const functions[2])
{
    const QString plain = Plain(plate);
    QString plateName = plain;
    CGfxUtil::AddWaveSign(plateName, CGfxUtil::kWaveFlexural);
    CHSEAResultData result(this, QStringLiteral("tmp"), nullptr, nullptr);
    result.SetDetachedBase(this);
    const int bands = GetFreqCount();
    std::vector<double> values(size_t(bands), 0.0);
    // Stays true until a calculation has succeeded, so a skipped first function does not use it
    // up. Both calls share the same temporary result object.
    bool first = true;
    for (int f = 0; f < 2; ++f) {
        CZoCavityFunc* func = functions ? functions[f] : nullptr;
        const int column = func ? func->GetIndex(plain) : -1;
        if (column < 0)
            continue;
        QString cavityName = Plain(func->Cavity());
        CGfxUtil::AddWaveSign(cavityName, CGfxUtil::kWaveCavity);
        // A failure on the second function returns false after the first one has already been
        // filled.
        if (!CalcOneWattClf(plateName, cavityName, &result, values.data(), bands, first, false))
            return false;
        first = false;
        for (int b = 0; b < std::min(bands, func->GetDataCount()); ++b)
            if (GetBandFlag(b))
                func->DataValue(b, column) = values[size_t(b)];
    }
    return true;
}
