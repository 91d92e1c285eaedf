// Where the energy of a cavity comes from: for every band, the energy the cavity receives from
// each power source driven alone (the raw table, filled by the result's builder), and from it
// the corrected energy, the rate in percent and the rank of each source. A child of a result
// data set, read through the grid operations by the contribution viewers and the clipboard.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"
#include "model/CZoTableData.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CInputContribution : public CZoFuncElement, public CZoTableData {
    DECLARE_SERIAL(CInputContribution)
public:
    static constexpr uint16_t kSchema = 1;
    enum Table { kRaw = 0, kRate = 1, kEnergy = 2 };

    CInputContribution();
    /// Copies `sources`; every table zero, every weight 1.
    CInputContribution(const QString& name, const CZoSubsystemTable& sources, int bandCount,
                       CMElement* parent = nullptr);

    int GetSourceCount() const { return m_sources.GetCount(); }
    const CZoSubsystemTable& GetSourceTable() const { return m_sources; }
    /// One double of table 0 (raw), 1 (rate) or 2 (energy); `source` may be the source count.
    /// The caller checks the indices.
    double* GetDataPointer(int band, int source, int table);
    double GetValue(int band, int source, int table) const;

    /// Overall column, group factors, energies, rates and ranks of every band.
    void Recalculate();
    /// Replaces the first `count` weights (at most one per source) and recalculates.
    void SetWeights(const double* values, int count);
    void ResetWeights();
    double GetWeight(int source) const;

    /// Source i, the total label for i == source count, else empty.
    QString GetSourceLabel(int i) const;
    /// The source at that rank position; -1 out of range.
    int GetRankedIndex(int band, int position) const;

    /// Marks subsystems of the 3D model for a clicked cell: `mark` gets the plain name and the
    /// palette index, or -1 to select without colour.
    using SubsystemMarker = std::function<void(const QString& plainName, int paletteIndex)>;
    void SelectSubsystemInModel(int row, int col, int band, const SubsystemMarker& mark) const;

    // --- grid ------------------------------------------------------------------------------------
    void GetSelection(int row, int col, int band, QStringList& list) const override;
    /// The text export; flag, band and block are ignored.
    bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const override;
    QString GetTableCellData(int row, int col, int band, int precision) const override;
    int GetTableRowCount(int band) const override;
    int GetTableColCount(int band) const override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override;

    /// The text export of every band.
    QString GetExportText() const;

    void Serialize(CArchive& ar) override;

private:
    void Allocate();
    void RankSources(int band);
    size_t Cell(int band, int column) const { return size_t(band) * size_t(m_sources.GetCount() + 1) + size_t(column); }

    std::vector<int32_t> m_rank;
    std::vector<double> m_raw;
    std::vector<double> m_rate;
    std::vector<double> m_energy;
    CZoSubsystemTable m_sources;
    std::vector<double> m_weights;
};
