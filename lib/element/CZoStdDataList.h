// Keyed standard data: integer-keyed typed values attached to an element and saved with it.
// Settings that are not fields of a class live here, read with a default when absent and
// created on first write.
#pragma once

#include "archive/CArchive.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// One keyed item; the concrete classes hold one value type each.
class CZoStdData : public CObject {
    DECLARE_DYNAMIC(CZoStdData)
public:
    enum Type { typeInt = 1, typeLong = 2, typeDouble = 3, typeString = 4, typeUInt = 5 };
    explicit CZoStdData(int key = 0) : m_key(key) {}
    int GetKey() const { return m_key; }
    virtual Type GetType() const = 0;
    virtual CZoStdData* Clone() const = 0;
    virtual bool Equals(const CZoStdData& other) const = 0;
    void Serialize(CArchive& ar) override;

protected:
    int m_key;
};

#define ZO_STD_DATA_CLASS(cls, valueType, typeCode)                                       \
    class cls : public CZoStdData {                                                      \
        DECLARE_SERIAL(cls)                                                              \
    public:                                                                              \
        cls() = default;                                                                 \
        cls(int key, valueType value) : CZoStdData(key), m_value(value) {}               \
        Type GetType() const override { return typeCode; }                               \
        const valueType& GetValue() const { return m_value; }                            \
        void SetValue(const valueType& v) { m_value = v; }                               \
        CZoStdData* Clone() const override { return new cls(m_key, m_value); }           \
        bool Equals(const CZoStdData& o) const override                                  \
        {                                                                                \
            return o.GetType() == typeCode && o.GetKey() == m_key                        \
                && static_cast<const cls&>(o).m_value == m_value;                        \
        }                                                                                \
        void Serialize(CArchive& ar) override;                                           \
                                                                                         \
    private:                                                                             \
        valueType m_value{};                                                             \
    };

ZO_STD_DATA_CLASS(CZoStdIntData, int32_t, typeInt)
ZO_STD_DATA_CLASS(CZoStdUIntData, uint32_t, typeUInt)
ZO_STD_DATA_CLASS(CZoStdLongData, int64_t, typeLong)
ZO_STD_DATA_CLASS(CZoStdDoubleData, double, typeDouble)
ZO_STD_DATA_CLASS(CZoStdStringData, QString, typeString)

#undef ZO_STD_DATA_CLASS

/// The keyed items of one element, in insertion order; keys are unique.
class CZoStdDataList {
public:
    CZoStdDataList() = default;
    CZoStdDataList(const CZoStdDataList& other);
    CZoStdDataList& operator=(const CZoStdDataList& other);
    CZoStdDataList(CZoStdDataList&&) noexcept = default;
    CZoStdDataList& operator=(CZoStdDataList&&) noexcept = default;
    bool operator==(const CZoStdDataList& other) const;

    int GetCount() const { return int(m_items.size()); }
    CZoStdData* GetAt(int i) const { return m_items[size_t(i)].get(); }
    /// The item of that key, or null.
    CZoStdData* GetData(int key) const;
    /// The position of the key, or -1.
    int Find(int key) const;
    void DeleteAt(int i);
    void DeleteAll() { m_items.clear(); }
    /// Appends (takes ownership); an item of the same key is replaced.
    void Add(CZoStdData* item);

    // Read with a default when absent (or of another type); write creates or replaces.
    int32_t GetInt(int key, int32_t def = 0) const;
    uint32_t GetUInt(int key, uint32_t def = 0) const;
    int64_t GetLong(int key, int64_t def = 0) const;
    double GetDouble(int key, double def = 0.0) const;
    QString GetString(int key, const QString& def = QString()) const;
    void SetInt(int key, int32_t v);
    void SetUInt(int key, uint32_t v);
    void SetLong(int key, int64_t v);
    void SetDouble(int key, double v);
    void SetString(int key, const QString& v);

    void Serialize(CArchive& ar);

private:
    std::vector<std::unique_ptr<CZoStdData>> m_items;
};
