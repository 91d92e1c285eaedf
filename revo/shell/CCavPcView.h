// What the cavity power-contribution viewer shows, without a window: for one result and one
// cavity, its rows (the bounding plates, their sub-entries and the cavities), the result tables
// the rows come from, the current view's data and the three power tables the design program
// reads (transmitted power, absorbed power, absorption coefficients). A dialog wraps it; the
// model program's automation serves it directly.
//
// The viewer owns its cavity power contribution. The SPL tables it shows are children of the
// result and are looked up by name on each use, so that a re-solve that deletes them never
// leaves the viewer pointing at freed tables.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CCavPowerCont;
class CHSEAPowerContribution;
class CHSEAResultData;
class CMElement;
class CMultiDBFunc;
class CZoFunc;
class CZoVecFunc;

class CCavPcView {
public:
    enum View { kSplContribution = 0, kContribution = 1, kSpl = 2, kEachPart = 3, kTrimAbsorption = 4 };

    /// `cavity` with its wave mark. `announce` hears of each table the viewer adds to the result.
    CCavPcView(CHSEAResultData* result, const QString& cavity,
               std::function<void(CMElement*)> announce = std::function<void(CMElement*)>());
    ~CCavPcView();
    CCavPcView(const CCavPcView&) = delete;
    CCavPcView& operator=(const CCavPcView&) = delete;

    CHSEAResultData* GetResult() const { return m_pResult; }
    const QString& GetCavity() const { return m_cavity; }
    const CZoSubsystemTable& GetRowTable() const { return m_rows; }
    const CZoSubsystemTable& GetNonModelRowTable() const { return m_nonModelRows; }
    /// Null when the cavity's power contribution could not be made (views 3 and 4 disabled).
    const CCavPowerCont* GetCavPowerCont() const { return m_cavPowerCont.get(); }

    int GetView() const { return m_view; }
    int GetWeighting() const { return m_weighting; }
    /// As the viewer's controls: the number is set and the view data computed anew.
    void SetView(int view);
    void SetWeighting(int weighting);
    bool IsViewEnabled(int view) const;

    /// Computes the current data of the view; false (nothing new) when a needed table is missing.
    bool UpdateView();
    /// Rows x bands of the current view; null before a view could be computed.
    const CZoVecFunc* GetCurrentData() const { return m_currentData.get(); }
    /// The overall value per band of the current view.
    const CZoFunc* GetCurrentOAData() const { return m_currentOAData.get(); }

    /// New functions over the rows with the bands of the cavity power contribution; null
    /// without it (and, for the coefficients, without the model project's cavity function).
    std::unique_ptr<CZoVecFunc> MakeTransmissionPowerData() const;
    std::unique_ptr<CZoVecFunc> MakeAbsorptionPowerData() const;
    std::unique_ptr<CZoVecFunc> MakeAbsorptionCoefficientData() const;

    /// The tab-separated text of the shown data, as the clipboard gets it.
    QString WriteCurrentData() const;

private:
    void FillResultTables();
    void BuildRowTable();
    void BuildNonModelRowTable();
    CMultiDBFunc* SplTable() const;
    CHSEAPowerContribution* PowerContribution() const;
    /// The column of row r in the SPLs table, -1 when none.
    int SplColumn(const CMultiDBFunc* spl, int row) const;
    /// Transmitted power of row r at band b as GetTransmissionPowerData gives it.
    double RowPower(int row, int band) const;
    double AddNonModelRowPower(const QString& plainRow, int band) const;
    double CopyRowPower(int band) const;
    /// The shell's absorption coefficients facing the cavity, one per band of the result.
    void FillAbsorptionCoefficients(const QString& shell, CZoVecFunc& cavityFunc, double* out, int count) const;
    CZoVecFunc* ModelCavityFunc(bool warn) const;
    std::unique_ptr<CZoVecFunc> NewRowFunction(const QString& name) const;
    bool ComputeViewData();
    double AWeight(int band) const;

    CHSEAResultData* m_pResult;
    QString m_cavity;
    std::function<void(CMElement*)> m_announce;
    QString m_splName;
    QString m_powerContName;
    std::unique_ptr<CCavPowerCont> m_cavPowerCont;
    CZoSubsystemTable m_rows;
    CZoSubsystemTable m_nonModelRows;
    std::vector<double> m_factors;
    int m_view = kSplContribution;
    int m_weighting = 0;
    std::unique_ptr<CZoVecFunc> m_currentData;
    std::unique_ptr<CZoFunc> m_currentOAData;
    QString m_title;
};
