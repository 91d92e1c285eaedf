/*
 * Turns the per-shell powers of an inner CCavPcView into percentages per sheet-metal part.
 * Construction reads the inner viewer's shell rows to build the part rows, then sets up row state
 * and updates the view. A computation maps the part factors down to the shells, totals the shell
 * powers per band with and without factors, expresses each shell as a percentage of the changed
 * total and finally adds those percentages up per part. The power tables and the reference levels
 * stay with the inner viewer, so a change of reference is forwarded to it.
 */
#include "views/CCavPcPartView.h"

#include "views/CCavPcView.h"
#include "views/CCavViewPalette.h"
#include "views/CCavViewSeries.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CCavPowerCont.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <algorithm>
#include <cmath>

CCavPcPartView::CCavPcPartView(CHSEAResultData* result, const QString& cavity, Announce announce)
    : CCavViewBase(result, cavity, announce, 0)
{
    // The base class has received a copy of the callback, so this move is its last use. The inner
    // viewer has to exist before BuildPartRowTable runs, because the shells that no part holds
    // become rows too.
    m_shells = std::make_unique<CCavPcView>(result, cavity, std::move(announce), 0);
    BuildPartRowTable();
    PrepareRowState(CCavViewPalette::RowColors(RowNames(), 0, 350, 160, 1, 80, 3, CCavViewPalette::SettingsSeed()));
    UpdateView();
}

// Defined here because destroying the unique_ptr to CCavPcView needs its full type, which the
// header merely declares.
CCavPcPartView::~CCavPcPartView() = default;

void CCavPcPartView::FillResultTables(int index)
{
    // The shell viewer holds the tables: the reference's come with its reference.
    if (index == 0)
        m_shells->SetReference(m_pReference ? m_pReference->GetName() : QString());
}

// An index into this table is also the row number that the inner viewer's RowPower,
// RowAbsorbedPower and RowAbsorptionCoefficients expect, and the column number in m_shellData.
const CZoSubsystemTable& CCavPcPartView::GetShellRowTable() const
{
    return m_shells->GetRowTable();
}

// Trim parts come first, so that row p and m_partPlates[p] describe the same part; rows from
// m_partPlates.size() on are bare shells. With 3 parts and 2 shells outside them, rows 0 to 2 are
// parts and rows 3 and 4 shells. A result outside a project, or one without a trim database, gives
// shell rows alone.
void CCavPcPartView::BuildPartRowTable()
{
    m_rows.Clear();
    m_partPlates.clear();
    auto* project = DynamicDowncast<CHSEAProject>(m_pResult->GetParent());
    CASEAModelData* analytical = project ? project->GetASEAData(false) : nullptr;
    const CZoTrimDatabase* trims = analytical ? analytical->GetTrimDatabase() : nullptr;
    if (trims)
        for (int i = 0; i < trims->GetSheetMetalCount(); ++i) {
            const CZoSheetMetal* part = trims->GetSheetMetal(i);
            // The row name joins number and name: part 12 called Floor becomes "12 Floor".
            m_rows.Add(QString::number(part->GetPartNo()) + QLatin1Char(' ') + part->GetPartName());
            m_partPlates.push_back(part->GetPlateList());
        }
    const CZoSubsystemTable& shells = GetShellRowTable();
    for (int s = 0; s < shells.GetCount(); ++s) {
        // Plate lists are searched with the wave mark removed, as PartContains expects too.
        const QString plain = Plain(shells.GetAt(s));
        bool held = false;
        for (size_t p = 0; p < m_partPlates.size() && !held; ++p)
            held = m_partPlates[p].contains(plain);
        // The shell is added under its full name as the inner table spells it.
        // MapShellFactorsFromParts and SumShellsIntoParts find it again by that exact name, so a
        // stripped name here would break both lookups.
        if (!held && m_rows.GetIndex(shells.GetAt(s)) < 0)
            m_rows.Add(shells.GetAt(s));
    }
}

bool CCavPcPartView::PartContains(int part, const QString& plainShell) const
{
    // The size test makes bare shell rows answer false, since they have no plate list. The caller
    // strips the wave mark beforehand.
    return part >= 0 && size_t(part) < m_partPlates.size() && m_partPlates[size_t(part)].contains(plainShell);
}

bool CCavPcPartView::IsViewEnabled(int view) const
{
    return (view == kTransmission || view == kAbsorption) && m_shells->GetCavPowerCont() && m_rows.GetCount() > 0;
}

CCavViewBase::FactorKind CCavPcPartView::GetFactorKind(int view) const
{
    return view == kAbsorption ? kAbsorptionFactors : kContributionFactors;
}

// A shell with a row of its own takes that row's factor; otherwise the first part that lists it
// decides. If two parts with factors 0.5 and 2 both list a shell, it gets 0.5. A shell found in
// neither way keeps 1, which leaves its power unchanged.
std::vector<double> CCavPcPartView::MapShellFactorsFromParts(int view) const
{
    const std::vector<double>& parts = Factors(GetFactorKind(view));
    const CZoSubsystemTable& shells = GetShellRowTable();
    std::vector<double> out(size_t(shells.GetCount()), 1.0);
    for (int s = 0; s < shells.GetCount(); ++s) {
        const int own = m_rows.GetIndex(shells.GetAt(s));
        if (own >= 0) {
            out[size_t(s)] = parts[size_t(own)];
            continue;
        }
        const QString plain = Plain(shells.GetAt(s));
        for (int p = 0; p < m_rows.GetCount(); ++p)
            if (PartContains(p, plain)) {
                out[size_t(s)] = parts[size_t(p)];
                break;
            }
    }
    return out;
}

bool CCavPcPartView::ComputeViewData()
{
    const CCavPowerCont* cpc = m_shells->GetCavPowerCont();
    if (!cpc || (m_view != kTransmission && m_view != kAbsorption))
        return false;
    const int bands = m_pResult->GetFreqCount();
    const CZoSubsystemTable& shells = GetShellRowTable();
    const int n = shells.GetCount();
    if (m_view == kTransmission)
        NewViewData((m_changed ? QStringLiteral("Changed Power Contributions(Parts) [%1]")
                               : QStringLiteral("Power Contributions(Parts) [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
    else
        NewViewData((m_increased ? QStringLiteral("Increased Absorbed Power(Parts) [%1]")
                                 : QStringLiteral("Absorbed Power(Parts) [%1]")).arg(m_cavity),
                    QStringLiteral("%"));
    // One column per shell, rebuilt on each computation. SumShellsIntoParts reads it afterwards,
    // so it must be complete before that call.
    m_shellData = std::make_unique<CZoVecFunc>(QString(), shells, bands);
    const std::vector<double> f = MapShellFactorsFromParts(m_view);

    std::vector<std::vector<double>> coefficients;
    // Left empty while no absorption has been increased; the band loop then uses a coefficient of
    // 1 for each shell.
    if (m_view == kAbsorption && m_increased)
        for (int s = 0; s < n; ++s)
            coefficients.push_back(m_shells->RowAbsorptionCoefficients(s));

    for (int b = 0; b < bands; ++b) {
        m_shellData->DataIndex(b) = m_pResult->GetFreq(b);
        if (m_view == kTransmission) {
            std::vector<double> p(size_t(n), 0.0);
            double positive = 0.0, changed = 0.0;
            for (int s = 0; s < n; ++s) {
                // The cavity itself takes no part: only what its bounding shells pass.
                p[size_t(s)] = shells.GetAt(s) == m_cavity ? 0.0 : m_shells->RowPower(s, b);
                // Shells with zero or negative power stay out of both totals and later show
                // kSilentShell instead of a share.
                if (p[size_t(s)] > 0.0) {
                    positive += p[size_t(s)];
                    changed += f[size_t(s)] * p[size_t(s)];
                }
            }
            m_overall->DataValue(b) = Decibel(positive);
            // Dividing by 10^(0.1x) below undoes this conversion, and x at kNoLevel marks a band
            // without power. Powers 3 and 1 with factors 0.5 and 1 give a changed sum of 2.5 and
            // shares of 60 and 40 percent.
            const double x = Decibel(changed);
            m_changedTotal->DataValue(b) = x;
            for (int s = 0; s < n; ++s)
                m_shellData->DataValue(b, s) = p[size_t(s)] > 0.0 && x > kNoLevel
                                                   ? 100.0 * f[size_t(s)] * p[size_t(s)] / std::pow(10.0, 0.1 * x)
                                                   : kSilentShell;
        } else {
            double sum = 0.0, changed = 0.0;
            for (int s = 0; s < n; ++s) {
                const double absorbed = m_shells->RowAbsorbedPower(s, b);
                const double p = absorbed > 0.0 ? absorbed : 0.0;
                const double a = coefficients.empty() ? 1.0 : coefficients[size_t(s)][size_t(b)];
                // The raised coefficient is capped at 1, full absorption, and ratio is the gain
                // that is left. For a = 0.4, factor 2 gives g = 0.8 and ratio 2, while factor 4
                // would give 1.6, is capped to 1 and gives ratio 2.5. A coefficient of 0 yields
                // ratio 0, which takes the shell out of the changed sum.
                const double g = std::min(f[size_t(s)] * a, 1.0);
                const double ratio = a > 0.0 ? g / a : 0.0;
                sum += p;
                changed += ratio * p;
                m_shellData->DataValue(b, s) = ratio * p;
            }
            // The percentages need a second pass because the changed sum is known only after the
            // first. With no absorbed power in the band, the shells get 0.
            for (int s = 0; s < n; ++s) {
                double& v = m_shellData->DataValue(b, s);
                v = v != 0.0 && changed > 0.0 ? v / (changed * 0.01) : 0.0;
            }
            m_overall->DataValue(b) = Decibel(sum);
            m_changedTotal->DataValue(b) = Decibel(changed);
        }
    }
    SumShellsIntoParts();
    return true;
}

// Shell percentages can simply be added because within a band they share one denominator. A row
// that is itself a shell copies its column instead. A shell listed by several parts counts in each
// of them.
void CCavPcPartView::SumShellsIntoParts()
{
    const CZoSubsystemTable& shells = GetShellRowTable();
    const int bands = m_currentData->GetDataCount();
    for (int p = 0; p < m_rows.GetCount(); ++p) {
        const int own = shells.GetIndex(m_rows.GetAt(p));
        for (int b = 0; b < bands; ++b) {
            if (own >= 0) {
                m_currentData->DataValue(b, p) = m_shellData->DataValue(b, own);
                continue;
            }
            // Starting from kEmptyPart instead of 0 keeps a part without shells recognisable;
            // WriteCurrentData hands the same value to TableText.
            double sum = kEmptyPart;
            for (int s = 0; s < shells.GetCount(); ++s)
                if (PartContains(p, Plain(shells.GetAt(s))))
                    sum += m_shellData->DataValue(b, s);
            m_currentData->DataValue(b, p) = sum;
        }
    }
}

void CCavPcPartView::GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const
{
    viewed.clear();
    reference.clear();
    if (!m_pReference)
        return;
    // Index 1 is the viewed result and 0 the reference; without a reference both lists stay empty.
    viewed = m_shells->SplTotals(1);
    reference = m_shells->SplTotals(0);
}

CCavViewBase::Difference CCavPcPartView::MakeDifference() const
{
    Difference d;
    constexpr double kThreshold = 0.01;
    const int bands = m_pResult->GetFreqCount();
    if (!m_currentData)
        return d;
    // For transmission a reference takes precedence over changed factors. The absorption view
    // ignores the reference and compares just its own two totals.
    if (m_view == kTransmission && m_pReference) {
        const std::vector<double> viewed = m_shells->SplTotals(1), reference = m_shells->SplTotals(0);
        d.present = true;
        for (int b = 0; b < bands; ++b) {
            // Both lists have one entry per band of the viewed result, whatever the reference's
            // length, so the index stays in range.
            const double v = viewed[size_t(b)], r = reference[size_t(b)];
            d.values.push_back(v <= kNoLevel || r <= kNoLevel ? kNoLevel : CCavViewSeries::Thresholded(v - r, kThreshold));
        }
    } else if (m_view == kTransmission && m_changed) {
        d.present = true;
        for (int b = 0; b < bands; ++b)
            d.values.push_back(CCavViewSeries::Thresholded(m_changedTotal->DataValue(b) - m_overall->DataValue(b), kThreshold));
    } else if (m_view == kAbsorption && m_increased) {
        // The operands are swapped compared with transmission: more absorption means less sound,
        // so doubling the absorbed power gives about -3 dB.
        d.present = true;
        d.name = QStringLiteral("TDLF Diff.");
        for (int b = 0; b < bands; ++b)
            d.values.push_back(CCavViewSeries::Thresholded(m_overall->DataValue(b) - m_changedTotal->DataValue(b), kThreshold));
    }
    return d;
}

QStringList CCavPcPartView::GetHintLabels() const
{
    if (!IsBaseModelResult())
        return {};
    if (m_view == kTransmission)
        return {QStringLiteral("|"), QStringLiteral("Left click: change"), QStringLiteral("Right click: reset")};
    return {QStringLiteral("|"), QStringLiteral("Left click: increase absorption"), QStringLiteral("Right click: reset"),
            QStringLiteral("|"), QStringLiteral("Middle click: absorption chart")};
}

QString CCavPcPartView::WriteCurrentData() const
{
    QString text;
    const CZoVecFunc* data = m_currentData.get();
    if (!data)
        return text;
    // QString::arg fills %1 alone; the percent sign in "[%]" has no digit after it and stays as
    // text.
    text += (m_view == kTransmission ? QStringLiteral("Transmission Power [%1] [%]\n")
                                     : QStringLiteral("Absorbed Power [%1] [%]\n")).arg(m_cavity);
    return text + TableText(*data, AllColumns(*data), kEmptyPart);
}
