// The trim parts of a model: numbered parts with their materials, each of which a user lock
// can hold. A trim layer belongs to a part through the part number in its identity text.
#pragma once

#include "archive/CObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CArchive;
class CZoTrimLayer;

class CZoTrimPart : public CObject {
    DECLARE_SERIAL(CZoTrimPart)
public:
    CZoTrimPart() = default;
    CZoTrimPart(int number, const QString& name) : m_nNumber(number), m_name(name) {}
    bool operator==(const CZoTrimPart& o) const;

    int GetPartNo() const { return m_nNumber; }
    const QString& GetPartName() const { return m_name; }
    void SetPartName(const QString& name) { m_name = name; }
    const QStringList& GetMaterials() const { return m_materials; }
    /// Appends a material name unless the part has it already.
    void AddMaterial(const QString& material);
    /// The lock number: 0 is unlocked.
    int GetLockNum() const { return m_nLock; }
    void SetLockNum(int lock) { m_nLock = lock; }
    void Unlock() { m_nLock = 0; }
    bool IsLocked() const { return m_nLock != 0; }

    void Serialize(CArchive& ar) override;

private:
    int m_nNumber = 0;
    QString m_name;
    QStringList m_materials;
    int m_nLock = 0;
};

class CZoTrimPartsList : public CObject {
    DECLARE_SERIAL(CZoTrimPartsList)
public:
    CZoTrimPartsList() = default;
    CZoTrimPartsList(const CZoTrimPartsList& other);
    CZoTrimPartsList& operator=(const CZoTrimPartsList& other);
    bool operator==(const CZoTrimPartsList& other) const;

    int GetCount() const { return int(m_parts.size()); }
    /// Index of the part with that number, -1 when absent.
    int FindPart(int number) const;
    /// Adds a part (or finds the existing one of that number); returns its index.
    int AddPart(int number, const QString& name);
    CZoTrimPart* GetTrimPart(int i) const;
    void RemoveAll() { m_parts.clear(); }
    /// True when the layer's part (the number on its first identity line) is locked.
    bool IsLockedLayer(const CZoTrimLayer& layer) const;

    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CZoTrimPart>> m_parts;
};
