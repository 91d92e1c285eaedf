/*
 * Draws insertion loss and absorption as two charts side by side in the splitter of the base
 * window. UpdateViews runs once at construction and again on each refresh, and passes both charts
 * through the static DrawGraph. That method clears the chart and sets it up anew from the
 * document, with the two models' curves in pane 0 and their difference in pane 1.
 */
#include "analyses/ui/CL6IlAcGraphFrame.h"

#include "analyses/CL6IlAcGraphDoc.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "graph/CGraphChart.h"

#include <QSplitter>

#include <cmath>

namespace {

const QColor kModelColors[] = {QColor(68, 114, 196), QColor(237, 125, 49)};
const QColor kDiffColor(255, 0, 0);

} // namespace

CL6IlAcGraphFrame::CL6IlAcGraphFrame(CL6ResultDoc& doc, QWidget* parent) : CL6GraphFrame(doc, parent)
{
    m_il = new CGraphChart(GetSplitter());
    m_il->setObjectName(QStringLiteral("CL6IlGraphView"));
    m_alpha = new CGraphChart(GetSplitter());
    m_alpha->setObjectName(QStringLiteral("CL6AcGraphView"));
    // Equal numbers share the width evenly, since the splitter scales the sizes to the room it
    // has.
    GetSplitter()->setSizes({1, 1});
    // The base constructor cannot make this first draw: UpdateViews is pure virtual there and the
    // charts do not exist yet.
    UpdateViews();
}

void CL6IlAcGraphFrame::UpdateViews()
{
    const auto& doc = static_cast<const CL6IlAcGraphDoc&>(GetGraphDoc());
    DrawGraph(*m_il, doc, false);
    DrawGraph(*m_alpha, doc, true);
}

void CL6IlAcGraphFrame::DrawGraph(CGraphChart& chart, const CL6IlAcGraphDoc& doc, bool absorption)
{
    chart.ClearSeries();
    chart.SetTitles(absorption ? QStringLiteral("Alpha") : QStringLiteral("IL"), doc.GetTitle());
    // The difference pane tall enough for its value labels.
    chart.SetPanes({2, 1});
    const QList<double>& freqs = doc.GetFreqs();
    double lo = 0.0, hi = 0.0;
    // The axis is widened to whole decades: bands from 125 to 8000 Hz give 100 to 10000. Without
    // frequencies, or with an end that is not positive, both limits stay 0, as the logarithm would
    // have no value.
    if (!freqs.isEmpty() && freqs.front() > 0.0 && freqs.back() > 0.0) {
        lo = std::pow(10.0, std::floor(std::log10(freqs.front())));
        hi = std::pow(10.0, std::ceil(std::log10(freqs.back())));
    }
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), freqs, lo, hi);
    if (absorption)
        chart.SetValueAxis(0, QString(), std::make_pair(0.0, 1.0));
    else
        chart.SetValueAxis(0, QStringLiteral("[dB]"));
    chart.SetValueAxis(1, absorption ? QStringLiteral("Diff.") : QStringLiteral("Diff. [dB]"));
    // The document keeps 0 for a band without a value (its copy leaves those cells empty): they
    // are drawn as no data, never as a line at 0 (a part whose results were cleared).
    const auto shown = [](const QList<double>& values) {
        QList<double> out;
        for (double v : values)
            out << (v != 0.0 ? v : CGraphChart::kNoData);
        return out;
    };
    const QList<double> a = shown(absorption ? doc.GetAlpha(0) : doc.GetIl(0));
    const QList<double> b = shown(absorption ? doc.GetAlpha(1) : doc.GetIl(1));
    chart.AddSeries(0, doc.GetCurveNames().value(0), freqs, a, kModelColors[0]);
    chart.AddSeries(0, doc.GetCurveNames().value(1), freqs, b, kModelColors[1]);
    QList<double> diff;
    for (int j = 0; j < freqs.size(); ++j) {
        // A list shorter than the frequencies counts as no data at its missing bands. The
        // difference needs both values: 12 and 15 give 3, while two equal values give a real 0
        // that is drawn.
        const double x = a.value(j, CGraphChart::kNoData), y = b.value(j, CGraphChart::kNoData);
        diff << (x != CGraphChart::kNoData && y != CGraphChart::kNoData ? y - x : CGraphChart::kNoData);
    }
    chart.AddSeries(1, QStringLiteral("Diff."), freqs, diff, kDiffColor);
}
