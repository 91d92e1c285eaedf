// The result's contribution builders: where the energy of a subsystem comes from. Power rows
// per band (loss-factor matrix, global CLFs, leak CLFs) fill the power-contribution tables and
// the dominant paths; one superposition per source fills the input contribution of a cavity.
#include "model/CHSEAResultData.h"

#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CCavPowerCont.h"
#include "model/CDBFunc.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEADominantPathData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CInputContribution.h"
#include "model/CSEAModelData.h"
#include "model/CSolver.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {


// Positions of the result's subsystems in a function's table: identity when the tables agree.
std::vector<int> MapTable(const CZoSubsystemTable& from, const CZoSubsystemTable& to)
{
    std::vector<int> map(size_t(from.GetCount()));
    // The tables are compared once, so equal tables cost no name lookups. Otherwise each name is
    // looked up, and the callers treat a negative position as a subsystem the function does not
    // hold.
    const bool same = from == to;
    for (int i = 0; i < from.GetCount(); ++i)
        map[size_t(i)] = same ? i : to.GetIndex(from.GetAt(i));
    return map;
}

// Takes the name by value because RemoveWaveSign edits its argument in place; the caller's name
// keeps its wave mark.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// With `add` the element is a child of the result and must stay; without it the builder that asked
// for it owns it and has to free it here. Deleting null does nothing.
template <class T>
void DeleteOwned(T* element, int add)
{
    if (!add)
        delete element;
}

} // namespace

// --- flow rows -----------------------------------------------------------------------------------

void CHSEAResultData::GetPowerBalanceRow(double* row, int count, int target, int band)
{
    // The row is cleared before any check, so each early return leaves count + 1 zeros rather than
    // values from an earlier band.
    std::fill_n(row, count + 1, 0.0);
    const CSEAModelData* base = FindBaseModelData(0);
    const CZoMatFunc* M = base ? base->GetEtaMatrix() : nullptr;
    const CZoVecFunc* n = base ? base->GetModalDensity() : nullptr;
    const CZoVecFunc* e = GetModalEnergyData(0);
    // Two band numbers are in play: matrix, modal density and frequency are read at the base band
    // `g`, modal energies at the result's own `band`. When the result holds a subset of the bands
    // they differ, and mixing them up pairs energies with the wrong coefficients.
    const int g = MapBand(band);
    if (!M || !n || !e || g < 0 || g >= M->GetDataCount() || g >= n->GetDataCount() || band >= e->GetDataCount()
        || target < 0 || target >= count)
        return;
    const CZoSubsystemTable& table = GetSubsystemTable();
    const bool same = table == M->GetRowTable();
    const std::vector<int> mi = MapTable(table, M->GetRowTable());
    const std::vector<int> ni = MapTable(table, n->GetSubsystemTable());
    const std::vector<int> ei = MapTable(table, e->GetSubsystemTable());
    const int a = target;
    if (a >= int(mi.size()) || mi[size_t(a)] < 0 || ni[size_t(a)] < 0 || ei[size_t(a)] < 0)
        return;
    const double omega = kTwoPi * base->GetFreq(g);
    const int ma = mi[size_t(a)];
    const double na = n->DataValue(g, ni[size_t(a)]);
    const double ea = e->DataValue(band, ei[size_t(a)]);
    // Only subsystems coupled with the target either way add anything; they are visited in the
    // result's order so the sum adds as a walk of every subsystem would.
    std::vector<int> coupled;
    // Turns a matrix position into a result position. The last test requires the mapping to lead
    // back to the same matrix position, so a subsystem that is not in the result, or whose name
    // leads elsewhere, is left out.
    auto addCoupled = [&](int m) {
        const int s = m == ma ? a : (same ? m : table.GetIndex(M->GetRowSubsystem(m)));
        if (s >= 0 && s < count && s < int(mi.size()) && mi[size_t(s)] == m)
            coupled.push_back(s);
    };
    // Column entries carry the target's energy to others, row entries carry the energy of others
    // to the target. Both lists are needed, since a coupling may be stored in one direction only.
    for (int32_t k : M->GetColCouplings(ma))
        addCoupled(M->GetCouplingRow(k));
    for (int32_t k : M->GetRowCouplings(ma))
        addCoupled(M->GetCouplingCol(k));
    // A subsystem coupled both ways is collected twice. Without removing the repeat, its share
    // would be added twice to row[count], while row[s] would hide the mistake because it is
    // assigned, not summed.
    std::sort(coupled.begin(), coupled.end());
    coupled.erase(std::unique(coupled.begin(), coupled.end()), coupled.end());
    for (int s : coupled) {
        const int ms = mi[size_t(s)];
        if (ms < 0 || ni[size_t(s)] < 0 || ei[size_t(s)] < 0)
            continue;
        const double ns = n->DataValue(g, ni[size_t(s)]);
        const double msa = M->DataValue(g, ms, ma);
        const double mas = M->DataValue(g, ma, ms);
        // Couplings below 1e-15 count as absent.
        const double d = std::fabs(msa) < 1e-15 * std::fabs(na) ? 0.0 : ea * msa;
        // The cut-off is relative to the modal density of the subsystem whose energy the entry
        // multiplies: with a density of 0.02, entries smaller than 2e-17 are dropped.
        const double x = std::fabs(mas) < 1e-15 * std::fabs(ns) ? 0.0 : e->DataValue(band, ei[size_t(s)]) * mas;
        // Example with omega 1000, modal energies 2 (target) and 5, and both off-diagonal entries
        // -0.001: d = -0.002, x = -0.005, so 3 W flow into the target. For the target itself d and
        // x are equal, which leaves its own entry at 0.
        row[s] = (d - x) * omega;
        // Sums matrix row times modal energies, the target's diagonal term included if it is among
        // the couplings. Continuing the example, a diagonal of 0.004 adds 8 W and the neighbour -5
        // W, which balances at 3 W.
        row[count] += x * omega;
    }
}

void CHSEAResultData::GetGcNetPowerRow(double* row, int count, int target, int band)
{
    std::fill_n(row, count + 1, 0.0);
    CGcNetPowerData* net = FindNetPowerData();
    if (!net) {
        // Without a net-power matrix the one-watt solutions are computed now, so asking for a row
        // can cost a solve. The lookup is repeated afterwards, and a failed solve or a matrix that
        // is still absent leaves the row at zero.
        CSolver solver;
        solver.SetModelData(FindBaseModelData(0));
        solver.SetResultData(this);
        if (!solver.SolveOneWattOnly())
            return;
        net = FindNetPowerData();
    }
    // Unlike the loss-factor matrix, this one is indexed with the result's band, so no mapping to
    // the base band takes place.
    if (!net || target < 0 || target >= count || band < 0 || band >= net->GetDataCount())
        return;
    const int r = net->GetRowIndex(GetSubsystemTable().GetAt(target));
    if (r < 0)
        return;
    // Columns without a coupling carry no power.
    for (int32_t c : net->GetRowCouplings(r)) {
        const int j = net->GetCouplingCol(c);
        // The position stored with the column is a shortcut and is trusted only if the name found
        // there matches; otherwise the column is looked up by name.
        int k = net->GetResultIndex(j);
        if (k < 0 || k >= count || GetSubsystemTable().GetAt(k) != net->GetColSubsystem(j))
            k = GetSubsystemTable().GetIndex(net->GetColSubsystem(j));
        if (k < 0 || k >= count)
            continue;
        const double v = net->GetCouplingValues(c)[band];
        row[k] = v;
        // The last entry collects the opposite of the inflows: 2 W and -0.5 W from two subsystems
        // make it -1.5 W. GetPathWorkRow relies on this when it adds the two rows.
        row[count] -= v;
    }
}

void CHSEAResultData::GetLeakFlows(double* row, int count, int target, int band, CSEAModelData* base)
{
    // Only `count` values are written here; this row has no closing entry like the two rows above.
    std::fill_n(row, count, 0.0);
    const int g = MapBand(band);
    if (!base || target < 0 || target >= count || g < 0 || g >= base->GetFreqCount())
        return;
    // Leak CLF functions of the data set by name, gathered once per row.
    QHash<QString, CZoClfFunc*> leaks;
    CMElementList found;
    base->Find(RUNTIME_CLASS(CZoClfFunc), found, true);
    // Inserting a name again replaces the earlier function, so the last one found under a name is
    // used.
    for (CMElement* element : found)
        leaks.insert(element->GetName(), static_cast<CZoClfFunc*>(element));
    if (leaks.isEmpty())
        return;
    const QString& t = GetSubsystemTable().GetAt(target);
    const double omega = kTwoPi * base->GetFreq(g);
    double et = 0.0;
    bool haveEt = false;
    for (int j = 0; j < count; ++j) {
        const QString& name = GetSubsystemTable().GetAt(j);
        // A leak function may be named with either subsystem first. The order with the target
        // first is tried first and wins if both exist.
        const CZoClfFunc* f = leaks.value(RevoContext().FormatString(RevoStr::LeakClfName, {t, name}));
        if (!f)
            f = leaks.value(RevoContext().FormatString(RevoStr::LeakClfName, {name, t}));
        if (!f || j == target)
            continue;
        // The two loss factors are found by subsystem name inside the function, so the order used
        // in its own name does not matter.
        const int it = f->GetIndex(t);
        const int ij = f->GetIndex(name);
        if (it < 0 || ij < 0 || g >= f->GetDataCount())
            continue;
        const double etaT = f->DataValue(g, it);
        const double etaJ = f->DataValue(g, ij);
        // Written as a negated comparison so that a NaN loss factor is skipped as well as zero and
        // negative ones.
        if (!(etaJ > 0.0))
            continue;
        const double ej = GetEnergyValue(name, band, 0);
        if (ej == kNoValue)
            continue;
        // The target's energy is the same for all partners, so it is fetched once, and only when a
        // usable leak turns up.
        if (!haveEt) {
            et = GetEnergyValue(t, band, 0);
            haveEt = true;
        }
        // Example with omega 1000, 0.002 J x 0.01 coming in and 0.001 J x 0.005 going back: (2e-5
        // - 5e-6) x 1000 = 0.015 W. If the target has no positive loss factor or no energy value,
        // the incoming part stands alone.
        row[j] = etaT > 0.0 && et != kNoValue ? (ej * etaJ - et * etaT) * omega : ej * etaJ * omega;
    }
}

// --- power contributions -------------------------------------------------------------------------

namespace {

// Fills table band `column` from result band `band` for subsystem `a`.
void FillPowerBand(CHSEAResultData& result, CHSEAPowerContribution& table, int tableBand, int band, int a,
                   const CZoVecFunc& power, int powerColumn, CSEAModelData* base, std::vector<double>& A,
                   std::vector<double>& B, std::vector<double>& L)
{
    // The column after the last subsystem takes the input power of the subsystem itself. The three
    // scratch rows are written up to this index, so they must hold count + 1 values.
    const int count = table.GetColumnCount();
    *table.GetDataPointer(tableBand, count, CHSEAPowerContribution::kPower) =
        band < power.GetDataCount() ? power.DataValue(band, powerColumn) : 0.0;
    // Loss-factor and global-CLF flows are added into one power value per subsystem, while leaks
    // stay in their own kind. The closing entries of the first two rows are not used.
    result.GetPowerBalanceRow(A.data(), count, a, band);
    result.GetGcNetPowerRow(B.data(), count, a, band);
    result.GetLeakFlows(L.data(), count, a, band, base);
    for (int j = 0; j < count; ++j) {
        *table.GetDataPointer(tableBand, j, CHSEAPowerContribution::kPower) = A[size_t(j)] + B[size_t(j)];
        *table.GetDataPointer(tableBand, j, CHSEAPowerContribution::kLeak) = L[size_t(j)];
    }
}

} // namespace

// With `add`, a table that already exists is returned as it stands, without refilling, and the
// result owns it. Without `add` the caller owns the returned table and must delete it.
CHSEAPowerContribution* CHSEAResultData::MakePowerContribution(const QString& subsystem, int add)
{
    if (add) {
        const QString name = RevoContext().FormatString(RevoStr::PowerContributionName, {subsystem});
        if (auto* existing = DynamicDowncast<CHSEAPowerContribution>(FindOneChild(name)))
            return existing;
    }
    const int a = GetSubsystemTable().GetIndex(subsystem);
    if (a < 0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {subsystem}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    CSEAModelData* base = FindBaseModelData(0);
    const CZoVecFunc* power = GetInputPowerData(0);
    const int pc = power ? power->GetIndex(subsystem) : -1;
    // All inputs are checked up front because the row functions answer a missing one with zeros,
    // which would look like a table of real but empty flows.
    if (!base || !base->GetEtaMatrix() || !base->GetModalDensity() || !GetModalEnergyData(0) || pc < 0)
        return nullptr;
    const int count = GetSubsystemCount();
    auto table = std::make_unique<CHSEAPowerContribution>(subsystem, GetSubsystemTable(), GetFreqCount());
    std::vector<double> A(size_t(count) + 1), B(size_t(count) + 1), L(size_t(count) + 1);
    for (int i = 0; i < GetFreqCount(); ++i) {
        table->DataIndex(i) = GetFreq(i);
        FillPowerBand(*this, *table, i, i, a, *power, pc, base, A, B, L);
    }
    // The loop writes only the power and leak kinds, so the recalculation has to wait until the
    // last band is filled.
    table->Recalculate();
    // AddChild comes before release, so the table has an owner at each step; the pointer returned
    // afterwards refers to the result's child.
    if (add)
        AddChild(table.get());
    return table.release();
}

CHSEAPowerContribution* CHSEAResultData::MakePowerContOneFreq(const QString& subsystem, int band)
{
    const int a = GetSubsystemTable().GetIndex(subsystem);
    if (a < 0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {subsystem}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    CSEAModelData* base = FindBaseModelData(0);
    const CZoVecFunc* power = GetInputPowerData(0);
    const int pc = power ? power->GetIndex(subsystem) : -1;
    if (!base || !base->GetEtaMatrix() || !base->GetModalDensity() || !GetModalEnergyData(0) || pc < 0 || band < 0
        || band >= GetFreqCount())
        return nullptr;
    const int count = GetSubsystemCount();
    auto table = std::make_unique<CHSEAPowerContribution>(subsystem, GetSubsystemTable(), 1);
    std::vector<double> A(size_t(count) + 1), B(size_t(count) + 1), L(size_t(count) + 1);
    // The table has a single band at index 0, while the flows are read from the result's `band`;
    // FillPowerBand takes the two numbers separately for this case.
    table->DataIndex(0) = GetFreq(band);
    FillPowerBand(*this, *table, 0, band, a, *power, pc, base, A, B, L);
    table->Recalculate();
    return table.release();
}

CCavPowerCont* CHSEAResultData::MakeCavityPowerContribution(const QString& cavity, int add)
{
    if (add) {
        const QString name = RevoContext().FormatString(RevoStr::CavityPowerContName, {cavity});
        if (auto* existing = DynamicDowncast<CCavPowerCont>(FindOneChild(name)))
            return existing;
    }
    CHSEAProject* project = GetProject();
    CASEAModelData* analytical = project ? project->GetASEAData(true) : nullptr;
    if (!analytical || !analytical->FindCavityFunc(cavity))
        return nullptr;
    auto table = std::make_unique<CCavPowerCont>(cavity, GetFreqCount());
    // If the calculation fails, the unique pointer frees the partly filled table and nothing is
    // added to the result.
    if (!table->Calculate(this, analytical))
        return nullptr;
    if (add)
        AddChild(table.get());
    return table.release();
}

// --- input contributions -------------------------------------------------------------------------

CInputContribution* CHSEAResultData::MakeInputContribution(const QString& cavity, int add, int progressMode)
{
    const QString name = RevoFormatText(QStringLiteral("Input Contribution [%s]"), {cavity});
    if (add)
        if (auto* existing = DynamicDowncast<CInputContribution>(FindOneChild(name)))
            return existing;
    CSEAModelData* base = FindBaseModelData(0);
    const CZoVecFunc* power = GetInputPowerData(0);
    const CZoVecFunc* n = base ? base->GetModalDensity() : nullptr;
    const int nc = n ? n->GetIndex(cavity) : -1;
    if (!base || !power || nc < 0) {
        // The message blames the cavity only when base and input powers exist; without those, null
        // is returned silently.
        if (base && power)
            RevoContext().Message(RevoStr::MsgMissingSubsystem, {cavity}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    CZoSubsystemTable sources;
    // Wave marks are kept, so wave types of one structure that carry power separately remain
    // separate sources.
    GetSourceSubsystems(sources, 0);
    auto table = std::make_unique<CInputContribution>(name, sources, GetFreqCount());
    for (int i = 0; i < GetFreqCount(); ++i)
        table->DataIndex(i) = GetFreq(i);

    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    if (progressMode == 0)
        ui.SetProgressRange(0, sources.GetCount());
    CRevoProgressScope progressScope(ui, progressMode == 0);
    bool ok = true;
    for (int k = 0; k < sources.GetCount() && ok; ++k) {
        const QString& source = sources.GetAt(k);
        if (progressMode != -1) {
            ui.SetStatusText(RevoFormatText(QStringLiteral("Calculating Energy [%s]..."), {source}));
            ui.StepProgress();
        }
        // A result of its own for the source, solved from the cached one-watt solutions.
        CHSEAResultData single(base, QString(), nullptr, &GetOctaveManager());
        // The temporary result has no parent and cannot find its data set by serial number, so the
        // base is handed over directly. It lives for one pass of the loop, which the base
        // outlasts.
        single.SetDetachedBase(base);
        single.SetGcNetPowerUpdateFlag(0);
        CZoVecFunc* p = single.GetInputPowerData(0);
        const int from = power->GetIndex(source);
        const int to = p ? p->GetIndex(source) : -1;
        if (from < 0 || to < 0) {
            ok = false;
            break;
        }
        p->Empty();
        // Only the column of this source is copied. Both results use the same band table, so band
        // i means the same frequency in each.
        for (int i = 0; i < p->GetDataCount() && i < power->GetDataCount(); ++i)
            p->DataValue(i, to) = power->DataValue(i, from);
        // When this method runs its own progress range (mode 0), the inner solve gets -1, the mode
        // in which this method reports no steps either. Other modes are passed on unchanged.
        if (!single.Update(base, 0, 0, progressMode == 0 ? -1 : progressMode)) {
            ok = false;
            break;
        }
        const CZoVecFunc* e = single.GetModalEnergyData(0);
        const int ec = e ? e->GetIndex(cavity) : -1;
        // Energy is modal energy times modal density, for example 2e-6 x 50 = 1e-4 J. The energy
        // is read at the result band and the density at the mapped base band; if either is out of
        // reach, 0 is stored.
        for (int i = 0; i < GetFreqCount(); ++i) {
            const int g = single.MapBand(i);
            double energy = 0.0;
            if (ec >= 0 && g >= 0 && g < n->GetDataCount() && i < e->GetDataCount())
                energy = e->DataValue(i, ec) * n->DataValue(g, nc);
            *table->GetDataPointer(i, k, CInputContribution::kRaw) = energy;
        }
    }
    progressScope.End();
    // A source that could not be solved would read as no contribution: give no table instead.
    if (!ok)
        return nullptr;
    // Only raw energies of the source columns are set above. MakeSPLsFromSources also reads the
    // energy kind and the raw entry after the last source, so this call must precede any use of
    // the table.
    table->Recalculate();
    if (add)
        AddChild(table.get());
    return table.release();
}

// --- SPL tables ----------------------------------------------------------------------------------

CMultiDBFunc* CHSEAResultData::MakeSPLsFromPlates(const QString& cavity, int add)
{
    const QString name = RevoFormatText(QStringLiteral("SPLs [%s]"), {cavity});
    if (add)
        if (auto* existing = DynamicDowncast<CMultiDBFunc>(FindOneChild(name)))
            return existing;
    // `add` is passed on, which decides ownership of both helpers: children of the result with it,
    // temporaries to be freed below without it.
    CHSEAPowerContribution* c = MakePowerContribution(cavity, add);
    CDBFunc* s = c ? GetSPLData(cavity, add) : nullptr;
    if (!c || !s) {
        // When the spectrum is the missing one, the contribution table may already exist as a
        // temporary and would leak without this call.
        DeleteOwned(c, add);
        return nullptr;
    }
    const int n = c->GetColumnCount();
    CZoSubsystemTable columns;
    for (int j = 0; j < n; ++j)
        columns.Add(c->GetSubsystemTable().GetAt(j));
    if (c->GetDataCount() > 0 && c->GetValue(0, n, CHSEAPowerContribution::kPower) > 0.0)
        columns.Add(cavity);
    columns.Add(RevoContext().LoadString(RevoStr::TotalColumn));
    auto* table = new CMultiDBFunc(name, columns, GetFreqCount(), add ? this : nullptr, ElementType::CavitySpl);
    const int last = columns.GetCount() - 1;
    for (int i = 0; i < GetFreqCount(); ++i) {
        table->DataIndex(i) = GetFreq(i);
        double sum = 0.0;
        for (int col = 0; col < last; ++col) {
            // The cavity's own name is directed to entry n, its input power, because its balance
            // entry against itself holds no flow.
            const int h = columns.GetAt(col) == cavity ? n : CHSEAPowerContribution::FindSubsystemIndex(c, columns.GetAt(col));
            const double spl = s->DataValue(i);
            const double rate = h >= 0 ? c->GetValue(i, h, CHSEAPowerContribution::kRate) : 0.0;
            double value = kNoLevel;
            // The rate is a percentage of the cavity's sound energy: 25 % of 80 dB gives 80 - 6.02
            // = 73.98 dB. Zero and negative rates stay at kNoLevel, which also keeps log10 away
            // from them.
            if (spl > kNoLevel && rate > 0.0)
                value = 10.0 * std::log10(rate * std::pow(10.0, 0.1 * spl) * 0.01);
            table->DataValue(i, col) = value;
            if (value > kNoLevel)
                sum += std::pow(10.0, 0.1 * value);
        }
        // Levels are added as energies, not as decibels: two columns of 74 dB give about 77 dB.
        // With no contributing column the total is kNoLevel instead of the logarithm of zero.
        table->DataValue(i, last) = sum > 0.0 && std::isfinite(sum) ? 10.0 * std::log10(sum) : kNoLevel;
    }
    DeleteOwned(c, add);
    DeleteOwned(s, add);
    return table;
}

CMultiDBFunc* CHSEAResultData::MakeSPLsFromSources(const QString& cavity, int add)
{
    // Without a cavity volume the levels cannot be formed.
    const double volume = GetCavityVolume(cavity);
    // A negative volume means the name is no cavity of the geometry model; a cavity that exists
    // but has no positive volume gets its own message below.
    if (GetSubsystemTable().GetIndex(cavity) < 0 || volume < 0.0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {cavity}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    if (!(volume > 0.0)) {
        RevoContext().Message(RevoStr::MsgNoCavityVolume, {cavity});
        return nullptr;
    }
    CInputContribution* c = MakeInputContribution(cavity, add, 0);
    if (!c)
        return nullptr;
    const QString name = RevoFormatText(QStringLiteral("SPLs from Power Sources [%s]"), {cavity});
    if (add) {
        // Unlike the other builders, this one replaces an existing table. The removal is announced
        // while the element still exists, since the pointer is invalid after DeleteChild.
        if (CMElement* old = FindOneChild(name)) {
            RevoContext().NotifyElementRemoving(-1, old);
            DeleteChild(old, true);
        }
    }
    CZoSubsystemTable columns;
    GetSourceSubsystems(columns, 0);
    const int n = c->GetSourceCount();
    columns.Add(RevoContext().LoadString(RevoStr::TotalColumn));
    auto* table = new CMultiDBFunc(name, columns, GetFreqCount(), add ? this : nullptr, ElementType::CavitySpl);
    // Mean square pressure is energy x rho c^2 / volume. For 1e-6 J in 10 m^3 that is 0.01424
    // Pa^2, and divided by 4e-10 it gives about 75.5 dB.
    const double k = kRhoC2 / volume;
    const auto level = [&](double energy) {
        const double v = energy * k / kP0Squared;
        return energy > 0.0 && std::isfinite(v) ? 10.0 * std::log10(v) : kNoLevel;
    };
    for (int i = 0; i < GetFreqCount(); ++i) {
        table->DataIndex(i) = GetFreq(i);
        // Columns and table both take their sources from GetSourceSubsystems in the same order, so
        // index s pairs them. The double bound keeps the last column free for the total if the
        // counts differ.
        for (int s = 0; s < n && s < columns.GetCount() - 1; ++s)
            table->DataValue(i, s) = level(c->GetValue(i, s, CInputContribution::kEnergy));
        table->DataValue(i, columns.GetCount() - 1) = level(c->GetValue(i, n, CInputContribution::kRaw));
    }
    DeleteOwned(c, add);
    return table;
}

// --- dominant paths ------------------------------------------------------------------------------

void CHSEAResultData::GetPathWorkRow(double* row, int count, int target, int band)
{
    GetPowerBalanceRow(row, count, target, band);
    std::vector<double> gc(size_t(count) + 1);
    GetGcNetPowerRow(gc.data(), count, target, band);
    // The closing entries are added too: the balanced power minus the global-CLF inflows. With 3 W
    // balanced and 1 W arriving through global CLFs, 2 W remain that no subsystem accounts for.
    for (int j = 0; j <= count; ++j)
        row[j] += gc[size_t(j)];
}

int CHSEAResultData::GetPathCount(const QString& subsystem)
{
    CZoSubsystemTable connections;
    GetConnections(Plain(subsystem), connections, 0, 255);
    if (CGfxUtil::GetWaveType(subsystem, 1) == CGfxUtil::kWaveCavity)
        return connections.GetCount();
    const CHSEAProject* project = GetProject();
    int count = 0;
    for (int i = 0; i < connections.GetCount(); ++i) {
        const int kind = project ? project->GetWaveType(connections.GetAt(i)) : -1;
        // A connection of kind below 5 allows three paths, others one: two of the former and one
        // of the latter give 7. Without a project the kind is -1, which also counts as three.
        count += kind < 5 ? 3 : 1;
    }
    return count;
}

int CHSEAResultData::RankFirstSteps(int target, int pathCount, int band, std::vector<double>& work,
                                    std::vector<int>& index, int count, CHSEADominantPathData* paths)
{
    work.assign(size_t(count) + 1, 0.0);
    GetPathWorkRow(work.data(), count, target, band);
    index.resize(size_t(count) + 1);
    for (int j = 0; j < count; ++j)
        index[size_t(j)] = j;
    // The closing entry competes with the subsystems for a rank. Its index -1 moves along with its
    // value through the swaps and identifies it afterwards.
    index[size_t(count)] = -1;
    int started = 0;
    // A selection sort that stops after `pathCount` ranks. With inflows 0, 5, -1 and a closing 2,
    // rank 0 is 5 from subsystem 1, rank 1 is the closing entry, and rank 2 finds 0 and ends, so 2
    // is returned.
    for (int c = 0; c < pathCount && c <= count; ++c) {
        int best = c;
        for (int l = c + 1; l <= count; ++l)
            if (work[size_t(l)] > work[size_t(best)])
                best = l;
        std::swap(work[size_t(c)], work[size_t(best)]);
        std::swap(index[size_t(c)], index[size_t(best)]);
        const double value = work[size_t(c)];
        // Ranks fall in value, so nothing after the first non-positive one can be a path. The
        // labelled node closes the list but is not counted, which keeps FollowPath from being
        // called for it.
        if (!(value > 0.0)) {
            paths->AddNode(band, c, RevoContext().LoadString(RevoStr::PathStepLabel), value);
            break;
        }
        const int j = index[size_t(c)];
        paths->AddNode(band, c, j >= 0 ? GetSubsystemTable().GetAt(j) : RevoContext().LoadString(RevoStr::PathExtraEntry),
                       value);
        ++started;
    }
    return started;
}

void CHSEAResultData::FollowPath(int path, int band, std::vector<double>& work, int count,
                                 CHSEADominantPathData* paths)
{
    // A path that starts with the extra entry has a label instead of a subsystem name. The lookup
    // then fails and the path stays at its single node.
    int x = GetSubsystemTable().GetIndex(paths->GetNodeName(band, path, 0));
    if (x < 0)
        return;
    work.assign(size_t(count) + 1, 0.0);
    int endId = 0;
    double w = 0.0;
    while (x >= 0) {
        // Each step computes the inflows of the subsystem reached last and moves to the largest
        // one, walking upstream from the target. On a tie the lower index is kept.
        GetPathWorkRow(work.data(), count, x, band);
        int b = 0;
        for (int l = 1; l <= count; ++l)
            if (work[size_t(l)] > work[size_t(b)])
                b = l;
        w = work[size_t(b)];
        if (!(w > 0.0)) {
            endId = RevoStr::PathNoInflowEnd;
            break;
        }
        // The closing entry outweighs every subsystem here, so there is no further subsystem to
        // walk to and the path ends with that label.
        if (b == count) {
            endId = RevoStr::PathExtraEntry;
            break;
        }
        const QString& name = GetSubsystemTable().GetAt(b);
        paths->AddNode(band, path, name, w);
        // The node is added before this test, so the repeated subsystem is visible in the path.
        // The target has to be compared separately because the nodes begin with its first source.
        bool loop = name == paths->GetSubsystemName();
        const int steps = paths->GetNodeCount(band, path);
        // The bound leaves out the node just added, which would otherwise match itself. As each
        // further step needs a new name, the walk ends after at most as many steps as there are
        // subsystems.
        for (int i = 0; i + 1 < steps && !loop; ++i)
            loop = paths->GetNodeName(band, path, i) == name;
        if (loop) {
            endId = RevoStr::PathLoopEnd;
            break;
        }
        x = b;
    }
    // The end label carries the last inflow examined, which may be zero or negative when no inflow
    // was left.
    if (endId)
        paths->AddNode(band, path, RevoContext().LoadString(endId), w);
}

CHSEADominantPathData* CHSEAResultData::MakeDominantPaths(const QString& subsystem, int add, int band)
{
    const int a = GetSubsystemTable().GetIndex(subsystem);
    if (a < 0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {subsystem}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    const int pathCount = GetPathCount(subsystem);
    auto paths = std::make_unique<CHSEADominantPathData>(subsystem, GetFreqCount(), pathCount);
    // All frequencies are set even if only one band is computed; the other bands then simply have
    // no nodes.
    for (int i = 0; i < GetFreqCount(); ++i)
        paths->DataIndex(i) = GetFreq(i);
    const int count = GetSubsystemCount();
    std::vector<double> work;
    std::vector<int> index;
    // A negative `band` walks every band; otherwise the loop runs once for that band, or not at
    // all if it lies past the end.
    for (int i = band < 0 ? 0 : band; i < GetFreqCount() && (band < 0 || i == band); ++i) {
        // The first steps of all paths are stored in `paths` before any is followed, so FollowPath
        // may overwrite the shared `work` row.
        const int started = RankFirstSteps(a, pathCount, i, work, index, count, paths.get());
        for (int c = 0; c < started; ++c)
            FollowPath(c, i, work, count, paths.get());
    }
    if (add)
        AddChild(paths.get());
    return paths.release();
}
