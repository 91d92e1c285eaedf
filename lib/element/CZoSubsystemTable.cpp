#include "element/CZoSubsystemTable.h"

IMPLEMENT_SERIAL(CZoSubsystemTable, CObject)

namespace {
constexpr uint16_t kSubsystemTableSchema = 1;
const QString kEmpty;
}

int CZoSubsystemTable::Add(const QString& name)
{
    const int pos = GetCount();
    m_names.push_back(name);
    if (!m_index.contains(name)) // a repeated name keeps its first position
        m_index.insert(name, pos);
    return pos;
}

const QString& CZoSubsystemTable::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_names[size_t(i)] : kEmpty;
}

void CZoSubsystemTable::SetAt(int i, const QString& name)
{
    if (i < 0 || i >= GetCount() || m_names[size_t(i)] == name)
        return;
    m_names[size_t(i)] = name;
    RebuildIndex();
}

int CZoSubsystemTable::GetIndex(const QString& name) const
{
    return m_index.value(name, -1);
}

bool CZoSubsystemTable::Delete(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    m_names.erase(m_names.begin() + i);
    RebuildIndex();
    return true;
}

bool CZoSubsystemTable::Delete(const QString& name)
{
    return Delete(GetIndex(name));
}

void CZoSubsystemTable::Clear()
{
    m_names.clear();
    m_index.clear();
}

void CZoSubsystemTable::RebuildIndex()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_names.size()));
    for (size_t i = 0; i < m_names.size(); ++i)
        if (!m_index.contains(m_names[i]))
            m_index.insert(m_names[i], int(i));
}

void CZoSubsystemTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSubsystemTableSchema);
        ar.WriteStrings(m_names);
    } else {
        ar.ReadSchema(kSubsystemTableSchema, "CZoSubsystemTable");
        std::vector<QString> names;
        ar.ReadStrings(names);
        m_names = std::move(names);
        RebuildIndex();
    }
}
