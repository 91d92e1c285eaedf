// What the cavity power-contribution-by-part viewer shows, without a window: the power
// transmitted into a cavity (view 0) and the power absorbed by the trims (view 1), summed by
// the sheet-metal parts of the model project's trim database, with what-if factors per part.
// Its shells and their powers are those of the power-contribution viewer, which it keeps for
// them; its rows are the parts, then the shells no part holds.
#pragma once

#include "views/CCavViewBase.h"

class CCavPcView;

class CCavPcPartView : public CCavViewBase {
public:
    enum View { kTransmission = 0, kAbsorption = 1 };
    /// A part that holds no shell.
    static constexpr double kEmptyPart = 1e-10;
    /// A shell that transmits nothing in a band.
    static constexpr double kSilentShell = 1e-8;

    CCavPcPartView(CHSEAResultData* result, const QString& cavity, Announce announce = Announce());
    ~CCavPcPartView() override;

    int GetViewCount() const override { return 2; }
    /// Neither view without the cavity power contribution or without part rows.
    bool IsViewEnabled(int view) const override;
    bool HasWeighting() const override { return false; }
    FactorKind GetFactorKind(int view) const override;
    bool IsPercentView(int view) const override { return view == kTransmission; }
    Difference MakeDifference() const override;
    QStringList GetHintLabels() const override;
    void GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const override;

    const CZoSubsystemTable& GetShellRowTable() const;
    /// The shell values of the current view (over the shell rows).
    const CZoVecFunc* GetShellData() const { return m_shellData.get(); }
    /// The factor each shell row takes from the parts in view `view`.
    std::vector<double> MapShellFactorsFromParts(int view) const;

    QString WriteCurrentData() const override;

protected:
    void FillResultTables(int index) override;
    bool ComputeViewData() override;

private:
    void BuildPartRowTable();
    /// Whether part row `part` (a trim part, not a bare shell row) holds the shell.
    bool PartContains(int part, const QString& plainShell) const;
    void SumShellsIntoParts();

    std::unique_ptr<CCavPcView> m_shells;
    std::vector<QStringList> m_partPlates;   ///< per trim part row, its shells
    std::unique_ptr<CZoVecFunc> m_shellData;
};
