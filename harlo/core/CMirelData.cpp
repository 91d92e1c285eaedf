/*
 * Holds one band function with its figures, and reads and writes them as a node of a tree. Band
 * access is checked against the function's own point count, so an element without a function acts
 * as one with zero bands. The element ID alone decides which quantity the values are. Loading
 * gathers the element's own data in locals and moves it into the members only after the base class
 * has read its part.
 */
#include "core/CMirelData.h"

#include "core/CFlatSampleData.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"

#include "element/CZoFunc.h"

IMPLEMENT_SERIAL(CMirelData, CMElement)

namespace {

constexpr double kNoData = -307.0;

} // namespace

CMirelData::CMirelData() : CMElement(QStringLiteral("MirelData"), nullptr, -1) {}

CMirelData::CMirelData(const QString& name, int type, CMElement* parent) : CMElement(name, parent, type) {}

CMirelData::~CMirelData() = default;

// A negative count becomes 0 bands. The thickness table, the text and the flat sample are left as
// they were.
void CMirelData::Init(int bands, double value)
{
    m_func = std::make_unique<CZoFunc>(QString(), std::max(bands, 0), nullptr, -1);
    m_func->SetAllValues(value);
    m_ratio = m_area = m_mass = m_holeRatio = m_holeArea = 0.0;
}

void CMirelData::SetFlatSample(std::unique_ptr<CFlatSampleData> flat)
{
    m_flatSample = std::move(flat);
}

// Leaves this element without a flat sample; the caller now owns it and can hand it to another
// element through SetFlatSample.
std::unique_ptr<CFlatSampleData> CMirelData::TakeFlatSample()
{
    return std::move(m_flatSample);
}

// The previous function is deleted here, so a pointer obtained earlier from GetFunc must not be
// used afterwards.
void CMirelData::SetFunc(CZoFunc* func)
{
    m_func.reset(func);
}

int CMirelData::GetBandCount() const
{
    return m_func ? m_func->GetDataCount() : 0;
}

double CMirelData::GetValue(int i) const
{
    return m_func && i >= 0 && i < m_func->GetDataCount() ? m_func->DataValue(i) : kNoData;
}

// A band outside the function is ignored without notice; writing never adds bands.
void CMirelData::SetValue(int i, double value)
{
    if (m_func && i >= 0 && i < m_func->GetDataCount())
        m_func->DataValue(i) = value;
}

double CMirelData::GetFreq(int i) const
{
    // The fallback is 0, not the -307 that GetValue returns.
    return m_func && i >= 0 && i < m_func->GetDataCount() ? m_func->DataIndex(i) : 0.0;
}

bool CMirelData::IsInsertionLossType(int type)
{
    switch (type) {
    case 6: case 10: case 14: case 16: case 18:
        return true;
    default:
        return false;
    }
}

// TL is the fallback for each type in neither list: 10 gives IL, 11 gives Alpha, and the default
// ID -1 gives TL.
QString CMirelData::QuantityOfType(int type)
{
    if (IsAbsorptionType(type))
        return QStringLiteral("Alpha");
    return IsInsertionLossType(type) ? QStringLiteral("IL") : QStringLiteral("TL");
}

QString CMirelData::GetDisplayName() const
{
    // Both arguments are filled in one pass, so a "%2" inside the name stays as text.
    return QStringLiteral("%1 (%2)").arg(GetName(), QuantityOfType(GetID()));
}

bool CMirelData::IsAbsorptionType(int type)
{
    switch (type) {
    case 11: case 12: case 15: case 17: case 19: case 20: case 21:
        return true;
    default:
        return false;
    }
}

CClassAllowList CMirelData::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CMirelData)};
}

void CMirelData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema;
        ar.WriteObject(m_func.get());
        ar << m_mass << m_area << m_ratio << m_holeArea << m_holeRatio << m_text;
        ar.WriteCount(m_thickness.size());
        for (const TAG_TDISTVALUE& t : m_thickness)
            ar << t.thickness << t.area;
        // The flag tells the reader whether a flat sample object follows.
        ar << int32_t(m_flatSample ? 1 : 0);
        if (m_flatSample)
            ar.WriteObject(m_flatSample.get());
        CMElement::Serialize(ar);
        return;
    }

    const uint8_t schema = ReadHarloSchemaByte(ar, kSchema, "CMirelData");
    // Read aside: a damaged element keeps what it held.
    std::unique_ptr<CZoFunc> func;
    double mass = 0, area = 0, ratio = 0, holeArea = 0, holeRatio = 0;
    QString text;
    std::vector<TAG_TDISTVALUE> thickness;
    std::unique_ptr<CFlatSampleData> flatSample;
    // Schema 1 holds none of these fields, so such an element ends with no function, zero figures
    // and an empty table. Reads must keep the order of the writes above.
    if (schema >= 2) {
        func.reset(ar.ReadObjectAs<CZoFunc>(CClassAllowList{RUNTIME_CLASS(CZoFunc)}));
        ar >> mass >> area >> ratio >> holeArea >> holeRatio;
        if (schema >= 3)
            ar >> text;
        const uint64_t count = ar.ReadCount(16);
        thickness.resize(size_t(count));
        for (TAG_TDISTVALUE& t : thickness)
            ar >> t.thickness >> t.area;
        int32_t flat = 0;
        ar >> flat;
        if (flat != 0)
            flatSample.reset(ar.ReadObjectAs<CFlatSampleData>(CClassAllowList{RUNTIME_CLASS(CFlatSampleData)}));
    }
    CMElement::Serialize(ar);
    // Nothing is read from here on. If an earlier read throws, the locals free what they hold and
    // these members stay untouched.
    m_func = std::move(func);
    m_mass = mass;
    m_area = area;
    m_ratio = ratio;
    m_holeArea = holeArea;
    m_holeRatio = holeRatio;
    m_text = text;
    m_thickness = std::move(thickness);
    m_flatSample = std::move(flatSample);
}

// The tag is stripped from a copy, so the child keeps its name. Children that differ only in their
// tag match the same `name`, and the first in child order wins.
CMElement* FindChildByUntaggedName(const CMElement* element, const QString& name)
{
    if (!element)
        return nullptr;
    for (CMElement* child : element->GetChildren()) {
        QString untagged = child->GetName();
        StripBracketTag(untagged);
        if (untagged == name)
            return child;
    }
    return nullptr;
}
