// A band function with one value per point, row subsystem and column subsystem. The values of
// a point form one row-major block: value(b, r, c) = data[(b*R + r)*C + c], and GetBandData
// hands that block to solvers without a copy.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"

class CZoMatFunc : public CZoFuncElement {
    DECLARE_SERIAL(CZoMatFunc)
public:
    CZoMatFunc();
    /// Holds its own copies of the tables.
    CZoMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols, int pointCount,
               CMElement* parent = nullptr, int typeId = 0);

    double& DataValue(int point, int row, int col) { return m_values[Offset(point, row, col)]; }
    double DataValue(int point, int row, int col) const { return m_values[Offset(point, row, col)]; }
    /// The row-major block of point b (GetRowSubsystemCount() x GetColSubsystemCount()).
    double* GetBandData(int point) { return GetPointData(point); }
    const double* GetBandData(int point) const { return GetPointData(point); }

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

    /// Copies tables, frequencies and values; name, type, parent and children stay.
    CZoMatFunc& operator=(const CZoMatFunc& other);
    bool operator==(const CZoMatFunc& other) const;

    /// "[name]\t<type>\t<rows>\t<cols>\t<entries>", the row names, the column names, then one
    /// line per entry that is nonzero in some point: row name, column name and the values.
    bool Export(CZoTextFile& file) const override;
    /// Entries are matched by name: a function without tables takes those of the text; one
    /// with tables skips entries whose names it does not hold. Unlisted entries become 0.
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

protected:
    size_t Offset(int point, int row, int col) const
    {
        return (size_t(point) * size_t(m_rows.GetCount()) + size_t(row)) * size_t(m_cols.GetCount()) + size_t(col);
    }

    CZoSubsystemTable m_rows;
    CZoSubsystemTable m_cols;
};
