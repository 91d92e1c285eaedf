/*
 * Keeps names and values in two parallel lists searched from the front, so Add and Clear must
 * change both together.
 */
#include "framework/CNameIntMap.h"

int CNameIntMap::Lookup(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_names.at(i) == name)
            return m_values[std::size_t(i)];
    return -1;
}

void CNameIntMap::Add(const QString& name, int value)
{
    if (Lookup(name) != -1)
        return;
    m_values.push_back(value);
    m_names.append(name);
}

void CNameIntMap::Clear()
{
    m_values.clear();
    m_names.clear();
}
