/*
 * Turns one result's contribution tables into a list of names and values for a single band, ready
 * to be drawn or copied as text. A constructor has the result make its table, keeps only the
 * table's name, selects band 0 if there are bands, and fills the list. After that SetBand, SetMode
 * and SetView each change one piece of state and call Compute, which rebuilds m_names and m_values
 * with matching indices. Titles, units and the clipboard text are built from the same band and
 * mode.
 */
#include "views/CBandContView.h"

#include "element/CZoFuncElement.h"
#include "gfx/CGfxUtil.h"
#include "model/CCavPowerCont.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAResultData.h"
#include "model/CInputContribution.h"
#include "model/CZoTableData.h"

#include <cmath>

CBandContView::CBandContView(CHSEAResultData* result, const QString& target) : m_pResult(result), m_target(target) {}

CBandContView::~CBandContView() = default;

// Looks the table up by name on each call, so no pointer to a child of the result is kept between
// calls. Null when no table was made or the child is of another type; the band count is then 0.
const CZoFuncElement* CBandContView::Table() const
{
    return m_tableName.isEmpty() ? nullptr : dynamic_cast<const CZoFuncElement*>(m_pResult->FindOneChild(m_tableName));
}

int CBandContView::GetFreqCount() const
{
    const CZoFuncElement* t = Table();
    return t ? t->GetDataCount() : 0;
}

double CBandContView::GetFreq(int band) const
{
    const CZoFuncElement* t = Table();
    return t && band >= 0 && band < t->GetDataCount() ? t->DataIndex(band) : 0.0;
}

// A CZoTableData supplies its own band text; another function type prints its frequency, so 1000
// becomes "1000Hz".
QString CBandContView::GetBandLabel(int band) const
{
    const auto* table = dynamic_cast<const CZoTableData*>(Table());
    return (table ? table->GetFreqIndicator(band) : QString::asprintf("%g", GetFreq(band))) + QStringLiteral("Hz");
}

// A mode out of range falls back to percent, so 3 gives kPercent. This keeps m_mode a valid index
// into the three-entry unit arrays.
void CBandContView::SetMode(int mode)
{
    m_mode = mode >= kPercent && mode <= kDecibel ? mode : kPercent;
    Compute();
}

bool CBandContView::SetBand(int band)
{
    // Without a table the count is 0, so every band is refused.
    if (band < 0 || band >= GetFreqCount())
        return false;
    m_band = band;
    Compute();
    return true;
}

double CBandContView::Decibel(double x)
{
    // Zero, negative, NaN and infinite input all give kNoLevel, so no infinity reaches the chart
    // or the text. For example, 0.001 gives -30.
    return x > 0.0 && std::isfinite(x) ? 10.0 * std::log10(x) : kNoLevel;
}

QString CBandContView::WriteCurrentData() const
{
    static const char* const kUnits[] = {"[%]", "[W]", "[dB]"};
    QString text = GetTitle() + QLatin1Char('\t') + QString::fromLatin1(kUnits[m_mode]);
    // %g writes six significant digits: 12.3456789 is copied as 12.3457.
    for (size_t i = 0; i < m_values.size(); ++i)
        text += QLatin1Char('\n') + m_names[int(i)] + QLatin1Char('\t') + QString::asprintf("%g", m_values[i]);
    return text;
}

// --- input contribution ---------------------------------------------------------------------------------

CIcView::CIcView(CHSEAResultData* result, const QString& target, const Announce& announce)
    : CBandContView(result, target)
{
    // Counted before the table is made, because the loop below announces the children from this
    // index on. If 5 children become 6, child 5 is announced; if none is added, nothing is.
    const int before = result->GetChildCount();
    if (CInputContribution* table = result->MakeInputContribution(target, 1, 0))
        m_tableName = table->GetName();
    if (announce)
        for (int i = before; i < result->GetChildCount(); ++i)
            announce(result->GetChild(i));
    if (GetFreqCount() > 0)
        m_band = 0;
    // A virtual call in a constructor runs this class's own version, which is why each derived
    // constructor calls Compute and the base constructor does not.
    Compute();
}

CInputContribution* CIcView::Contribution() const
{
    return m_tableName.isEmpty() ? nullptr : DynamicDowncast<CInputContribution>(m_pResult->FindOneChild(m_tableName));
}

QString CIcView::GetTitle() const
{
    return QStringLiteral("Input Contribution [%1] at %2").arg(m_target, GetBandLabel(m_band));
}

namespace {
// "x10^0" says nothing: the power of ten is shown only when the values are scaled.
QString ScaledAxisTitle(const char* quantityAndUnit, int exponent)
{
    const QString title = QString::fromLatin1(quantityAndUnit);
    return exponent == 0 ? title : title + QStringLiteral(" x10^%1").arg(exponent);
}
} // namespace

QString CIcView::GetAxisTitle(int exponent) const
{
    static const char* const kUnits[] = {"Energy(%)", "Energy(J)", "Energy(dB)"};
    return ScaledAxisTitle(kUnits[m_mode], exponent);
}

void CIcView::Compute()
{
    // Cleared before the checks, so a missing table or band -1 leaves an empty list, not the
    // previous band's.
    m_names.clear();
    m_values.clear();
    const CInputContribution* table = Contribution();
    if (!table || m_band < 0)
        return;
    for (int i = 0; i < table->GetSourceCount(); ++i) {
        // The order comes from the table's ranking; the mode changes only the number shown. A
        // negative index ends the list.
        const int s = table->GetRankedIndex(m_band, i);
        if (s < 0)
            break;
        const double energy = table->GetValue(m_band, s, CInputContribution::kEnergy);
        double value = table->GetValue(m_band, s, CInputContribution::kRate);
        if (m_mode == kLinear)
            value = energy;
        else if (m_mode == kDecibel)
            value = Decibel(energy);
        m_names << table->GetSourceLabel(s);
        m_values.push_back(value);
    }
}

// --- power contribution ---------------------------------------------------------------------------------

CPcView::CPcView(CHSEAResultData* result, const QString& target, const Announce& announce)
    : CBandContView(result, target)
{
    const int before = result->GetChildCount();
    if (CHSEAPowerContribution* table = result->MakePowerContribution(target, 1))
        m_tableName = table->GetName();
    if (announce)
        for (int i = before; i < result->GetChildCount(); ++i)
            announce(result->GetChild(i));
    // Null for a target that is not a cavity. The unique_ptr owns this object, and it is made
    // after the announcements, so it is not among them.
    if (CGfxUtil::GetWaveType(target) == CGfxUtil::kWaveCavity)
        m_cavPowerCont.reset(result->MakeCavityPowerContribution(target, 0));
    if (GetFreqCount() > 0)
        m_band = 0;
    Compute();
}

// Defined here because the unique_ptr needs the complete CCavPowerCont to delete it, and the
// header only forward-declares that type.
CPcView::~CPcView() = default;

CHSEAPowerContribution* CPcView::Contribution() const
{
    return m_tableName.isEmpty() ? nullptr
                                 : DynamicDowncast<CHSEAPowerContribution>(m_pResult->FindOneChild(m_tableName));
}

void CPcView::SetView(int view)
{
    // The view is stored even without the cavity table; GetTitle then returns an empty string.
    m_view = view >= kContribution && view <= kTrimAbsorption ? view : kContribution;
    Compute();
}

QString CPcView::GetTitle() const
{
    if (m_view != kContribution && !m_cavPowerCont)
        return QString();
    return (m_view == kTrimAbsorption ? QStringLiteral("Absorbed Power [%1] at %2")
                                      : QStringLiteral("Power Contribution [%1] at %2"))
        .arg(m_target, GetBandLabel(m_band));
}

QString CPcView::GetAxisTitle(int exponent) const
{
    static const char* const kUnits[] = {"Power(%)", "Power(W)", "Power(dB)"};
    return ScaledAxisTitle(kUnits[m_mode], exponent);
}

void CPcView::Compute()
{
    if (m_view != kContribution && !m_cavPowerCont)
        return; // the cavity views need the cavity table: the list stays as it was
    m_names.clear();
    m_values.clear();
    if (m_band < 0)
        return;
    if (m_view == kContribution) {
        const CHSEAPowerContribution* table = Contribution();
        if (!table)
            return;
        for (int i = 0; i < table->GetInflowCount(m_band); ++i) {
            const int s = table->GetRankedIndex(m_band, i);
            if (s < 0)
                break;
            const double power = table->GetValue(m_band, s, CHSEAPowerContribution::kPower);
            double value = table->GetValue(m_band, s, CHSEAPowerContribution::kRate);
            if (m_mode == kLinear)
                value = power;
            else if (m_mode == kDecibel)
                value = Decibel(power);
            // An index equal to the column count is no column but the target itself: with 6
            // columns, 0 to 5 take the table's labels and 6 takes the target's name.
            m_names << (s == table->GetColumnCount() ? m_target : table->GetSubsystemLabel(s));
            m_values.push_back(value);
        }
        return;
    }
    const CCavPowerCont& cpc = *m_cavPowerCont;
    // The cavity table has its own band count, so a band that SetBand accepted must be checked
    // again here. The list stays empty if it is out of range.
    if (m_band >= cpc.GetDataCount())
        return;
    // Each view pairs its own column with its own denominator. In percent, a row of 0.002 with a
    // total of 0.008 shows 25.
    const double total = m_view == kEachPart ? cpc.GetPositiveSum(m_band) : cpc.GetTotal(m_band);
    const int kind = m_view == kEachPart ? CCavPowerCont::kTransmission : CCavPowerCont::kDissipation;
    for (int i = 0; i < cpc.GetRowCount(); ++i) {
        const double d = cpc.GetValue(m_band, i, kind);
        if (d <= 0.0)
            continue;
        double value = total > 0.0 ? d * 100.0 / total : 0.0;
        if (m_mode == kLinear)
            value = d;
        else if (m_mode == kDecibel)
            value = Decibel(d);
        m_names << cpc.GetRowTable().GetAt(i);
        m_values.push_back(value);
    }
    // Largest first; equal values keep their order.
    for (size_t i = 0; i + 1 < m_values.size(); ++i)
        for (size_t j = i + 1; j < m_values.size(); ++j)
            if (m_values[j] > m_values[i]) {
                // Names and values are swapped together, since an index must mean the same row in
                // both lists.
                std::swap(m_values[i], m_values[j]);
                m_names.swapItemsAt(int(i), int(j));
            }
}
