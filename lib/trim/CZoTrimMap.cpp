/*
 * Keeps the trims and gaps on one face of a shell and guards how much of that face may be covered.
 * Trims and gaps come in as raw pointers, are owned from then on, and are handed out as borrowed
 * pointers that last until the entry is deleted, merged or replaced. SetAppliedArea and SetSpace
 * check against the same budget: the trim shares plus the share of the air space may not exceed 1
 * beyond a small tolerance. Result functions live among the element's children, apart from these
 * lists, so assignment and comparison leave them out.
 */
#include "trim/CZoTrimMap.h"

#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"

#include <cmath>

IMPLEMENT_SERIAL(CZoTrimMap, CMElement)

namespace {
constexpr uint16_t kMapSchema = 1;
constexpr size_t kMinTrimBytes = 16;
} // namespace

CZoTrimMap::CZoTrimMap(const QString& name, CMElement* parent, const QString& cavity, int typeId)
    : CMElement(name, parent, typeId), m_cavity(cavity)
{
}

CZoTrimMap::~CZoTrimMap() = default;

CZoTrimMap& CZoTrimMap::operator=(const CZoTrimMap& o)
{
    // Without this test a self-assignment would clear the very lists it is about to copy.
    if (this == &o)
        return *this;
    // Trims and gaps are cloned, so the two maps share none. Pointers taken earlier from GetTrim
    // or GetTrimGap of this map dangle afterwards.
    m_trims.clear();
    for (const auto& t : o.m_trims)
        m_trims.push_back(std::make_unique<CZoTrim>(*t));
    m_gaps.clear();
    for (const auto& g : o.m_gaps)
        m_gaps.push_back(std::make_unique<CZoTrimGap>(*g));
    m_cavity = o.m_cavity;
    m_dSpaceThickness = o.m_dSpaceThickness;
    m_dSpaceShare = o.m_dSpaceShare;
    m_nModified = o.m_nModified;
    m_bChanged = o.m_bChanged;
    m_bEp = o.m_bEp;
    return *this;
}

bool CZoTrimMap::operator==(const CZoTrimMap& o) const
{
    // The modified mark and the changed flag do not count here; CZoTrimMapSet compares the
    // modified mark itself. Equal sizes are also what lets the loops below index both lists.
    if (m_trims.size() != o.m_trims.size() || m_gaps.size() != o.m_gaps.size() || m_cavity != o.m_cavity ||
        m_dSpaceThickness != o.m_dSpaceThickness || m_dSpaceShare != o.m_dSpaceShare || m_bEp != o.m_bEp)
        return false;
    for (size_t i = 0; i < m_trims.size(); ++i) {
        if (*m_trims[i] != *o.m_trims[i])
            return false;
    }
    for (size_t i = 0; i < m_gaps.size(); ++i) {
        if (!(*m_gaps[i] == *o.m_gaps[i]))
            return false;
    }
    return true;
}

CZoTrim* CZoTrimMap::GetTrim(int i) const
{
    return i >= 0 && i < GetTrimCount() ? m_trims[size_t(i)].get() : nullptr;
}

int CZoTrimMap::AddTrim(CZoTrim* trim)
{
    if (!trim)
        return -1;
    m_trims.emplace_back(trim);
    return GetTrimCount() - 1;
}

bool CZoTrimMap::DeleteTrim(int i)
{
    if (i < 0 || i >= GetTrimCount())
        return false;
    // Later trims move down by one index.
    m_trims.erase(m_trims.begin() + i);
    return true;
}

void CZoTrimMap::DeleteAllTrims()
{
    m_trims.clear();
}

// Leaves out the air space, so code that tests the coverage adds that share itself.
double CZoTrimMap::GetTotalTrimArea() const
{
    double s = 0.0;
    for (const auto& t : m_trims)
        s += t->GetAppliedArea();
    return s;
}

bool CZoTrimMap::SetAppliedArea(int i, double share)
{
    CZoTrim* t = GetTrim(i);
    // NaN would pass the comparison with 0, hence the test for finite values.
    if (!t || !std::isfinite(share) || share < 0.0)
        return false;
    // The trim's old share is taken out before the new one goes in. With trims of 0.5 and 0.3 and
    // a space of 0.1, raising the first to 0.6 gives 0.8 - 0.5 + 0.6 + 0.1 = 1.0 and is accepted;
    // 0.7 gives 1.1 and is refused.
    const double total = GetTotalTrimArea() - t->GetAppliedArea() + share + m_dSpaceShare;
    if (total > 1.0 + kAreaTolerance)
        return false;
    t->SetAppliedArea(share);
    return true;
}

bool CZoTrimMap::SetBasePlateProps(int i, const CModelData& model, const QString& shell)
{
    CZoTrim* t = GetTrim(i);
    return t && t->SetBasePlateProps(model, shell);
}

// Compares each trim with those after it and adds the share of a match to the earlier one, so the
// total area stays the same. Shares 0.2, 0.3 and 0.1 with the first and third alike become 0.3 and
// 0.3, and 1 is returned. Indices and pointers to merged trims are invalid afterwards.
int CZoTrimMap::JoinSameTrimAreas()
{
    int removed = 0;
    for (size_t i = 0; i < m_trims.size(); ++i) {
        for (size_t j = i + 1; j < m_trims.size();) {
            CZoTrim probe(*m_trims[j]);
            // The share is part of a trim's equality, so a copy is given the same share to compare
            // the rest.
            probe.SetAppliedArea(m_trims[i]->GetAppliedArea());
            if (probe == *m_trims[i]) {
                m_trims[i]->SetAppliedArea(m_trims[i]->GetAppliedArea() + m_trims[j]->GetAppliedArea());
                m_trims.erase(m_trims.begin() + std::ptrdiff_t(j));
                ++removed;
            } else {
                // j advances just when nothing was erased; after an erase the next trim already
                // sits at j.
                ++j;
            }
        }
    }
    return removed;
}

CZoTrimGap* CZoTrimMap::GetTrimGap(int i) const
{
    return i >= 0 && i < GetTrimGapCount() ? m_gaps[size_t(i)].get() : nullptr;
}

int CZoTrimMap::AddTrimGap(CZoTrimGap* gap)
{
    if (!gap)
        return -1;
    m_gaps.emplace_back(gap);
    return GetTrimGapCount() - 1;
}

void CZoTrimMap::DeleteAllTrimGaps()
{
    m_gaps.clear();
}

bool CZoTrimMap::SetSpace(double thickness, double share)
{
    if (!std::isfinite(thickness) || !std::isfinite(share) || thickness < 0.0 || share < 0.0)
        return false;
    // The present space share is not in this sum because the new one replaces it. With trims
    // covering 0.7, a share of 0.3 fits and 0.4 is refused.
    if (GetTotalTrimArea() + share > 1.0 + kAreaTolerance)
        return false;
    m_dSpaceThickness = thickness;
    m_dSpaceShare = share;
    return true;
}

CMElement* CZoTrimMap::GetTL() const
{
    return FindOneChild(ElementType::ClfFunc);
}

CMElement* CZoTrimMap::AddTL(CMElement* tl)
{
    if (!tl)
        return nullptr;
    // The loop stops at tl itself, which may already be a child and must not be deleted before it
    // is added.
    for (CMElement* old = FindOneChild(tl->GetID()); old && old != tl; old = FindOneChild(tl->GetID()))
        DeleteChild(old);
    return AddChild(tl);
}

CClassAllowList CZoTrimMap::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CZoFuncElement)};
}

void CZoTrimMap::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kMapSchema);
        ar << m_cavity << m_dSpaceThickness << m_dSpaceShare << int32_t(m_nModified) << m_bChanged << m_bEp;
        ar.WriteCount(m_trims.size());
        for (const auto& t : m_trims)
            ar.WriteObject(t.get());
        ar.WriteCount(m_gaps.size());
        for (const auto& g : m_gaps)
            ar.WriteObject(g.get());
        return;
    }
    // The fields must be read in the order the storing branch writes them.
    ar.ReadSchema(kMapSchema, "CZoTrimMap");
    int32_t modified = 0;
    ar >> m_cavity >> m_dSpaceThickness >> m_dSpaceShare >> modified >> m_bChanged >> m_bEp;
    m_nModified = modified;
    if (!std::isfinite(m_dSpaceThickness) || m_dSpaceThickness < 0.0 || !std::isfinite(m_dSpaceShare) ||
        m_dSpaceShare < 0.0 || m_dSpaceShare > 1.0 + kAreaTolerance)
        ar.Fail(QStringLiteral("trim map \"%1\": space out of range").arg(GetName()));
    // Both lists are built in locals and moved in at the end, so the members keep their former
    // entries until the last one has been read.
    std::vector<std::unique_ptr<CZoTrim>> trims;
    uint64_t n = ar.ReadCount(kMinTrimBytes);
    for (uint64_t i = 0; i < n; ++i) {
        // A gap stored among the trims would be a foreign class here: only plain trims.
        std::unique_ptr<CZoTrim> t(ar.ReadObjectAs<CZoTrim>(CClassAllowList{RUNTIME_CLASS(CZoTrim)}));
        if (!t || t->IsKindOf(RUNTIME_CLASS(CZoTrimGap)))
            ar.Fail(QStringLiteral("trim map \"%1\": bad trim entry").arg(GetName()));
        trims.push_back(std::move(t));
    }
    std::vector<std::unique_ptr<CZoTrimGap>> gaps;
    n = ar.ReadCount(kMinTrimBytes);
    for (uint64_t i = 0; i < n; ++i) {
        std::unique_ptr<CZoTrimGap> g(ar.ReadObjectAs<CZoTrimGap>(CClassAllowList{RUNTIME_CLASS(CZoTrimGap)}));
        if (!g)
            ar.Fail(QStringLiteral("trim map \"%1\": empty gap entry").arg(GetName()));
        gaps.push_back(std::move(g));
    }
    m_trims = std::move(trims);
    m_gaps = std::move(gaps);
}
