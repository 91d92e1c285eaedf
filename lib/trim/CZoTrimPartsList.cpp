/*
 * Keeps numbered trim parts, compares and copies them by value, and stores them in an archive. The
 * list owns its parts and looks them up by number in a linear scan, which is also how a layer's
 * lock is found: number from the layer's text, part from the number, lock from the part. Storing
 * and loading share one method each, so both branches must keep the same field order.
 */
#include "trim/CZoTrimPartsList.h"

#include "archive/CArchive.h"
#include "trim/CZoTrimLayer.h"

IMPLEMENT_SERIAL(CZoTrimPart, CObject)
IMPLEMENT_SERIAL(CZoTrimPartsList, CObject)

namespace {
constexpr uint16_t kPartSchema = 1;
constexpr uint16_t kPartsListSchema = 1;
} // namespace

// Materials are compared as lists, so the same names in another order count as a difference.
bool CZoTrimPart::operator==(const CZoTrimPart& o) const
{
    return m_nNumber == o.m_nNumber && m_name == o.m_name && m_materials == o.m_materials && m_nLock == o.m_nLock;
}

void CZoTrimPart::AddMaterial(const QString& material)
{
    if (!m_materials.contains(material))
        m_materials.append(material);
}

void CZoTrimPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kPartSchema);
        ar << int32_t(m_nNumber) << m_name << int32_t(m_nLock);
        ar.WriteStrings(std::vector<QString>(m_materials.begin(), m_materials.end()));
        return;
    }
    ar.ReadSchema(kPartSchema, "CZoTrimPart");
    // The archive holds 32-bit values, so they are read into locals of that width first.
    int32_t no = 0, lock = 0;
    ar >> no >> m_name >> lock;
    m_nNumber = no;
    m_nLock = lock;
    std::vector<QString> v;
    ar.ReadStrings(v);
    m_materials = QStringList(v.begin(), v.end());
}

CZoTrimPartsList::CZoTrimPartsList(const CZoTrimPartsList& other) : CObject()
{
    *this = other;
}

CZoTrimPartsList& CZoTrimPartsList::operator=(const CZoTrimPartsList& other)
{
    if (this != &other) {
        std::vector<std::unique_ptr<CZoTrimPart>> parts;
        // Parts are cloned into a local list before the old ones are dropped. Pointers to the old
        // parts become invalid.
        for (const auto& p : other.m_parts)
            parts.push_back(std::make_unique<CZoTrimPart>(*p));
        m_parts = std::move(parts);
    }
    return *this;
}

bool CZoTrimPartsList::operator==(const CZoTrimPartsList& other) const
{
    if (m_parts.size() != other.m_parts.size())
        return false;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (!(*m_parts[i] == *other.m_parts[i]))
            return false;
    }
    return true;
}

int CZoTrimPartsList::FindPart(int number) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i]->GetPartNo() == number)
            return int(i);
    }
    return -1;
}

int CZoTrimPartsList::AddPart(int number, const QString& name)
{
    const int found = FindPart(number);
    // The existing part keeps its name; the name passed in is ignored.
    if (found >= 0)
        return found;
    m_parts.push_back(std::make_unique<CZoTrimPart>(number, name));
    return GetCount() - 1;
}

// An index out of range gives null, so the -1 of FindPart can be passed straight in.
CZoTrimPart* CZoTrimPartsList::GetTrimPart(int i) const
{
    return i >= 0 && i < GetCount() ? m_parts[size_t(i)].get() : nullptr;
}

bool CZoTrimPartsList::IsLockedLayer(const CZoTrimLayer& layer) const
{
    bool ok = false;
    const int number = layer.GetNameLine(0).trimmed().toInt(&ok);
    // A layer whose first line is no number belongs to no part and counts as unlocked.
    if (!ok)
        return false;
    const CZoTrimPart* part = GetTrimPart(FindPart(number));
    return part && part->IsLocked();
}

void CZoTrimPartsList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kPartsListSchema);
        ar.WriteCount(m_parts.size());
        for (const auto& p : m_parts)
            ar.WriteObject(p.get());
        return;
    }
    ar.ReadSchema(kPartsListSchema, "CZoTrimPartsList");
    const uint64_t n = ar.ReadCount(8);
    std::vector<std::unique_ptr<CZoTrimPart>> parts;
    for (uint64_t i = 0; i < n; ++i) {
        std::unique_ptr<CZoTrimPart> p(ar.ReadObjectAs<CZoTrimPart>(CClassAllowList{RUNTIME_CLASS(CZoTrimPart)}));
        // The other methods dereference entries unchecked, so a null one is refused.
        if (!p)
            ar.Fail(QStringLiteral("trim parts list: empty entry"));
        parts.push_back(std::move(p));
    }
    // The list is replaced only after all entries were read.
    m_parts = std::move(parts);
}
