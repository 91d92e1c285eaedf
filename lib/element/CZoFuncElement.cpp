/*
 * Keeps a frequency axis and one flat block of values under a single rule: the number of values
 * equals points times width. Construction, resizing, copying, column remapping and archive loading
 * change both sides together, because GetPointData and the text writer compute positions from the
 * width without a bounds check. Text blocks are read in two steps, ReadHeader and then
 * ReadValueLine, while the base's own Export and Import just report that there is no text form.
 */
#include "element/CZoFuncElement.h"

#include "element/CZoTextFile.h"

#include "ipc/CProcessInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

IMPLEMENT_DYNAMIC(CZoFuncElement, CMElement)

namespace {
constexpr uint16_t kFuncElementSchema = 1;
}

CZoFuncElement::CZoFuncElement(const QString& name, int pointCount, CMElement* parent, int typeId, int valuesPerPoint)
    : CMElement(name, parent, typeId), m_stride(std::max(valuesPerPoint, 0))
{
    const size_t points = size_t(std::max(pointCount, 0));
    // Checked before anything is allocated. Both factors come from non-negative ints, so their
    // 64-bit product stays below 2^62 and cannot wrap.
    if (uint64_t(points) * uint64_t(m_stride) > kMaxValues)
        throw std::bad_array_new_length();
    m_freqs.assign(points, 0.0);
    m_values.assign(points * size_t(m_stride), 0.0);
}

bool CZoFuncElement::CheckSize(uint64_t points, uint64_t valuesPerPoint, const QString& what, QString& error)
{
    // Each factor fits 32 bits where it comes from (counts of a file), so the product cannot wrap.
    const uint64_t values = std::min<uint64_t>(points, UINT32_MAX) * std::min<uint64_t>(valuesPerPoint, UINT32_MAX);
    // For example, 300 bands of 1000 x 1000 values make 300,000,000, above the limit of
    // 268,435,456, and are refused; 200 bands pass here and need 1525 MB in the next test.
    if (valuesPerPoint > uint64_t(INT_MAX) || values > kMaxValues) {
        error = QStringLiteral("%1 would hold %2 values (%3 bands of %4), more than a real model has")
                    .arg(what)
                    .arg(values)
                    .arg(points)
                    .arg(valuesPerPoint);
        return false;
    }
    const long long available = CProcessInfo::AvailableMemory();
    const uint64_t bytes = values * sizeof(double);
    // A negative amount of available memory skips this test, leaving the count limit as the sole
    // bound.
    if (available >= 0 && bytes > uint64_t(available)) {
        error = QStringLiteral("%1 needs %2 MB, more than the %3 MB of memory free")
                    .arg(what)
                    .arg(bytes >> 20)
                    .arg(uint64_t(available) >> 20);
        return false;
    }
    return true;
}

int CZoFuncElement::GetDataIndex(double freq) const
{
    for (size_t i = 0; i < m_freqs.size(); ++i) {
        const double f = m_freqs[i];
        // The tolerance is relative above 1 and absolute below it: 0.001 at 1000, but 1e-6 at 0.5
        // or 0, where a purely relative one would shrink to nothing. The first match wins, so on
        // an axis still all zeros a search for 0 gives point 0.
        if (std::fabs(f - freq) <= 1e-6 * std::max(std::fabs(f), 1.0))
            return int(i);
    }
    return -1;
}

void CZoFuncElement::SetDataIndices(const std::vector<double>& freqs)
{
    const size_t n = std::min(freqs.size(), m_freqs.size());
    std::copy_n(freqs.begin(), n, m_freqs.begin());
}

void CZoFuncElement::SetDataCount(int pointCount)
{
    const size_t points = size_t(std::max(pointCount, 0));
    m_freqs.resize(points, 0.0);
    // Points lie one after another, so resizing at the end leaves the kept ones in place: at width
    // 3, going from 4 to 5 points appends three zeros to the 12 values.
    m_values.resize(points * size_t(m_stride), 0.0);
}

void CZoFuncElement::Empty()
{
    std::fill(m_values.begin(), m_values.end(), 0.0);
}

void CZoFuncElement::SetAllValues(double value)
{
    std::fill(m_values.begin(), m_values.end(), value);
}

bool CZoFuncElement::HasSameData(const CZoFuncElement& other) const
{
    // Compares exactly, without the tolerance of GetDataIndex; a NaN among the values makes even a
    // function and its copy differ.
    return m_stride == other.m_stride && m_freqs == other.m_freqs && m_values == other.m_values;
}

void CZoFuncElement::CopyFuncData(const CZoFuncElement& other)
{
    if (this == &other)
        return;
    m_stride = other.m_stride;
    m_freqs = other.m_freqs;
    m_values = other.m_values;
}

void CZoFuncElement::RemapColumns(int newStride, const std::vector<int>& columnMap)
{
    const size_t points = m_freqs.size();
    // A second buffer is needed because the old and new positions of a point overlap. With width 3
    // and the map {2, -1, 0}, a point (5, 6, 7) becomes (7, 0, 5). The map must have at least
    // newStride entries; old columns it does not name are dropped.
    std::vector<double> values(points * size_t(newStride), 0.0);
    for (size_t p = 0; p < points; ++p) {
        const double* from = m_values.data() + p * size_t(m_stride);
        double* to = values.data() + p * size_t(newStride);
        for (int k = 0; k < newStride; ++k) {
            const int old = columnMap[size_t(k)];
            if (old >= 0 && old < m_stride)
                to[k] = from[old];
        }
    }
    m_values = std::move(values);
    // Set last, since the loop above still steps through the old block by the old width.
    m_stride = newStride;
}

bool CZoFuncElement::Export(CZoTextFile& file) const
{
    file.SetError(QStringLiteral("%1: the function \"%2\" has no text form").arg(file.GetFileName(), GetName()));
    return false;
}

bool CZoFuncElement::Import(CZoTextFile& file)
{
    QString line;
    file.ReadString(line);
    file.SetError(QStringLiteral("%1: a function of this kind has no text form").arg(file.GetFileName()));
    return false;
}

bool CZoFuncElement::WriteHeader(CZoTextFile& file, const QStringList& extra) const
{
    QString text = QLatin1Char('[') + GetName() + QStringLiteral("]\t") + QString::number(GetID());
    for (const QString& field : extra)
        text += QLatin1Char('\t') + field;
    text += QLatin1Char('\n');
    return file.WriteString(text);
}

bool CZoFuncElement::WriteValueLine(CZoTextFile& file, const QStringList& labels, int column) const
{
    QString text = labels.join(QLatin1Char('\t'));
    // A value takes up to 16 characters with a two-digit exponent: the tab plus 15 for a text such
    // as -1.23456789e+01. The extra 1 is the line end.
    text.reserve(text.size() + int(m_freqs.size()) * 16 + 1);
    for (size_t p = 0; p < m_freqs.size(); ++p)
        text += QLatin1Char('\t') + CZoTextFile::FormatE8(m_values[p * size_t(m_stride) + size_t(column)]);
    text += QLatin1Char('\n');
    return file.WriteString(text);
}

bool CZoFuncElement::ReadHeader(CZoTextFile& file, QString& name, int& typeId, QStringList& extra)
{
    QString line;
    // Returns without setting an error here, unlike the malformed header below, so a caller can
    // tell the end of a block from a bad one.
    if (!file.ReadString(line) || line.isEmpty())
        return false; // the end of a block, consumed
    const QStringList fields = line.split(QLatin1Char('\t'));
    const QString& title = fields[0];
    if (fields.size() < 2 || title.size() < 2 || !title.startsWith(QLatin1Char('['))
        || !title.endsWith(QLatin1Char(']')) || !CZoTextFile::ParseInt(fields[1], typeId)) {
        file.SetError(QStringLiteral("%1, line %2: \"[name]\\ttype\" expected as the header of a function")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber()));
        return false;
    }
    // "[Plate]\t42\tx" gives the name Plate, type 42 and one extra field, x. Just the outer
    // brackets are cut, so a name may contain brackets itself.
    name = title.mid(1, title.size() - 2);
    extra = fields.mid(2);
    return true;
}

bool CZoFuncElement::ReadValueLine(CZoTextFile& file, int labelCount, QStringList& labels, std::vector<double>& values,
                                   int pointCount)
{
    QString line;
    if (!file.ReadString(line)) {
        file.SetError(QStringLiteral("%1, line %2: the file ends inside a function (it was cut short)")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber()));
        return false;
    }
    const QList<QStringView> fields = QStringView(line).split(QLatin1Char('\t'));
    const int valueCount = int(fields.size()) - labelCount;
    // Splitting an empty line still yields one empty field, which would otherwise pass as a single
    // label with no values; hence the separate test.
    if (line.isEmpty() || valueCount < 0 || (pointCount >= 0 && valueCount != pointCount)) {
        file.SetError(QStringLiteral("%1, line %2: %3 labels and %4 values expected")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(labelCount)
                          .arg(pointCount));
        return false;
    }
    labels.clear();
    for (int i = 0; i < labelCount; ++i)
        labels.append(fields[i].toString());
    // The outputs are filled while parsing, so a bad number leaves them partly written. Callers
    // pass locals, as CZoFunc::Import does, to keep the object unchanged.
    values.resize(size_t(valueCount));
    for (int i = 0; i < valueCount; ++i) {
        if (!CZoTextFile::ParseDouble(fields[labelCount + i], values[size_t(i)])) {
            file.SetError(QStringLiteral("%1, line %2: \"%3\" is not a number")
                              .arg(file.GetFileName())
                              .arg(file.GetLineNumber())
                              .arg(fields[labelCount + i].left(40).toString()));
            return false;
        }
    }
    return true;
}

void CZoFuncElement::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kFuncElementSchema);
        ar << int32_t(m_stride);
        ar.WriteDoubles(m_freqs);
        ar.WriteDoubles(m_values);
        return;
    }
    ar.ReadSchema(kFuncElementSchema, "CZoFuncElement");
    int32_t stride = 0;
    ar >> stride;
    std::vector<double> freqs;
    std::vector<double> values;
    ar.ReadDoubles(freqs);
    // Tested before the size comparison, where the cast to unsigned would turn a negative width
    // into a huge one.
    if (stride < 0)
        ar.Fail(QStringLiteral("a function with a negative width"));
    ar.ReadDoubles(values);
    // Restores the size rule for data from outside: 3 points of width 4 must come with exactly 12
    // values. The members are assigned after this check.
    if (uint64_t(freqs.size()) * uint64_t(stride) != uint64_t(values.size()))
        ar.Fail(QStringLiteral("function \"%1\": %2 values do not fill %3 points of width %4")
                    .arg(GetName().left(64))
                    .arg(values.size())
                    .arg(freqs.size())
                    .arg(stride));
    m_stride = stride;
    m_freqs = std::move(freqs);
    m_values = std::move(values);
}
