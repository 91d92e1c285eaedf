// Part data of a SYSTEM as the post-processing sibling describes it: the parts that cover the
// SYSTEM's panels, the layer materials of each part and where each layer lies. The part-level
// results read this tree; the plate, trim gap, trim hole, damping and leak kinds exist in the
// file format and are kept when a file is read and written, though nothing here creates them.
#pragma once

#include "element/CMElement.h"
#include "element/CZoArray.h"
#include "element/CZoSubsystemTable.h"

#include <QString>

#include <array>

class CZoFunc;

/// A part datum: two integers and three labels (identifier, name, note).
class CTakPartData : public CMElement {
    DECLARE_SERIAL(CTakPartData)
public:
    static constexpr uint8_t kSchema = 1;

    explicit CTakPartData(const QString& name = QString(), CMElement* parent = nullptr, int typeId = -1);

    /// Stores the three texts and renames the element "[id] name / note".
    void SetLabels(const QString& id, const QString& name, const QString& note);
    const QString& GetId() const { return m_strId; }
    const QString& GetLabelName() const { return m_strName; }
    const QString& GetNote() const { return m_strNote; }
    int GetInt1() const { return m_nInt1; }
    void SetInt1(int v) { m_nInt1 = v; }
    /// The post-processor import sets it to 1 on every material it creates.
    int GetInt2() const { return m_nInt2; }
    void SetInt2(int v) { m_nInt2 = v; }

    void Serialize(CArchive& ar) override;

private:
    int m_nInt1 = -1;
    int m_nInt2 = 0;
    QString m_strId;
    QString m_strName;
    QString m_strNote;
};

/// One worksheet layer of a material on one face.
class CTakPartLayer : public CMElement {
    DECLARE_SERIAL(CTakPartLayer)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = 115;

    explicit CTakPartLayer(CMElement* parent = nullptr);

    int GetSheet() const { return m_nSheet; }
    void SetSheet(int v) { m_nSheet = v; }
    int GetLayer() const { return m_nLayer; }
    void SetLayer(int v) { m_nLayer = v; }
    /// 0 front, 1 back.
    int GetFace() const { return m_nFace; }
    void SetFace(int v) { m_nFace = v; }
    double GetThickness() const { return m_dThickness; }
    void SetThickness(double v) { m_dThickness = v; }
    double GetArea() const { return m_dArea; }
    void SetArea(double v) { m_dArea = v; }

    /// "Sheet:%d, Layer:%d, Face:%d, t=%.3g, S=%10.3e".
    static QString FormatName(int sheet, int layer, int face, double thickness, double area);

    void Serialize(CArchive& ar) override;

private:
    int m_nSheet = -1;
    int m_nLayer = -1;
    int m_nFace = -1;
    double m_dThickness = 0.0;
    double m_dArea = 0.0;
};

/// A layer material of a part with its 15 properties.
class CTakPartMaterial : public CTakPartData {
    DECLARE_SERIAL(CTakPartMaterial)
public:
    static constexpr uint8_t kSchema = 3;
    static constexpr int kTypeId = 114;
    static constexpr int kPropertyCount = 15;

    explicit CTakPartMaterial(CMElement* parent = nullptr);

    const QString& GetTypeName() const { return m_strTypeName; }
    void SetTypeName(const QString& name) { m_strTypeName = name; }
    /// Position of the type name in the caller's list of material types (-1 none).
    int GetTypeIndex() const { return m_nTypeIndex; }
    void SetTypeIndex(int i) { m_nTypeIndex = i; }
    /// Property value i, 0 <= i < 15.
    double& GetProperty(int i) { return m_values[size_t(i)]; }
    double GetProperty(int i) const { return m_values[size_t(i)]; }
    QString& GetPropertyText(int i) { return m_texts[size_t(i)]; }
    const QString& GetPropertyText(int i) const { return m_texts[size_t(i)]; }

    /// Adds a layer child unless one with the same sheet, layer and face exists.
    void AddLayer(int sheet, int layer, int face, double thickness, double area);

    void Serialize(CArchive& ar) override;

private:
    QString m_strTypeName;
    std::array<double, kPropertyCount> m_values{};
    std::array<QString, kPropertyCount> m_texts;
    int m_nTypeIndex = -1;
};

class CTakPartDamping : public CTakPartMaterial {
    DECLARE_SERIAL(CTakPartDamping)
public:
    static constexpr uint8_t kSchema = 3;
    static constexpr int kTypeId = 120;

    explicit CTakPartDamping(CMElement* parent = nullptr);
    const QString& GetText1() const { return m_strText1; }
    const QString& GetText2() const { return m_strText2; }
    void SetTexts(const QString& a, const QString& b)
    {
        m_strText1 = a;
        m_strText2 = b;
    }
    void Serialize(CArchive& ar) override;

private:
    QString m_strText1;
    QString m_strText2;
};

class CTakPartLeak : public CTakPartData {
    DECLARE_SERIAL(CTakPartLeak)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kFuncTypeId = 121;

    explicit CTakPartLeak(CMElement* parent = nullptr, int typeId = -1);
    const QString& GetText() const { return m_strText; }
    void SetText(const QString& t) { m_strText = t; }
    double& GetValue(int i) { return m_values[size_t(i)]; }
    double GetValue(int i) const { return m_values[size_t(i)]; }
    /// The child band function of type 121, null when absent.
    CZoFunc* GetFunc() const { return m_pFunc; }

    void Serialize(CArchive& ar) override;

private:
    void RefreshFunc();

    QString m_strText;
    std::array<double, 5> m_values{};
    CZoFunc* m_pFunc = nullptr; // a child, found again after every read or write
};

class CTakPartTrimHole : public CTakPartData {
    DECLARE_SERIAL(CTakPartTrimHole)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = 119;

    explicit CTakPartTrimHole(CMElement* parent = nullptr);
    double GetValue() const { return m_dValue; }
    void SetValue(double v) { m_dValue = v; }
    void Serialize(CArchive& ar) override;

private:
    double m_dValue = 0.0;
};

class CTakPartTrimGap : public CTakPartData {
    DECLARE_SERIAL(CTakPartTrimGap)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = 117;

    explicit CTakPartTrimGap(CMElement* parent = nullptr);
    double GetValue() const { return m_dValue; }
    void SetValue(double v) { m_dValue = v; }
    void Serialize(CArchive& ar) override;

private:
    double m_dValue = 0.0;
};

class CTakPartPlate : public CTakPartData {
    DECLARE_SERIAL(CTakPartPlate)
public:
    static constexpr uint8_t kSchema = 5;
    static constexpr int kTypeId = 116;

    explicit CTakPartPlate(CMElement* parent = nullptr);
    const QString& GetText1() const { return m_strText1; }
    const QString& GetText2() const { return m_strText2; }
    void SetTexts(const QString& a, const QString& b)
    {
        m_strText1 = a;
        m_strText2 = b;
    }
    double& GetValue(int i) { return m_values[size_t(i)]; }
    double GetValue(int i) const { return m_values[size_t(i)]; }
    int GetEntryCount() const { return m_entryNames.GetCount(); }
    void AddEntry(const QString& name, int value, const QString& text);
    QString GetEntryName(int i) const { return m_entryNames.GetAt(i); }
    int GetEntryValue(int i) const { return i >= 0 && i < m_entryValues.GetSize() ? m_entryValues[i] : 0; }
    QString GetEntryText(int i) const { return m_entryTexts.GetAt(i); }

    void Serialize(CArchive& ar) override;

private:
    QString m_strText1;
    QString m_strText2;
    std::array<double, 4> m_values{0.0, 7800.0, 210000000000.0, 0.3125};
    CZoSubsystemTable m_entryNames;
    CZoArray<int> m_entryValues;
    CZoSubsystemTable m_entryTexts;
};

/// One trim part.
class CTakPart : public CTakPartData {
    DECLARE_SERIAL(CTakPart)
public:
    static constexpr uint8_t kSchema = 5;
    static constexpr int kTypeId = 113;

    explicit CTakPart(CMElement* parent = nullptr);

    /// Stores both and renames the element "[id] name".
    void SetPart(const QString& partId, const QString& partName);
    const QString& GetPartId() const { return m_strPartId; }
    const QString& GetPartName() const { return m_strPartName; }
    /// The post-processor's lock number of the part.
    int GetLockNumber() const { return m_nLockNumber; }
    void SetLockNumber(int v) { m_nLockNumber = v; }

    /// First child datum whose identifier equals `id` exactly; null when none.
    CTakPartData* FindChildById(const QString& id) const;
    /// Orders the children by the integer value of their identifiers (leading digits, else 0).
    void SortChildrenById();

    void Serialize(CArchive& ar) override;

private:
    QString m_strPartId;
    QString m_strPartName;
    int m_nLockNumber = 0;
};
