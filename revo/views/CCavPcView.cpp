/*
 * Derives plate and cavity rows for one cavity from the result's tables and computes level, share
 * and absorption views over them. The constructor fills the tables, builds the rows from them and
 * then marks the rows that get their power from shells shared with another cavity; each step reads
 * what the one before left. In the paired members, slot 1 belongs to the viewed result and slot 0
 * to the reference. The SPL views read the SPLs-from-plates table, while the two power views read
 * the cavity power contribution that this object owns. What-if factors scale the powers before
 * shares are taken, so percentages refer to the changed total. OpenIL0Result stands apart and
 * finds or calculates the viewed result in another model project.
 */
#include "views/CCavPcView.h"
#include "views/CCavViewPalette.h"
#include "views/CCavViewSeries.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CCavPowerCont.h"
#include "model/CDBFunc.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"
#include "modify/ModifyStringIds.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands for "no data". The tests use <= and > instead of equality, so a level below it counts as
// missing too.
constexpr double kNoLevel = -307.0;
constexpr double kTwoPi = 6.28318530717959;
// In metres per second, so the area and volume used with it must be in square and cubic metres for
// the coefficient to have no unit.
constexpr double kSoundSpeed = 343.0;

// The name is taken by value because RemoveWaveSign edits its argument in place; the caller's
// string stays as it was.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

/// The row of a shell in the cavity power contribution, its name matched with or without mark.
int ShellIndex(const CCavPowerCont* cpc, const QString& plain)
{
    if (!cpc)
        return -1;
    const int exact = cpc->FindShellIndex(plain);
    if (exact >= 0)
        return exact;
    // The argument must already be without its mark, since only the table's side is stripped here.
    // Should two entries differ by their mark alone, the earlier one is returned.
    for (int i = 0; i < cpc->GetRowCount(); ++i)
        if (Plain(cpc->GetRowTable().GetAt(i)) == plain)
            return i;
    return -1;
}

/// The column of a subsystem in a function over names, matched with or without mark.
int ColumnOf(const CZoVecFunc* f, const QString& plain)
{
    // Unlike ShellIndex, this needs a non-null function; the callers test for that first.
    const int exact = f->GetIndex(plain);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < f->GetSubsystemCount(); ++i)
        if (Plain(f->GetSubsystem(i)) == plain)
            return i;
    return -1;
}

} // namespace

CCavPcView::CCavPcView(CHSEAResultData* result, const QString& cavity, Announce announce, int weighting)
    : CCavSplViewBase(result, cavity, std::move(announce), weighting)
{
    // During construction this virtual call resolves to this class's own version. It has to
    // precede BuildRowTable, which admits rows by looking them up in the tables filled here.
    FillResultTables(1);
    BuildRowTable();
    BuildNonModelRowTable();
    PrepareRowState(CCavViewPalette::RowColors(RowNames(), 0, 350, 160, 1, 80, 3, CCavViewPalette::SettingsSeed()));
    UpdateView();
}

CCavPcView::~CCavPcView() = default;

// --- tables and rows -------------------------------------------------------------------------------

void CCavPcView::FillResultTables(int index)
{
    CHSEAResultData* result = index == 1 ? m_pResult : m_pReference.Get();
    if (!result)
        return;
    // The Make calls can add children to the result, and the count taken beforehand lets
    // AnnounceSince tell the new ones from those already there.
    const int before = result->GetChildCount();
    // Clearing the names first means that a table that cannot be made leaves an empty name, not
    // that of an earlier result. Names are kept instead of pointers because the tables are
    // children of the result and are looked up again when needed.
    m_splName[index].clear();
    m_spectrumName[index].clear();
    if (CMultiDBFunc* spl = result->MakeSPLsFromPlates(m_cavity, 1))
        m_splName[index] = spl->GetName();
    // Made for the viewed result alone, as CopyRowPower reads no reference value from it.
    if (index == 1)
        if (CHSEAPowerContribution* power = result->MakePowerContribution(m_cavity, 1))
            m_powerContName = power->GetName();
    if (CDBFunc* spectrum = result->GetSPLData(m_cavity, 1))
        m_spectrumName[index] = spectrum->GetName();
    // The old table is released before the new one is built. This one is not looked up in the
    // result by name: the unique_ptr owns it.
    m_cavPowerCont[index].reset();
    m_cavPowerCont[index].reset(result->MakeCavityPowerContribution(m_cavity, 0));
    // The tables added to the result are listed by the project window.
    AnnounceSince(result, before);
}

std::vector<double> CCavPcView::SplTotals(int index) const
{
    const CMultiDBFunc* spl = SplTable(index);
    // The output has one entry per band of the viewed result, whichever index is asked for. If the
    // viewed result has 18 bands and the reference 16, the last two entries stay at kNoLevel;
    // surplus reference bands are dropped.
    std::vector<double> out(size_t(m_pResult->GetFreqCount()), kNoLevel);
    if (!spl || spl->GetSubsystemCount() == 0)
        return out;
    // The last column of the SPL table holds the total over the sources.
    const int total = spl->GetSubsystemCount() - 1;
    for (int b = 0; b < spl->GetDataCount() && size_t(b) < out.size(); ++b)
        out[size_t(b)] = spl->DataValue(b, total);
    return out;
}

// The child is searched for on each call, so if it has left the result the caller gets null and
// not a stale pointer.
CHSEAPowerContribution* CCavPcView::PowerContribution() const
{
    return m_powerContName.isEmpty() ? nullptr
                                     : DynamicDowncast<CHSEAPowerContribution>(m_pResult->FindOneChild(m_powerContName));
}

void CCavPcView::BuildRowTable()
{
    m_rows.Clear();
    const CMultiDBFunc* spl = SplTable();
    const CCavPowerCont* cpc = m_cavPowerCont[1].get();
    const CZoSubsystemTable& subsystems = m_pResult->GetSubsystemTable();
    for (int i = 0; i < subsystems.GetCount(); ++i) {
        const QString& full = subsystems.GetAt(i);
        // Only the flexural entry of a plate can open a row, so a plate's other wave types do not
        // add rows of their own.
        if (CGfxUtil::GetWaveType(full) != CGfxUtil::kWaveFlexural)
            continue;
        const QString candidate = Plain(full);
        const bool inSpl = spl && spl->GetIndex(full) >= 0;
        const bool inCpc = ShellIndex(cpc, candidate) >= 0;
        // A plate qualifies if either table knows it. The SPL table is asked with the full name,
        // the cavity power contribution with the stripped one. The last test keeps a repeated
        // plate from getting two rows.
        if ((!inSpl && !inCpc) || m_rows.GetIndex(candidate) >= 0)
            continue;
        m_rows.Add(candidate);
        if (!cpc)
            continue;
        // The plate's sub-entries: "<plate><...>".
        const QString prefix = candidate + QLatin1Char('<');
        // Sub-entries follow directly after their plate. For plate P1 the prefix is "P1<", so
        // "P1<a>" is added while "P10<a>" is not, because the bracket must come right after the
        // name.
        for (int k = 0; k < cpc->GetRowCount(); ++k) {
            const QString& entry = cpc->GetRowTable().GetAt(k);
            if (entry.contains(prefix) && entry.endsWith(QLatin1Char('>')) && m_rows.GetIndex(entry) < 0)
                m_rows.Add(entry);
        }
    }
    // Cavity rows come last and keep their wave mark, because SplColumn looks them up under the
    // exact name and RowPower compares them with m_cavity as it stands.
    if (spl)
        for (int j = 0; j < spl->GetSubsystemCount(); ++j) {
            const QString& name = spl->GetSubsystem(j);
            if (CGfxUtil::GetWaveType(name) == CGfxUtil::kWaveCavity && m_rows.GetIndex(name) < 0)
                m_rows.Add(name);
        }
}

void CCavPcView::BuildNonModelRowTable()
{
    m_nonModelRows.Clear();
    CHSEAProject* base = RevoContext().GetModelProject(0);
    CASEAModelData* analytical = base ? base->GetASEAData(false) : nullptr;
    if (!analytical)
        return;
    // A row is marked when its cavity function in the base project names at least one subsystem
    // for which that project reports wave type -1. RowPower later gives such a row the sum of
    // AddNonModelRowPower. Rows without a cavity function are passed over.
    for (int r = 0; r < m_rows.GetCount(); ++r) {
        const QString plain = Plain(m_rows.GetAt(r));
        const CZoVecFunc* f = analytical->FindCavityFunc(plain);
        if (!f)
            continue;
        for (int s = 0; s < f->GetSubsystemCount(); ++s)
            if (base->GetWaveType(Plain(f->GetSubsystem(s))) == -1) {
                if (m_nonModelRows.GetIndex(plain) < 0)
                    m_nonModelRows.Add(plain);
                // One such subsystem is enough to mark the row, so the rest need not be looked at.
                break;
            }
    }
}

int CCavPcView::SplColumn(const CMultiDBFunc* spl, int row) const
{
    if (!spl)
        return -1;
    const QString& name = m_rows.GetAt(row);
    const int exact = spl->GetIndex(name);
    // A name that already carries a mark gets no second try: if it is not found, the result is -1.
    // Only an unmarked name goes on to the lookup with the flexural mark.
    if (exact >= 0 || CGfxUtil::GetWaveType(name) != CGfxUtil::kNoWave)
        return exact;
    // A plate row stands without its mark; its column carries it.
    return spl->GetIndex(name + CGfxUtil::GetWaveSign(CGfxUtil::kWaveFlexural));
}

// --- powers per row --------------------------------------------------------------------------------

double CCavPcView::CopyRowPower(int band) const
{
    // The input power fed into the cavity: the extra column of the power contribution.
    const CHSEAPowerContribution* power = PowerContribution();
    if (!power || band >= power->GetDataCount())
        return 0.0;
    // The column count used as an index is intended: it points one past the ordinary columns, to
    // the extra one.
    return power->GetValue(band, power->GetColumnCount(), CHSEAPowerContribution::kPower);
}

// Adds the transmitted power of the shells that the viewed cavity shares with the row's cavity. If
// shells A and B both have wave type -1 but only A appears in both cavity functions, the sum takes
// A alone. m_cavPowerCont[1] must exist, which ComputeViewData and MakeTransmissionPowerData check
// before they get here.
double CCavPcView::AddNonModelRowPower(const QString& plainRow, int band) const
{
    CHSEAProject* base = RevoContext().GetModelProject(0);
    CASEAModelData* analytical = base ? base->GetASEAData(false) : nullptr;
    const CZoVecFunc* own = analytical ? analytical->FindCavityFunc(m_cavity) : nullptr;
    const CZoVecFunc* other = analytical ? analytical->FindCavityFunc(plainRow) : nullptr;
    if (!own || !other)
        return 0.0;
    double sum = 0.0;
    for (int k = 0; k < m_cavPowerCont[1]->GetRowCount(); ++k) {
        const QString shell = Plain(m_cavPowerCont[1]->GetRowTable().GetAt(k));
        if (base->GetWaveType(shell) == -1 && ColumnOf(own, shell) >= 0 && ColumnOf(other, shell) >= 0)
            sum += m_cavPowerCont[1]->GetValue(band, k, CCavPowerCont::kTransmission);
    }
    return sum;
}

// The first match decides: a shell's own transmission entry, then the input power for the row of
// the viewed cavity, then the shared shells of a marked row. Anything else gives 0. The value can
// be negative, so the views test its sign before adding it.
double CCavPcView::RowPower(int row, int band) const
{
    const QString& name = m_rows.GetAt(row);
    const QString plain = Plain(name);
    const int shell = ShellIndex(m_cavPowerCont[1].get(), plain);
    if (shell >= 0)
        return m_cavPowerCont[1]->GetValue(band, shell, CCavPowerCont::kTransmission);
    if (name == m_cavity)
        return CopyRowPower(band);
    if (m_nonModelRows.GetIndex(plain) >= 0)
        return AddNonModelRowPower(plain, band);
    return 0.0;
}

std::unique_ptr<CZoVecFunc> CCavPcView::NewRowFunction(const QString& name) const
{
    // The bands and frequencies are those of the cavity power contribution, so callers must have
    // checked that it exists.
    const int bands = m_cavPowerCont[1]->GetDataCount();
    auto f = std::make_unique<CZoVecFunc>(name, m_rows, bands);
    for (int b = 0; b < bands; ++b)
        f->DataIndex(b) = m_cavPowerCont[1]->DataIndex(b);
    return f;
}

std::unique_ptr<CZoVecFunc> CCavPcView::MakeTransmissionPowerData() const
{
    if (!m_cavPowerCont[1])
        return nullptr;
    auto f = NewRowFunction(QStringLiteral("Transmission Power"));
    for (int r = 0; r < m_rows.GetCount(); ++r)
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b, r) = RowPower(r, b);
    return f;
}

std::unique_ptr<CZoVecFunc> CCavPcView::MakeAbsorptionPowerData() const
{
    if (!m_cavPowerCont[1])
        return nullptr;
    auto f = NewRowFunction(QStringLiteral("Absorption Power"));
    for (int r = 0; r < m_rows.GetCount(); ++r) {
        const int shell = ShellIndex(m_cavPowerCont[1].get(), Plain(m_rows.GetAt(r)));
        // Rows that are not shells, such as cavities, have no dissipation entry and keep the value
        // the new function starts with.
        if (shell < 0)
            continue;
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b, r) = m_cavPowerCont[1]->GetValue(b, shell, CCavPowerCont::kDissipation);
    }
    return f;
}

CZoVecFunc* CCavPcView::ModelCavityFunc(bool warn) const
{
    // Only a result that stands in a model project has the project's cavity functions.
    auto* project = DynamicDowncast<CHSEAProject>(m_pResult->GetParent());
    CASEAModelData* analytical = project ? project->GetASEAData(warn) : nullptr;
    // Model data is required as well, although the function comes from the analytical data,
    // because FillAbsorptionCoefficients takes the shell area and cavity volume from it.
    if (!analytical || !project->GetModelData(warn))
        return nullptr;
    return analytical->FindCavityFunc(m_cavity);
}

// Writes count values to out, one per band of the result, using alpha = 4 V w x / (c S), where w
// is the angular frequency and x the cavity function's value for the shell. For V = 3, S = 1.5,
// 1000 Hz and x = 0.001 this gives 6.283 * 8 / 343, about 0.147.
void CCavPcView::FillAbsorptionCoefficients(const QString& shell, CZoVecFunc& cavityFunc, double* out, int count) const
{
    const int k = ColumnOf(&cavityFunc, shell);
    if (k < 0) {
        // A shell without a column counts as fully absorbing. As ComputeViewData caps the raised
        // coefficient at 1, a factor above 1 then has no effect on it.
        std::fill(out, out + count, 1.0);
        return;
    }
    auto* project = DynamicDowncast<CHSEAProject>(m_pResult->GetParent());
    const CModelData* model = project ? project->GetModelData(false) : nullptr;
    const CModelShell* s = model ? model->GetShell(shell) : nullptr;
    const CModelCavity* v = model ? model->GetCavity(Plain(m_cavity)) : nullptr;
    const double area = s ? s->GetArea() : 0.0;
    const double volume = v ? v->GetVolume() : 0.0;
    // Without an area or a volume there is no coefficient to give: 0, never inf.
    const double factor = area > 0.0 && volume > 0.0 ? 4.0 * volume / area / kSoundSpeed : 0.0;
    for (int i = 0; i < count; ++i) {
        // The result's bands need not line up with those of the analytical data, so MapBand
        // translates the index. A band without a counterpart gets 0, which removes the shell from
        // the changed total of the absorption view.
        const int a = m_pResult->MapBand(i);
        out[i] = (a >= 0 && a < cavityFunc.GetDataCount())
                     ? kTwoPi * cavityFunc.DataIndex(a) * cavityFunc.DataValue(a, k) * factor
                     : 0.0;
    }
}

std::unique_ptr<CZoVecFunc> CCavPcView::MakeAbsorptionCoefficientData() const
{
    if (!m_cavPowerCont[1])
        return nullptr;
    // Warnings are requested here, while RowAbsorptionCoefficients asks without them because it
    // runs once per row whenever the increased view is computed.
    CZoVecFunc* cavityFunc = ModelCavityFunc(true);
    if (!cavityFunc)
        return nullptr;
    auto f = NewRowFunction(QStringLiteral("Absorption Coefficient"));
    std::vector<double> values(size_t(f->GetDataCount()));
    for (int r = 0; r < m_rows.GetCount(); ++r) {
        const QString shell = Plain(m_rows.GetAt(r));
        if (ShellIndex(m_cavPowerCont[1].get(), shell) < 0)
            continue;
        FillAbsorptionCoefficients(shell, *cavityFunc, values.data(), int(values.size()));
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b, r) = values[size_t(b)];
    }
    return f;
}

// --- views -------------------------------------------------------------------------------------------

bool CCavPcView::IsViewEnabled(int view) const
{
    // The SPL views are judged by their number alone; whether the SPL table is there is tested in
    // ComputeViewData, which returns false without it.
    if (view == kEachPart || view == kTrimAbsorption)
        return m_cavPowerCont[1] != nullptr;
    return view >= kSplContribution && view <= kTrimAbsorption;
}

CCavViewBase::FactorKind CCavPcView::GetFactorKind(int view) const
{
    if (view == kContribution || view == kEachPart)
        return kContributionFactors;
    return view == kTrimAbsorption ? kAbsorptionFactors : kNoFactors;
}

void CCavPcView::SetReferenceAndReset(const QString& name)
{
    // Factors and flags return to neutral together, since titles and differences follow the flags
    // while the shares follow the factors. This happens before SetReference, so what that call
    // updates starts from unchanged powers.
    std::fill(m_contribution.begin(), m_contribution.end(), 1.0);
    std::fill(m_absorption.begin(), m_absorption.end(), 1.0);
    m_changed = m_increased = false;
    SetReference(name);
}

// The raw dissipation can be negative; both absorption views replace such a value with 0 before
// summing.
double CCavPcView::RowAbsorbedPower(int row, int band) const
{
    const int shell = ShellIndex(m_cavPowerCont[1].get(), Plain(m_rows.GetAt(row)));
    return shell >= 0 ? m_cavPowerCont[1]->GetValue(band, shell, CCavPowerCont::kDissipation) : 0.0;
}

// One value per band of the viewed result. Without a cavity function they all stay 1, the same
// neutral value that a shell without a column gets.
std::vector<double> CCavPcView::RowAbsorptionCoefficients(int row) const
{
    const int bands = m_pResult->GetFreqCount();
    std::vector<double> a(size_t(bands), 1.0);
    if (CZoVecFunc* cavityFunc = ModelCavityFunc(false))
        FillAbsorptionCoefficients(Plain(m_rows.GetAt(row)), *cavityFunc, a.data(), bands);
    return a;
}

CCavViewBase::Difference CCavPcView::MakeDifference() const
{
    constexpr double kThreshold = 0.01;
    // A reference with an SPL table takes precedence over changed factors in each view but
    // absorption, which goes on to compare its own two totals.
    if (m_view != kTrimAbsorption && m_pReference && SplTable(0))
        return ReferenceDifference(kThreshold, Difference().color);
    Difference d;
    const int bands = m_pResult->GetFreqCount();
    if ((m_view == kContribution || m_view == kEachPart) && m_changed && m_currentData) {
        d.present = true;
        for (int b = 0; b < bands; ++b)
            d.values.push_back(CCavViewSeries::Thresholded(m_changedTotal->DataValue(b) - m_overall->DataValue(b), kThreshold));
    } else if (m_view == kTrimAbsorption && m_increased && m_currentData) {
        // The sign is reversed against the contribution views: absorbing more lowers the sound, so
        // twice the absorbed power shows as about -3 dB.
        d.present = true;
        for (int b = 0; b < bands; ++b)
            d.values.push_back(CCavViewSeries::Thresholded(m_overall->DataValue(b) - m_changedTotal->DataValue(b), kThreshold));
    }
    return d;
}

QStringList CCavPcView::GetHintLabels() const
{
    if (m_view == kContribution || m_view == kEachPart)
        return {QStringLiteral("|"), QStringLiteral("Left click: change"), QStringLiteral("Right click: reset")};
    if (m_view == kTrimAbsorption)
        return {QStringLiteral("|"), QStringLiteral("Left click: increase absorption"),
                QStringLiteral("Right click: reset"), QStringLiteral("|"), QStringLiteral("Middle click: absorption chart")};
    return {};
}

bool CCavPcView::ComputeViewData()
{
    const int bands = m_pResult->GetFreqCount();
    const int rows = m_rows.GetCount();
    const CMultiDBFunc* spl = SplTable();
    // Three views need the SPL table and the other two the cavity power contribution. The test
    // below rejects a view whose table is absent, which is why the loops further down use spl and
    // m_cavPowerCont[1] unchecked.
    const bool needsSpl = m_view == kSplContribution || m_view == kContribution || m_view == kSpl;
    if (m_view < 0 || m_view > kTrimAbsorption || (needsSpl && !spl) || (!needsSpl && !m_cavPowerCont[1]))
        return false;

    const QString dbTitle = WeightedDb(m_weighting);
    switch (m_view) {
    case kSplContribution: NewViewData(QStringLiteral("Power Contributions [%1]").arg(m_cavity), dbTitle); break;
    case kContribution:
        NewViewData((m_changed ? QStringLiteral("Changed Power Contributions [%1]")
                               : QStringLiteral("Power Contributions [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
        break;
    case kSpl: NewViewData(QStringLiteral("SPLs [%1]").arg(m_cavity), dbTitle); break;
    case kEachPart:
        NewViewData((m_changed ? QStringLiteral("Changed Power Contributions(Subsystems) [%1]")
                               : QStringLiteral("Power Contributions(Subsystems) [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
        break;
    default:
        NewViewData((m_increased ? QStringLiteral("Increased Absorbed Power(Subsystems) [%1]")
                                 : QStringLiteral("Absorbed Power(Subsystems) [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
        break;
    }
    CZoVecFunc& data = *m_currentData;
    // The column of each row is looked up once here, because searching by name inside the band
    // loop would repeat it for each band. Without an SPL table, or for a row with no column, the
    // entry is -1.
    std::vector<int> columns(size_t(rows), -1);
    for (int r = 0; r < rows; ++r)
        columns[size_t(r)] = SplColumn(spl, r);
    const int total = spl ? spl->GetSubsystemCount() - 1 : -1;
    const std::vector<double>& f = m_contribution;

    // Absorption coefficients only matter once absorption has been increased.
    std::vector<std::vector<double>> coefficients;
    if (m_view == kTrimAbsorption && m_increased)
        for (int r = 0; r < rows; ++r)
            coefficients.push_back(RowAbsorptionCoefficients(r));

    for (int b = 0; b < bands; ++b) {
        const double a = AWeight(b);
        // A level with the weighting added, -307 staying "no data".
        auto weighted = [a](double level) { return level > kNoLevel ? level + a : kNoLevel; };
        auto level = [&](int r) {
            const int c = columns[size_t(r)];
            return c >= 0 ? weighted(spl->DataValue(b, c)) : kNoLevel;
        };
        if (needsSpl) {
            const double t = total >= 0 ? weighted(spl->DataValue(b, total)) : kNoLevel;
            m_overall->DataValue(b) = t;
            double sum = 0.0;
            // What is summed depends on the view: factored powers for the percentages, checked
            // rows for the SPL curves, and nothing for the dB shares. An unchecked row is left out
            // of the sum but still gets its own curve below.
            for (int r = 0; r < rows; ++r) {
                const double l = level(r);
                if (l <= kNoLevel)
                    continue;
                if (m_view == kContribution && columns[size_t(r)] >= 0)
                    sum += f[size_t(r)] * std::pow(10.0, 0.1 * l);
                else if (m_view == kSpl && m_checks[size_t(r)] != kUnchecked)
                    sum += std::pow(10.0, 0.1 * l);
            }
            const double x = Decibel(sum);
            if (m_view != kSplContribution)
                m_changedTotal->DataValue(b) = x;
            for (int r = 0; r < rows; ++r) {
                const double l = level(r);
                double value = 0.0;
                if (m_view == kSplContribution) {
                    // The total level is split in proportion to power, not to level. With t = 80
                    // and a row at 70 dB, the row has a tenth of the power and is given 8 dB.
                    if (l > kNoLevel && t > kNoLevel)
                        value = t * std::pow(10.0, 0.1 * l) / std::pow(10.0, 0.1 * t);
                } else if (m_view == kContribution) {
                    // The base is the factored sum of the rows, not the table's total. Two rows at
                    // 70 dB with factors 1 and 0.5 get 66.7 and 33.3 percent, so lowering one
                    // raises the share of the other.
                    if (l > kNoLevel && x > kNoLevel)
                        value = 100.0 * f[size_t(r)] * std::pow(10.0, 0.1 * l) / std::pow(10.0, 0.1 * x);
                } else {
                    value = l;
                }
                data.DataValue(b, r) = value;
            }
        } else if (m_view == kEachPart) {
            // The row powers are kept for the second loop, so RowPower and its name lookups run
            // once per row and band. Rows without positive power take no part in the totals and
            // show 0.
            std::vector<double> p(static_cast<size_t>(rows));
            double positive = 0.0, changed = 0.0;
            for (int r = 0; r < rows; ++r) {
                p[size_t(r)] = RowPower(r, b);
                if (p[size_t(r)] > 0.0) {
                    positive += p[size_t(r)];
                    changed += f[size_t(r)] * p[size_t(r)];
                }
            }
            m_overall->DataValue(b) = Decibel(positive);
            const double x = Decibel(changed);
            m_changedTotal->DataValue(b) = x;
            for (int r = 0; r < rows; ++r)
                data.DataValue(b, r) = p[size_t(r)] > 0.0 && x > kNoLevel
                                           ? 100.0 * f[size_t(r)] * p[size_t(r)] / std::pow(10.0, 0.1 * x)
                                           : 0.0;
        } else {
            double sum = 0.0, changed = 0.0;
            for (int r = 0; r < rows; ++r) {
                // Rows that are not shells absorb nothing here and are left out, so both sums run
                // over the shells alone.
                if (ShellIndex(m_cavPowerCont[1].get(), Plain(m_rows.GetAt(r))) < 0)
                    continue;
                const double absorbed = RowAbsorbedPower(r, b);
                const double p = absorbed > 0.0 ? absorbed : 0.0;
                const double coefficient = coefficients.empty() ? 1.0 : coefficients[size_t(r)][size_t(b)];
                // Absorption cannot exceed 1, so the raised coefficient is capped. With 0.5 and
                // factor 3, g is 1 instead of 1.5 and the absorbed power grows by ratio 2. While
                // nothing has been increased, the coefficient is taken as 1.
                const double g = std::min(m_absorption[size_t(r)] * coefficient, 1.0);
                const double ratio = coefficient > 0.0 ? g / coefficient : 0.0;
                sum += p;
                changed += ratio * p;
                data.DataValue(b, r) = ratio * p;
            }
            // Turns the powers stored by the loop above into percentages of the changed sum, which
            // is not known until that loop has ended.
            for (int r = 0; r < rows; ++r) {
                double& v = data.DataValue(b, r);
                v = v != 0.0 && changed > 0.0 ? v / (changed * 0.01) : 0.0;
            }
            m_overall->DataValue(b) = Decibel(sum);
            m_changedTotal->DataValue(b) = Decibel(changed);
        }
    }
    return true;
}

// --- text --------------------------------------------------------------------------------------------

QString CCavPcView::WriteCurrentData() const
{
    if (m_view == kSpl)
        return SplText();
    QString text;
    const CZoVecFunc* data = m_currentData.get();
    if (!data)
        return text;
    switch (m_view) {
    case kSplContribution:
        text += QStringLiteral("Power Contribution [%1] [%2]\n").arg(m_cavity, WeightedDb(m_weighting));
        break;
    case kContribution: text += QStringLiteral("Power Contribution [%1] [%]\n").arg(m_cavity); break;
    case kEachPart: text += QStringLiteral("Transmission Power [%1] [%]\n").arg(m_cavity); break;
    default: text += QStringLiteral("Absorbed Power [%1] [%]\n").arg(m_cavity); break;
    }
    // Columns: the rows connected to the cavity in the analytical data, the cavity itself aside.
    auto* project = DynamicDowncast<CHSEAProject>(m_pResult->GetParent());
    CASEAModelData* analytical = project ? project->GetASEAData(false) : nullptr;
    const QString cavity = Plain(m_cavity);
    std::vector<int> selected;
    for (int r = 0; r < data->GetSubsystemCount(); ++r) {
        QString name = data->GetSubsystem(r);
        // A sub-entry is judged by its plate: "P1<a>" is cut to "P1" before the connection is
        // looked up, so it is written whenever its plate is.
        const int cut = name.indexOf(QLatin1Char('<'));
        if (cut >= 0)
            name.truncate(cut);
        name = Plain(name);
        if (name == cavity || !analytical)
            continue;
        bool connected = false;
        // A nonzero connection in either direction and in a single band is enough, and the search
        // stops there. Without analytical data no row is selected.
        for (int b = 0; b < analytical->GetFreqCount() && !connected; ++b)
            connected = analytical->IsConnected(cavity, name, b) != 0 || analytical->IsConnected(name, cavity, b) != 0;
        if (connected)
            selected.push_back(r);
    }
    return text + TableText(*data, selected, 0.0);
}

// --- IL=0 model ----------------------------------------------------------------------------------------

QString CCavPcView::IL0ModelName(const QString& row)
{
    // Stripping the mark gives a plate the same model name whether or not the row carries it.
    QString shell = row;
    CGfxUtil::RemoveWaveSign(shell);
    return ModifyFormat(ModifyStr::IL0ModelName, {shell});
}

CHSEAResultData* CCavPcView::OpenIL0Result(CHSEAProject* model) const
{
    CHSEAResultData* viewed = GetResult();
    if (!model || !viewed)
        return nullptr;
    // A result of the same name already in the model is returned as it is, without copying inputs
    // or calculating again.
    if (auto* found = DynamicDowncast<CHSEAResultData>(model->FindOne(viewed->GetName(), -1, true)))
        return found;
    CHSEAModelData* hybrid = model->GetHSEAData();
    const CZoVecFunc* inputs = viewed->GetInputPowerData();
    if (!hybrid || !inputs)
        return nullptr;
    // The model is passed as parent, and the failure path below removes the result through the
    // model's DeleteChild instead of deleting it directly.
    auto* result = new CHSEAResultData(hybrid, viewed->GetName(), model, &viewed->GetOctaveManager());
    result->SetInputName(viewed->GetInputName());
    // The IL=0 model is a copy of the base model: its subsystem order need not be the viewed
    // model's, so the input powers go across by name.
    CZoVecFunc* target = result->GetInputPowerData();
    // The band counts must agree because powers are copied by band index. A subsystem that the
    // target lacks is skipped and does not count as a failure.
    bool copied = target && target->GetDataCount() == inputs->GetDataCount();
    for (int s = 0; copied && s < inputs->GetSubsystemCount(); ++s) {
        const int to = target->GetIndex(inputs->GetSubsystem(s));
        for (int b = 0; to >= 0 && b < inputs->GetDataCount(); ++b)
            target->DataValue(b, to) = inputs->DataValue(b, s);
    }
    // The calculation starts only once the inputs are in place, as the || skips Update when
    // copying failed. Any return other than 1 is treated as failure, and the half-finished result
    // is removed from the model.
    if (!copied || result->Update(hybrid, 1, 0, 0) != 1) {
        model->DeleteChild(result);
        return nullptr;
    }
    // Sent after a successful calculation, so listeners are not told of a result that is then
    // deleted.
    RevoContext().NotifyElementAdded(RevoContext().IndexOfModelProject(model), result);
    return result;
}
