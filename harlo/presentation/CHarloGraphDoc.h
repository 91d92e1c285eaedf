// The base of the design program's result graph documents: what one chart shows, kept apart
// from the chart that draws it. A derived document fills the curves from the project (or from a
// summary) in UpdateCurves; the graph view base (presentation/ui) draws them in a fixed order:
// data, titles, axes, series, style. Values at or below -307 are "no data" and are not drawn.
// The horizontal axis is either frequency (logarithmic, band centres) or numbered points with a
// label each (one point per SYSTEM).
#pragma once

#include "element/CZoArray.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class CHarloProject;

class CHarloGraphDoc {
public:
    static constexpr double kNoData = -307.0;
    static inline const QString kFreqHeader = QStringLiteral("Freq.[Hz]");

    /// Binds the current project (null when none is open).
    CHarloGraphDoc();
    explicit CHarloGraphDoc(CHarloProject* project);
    virtual ~CHarloGraphDoc();

    CHarloProject* GetProject() const { return m_pProject; }

    const QString& GetTitle() const { return m_title; }
    const QString& GetSubtitle() const { return m_subtitle; }
    void SetTitles(const QString& title, const QString& subtitle);
    /// The models whose curves are shown, and their curve names (parallel).
    const CZoArray<int>& GetModelIndices() const { return m_models; }
    const QStringList& GetCurveNames() const { return m_names; }

    /// The number of curves shown.
    virtual int GetCurveCount() const = 0;
    /// Rebuilds the plotted data; the views call it before they draw.
    virtual void UpdateCurves() = 0;
    /// The data as tab-separated text: title, subtitle, a header "Freq.[Hz]" and the curve
    /// names, then one line per band (the frequency "%g", each value "%g", an empty field for
    /// no data). On a point axis the first column holds the point labels.
    virtual QString WriteText() const;

    // --- what the chart draws ------------------------------------------------------------------
    bool IsPointAxis() const { return m_bPointAxis; }
    /// Frequencies, or point positions 1..n on a point axis.
    const QList<double>& GetX() const { return m_x; }
    const QStringList& GetPointLabels() const { return m_pointLabels; }
    /// One array per curve, as long as GetX.
    const QList<QList<double>>& GetValues() const { return m_values; }
    const QString& GetXLabel() const { return m_xLabel; }
    const QString& GetYLabel() const { return m_yLabel; }
    /// The stored ranges; a range is applied only when its minimum is below its maximum
    /// (0 and 0: the chart fits the axis to the data).
    double GetXMin() const { return m_xMin; }
    double GetXMax() const { return m_xMax; }
    double GetYMin() const { return m_yMin; }
    double GetYMax() const { return m_yMax; }
    static bool IsManualRange(double min, double max) { return min < max; }

    /// A straight line drawn over the curves (limit lines, error bars); a vertical one spans
    /// the value axis and only its x counts.
    struct Line {
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        bool vertical = false;
        unsigned rgb = 0; ///< 0xRRGGBB
        int curve = -1;   ///< drawn in this curve's colour when 0 or above
    };
    const QList<Line>& GetLines() const { return m_lines; }

    /// 10^floor(lg first) to 10^ceil(lg last) of positive frequencies; (0, 0) when none.
    static std::pair<double, double> DecadeRange(const QList<double>& freqs);

protected:
    void ClearData();
    void SetModels(const CZoArray<int>& models, const QStringList& names);
    /// Takes the project's fixed y range when it asks for one (manual scale); false otherwise.
    bool ApplyManualScale(const CHarloProject* project);

    CHarloProject* m_pProject = nullptr;
    QString m_title;
    QString m_subtitle;
    CZoArray<int> m_models;
    QStringList m_names;

    bool m_bPointAxis = false;
    QList<double> m_x;
    QStringList m_pointLabels;
    QList<QList<double>> m_values;
    QString m_xLabel;
    QString m_yLabel;
    double m_xMin = 0.0;
    double m_xMax = 0.0;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
    QList<Line> m_lines;
};
