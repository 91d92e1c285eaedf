/*
 * Reads and writes the spectrum with one value per point, as a text block or through the archive,
 * and leaves storage and parsing to the base element. Import parses the header and value line into
 * locals and touches the object once both have succeeded.
 */
#include "element/CZoFunc.h"

#include "element/CZoTextFile.h"

IMPLEMENT_SERIAL(CZoFunc, CZoFuncElement)

namespace {
constexpr uint16_t kFuncSchema = 1;
}

CZoFunc::CZoFunc(const QString& name, int pointCount, CMElement* parent, int typeId)
    : CZoFuncElement(name, pointCount, parent, typeId, 1)
{
}

CZoFunc& CZoFunc::operator=(const CZoFunc& other)
{
    CopyFuncData(other);
    return *this;
}

bool CZoFunc::operator==(const CZoFunc& other) const
{
    return HasSameData(other);
}

bool CZoFunc::Export(CZoTextFile& file) const
{
    return WriteHeader(file) && WriteValueLine(file, QStringList{LineLabel()}, 0);
}

bool CZoFunc::Import(CZoTextFile& file)
{
    QString name;
    int typeId = 0;
    QStringList extra;
    if (!ReadHeader(file, name, typeId, extra))
        return false;
    QStringList labels;
    std::vector<double> values;
    // A function made without points takes as many as the text holds.
    if (!ReadValueLine(file, 1, labels, values, GetDataCount() > 0 ? GetDataCount() : -1))
        return false;
    SetName(name);
    SetID(typeId);
    SetLineLabel(labels[0]);
    // The text carries no frequencies, so a function made empty that reads 24 values gets 24
    // points at frequency 0; the axis has to grow here to match the values moved in next.
    if (GetDataCount() == 0)
        SetDataCount(int(values.size()));
    m_values = std::move(values);
    return true;
}

void CZoFunc::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kFuncSchema);
        return;
    }
    ar.ReadSchema(kFuncSchema, "CZoFunc");
    // The base accepts any width that fits its value count, but DataValue indexes by point alone
    // and is right just for width 1.
    if (m_stride != 1)
        ar.Fail(QStringLiteral("spectrum \"%1\" of width %2").arg(GetName().left(64)).arg(m_stride));
}

CArchive& operator>>(CArchive& ar, CZoFunc*& func)
{
    func = ar.ReadObjectAs<CZoFunc>(CClassAllowList{RUNTIME_CLASS(CZoFunc)});
    return ar;
}
