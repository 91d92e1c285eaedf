// The trade-off curve of the trim optimisation ("dSPL-dM Chart"), opened from the result dialog:
// adding fibre to the left, removing insulation to the right. A click on the right picks a mass
// budget, on the left an SPL goal; the result dialog then marks the shells that fit it.
#pragma once

#include "modify/CDlgTrimOptChart.h"

#include <QDialog>

class CDlgTrimOptResultWnd;
class CGraphXYChart;

class CDlgTrimOptChartWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTrimOptChartWnd(CDlgTrimOptResultWnd* result);

    CDlgTrimOptChart& Logic() { return m_logic; }
    CGraphXYChart* GetChart() const { return m_chart; }
    /// Draws the curve again from the result dialog's rankings.
    void Refresh();
    /// A click at (x, y) in chart values.
    void OnChartClick(double x, double y);

private:
    CDlgTrimOptResultWnd* m_result;
    CDlgTrimOptChart m_logic;
    CGraphXYChart* m_chart;
};
