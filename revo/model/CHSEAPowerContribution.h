// Where the power of a subsystem comes from and goes to: for every band, the signed net power
// from each other subsystem of the result (positive in, negative out) with the part of it that
// passes through leaks, the subsystem's own input power, rates against the larger of inflow and
// outflow, and both flows ranked. A child of a result data set, filled by the result's builders.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"
#include "model/CZoTableData.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CHSEAPowerContribution : public CZoFuncElement, public CZoTableData {
    DECLARE_SERIAL(CHSEAPowerContribution)
public:
    static constexpr uint16_t kSchema = 2;
    enum Table { kPower = 0, kLeak = 1, kRate = 2 };

    CHSEAPowerContribution();
    /// Named by the power-contribution string with `subsystem`; n is the table's count; tables zero.
    CHSEAPowerContribution(const QString& subsystem, const CZoSubsystemTable& table, int bandCount,
                           CMElement* parent = nullptr);

    /// The index of `name` in the table's subsystem table, -1 when absent (or no table).
    static int FindSubsystemIndex(const CHSEAPowerContribution* table, const QString& name);

    /// The result's subsystem table. It is not stored: after loading, the result hands it over.
    const CZoSubsystemTable& GetSubsystemTable() const { return m_subsystems; }
    void SetSubsystemTable(const CZoSubsystemTable& table) { m_subsystems = table; }
    /// Number of subsystem columns (without the input column).
    int GetColumnCount() const { return m_count; }

    /// One double of table 0 (power), 1 (leak) or 2 (rate); column may be n. Indices unchecked.
    double* GetDataPointer(int band, int column, int table);
    double GetValue(int band, int column, int table) const;

    /// Counts, totals, rates and ranks of every band.
    void Recalculate();
    double GetInflowTotal(int band) const;
    double GetOutflowTotal(int band) const;
    int GetInflowCount(int band) const;
    int GetOutflowCount(int band) const;
    /// Column j's subsystem, the input-power label for j == n, else empty.
    QString GetSubsystemLabel(int j) const;
    /// Rank entries (-1 when empty or out of range).
    int GetRankedIndex(int band, int position) const;
    int GetRankedOutflowIndex(int band, int position) const;

    using SubsystemMarker = std::function<void(const QString& plainName, int paletteIndex)>;
    /// As for input contributions: name columns 1 and 4 select, value columns paint by rank.
    void SelectSubsystemInModel(int row, int col, int band, const SubsystemMarker& mark) const;

    // --- grid ------------------------------------------------------------------------------------
    uint32_t GetTableCellColor(int row, int col, int band) const override;
    void GetSelection(int row, int col, int band, QStringList& list) const override;
    bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const override;
    QString GetTableCellData(int row, int col, int band, int precision) const override;
    int GetTableRowCount(int band) const override;
    int GetTableColCount(int band) const override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override;

    QString GetExportText() const;

    void Serialize(CArchive& ar) override;

private:
    void Allocate();
    void RankFlows(int band);
    size_t Cell(int band, int column) const { return size_t(band) * size_t(m_count + 1) + size_t(column); }
    QString FlowCell(int entry, int band, int precision, bool outflow, int what) const;

    CZoSubsystemTable m_subsystems;
    int m_count = 0;
    std::vector<double> m_power;
    std::vector<double> m_leak;
    std::vector<double> m_rate;
    std::vector<double> m_inTotal;
    std::vector<double> m_outTotal;
    std::vector<int32_t> m_inRank;
    std::vector<int32_t> m_outRank;
    std::vector<int32_t> m_inCount;
    std::vector<int32_t> m_outCount;
};
