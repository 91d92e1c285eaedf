// The analytical-data files object that older documents stored after their analytical data.
// Loading reads it and throws it away; it is kept only so that such documents still load.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <cstdint>

class CHSEAAnalyticalDataFiles : public CObject {
    DECLARE_SERIAL(CHSEAAnalyticalDataFiles)
public:
    static constexpr uint16_t kSchema = 2;
    static constexpr int kEntryCount = 8;

    CHSEAAnalyticalDataFiles() = default;

    bool GetFlag(int i) const { return i >= 0 && i < 4 && m_flags[i]; }
    void SetFlag(int i, bool on)
    {
        if (i >= 0 && i < 4)
            m_flags[i] = on;
    }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    bool IsEnabled(int entry) const { return Valid(entry) && m_entries[entry].enabled; }
    void SetEnabled(int entry, bool on)
    {
        if (Valid(entry))
            m_entries[entry].enabled = on;
    }
    /// File `which` (0 first, 1 second, 2 third, 3 fourth) of an entry.
    QString GetFile(int entry, int which) const;
    /// Stores the name only when the entry is enabled, an empty text otherwise.
    void SetFile(int entry, int which, const QString& path);

    /// Schema 2: four flags; 1: three (the fourth reads as set); 0: none (all read as set). Then
    /// the name and per entry the third, first and second file and the enabled byte.
    void Serialize(CArchive& ar) override;

private:
    struct Entry {
        QString files[4];
        bool enabled = false;
    };
    static bool Valid(int entry) { return entry >= 0 && entry < kEntryCount; }

    bool m_flags[4] = {true, true, true, true};
    QString m_name;
    Entry m_entries[kEntryCount];
};
