/*
 * Computes, over all bands, the curves a cavity viewer draws: one per source, the overall level
 * and a total rebuilt from the chosen factors or checks. FillResultTables has a result make its
 * tables and stores their names by index, 1 for the viewed result and otherwise the reference.
 * ComputeViewData combines those tables with the per-row state, and MakeDifference and
 * WriteCurrentData read the series it leaves behind, so it has to run before them.
 */
#include "views/CCavIcView.h"

#include "views/CCavViewPalette.h"
#include "views/CCavViewSeries.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CDBFunc.h"
#include "model/CHSEAResultData.h"
#include "model/CInputContribution.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <algorithm>
#include <cmath>

CCavIcView::CCavIcView(CHSEAResultData* result, const QString& cavity, Announce announce, int weighting)
    : CCavSplViewBase(result, cavity, std::move(announce), weighting)
{
    // The order matters: the tables must exist before the rows are read from them, and the rows
    // before their colours are made from the row names.
    FillResultTables(1);
    // The rows are the sources: the SPLs table's columns before its total.
    if (const CMultiDBFunc* spl = SplTable())
        for (int c = 0; c < TotalColumn(spl); ++c)
            m_rows.Add(spl->GetSubsystem(c));
    PrepareRowState(CCavViewPalette::RowColors(RowNames(), 20, 340, 160, 1, 80, 2, CCavViewPalette::SettingsSeed()));
    UpdateView();
}

CCavIcView::~CCavIcView() = default;

void CCavIcView::FillResultTables(int index)
{
    CHSEAResultData* result = index == 1 ? m_pResult : m_pReference.Get();
    if (!result)
        return;
    const int before = result->GetChildCount();
    // Cleared first, so a table that cannot be made leaves an empty name instead of that of an
    // earlier one.
    m_splName[index].clear();
    m_spectrumName[index].clear();
    if (CMultiDBFunc* spl = result->MakeSPLsFromSources(m_cavity, 1))
        m_splName[index] = spl->GetName();
    // Only the viewed result gets a contribution table; there is a single name to hold it, and
    // Contribution looks it up in m_pResult.
    if (index == 1)
        if (CInputContribution* contribution = result->MakeInputContribution(m_cavity, 1, 0))
            m_contributionName = contribution->GetName();
    if (CDBFunc* spectrum = result->GetSPLData(m_cavity, 1))
        m_spectrumName[index] = spectrum->GetName();
    AnnounceSince(result, before);
}

CInputContribution* CCavIcView::Contribution() const
{
    return m_contributionName.isEmpty() ? nullptr
                                        : DynamicDowncast<CInputContribution>(m_pResult->FindOneChild(m_contributionName));
}

// Finds the total by its loaded label, so the table must carry the same string. With two sources
// followed by the total it returns 2, and columns 0 and 1 become the rows. It returns -1 without a
// table.
int CCavIcView::TotalColumn(const CMultiDBFunc* spl) const
{
    if (!spl)
        return -1;
    const int total = spl->GetIndex(RevoContext().LoadString(RevoStr::TotalColumn));
    // Without a labelled total the table has no sources to show.
    return total >= 0 ? total : 0;
}

CCavViewBase::FactorKind CCavIcView::GetFactorKind(int view) const
{
    // The SPL view has no factors; there the row checks decide which sources are summed.
    return view == kSplContribution || view == kContribution ? kContributionFactors : kNoFactors;
}

CCavViewBase::Difference CCavIcView::MakeDifference() const
{
    constexpr double kThreshold = 0.1;
    // A reference with an SPL table takes precedence over changed factors.
    if (m_pReference && SplTable(0))
        return ReferenceDifference(kThreshold, 0x0000ff); // red
    Difference d;
    const int bands = m_pResult->GetFreqCount();
    // Here the difference is the changed total minus the overall level, band by band: 62 against
    // 60 gives 2 before the threshold is applied.
    if (m_view == kContribution && m_changed && m_currentData) {
        d.present = true;
        for (int b = 0; b < bands; ++b)
            d.values.push_back(CCavViewSeries::Thresholded(m_changedTotal->DataValue(b) - m_overall->DataValue(b), kThreshold));
    }
    return d;
}

QStringList CCavIcView::GetHintLabels() const
{
    if (m_view == kContribution && IsBaseModelResult())
        return {QStringLiteral("|"), QStringLiteral("Left click: change"), QStringLiteral("Right click: reset")};
    return {};
}

bool CCavIcView::ComputeViewData()
{
    const CMultiDBFunc* spl = SplTable();
    CInputContribution* contribution = Contribution();
    // Checked before NewViewData, so a false return has altered nothing here. Only kContribution
    // requires the contribution table; kSplContribution takes a missing share as 0.
    if (!spl || m_view < 0 || m_view > kSpl || (m_view == kContribution && !contribution))
        return false;
    const int bands = m_pResult->GetFreqCount();
    const int rows = m_rows.GetCount();
    const int total = TotalColumn(spl);
    const QString dbTitle = WeightedDb(m_weighting);
    if (m_view == kSplContribution)
        NewViewData(QStringLiteral("Input Contributions [%1]").arg(m_cavity), dbTitle);
    else if (m_view == kContribution)
        NewViewData((m_changed ? QStringLiteral("Changed Input Contributions [%1]")
                               : QStringLiteral("Input Contributions [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
    else
        NewViewData(QStringLiteral("SPLs [%1]").arg(m_cavity), dbTitle);

    // View 1 reads the shares with the factors applied; the table gets its own back at once.
    if (m_view == kContribution)
        contribution->SetWeights(m_contribution.data(), rows);
    for (int b = 0; b < bands; ++b) {
        const double a = AWeight(b);
        // kNoLevel marks a missing level and must pass through unweighted. A positive weighting
        // would lift it above the mark, and the test in the row loop would take it for a real
        // level.
        auto weighted = [a](double level) { return level > kNoLevel ? level + a : kNoLevel; };
        // A table without columns gives total 0 and count 0, so the index is checked before
        // reading.
        const double t = total < spl->GetSubsystemCount() ? weighted(spl->DataValue(b, total)) : kNoLevel;
        m_overall->DataValue(b) = t;
        double sum = 0.0;
        for (int r = 0; r < rows; ++r) {
            const double l = weighted(spl->DataValue(b, r));
            if (l <= kNoLevel)
                continue;
            // Levels are added as powers, not as decibels. Two sources at 60 dB with factor 1 sum
            // to 2000000, which is 63 dB; with one factor at 0.5 the sum is 1500000, about 61.8
            // dB.
            if (m_view == kContribution)
                sum += m_contribution[size_t(r)] * std::pow(10.0, 0.1 * l);
            else if (m_view == kSpl && m_checks[size_t(r)] != kUnchecked)
                sum += std::pow(10.0, 0.1 * l);
        }
        if (m_view != kSplContribution)
            m_changedTotal->DataValue(b) = rows > 0 ? Decibel(sum) : kNoLevel;
        for (int r = 0; r < rows; ++r) {
            double value;
            if (m_view == kSpl) {
                value = weighted(spl->DataValue(b, r));
            } else {
                // Row r is both a column of the SPL table and a source of the contribution table,
                // so the two must list the sources in the same order. A source or band the second
                // table lacks counts as 0.
                const double c = contribution && r < contribution->GetSourceCount() && b < contribution->GetDataCount()
                                     ? contribution->GetValue(b, r, CInputContribution::kRate)
                                     : 0.0;
                // The share is taken of the level figure itself, not of its energy: 25 % at 60 dB
                // gives 15 before the floor is applied.
                value = std::max(m_view == kSplContribution ? c * t * 0.01 : c, kFloor);
            }
            m_currentData->DataValue(b, r) = value;
        }
    }
    // Must be reached whenever SetWeights was called. An early return from the loop would leave
    // the result's own table weighted for its other readers.
    if (m_view == kContribution)
        contribution->ResetWeights();
    return true;
}

QString CCavIcView::WriteCurrentData() const
{
    if (m_view == kSpl)
        return SplText();
    QString text;
    const CZoVecFunc* data = m_currentData.get();
    if (!data)
        return text;
    // Both arguments go into one arg call, so a "%2" inside the cavity's name is not replaced. In
    // the percent heading "[%]" is no place marker and stays as written.
    text += m_view == kSplContribution
                ? QStringLiteral("Input Contribution [%1] [%2]\n").arg(m_cavity, WeightedDb(m_weighting))
                : QStringLiteral("Input Contribution [%1] [%]\n").arg(m_cavity);
    return text + TableText(*data, AllColumns(*data), kFloor);
}
