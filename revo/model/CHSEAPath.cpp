/*
 * Keeps a path as two parallel vectors, names and values, with m_count as their common length.
 * AddNode and the loading branch of Serialize change all three together.
 */
#include "model/CHSEAPath.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CHSEAPath, CObject)

double* CHSEAPath::GetNodeValue(int i)
{
    // The pointer leads into the vector, so a later AddNode or load can invalidate it.
    return i >= 0 && i < m_count ? &m_values[size_t(i)] : nullptr;
}

const double* CHSEAPath::GetNodeValue(int i) const
{
    return i >= 0 && i < m_count ? &m_values[size_t(i)] : nullptr;
}

const QString* CHSEAPath::GetNodeName(int i) const
{
    return i >= 0 && i < m_count ? &m_names[size_t(i)] : nullptr;
}

int CHSEAPath::AddNode(const QString& name, double value)
{
    m_names.push_back(name);
    m_values.push_back(value);
    return ++m_count;
}

void CHSEAPath::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_count;
        for (int i = 0; i < m_count; ++i)
            ar << m_names[size_t(i)] << m_values[size_t(i)];
        return;
    }
    ar.ReadSchema(kSchema, "CHSEAPath");
    int32_t count = 0;
    // The count is checked before it sizes any memory: at 12 bytes a node, 10 nodes need 120 bytes
    // left. The 64-bit product cannot overflow.
    ar >> count;
    // A node takes at least a string length and a double.
    if (count < 0 || uint64_t(count) * 12u > ar.Remaining())
        ar.Fail(QStringLiteral("power path: node count %1 does not fit the file").arg(count));
    std::vector<QString> names(static_cast<size_t>(count));
    std::vector<double> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ar >> names[size_t(i)] >> values[size_t(i)];
    m_names = std::move(names);
    m_values = std::move(values);
    m_count = count;
}
