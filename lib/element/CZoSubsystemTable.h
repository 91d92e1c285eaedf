// The ordered list of subsystem names that indexes every vector and matrix function.
// Large models hold thousands of names and solvers look them up per pair, so a hash index
// keeps GetIndex constant-time; it always maps a name to its first position.
#pragma once

#include "archive/CArchive.h"

#include <QHash>
#include <QString>

#include <vector>

class CZoSubsystemTable : public CObject {
    DECLARE_SERIAL(CZoSubsystemTable)
public:
    CZoSubsystemTable() = default;
    CZoSubsystemTable(const CZoSubsystemTable&) = default;
    CZoSubsystemTable& operator=(const CZoSubsystemTable&) = default;
    bool operator==(const CZoSubsystemTable& other) const { return m_names == other.m_names; }

    /// Appends (a repeated name is kept; GetIndex finds its first place); returns the position.
    int Add(const QString& name);
    int GetCount() const { return int(m_names.size()); }
    /// The name at `i`; an empty text outside the table.
    const QString& GetAt(int i) const;
    const QString& operator[](int i) const { return GetAt(i); }
    void SetAt(int i, const QString& name);
    /// The position of an exactly equal name, -1 when absent.
    int GetIndex(const QString& name) const;
    bool Delete(int i);
    /// Deletes the first exactly equal name; false when absent.
    bool Delete(const QString& name);
    void Clear();
    const std::vector<QString>& Names() const { return m_names; }

    void Serialize(CArchive& ar) override;

private:
    void RebuildIndex();

    std::vector<QString> m_names;
    QHash<QString, int> m_index; // name -> first position
};
