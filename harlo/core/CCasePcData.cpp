/*
 * Holds a case's values by frequency point and subsystem position, and compares their plain total
 * with one weighted by an ICaseWeightTable. The constructor sizes the value function from the
 * table and the bands; SetValues then fills it, and the totals and GetChangeDb read from it. The
 * base class converts levels in dB to linear values on the way in, while the two derived classes
 * store what they are given. CCaseApData also keeps absorption coefficients, which limit how far a
 * weight can raise a value. Serialize saves and restores all of this behind schema bytes.
 */
#include "core/CCasePcData.h"

#include "core/HarloSchemaByte.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CCasePcData, CMElement)
IMPLEMENT_SERIAL(CCaseTpData, CCasePcData)
IMPLEMENT_SERIAL(CCaseApData, CCasePcData)

namespace {
// Levels at or below this are stored as 0.0 by CCasePcData::SetValues, so they add nothing to a
// total.
constexpr double kNoDataDb = -307.0;
}

// --- CCasePcData ------------------------------------------------------------------------------

CCasePcData::CCasePcData() : CMElement(QString(), nullptr, -1) {}

CCasePcData::CCasePcData(int kind, const CZoSubsystemTable& table, const COctaveManager& bands,
                         const QString& name, int typeId, CMElement* parent)
    : CMElement(name, parent, typeId), m_nKind(kind)
{
    // The names are copied one by one because the stripping changes its argument and the caller's
    // table is const.
    for (int i = 0; i < table.GetCount(); ++i) {
        QString sub = table.GetAt(i);
        CGfxUtil::RemoveWaveSign(sub); // strips in place
        m_table.Add(sub);
    }
    // Must follow the loop: the function takes its positions from the finished m_table.
    m_pValues.reset(MakeFunc(m_table, bands));
}

CCasePcData::~CCasePcData() = default;

// Returns a new object that the caller owns; the data index of each point is set to its band
// frequency.
CZoVecFunc* CCasePcData::MakeFunc(const CZoSubsystemTable& table, const COctaveManager& bands)
{
    auto* func = new CZoVecFunc(QString(), table, bands.GetFreqCount(), nullptr, -1);
    for (int j = 0; j < bands.GetFreqCount(); ++j)
        func->DataIndex(j) = bands.GetFreq(j);
    return func;
}

// For the two Pc kinds the last position is left out of the count, so five stored positions give
// 4. The std::max keeps an empty table at 0 instead of -1. Totals and SetValues run over this
// count.
int CCasePcData::GetSubsystemCount() const
{
    if (!m_pValues)
        return 0;
    const int n = m_pValues->GetSubsystemCount();
    if (m_nKind == kOutputPc || m_nKind == kInputPc)
        return std::max(n - 1, 0);
    return n;
}

// Tests against the full stored count, so GetValue and SetValue also reach the last position that
// GetSubsystemCount leaves out for the Pc kinds.
bool CCasePcData::InRange(int point, int position) const
{
    return m_pValues && point >= 0 && point < m_pValues->GetDataCount() && position >= 0
        && position < m_pValues->GetSubsystemCount();
}

// The arguments do not go to the fields in number order: the first goes to text 3, the second to
// text 1 and the third to text 2.
void CCasePcData::SetTexts(const QString& a, const QString& b, const QString& c)
{
    m_strText3 = a;
    m_strText1 = b;
    m_strText2 = c;
}

void CCasePcData::SetValues(const CZoVecFunc& source)
{
    if (!m_pValues)
        return;
    // Only the part both functions have is copied; cells outside it keep their old values.
    const int points = std::min(m_pValues->GetDataCount(), source.GetDataCount());
    const int positions = std::min(GetSubsystemCount(), source.GetSubsystemCount());
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < positions; ++i) {
            const double v = source.DataValue(j, i);
            // 20 dB becomes 100 and 0 dB becomes 1, which lets GetTotal add the values directly.
            m_pValues->DataValue(j, i) = v > kNoDataDb ? std::pow(10.0, v / 10.0) : 0.0;
        }
    }
}

// The value function gets the table as well, to keep its names in step with m_table.
void CCasePcData::SetSubsystemTable(const CZoSubsystemTable& table)
{
    m_table = table;
    if (m_pValues)
        m_pValues->SetSubsystemTable(m_table);
}

double CCasePcData::GetValue(int point, int position) const
{
    return InRange(point, position) ? m_pValues->DataValue(point, position) : 0.0;
}

void CCasePcData::SetValue(int point, int position, double value)
{
    if (InRange(point, position))
        m_pValues->DataValue(point, position) = value;
}

double CCasePcData::GetScaledValue(int point, int position, double factor) const
{
    return factor * GetValue(point, position);
}

double CCasePcData::GetTotal(int point) const
{
    double total = 0.0;
    // Negative values count as zero: 3, -1 and 2 give 5.
    for (int i = 0; i < GetSubsystemCount(); ++i)
        total += std::max(GetValue(point, i), 0.0);
    return total;
}

double CCasePcData::GetWeightedTotal(int point, const ICaseWeightTable& weights) const
{
    double total = 0.0;
    // Here the product is clamped, not the value. Note the argument order: weights take the
    // position first, values the point.
    for (int i = 0; i < GetSubsystemCount(); ++i)
        total += std::max(weights.GetWeight(i, point) * GetValue(point, i), 0.0);
    return total;
}

double CCasePcData::GetChangeDb(int point, const ICaseWeightTable& weights) const
{
    const double t = GetTotal(point);
    const double w = GetWeightedTotal(point, weights);
    // A total of 10 weighted down to 5 gives about -3 dB. If either total is not positive the
    // change is 0, which avoids a division by zero and the logarithm of zero.
    return t > 0.0 && w > 0.0 ? 10.0 * std::log10(w / t) : 0.0;
}

void CCasePcData::Serialize(CArchive& ar)
{
    // Writing and reading must keep the same order, including text 2 before text 1. A new field
    // needs a higher schema and a test for it on reading.
    if (ar.IsStoring()) {
        ar << kSchema;
        CMElement::Serialize(ar);
        ar << int32_t(m_nKind) << m_strText2 << m_strText1 << m_strText3;
        ar.WriteObject(m_pValues.get());
        m_table.Serialize(ar);
        return;
    }
    const uint8_t schema = ReadHarloSchemaByte(ar, kSchema, "CCasePcData");
    CMElement::Serialize(ar);
    // Everything is read into locals and assigned at the end, so an exception midway leaves these
    // members as they were; the CMElement part has already been read by then.
    int32_t kind = -1;
    QString t1, t2, t3;
    ar >> kind >> t2 >> t1 >> t3;
    std::unique_ptr<CZoVecFunc> values(ar.ReadObjectAs<CZoVecFunc>(CClassAllowList{RUNTIME_CLASS(CZoVecFunc)}));
    CZoSubsystemTable table;
    // Archives before schema 2 have no table of their own: m_table ends up empty and the function
    // keeps the names it was read with.
    if (schema >= 2)
        table.Serialize(ar);
    m_nKind = kind;
    m_strText1 = t1;
    m_strText2 = t2;
    m_strText3 = t3;
    m_pValues = std::move(values);
    m_table = table;
    if (schema >= 2 && m_pValues)
        m_pValues->SetSubsystemTable(m_table);
}

// --- CCaseTpData ------------------------------------------------------------------------------

CCaseTpData::CCaseTpData(const CZoSubsystemTable& table, const COctaveManager& bands, const QString& name,
                         int typeId, CMElement* parent)
    : CCasePcData(kPowerCase, table, bands, name, typeId, parent)
{
}

// Unlike the base version this copies the numbers unconverted: 20 stays 20.
void CCaseTpData::SetValues(const CZoVecFunc& source)
{
    if (!m_pValues)
        return;
    const int points = std::min(m_pValues->GetDataCount(), source.GetDataCount());
    const int positions = std::min(GetSubsystemCount(), source.GetSubsystemCount());
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < positions; ++i)
            m_pValues->DataValue(j, i) = source.DataValue(j, i);
    }
}

// --- CCaseApData ------------------------------------------------------------------------------

CCaseApData::CCaseApData(const CZoSubsystemTable& table, const COctaveManager& bands, const QString& name,
                         int typeId, CMElement* parent)
    : CCasePcData(kPowerCase, table, bands, name, typeId, parent)
{
    // Built on the same stripped table and frequencies as the values, so a point and position mean
    // the same cell in both.
    m_pAbsorption.reset(new CZoVecFunc(QString(), m_table, bands.GetFreqCount(), nullptr, -1));
    for (int j = 0; j < m_pValues->GetDataCount(); ++j)
        m_pAbsorption->DataIndex(j) = m_pValues->DataIndex(j);
}

CCaseApData::~CCaseApData() = default;

void CCaseApData::SetValues(const CZoVecFunc& source)
{
    if (!m_pValues)
        return;
    const int points = std::min(m_pValues->GetDataCount(), source.GetDataCount());
    const int positions = std::min(GetSubsystemCount(), source.GetSubsystemCount());
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < positions; ++i)
            m_pValues->DataValue(j, i) = source.DataValue(j, i);
    }
}

void CCaseApData::SetAbsorptionCoefficients(const CZoVecFunc& source)
{
    if (!m_pAbsorption)
        return;
    const int points = std::min(m_pAbsorption->GetDataCount(), source.GetDataCount());
    // The absorption function is bounded separately because it is read from the archive as its own
    // object and may differ in size from the values.
    const int positions =
        std::min({GetSubsystemCount(), source.GetSubsystemCount(), m_pAbsorption->GetSubsystemCount()});
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < positions; ++i)
            m_pAbsorption->DataValue(j, i) = source.DataValue(j, i);
    }
}

double CCaseApData::GetAbsorption(int point, int position) const
{
    if (!m_pAbsorption || point < 0 || point >= m_pAbsorption->GetDataCount() || position < 0
        || position >= m_pAbsorption->GetSubsystemCount())
        return 0.0;
    return m_pAbsorption->DataValue(point, position);
}

// The scaled absorption is capped at 1. With absorption 0.5 and value 4, a factor of 1.5 gives
// 0.75 / 0.5 * 4 = 6, but a factor of 3 is cut to 1 / 0.5 * 4 = 8. Without absorption the result
// is 0, which also avoids dividing by zero.
double CCaseApData::GetScaledValue(int point, int position, double factor) const
{
    const double a = GetAbsorption(point, position);
    if (a <= 0.0)
        return 0.0;
    return GetValue(point, position) * std::min(a * factor, 1.0) / a;
}

// The weight acts as the factor on the absorption, so the cap applies to each position before the
// sum.
double CCaseApData::GetWeightedTotal(int point, const ICaseWeightTable& weights) const
{
    double total = 0.0;
    for (int i = 0; i < GetSubsystemCount(); ++i)
        total += std::max(GetScaledValue(point, i, weights.GetWeight(i, point)), 0.0);
    return total;
}

double CCaseApData::GetChangeDb(int point, const ICaseWeightTable& weights) const
{
    const double t = GetTotal(point);
    const double w = GetWeightedTotal(point, weights);
    // The ratio is the other way up from the base class: a weighted total of 8 against a plain 4
    // gives about -3 dB, so a rise in the total counts as a reduction.
    return t > 0.0 && w > 0.0 ? 10.0 * std::log10(t / w) : 0.0;
}

void CCaseApData::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, followed by this class's own schema byte and
    // the absorption.
    CCasePcData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kApSchema;
        ar.WriteObject(m_pAbsorption.get());
        return;
    }
    ReadHarloSchemaByte(ar, kApSchema, "CCaseApData");
    m_pAbsorption.reset(ar.ReadObjectAs<CZoVecFunc>(CClassAllowList{RUNTIME_CLASS(CZoVecFunc)}));
}
