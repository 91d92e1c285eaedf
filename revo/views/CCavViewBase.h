// What the three cavity contribution viewers share, without a window: the viewed result and
// cavity, the rows, the view and weighting, the reference result of the reference combo, the
// user factors of the what-if views, the current data with its overall and changed totals, the
// rows' colours and the SPL view's check states. Each viewer (power contribution, input
// contribution, power by part) says how its tables and views are made; its dialog and its
// automation object drive the same instance, so what a script reads is what the window shows.
#pragma once

#include "element/CMElementGuard.h"
#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CHSEAProject;
class CHSEAResultData;
class CMElement;
class CMultiDBFunc;
class CZoFunc;
class CZoVecFunc;

class CCavViewBase {
public:
    using Announce = std::function<void(CMElement*)>;
    static constexpr double kNoLevel = -307.0;
    /// Which factors a view edits.
    enum FactorKind { kNoFactors = -1, kContributionFactors = 0, kAbsorptionFactors = 1 };
    /// The SPL view's check state of a row: hidden rows still count in the checked total.
    enum CheckState { kUnchecked = 0, kChecked = 1, kHidden = 2 };

    /// A difference series of the contribution chart, on the second axis.
    struct Difference {
        bool present = false;
        std::vector<double> values;   ///< per band, magnitudes below the threshold already 0
        uint32_t color = 0x008000;    ///< RGB, red in the low byte
        QString name = QStringLiteral("SPL Diff.");
    };

    virtual ~CCavViewBase();
    CCavViewBase(const CCavViewBase&) = delete;
    CCavViewBase& operator=(const CCavViewBase&) = delete;

    CHSEAResultData* GetResult() const { return m_pResult; }
    const QString& GetCavity() const { return m_cavity; }
    const CZoSubsystemTable& GetRowTable() const { return m_rows; }
    /// The result's model project is model project 0.
    bool IsBaseModelResult() const;

    int GetView() const { return m_view; }
    int GetWeighting() const { return m_weighting; }
    virtual int GetViewCount() const = 0;
    virtual bool IsViewEnabled(int view) const = 0;
    virtual bool HasWeighting() const { return true; }
    /// The view drawn as SPL curves (-1: none).
    virtual int GetSplView() const { return -1; }
    /// As the viewer's controls: the number is set and the view computed anew.
    void SetView(int view);
    void SetWeighting(int weighting);

    /// Computes the current view; false (nothing new) when a needed table is missing.
    bool UpdateView();
    const CZoVecFunc* GetCurrentData() const { return m_currentData.get(); }
    const CZoFunc* GetCurrentOAData() const { return m_overall.get(); }
    const CZoFunc* GetChangedTotal() const { return m_changedTotal.get(); }
    const QString& GetTitle() const { return m_title; }
    const QString& GetAxisTitle() const { return m_axisTitle; }

    // --- reference result ------------------------------------------------------------------------
    /// The combo's entries: the results under model project 0 and "normalized by NONE"; empty
    /// for a result of the base model.
    QStringList GetReferenceNames() const;
    /// The results of those entries, in their order (without "normalized by NONE").
    std::vector<CMElement*> GetReferenceResults() const;
    /// The reference by name ("normalized by NONE" or an unknown name: none), then the view.
    void SetReference(const QString& name);
    /// The reference result; null when none was chosen or it has been deleted since.
    CHSEAResultData* GetReference() const;
    /// Called when the reference result is deleted, by whatever path, while the element goes:
    /// the viewer already reads no reference; the window queues its refresh (it must not
    /// compute while the element's owners are mid-change).
    void SetReferenceGoneNotice(std::function<void()> notice) { m_referenceGone = std::move(notice); }

    // --- user factors ----------------------------------------------------------------------------
    virtual FactorKind GetFactorKind(int view) const = 0;
    double GetFactor(FactorKind kind, int row) const;
    /// Stores a factor (negative as 0), sets the kind's flag and recomputes the view.
    void SetFactor(FactorKind kind, int row, double value);
    /// Every factor of the kind back to 1.0, its flag cleared, the view recomputed.
    void ResetFactors(FactorKind kind);
    bool IsChanged() const { return m_changed; }
    bool IsIncreased() const { return m_increased; }

    // --- chart -----------------------------------------------------------------------------------
    const std::vector<uint32_t>& GetColors() const { return m_colors; }
    /// Whether the chart's series are normalised to percent in this view.
    virtual bool IsPercentView(int view) const = 0;
    virtual Difference MakeDifference() const = 0;
    /// The chart's hint labels in the current view (none, three or five).
    virtual QStringList GetHintLabels() const { return {}; }
    /// Viewed and reference levels for the percent normalisation; empty without a reference.
    virtual void GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const;
    int GetCheckState(int row) const;
    void SetCheckState(int row, int state);

    /// The tab-separated text of the shown data, as the clipboard gets it.
    virtual QString WriteCurrentData() const = 0;

protected:
    CCavViewBase(CHSEAResultData* result, const QString& cavity, Announce announce, int weighting);

    /// Makes the viewer's tables for the viewed result (index 1) or the reference (index 0).
    virtual void FillResultTables(int index) = 0;
    /// Fills m_currentData, m_overall and m_changedTotal for the view; false when a table is missing.
    virtual bool ComputeViewData() = 0;
    /// Sizes the factors, check states and colours to the rows.
    void PrepareRowState(const std::vector<uint32_t>& colors);
    /// The rows' names, in row order (what the row colours are seeded from).
    QStringList RowNames() const;
    /// New functions over the rows with the viewed result's bands.
    void NewViewData(const QString& title, const QString& axisTitle);
    double AWeight(int band) const;
    /// The result's tables added since `before`, told to the project window.
    void AnnounceSince(CHSEAResultData* result, int before) const;
    std::vector<double>& Factors(FactorKind kind) { return kind == kAbsorptionFactors ? m_absorption : m_contribution; }
    const std::vector<double>& Factors(FactorKind kind) const
    {
        return kind == kAbsorptionFactors ? m_absorption : m_contribution;
    }
    static double Decibel(double sum);
    static QString Plain(QString name);
    static QString G(double value);
    /// The frequency column and the data's `columns`, one line a band; a value equal to
    /// `shownAsZero` is written "0".
    static QString TableText(const CZoVecFunc& data, const std::vector<int>& columns, double shownAsZero);
    /// Every column of the data.
    static std::vector<int> AllColumns(const CZoVecFunc& data);

    CHSEAResultData* m_pResult;
    /// Chosen in the reference combo, a result of another model project: deleting it closes no
    /// viewer, so the viewer lets go of it.
    CMElementPtr<CHSEAResultData> m_pReference;
    std::function<void()> m_referenceGone;
    QString m_cavity;
    Announce m_announce;
    CZoSubsystemTable m_rows;
    int m_view = 0;
    int m_weighting = 0;
    bool m_changed = false;
    bool m_increased = false;
    std::vector<double> m_contribution;
    std::vector<double> m_absorption;
    std::vector<int> m_checks;
    std::vector<uint32_t> m_colors;
    std::unique_ptr<CZoVecFunc> m_currentData;
    std::unique_ptr<CZoFunc> m_overall;
    std::unique_ptr<CZoFunc> m_changedTotal;
    QString m_title;
    QString m_axisTitle;
};

// The viewers whose rows come from an SPLs table of the result (input and power contribution):
// that table and the cavity's SPL spectrum, for the viewed result (index 1) and the reference
// (index 0), kept by name and looked up on each use, so that a re-solve that deletes them never
// leaves the viewer pointing at freed tables.
class CCavSplViewBase : public CCavViewBase {
public:
    /// The cavity's SPL spectra of the viewed result and the reference; empty without a reference.
    void GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const override;

protected:
    using CCavViewBase::CCavViewBase;

    CMultiDBFunc* SplTable(int index = 1) const;
    std::vector<double> CavitySpl(int index) const;
    /// The SPL view's text: the whole SPLs table, A-weighted when the viewer is.
    QString SplText() const;
    /// The viewed minus the reference cavity SPL per band (thresholded), drawn in `color`.
    Difference ReferenceDifference(double threshold, uint32_t color) const;
    /// The level unit of the dB views and the SPL text.
    static QString WeightedDb(int weighting);

    QString m_splName[2];
    QString m_spectrumName[2];
};
