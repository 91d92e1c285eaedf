/*
 * Adds a subsystem name to the base function and carries it through copying, comparing and saving.
 */
#include "element/CZoSubsystemFunc.h"

#include "archive/CArchive.h"

namespace {
constexpr uint16_t kSchema = 1;
}

CZoSubsystemFunc::CZoSubsystemFunc(const QString& name, const QString& subsystem, int pointCount, CMElement* parent,
                                   int typeId)
    : CZoFunc(name, pointCount, parent, typeId), m_subsystem(subsystem)
{
}

void CZoSubsystemFunc::CopySubsystemFunc(const CZoSubsystemFunc& other)
{
    // The base assignment copies the rest; the name must follow separately because the base does
    // not know it.
    CZoFunc::operator=(other);
    m_subsystem = other.m_subsystem;
}

bool CZoSubsystemFunc::IsSameSubsystemFunc(const CZoSubsystemFunc& other) const
{
    return m_subsystem == other.m_subsystem && HasSameData(other);
}

void CZoSubsystemFunc::Serialize(CArchive& ar)
{
    // The base part comes first in both directions; changing this order would make existing files
    // unreadable.
    CZoFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_subsystem;
        return;
    }
    // The error names the concrete class, as the file does.
    ar.ReadSchema(kSchema, GetRuntimeClass()->m_lpszClassName);
    ar >> m_subsystem;
}
