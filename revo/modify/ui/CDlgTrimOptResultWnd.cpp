/*
 * Shows the two rankings of a finished trim optimisation as bar charts and lets the user mark or
 * leave out shells. Bars are read from m_logic at each drawing, while the number of marked bars
 * per ranking is kept here. A bar click goes through OnBarClicked(), which either marks up to that
 * bar or asks to leave the shell out, depending on the mode in m_logic. The curve window calls
 * MarkBars() on this dialog, and is refreshed from here when the rankings change. If a model
 * element behind the results goes, the window hides and deletes itself.
 */
#include "ui/CDlgTrimOptResultWnd.h"

#include "framework/CZoModalLoop.h"

#include "ui/IModifyDialogHost.h"

#include "modify/CTrimOpt.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "graph/CGraphBarChart.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kInfColor(0, 102, 255);
const QColor kIL0Color(255, 102, 153);
// The bars up to a picked one: the colours of the trade-off curve's markers.
const QColor kInfMarkColor(252, 168, 0);
const QColor kIL0MarkColor(0, 128, 0);

} // namespace

CDlgTrimOptResultWnd::CDlgTrimOptResultWnd(std::shared_ptr<CTrimOpt> optimiser, std::vector<int> bands, QWidget* parent)
    : QDialog(parent)
    , m_logic(std::make_unique<CDlgTrimOptResult>(std::move(optimiser), std::move(bands)))
{
    setObjectName(QString::number(CDlgTrimOptResult::kResource));
    setWindowTitle(tr("Trim Optimization Results"));

    m_infChart = new CGraphBarChart(this);
    m_infChart->setObjectName(QStringLiteral("4789"));
    m_il0Chart = new CGraphBarChart(this);
    m_il0Chart->setObjectName(QStringLiteral("1028"));
    for (CGraphBarChart* chart : {m_infChart, m_il0Chart}) {
        chart->SetStacked(false);
        chart->SetLegendVisible(false);
        chart->setMinimumSize(420, 220);
    }
    auto* select = new QRadioButton(tr("Mark the shells up to a bar"), this);
    select->setObjectName(QStringLiteral("4305"));
    select->setChecked(true);
    m_leaveOut = new QRadioButton(tr("Leave a shell out"), this);
    m_leaveOut->setObjectName(QStringLiteral("4306"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(select, CDlgTrimOptResult::kSelectIn3D);
    modes->addButton(m_leaveOut, CDlgTrimOptResult::kLeaveOut);
    // The mode lives in m_logic, not in the buttons; OnBarClicked() reads it from there.
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) { m_logic->m_mode = id; });
    auto* reset = new QPushButton(tr("Reset"), this);
    reset->setObjectName(QStringLiteral("57643"));
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &CDlgTrimOptResultWnd::OnReset);
    auto* curve = new QPushButton(tr("dSPL-dM Chart..."), this);
    curve->setObjectName(QStringLiteral("4778"));
    curve->setAutoDefault(false);
    connect(curve, &QPushButton::clicked, this, &CDlgTrimOptResultWnd::OpenCurve);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* tools = new QHBoxLayout;
    tools->addWidget(select);
    tools->addWidget(m_leaveOut);
    tools->addStretch();
    tools->addWidget(curve);
    tools->addWidget(reset);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Adding fibre (IL=inf): SPL change per added mass [dB/kg]"), this));
    layout->addWidget(m_infChart, 1);
    layout->addWidget(new QLabel(tr("Removing the insulation (IL=0): SPL change per trim mass [dB/kg]"), this));
    layout->addWidget(m_il0Chart, 1);
    layout->addLayout(tools);
    layout->addWidget(box);
    resize(640, 600);

    using ERanking = CDlgTrimOptResult::ERanking;
    for (ERanking ranking : {ERanking::ILInf, ERanking::IL0}) {
        CGraphBarChart* chart = GetChart(ranking);
        // The chart reports a pixel position, and the mapped x is rounded to the nearest bar
        // index: 1.4 gives bar 1 and 1.6 gives bar 2. Values off either end, such as -0.6, which
        // becomes -1, are turned away in OnBarClicked().
        connect(chart, &CGraphBarChart::Clicked, this, [this, chart, ranking](int button, const QPoint& position) {
            double x = 0.0, y = 0.0;
            if (button == Qt::LeftButton && chart->MapToValue(position, x, y))
                OnBarClicked(ranking, int(std::lround(x)));
        });
    }
    // Each element the rankings depend on gets a guard, so that the loss of a single one closes
    // the window. Null entries are skipped.
    if (CTrimOpt* opt = m_logic->GetOptimiser()) {
        std::vector<CMElement*> held(opt->GetResultData().begin(), opt->GetResultData().end());
        held.push_back(opt->GetBaseModel());
        held.push_back(opt->GetBaseAnalytical());
        for (CMElement* element : held)
            if (element)
                m_holds.push_back(std::make_unique<CMElementGuard>(element, [this] { LetGo(); }));
    }
    Redraw();
}

CDlgTrimOptResultWnd::~CDlgTrimOptResultWnd() = default;

// Hides both windows at once so that nothing is drawn from the lost data. Deletion is deferred
// because this runs from the notice of a guard that m_holds owns, and deleting the dialog here
// would destroy that guard during its own call. The curve goes with the dialog as its child.
void CDlgTrimOptResultWnd::LetGo()
{
    if (m_curve)
        m_curve->hide();
    hide();
    deleteLater();
}

void CDlgTrimOptResultWnd::Redraw()
{
    Draw(CDlgTrimOptResult::ERanking::ILInf, m_infMarked);
    Draw(CDlgTrimOptResult::ERanking::IL0, m_il0Marked);
}

// Splits the ranking into two stacked series so that marked bars get another colour but keep their
// place and height. With bars 5, 3, 2 and two marked, the plain series is 0, 0, 2 and the marked
// one 5, 3, 0. Stacking adds them back to 5, 3, 2.
void CDlgTrimOptResultWnd::Draw(CDlgTrimOptResult::ERanking ranking, int marked)
{
    const bool inf = ranking == CDlgTrimOptResult::ERanking::ILInf;
    CGraphBarChart* chart = GetChart(ranking);
    const std::vector<CDlgTrimOptResult::Bar> bars = m_logic->GetBars(ranking);
    QStringList labels;
    QList<double> values, marks;
    for (size_t i = 0; i < bars.size(); ++i) {
        labels << bars[i].label;
        const bool isMarked = int(i) < marked;
        values << (isMarked ? 0.0 : bars[i].value);
        marks << (isMarked ? bars[i].value : 0.0);
    }
    chart->ClearSeries();
    chart->SetStacked(true);
    chart->SetCategories(labels);
    chart->SetTitle(QString());
    chart->SetCategoryAxisTitle(QString());
    chart->SetValueAxis(QString());
    chart->AddBarSeries(inf ? QStringLiteral("IL=inf") : QStringLiteral("IL=0"), values, inf ? kInfColor : kIL0Color);
    // With no marks the second series would be all zeros, so it is left out.
    if (marked > 0)
        chart->AddBarSeries(tr("Marked"), marks, inf ? kInfMarkColor : kIL0MarkColor);
    chart->Refresh();
}

// Stores the count as well as drawing it, so that a later Redraw() shows the same marks. A
// negative count is treated as 0, and the other ranking's marks are untouched.
void CDlgTrimOptResultWnd::MarkBars(CDlgTrimOptResult::ERanking ranking, int count)
{
    (ranking == CDlgTrimOptResult::ERanking::ILInf ? m_infMarked : m_il0Marked) = std::max(0, count);
    Draw(ranking, std::max(0, count));
}

// Reads the bars afresh, since a shell left out earlier changes the list, and ignores an index
// outside it.
void CDlgTrimOptResultWnd::OnBarClicked(CDlgTrimOptResult::ERanking ranking, int bar)
{
    const std::vector<CDlgTrimOptResult::Bar> bars = m_logic->GetBars(ranking);
    if (bar < 0 || bar >= int(bars.size()))
        return;
    if (m_logic->m_mode == CDlgTrimOptResult::kSelectIn3D) {
        // The count includes the clicked bar: bar 2 marks three bars, while GetShellsUpTo() takes
        // the index 2 itself.
        MarkBars(ranking, bar + 1);
        ModifyDialogHost().SelectIn3D(m_logic->GetShellsUpTo(ranking, bar));
        return;
    }
    const QString name = bars[size_t(bar)].label;
    const int answer = RevoContext().UserInteraction().ShowMessage(
        RevoModifyText(RevoModifyStr::AskLeaveOutShell, {name}), IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion);
    // The marks count bars from the front, so they would cover different shells once one has left
    // the ranking; they are cleared for this ranking only. An open curve is rebuilt from the
    // changed data.
    if (answer == IRevoUserInteraction::kIdYes && m_logic->LeaveOut(ranking, name)) {
        (ranking == CDlgTrimOptResult::ERanking::ILInf ? m_infMarked : m_il0Marked) = 0;
        Draw(ranking, 0);
        if (m_curve)
            m_curve->Refresh();
    }
    // Whatever the answer, the next click marks again.
    m_logic->m_mode = CDlgTrimOptResult::kSelectIn3D;
    // setChecked() does not emit idClicked, so the button and m_mode have to be set separately.
    findChild<QRadioButton*>(QStringLiteral("4305"))->setChecked(true);
}

// Clears the marks of both rankings, because the shells that come back can shift the bars in
// either, and then redraws the charts and an open curve.
void CDlgTrimOptResultWnd::OnReset()
{
    const int answer = RevoContext().UserInteraction().ShowMessage(
        RevoModifyText(RevoModifyStr::AskResetLeftOutShells), IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion);
    if (answer != IRevoUserInteraction::kIdYes)
        return;
    m_logic->ResetLeftOut();
    m_infMarked = 0;
    m_il0Marked = 0;
    Redraw();
    if (m_curve)
        m_curve->Refresh();
}

// The previous curve window is disposed of before the new one is made, so one at most is tracked.
// m_curve is a QPointer and turns null by itself when the user closes the window, which deletes
// it.
CDlgTrimOptChartWnd* CDlgTrimOptResultWnd::OpenCurve()
{
    CZoModalLoop::Dispose(m_curve.data());
    m_curve = new CDlgTrimOptChartWnd(this);
    m_curve->show();
    return m_curve;
}
