/*
 * Holds the state shared by the cavity viewers and turns each change of it into a recomputed view.
 * The setters for view, weighting, reference, factors and check states store their value and then
 * call UpdateView, which hands over to the derived class's ComputeViewData. Derived classes have
 * to fill the row table before PrepareRowState, since factors, check states and colours are sized
 * from it. The second half serves viewers based on an SPLs table, where index 1 means the viewed
 * result and any other index the reference. Throughout, kNoLevel (-307) marks a band without a
 * level and is kept out of the arithmetic on levels.
 */
#include "views/CCavViewBase.h"
#include "views/CCavViewSeries.h"
#include "views/CResultDisplayRule.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"
#include "model/CDBFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <algorithm>
#include <cmath>

namespace {
// Serves both as the last entry of the reference list and as the name SetReference recognises as
// "no reference", so the two must stay the same text.
const QString kNoReference = QStringLiteral("normalized by NONE");
}

// Any weighting other than 1 is stored as 0. No view is computed here, because the derived class's
// ComputeViewData cannot be reached while the base is being constructed.
CCavViewBase::CCavViewBase(CHSEAResultData* result, const QString& cavity, Announce announce, int weighting)
    : m_pResult(result), m_cavity(cavity), m_announce(std::move(announce)), m_weighting(weighting == 1 ? 1 : 0)
{
    // The callback is tested when the notice arrives, not now, because SetReferenceGoneNotice can
    // install it later. Capturing this is possible because the class cannot be copied.
    m_pReference.SetNotice([this] {
        if (m_referenceGone)
            m_referenceGone();
    });
}

CCavViewBase::~CCavViewBase() = default;

bool CCavViewBase::IsBaseModelResult() const
{
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    return base && m_pResult->GetParent() == base;
}

// The number is stored even when the computation fails, and that failure is not reported to the
// caller.
void CCavViewBase::SetView(int view)
{
    m_view = view;
    UpdateView();
}

void CCavViewBase::SetWeighting(int weighting)
{
    m_weighting = weighting == 1 ? 1 : 0;
    UpdateView();
}

bool CCavViewBase::UpdateView()
{
    return ComputeViewData();
}

// Without a model project 0 the list still holds the "normalized by NONE" entry.
QStringList CCavViewBase::GetReferenceNames() const
{
    QStringList names;
    if (IsBaseModelResult())
        return names;
    for (const CMElement* result : GetReferenceResults())
        names << result->GetName();
    names << kNoReference;
    return names;
}

std::vector<CMElement*> CCavViewBase::GetReferenceResults() const
{
    std::vector<CMElement*> found;
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    if (IsBaseModelResult() || !base)
        return found;
    CMElementList results;
    base->Find(ElementType::ResultData, results, true);
    for (int i = 0; i < results.GetSize(); ++i)
        found.push_back(results[i]);
    return found;
}

CHSEAResultData* CCavViewBase::GetReference() const
{
    return m_pReference.Get();
}

// The old reference is dropped first, so a name that is not found leaves none. The tables of the
// new one must be filled before UpdateView, since the view may read them.
void CCavViewBase::SetReference(const QString& name)
{
    m_pReference.Reset(nullptr);
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    if (base && !name.isEmpty() && name != kNoReference)
        m_pReference.Reset(DynamicDowncast<CHSEAResultData>(base->FindOne(name, ElementType::ResultData, true)));
    if (m_pReference)
        FillResultTables(0);
    UpdateView();
}

// An index outside the rows gives the neutral factor 1.0, so a caller can multiply by the result
// without checking the row.
double CCavViewBase::GetFactor(FactorKind kind, int row) const
{
    const auto& f = Factors(kind);
    return row >= 0 && size_t(row) < f.size() ? f[size_t(row)] : 1.0;
}

void CCavViewBase::SetFactor(FactorKind kind, int row, double value)
{
    auto& f = Factors(kind);
    if (kind == kNoFactors || row < 0 || size_t(row) >= f.size())
        return;
    // NaN and infinity are stored as 0 too, which keeps them out of the view's sums. The flag
    // below is set even when the stored value is 1.0; only ResetFactors clears it.
    f[size_t(row)] = value < 0.0 || !std::isfinite(value) ? 0.0 : value;
    (kind == kAbsorptionFactors ? m_increased : m_changed) = true;
    UpdateView();
}

void CCavViewBase::ResetFactors(FactorKind kind)
{
    if (kind == kNoFactors)
        return;
    auto& f = Factors(kind);
    std::fill(f.begin(), f.end(), 1.0);
    (kind == kAbsorptionFactors ? m_increased : m_changed) = false;
    UpdateView();
}

void CCavViewBase::GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const
{
    viewed.clear();
    reference.clear();
}

int CCavViewBase::GetCheckState(int row) const
{
    return row >= 0 && size_t(row) < m_checks.size() ? m_checks[size_t(row)] : kUnchecked;
}

void CCavViewBase::SetCheckState(int row, int state)
{
    if (row < 0 || size_t(row) >= m_checks.size())
        return;
    m_checks[size_t(row)] = state;
    UpdateView();
}

// Puts every factor at 1.0 and every row to checked, but leaves the changed and increased flags as
// they are. The colours get one entry more than the rows, padded with 0: for 4 rows and 4 given
// colours the fifth is 0.
void CCavViewBase::PrepareRowState(const std::vector<uint32_t>& colors)
{
    const size_t n = size_t(m_rows.GetCount());
    m_contribution.assign(n, 1.0);
    m_absorption.assign(n, 1.0);
    m_checks.assign(n, kChecked);
    m_colors = colors;
    m_colors.resize(n + 1, 0);
}

QStringList CCavViewBase::RowNames() const
{
    QStringList rows;
    for (int i = 0; i < m_rows.GetCount(); ++i)
        rows << m_rows.GetAt(i);
    return rows;
}

// Replaces all three functions, so pointers obtained earlier from their getters become invalid.
// Only the frequencies and the changed total are set here; the values of the current data and the
// overall are left for the view to fill.
void CCavViewBase::NewViewData(const QString& title, const QString& axisTitle)
{
    const int bands = m_pResult->GetFreqCount();
    m_title = title;
    m_axisTitle = axisTitle;
    m_currentData = std::make_unique<CZoVecFunc>(QString(), m_rows, bands);
    // The overall and changed-total labels name these functions (their legends in the charts).
    m_overall = std::make_unique<CZoFunc>(RevoContext().LoadString(RevoStr::TotalColumn), bands);
    m_changedTotal = std::make_unique<CZoFunc>(QStringLiteral("Changed Total"), bands);
    for (int b = 0; b < bands; ++b) {
        const double f = m_pResult->GetFreq(b);
        m_currentData->DataIndex(b) = f;
        m_overall->DataIndex(b) = f;
        m_changedTotal->DataIndex(b) = f;
        // A view that computes no changed total thus shows "no level" in each band.
        m_changedTotal->DataValue(b) = kNoLevel;
    }
}

double CCavViewBase::AWeight(int band) const
{
    return m_weighting == 1 ? GetAWeightingDecibel(m_pResult->GetFreq(band), 0.0) : 0.0;
}

// Relies on new children being appended: with 5 children before and 7 now, those at 5 and 6 are
// announced. Tables added to the reference result are not announced.
void CCavViewBase::AnnounceSince(CHSEAResultData* result, int before) const
{
    if (!m_announce || result != m_pResult)
        return;
    for (int i = before; i < result->GetChildCount(); ++i)
        m_announce(result->GetChild(i));
}

// A power sum of 100 gives 20 dB; zero, negative or non-finite sums give kNoLevel instead of an
// invalid logarithm.
double CCavViewBase::Decibel(double sum)
{
    return sum > 0.0 && std::isfinite(sum) ? 10.0 * std::log10(sum) : kNoLevel;
}

QString CCavViewBase::Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Six significant digits at most, so 1234567 becomes 1.23457e+06.
QString CCavViewBase::G(double value)
{
    return QString::asprintf("%g", value);
}

QString CCavViewBase::TableText(const CZoVecFunc& data, const std::vector<int>& columns, double shownAsZero)
{
    QString text = QStringLiteral("Freq.[Hz]");
    for (int r : columns)
        text += QLatin1Char('\t') + data.GetSubsystem(r);
    text += QLatin1Char('\n');
    for (int b = 0; b < data.GetDataCount(); ++b) {
        text += G(data.DataIndex(b));
        for (int r : columns) {
            const double v = data.DataValue(b, r);
            // The comparison is exact, so only the marker value itself is written as 0, not values
            // close to it.
            text += v == shownAsZero ? QStringLiteral("\t0") : QLatin1Char('\t') + G(v);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

std::vector<int> CCavViewBase::AllColumns(const CZoVecFunc& data)
{
    // A negative count is clamped first, as it would otherwise turn into a huge vector size.
    std::vector<int> columns(size_t(std::max(data.GetSubsystemCount(), 0)));
    for (size_t r = 0; r < columns.size(); ++r)
        columns[r] = int(r);
    return columns;
}

// --- viewers over an SPLs table --------------------------------------------------------------------

CMultiDBFunc* CCavSplViewBase::SplTable(int index) const
{
    const CHSEAResultData* result = index == 1 ? m_pResult : m_pReference.Get();
    return !result || m_splName[index].isEmpty()
               ? nullptr
               : DynamicDowncast<CMultiDBFunc>(result->FindOneChild(m_splName[index]));
}

// Copies the values, so the caller keeps nothing that a re-solve could delete. The vector is empty
// when the result, the name or the spectrum is missing.
std::vector<double> CCavSplViewBase::CavitySpl(int index) const
{
    const CHSEAResultData* result = index == 1 ? m_pResult : m_pReference.Get();
    const auto* f = !result || m_spectrumName[index].isEmpty()
                        ? nullptr
                        : DynamicDowncast<CZoFunc>(result->FindOneChild(m_spectrumName[index]));
    std::vector<double> out;
    if (f)
        for (int b = 0; b < f->GetDataCount(); ++b)
            out.push_back(f->DataValue(b));
    return out;
}

void CCavSplViewBase::GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const
{
    viewed.clear();
    reference.clear();
    if (!m_pReference)
        return;
    viewed = CavitySpl(1);
    reference = CavitySpl(0);
}

QString CCavSplViewBase::SplText() const
{
    QString text;
    const CMultiDBFunc* spl = SplTable();
    if (!spl)
        return text;
    text += QStringLiteral("SPLs [%1] [%2]\n").arg(m_cavity, WeightedDb(m_weighting));
    text += QStringLiteral("Freq.[Hz]");
    for (int j = 0; j < spl->GetSubsystemCount(); ++j)
        text += QLatin1Char('\t') + spl->GetSubsystem(j);
    text += QLatin1Char('\n');
    for (int b = 0; b < spl->GetDataCount(); ++b) {
        text += G(spl->DataIndex(b));
        for (int j = 0; j < spl->GetSubsystemCount(); ++j) {
            const double level = spl->DataValue(b, j);
            // Bands at kNoLevel are not weighted, so the marker stays recognisable as -307 in the
            // text.
            text += QLatin1Char('\t') + G(m_weighting == 1 && level > kNoLevel ? level + AWeight(b) : level);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Gives one value per band of the viewed result, even when a spectrum is shorter or missing; such
// bands count as kNoLevel.
CCavViewBase::Difference CCavSplViewBase::ReferenceDifference(double threshold, uint32_t color) const
{
    Difference d;
    const int bands = m_pResult->GetFreqCount();
    const std::vector<double> viewed = CavitySpl(1), reference = CavitySpl(0);
    d.present = true;
    d.color = color;
    for (int b = 0; b < bands; ++b) {
        const double v = size_t(b) < viewed.size() ? viewed[size_t(b)] : kNoLevel;
        const double r = size_t(b) < reference.size() ? reference[size_t(b)] : kNoLevel;
        // With 82 viewed and 79 in the reference, 3 goes to the threshold. If either side has no
        // level the result is kNoLevel, since subtracting -307 would show a false difference of
        // several hundred dB.
        d.values.push_back(v <= kNoLevel || r <= kNoLevel ? kNoLevel : CCavViewSeries::Thresholded(v - r, threshold));
    }
    return d;
}

QString CCavSplViewBase::WeightedDb(int weighting)
{
    return CResultDisplayRule::AxisLabel(ElementType::CavitySpl, weighting == 1);
}
