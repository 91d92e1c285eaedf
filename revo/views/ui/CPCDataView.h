// The chart pane of the contribution table window: the largest contributions of the table at
// the band the window shows, as bars on a logarithmic axis.
#pragma once

#include <QWidget>

class CBarChart;
class CMElement;

class CPCDataView : public QWidget {
    Q_OBJECT
public:
    explicit CPCDataView(QWidget* parent = nullptr);
    /// Draws the table's bars at `band`; other elements leave the chart as it is.
    void Fill(const CMElement* element, int band);
    CBarChart* GetChart() const { return m_chart; }

private:
    CBarChart* m_chart;
};
