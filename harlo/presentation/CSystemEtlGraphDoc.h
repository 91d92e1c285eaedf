// The summary controller's graphs over SYSTEMs (horizontal axis setting 1): the whole value
// matrix, one curve per model column with one point per SYSTEM row labelled with its SYSTEM ID
// (CSystemEtlGraphDoc), and each curve's difference from the reference model with, for the
// acoustic SYSTEM ETL, error bars of the calculated against the experimental energy ratio
// (CSystemEtlDiffDoc). A cell of 0 (no result) is no data.
#pragma once

#include "presentation/CHarloGraphDoc.h"

class CSummaryDoc;

class CSystemEtlGraphDoc : public CHarloGraphDoc {
public:
    explicit CSystemEtlGraphDoc(CSummaryDoc& summary);

    CSummaryDoc& GetSummary() const { return m_summary; }
    int GetCurveCount() const override { return int(m_values.size()); }
    void UpdateCurves() override;
    /// The summary's graph text (the table text on this axis).
    QString WriteText() const override;

    /// Rounds a data range outward to multiples of 5 (42.3..57.1 -> 35..60).
    static void RoundOutward5(double& min, double& max);
    /// The tip of a row (curve -1) or of a point: "[%d]%s", with " - %+.1f[dB]" of a value.
    virtual QString TipText(int curve, int row) const;

protected:
    /// Points, labels and the matrix values (0 -> no data); widens m_yMin/m_yMax.
    void FillMatrix();
    QString RowText(int row) const;

    CSummaryDoc& m_summary;
};

class CSystemEtlDiffDoc : public CSystemEtlGraphDoc {
public:
    /// Error bars smaller than this are not drawn.
    static constexpr double kMinErrorBar = 0.001;

    explicit CSystemEtlDiffDoc(CSummaryDoc& summary);
    void UpdateCurves() override;
    QString TipText(int curve, int row) const override;

    /// The model index of the reference model when it is a column, else -1.
    int GetReferenceModel() const { return m_nReferenceModel; }
    /// The error bar of a point (0: none).
    double GetErrorBar(int curve, int row) const;

private:
    void DrawErrorBars();

    int m_nReferenceModel = -1;
    QList<QList<double>> m_errorBars;
};
