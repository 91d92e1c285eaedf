// The trim optimisation's result dialog: the IL=inf ranking (where adding fibre gains most per
// kilogram) and the IL=0 ranking (which trims buy least per kilogram) as bar charts. A click on a
// bar marks the bars up to it, or, in the leave-out mode, leaves its shell out of that ranking
// after a question; Reset puts every shell back.
#pragma once

#include "modify/CDlgTrimOptResult.h"

#include "ui/CDlgTrimOptChartWnd.h"

#include "element/CMElementGuard.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class CGraphBarChart;
class QRadioButton;

class CDlgTrimOptResultWnd : public QDialog {
    Q_OBJECT
public:
    CDlgTrimOptResultWnd(std::shared_ptr<CTrimOpt> optimiser, std::vector<int> bands, QWidget* parent = nullptr);
    ~CDlgTrimOptResultWnd() override;

    CDlgTrimOptResult& Logic() { return *m_logic; }
    CGraphBarChart* GetChart(CDlgTrimOptResult::ERanking ranking) const
    {
        return ranking == CDlgTrimOptResult::ERanking::ILInf ? m_infChart : m_il0Chart;
    }
    /// A click on bar `bar` of a ranking's chart.
    void OnBarClicked(CDlgTrimOptResult::ERanking ranking, int bar);
    /// Marks the first `count` bars of a ranking (0 clears the marks).
    void MarkBars(CDlgTrimOptResult::ERanking ranking, int count);
    /// Reset (57643): after the question, every shell comes back.
    void OnReset();
    /// Draws both charts from the rankings.
    void Redraw();
    /// The trade-off curve (4778): an open one is closed and a new one opened.
    CDlgTrimOptChartWnd* OpenCurve();
    CDlgTrimOptChartWnd* GetCurveDialog() const { return m_curve; }

private:
    void Draw(CDlgTrimOptResult::ERanking ranking, int marked);
    /// A shown result or the base model is going: the charts would read it, so the window closes.
    void LetGo();

    std::unique_ptr<CDlgTrimOptResult> m_logic;
    CGraphBarChart* m_infChart;
    CGraphBarChart* m_il0Chart;
    QRadioButton* m_leaveOut;
    int m_infMarked = 0;
    int m_il0Marked = 0;
    QPointer<CDlgTrimOptChartWnd> m_curve;
    /// The optimiser's base model, its analytical data and its results, which the rankings read.
    std::vector<std::unique_ptr<CMElementGuard>> m_holds;
};
