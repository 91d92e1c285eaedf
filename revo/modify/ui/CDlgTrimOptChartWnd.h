// The trade-off curve of the trim optimisation ("dSPL-dM Chart"), opened from the result dialog:
// adding fibre to the left, removing insulation to the right. A click on the right picks a mass
// budget, on the left an SPL goal; the result dialog then marks the shells that fit it. The
// second mouse mode zooms into a dragged rectangle instead, and "Restore View" fits the curve
// again.
#pragma once

#include "modify/CDlgTrimOptChart.h"

#include <QDialog>

class CDlgTrimOptResultWnd;
class CGraphXYChart;
class QButtonGroup;
class QPushButton;

class CDlgTrimOptChartWnd : public QDialog {
    Q_OBJECT
public:
    /// The mouse modes (radio buttons 4305 and 4306) and the view's restore command.
    static constexpr int kPickMode = 0;
    static constexpr int kZoomMode = 1;
    static constexpr int kRestoreView = 57643;

    explicit CDlgTrimOptChartWnd(CDlgTrimOptResultWnd* result);

    CDlgTrimOptChart& Logic() { return m_logic; }
    CGraphXYChart* GetChart() const { return m_chart; }
    QButtonGroup* GetMouseModes() const { return m_modes; }
    QPushButton* GetRestoreButton() const { return m_restore; }
    /// Draws the curve again from the result dialog's rankings.
    void Refresh();
    /// A click at (x, y) in chart values.
    void OnChartClick(double x, double y);

private:
    CDlgTrimOptResultWnd* m_result;
    CDlgTrimOptChart m_logic;
    CGraphXYChart* m_chart;
    QButtonGroup* m_modes;
    QPushButton* m_restore;
};
