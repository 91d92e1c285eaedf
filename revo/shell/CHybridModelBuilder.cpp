/*
 * Derives a modified model's hybrid loss factors from the base hybrid data and both models'
 * analytical data. Build drives the steps: it finds changed plate-cavity pairs, feeds them to the
 * base hybrid data, makes or refreshes the model's hybrid set, then limits CLFs, rewrites plate
 * diagonals and recalculates. Off the diagonal, the matrices hold minus the CLF times the source's
 * modal density, with the source as column and the receiver as row. Band flags are state shared
 * between steps: they select the bands a step works on, so they are set just before it.
 */
#include "CHybridModelBuilder.h"

#include "CDataSetSnapshot.h"

#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CZoClfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "trim/CZoTrimDatabase.h"

#include <algorithm>
#include <cmath>
#include <optional>

// --- default services: the least forms until the hybrid update is installed -------------------------

bool IHybridBuildServices::IsConnectedAnyBand(CSEAModelData& data, const QString& name1, const QString& name2)
{
    const CZoMatFunc* m = data.GetEtaMatrix();
    const CZoVecFunc* n = data.GetModalDensity();
    if (!m || !n)
        return false;
    const int i = m->GetColIndex(name1), j = m->GetColIndex(name2);
    const int ri = m->GetRowIndex(name1), rj = m->GetRowIndex(name2);
    const int ni = n->GetIndex(name1), nj = n->GetIndex(name2);
    // A name missing from the matrix or the densities counts as not connected, because no CLF can
    // be formed for it.
    if (i < 0 || j < 0 || ri < 0 || rj < 0 || ni < 0 || nj < 0)
        return false;
    const int bands = std::min(m->GetDataCount(), n->GetDataCount());
    for (int b = 0; b < bands; ++b) {
        // Dividing by the source's density recovers the CLF: an entry of -0.0002 with density 2
        // gives 0.0001, which is held against kConnectionLimit. A direction whose source has no
        // positive density is skipped.
        const double n1 = n->DataValue(b, ni), n2 = n->DataValue(b, nj);
        if (n1 > 0 && -m->DataValue(b, rj, i) / n1 >= CZoData::kConnectionLimit)
            return true;
        if (n2 > 0 && -m->DataValue(b, ri, j) / n2 >= CZoData::kConnectionLimit)
            return true;
    }
    return false;
}

bool IHybridBuildServices::TransferToHSEAData(CASEAModelData& analytical, CHSEAModelData& hybrid,
                                              const CZoSubsystemTable& plates, const CZoSubsystemTable& partners,
                                              bool /*symmetric*/, IRevoUserInteraction& ui)
{
    CZoMatFunc* m = hybrid.GetEtaMatrix();
    const CZoVecFunc* n = hybrid.GetModalDensity();
    if (!m || !n)
        return false;
    const int bands = std::min(hybrid.GetFreqCount(), m->GetDataCount());
    std::vector<double> values(size_t(std::max(bands, 0)));
    for (int k = 0; k < plates.GetCount() && k < partners.GetCount(); ++k) {
        for (int dir = 0; dir < 2; ++dir) {
            const QString& source = dir == 0 ? plates[k] : partners[k];
            const QString& receiver = dir == 0 ? partners[k] : plates[k];
            const int s = m->GetColIndex(source), r = m->GetRowIndex(receiver), ns = n->GetIndex(source);
            // One unresolved name or failed extraction ends the whole transfer, and entries stored
            // for earlier pairs stay written. The caller has to discard or restore the receiving
            // data.
            if (s < 0 || r < 0 || ns < 0 || bands <= 0 || !analytical.ExtractClf(source, receiver, values.data(), bands))
                return false;
            for (int b = 0; b < bands; ++b) {
                // A band without a positive analytical CLF keeps the entry the hybrid data already
                // has.
                if (hybrid.GetBandFlag(b) != 0 && values[size_t(b)] > 0)
                    CZoData::StoreClfValue(m, n, s, r, b, values[size_t(b)], true);
            }
        }
        ui.StepProgress();
    }
    return true;
}

void IHybridBuildServices::ClearCavityFaceFuncs(CASEAModelData& analytical)
{
    CMElement* folder = analytical.FindOne(RevoContext().LoadString(RevoStr::CavityFaceFuncFolder));
    if (!folder)
        return;
    CMElementList funcs;
    folder->Find(RUNTIME_CLASS(CZoFuncElement), funcs, true);
    for (CMElement* e : funcs)
        static_cast<CZoFuncElement*>(e)->SetAllValues(0.0);
}

bool IHybridBuildServices::CopyFromData(CHSEAModelData& hybrid, CHSEAModelData& baseHybrid)
{
    if (!hybrid.CopyFrom(&baseHybrid))
        return false;
    // The global CLFs need a call of their own, reached only when the main copy succeeded.
    hybrid.CopyGlobalClfData(&baseHybrid);
    return true;
}

bool IHybridBuildServices::CalcSelfAdjustingParameters(CHSEAModelData&) { return true; }

bool IHybridBuildServices::BuildFromBaseModel(CHSEAModelData& hybrid, CASEAModelData&, CHSEAModelData&)
{
    // This default derives nothing: the loss factors stay as the constructor or CopyFromData left
    // them.
    hybrid.ClearWorkFolder();
    return true;
}

bool IHybridBuildServices::CalcModifiedModel(CHSEAProject&) { return true; }

bool IHybridBuildServices::ApplyCavityFaceFuncs(CHSEAModelData&, CASEAModelData&, CHSEAModelData&) { return true; }

bool IHybridBuildServices::ExecuteScaling(CHSEAProject&) { return true; }

bool IHybridBuildServices::CheckEtaMatrix(CHSEAModelData& hybrid, bool show, int option)
{
    return hybrid.CheckEtaMatrix(show, option);
}

void IHybridBuildServices::UpdateExpTDlfs(CHSEAModelData& hybrid, CHSEAModelData& baseHybrid)
{
    hybrid.UpdateExpTDlfs(&baseHybrid);
}

void IHybridBuildServices::RecalcResults(CHSEAProject& model, CHSEAModelData& hybrid)
{
    model.RecalcResults(&hybrid, 0);
}

namespace {
IHybridBuildServices s_defaultServices;
// Not owned, so the installer must keep the object alive until it installs another one or null.
IHybridBuildServices* s_services = nullptr;

QString PlainName(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

void SetFlags(CSEAModelData& data, const std::vector<int>& flags)
{
    // Switching all bands on first covers a list shorter than the data: flags {0, 1} on three
    // bands give 0, 1, 1. An empty list therefore means every band.
    data.SetAllBandFlags(1);
    for (size_t b = 0; b < flags.size() && int(b) < data.GetFreqCount(); ++b)
        data.SetBandFlag(int(b), flags[b]);
}

std::vector<int> FlagsOf(const CSEAModelData& data)
{
    std::vector<int> flags(size_t(std::max(data.GetFreqCount(), 0)), 1);
    for (size_t b = 0; b < flags.size(); ++b)
        flags[b] = data.GetBandFlag(int(b));
    return flags;
}

/// The source's direction of the pair's global CLF in `data` (null when there is none).
double* GlobalClfValue(CHSEAModelData& data, const QString& source, const QString& receiver, int band)
{
    CGClfData* global = data.FindGlobalClfData();
    CZoClfFunc* f = global ? global->FindClf(source, receiver) : nullptr;
    // One function serves both directions of a pair; the source's index picks the side.
    const int side = f ? f->GetIndex(source) : -1;
    if (side < 0 || band < 0 || band >= f->GetDataCount())
        return nullptr;
    // The pointer reaches into the stored function, so LimitClfFromNeighbour changes the data set
    // by writing through it.
    return &f->DataValue(band, side);
}
} // namespace

IHybridBuildServices& HybridBuildServices() { return s_services ? *s_services : s_defaultServices; }
void SetHybridBuildServices(IHybridBuildServices* services) { s_services = services; }
bool HasInstalledHybridBuildServices() { return s_services != nullptr; }

// --- the builder ------------------------------------------------------------------------------------

CHybridModelBuilder::CHybridModelBuilder(CHSEAProject* base, const Settings& settings, IHybridBuildServices& services,
                                         IRevoUserInteraction& ui)
    : m_base(base), m_settings(settings), m_services(services), m_ui(ui)
{
}

CHSEAModelData* CHybridModelBuilder::Build(CHSEAProject* model, int index, bool adjustBase)
{
    if (!model || !m_base || model == m_base)
        return nullptr;
    CASEAModelData* ba = m_base->GetASEAData();
    CHSEAModelData* bh = m_base->GetHSEAData();
    CASEAModelData* ma = model->GetASEAData();
    if (!ba || !bh || !ma)
        return nullptr;

    // Everything the build may change is kept until it has succeeded.
    CDataSetSnapshot baseHybridBefore(*bh);
    CHSEAModelData* oldHybrid = model->GetHSEAData();
    // Stays empty when the model has no hybrid data yet, since there is then no earlier state to
    // put back.
    std::optional<CDataSetSnapshot> hybridBefore;
    if (oldHybrid)
        hybridBefore.emplace(*oldHybrid);
    CHSEAModelData* hybrid = nullptr;
    bool created = false;
    // Captures by reference, so it sees `hybrid` and `created` as they stand at the moment of
    // failure. Before MakeHybridData has run, it only restores data that already existed.
    auto fail = [&]() -> CHSEAModelData* {
        baseHybridBefore.Restore(0);
        if (created && hybrid) {
            // Listeners are told while the element still exists; deleting first would hand them a
            // dead pointer.
            RevoContext().NotifyElementRemoving(index, hybrid);
            // A set that has a parent must be removed through it, or the parent would keep a
            // pointer to a deleted child.
            if (hybrid->GetParent())
                hybrid->GetParent()->DeleteChild(hybrid);
            else
                delete hybrid;
        } else if (hybridBefore) {
            hybridBefore->Restore(index);
        }
        return nullptr;
    };

    const bool pairsMode = m_settings.buildMode != 0;
    CZoSubsystemTable plates, partners;
    if (pairsMode) {
        FindChangedPairs(*ba, *ma, plates, partners, m_settings.symmetric, m_services);
        // Has to come before MakeHybridData, which derives the model's hybrid data from `bh`: the
        // changed pairs then start from base analytical values. The modified analytical data's
        // flags choose the bands.
        if (!TransferBaseAnalyticalPairs(*ba, *bh, FlagsOf(*ma), plates, partners))
            return fail();
        m_services.ClearCavityFaceFuncs(*ma);
    }

    hybrid = MakeHybridData(model, index, adjustBase, &created);
    if (!hybrid)
        return fail();

    if (pairsMode) {
        if (!TransferModifiedAnalyticalPairs(*model, *ma, *hybrid, plates, partners))
            return fail();
        if (!m_services.ApplyCavityFaceFuncs(*hybrid, *ba, *bh))
            return fail();
    }
    // The CLF limit must run before the diagonal step, because each diagonal is summed from the
    // off-diagonal entries of its column. In the other order the diagonals would still contain the
    // CLFs from before the limit.
    LimitModifiedPlateClfs(*hybrid, *ma, *ba, *bh);
    // When the child is absent or of another type the cast yields null, and the diagonals are left
    // alone.
    ApplyAdjustedIntrinsicDlfs(*hybrid,
                               dynamic_cast<CZoMatFunc*>(bh->FindOneChild(ElementType::SelfAdjustingParams)), *ma);
    m_services.ExecuteScaling(*model);
    m_services.CheckEtaMatrix(*hybrid, false, 1);
    m_services.UpdateExpTDlfs(*hybrid, *bh);
    // Results are recalculated here when no merge step is set or when it reports that it merged
    // nothing.
    if (!m_settings.remerge || !m_settings.remerge(model))
        m_services.RecalcResults(*model, *hybrid);
    return hybrid;
}

CHSEAModelData* CHybridModelBuilder::MakeHybridData(CHSEAProject* model, int index, bool adjustBase, bool* created)
{
    if (created)
        *created = false;
    if (!model || !m_base || model == m_base)
        return nullptr;
    CASEAModelData* ba = m_base->GetASEAData();
    CHSEAModelData* bh = m_base->GetHSEAData();
    CASEAModelData* ma = model->GetASEAData();
    if (!ba || !bh || !ma)
        return nullptr;

    CHSEAModelData* hybrid = model->GetHSEAData();
    if (!hybrid) {
        // A new set starts from the base hybrid data through its constructor; an existing one gets
        // the same data through CopyFromData below.
        hybrid = new CHSEAModelData(bh, nullptr, 0, 0, 0, m_settings.symmetric ? 1 : 0);
        hybrid->SetName(QString::fromLatin1(kHybridNameFormat).arg(index));
        // The connection names find their matrix entries through the wave marks the model
        // project gives them: the data set must belong to the project first.
        model->AddChild(hybrid);
        hybrid->CreateConnectionInfo(model->GetSubsystemTable());
        hybrid->UpdateConnectionInfo();
        // Announced only once the connection info is complete, so that listeners do not meet a
        // half-built set.
        RevoContext().NotifyElementAdded(index, hybrid);
        if (created)
            *created = true;
    } else if (!m_services.CopyFromData(*hybrid, *bh)) {
        return nullptr;
    }

    if (adjustBase) {
        // The parameters are calculated over the bands flagged in the hybrid data, so this must
        // happen before those flags are overwritten with the analytical ones below.
        SetFlags(*bh, FlagsOf(*hybrid));
        const bool ok = m_services.CalcSelfAdjustingParameters(*bh);
        // Comes before the test of `ok`, so the base data has all its bands on again after a
        // failure too.
        bh->SetAllBandFlags(1);
        if (!ok)
            return nullptr;
    }
    // These flags are not reset here: the CLF limit and the diagonal step later read them to skip
    // bands that are switched off.
    SetFlags(*hybrid, FlagsOf(*ma));
    if (!m_services.BuildFromBaseModel(*hybrid, *ba, *bh))
        return nullptr;
    // Works on the model's hybrid CLFs, so it has to follow the step that builds them.
    if (!m_services.CalcModifiedModel(*model))
        return nullptr;
    return hybrid;
}

void CHybridModelBuilder::FindChangedPairs(CSEAModelData& baseAnalytical, CSEAModelData& modifiedAnalytical,
                                           CZoSubsystemTable& plates, CZoSubsystemTable& partners, bool symmetric,
                                           IHybridBuildServices& services)
{
    const CZoSubsystemTable& table = baseAnalytical.GetSubsystemTable();
    const int bands = std::min(baseAnalytical.GetFreqCount(), modifiedAnalytical.GetFreqCount());
    // Without common bands nothing can be compared, and both lists are left as they came in.
    if (bands <= 0)
        return;
    std::vector<double> a(static_cast<size_t>(bands)), b(static_cast<size_t>(bands));
    for (int i = 0; i < table.GetCount(); ++i) {
        const QString& plate = table[i];
        if (CGfxUtil::GetWaveType(plate) != CGfxUtil::kWaveFlexural)
            continue;
        // With symmetry on, right-hand plates, and right-hand cavities below, get no entry of
        // their own.
        if (symmetric && CGfxUtil::GetLeftRight(plate) == CGfxUtil::kRight)
            continue;
        for (int j = 0; j < table.GetCount(); ++j) {
            // A plate is listed once its first changed cavity is found, and this test then skips
            // its remaining cavities. Each plate thus contributes one pair at most, chosen by
            // table order.
            if (j == i || plates.GetIndex(plate) >= 0)
                continue;
            const QString& cavity = table[j];
            if (CGfxUtil::GetWaveType(cavity) != CGfxUtil::kWaveCavity)
                continue;
            if (symmetric && CGfxUtil::GetLeftRight(cavity) == CGfxUtil::kRight)
                continue;
            if (!services.IsConnectedAnyBand(baseAnalytical, plate, cavity))
                continue;
            // A CLF that cannot be read from either data set drops this pair only; the search goes
            // on.
            if (!baseAnalytical.ExtractClf(plate, cavity, a.data(), bands)
                || !modifiedAnalytical.ExtractClf(plate, cavity, b.data(), bands))
                continue;
            bool changed = false;
            for (int f = 0; f < bands && !changed; ++f) {
                if (modifiedAnalytical.GetBandFlag(f) == 0)
                    continue;
                // Smaller over larger makes the test independent of direction: 0.0100 against
                // 0.0098 gives 0.98 and is a change, 0.0100 against 0.0101 gives about 0.990 and
                // is not. A value against 0 gives 0, a change. The loop stops at the first changed
                // band.
                const double hi = std::max(a[size_t(f)], b[size_t(f)]);
                const double lo = std::min(a[size_t(f)], b[size_t(f)]);
                // Two missing values are no change; one missing value is.
                changed = hi > 0 && lo / hi < kChangedRatio;
            }
            if (changed) {
                plates.Add(plate);
                partners.Add(cavity);
            }
        }
    }
}

bool CHybridModelBuilder::TransferBaseAnalyticalPairs(CASEAModelData& ba, CHSEAModelData& bh,
                                                      const std::vector<int>& flags, const CZoSubsystemTable& plates,
                                                      const CZoSubsystemTable& partners)
{
    // With no pairs the step succeeds without touching the band flags.
    if (plates.GetCount() == 0)
        return true;
    SetFlags(ba, flags);
    // The default transfer reads the flags of the receiving set, so `bh` must carry them before
    // the call.
    SetFlags(bh, flags);
    const bool ok = m_services.TransferToHSEAData(ba, bh, plates, partners, m_settings.symmetric, m_ui);
    // Runs whether or not the transfer succeeded, so that later steps do not inherit the
    // restricted bands.
    ba.SetAllBandFlags(1);
    bh.SetAllBandFlags(1);
    return ok;
}

bool CHybridModelBuilder::TransferModifiedAnalyticalPairs(CHSEAProject& model, CASEAModelData& ma,
                                                          CHSEAModelData& hybrid, const CZoSubsystemTable& plates,
                                                          const CZoSubsystemTable& partners)
{
    if (plates.GetCount() == 0)
        return true;
    // The transfer works on a temporary copy below the model; only its success counts here.
    auto temp = std::make_unique<CHSEAModelData>(&hybrid, nullptr, 0, 0, 0, m_settings.symmetric ? 1 : 0);
    // The copy takes the modified model's bands, since the transfer stores values only where the
    // receiving set is flagged.
    SetFlags(*temp, FlagsOf(ma));
    model.AddChild(temp.get()); // first: the connection names take their marks from the project
    temp->CreateConnectionInfo(model.GetSubsystemTable());
    temp->UpdateConnectionInfo();
    m_services.CheckEtaMatrix(*temp, false, 1);
    const bool ok = m_services.TransferToHSEAData(ma, *temp, plates, partners, m_settings.symmetric, m_ui);
    // Passing false detaches the copy without deleting it, as `temp` still owns it. Without this
    // call the model would be left pointing at a destroyed child.
    model.DeleteChild(temp.get(), false);
    return ok;
}

std::unique_ptr<CZoVecFunc> CHybridModelBuilder::CalcModulusRatios(CSEAModelData& hybrid,
                                                                   CSEAModelData& modifiedAnalytical,
                                                                   CSEAModelData& baseAnalytical)
{
    const int bands = std::max(hybrid.GetFreqCount(), 0);
    auto ratios = std::make_unique<CZoVecFunc>(QStringLiteral("Modulus Ratios"), hybrid.GetSubsystemTable(), bands);
    // Zero stands for "no ratio". Subsystems that are not flexural plates, and bands beyond the
    // shortest modulus function, keep it.
    ratios->SetAllValues(0.0);
    const CZoTrimDatabase* modifiedTrims = modifiedAnalytical.GetTrimDatabase();
    const CZoTrimDatabase* baseTrims = baseAnalytical.GetTrimDatabase();
    // All ratios are then 0, so LimitModifiedPlateClfs finds no changed plate and alters nothing.
    if (!modifiedTrims || !baseTrims)
        return ratios;
    const CZoSubsystemTable& table = hybrid.GetSubsystemTable();
    for (int s = 0; s < table.GetCount(); ++s) {
        if (CGfxUtil::GetWaveType(table[s]) != CGfxUtil::kWaveFlexural)
            continue;
        // Trim sets are looked up by the name without its wave sign, while the ratio is stored
        // under the table's full entry.
        const QString plain = PlainName(table[s]);
        const CZoTrimMapSet* mod = modifiedTrims->GetTrimSet(plain);
        const CZoTrimMapSet* base = baseTrims->GetTrimSet(plain);
        // A plate without a trim set in either database keeps ratio 0: it counts neither as
        // changed nor as unchanged.
        const CZoFunc* em = mod ? mod->GetEFunc() : nullptr;
        const CZoFunc* eb = base ? base->GetEFunc() : nullptr;
        if (!em || !eb)
            continue;
        const int n = std::min({bands, em->GetDataCount(), eb->GetDataCount()});
        for (int b = 0; b < n; ++b) {
            const double denominator = eb->DataValue(b);
            // A modulus of 210 over a base of 70 gives 3.0, outside 0.9 to 1.1 and thus changed;
            // 73.5 over 70 gives 1.05, unchanged. A base that is zero, negative or not a number
            // gives 0, as does any quotient that is not finite.
            const double ratio = denominator > 0 ? em->DataValue(b) / denominator : 0.0;
            ratios->DataValue(b, s) = std::isfinite(ratio) ? ratio : 0.0;
        }
    }
    return ratios;
}

void CHybridModelBuilder::LimitModifiedPlateClfs(CHSEAModelData& hybrid, CSEAModelData& modifiedAnalytical,
                                                 CSEAModelData& baseAnalytical, CHSEAModelData& baseHybrid)
{
    CZoMatFunc* m = hybrid.GetEtaMatrix();
    if (!m)
        return;
    const std::unique_ptr<CZoVecFunc> r = CalcModulusRatios(hybrid, modifiedAnalytical, baseAnalytical);
    const int count = m->GetColSubsystemCount();
    // Ratios by matrix column (the matrix and the table may differ in order).
    std::vector<int> ratioIndex(static_cast<size_t>(count));
    std::vector<int> rowIndex(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        ratioIndex[size_t(c)] = r->GetIndex(m->GetColSubsystem(c));
        rowIndex[size_t(c)] = m->GetRowIndex(m->GetColSubsystem(c));
    }
    const int bands = std::min({hybrid.GetFreqCount(), m->GetDataCount(), r->GetDataCount()});
    // A column whose subsystem has no ratio entry reads as 0, which counts neither as changed nor
    // as unchanged.
    auto ratio = [&](int b, int c) { return ratioIndex[size_t(c)] < 0 ? 0.0 : r->DataValue(b, ratioIndex[size_t(c)]); };
    for (int b = 0; b < bands; ++b) {
        if (hybrid.GetBandFlag(b) == 0)
            continue;
        for (int j = 0; j < count; ++j) {
            const double rj = ratio(b, j);
            // Here j is the changed receiver: a ratio of 3.0 goes on, while 1.05 or 0 is skipped.
            // It also needs a matrix row, because energy flowing into it is stored there.
            if (!(rj > 0 && (rj < kModulusLow || rj > kModulusHigh)) || rowIndex[size_t(j)] < 0)
                continue;
            for (int k = 0; k < count; ++k) {
                // Only a negative entry is a coupling from k into j; zero means there is no CLF to
                // limit.
                if (k == j || !(m->DataValue(b, rowIndex[size_t(j)], k) < 0))
                    continue;
                const double rk = ratio(b, k);
                // Cavities have ratio 0 and fail this range test, so only unchanged plates are
                // limited as sources. Pairs in which both plates changed are left as they are.
                if (rk >= kModulusLow && rk <= kModulusHigh)
                    LimitClfFromNeighbour(k, j, b, hybrid, baseHybrid);
            }
        }
    }
}

void CHybridModelBuilder::LimitClfFromNeighbour(int k, int j, int band, CHSEAModelData& hybrid,
                                                CHSEAModelData& baseHybrid)
{
    CZoMatFunc* m = hybrid.GetEtaMatrix();
    const CZoVecFunc* n = hybrid.GetModalDensity();
    const CZoMatFunc* m0 = baseHybrid.GetEtaMatrix();
    const CZoVecFunc* n0 = baseHybrid.GetModalDensity();
    // `k` and `j` are column indices of the hybrid matrix. Every other index below is looked up by
    // name, since rows, densities and the base data may be ordered differently.
    if (!m || !n || !m0 || !n0 || k < 0 || j < 0 || k >= m->GetColSubsystemCount() || j >= m->GetColSubsystemCount())
        return;
    const QString source = m->GetColSubsystem(k);
    const QString receiver = m->GetColSubsystem(j);
    const int row = m->GetRowIndex(receiver), nk = n->GetIndex(source);
    const int col0 = m0->GetColIndex(source), row0 = m0->GetRowIndex(receiver), nk0 = n0->GetIndex(source);
    if (row < 0 || nk < 0 || col0 < 0 || row0 < 0 || nk0 < 0 || band >= m->GetDataCount() || band >= n->GetDataCount()
        || band >= m0->GetDataCount() || band >= n0->GetDataCount())
        return;
    const double density = n->DataValue(band, nk);
    const double density0 = n0->DataValue(band, nk0);
    // Both densities are divisors below; written this way, the test also rejects values that are
    // not numbers.
    if (!(density > 0) || !(density0 > 0))
        return;
    // With density 2, an entry of -0.006 gives c = 0.003, and g = 0.001 makes 0.004. If the base
    // has c0 = 0.002 and g0 = 0.001, its 0.003 is lower, so the limit applies and the entry
    // becomes -0.004.
    const double c = -m->DataValue(band, row, k) / density;
    double* gPtr = GlobalClfValue(hybrid, source, receiver, band);
    const double g = gPtr ? *gPtr : 0.0;
    const double c0 = -m0->DataValue(band, row0, col0) / density0;
    const double* g0Ptr = GlobalClfValue(baseHybrid, source, receiver, band);
    const double g0 = g0Ptr ? *g0Ptr : 0.0;
    if (!(g0 + c0 < g + c))
        return;
    // The base CLF is weighted with the hybrid data's own density, not the base's, so that
    // dividing by that density gives c0 again.
    m->DataValue(band, row, k) = -(c0 * density);
    // The global part must follow the matrix part, because the limit holds for their sum. Either
    // part may rise on its own: c = 0.001 with g = 0.004 becomes 0.002 with 0.001.
    if (gPtr) {
        *gPtr = g0;
    } else if (g0 > kNewGlobalClfLimit) {
        // The hybrid data has no global CLF for this direction although the base has a real one.
        // Without adding it the sum would fall to c0, below the base's g0 + c0.
        CGClfData* global = hybrid.FindGlobalClfData();
        if (!global)
            return;
        const int code = hybrid.IsConnected(PlainName(receiver), PlainName(source), band);
        if (global->GetOrCreateClf(source, receiver, code))
            if (double* created = GlobalClfValue(hybrid, source, receiver, band))
                *created = g0;
    }
}

void CHybridModelBuilder::ApplyAdjustedIntrinsicDlfs(CSEAModelData& hybrid, const CZoMatFunc* p,
                                                     CSEAModelData& modifiedAnalytical)
{
    CZoMatFunc* m = hybrid.GetEtaMatrix();
    const CZoVecFunc* n = hybrid.GetModalDensity();
    if (!m || !n || !p)
        return;
    const int bands = std::min({hybrid.GetFreqCount(), m->GetDataCount(), n->GetDataCount(), p->GetDataCount()});
    if (bands <= 0)
        return;
    std::vector<double> d(static_cast<size_t>(bands));
    for (int i = 0; i < m->GetColSubsystemCount(); ++i) {
        const QString& name = m->GetColSubsystem(i);
        if (CGfxUtil::GetWaveType(name) != CGfxUtil::kWaveFlexural)
            continue;
        const int row = m->GetRowIndex(name), ni = n->GetIndex(name);
        // The parameters are looked up by name: an index of another table would scale the wrong plate.
        const int pr = p->GetRowIndex(name), pc = p->GetColIndex(name);
        if (row < 0 || ni < 0 || pr < 0 || pc < 0)
            continue;
        // A plate whose intrinsic DLF cannot be read keeps its present diagonal.
        if (!modifiedAnalytical.ExtractIntrinsicDlf(name, d.data(), bands))
            continue;
        for (int b = 0; b < bands; ++b) {
            // A band that is switched off becomes 0 and is skipped by the next test, which leaves
            // its diagonal unchanged.
            const double value = hybrid.GetBandFlag(b) != 0 ? d[size_t(b)] : 0.0;
            if (!(value > 0))
                continue;
            // The diagonal is the density times the sum of the scaled intrinsic DLF and all
            // outgoing CLFs. With p = 1.5, density 2 and a DLF of 0.01 it starts at 0.03;
            // couplings of -0.004 and -0.006 raise it to 0.04.
            double diagonal = p->DataValue(b, pr, pc) * n->DataValue(b, ni) * value;
            for (int32_t k : m->GetColCouplings(i))
                if (m->GetCouplingRow(k) != row)
                    diagonal -= m->GetCouplingValues(k)[b];
            // A result that is not finite is dropped, and the previous diagonal stays.
            if (std::isfinite(diagonal))
                m->DataValue(b, row, i) = diagonal;
        }
    }
}
