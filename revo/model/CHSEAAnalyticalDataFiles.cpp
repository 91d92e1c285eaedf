/*
 * Keeps a fixed set of entries with file names behind range-checked access and converts them to
 * and from three archive schemas.
 */
#include "model/CHSEAAnalyticalDataFiles.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CHSEAAnalyticalDataFiles, CObject)

QString CHSEAAnalyticalDataFiles::GetFile(int entry, int which) const
{
    if (!Valid(entry) || which < 0 || which > 3)
        return QString();
    return m_entries[entry].files[which];
}

void CHSEAAnalyticalDataFiles::SetFile(int entry, int which, const QString& path)
{
    if (!Valid(entry) || which < 0 || which > 3)
        return;
    // The entry must be enabled before its path is set, since a path given to a disabled entry is
    // dropped. Disabling it later leaves stored paths alone.
    m_entries[entry].files[which] = m_entries[entry].enabled ? path : QString();
}

void CHSEAAnalyticalDataFiles::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        for (bool flag : m_flags)
            ar << uint8_t(flag ? 1 : 0);
        ar << m_name;
        // The order third, first, second is the stored format; the fourth file is not written.
        for (const Entry& e : m_entries)
            ar << e.files[2] << e.files[0] << e.files[1] << uint8_t(e.enabled ? 1 : 0);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CHSEAAnalyticalDataFiles");
    const int stored = schema >= 2 ? 4 : schema == 1 ? 3 : 0;
    for (int i = 0; i < 4; ++i) {
        // Flags an older schema lacks keep this 1.
        uint8_t v = 1;
        if (i < stored)
            ar >> v;
        m_flags[i] = v != 0;
    }
    ar >> m_name;
    for (Entry& e : m_entries) {
        uint8_t enabled = 0;
        ar >> e.files[2] >> e.files[0] >> e.files[1] >> enabled;
        e.enabled = enabled != 0;
    }
}
