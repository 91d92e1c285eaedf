// A band function with one value per point, row subsystem and column subsystem. An SEA model
// couples each subsystem to a handful of others, so only the entries that were ever given a
// nonzero value (the couplings) are stored: a list of (row, column) pairs shared by all points,
// each with its values of every point side by side. An entry that is not stored reads as 0.
// Walkers go through the couplings (GetCouplingCount, GetCouplingRow, GetCouplingCol,
// GetCouplingValues); a dense block of one point is made only for a caller that needs one, for
// the length of that call (GetBandData, FillBand).
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

class CZoMatFunc;

/// The writable value of one entry: reading it never stores anything; writing a nonzero value
/// into an entry that is not stored adds the coupling.
class CZoMatValueRef {
public:
    CZoMatValueRef(CZoMatFunc& func, int point, int row, int col) : m_func(func), m_point(point), m_row(row), m_col(col) {}
    operator double() const;
    CZoMatValueRef& operator=(double value);
    CZoMatValueRef& operator=(const CZoMatValueRef& other) { return *this = double(other); }
    CZoMatValueRef& operator+=(double value) { return *this = double(*this) + value; }
    CZoMatValueRef& operator-=(double value) { return *this = double(*this) - value; }
    CZoMatValueRef& operator*=(double value) { return *this = double(*this) * value; }
    CZoMatValueRef& operator/=(double value) { return *this = double(*this) / value; }

private:
    CZoMatFunc& m_func;
    int m_point;
    int m_row;
    int m_col;
};

class CZoMatFunc : public CZoFuncElement {
    DECLARE_SERIAL(CZoMatFunc)
public:
    CZoMatFunc();
    /// Holds its own copies of the tables.
    CZoMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols, int pointCount,
               CMElement* parent = nullptr, int typeId = 0);

    CZoMatValueRef DataValue(int point, int row, int col) { return CZoMatValueRef(*this, point, row, col); }
    double DataValue(int point, int row, int col) const
    {
        const int k = FindCoupling(row, col);
        return k < 0 ? 0.0 : m_pairValues[size_t(k) * size_t(GetDataCount()) + size_t(point)];
    }
    /// Sets an entry; a nonzero value for an entry not stored adds its coupling.
    void SetDataValue(int point, int row, int col, double value);

    /// The dense row-major block of point b (GetRowSubsystemCount() x GetColSubsystemCount()),
    /// made for the caller.
    std::vector<double> GetBandData(int point) const;
    /// Writes the dense row-major block of point b into `block` (rows x cols values).
    void FillBand(int point, double* block) const;
    /// Every value in the dense layout, block after block: value(b, r, c) = [(b*R + r)*C + c].
    /// Made for the caller (hides the base member, whose storage a matrix does not use).
    std::vector<double> GetValues() const;

    // --- the couplings: the stored entries, in the order they were added -----------------------
    int GetCouplingCount() const { return int(m_pairRow.size()); }
    int GetCouplingRow(int k) const { return m_pairRow[size_t(k)]; }
    int GetCouplingCol(int k) const { return m_pairCol[size_t(k)]; }
    /// The values of coupling k, one per point.
    const double* GetCouplingValues(int k) const { return m_pairValues.data() + size_t(k) * size_t(GetDataCount()); }
    double* GetCouplingValues(int k) { return m_pairValues.data() + size_t(k) * size_t(GetDataCount()); }
    /// Rows and columns of all couplings (GetCouplingCount() each); the values of all couplings
    /// follow each other from GetCouplingValues(0).
    const int32_t* GetCouplingRows() const { return m_pairRow.data(); }
    const int32_t* GetCouplingCols() const { return m_pairCol.data(); }
    /// The coupling of (row, col), -1 when it is not stored.
    int FindCoupling(int row, int col) const
    {
        if (m_pairOf.empty())
            return -1;
        const auto it = m_pairOf.find(Key(row, col));
        return it == m_pairOf.end() ? -1 : it->second;
    }
    /// The coupling of (row, col), added with zeros when it is not stored.
    int AddCoupling(int row, int col);
    /// The couplings in row-major order of their entries.
    std::vector<int> SortedCouplings() const;
    /// The couplings of one row, by ascending column, and of one column, by ascending row: the
    /// order a dense walk meets them in, so sums over them add in the same order. The index is
    /// made on first use after the couplings changed; the spans hold until they change again.
    std::span<const int32_t> GetRowCouplings(int row) const;
    std::span<const int32_t> GetColCouplings(int col) const;

    /// Positions of a name, -1 when absent.
    int GetRowIndex(const QString& name) const { return m_rows.GetIndex(name); }
    int GetColIndex(const QString& name) const { return m_cols.GetIndex(name); }
    int GetRowSubsystemCount() const { return m_rows.GetCount(); }
    int GetColSubsystemCount() const { return m_cols.GetCount(); }
    const QString& GetRowSubsystem(int i) const { return m_rows.GetAt(i); }
    const QString& GetColSubsystem(int i) const { return m_cols.GetAt(i); }
    const CZoSubsystemTable& GetRowTable() const { return m_rows; }
    const CZoSubsystemTable& GetColTable() const { return m_cols; }
    /// New tables: entries whose row and column names are in both keep their values.
    void SetTables(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols);
    /// New names for the same rows and columns (tables of the same sizes): every entry keeps its
    /// value by position. False, nothing changed, when the sizes differ.
    bool RenameTables(const CZoSubsystemTable& rows, const CZoSubsystemTable& cols);

    /// Every value 0 (the couplings are dropped); points and frequencies stay.
    void Empty() override;
    /// Every entry of the matrix holds `value` (0 drops the couplings).
    void SetAllValues(double value) override;
    /// Changes the number of points (hides the base member: the couplings hold the values).
    void SetDataCount(int pointCount);

    /// Copies tables, frequencies and values; name, type, parent and children stay.
    CZoMatFunc& operator=(const CZoMatFunc& other);
    /// Same tables, frequencies and entries (an entry not stored equals a stored 0).
    bool operator==(const CZoMatFunc& other) const;

    /// "[name]\t<type>\t<rows>\t<cols>\t<entries>", the row names, the column names, then one
    /// line per entry that is nonzero in some point: row name, column name and the values.
    bool Export(CZoTextFile& file) const override;
    /// Entries are matched by name: a function without tables takes those of the text; one
    /// with tables skips entries whose names it does not hold. Unlisted entries become 0.
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

protected:
    static uint64_t Key(int row, int col) { return (uint64_t(uint32_t(row)) << 32) | uint32_t(col); }
    void ClearCouplings();
    void RebuildPairIndex();

    CZoSubsystemTable m_rows;
    CZoSubsystemTable m_cols;
    std::vector<int32_t> m_pairRow;
    std::vector<int32_t> m_pairCol;
    /// GetDataCount() values per coupling, coupling after coupling.
    std::vector<double> m_pairValues;
    std::unordered_map<uint64_t, int32_t> m_pairOf;

private:
    /// Couplings by row and by column (compressed: starts of each row/column, then the ids).
    /// Made lazily by readers, possibly from several threads; a copy starts empty.
    struct LineIndex {
        LineIndex() = default;
        LineIndex(const LineIndex&) {}
        LineIndex& operator=(const LineIndex&)
        {
            valid.store(false);
            return *this;
        }
        std::atomic<bool> valid{false};
        std::mutex lock;
        std::vector<int32_t> rowStart;
        std::vector<int32_t> rowIds;
        std::vector<int32_t> colStart;
        std::vector<int32_t> colIds;
    };
    void InvalidateIndex() { m_index.valid.store(false, std::memory_order_release); }
    const LineIndex& Index() const;
    mutable LineIndex m_index;
};

inline CZoMatValueRef::operator double() const
{
    return static_cast<const CZoMatFunc&>(m_func).DataValue(m_point, m_row, m_col);
}

inline CZoMatValueRef& CZoMatValueRef::operator=(double value)
{
    m_func.SetDataValue(m_point, m_row, m_col, value);
    return *this;
}
