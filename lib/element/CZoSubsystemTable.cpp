#include "element/CZoSubsystemTable.h"

IMPLEMENT_SERIAL(CZoSubsystemTable, CObject)

namespace {
constexpr uint16_t kSubsystemTableSchema = 1;
const QString kEmpty;
/// Up to this many names a table is searched in order: most functions of a cavity pair or a
/// junction list a handful, and a hash for each cost more to make than it saves.
constexpr size_t kUnindexedNames = 8;
}

int CZoSubsystemTable::Add(const QString& name)
{
    const int pos = GetCount();
    m_names.push_back(name);
    if (m_names.size() == kUnindexedNames + 1)
        RebuildIndex();
    else if (m_names.size() > kUnindexedNames && !m_index.contains(name)) // a repeated name keeps its first position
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
    if (m_names.size() <= kUnindexedNames) {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return int(i);
        return -1;
    }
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
    if (m_names.size() <= kUnindexedNames)
        return;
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
        // A data set holds many functions over one table: a table equal to the last one read on
        // this thread shares its names and index instead of hashing every name again.
        thread_local CZoSubsystemTable t_last;
        if (!names.empty() && names == t_last.m_names) {
            m_names = t_last.m_names;
            m_index = t_last.m_index;
            return;
        }
        m_names = std::move(names);
        RebuildIndex();
        t_last = *this;
    }
}
