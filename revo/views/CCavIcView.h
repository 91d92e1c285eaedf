// What the cavity input-contribution viewer shows, without a window: for one result and one
// cavity, how much each power source adds to the cavity's sound, band by band, as SPL shares in
// dB (view 0), as percent shares with what-if factors per source (view 1) and as SPL curves per
// source (view 2). Its rows are the sources of the result's SPLs-from-sources table, which with
// the input contribution and the cavity's SPL spectrum stays a child of the result.
#pragma once

#include "views/CCavViewBase.h"

class CInputContribution;
class CMultiDBFunc;

class CCavIcView : public CCavSplViewBase {
public:
    enum View { kSplContribution = 0, kContribution = 1, kSpl = 2 };
    /// The floor of a source's value: a source without share shows this, its text "0".
    static constexpr double kFloor = 1e-10;

    CCavIcView(CHSEAResultData* result, const QString& cavity, Announce announce = Announce(), int weighting = 0);
    ~CCavIcView() override;

    int GetViewCount() const override { return 3; }
    bool IsViewEnabled(int view) const override { return view >= 0 && view <= kSpl; }
    int GetSplView() const override { return kSpl; }
    FactorKind GetFactorKind(int view) const override;
    bool IsPercentView(int view) const override { return view == kContribution; }
    Difference MakeDifference() const override;
    QStringList GetHintLabels() const override;

    QString WriteCurrentData() const override;

protected:
    void FillResultTables(int index) override;
    bool ComputeViewData() override;

private:
    CInputContribution* Contribution() const;
    int TotalColumn(const CMultiDBFunc* spl) const;

    QString m_contributionName;
};
