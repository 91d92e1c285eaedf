// The power dissipated in each subsystem of a result per band, with each subsystem's share and
// a ranking, as read from stored model documents (the program makes none). Shown and copied
// through the data table window.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"
#include "model/CZoTableData.h"

#include <cstdint>
#include <vector>

class CPowerDissCont : public CZoFuncElement, public CZoTableData {
    DECLARE_SERIAL(CPowerDissCont)
public:
    static constexpr uint16_t kSchema = 1;

    CPowerDissCont();
    /// n subsystems over `bandCount` bands, all dissipations 0.
    CPowerDissCont(const QString& name, const CZoSubsystemTable& table, int bandCount, CMElement* parent = nullptr);

    const CZoSubsystemTable& GetSubsystemTable() const { return m_subsystems; }
    int GetCount() const { return m_subsystems.GetCount(); }
    /// Dissipation (W) of subsystem j at band b; j may be n (the extra entry).
    double& Dissipation(int band, int j) { return m_diss[Cell(band, j)]; }
    double GetDissipation(int band, int j) const { return m_diss[Cell(band, j)]; }
    /// Percent of the band's total; 0 for a band whose total is 0.
    double GetRate(int band, int j) const { return m_rate[Cell(band, j)]; }
    /// The subsystem at display position p (0 the largest); position n is the extra entry.
    int GetOrder(int band, int p) const { return m_order[Cell(band, p)]; }
    /// Rates and ranking of every band from the dissipations.
    void Recalculate();

    QString GetTableCellData(int row, int col, int band, int precision) const override;
    int GetTableRowCount(int band) const override;
    int GetTableColCount(int band) const override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override;
    /// Every band, subsystems in table order, whatever the flag, band and selection.
    bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const override;

    void Serialize(CArchive& ar) override;

private:
    size_t Cell(int band, int j) const { return size_t(band) * size_t(GetCount() + 1) + size_t(j); }

    CZoSubsystemTable m_subsystems;
    std::vector<double> m_diss;
    std::vector<double> m_rate;
    std::vector<int32_t> m_order;
};
