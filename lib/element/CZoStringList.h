// An ordered list of texts, saved as an object (names kept by data sets, line lists).
#pragma once

#include "archive/CArchive.h"

#include <QString>

#include <vector>

class CZoStringList : public CObject {
    DECLARE_SERIAL(CZoStringList)
public:
    CZoStringList() = default;
    CZoStringList(const CZoStringList&) = default;
    CZoStringList& operator=(const CZoStringList&) = default;
    bool operator==(const CZoStringList& other) const { return m_items == other.m_items; }

    /// Appends; returns the new text's position.
    int Add(const QString& text);
    int GetCount() const { return int(m_items.size()); }
    /// The text at `i`; an empty text outside the list.
    const QString& GetAt(int i) const;
    const QString& operator[](int i) const { return GetAt(i); }
    void SetAt(int i, const QString& text);
    /// The position of an exactly equal text, -1 when absent.
    int GetIndex(const QString& text) const;
    bool Delete(int i);
    /// Deletes the first exactly equal text; false when absent.
    bool Delete(const QString& text);
    void Clear() { m_items.clear(); }
    const std::vector<QString>& Items() const { return m_items; }

    void Serialize(CArchive& ar) override;

private:
    std::vector<QString> m_items;
};
