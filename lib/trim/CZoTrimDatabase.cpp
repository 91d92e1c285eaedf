/*
 * Holds the trim map sets as child elements and, beside them, the calculation options, band table,
 * sheet-metal parts and parts list. Sets are reached by position or through a name index that
 * AddTrimSet keeps informed as it appends. Copying, comparing and serializing each go through the
 * same state by hand, so a new option has to be added to all of them. The stream has no field
 * tags: what Serialize writes and what it reads must stay in the same order.
 */
#include "trim/CZoTrimDatabase.h"

#include "element/ElementTypes.h"
#include "trim/TrimFuncUtil.h"

#include <cmath>

IMPLEMENT_SERIAL(CZoTrimDatabase, CMElement)

double CZoTrimDatabase::ETA_P = 0.01;
const std::vector<double> CZoTrimDatabase::sm_dAFRLimit_T = {0.005, 0.010, 0.020, 0.030};

namespace {
// 2: the gap loss factor after the calculation factor (files of schema 1 were computed with
// the default).
constexpr uint16_t kDatabaseSchema = 2;
}

CZoTrimDatabase::CZoTrimDatabase(const QString& name, CMElement* parent)
    : CMElement(name, parent, ElementType::TrimDatabase)
{
}

CZoTrimDatabase::~CZoTrimDatabase() = default;

// The name index is not copied, as it refers to this object's own children. The sets go in through
// AddChild and so skip the duplicate-name check of AddTrimSet; the source's names and order are
// taken as they are.
CZoTrimDatabase& CZoTrimDatabase::operator=(const CZoTrimDatabase& o)
{
    if (this == &o)
        return *this;
    // Copy first: `o` could be a descendant of this element.
    std::vector<CMElement*> copies;
    for (CMElement* child : o.GetChildren())
        copies.push_back(child->Duplicate(nullptr));
    RemoveAll();
    for (CMElement* c : copies)
        AddChild(c);
    m_bands = o.m_bands;
    m_dMaxFieldAngle = o.m_dMaxFieldAngle;
    m_nFieldAngleRes = o.m_nFieldAngleRes;
    m_nCalcMethod = o.m_nCalcMethod;
    m_bILUnpeak = o.m_bILUnpeak;
    m_bTDist = o.m_bTDist;
    m_bAutoUnpeak = o.m_bAutoUnpeak;
    m_bModifiedStiffness = o.m_bModifiedStiffness;
    m_dInitCavityIDlf = o.m_dInitCavityIDlf;
    m_bAFRLimit = o.m_bAFRLimit;
    m_bCalcFlowRes = o.m_bCalcFlowRes;
    m_dCalcFactor = o.m_dCalcFactor;
    m_dGapLossFactor = o.m_dGapLossFactor;
    m_sheetMetals.clear();
    for (const auto& s : o.m_sheetMetals)
        m_sheetMetals.push_back(std::make_unique<CZoSheetMetal>(*s));
    m_parts = o.m_parts;
    return *this;
}

// Compares sets, sheet metals and options by position and with exact floating-point equality, so
// the same sets in another order count as different. An option that is not a number makes a
// database unequal even to itself. The element name is not compared.
bool CZoTrimDatabase::operator==(const CZoTrimDatabase& o) const
{
    if (GetTrimSetCount() != o.GetTrimSetCount() || !(m_bands == o.m_bands) ||
        m_dMaxFieldAngle != o.m_dMaxFieldAngle || m_nFieldAngleRes != o.m_nFieldAngleRes ||
        m_nCalcMethod != o.m_nCalcMethod || m_bILUnpeak != o.m_bILUnpeak || m_bTDist != o.m_bTDist ||
        m_bAutoUnpeak != o.m_bAutoUnpeak || m_bModifiedStiffness != o.m_bModifiedStiffness ||
        m_dInitCavityIDlf != o.m_dInitCavityIDlf || m_bAFRLimit != o.m_bAFRLimit ||
        m_bCalcFlowRes != o.m_bCalcFlowRes || m_dCalcFactor != o.m_dCalcFactor ||
        m_dGapLossFactor != o.m_dGapLossFactor || !(m_parts == o.m_parts) ||
        m_sheetMetals.size() != o.m_sheetMetals.size())
        return false;
    for (size_t i = 0; i < m_sheetMetals.size(); ++i) {
        if (!(*m_sheetMetals[i] == *o.m_sheetMetals[i]))
            return false;
    }
    for (int i = 0; i < GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* a = GetTrimSet(i);
        const CZoTrimMapSet* b = o.GetTrimSet(i);
        if (!a || !b || !(*a == *b))
            return false;
        // The cavities of the two faces are compared here on top of the sets' own comparison.
        for (int face = 0; face < 2; ++face) {
            if (a->GetCavity(face) != b->GetCavity(face))
                return false;
        }
    }
    return true;
}

CZoTrimMapSet* CZoTrimDatabase::GetTrimSet(int i) const
{
    return DynamicDowncast<CZoTrimMapSet>(GetChild(i));
}

CZoTrimMapSet* CZoTrimDatabase::GetTrimSet(const QString& name) const
{
    return DynamicDowncast<CZoTrimMapSet>(m_setsByName.Find(*this, name));
}

// On a refusal the set is not attached, so it stays the caller's to delete. A null result
// therefore has to be checked before the pointer is dropped.
CZoTrimMapSet* CZoTrimDatabase::AddTrimSet(CZoTrimMapSet* set)
{
    if (!set || GetTrimSet(set->GetName()))
        return nullptr;
    // Must be read before AddChild: the index is handed the children's generation from before the
    // append.
    const quint64 before = GetChildrenGeneration();
    CMElement* added = AddChild(set);
    m_setsByName.Appended(*this, added, before);
    return static_cast<CZoTrimMapSet*>(added);
}

// Both places that hold a plate loss factor are reset, because the Ep spectrum takes precedence
// over the plate layer's constant wherever it has a value. The frequency dependence is switched
// off so that the constant ETA_P applies. Both faces are then marked as modified.
void CZoTrimDatabase::setDefaultPlateLossFactorMass()
{
    for (int i = 0; i < GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = GetTrimSet(i);
        if (CZoTrimLayer* plate = set->GetBaseLayer(0)) {
            plate->m_dEta = ETA_P;
            plate->m_dEtaMass = 0.0;
            plate->SetEtaDependsOnFreq(false);
        }
        if (CZoFunc* ep = set->GetEp()) {
            for (int b = 0; b < ep->GetDataCount(); ++b)
                ep->DataValue(b) = ETA_P;
        }
        for (int face = 0; face < 2; ++face)
            set->SetModifiedFlag(face, 1);
    }
}

void CZoTrimDatabase::ResetModifiedFlag(int v)
{
    for (int i = 0; i < GetTrimSetCount(); ++i) {
        for (int face = 0; face < 2; ++face)
            GetTrimSet(i)->SetModifiedFlag(face, v);
    }
}

CZoSheetMetal* CZoTrimDatabase::GetSheetMetal(int i) const
{
    return i >= 0 && i < GetSheetMetalCount() ? m_sheetMetals[size_t(i)].get() : nullptr;
}

// Searches linearly and returns the first part of that name. AddSheetMetal does not check names,
// so a later duplicate can be reached only by its index.
CZoSheetMetal* CZoTrimDatabase::GetSheetMetal(const QString& partName) const
{
    for (const auto& s : m_sheetMetals) {
        if (s->GetPartName() == partName)
            return s.get();
    }
    return nullptr;
}

// Takes ownership of the part, which is deleted with the list or by DeleteSheetMetal.
CZoSheetMetal* CZoTrimDatabase::AddSheetMetal(CZoSheetMetal* part)
{
    if (!part)
        return nullptr;
    m_sheetMetals.emplace_back(part);
    return part;
}

// Destroys the part, so pointers to it become invalid, and the indices of the parts behind it move
// down by one.
bool CZoTrimDatabase::DeleteSheetMetal(int i)
{
    if (i < 0 || i >= GetSheetMetalCount())
        return false;
    m_sheetMetals.erase(m_sheetMetals.begin() + i);
    return true;
}

CClassAllowList CZoTrimDatabase::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CZoTrimMapSet)};
}

bool CZoTrimDatabase::SetGapLossFactor(double eta)
{
    // Written as a negated range test so that a value that is not a number is refused too.
    if (!(eta >= 0.0 && eta <= 1.0))
        return false;
    m_dGapLossFactor = eta;
    return true;
}

void CZoTrimDatabase::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kDatabaseSchema);
        m_bands.Serialize(ar);
        // The int options are written as int32_t to give them a fixed width in the stream; the
        // reading side takes them back through int32_t locals.
        ar << m_dMaxFieldAngle << int32_t(m_nFieldAngleRes) << int32_t(m_nCalcMethod) << m_bILUnpeak << m_bTDist
           << m_bAutoUnpeak << m_bModifiedStiffness << m_dInitCavityIDlf << m_bAFRLimit << m_bCalcFlowRes
           << m_dCalcFactor << m_dGapLossFactor;
        ar.WriteCount(m_sheetMetals.size());
        for (const auto& s : m_sheetMetals)
            ar.WriteObject(s.get());
        m_parts.Serialize(ar);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kDatabaseSchema, "CZoTrimDatabase");
    COctaveManager bands;
    bands.Serialize(ar);
    int32_t res = 0, method = 0;
    ar >> m_dMaxFieldAngle >> res >> method >> m_bILUnpeak >> m_bTDist >> m_bAutoUnpeak >> m_bModifiedStiffness >>
        m_dInitCavityIDlf >> m_bAFRLimit >> m_bCalcFlowRes >> m_dCalcFactor;
    double gapLoss = ZoAcoustic::kGapLossFactor;
    // Schema 1 streams hold no such value. Reading one there would consume bytes of the
    // sheet-metal count that follows and shift everything after it.
    if (schema >= 2)
        ar >> gapLoss;
    if (!(gapLoss >= 0.0 && gapLoss <= 1.0))
        ar.Fail(QStringLiteral("trim database: gap loss factor out of range"));
    if (!std::isfinite(m_dMaxFieldAngle) || m_dMaxFieldAngle < 0.0 || m_dMaxFieldAngle > 90.0)
        ar.Fail(QStringLiteral("trim database: maximum field angle out of range"));
    if (!std::isfinite(m_dInitCavityIDlf) || !std::isfinite(m_dCalcFactor))
        ar.Fail(QStringLiteral("trim database: an option is not a number"));
    m_bands = bands;
    m_nFieldAngleRes = res;
    m_nCalcMethod = method;
    m_dGapLossFactor = gapLoss;
    const uint64_t n = ar.ReadCount(8);
    // The parts are gathered in a local list and moved into the member after the last one has been
    // read, so a partly read list never stands in m_sheetMetals.
    std::vector<std::unique_ptr<CZoSheetMetal>> parts;
    for (uint64_t i = 0; i < n; ++i) {
        std::unique_ptr<CZoSheetMetal> s(ar.ReadObjectAs<CZoSheetMetal>(CClassAllowList{RUNTIME_CLASS(CZoSheetMetal)}));
        if (!s)
            ar.Fail(QStringLiteral("trim database: empty sheet-metal entry"));
        parts.push_back(std::move(s));
    }
    m_sheetMetals = std::move(parts);
    m_parts.Serialize(ar);
}
