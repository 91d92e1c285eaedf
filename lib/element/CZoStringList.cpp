/*
 * Keeps texts in a vector, where a failed search gives -1 and positions outside the list are
 * refused or answered with an empty text.
 */
#include "element/CZoStringList.h"

IMPLEMENT_SERIAL(CZoStringList, CObject)

namespace {
constexpr uint16_t kStringListSchema = 1;
// GetAt returns a reference, so its out-of-range answer needs an object that outlives the call.
const QString kEmpty;
}

int CZoStringList::Add(const QString& text)
{
    m_items.push_back(text);
    return GetCount() - 1;
}

const QString& CZoStringList::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_items[size_t(i)] : kEmpty;
}

void CZoStringList::SetAt(int i, const QString& text)
{
    if (i >= 0 && i < GetCount())
        m_items[size_t(i)] = text;
}

int CZoStringList::GetIndex(const QString& text) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == text)
            return int(i);
    }
    return -1;
}

bool CZoStringList::Delete(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    // Later texts move down one position, so indexes taken earlier no longer fit.
    m_items.erase(m_items.begin() + i);
    return true;
}

bool CZoStringList::Delete(const QString& text)
{
    return Delete(GetIndex(text));
}

void CZoStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kStringListSchema);
        ar.WriteStrings(m_items);
    } else {
        ar.ReadSchema(kStringListSchema, "CZoStringList");
        // Read into a local list first: an exception from ReadStrings leaves the old texts in
        // place.
        std::vector<QString> items;
        ar.ReadStrings(items);
        m_items = std::move(items);
    }
}
