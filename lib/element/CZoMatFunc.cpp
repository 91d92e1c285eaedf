#include "element/CZoMatFunc.h"

#include "element/CZoTextFile.h"

#include <algorithm>
#include <climits>
#include <new>

IMPLEMENT_SERIAL(CZoMatFunc, CZoFuncElement)

namespace {
constexpr uint16_t kMatFuncSchema = 1;

/// Values per point of a rows x cols matrix, counted in 64 bits: a width an int cannot hold is
/// a request for more memory than exists.
int MatrixWidth(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols)
{
    const uint64_t width = uint64_t(rows.GetCount()) * uint64_t(cols.GetCount());
    if (width > uint64_t(INT_MAX))
        throw std::bad_array_new_length();
    return int(width);
}

bool ReadNameLine(CZoTextFile& file, const QString& tag, int count, QStringList& names)
{
    QString line;
    if (!file.ReadString(line)) {
        file.SetError(QStringLiteral("%1: the file ends inside a matrix function").arg(file.GetFileName()));
        return false;
    }
    QStringList fields = line.split(QLatin1Char('\t'));
    if (fields[0] != tag || fields.size() - 1 != count) {
        file.SetError(QStringLiteral("%1, line %2: \"%3\" with %4 names expected")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(tag)
                          .arg(count));
        return false;
    }
    fields.removeFirst();
    names = fields;
    return true;
}
} // namespace

CZoMatFunc::CZoMatFunc() : CZoFuncElement(QString(), 0, nullptr, 0, 0) {}

CZoMatFunc::CZoMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols,
                       int pointCount, CMElement* parent, int typeId)
    : CZoFuncElement(name, pointCount, parent, typeId, MatrixWidth(rows, cols)), m_rows(rows), m_cols(cols)
{
}

void CZoMatFunc::SetTables(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols)
{
    const int width = MatrixWidth(rows, cols);
    const int R = rows.GetCount();
    const int C = cols.GetCount();
    const int oldC = m_cols.GetCount();
    std::vector<int> map(size_t(R) * size_t(C), -1);
    for (int r = 0; r < R; ++r) {
        const int oldR = m_rows.GetIndex(rows.GetAt(r));
        if (oldR < 0)
            continue;
        for (int c = 0; c < C; ++c) {
            const int oc = m_cols.GetIndex(cols.GetAt(c));
            if (oc >= 0)
                map[size_t(r) * size_t(C) + size_t(c)] = oldR * oldC + oc;
        }
    }
    RemapColumns(width, map);
    m_rows = rows;
    m_cols = cols;
}

CZoMatFunc& CZoMatFunc::operator=(const CZoMatFunc& other)
{
    if (this != &other) {
        CopyFuncData(other);
        m_rows = other.m_rows;
        m_cols = other.m_cols;
    }
    return *this;
}

bool CZoMatFunc::operator==(const CZoMatFunc& other) const
{
    return m_rows == other.m_rows && m_cols == other.m_cols && HasSameData(other);
}

bool CZoMatFunc::Export(CZoTextFile& file) const
{
    const int R = m_rows.GetCount();
    const int C = m_cols.GetCount();
    const int points = GetDataCount();
    auto nonzero = [&](int r, int c) {
        for (int p = 0; p < points; ++p)
            if (DataValue(p, r, c) != 0.0)
                return true;
        return false;
    };
    int entries = 0;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            entries += nonzero(r, c) ? 1 : 0;

    auto nameLine = [](const char* tag, const CZoSubsystemTable& table) {
        QString text = QLatin1String(tag);
        for (const QString& name : table.Names())
            text += QLatin1Char('\t') + name;
        return text + QLatin1Char('\n');
    };
    const QStringList header{QString::number(R), QString::number(C), QString::number(entries)};
    if (!WriteHeader(file, header) || !file.WriteString(nameLine("#Rows", m_rows))
        || !file.WriteString(nameLine("#Cols", m_cols)))
        return false;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            if (nonzero(r, c) && !WriteValueLine(file, QStringList{m_rows.GetAt(r), m_cols.GetAt(c)}, r * C + c))
                return false;
    return true;
}

bool CZoMatFunc::Import(CZoTextFile& file)
{
    QString name;
    int typeId = 0;
    QStringList extra;
    if (!ReadHeader(file, name, typeId, extra))
        return false;
    int R = 0;
    int C = 0;
    int entries = 0;
    if (extra.size() < 3 || !CZoTextFile::ParseInt(extra[0], R) || !CZoTextFile::ParseInt(extra[1], C)
        || !CZoTextFile::ParseInt(extra[2], entries) || R < 0 || C < 0 || entries < 0) {
        file.SetError(QStringLiteral("%1, line %2: rows, columns and entries expected in the header")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber()));
        return false;
    }
    QStringList rowNames;
    QStringList colNames;
    if (!ReadNameLine(file, QStringLiteral("#Rows"), R, rowNames) || !ReadNameLine(file, QStringLiteral("#Cols"), C, colNames))
        return false;

    const bool takeTables = m_rows.GetCount() == 0 && m_cols.GetCount() == 0;
    CZoSubsystemTable rows = m_rows;
    CZoSubsystemTable cols = m_cols;
    if (takeTables) {
        for (const QString& n : rowNames)
            rows.Add(n);
        for (const QString& n : colNames)
            cols.Add(n);
    }
    int points = GetDataCount() > 0 || !takeTables ? GetDataCount() : -1;

    struct Entry {
        int row;
        int col;
        std::vector<double> values;
    };
    std::vector<Entry> read;
    QStringList labels;
    std::vector<double> values;
    for (int i = 0; i < entries; ++i) {
        if (!ReadValueLine(file, 2, labels, values, points))
            return false;
        points = int(values.size());
        const int r = rows.GetIndex(labels[0]);
        const int c = cols.GetIndex(labels[1]);
        if (r >= 0 && c >= 0)
            read.push_back(Entry{r, c, values});
    }
    if (points < 0)
        points = GetDataCount();
    const uint64_t width = uint64_t(rows.GetCount()) * uint64_t(cols.GetCount());
    QString tooLarge;
    if (!CheckSize(uint64_t(std::max(points, 0)), width, QStringLiteral("matrix function \"%1\"").arg(name.left(64)),
                   tooLarge)) {
        file.SetError(QStringLiteral("%1, line %2: %3").arg(file.GetFileName()).arg(file.GetLineNumber()).arg(tooLarge));
        return false;
    }
    const uint64_t total = width * uint64_t(points);

    SetName(name);
    SetID(typeId);
    if (takeTables) {
        m_rows = rows;
        m_cols = cols;
        m_stride = rows.GetCount() * cols.GetCount();
        m_freqs.resize(size_t(points), 0.0);
    }
    m_values.assign(size_t(total), 0.0);
    for (const Entry& e : read)
        for (int p = 0; p < points; ++p)
            DataValue(p, e.row, e.col) = e.values[size_t(p)];
    return true;
}

void CZoMatFunc::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kMatFuncSchema);
        m_rows.Serialize(ar);
        m_cols.Serialize(ar);
        return;
    }
    ar.ReadSchema(kMatFuncSchema, "CZoMatFunc");
    CZoSubsystemTable rows;
    CZoSubsystemTable cols;
    rows.Serialize(ar);
    cols.Serialize(ar);
    if (uint64_t(rows.GetCount()) * uint64_t(cols.GetCount()) != uint64_t(m_stride))
        ar.Fail(QStringLiteral("matrix function \"%1\": %2 x %3 names for blocks of %4 values")
                    .arg(GetName().left(64))
                    .arg(rows.GetCount())
                    .arg(cols.GetCount())
                    .arg(m_stride));
    m_rows = std::move(rows);
    m_cols = std::move(cols);
}
