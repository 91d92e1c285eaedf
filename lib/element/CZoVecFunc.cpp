/*
 * Keeps a table of names beside the values of a band function, so that a column is found by its
 * subsystem's name rather than by a fixed position. The values live in the base class's array,
 * point after point, and the table must hold as many names as the stride has columns. Import
 * gathers a whole block in locals and stores it once the last check has passed, while Serialize
 * reads the base part before the table and then compares the two widths.
 */
#include "element/CZoVecFunc.h"

#include "element/CZoTextFile.h"

IMPLEMENT_SERIAL(CZoVecFunc, CZoFuncElement)

namespace {
constexpr uint16_t kVecFuncSchema = 1;
}

CZoVecFunc::CZoVecFunc() : CZoFuncElement(QString(), 0, nullptr, 0, 0) {}

CZoVecFunc::CZoVecFunc(const QString& name, const CZoSubsystemTable& table, int pointCount, CMElement* parent,
                       int typeId)
    : CZoFuncElement(name, pointCount, parent, typeId, table.GetCount()), m_table(table)
{
}

void CZoVecFunc::SetSubsystemTable(const CZoSubsystemTable& table)
{
    // Holds for each new column the old position of its name, or -1: going from A, B, C to C, D, B
    // gives 2, -1, 1. The old table must stay in place until the columns have moved.
    std::vector<int> map(size_t(table.GetCount()));
    for (int k = 0; k < table.GetCount(); ++k)
        map[size_t(k)] = m_table.GetIndex(table.GetAt(k));
    RemapColumns(table.GetCount(), map);
    m_table = table;
}

CZoVecFunc& CZoVecFunc::operator=(const CZoVecFunc& other)
{
    if (this != &other) {
        CopyFuncData(other);
        m_table = other.m_table;
    }
    return *this;
}

bool CZoVecFunc::operator==(const CZoVecFunc& other) const
{
    return m_table == other.m_table && HasSameData(other);
}

bool CZoVecFunc::Export(CZoTextFile& file) const
{
    if (!WriteHeader(file, QStringList{QString::number(m_table.GetCount())} + ExtraHeaderFields()))
        return false;
    for (int k = 0; k < m_table.GetCount(); ++k)
        if (!WriteValueLine(file, QStringList{m_table.GetAt(k)}, k))
            return false;
    return true;
}

bool CZoVecFunc::Import(CZoTextFile& file)
{
    QString name;
    int typeId = 0;
    QStringList extra;
    if (!ReadHeader(file, name, typeId, extra))
        return false;
    int lines = 0;
    if (extra.isEmpty() || !CZoTextFile::ParseInt(extra[0], lines) || lines < 0) {
        file.SetError(QStringLiteral("%1, line %2: the number of columns is missing from the header")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber()));
        return false;
    }
    const bool takeNames = m_table.GetCount() == 0;
    // A table or existing points fix the count. With neither, it is -1 until the first value line
    // sets it, and later lines are read against that.
    int points = GetDataCount() > 0 || !takeNames ? GetDataCount() : -1;
    CZoSubsystemTable table = m_table;
    std::vector<std::vector<double>> columns; // by column of `table`
    columns.resize(size_t(table.GetCount()));
    QStringList labels;
    std::vector<double> values;
    for (int i = 0; i < lines; ++i) {
        if (!ReadValueLine(file, 1, labels, values, points))
            return false;
        points = int(values.size());
        int k = table.GetIndex(labels[0]);
        if (k < 0 && takeNames) {
            k = table.Add(labels[0]);
            columns.resize(size_t(table.GetCount()));
        }
        if (k >= 0)
            columns[size_t(k)] = values;
    }
    if (points < 0)
        points = GetDataCount();
    // This hook may store fields, so it runs after the value lines and right before the first
    // change to the function.
    if (!AcceptExtraHeaderFields(extra.mid(1))) {
        file.SetError(QStringLiteral("%1: the header of function \"%2\" lacks fields").arg(file.GetFileName(), name));
        return false;
    }

    SetName(name);
    SetID(typeId);
    if (takeNames) {
        m_table = table;
        m_stride = table.GetCount();
        m_freqs.resize(size_t(points), 0.0);
    }
    // Zeros come first, so a column of the table that the text lacks ends at zero instead of
    // keeping old values.
    m_values.assign(size_t(points) * size_t(m_stride), 0.0);
    for (size_t k = 0; k < columns.size(); ++k)
        if (!columns[k].empty())
            for (size_t p = 0; p < size_t(points); ++p)
                m_values[Offset(int(p), int(k))] = columns[k][p];
    return true;
}

void CZoVecFunc::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kVecFuncSchema);
        m_table.Serialize(ar);
        return;
    }
    ar.ReadSchema(kVecFuncSchema, "CZoVecFunc");
    CZoSubsystemTable table;
    table.Serialize(ar);
    if (table.GetCount() != m_stride)
        ar.Fail(QStringLiteral("vector function \"%1\": %2 names for %3 columns")
                    .arg(GetName().left(64))
                    .arg(table.GetCount())
                    .arg(m_stride));
    m_table = std::move(table);
}
