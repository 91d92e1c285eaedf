/*
 * Keeps a matrix function as parallel arrays: coupling k has its row and column in m_pairRow and
 * m_pairCol and its P point values in m_pairValues from k * P on, P being GetDataCount(). m_pairOf
 * finds k from a packed (row, column) key, and the lazily built line index lists the couplings of
 * a row or column. Code that adds, drops or renumbers couplings must keep the arrays and the map
 * in step and call InvalidateIndex. Import and the loading half of Serialize collect couplings in
 * local containers and move them into the members after their checks on the input.
 */
#include "element/CZoMatFunc.h"

#include "element/CZoTextFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

IMPLEMENT_SERIAL(CZoMatFunc, CZoFuncElement)

namespace {
// 1: every entry of every point (rows x cols values per point); 2: the couplings only.
constexpr uint16_t kMatFuncSchema = 2;

/// A point's dense block must stay countable in an int: solvers take one band as a block.
void CheckWidth(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols)
{
    // Both counts are widened before the multiplication, so the product cannot wrap before it is
    // compared. 50000 x 50000 gives 2500000000, which is above INT_MAX and throws.
    const uint64_t width = uint64_t(rows.GetCount()) * uint64_t(cols.GetCount());
    if (width > uint64_t(INT_MAX))
        throw std::bad_array_new_length();
}

// Splits the line at tabs and accepts it only when the first field is the tag and exactly `count`
// names follow: "#Rows", "A", "B" passes for a count of 2. A table without names is the bare tag,
// which splits into one field and matches a count of 0. `names` is assigned only on success.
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

// Without points, rows or columns, this is the state in which Import adopts the tables and the
// point count of the text.
CZoMatFunc::CZoMatFunc() : CZoFuncElement(QString(), 0, nullptr, 0, 0) {}

CZoMatFunc::CZoMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols,
                       int pointCount, CMElement* parent, int typeId)
    : CZoFuncElement(name, pointCount, parent, typeId, 0), m_rows(rows), m_cols(cols)
{
    // The base class gets a width of 0 because the values live in m_pairValues, so the size limit
    // on rows x columns has to be checked here.
    CheckWidth(rows, cols);
}

// Indexes are not checked here; the caller must pass a point, row and column inside the function.
void CZoMatFunc::SetDataValue(int point, int row, int col, double value)
{
    int k = FindCoupling(row, col);
    if (k < 0) {
        // Writing 0 to an entry that is not stored changes nothing, so no coupling is made for it.
        // A coupling that exists is kept even when all its values become 0; the writers leave such
        // couplings out later.
        if (value == 0.0)
            return;
        k = AddCoupling(row, col);
    }
    // With 3 points, point 1 of coupling 2 is at 2 * 3 + 1 = 7.
    m_pairValues[size_t(k) * size_t(GetDataCount()) + size_t(point)] = value;
}

// The new coupling gets the next free number, so existing numbers stay valid. Pointers from
// GetCouplingValues do not: growing m_pairValues may move the storage.
int CZoMatFunc::AddCoupling(int row, int col)
{
    // One lookup both finds an existing coupling and reserves the number of a new one. The number
    // is the size of m_pairRow before the push below, which is the position the new row will take.
    const auto [it, added] = m_pairOf.try_emplace(Key(row, col), int32_t(m_pairRow.size()));
    if (!added)
        return it->second;
    m_pairRow.push_back(row);
    m_pairCol.push_back(col);
    m_pairValues.resize(m_pairValues.size() + size_t(GetDataCount()), 0.0);
    InvalidateIndex();
    return it->second;
}

// Double-checked locking: once the index is valid, readers pass without taking the mutex. The lock
// only orders readers that build the index; changing couplings while other threads read needs
// synchronisation by the caller.
const CZoMatFunc::LineIndex& CZoMatFunc::Index() const
{
    LineIndex& ix = m_index;
    if (ix.valid.load(std::memory_order_acquire))
        return ix;
    std::lock_guard guard(ix.lock);
    // Another reader may have built the index while this one waited for the lock.
    if (ix.valid.load(std::memory_order_relaxed))
        return ix;
    const size_t R = size_t(m_rows.GetCount());
    const size_t C = size_t(m_cols.GetCount());
    const size_t K = m_pairRow.size();
    // Counting sorts: by row (any order within), then by column in row order (columns get
    // ascending rows), then by row in column order (rows get ascending columns).
    auto bucket = [K](const std::vector<int32_t>& key, size_t lines, std::vector<int32_t>& start,
                      std::vector<int32_t>& ids, auto&& order) {
        // Counts go one slot to the right, so the running sum turns them into start positions.
        // Rows {2, 0, 2} with 3 lines count to {0, 1, 0, 2} and sum to {0, 1, 1, 3}: row 0 owns
        // slot 0, row 1 nothing, row 2 slots 1 and 2.
        start.assign(lines + 1, 0);
        for (size_t k = 0; k < K; ++k)
            ++start[size_t(key[k]) + 1];
        for (size_t i = 0; i < lines; ++i)
            start[i + 1] += start[i];
        // A moving copy of the starts gives the next free slot of each line, while `start` itself
        // stays intact for the readers. Ids are placed in the order they are fed in, so each pass
        // keeps the order of the pass before it within a line.
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        ids.assign(K, 0);
        order([&](int32_t k) { ids[size_t(fill[size_t(key[size_t(k)])]++)] = k; });
    };
    std::vector<int32_t> byRowStart;
    std::vector<int32_t> byRowIds;
    bucket(m_pairRow, R, byRowStart, byRowIds, [K](auto put) {
        for (size_t k = 0; k < K; ++k)
            put(int32_t(k));
    });
    bucket(m_pairCol, C, ix.colStart, ix.colIds, [&byRowIds](auto put) {
        for (int32_t k : byRowIds)
            put(k);
    });
    bucket(m_pairRow, R, ix.rowStart, ix.rowIds, [&ix](auto put) {
        for (int32_t k : ix.colIds)
            put(k);
    });
    // The release store comes last and pairs with the acquire load at the top: a thread that sees
    // `valid` also sees the finished vectors.
    ix.valid.store(true, std::memory_order_release);
    return ix;
}

std::span<const int32_t> CZoMatFunc::GetRowCouplings(int row) const
{
    const LineIndex& ix = Index();
    // The starts hold one more element than there are rows, so the last valid row is size - 2. Any
    // other row yields an empty span instead of an error.
    if (row < 0 || size_t(row) + 1 >= ix.rowStart.size())
        return {};
    return {ix.rowIds.data() + ix.rowStart[size_t(row)], size_t(ix.rowStart[size_t(row) + 1] - ix.rowStart[size_t(row)])};
}

std::span<const int32_t> CZoMatFunc::GetColCouplings(int col) const
{
    const LineIndex& ix = Index();
    if (col < 0 || size_t(col) + 1 >= ix.colStart.size())
        return {};
    return {ix.colIds.data() + ix.colStart[size_t(col)], size_t(ix.colStart[size_t(col) + 1] - ix.colStart[size_t(col)])};
}

std::vector<int> CZoMatFunc::SortedCouplings() const
{
    std::vector<int> order(m_pairRow.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    // Key holds the row in its upper 32 bits, so comparing keys compares rows first and columns
    // second. Each entry has one coupling at most, so there are no ties and the result does not
    // depend on the order of insertion.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return Key(m_pairRow[size_t(a)], m_pairCol[size_t(a)]) < Key(m_pairRow[size_t(b)], m_pairCol[size_t(b)]);
    });
    return order;
}

std::vector<double> CZoMatFunc::GetBandData(int point) const
{
    std::vector<double> block(size_t(m_rows.GetCount()) * size_t(m_cols.GetCount()), 0.0);
    FillBand(point, block.data());
    return block;
}

// Block p starts at p times rows x columns, and FillBand clears each block before it fills it.
// This expands the whole matrix, so its cost follows the dense size and not the number of
// couplings.
std::vector<double> CZoMatFunc::GetValues() const
{
    const size_t block = size_t(m_rows.GetCount()) * size_t(m_cols.GetCount());
    std::vector<double> values(block * size_t(GetDataCount()));
    for (int p = 0; p < GetDataCount(); ++p)
        FillBand(p, values.data() + block * size_t(p));
    return values;
}

void CZoMatFunc::FillBand(int point, double* block) const
{
    const size_t C = size_t(m_cols.GetCount());
    // Only stored entries are written below, so the zeros for all others have to be put in first.
    // The caller's buffer must hold rows x columns values.
    std::fill_n(block, size_t(m_rows.GetCount()) * C, 0.0);
    const size_t P = size_t(GetDataCount());
    for (size_t k = 0; k < m_pairRow.size(); ++k)
        block[size_t(m_pairRow[k]) * C + size_t(m_pairCol[k])] = m_pairValues[k * P + size_t(point)];
}

void CZoMatFunc::ClearCouplings()
{
    m_pairRow.clear();
    m_pairCol.clear();
    m_pairValues.clear();
    m_pairOf.clear();
    InvalidateIndex();
}

// Needed after the pair arrays were replaced or renumbered as a whole. emplace keeps the first
// coupling of a repeated pair, so a map smaller than the arrays reveals a duplicate; Serialize
// relies on this.
void CZoMatFunc::RebuildPairIndex()
{
    InvalidateIndex();
    m_pairOf.clear();
    m_pairOf.reserve(m_pairRow.size());
    for (size_t k = 0; k < m_pairRow.size(); ++k)
        m_pairOf.emplace(Key(m_pairRow[k], m_pairCol[k]), int32_t(k));
}

// Moves each coupling to the new position of its names and drops those that lost a name. For old
// rows A, B, C and new rows C, A, rowTo becomes {1, -1, 0}: couplings of B go, those of A move to
// row 1 and those of C to row 0.
void CZoMatFunc::SetTables(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols)
{
    CheckWidth(rows, cols);
    // Where each old row and column goes (-1: its name is not in the new table).
    std::vector<int> rowTo(size_t(m_rows.GetCount()), -1);
    std::vector<int> colTo(size_t(m_cols.GetCount()), -1);
    for (int r = 0; r < rows.GetCount(); ++r) {
        const int old = m_rows.GetIndex(rows.GetAt(r));
        // When several new positions lead to the same old one, the first position wins.
        if (old >= 0 && rowTo[size_t(old)] < 0)
            rowTo[size_t(old)] = r;
    }
    for (int c = 0; c < cols.GetCount(); ++c) {
        const int old = m_cols.GetIndex(cols.GetAt(c));
        if (old >= 0 && colTo[size_t(old)] < 0)
            colTo[size_t(old)] = c;
    }
    const size_t P = size_t(GetDataCount());
    size_t kept = 0;
    // Compacts in place. `kept` never passes k, so a write lands only on couplings already
    // handled, and the value blocks copied are at least P apart and cannot overlap.
    for (size_t k = 0; k < m_pairRow.size(); ++k) {
        const int r = rowTo[size_t(m_pairRow[k])];
        const int c = colTo[size_t(m_pairCol[k])];
        if (r < 0 || c < 0)
            continue;
        m_pairRow[kept] = r;
        m_pairCol[kept] = c;
        if (kept != k)
            std::copy_n(m_pairValues.begin() + ptrdiff_t(k * P), P, m_pairValues.begin() + ptrdiff_t(kept * P));
        ++kept;
    }
    m_pairRow.resize(kept);
    m_pairCol.resize(kept);
    m_pairValues.resize(kept * P);
    // Positions and coupling numbers have both changed, so the old keys and ids are useless. The
    // tables are replaced last because the mapping above looks names up in the old ones.
    RebuildPairIndex();
    m_rows = rows;
    m_cols = cols;
}

// The map and the line index hold positions and not names, so both remain valid and need no
// rebuild.
bool CZoMatFunc::RenameTables(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols)
{
    if (rows.GetCount() != m_rows.GetCount() || cols.GetCount() != m_cols.GetCount())
        return false;
    m_rows = rows;
    m_cols = cols;
    return true;
}

void CZoMatFunc::Empty()
{
    ClearCouplings();
}

void CZoMatFunc::SetAllValues(double value)
{
    ClearCouplings();
    if (value == 0.0)
        return;
    const int R = m_rows.GetCount();
    const int C = m_cols.GetCount();
    // Adds the couplings in row-major order, so entry (r, c) becomes coupling r * C + c. A nonzero
    // value therefore makes the storage fully dense.
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            AddCoupling(r, c);
    std::fill(m_pairValues.begin(), m_pairValues.end(), value);
}

void CZoMatFunc::SetDataCount(int pointCount)
{
    // The old count must be read before the base class changes it, as it is the spacing of the
    // values still held in m_pairValues.
    const size_t oldP = size_t(GetDataCount());
    CZoFuncElement::SetDataCount(pointCount);
    const size_t P = size_t(GetDataCount());
    if (P == oldP)
        return;
    // The spacing between couplings changes with the point count, so a plain resize would mix up
    // their values. Going from 3 points to 2, coupling 1 moves from slots 3 and 4 to 2 and 3 and
    // loses its last point; added points start at 0.
    std::vector<double> values(m_pairRow.size() * P, 0.0);
    const size_t keep = std::min(P, oldP);
    for (size_t k = 0; k < m_pairRow.size(); ++k)
        std::copy_n(m_pairValues.begin() + ptrdiff_t(k * oldP), keep, values.begin() + ptrdiff_t(k * P));
    m_pairValues = std::move(values);
}

CZoMatFunc& CZoMatFunc::operator=(const CZoMatFunc& other)
{
    if (this != &other) {
        CopyFuncData(other);
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        m_pairRow = other.m_pairRow;
        m_pairCol = other.m_pairCol;
        m_pairValues = other.m_pairValues;
        m_pairOf = other.m_pairOf;
        // The line index is not copied along; it is rebuilt from the new couplings when a reader
        // first asks for it.
        InvalidateIndex();
    }
    return *this;
}

bool CZoMatFunc::operator==(const CZoMatFunc& other) const
{
    if (!(m_rows == other.m_rows && m_cols == other.m_cols && HasSameData(other)))
        return false;
    const int P = GetDataCount();
    // Each stored entry of either side must read the same on the other.
    auto covered = [P](const CZoMatFunc& a, const CZoMatFunc& b) {
        for (int k = 0; k < a.GetCouplingCount(); ++k) {
            const double* v = a.GetCouplingValues(k);
            const int kb = b.FindCoupling(a.GetCouplingRow(k), a.GetCouplingCol(k));
            for (int p = 0; p < P; ++p)
                if (v[p] != (kb < 0 ? 0.0 : b.GetCouplingValues(kb)[p]))
                    return false;
        }
        return true;
    };
    return covered(*this, other) && covered(other, *this);
}

bool CZoMatFunc::Export(CZoTextFile& file) const
{
    const int points = GetDataCount();
    // The header states the number of entries, so they are selected before anything is written. A
    // NaN counts as nonzero and is kept; with no points no entry qualifies.
    std::vector<int> entries;
    for (int k : SortedCouplings()) {
        const double* v = GetCouplingValues(k);
        if (std::any_of(v, v + points, [](double x) { return x != 0.0; }))
            entries.push_back(k);
    }

    auto nameLine = [](const char* tag, const CZoSubsystemTable& table) {
        QString text = QLatin1String(tag);
        for (const QString& name : table.Names())
            text += QLatin1Char('\t') + name;
        return text + QLatin1Char('\n');
    };
    const QStringList header{QString::number(m_rows.GetCount()), QString::number(m_cols.GetCount()),
                             QString::number(entries.size())};
    if (!WriteHeader(file, header) || !file.WriteString(nameLine("#Rows", m_rows))
        || !file.WriteString(nameLine("#Cols", m_cols)))
        return false;
    for (int k : entries) {
        const double* v = GetCouplingValues(k);
        QString text = m_rows.GetAt(GetCouplingRow(k)) + QLatin1Char('\t') + m_cols.GetAt(GetCouplingCol(k));
        text.reserve(text.size() + points * 16 + 1);
        for (int p = 0; p < points; ++p)
            text += QLatin1Char('\t') + CZoTextFile::FormatE8(v[p]);
        text += QLatin1Char('\n');
        if (!file.WriteString(text))
            return false;
    }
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

    // The names of the text are adopted only when both tables are empty. Otherwise the tables stay
    // as they are and merely select which entries are taken.
    const bool takeTables = m_rows.GetCount() == 0 && m_cols.GetCount() == 0;
    CZoSubsystemTable rows = m_rows;
    CZoSubsystemTable cols = m_cols;
    if (takeTables) {
        for (const QString& n : rowNames)
            rows.Add(n);
        for (const QString& n : colNames)
            cols.Add(n);
    }
    // -1 leaves the point count open until the first entry line settles it, which is possible only
    // for a function with neither tables nor points. In all other cases the present count is
    // passed on to ReadValueLine.
    int points = GetDataCount() > 0 || !takeTables ? GetDataCount() : -1;
    // A band of the matrix is still made as one block by the solvers.
    QString tooLarge;
    const QString what = QStringLiteral("matrix function \"%1\"").arg(name.left(64));
    if (!CheckSize(1, uint64_t(rows.GetCount()) * uint64_t(cols.GetCount()), what, tooLarge)) {
        file.SetError(QStringLiteral("%1, line %2: %3").arg(file.GetFileName()).arg(file.GetLineNumber()).arg(tooLarge));
        return false;
    }

    std::vector<int32_t> readRow;
    std::vector<int32_t> readCol;
    std::vector<double> readValues;
    std::unordered_map<uint64_t, int32_t> readOf;
    QStringList labels;
    std::vector<double> values;
    for (int i = 0; i < entries; ++i) {
        if (!ReadValueLine(file, 2, labels, values, points))
            return false;
        // Set before the names are looked up, so an entry that is skipped still fixes the count
        // for the lines after it.
        points = int(values.size());
        const int r = rows.GetIndex(labels[0]);
        const int c = cols.GetIndex(labels[1]);
        if (r < 0 || c < 0)
            continue;
        const auto [it, added] = readOf.try_emplace(Key(r, c), int32_t(readRow.size()));
        if (added) {
            readRow.push_back(r);
            readCol.push_back(c);
            readValues.insert(readValues.end(), values.begin(), values.end());
        } else {
            // A pair listed again overwrites the earlier values in place, so the last line wins
            // and no second coupling arises.
            std::copy(values.begin(), values.end(), readValues.begin() + ptrdiff_t(size_t(it->second) * values.size()));
        }
    }
    if (points < 0)
        points = GetDataCount();

    // Name, type, tables and couplings are assigned only from here on, after every line was read,
    // so a bad line does not leave them half replaced.
    SetName(name);
    SetID(typeId);
    if (takeTables) {
        m_rows = rows;
        m_cols = cols;
        // Points added here get frequency 0. With tables already present the count was fixed from
        // the start, so no resize is needed.
        m_freqs.resize(size_t(points), 0.0);
    }
    m_pairRow = std::move(readRow);
    m_pairCol = std::move(readCol);
    m_pairValues = std::move(readValues);
    m_pairOf = std::move(readOf);
    InvalidateIndex();
    return true;
}

void CZoMatFunc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZoFuncElement::Serialize(ar);
        ar.WriteSchema(kMatFuncSchema);
        m_rows.Serialize(ar);
        m_cols.Serialize(ar);
        const size_t P = size_t(GetDataCount());
        // Entries that hold 0 in every point are written as absent. The lists are written
        // coupling by coupling: a save makes no copy of the values.
        std::vector<int> written = SortedCouplings();
        // Works on the list of numbers alone, so saving does not alter the function. With no
        // points every coupling counts as all zero and none is written.
        std::erase_if(written, [&](int k) {
            const double* v = GetCouplingValues(k);
            return std::all_of(v, v + P, [](double x) { return x == 0.0; });
        });
        // The layout of WriteInts, WriteInts and WriteDoubles.
        ar.WriteCount(written.size());
        for (int k : written)
            ar << m_pairRow[size_t(k)];
        ar.WriteCount(written.size());
        for (int k : written)
            ar << m_pairCol[size_t(k)];
        // One count covers the values of all couplings, which then follow without separators. The
        // reader recovers the blocks from the number of pairs and the point count.
        ar.WriteCount(written.size() * P);
        for (int k : written) {
            const double* v = GetCouplingValues(k);
            if (ar.IsFiniteOnly() && !std::all_of(v, v + P, [](double x) { return std::isfinite(x); }))
                ar.Fail(QStringLiteral("a value to be stored is not a finite number"));
            ar.WriteBytes(v, P * sizeof(double));
        }
        return;
    }
    // The base part comes first here as it does when storing. It supplies the point count and
    // m_stride, which the checks below depend on.
    CZoFuncElement::Serialize(ar);
    const uint16_t schema = ar.ReadSchema(kMatFuncSchema, "CZoMatFunc");
    CZoSubsystemTable rows;
    CZoSubsystemTable cols;
    rows.Serialize(ar);
    cols.Serialize(ar);
    const uint64_t width = uint64_t(rows.GetCount()) * uint64_t(cols.GetCount());
    const size_t P = size_t(GetDataCount());
    std::vector<int32_t> pairRow;
    std::vector<int32_t> pairCol;
    std::vector<double> pairValues;
    if (schema < 2) {
        // The older layout: every entry of every point. Its nonzero entries become couplings.
        if (width != uint64_t(m_stride))
            ar.Fail(QStringLiteral("matrix function \"%1\": %2 x %3 names for blocks of %4 values")
                        .arg(GetName().left(64))
                        .arg(rows.GetCount())
                        .arg(cols.GetCount())
                        .arg(m_stride));
        const size_t C = size_t(cols.GetCount());
        // Entry e is numbered row by row: with 3 columns, e = 4 is row 1, column 1. Point p of it
        // lies at p * width + e, so the values are gathered across the blocks to stand side by
        // side. Without columns the width is 0 and the loop never divides by C.
        for (size_t e = 0; e < size_t(width); ++e) {
            bool nonzero = false;
            for (size_t p = 0; p < P && !nonzero; ++p)
                nonzero = m_values[p * size_t(width) + e] != 0.0;
            if (!nonzero)
                continue;
            pairRow.push_back(int32_t(e / C));
            pairCol.push_back(int32_t(e % C));
            for (size_t p = 0; p < P; ++p)
                pairValues.push_back(m_values[p * size_t(width) + e]);
        }
    } else {
        // This layout keeps its values with the couplings, so the base part must have been stored
        // with width 0.
        if (m_stride != 0)
            ar.Fail(QStringLiteral("matrix function \"%1\" of width %2").arg(GetName().left(64)).arg(m_stride));
        ar.ReadInts(pairRow);
        ar.ReadInts(pairCol);
        ar.ReadDoubles(pairValues);
        if (pairCol.size() != pairRow.size() || uint64_t(pairValues.size()) != uint64_t(pairRow.size()) * P)
            ar.Fail(QStringLiteral("matrix function \"%1\": %2 rows, %3 columns and %4 values of couplings in %5 points")
                        .arg(GetName().left(64))
                        .arg(pairRow.size())
                        .arg(pairCol.size())
                        .arg(pairValues.size())
                        .arg(P));
        // FillBand and the line index use these numbers as subscripts without checking them, so
        // each pair is tested against the tables before it is accepted.
        for (size_t k = 0; k < pairRow.size(); ++k)
            if (pairRow[k] < 0 || pairRow[k] >= rows.GetCount() || pairCol[k] < 0 || pairCol[k] >= cols.GetCount())
                ar.Fail(QStringLiteral("matrix function \"%1\": a coupling outside its %2 x %3 names")
                            .arg(GetName().left(64))
                            .arg(rows.GetCount())
                            .arg(cols.GetCount()));
    }
    if (width > uint64_t(INT_MAX))
        ar.Fail(QStringLiteral("matrix function \"%1\": %2 x %3 names are more than a real model has")
                    .arg(GetName().left(64))
                    .arg(rows.GetCount())
                    .arg(cols.GetCount()));
    // Frees the dense values an older layout brought in and returns the base to width 0, the state
    // the constructors set up.
    m_values.clear();
    m_values.shrink_to_fit();
    m_stride = 0;
    m_rows = std::move(rows);
    m_cols = std::move(cols);
    m_pairRow = std::move(pairRow);
    m_pairCol = std::move(pairCol);
    m_pairValues = std::move(pairValues);
    RebuildPairIndex();
    if (m_pairOf.size() != m_pairRow.size())
        ar.Fail(QStringLiteral("matrix function \"%1\": a coupling stored twice").arg(GetName().left(64)));
}
