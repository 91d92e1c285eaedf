/*
 * Draws the two rankings of the result dialog as one trade-off chart and turns clicks on it into
 * marked shells. Refresh() builds m_logic from the result dialog's data, and OnChartClick() asks
 * that same m_logic what a point means, so the two stay in step. A pick marks bars in the result
 * dialog, selects their shells in 3D and sets a marker on the curve. The window is a child of the
 * result dialog and keeps a plain pointer to it.
 */
#include "ui/CDlgTrimOptChartWnd.h"

#include "ui/CDlgTrimOptResultWnd.h"
#include "ui/IModifyDialogHost.h"

#include "graph/CGraphXYChart.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The goal and budget colours equal the result dialog's colours for marked IL=inf and IL=0 bars;
// change them together.
const QColor kInfColor(0, 102, 255);
const QColor kIL0Color(255, 102, 153);
const QColor kBudgetColor(0, 128, 0);
const QColor kGoalColor(252, 168, 0);

} // namespace

CDlgTrimOptChartWnd::CDlgTrimOptChartWnd(CDlgTrimOptResultWnd* result) : QDialog(result), m_result(result)
{
    setObjectName(QString::number(CDlgTrimOptChart::kResource));
    setWindowTitle(tr("dSPL-dM Chart"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_chart = new CGraphXYChart(this);
    m_chart->setObjectName(QStringLiteral("4789"));
    m_chart->setMinimumSize(480, 320);
    connect(m_chart, &CGraphXYChart::Clicked, this, &CDlgTrimOptChartWnd::OnChartClick);

    auto* tools = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    const char* modes[] = {"Pick", "Zoom"};
    // The mode constants serve as index into the texts, as button id and as offset for the object
    // name, so they must stay 0 and 1.
    for (int i : {kPickMode, kZoomMode}) {
        auto* radio = new QRadioButton(tr(modes[i]), this);
        radio->setObjectName(QString::number(4305 + i));
        m_modes->addButton(radio, i);
        tools->addWidget(radio);
    }
    m_modes->button(kPickMode)->setChecked(true);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { m_chart->SetZoomMode(mode == kZoomMode); });
    m_restore = new QPushButton(tr("Restore View"), this);
    m_restore->setObjectName(QString::number(kRestoreView));
    connect(m_restore, &QPushButton::clicked, m_chart, &CGraphXYChart::RestoreView);
    tools->addStretch();
    tools->addWidget(m_restore);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_chart, 1);
    layout->addWidget(box);
    Refresh();
}

void CDlgTrimOptChartWnd::Refresh()
{
    // Built anew on each call, because leaving a shell out or resetting changes the rankings; the
    // result dialog calls Refresh() after either.
    m_logic.Build(m_result->Logic());
    QList<QPointF> inf, il0;
    for (const CDlgTrimOptChart::Point& p : m_logic.GetSubset(0))
        inf << QPointF(p.x, p.y);
    for (const CDlgTrimOptChart::Point& p : m_logic.GetSubset(1))
        il0 << QPointF(p.x, p.y);
    m_chart->ClearSeries();
    m_chart->SetTitles(QStringLiteral("dSPL-dM Chart"), QString());
    m_chart->SetAxisTitles(QStringLiteral("dM [Kg]"), QStringLiteral("dSPL [dB]"));
    m_chart->AddSeries(QStringLiteral("IL=inf"), inf, kInfColor);
    m_chart->AddSeries(QStringLiteral("IL=0"), il0, kIL0Color);
    m_chart->Refresh();
}

void CDlgTrimOptChartWnd::OnChartClick(double x, double y)
{
    const CDlgTrimOptChart::Pick pick = m_logic.Click(x, y);
    if (!pick.any)
        return;
    // A pick can be valid and still fit no shell. The marks and the 3D selection then stay as they
    // were, and only the marker moves. GetShellsUpTo() takes the last bar's index rather than a
    // count, so 3 bars are passed as 2.
    if (pick.count > 0) {
        m_result->MarkBars(pick.ranking, pick.count);
        ModifyDialogHost().SelectIn3D(m_result->Logic().GetShellsUpTo(pick.ranking, pick.count - 1));
    }
    // A vertical marker stands at the clicked x, a mass budget; a horizontal one at the clicked y,
    // an SPL goal.
    m_chart->SetMarker(pick.vertical, pick.vertical ? x : y, pick.vertical ? kBudgetColor : kGoalColor);
    m_chart->Refresh();
}
