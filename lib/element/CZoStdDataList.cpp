/*
 * Implements a list of typed values found by an integer key, together with the storage of its
 * items. The list owns its items through unique_ptr, and Add keeps keys unique by replacing an
 * item that has the same key. The typed setters all go through Add and the typed getters through
 * GetData. In an archive a type byte precedes each item, so that loading can create the right
 * class before the item reads its own key and value.
 */
#include "element/CZoStdDataList.h"

#include <unordered_set>

IMPLEMENT_DYNAMIC(CZoStdData, CObject)
IMPLEMENT_SERIAL(CZoStdIntData, CZoStdData)
IMPLEMENT_SERIAL(CZoStdUIntData, CZoStdData)
IMPLEMENT_SERIAL(CZoStdLongData, CZoStdData)
IMPLEMENT_SERIAL(CZoStdDoubleData, CZoStdData)
IMPLEMENT_SERIAL(CZoStdStringData, CZoStdData)

namespace {

constexpr uint16_t kStdDataSchema = 1;
constexpr uint16_t kStdDataListSchema = 1;

/// An empty item of the type a file names, or null for a type this version does not know.
CZoStdData* CreateItem(uint8_t type)
{
    // A new item type needs its case here, or lists that contain it can be stored but not loaded.
    switch (type) {
    case CZoStdData::typeInt: return new CZoStdIntData;
    case CZoStdData::typeUInt: return new CZoStdUIntData;
    case CZoStdData::typeLong: return new CZoStdLongData;
    case CZoStdData::typeDouble: return new CZoStdDoubleData;
    case CZoStdData::typeString: return new CZoStdStringData;
    default: return nullptr;
    }
}

template <class Value>
void SerializeValue(CArchive& ar, Value& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

} // namespace

void CZoStdData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kStdDataSchema);
        ar << int32_t(m_key);
    } else {
        ar.ReadSchema(kStdDataSchema, "CZoStdData");
        int32_t key = 0;
        ar >> key;
        m_key = key;
    }
}

// The key goes before the value in each item class. One body serves both directions because
// SerializeValue picks the operator from the archive's mode.
#define ZO_STD_DATA_SERIALIZE(cls)                                                        \
    void cls::Serialize(CArchive& ar)                                                    \
    {                                                                                    \
        CZoStdData::Serialize(ar);                                                       \
        SerializeValue(ar, m_value);                                                    \
    }

ZO_STD_DATA_SERIALIZE(CZoStdIntData)
ZO_STD_DATA_SERIALIZE(CZoStdUIntData)
ZO_STD_DATA_SERIALIZE(CZoStdLongData)
ZO_STD_DATA_SERIALIZE(CZoStdDoubleData)
ZO_STD_DATA_SERIALIZE(CZoStdStringData)

#undef ZO_STD_DATA_SERIALIZE

// --- CZoStdDataList ---------------------------------------------------------------------------

CZoStdDataList::CZoStdDataList(const CZoStdDataList& other)
{
    m_items.reserve(other.m_items.size());
    // Clones each item, so the two lists share nothing and can be changed independently.
    for (const auto& item : other.m_items)
        m_items.emplace_back(item->Clone());
}

CZoStdDataList& CZoStdDataList::operator=(const CZoStdDataList& other)
{
    if (this != &other) {
        // The copy is completed before the swap, so an exception while cloning leaves this list as
        // it was. The old items are deleted with `copy`.
        CZoStdDataList copy(other);
        m_items.swap(copy.m_items);
    }
    return *this;
}

bool CZoStdDataList::operator==(const CZoStdDataList& other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    // Items are compared position by position: lists with the same keys in a different order are
    // not equal.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->Equals(*other.m_items[i]))
            return false;
    }
    return true;
}

// The list keeps ownership. The pointer is valid until the item is removed or another one is added
// under its key.
CZoStdData* CZoStdDataList::GetData(int key) const
{
    const int i = Find(key);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

int CZoStdDataList::Find(int key) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetKey() == key)
            return int(i);
    }
    return -1;
}

void CZoStdDataList::DeleteAt(int i)
{
    if (i >= 0 && i < GetCount())
        m_items.erase(m_items.begin() + i);
}

// Takes ownership of a heap item, which must not belong to another owner or already be in this
// list. Null is ignored.
void CZoStdDataList::Add(CZoStdData* item)
{
    if (!item)
        return;
    // Owned from the first moment, so the item is not leaked if growing the vector throws.
    std::unique_ptr<CZoStdData> owned(item);
    const int i = Find(item->GetKey());
    if (i >= 0)
        m_items[size_t(i)] = std::move(owned); // keeps the key's position
    else
        m_items.push_back(std::move(owned));
}

namespace {

template <class Item, class Value>
Value GetTyped(const CZoStdDataList& list, int key, const Value& def)
{
    const CZoStdData* item = list.GetData(key);
    // The class must match, as values are not converted: a key set with SetInt gives the default
    // when read with GetDouble, just like a missing key.
    if (!item || !item->IsKindOf(RUNTIME_CLASS(Item)))
        return def;
    return static_cast<const Item*>(item)->GetValue();
}

} // namespace

int32_t CZoStdDataList::GetInt(int key, int32_t def) const { return GetTyped<CZoStdIntData>(*this, key, def); }
uint32_t CZoStdDataList::GetUInt(int key, uint32_t def) const { return GetTyped<CZoStdUIntData>(*this, key, def); }
int64_t CZoStdDataList::GetLong(int key, int64_t def) const { return GetTyped<CZoStdLongData>(*this, key, def); }
double CZoStdDataList::GetDouble(int key, double def) const { return GetTyped<CZoStdDoubleData>(*this, key, def); }
QString CZoStdDataList::GetString(int key, const QString& def) const { return GetTyped<CZoStdStringData>(*this, key, def); }

void CZoStdDataList::SetInt(int key, int32_t v) { Add(new CZoStdIntData(key, v)); }
void CZoStdDataList::SetUInt(int key, uint32_t v) { Add(new CZoStdUIntData(key, v)); }
void CZoStdDataList::SetLong(int key, int64_t v) { Add(new CZoStdLongData(key, v)); }
void CZoStdDataList::SetDouble(int key, double v) { Add(new CZoStdDoubleData(key, v)); }
void CZoStdDataList::SetString(int key, const QString& v) { Add(new CZoStdStringData(key, v)); }

void CZoStdDataList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kStdDataListSchema);
        ar.WriteCount(m_items.size());
        for (const auto& item : m_items) {
            ar << uint8_t(item->GetType());
            item->Serialize(ar);
        }
        return;
    }

    ar.ReadSchema(kStdDataListSchema, "CZoStdDataList");
    // An item takes at least its type byte, schema and key.
    const uint64_t count = ar.ReadCount(1 + 2 + 4);
    std::vector<std::unique_ptr<CZoStdData>> items;
    items.reserve(size_t(count));
    std::unordered_set<int> keys;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        ar >> type;
        std::unique_ptr<CZoStdData> item(CreateItem(type));
        // The item is used right after this check, so the code relies on Fail not returning.
        if (!item)
            ar.Fail(QStringLiteral("keyed item of unknown type %1").arg(type));
        item->Serialize(ar);
        // Find would only ever reach the first of two items with the same key, so a repeated key
        // is rejected.
        if (!keys.insert(item->GetKey()).second)
            ar.Fail(QStringLiteral("keyed item %1 stored twice").arg(item->GetKey()));
        items.push_back(std::move(item));
    }
    // The present items are replaced only after the whole list was read; a failure that leaves the
    // loop early keeps them.
    m_items = std::move(items);
}
