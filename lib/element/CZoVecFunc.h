// A band function with one value per point and subsystem of its table, addressed point first.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"

class CZoVecFunc : public CZoFuncElement {
    DECLARE_SERIAL(CZoVecFunc)
public:
    CZoVecFunc();
    /// Holds its own copy of `table`.
    CZoVecFunc(const QString& name, const CZoSubsystemTable& table, int pointCount,
               CMElement* parent = nullptr, int typeId = 0);

    double& DataValue(int point, int subsystem) { return m_values[Offset(point, subsystem)]; }
    double DataValue(int point, int subsystem) const { return m_values[Offset(point, subsystem)]; }

    /// Position of `name` in the table, -1 when absent.
    int GetIndex(const QString& name) const { return m_table.GetIndex(name); }
    int GetSubsystemCount() const { return m_table.GetCount(); }
    /// Name of column i; an empty text outside the table.
    const QString& GetSubsystem(int i) const { return m_table.GetAt(i); }
    const CZoSubsystemTable& GetSubsystemTable() const { return m_table; }
    /// Gives the function a new table: a column whose name is in both keeps its values (found
    /// by name), a new name gets zeros.
    void SetSubsystemTable(const CZoSubsystemTable& table);

    /// Copies table, frequencies and values; name, type, parent and children stay.
    CZoVecFunc& operator=(const CZoVecFunc& other);
    bool operator==(const CZoVecFunc& other) const;

    /// "[name]\t<type>\t<columns>", then one line per column: its name and its values.
    bool Export(CZoTextFile& file) const override;
    /// Lines are matched to the table by name: a function without a table takes the names of
    /// the text; one with a table skips the names it does not hold.
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

protected:
    /// Further header fields after the column count (the cavities of cavity functions).
    virtual QStringList ExtraHeaderFields() const { return QStringList(); }
    /// Takes the further fields read back; false (nothing taken) when they do not fit.
    virtual bool AcceptExtraHeaderFields(const QStringList& fields) { return true; }

    size_t Offset(int point, int subsystem) const { return size_t(point) * size_t(m_stride) + size_t(subsystem); }

    CZoSubsystemTable m_table;
};
