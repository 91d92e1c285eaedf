// The summary controller's graphs over frequency: the selected SYSTEM row's band values, one
// curve per model column (CSummaryGraphDoc), and each curve's difference from the reference
// model's curve (CSummaryDiffDoc). Both read the summary's row band function, which the table
// rebuilds whenever a row is selected; before any selection they are empty. For the coherence
// kind they carry the two averaging limit lines, which the user may drag to new frequencies.
// Also the words that say what a summary cell is: which mean over which bands.
#pragma once

#include "presentation/CHarloGraphDoc.h"

class CSummaryDoc;

class CSummaryGraphDoc : public CHarloGraphDoc {
public:
    /// Line colours of the lower and upper limit lines (blue, red).
    static constexpr unsigned kLowerLineRgb = 0x0000FF;
    static constexpr unsigned kUpperLineRgb = 0xFF0000;

    explicit CSummaryGraphDoc(CSummaryDoc& summary);

    CSummaryDoc& GetSummary() const { return m_summary; }
    int GetCurveCount() const override { return int(m_values.size()); }
    void UpdateCurves() override;
    /// The summary's graph text (the row bands with the value-kind label).
    QString WriteText() const override;

    /// True when the coherence limit lines are shown (lines 0 lower, 1 upper).
    bool HasLimitLines() const { return m_bLimitLines; }
    /// Where a limit line at frequency f is drawn: at or below the first band centre 2 % above
    /// it, at or above the last 2 % below it.
    static double LimitLineX(const QList<double>& centres, double f);
    /// The end of a limit-line drag: limit `index` (0 lower, 1 upper) becomes the frequency
    /// (held inside the band table), and the kind's band range follows within its old start
    /// and end. False for another index or without a project or bands.
    bool MoveLimit(int index, double frequency);

    /// The tip of a point: "%+.1f - %dHz" of the model's value, empty for no data.
    QString TipText(int curve, int point) const;

    /// The band range a summary cell averages over, as model 1 holds it (clamped to the band
    /// table): the band centres in Hz; false without a project or bands.
    static bool AverageRange(const CSummaryDoc& summary, double& lowHz, double& highHz);
    /// "Average (200-5000Hz)".
    static QString AverageRangeText(const CSummaryDoc& summary);
    /// What a cell is, in words a user can reproduce from the ETL curves.
    static QString AverageDescription(const CSummaryDoc& summary);

protected:
    CSummaryDoc& m_summary;
    bool m_bLimitLines = false;
    /// The model values as plotted by the row graph (the difference view's tips read them).
    QList<QList<double>> m_modelValues;
};

class CSummaryDiffDoc : public CSummaryGraphDoc {
public:
    explicit CSummaryDiffDoc(CSummaryDoc& summary);
    void UpdateCurves() override;
};
