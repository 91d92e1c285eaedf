/*
 * Draws an absorption curve over frequency for a row name and a multiplier. SetCavity prepares the
 * name and passes it to Draw, which gets its data through the virtual Curve; the part chart
 * overrides both and shares the rest. Two guarded pointers hold one chart of each kind, so a shell
 * chart and a part chart can be open together.
 */
#include "ui/CDlgTrimAbsGraph.h"

#include "framework/CZoModalLoop.h"

#include "graph/CGraphChart.h"

#include "gfx/CGfxUtil.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QPointer<CDlgTrimAbsGraph> g_shellChart;
QPointer<CDlgTrimAbsPartGraph> g_partChart;
} // namespace

CDlgTrimAbsGraph::CDlgTrimAbsGraph(CHSEAProject* project, const QString& cavity, QWidget* parent)
    : CDlgTrimAbsGraph(project, cavity, 5090, parent)
{
}

CDlgTrimAbsGraph::CDlgTrimAbsGraph(CHSEAProject* project, const QString& cavity, int resource, QWidget* parent)
    : QDialog(parent)
    // The project may go by any path before the viewer that owns this chart closes: the chart
    // then draws nothing more and closes from the event loop.
    , m_absorption(project, cavity, [this] { CZoModalLoop::Post(this, [this] { close(); }); })
    , m_chart(new CGraphChart(this))
{
    // The resource number serves only as the object name, which tells the two kinds of chart
    // apart.
    setObjectName(QString::number(resource));
    setWindowTitle(tr("Trim Absorption"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_chart->setObjectName(QStringLiteral("4789"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_chart);
    // Set once to the range 0 to 1; Draw sets only the frequency axis.
    m_chart->SetValueAxis(0, QString(), std::make_pair(0.0, 1.0));
    resize(520, 380);
}

CDlgTrimAbsGraph::~CDlgTrimAbsGraph() = default;

bool CDlgTrimAbsGraph::Curve(const QString& row, double multiplier, CTrimAbsorption::Curve& curve) const
{
    return m_absorption.ShellCurve(row, multiplier, curve);
}

void CDlgTrimAbsGraph::SetCavity(const QString& row, double multiplier)
{
    // RemoveWaveSign changes its argument in place, so it works on a copy.
    QString name = row;
    CGfxUtil::RemoveWaveSign(name);
    Draw(name, multiplier);
}

void CDlgTrimAbsGraph::Draw(const QString& row, double multiplier)
{
    m_row = row;
    m_multiplier = multiplier;
    CTrimAbsorption::Curve curve;
    // The empty check also protects the dereference of lo and hi below, which would be end
    // iterators for an empty list.
    if (Curve(row, multiplier, curve) && !curve.freqs.isEmpty()) {
        m_chart->ClearSeries();
        const auto [lo, hi] = std::minmax_element(curve.freqs.begin(), curve.freqs.end());
        // The margin is a factor, so it looks equal on both sides of a logarithmic axis: 100 to
        // 1000 Hz gives about 89.3 to 1120 Hz.
        m_chart->SetBandAxis(tr("Freq. [Hz]"), curve.freqs, *lo / 1.12, *hi * 1.12);
        m_chart->AddSeries(0, row, curve.freqs, curve.values);
    }
    // Stands outside the condition so that the titles name the new row even when no curve was
    // found.
    m_chart->SetTitles(CTrimAbsorption::Title(row), CTrimAbsorption::Subtitle(m_absorption.GetCavity(), multiplier));
}

void CDlgTrimAbsGraph::keyPressEvent(QKeyEvent* event)
{
    // QDialog would turn Escape into reject, so the key is consumed here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CDlgTrimAbsPartGraph::CDlgTrimAbsPartGraph(CHSEAProject* project, const QString& cavity, QWidget* parent)
    : CDlgTrimAbsGraph(project, cavity, 5103, parent)
{
}

void CDlgTrimAbsPartGraph::SetCavity(const QString& row, double multiplier)
{
    // Skips the wave sign removal of the base class, since a part name must reach the lookup
    // unchanged.
    Draw(row, multiplier);
}

bool CDlgTrimAbsPartGraph::Curve(const QString& row, double multiplier, CTrimAbsorption::Curve& curve) const
{
    return m_absorption.PartCurve(row, multiplier, curve);
}

CDlgTrimAbsGraph* OpenTrimAbsGraphDialog(CHSEAProject* project, const QString& cavity, QWidget* parent)
{
    if (g_shellChart)
        return nullptr;
    g_shellChart = new CDlgTrimAbsGraph(project, cavity, parent);
    g_shellChart->show();
    return g_shellChart;
}

CDlgTrimAbsGraph* GetTrimAbsGraphDialog()
{
    return g_shellChart;
}

void CloseTrimAbsGraphDialog()
{
    if (CDlgTrimAbsGraph* dlg = g_shellChart) {
        // Cleared before the disposal, so the open function can make a new chart at once, whenever
        // the old object is really deleted.
        g_shellChart = nullptr;
        CZoModalLoop::Dispose(dlg);
    }
}

CDlgTrimAbsPartGraph* OpenTrimAbsPartGraphDialog(CHSEAProject* project, const QString& cavity, QWidget* parent)
{
    if (g_partChart)
        return nullptr;
    g_partChart = new CDlgTrimAbsPartGraph(project, cavity, parent);
    g_partChart->show();
    return g_partChart;
}

CDlgTrimAbsPartGraph* GetTrimAbsPartGraphDialog()
{
    return g_partChart;
}

void CloseTrimAbsPartGraphDialog()
{
    if (CDlgTrimAbsPartGraph* dlg = g_partChart) {
        g_partChart = nullptr;
        CZoModalLoop::Dispose(dlg);
    }
}
