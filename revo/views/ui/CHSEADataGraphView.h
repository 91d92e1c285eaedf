// The chart pane of the data table window: one curve per column of a band function over
// frequency, the value axis by the element's kind and its stored axis settings
// (CTableSettings); and the comparison window's chart, whose difference curves get a pane of
// their own below the levels. After drawing, the ranges in use are stored back in the element so
// that the axis settings dialog shows them.
#pragma once

#include <QWidget>

class CGraphChart;
class CMElement;

class CHSEADataGraphView : public QWidget {
    Q_OBJECT
public:
    explicit CHSEADataGraphView(QWidget* parent = nullptr);
    /// Draws a band function; other elements leave the chart as it is. Values are drawn as the
    /// grid shows them (CResultDisplayRule): SPLs A-weighted when `aWeighting`, differences never,
    /// missing values not at all.
    virtual void Fill(CMElement* element, bool aWeighting);
    CGraphChart* GetChart() const { return m_chart; }
    /// The value-axis label of an element type ("W", "dB (ref=2E-5Pa)", ...); empty when none.
    static QString ValueAxisLabel(int typeId, bool aWeighting);
    /// True for the decibel kinds (53, 54, 88, 89, 91).
    static bool IsDecibelType(int typeId);
    /// Whether Fill draws the element's values on a logarithmic axis (its scale setting, by
    /// default every kind but the decibel ones).
    static bool IsLogarithmic(const CMElement* element);

protected:
    CGraphChart* m_chart;
};

class CCompGraphView : public CHSEADataGraphView {
    Q_OBJECT
public:
    /// Series colours of the levels, the compared levels, the difference and the second difference.
    static const QColor kSeriesColors[4];

    explicit CCompGraphView(QWidget* parent = nullptr);
    /// Draws a comparison (a function of four columns), its differences unweighted on their own
    /// axis; other elements leave the chart as it is.
    void Fill(CMElement* element, bool aWeighting) override;
};
