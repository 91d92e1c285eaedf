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

#include "views/CCavViewBase.h"

class CCavPowerCont;
class CHSEAProject;
class CHSEAPowerContribution;
class CMultiDBFunc;

class CCavPcView : public CCavSplViewBase {
public:
    enum View { kSplContribution = 0, kContribution = 1, kSpl = 2, kEachPart = 3, kTrimAbsorption = 4 };

    /// `cavity` with its wave mark. `announce` hears of each table the viewer adds to the result.
    CCavPcView(CHSEAResultData* result, const QString& cavity, Announce announce = Announce(), int weighting = 0);
    ~CCavPcView() override;

    const CZoSubsystemTable& GetNonModelRowTable() const { return m_nonModelRows; }
    /// Null when the cavity's power contribution could not be made (views 3 and 4 disabled).
    const CCavPowerCont* GetCavPowerCont() const { return m_cavPowerCont[1].get(); }

    int GetViewCount() const override { return 5; }
    bool IsViewEnabled(int view) const override;
    int GetSplView() const override { return kSpl; }
    FactorKind GetFactorKind(int view) const override;
    bool IsPercentView(int view) const override { return view == kContribution || view == kEachPart; }
    Difference MakeDifference() const override;
    QStringList GetHintLabels() const override;
    /// A new reference clears the user factors as well.
    void SetReferenceAndReset(const QString& name);

    /// New functions over the rows with the bands of the cavity power contribution; null
    /// without it (and, for the coefficients, without the model project's cavity function).
    std::unique_ptr<CZoVecFunc> MakeTransmissionPowerData() const;
    std::unique_ptr<CZoVecFunc> MakeAbsorptionPowerData() const;
    std::unique_ptr<CZoVecFunc> MakeAbsorptionCoefficientData() const;

    /// Transmitted power of row r at band b as GetTransmissionPowerData gives it.
    double RowPower(int row, int band) const;
    /// Absorbed power of row r at band b (0 for a row that is no shell of the table).
    double RowAbsorbedPower(int row, int band) const;
    /// The row's absorption coefficients facing the cavity, one per band; 1.0 without the
    /// model's cavity function.
    std::vector<double> RowAbsorptionCoefficients(int row) const;

    /// The total column of the SPLs table per band (-307 without it); index 0 the reference.
    std::vector<double> SplTotals(int index) const;

    QString WriteCurrentData() const override;

    /// The name of the IL=0 model of a row's shell (the trim optimisation's name, wave mark off),
    /// under which an earlier one is found again.
    static QString IL0ModelName(const QString& row);
    /// The result of the IL=0 model `model` named like the viewed result: the one it holds, or
    /// a new one with the viewed result's bands and input powers solved on the model's hybrid
    /// data and announced to the project window. Null without hybrid data or when the solve
    /// fails (the new result is not kept then).
    CHSEAResultData* OpenIL0Result(CHSEAProject* model) const;

protected:
    void FillResultTables(int index) override;
    bool ComputeViewData() override;

private:
    void BuildRowTable();
    void BuildNonModelRowTable();
    CHSEAPowerContribution* PowerContribution() const;
    /// The column of row r in the SPLs table, -1 when none.
    int SplColumn(const CMultiDBFunc* spl, int row) const;
    double AddNonModelRowPower(const QString& plainRow, int band) const;
    double CopyRowPower(int band) const;
    /// The shell's absorption coefficients facing the cavity, one per band of the result.
    void FillAbsorptionCoefficients(const QString& shell, CZoVecFunc& cavityFunc, double* out, int count) const;
    CZoVecFunc* ModelCavityFunc(bool warn) const;
    std::unique_ptr<CZoVecFunc> NewRowFunction(const QString& name) const;

    QString m_powerContName;
    std::unique_ptr<CCavPowerCont> m_cavPowerCont[2];
    CZoSubsystemTable m_nonModelRows;
};
