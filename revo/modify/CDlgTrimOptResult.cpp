/*
 * Ranks the shells of an optimisation by how much the SPL changes per unit of trim mass, once for
 * each of the two rankings. Build reads the optimiser's functions for every result and selected
 * band and produces sorted records, from which the bars and shell lists are taken. Leaving a shell
 * out hides its record and marks it in the functions, so the optimiser shared with others carries
 * that state. Resetting clears the marks and builds both rankings again.
 */
#include "modify/CDlgTrimOptResult.h"

#include "modify/CTrimOpt.h"
#include "modify/CTrimOptFunc.h"

#include "model/CDBFunc.h"
#include "model/CHSEAResultData.h"

#include "element/CZoUnfixVecFunc.h"
#include "gfx/CGfxUtil.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Taken by value because RemoveWaveSign edits its argument in place. Only records carry the
// stripped name; the functions are searched with the name as the optimiser holds it.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

/// Ascending by rank; a later smaller record is swapped forward, as the rankings always were.
void SortByRank(std::vector<TrimOptShell>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
            if (records[j].rank < records[i].rank)
                std::swap(records[i], records[j]);
}

} // namespace

CDlgTrimOptResult::CDlgTrimOptResult(std::shared_ptr<CTrimOpt> optimiser, std::vector<int> bands)
    : m_opt(std::move(optimiser)), m_bands(std::move(bands))
{
    Recalculate();
}

CTrimOptFunc* CDlgTrimOptResult::Func(ERanking ranking, CHSEAResultData* result) const
{
    // Needs an optimiser; its callers reach it only when m_opt is set.
    return ranking == ERanking::ILInf ? m_opt->GetILInfFunc(result) : m_opt->GetIL0Func(result);
}

void CDlgTrimOptResult::Recalculate()
{
    m_infRecords = Build(ERanking::ILInf);
    m_il0Records = Build(ERanking::IL0);
}

std::vector<TrimOptShell> CDlgTrimOptResult::Build(ERanking ranking) const
{
    std::vector<TrimOptShell> records;
    // Without an optimiser both rankings stay empty, which also keeps LeaveOut from ever reaching
    // its use of m_opt.
    if (!m_opt)
        return records;
    const bool inf = ranking == ERanking::ILInf;
    const auto& shells = m_opt->GetShells();
    // One record per shell in shell order, so records[i] and shell i match until the sort at the
    // end. Nothing may reorder or drop records before that.
    for (int i = 0; i < shells.GetCount(); ++i)
        records.push_back(TrimOptShell{Plain(shells.GetAt(i))});
    for (CHSEAResultData* result : m_opt->GetResultData()) {
        // Recomputed: a stored SPL lookup could meet the optimisation's own SPL functions.
        const std::unique_ptr<CDBFunc> base(result->GetSPLData(m_opt->GetTargetCavity(), 0));
        CTrimOptFunc* f = Func(ranking, result);
        const CZoUnfixVecFunc* m = inf ? m_opt->GetMassFunc(result) : nullptr;
        // A result lacking one of its functions is skipped, and the remaining results still count.
        if (!base || !f || (inf && !m))
            continue;
        for (int i = 0; i < shells.GetCount(); ++i) {
            const QString shell = shells.GetAt(i);
            // Columns are found by name: the functions keep the shells of the run that made them.
            const int column = f->GetIndex(shell);
            const int massColumn = inf ? m->GetIndex(shell) : -1;
            if (column < 0 || f->IsShellMarked(column) || (inf && massColumn < 0))
                continue;
            // The IL=0 mass is one value for the whole shell, while the IL=inf mass is read per
            // band further down.
            const double shellMass = inf ? 0.0 : m_opt->GetShellTrimMass(shell, true);
            if (!inf && !(shellMass > 0.0))
                continue;
            TrimOptShell& r = records[size_t(i)];
            for (size_t j = 0; j < m_bands.size(); ++j) {
                const int band = int(j);
                // The flags may cover more bands than a function has data for, so both lengths are
                // checked.
                if (!m_bands[j] || band >= f->GetDataCount() || band >= base->GetDataCount())
                    continue;
                const double mass = inf ? (band < m->GetDataCount() ? m->DataValue(band, massColumn) : 0.0) : shellMass;
                if (!(mass > 0.0))
                    continue;
                const double d = f->DataValue(band, column) - base->DataValue(band);
                // Only changes in the ranking's own direction count: falling SPL for IL=inf,
                // rising SPL for IL=0. A shell with no such band stays hidden.
                if (inf ? !(d < 0.0) : !(d > 0.0))
                    continue;
                const double e = d / mass;
                const double best = r.mass > 0.0 ? r.dSPL / r.mass : 0.0;
                // The record keeps the change and mass of its single best band, not a sum. For
                // IL=inf the most negative ratio wins: -2 over 4 gives -0.5 and is replaced by -3
                // over 3, which gives -1.
                const bool better = inf ? !(r.mass > 0.0 && e >= best) : e > best;
                if (better) {
                    r.dSPL = d;
                    r.mass = mass;
                }
                r.shown = true;
                // The rank gathers every counted band across all results, unlike dSPL and mass.
                // The ratios -0.5 and -1 add up to 1.25.
                r.rank += e * e;
            }
        }
    }
    for (TrimOptShell& r : records)
        if (r.rank > 0.0)
            r.rank = inf ? -std::sqrt(r.rank) : std::sqrt(r.rank);
    SortByRank(records);
    return records;
}

std::vector<CDlgTrimOptResult::Bar> CDlgTrimOptResult::GetBars(ERanking ranking) const
{
    std::vector<Bar> bars;
    // Hidden records are skipped, so a bar's position can differ from its record's index.
    for (const TrimOptShell& r : GetRecords(ranking))
        if (r.shown)
            bars.push_back(Bar{r.mass > 0.0 ? r.dSPL / r.mass : 0.0, r.name});
    return bars;
}

QStringList CDlgTrimOptResult::GetShellsUpTo(ERanking ranking, int last) const
{
    QStringList names;
    const std::vector<Bar> bars = GetBars(ranking);
    // The index is inclusive and counts shown bars: 2 gives up to three names, -1 gives none, and
    // a value past the end gives them all.
    for (int i = 0; i <= last && i < int(bars.size()); ++i)
        names << bars[size_t(i)].label;
    return names;
}

void CDlgTrimOptResult::MarkModified() const
{
    if (m_opt && m_opt->GetDocument())
        m_opt->GetDocument()->SetModifiedFlag();
}

bool CDlgTrimOptResult::LeaveOut(ERanking ranking, const QString& label)
{
    auto& records = ranking == ERanking::ILInf ? m_infRecords : m_il0Records;
    for (TrimOptShell& r : records) {
        // A shell already left out counts as not found, so a second call returns false and marks
        // nothing.
        if (!r.shown || r.name != label)
            continue;
        // Hiding the record is enough for the current lists, since the other ranks do not depend
        // on it. The marks below are what Build tests on a later recalculation.
        r.shown = false;
        for (CHSEAResultData* result : m_opt->GetResultData()) {
            if (CTrimOptFunc* f = Func(ranking, result)) {
                f->MarkShell(label + QStringLiteral("-F"));
                MarkModified();
            }
        }
        return true;
    }
    return false;
}

void CDlgTrimOptResult::ResetLeftOut()
{
    for (CHSEAResultData* result : m_opt ? m_opt->GetResultData() : std::vector<CHSEAResultData*>{}) {
        // Both rankings are cleared, whichever one a shell was left out of.
        for (ERanking ranking : {ERanking::IL0, ERanking::ILInf}) {
            if (CTrimOptFunc* f = Func(ranking, result)) {
                f->ClearMarks();
                MarkModified();
            }
        }
    }
    // Clearing marks does not touch the records, so the rebuild is what brings the hidden shells
    // back.
    Recalculate();
}
