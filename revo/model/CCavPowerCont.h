// How power enters one acoustic cavity of a solved model and where the cavity loses it: for
// every band, the power through each boundary shell and each leak into the cavity (resonant,
// through the shell's bending subsystem, and non-resonant, through mass-law, global and leak
// CLFs), and the share of the cavity's dissipated power that belongs to each face. Unlike the
// other contribution tables it computes itself, from the result data set and the project's
// analytical data set.
#pragma once

#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"
#include "model/CZoTableData.h"

#include <QString>

#include <memory>
#include <vector>

class CASEAModelData;
class CHSEAResultData;
class CZoCavity2Func;
class CZoVecFunc;

class CCavPowerCont : public CZoFuncElement, public CZoTableData {
    DECLARE_SERIAL(CCavPowerCont)
public:
    static constexpr uint16_t kSchema = 2;
    enum Kind { kTransmission = 0, kDissipation = 1, kNonResonant = 2, kResonant = 3 };

    CCavPowerCont();
    /// Named by the cavity power-contribution string; no rows yet.
    CCavPowerCont(const QString& cavity, int bandCount, CMElement* parent = nullptr);

    /// The cavity as the caller named it (with its wave mark).
    const QString& GetCavity() const { return m_cavity; }
    int GetRowCount() const { return m_rows.GetCount(); }
    const CZoSubsystemTable& GetRowTable() const { return m_rows; }

    /// Builds rows and every table; false (nothing usable) when a needed piece is missing.
    bool Calculate(CHSEAResultData* result, CASEAModelData* analytical);
    /// The faces of the cavity function, then the subsystems of the leak functions that open from
    /// the cavity, sorted by name.
    void CollectSubsystems(CASEAModelData* analytical);

    /// One double of a table (other kinds read the resonant table). Indices unchecked.
    double* GetDataPointer(int band, int row, int kind);
    double GetValue(int band, int row, int kind) const;
    double GetTotal(int band) const;
    /// Sum of the positive transmissions of the band.
    double GetPositiveSum(int band) const;
    int FindShellIndex(const QString& name) const { return m_rows.GetIndex(name); }

    // --- grid ------------------------------------------------------------------------------------
    bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const override;
    QString GetTableCellData(int row, int col, int band, int precision) const override;
    int GetTableRowCount(int band) const override { return m_rows.GetCount() + 1; }
    int GetTableColCount(int band) const override { return 5; }
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override;

    QString GetExportText() const;

    void Serialize(CArchive& ar) override;

private:
    void SortSubsystems();
    void AllocateTables();
    bool CalcTransmission(CHSEAResultData* result, CASEAModelData* analytical);
    bool CalcNonResonantTransmission(CHSEAResultData* result, CASEAModelData* analytical);
    bool CalcResonantTransmission(CHSEAResultData* result);
    QStringList ListConnectedCavities(CASEAModelData* analytical) const;
    void CalcGlobalClfShares(CHSEAResultData* result, CZoCavity2Func& shares);
    void AddMassLawPower(CHSEAResultData* result, const CZoCavity2Func& f, const CZoCavity2Func& g,
                         const CZoCavity2Func& shares);
    void AddLeakPower(CHSEAResultData* result, const CZoCavity2Func& l1, const CZoCavity2Func& l2);
    bool CalcDissipation(CHSEAResultData* result, const CZoVecFunc& cavityFunc);
    void CalcTotals();
    /// Energies of a cavity (plain name) in every band; false when unavailable.
    bool CavityEnergies(CHSEAResultData* result, const QString& plainCavity, std::vector<double>& out) const;
    double Omega(int band) const;
    size_t Cell(int band, int row) const { return size_t(band) * size_t(m_rows.GetCount() + 1) + size_t(row); }

    QString m_cavity;
    CZoSubsystemTable m_rows;
    std::vector<double> m_total;
    std::vector<double> m_table[4];
};
