/*
 * Holds the part tree of a SYSTEM and moves it to and from an archive. A parts group has parts as
 * children, a part has its data as children, and a material has one layer child per sheet, layer
 * and face. Each Serialize handles its schema byte and any own fields first and then calls its
 * direct base, so a record runs from the most derived class down to CMElement and the read must
 * keep that order. Fields are read into locals and stored only after the base read returns, so an
 * exception leaves that class's own fields unchanged.
 */
#include "core/CTakPartData.h"

#include "core/CTakPartsGroup.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"

#include <utility>

IMPLEMENT_SERIAL(CTakPartData, CMElement)
IMPLEMENT_SERIAL(CTakPartLayer, CMElement)
IMPLEMENT_SERIAL(CTakPartMaterial, CTakPartData)
IMPLEMENT_SERIAL(CTakPartDamping, CTakPartMaterial)
IMPLEMENT_SERIAL(CTakPartLeak, CTakPartData)
IMPLEMENT_SERIAL(CTakPartTrimHole, CTakPartData)
IMPLEMENT_SERIAL(CTakPartTrimGap, CTakPartData)
IMPLEMENT_SERIAL(CTakPartPlate, CTakPartData)
IMPLEMENT_SERIAL(CTakPart, CTakPartData)
IMPLEMENT_SERIAL(CTakPartsGroup, CMElement)

namespace {

/// Leading decimal digits as a number, 0 when there are none.
long long LeadingNumber(const QString& text)
{
    long long v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Once v reaches 2^58 further digits are ignored; below it, v * 10 + 9 stays under 2.9e18
        // and fits in 64 bits.
        if (v < (1LL << 58))
            v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

// --- CTakPartData -----------------------------------------------------------------------------

CTakPartData::CTakPartData(const QString& name, CMElement* parent, int typeId) : CMElement(name, parent, typeId) {}

void CTakPartData::SetLabels(const QString& id, const QString& name, const QString& note)
{
    m_strId = id;
    m_strName = name;
    m_strNote = note;
    // One arg call with all three texts fills the markers in a single pass, so a %2 inside a label
    // stays as typed. The labels 7, Mat and x give "[7] Mat / x".
    SetName(QStringLiteral("[%1] %2 / %3").arg(id, name, note));
}

void CTakPartData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << int32_t(m_nInt1) << int32_t(m_nInt2) << m_strId << m_strName << m_strNote;
        CMElement::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartData");
    int32_t i1 = 0, i2 = 0;
    QString id, name, note;
    ar >> i1 >> i2 >> id >> name >> note;
    CMElement::Serialize(ar);
    m_nInt1 = i1;
    m_nInt2 = i2;
    m_strId = id;
    m_strName = name;
    m_strNote = note;
}

// --- CTakPartLayer ----------------------------------------------------------------------------

CTakPartLayer::CTakPartLayer(CMElement* parent) : CMElement(QString(), parent, kTypeId) {}

QString CTakPartLayer::FormatName(int sheet, int layer, int face, double thickness, double area)
{
    // The area is padded to ten characters, so small positive values get a blank in front: 1, 2,
    // 0, 0.0125 and 3.5 give "Sheet:1, Layer:2, Face:0, t=0.0125, S= 3.500e+00".
    return QString::asprintf("Sheet:%d, Layer:%d, Face:%d, t=%.3g, S=%10.3e", sheet, layer, face, thickness, area);
}

void CTakPartLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << int32_t(m_nSheet) << int32_t(m_nLayer) << int32_t(m_nFace) << m_dThickness << m_dArea;
        CMElement::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartLayer");
    int32_t sheet = 0, layer = 0, face = 0;
    double thickness = 0, area = 0;
    ar >> sheet >> layer >> face >> thickness >> area;
    CMElement::Serialize(ar);
    m_nSheet = sheet;
    m_nLayer = layer;
    m_nFace = face;
    m_dThickness = thickness;
    m_dArea = area;
}

// --- CTakPartMaterial -------------------------------------------------------------------------

CTakPartMaterial::CTakPartMaterial(CMElement* parent) : CTakPartData(QString(), parent, kTypeId) {}

void CTakPartMaterial::AddLayer(int sheet, int layer, int face, double thickness, double area)
{
    // Sheet, layer and face together identify a layer; thickness and area do not. Adding 1, 2, 0
    // with thickness 0.01 and then again with 0.02 keeps the first layer and its 0.01.
    for (CMElement* child : GetChildren()) {
        const auto* existing = DynamicDowncast<CTakPartLayer>(child);
        if (existing && existing->GetSheet() == sheet && existing->GetLayer() == layer && existing->GetFace() == face)
            return;
    }
    // The parent argument attaches the layer to this material, so it is not deleted here. Its name
    // is built once from the values below; the setters do not renew it.
    auto* added = new CTakPartLayer(this);
    added->SetName(CTakPartLayer::FormatName(sheet, layer, face, thickness, area));
    added->SetSheet(sheet);
    added->SetLayer(layer);
    added->SetFace(face);
    added->SetThickness(thickness);
    added->SetArea(area);
}

void CTakPartMaterial::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strTypeName << int32_t(m_nTypeIndex) << int32_t(kPropertyCount);
        for (int i = 0; i < kPropertyCount; ++i)
            ar << m_values[size_t(i)] << m_texts[size_t(i)];
        CTakPartData::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartMaterial");
    QString typeName;
    int32_t typeIndex = -1;
    ar >> typeName >> typeIndex;
    // A value and a text take at least nine bytes.
    const int32_t count = ReadHarloCount(ar, 9, "material properties");
    std::array<double, kPropertyCount> values{};
    std::array<QString, kPropertyCount> texts;
    // All count pairs are read, because the base fields follow them in the archive. A count of 17
    // reads and drops two pairs; a count of 12 leaves the last three slots at 0 and empty.
    for (int32_t i = 0; i < count; ++i) {
        double v = 0;
        QString t;
        ar >> v >> t;
        if (i < kPropertyCount) { // the program writes 15; further slots are dropped
            values[size_t(i)] = v;
            texts[size_t(i)] = std::move(t);
        }
    }
    CTakPartData::Serialize(ar);
    m_strTypeName = typeName;
    m_nTypeIndex = typeIndex;
    m_values = values;
    m_texts = std::move(texts);
}

// --- CTakPartDamping --------------------------------------------------------------------------

CTakPartDamping::CTakPartDamping(CMElement* parent) : CTakPartMaterial(parent)
{
    // The material constructor has already given the element type 114; this replaces it with 120.
    SetID(kTypeId);
}

void CTakPartDamping::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strText1 << m_strText2;
        CTakPartMaterial::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartDamping");
    QString a, b;
    ar >> a >> b;
    CTakPartMaterial::Serialize(ar);
    m_strText1 = a;
    m_strText2 = b;
}

// --- CTakPartLeak -----------------------------------------------------------------------------

CTakPartLeak::CTakPartLeak(CMElement* parent, int typeId) : CTakPartData(QString(), parent, typeId) {}

// Takes the pointer from the children as they are now. GetFunc returns what the last call found,
// so a function child added later shows up only after the next Serialize.
void CTakPartLeak::RefreshFunc()
{
    m_pFunc = DynamicDowncast<CZoFunc>(FindOneChild(kFuncTypeId));
}

void CTakPartLeak::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strText;
        for (double v : m_values)
            ar << v;
        CTakPartData::Serialize(ar);
        // The children may have changed since the last read, so the pointer is renewed after a
        // write too.
        RefreshFunc();
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartLeak");
    QString text;
    std::array<double, 5> values{};
    ar >> text;
    for (double& v : values)
        ar >> v;
    CTakPartData::Serialize(ar);
    m_strText = text;
    m_values = values;
    RefreshFunc();
}

// --- trim hole and gap ------------------------------------------------------------------------

CTakPartTrimHole::CTakPartTrimHole(CMElement* parent) : CTakPartData(QString(), parent, kTypeId) {}

void CTakPartTrimHole::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_dValue;
        CTakPartData::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartTrimHole");
    double v = 0;
    ar >> v;
    CTakPartData::Serialize(ar);
    m_dValue = v;
}

CTakPartTrimGap::CTakPartTrimGap(CMElement* parent) : CTakPartData(QString(), parent, kTypeId) {}

void CTakPartTrimGap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_dValue;
        CTakPartData::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartTrimGap");
    double v = 0;
    ar >> v;
    CTakPartData::Serialize(ar);
    m_dValue = v;
}

// --- CTakPartPlate ----------------------------------------------------------------------------

CTakPartPlate::CTakPartPlate(CMElement* parent) : CTakPartData(QString(), parent, kTypeId) {}

// An entry is spread over three lists at the same index, so all three must grow together.
// Serialize takes the count from the names alone.
void CTakPartPlate::AddEntry(const QString& name, int value, const QString& text)
{
    m_entryNames.Add(name);
    m_entryValues.Add(value);
    m_entryTexts.Add(text);
}

void CTakPartPlate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strText1 << m_strText2;
        for (double v : m_values)
            ar << v;
        const int n = m_entryNames.GetCount();
        ar << int32_t(n);
        for (int i = 0; i < n; ++i)
            ar << m_entryNames.GetAt(i) << int32_t(GetEntryValue(i)) << m_entryTexts.GetAt(i);
        CTakPartData::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPartPlate");
    QString a, b;
    std::array<double, 4> values{};
    ar >> a >> b;
    for (double& v : values)
        ar >> v;
    // Name, integer and text: at least six bytes per entry.
    const int32_t n = ReadHarloCount(ar, 6, "plate entries");
    // Fresh lists replace the old entries at the end, so reading into a used plate does not append
    // to it.
    CZoSubsystemTable names, texts;
    CZoArray<int> ints;
    for (int32_t i = 0; i < n; ++i) {
        QString name, text;
        int32_t v = 0;
        ar >> name >> v >> text;
        names.Add(name);
        ints.Add(v);
        texts.Add(text);
    }
    CTakPartData::Serialize(ar);
    m_strText1 = a;
    m_strText2 = b;
    m_values = values;
    m_entryNames = names;
    m_entryValues = ints;
    m_entryTexts = texts;
}

// --- CTakPart ---------------------------------------------------------------------------------

CTakPart::CTakPart(CMElement* parent) : CTakPartData(QString(), parent, kTypeId) {}

// The part id is separate from the label id that SetLabels stores: FindPart compares the part id,
// FindChildById the label id of the children.
void CTakPart::SetPart(const QString& partId, const QString& partName)
{
    m_strPartId = partId;
    m_strPartName = partName;
    SetName(QStringLiteral("[%1] %2").arg(partId, partName));
}

CTakPartData* CTakPart::FindChildById(const QString& id) const
{
    for (CMElement* child : GetChildren()) {
        auto* datum = DynamicDowncast<CTakPartData>(child);
        if (datum && datum->GetId() == id)
            return datum;
    }
    return nullptr;
}

void CTakPart::SortChildrenById()
{
    // Children that are not part data count as 0, like ids without leading digits, so they sort
    // ahead of positive ids. An id of 12a counts as 12.
    auto key = [](const CMElement* e) {
        const auto* datum = DynamicDowncast<CTakPartData>(e);
        return datum ? LeadingNumber(datum->GetId()) : 0LL;
    };
    // The exchange sort of the original, so equal keys end in the same order as there.
    const int n = GetChildCount();
    // With ids 10, 9, 2 the first pass gives 9, 10, 2 and then 2, 10, 9; the second gives 2, 9,
    // 10. Compared as text, 10 would come before 2.
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (key(GetChild(i)) > key(GetChild(j))) {
                // Swap i and j: j's child to i pushes i's to i+1, which then goes to j.
                MoveChild(j, i);
                // When j is i + 1 the first move has already swapped the two, and this one moves a
                // child to its own place.
                MoveChild(i + 1, j);
            }
        }
    }
}

void CTakPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strPartId << m_strPartName << int32_t(m_nLockNumber);
        CTakPartData::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CTakPart");
    QString id, name;
    int32_t lock = 0;
    ar >> id >> name >> lock;
    CTakPartData::Serialize(ar);
    m_strPartId = id;
    m_strPartName = name;
    m_nLockNumber = lock;
}

// --- CTakPartsGroup ---------------------------------------------------------------------------

CTakPart* CTakPartsGroup::GetPart(int i) const
{
    // The index counts all children, not just parts, so a null inside the range means another kind
    // of child and not the end of the group.
    if (i < 0 || i >= GetChildCount())
        return nullptr;
    return DynamicDowncast<CTakPart>(GetChild(i));
}

CTakPart* CTakPartsGroup::FindPart(const QString& partId) const
{
    for (CMElement* child : GetChildren()) {
        auto* part = DynamicDowncast<CTakPart>(child);
        if (part && part->GetPartId() == partId)
            return part;
    }
    return nullptr;
}

void CTakPartsGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << kSchema;
    else
        ReadHarloSchemaByte(ar, kSchema, "CTakPartsGroup");
    CMElement::Serialize(ar);
}
