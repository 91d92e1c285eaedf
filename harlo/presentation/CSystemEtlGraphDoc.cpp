/*
 * Turns the summary's value matrix into curves over SYSTEM rows, either as plain values or as
 * differences from a reference column. Both documents start from FillMatrix, which resets the
 * points, labels, curves and vertical range. The plain graph then adds its title and scale. The
 * difference graph subtracts the reference in place, optionally adds error bars, and only then
 * rounds the range, since the bars can widen it.
 */
#include "presentation/CSystemEtlGraphDoc.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryGraphDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "element/CZoMatFunc.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <cmath>

CSystemEtlGraphDoc::CSystemEtlGraphDoc(CSummaryDoc& summary)
    : CHarloGraphDoc(summary.GetProject())
    , m_summary(summary)
{
    m_bPointAxis = true;
}

void CSystemEtlGraphDoc::RoundOutward5(double& min, double& max)
{
    // Truncation goes toward zero and one further step of 5 is added, so the range grows even when
    // a bound already is a multiple of 5: a minimum of 40 becomes 35. Negative bounds work too: -7
    // gives trunc(-1.4) - 1 = -2, so -10 as a minimum, and as a maximum -1 + 1 = 0.
    min = (std::trunc(min * 0.2) - 1.0) * 5.0;
    max = (std::trunc(max * 0.2) + 1.0) * 5.0;
}

void CSystemEtlGraphDoc::FillMatrix()
{
    ClearData();
    m_pProject = m_summary.GetProject();
    m_xMin = m_xMax = 0.0;
    // The range starts inverted so that the first real value sets both ends. If no value arrives,
    // the minimum stays above the maximum, which the callers test for.
    m_yMin = 307.0;
    m_yMax = -307.0;
    m_xLabel = QStringLiteral("SYSTEM ID#");
    m_yLabel = QStringLiteral("[dB]");
    const CZoMatFunc* matrix = m_summary.GetValueMatrix();
    // Without a matrix there are no rows, yet the column models and names are still set before the
    // early return.
    const int rows = matrix ? m_summary.GetRowCount() : 0;
    const int columns = m_summary.GetColumnCount();
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(m_summary.GetColumnNames().GetAt(c));
    SetModels(m_summary.GetColumnModels(), names);
    if (rows == 0)
        return;
    for (int i = 0; i < rows; ++i) {
        // The horizontal position is the row number from 1, while the label is the SYSTEM index
        // plus 1: a first row holding SYSTEM index 6 is drawn at 1 and labelled "7".
        m_x.append(i + 1.0);
        m_pointLabels.append(QString::number(m_summary.GetRowSystemIndex(i) + 1));
    }
    for (int j = 0; j < columns; ++j) {
        QList<double> curve;
        for (int i = 0; i < rows; ++i) {
            const double v = matrix->DataValue(0, i, j);
            // An exact 0 means no result and becomes kNoData. A cell already at or below kNoData
            // is kept but must not widen the range.
            curve.append(v != 0.0 ? v : kNoData);
            if (v != 0.0 && v > kNoData) {
                m_yMin = std::min(m_yMin, v);
                m_yMax = std::max(m_yMax, v);
            }
        }
        m_values.append(curve);
    }
}

void CSystemEtlGraphDoc::UpdateCurves()
{
    FillMatrix();
    m_title = QStringLiteral("%1 [%2]").arg(m_summary.GetValueKindName(),
                                              CSummaryGraphDoc::AverageRangeText(m_summary));
    m_subtitle.clear();
    // The computed range is rounded only when no manual scale was applied. With no values, or with
    // all values equal, minimum is not below maximum and both ends become 0.
    if (!ApplyManualScale(m_summary.GetProject())) {
        if (m_yMin < m_yMax)
            RoundOutward5(m_yMin, m_yMax);
        else
            m_yMin = m_yMax = 0.0;
    }
}

QString CSystemEtlGraphDoc::WriteText() const { return m_summary.CopyGraphText(); }

QString CSystemEtlGraphDoc::RowText(int row) const
{
    if (row < 0 || row >= m_summary.GetRowCount())
        return {};
    return QStringLiteral("[%1]%2").arg(m_summary.GetRowSystemIndex(row) + 1).arg(m_summary.GetRowSubsystem(row));
}

QString CSystemEtlGraphDoc::TipText(int curve, int row) const
{
    QString text = RowText(row);
    if (text.isEmpty() || curve < 0)
        return text;
    const CZoMatFunc* matrix = m_summary.GetValueMatrix();
    // The value comes straight from the matrix, not from the plotted curve, so no data shows up
    // here as 0 and adds nothing to the row text. A curve beyond the columns is treated the same
    // way.
    const double v = matrix && curve < m_summary.GetColumnCount() ? matrix->DataValue(0, row, curve) : 0.0;
    if (v != 0.0)
        text += QString::asprintf(" - %+.1f[dB]", v);
    return text;
}

// --- the difference graph ----------------------------------------------------------------------------------

CSystemEtlDiffDoc::CSystemEtlDiffDoc(CSummaryDoc& summary)
    : CSystemEtlGraphDoc(summary)
{
}

void CSystemEtlDiffDoc::UpdateCurves()
{
    FillMatrix();
    m_errorBars.clear();
    m_nReferenceModel = -1;
    // The differences set their own range.
    m_yMin = 307.0;
    // FillMatrix left the range of the absolute values here; it is inverted again so that only
    // differences and error bars count.
    m_yMax = -307.0;
    const int rows = m_x.size();
    const int refColumn = m_summary.GetReferenceColumn();
    // The reference is copied out before the subtraction because the loop below overwrites every
    // curve, the reference's own included. A row without a reference value keeps 0, so its curves
    // show the plain values there.
    QList<double> ref(rows, 0.0);
    bool refHasData = false;
    if (refColumn >= 0 && refColumn < m_values.size()) {
        m_nReferenceModel = m_summary.GetColumnModels()[refColumn];
        for (int i = 0; i < rows; ++i) {
            const double v = m_values[refColumn][i];
            if (v > kNoData)
                ref[i] = v, refHasData = true;
        }
    }
    const CHarloProject* project = m_summary.GetProject();
    const CHarloModelData* refModel =
        project && m_nReferenceModel >= 0 ? project->GetModel(m_nReferenceModel) : nullptr;
    if (refModel) {
        m_title = QStringLiteral("Diff. from [%1]").arg(refModel->GetName());
        m_subtitle = refHasData || rows == 0
                         ? QString()
                         : QStringLiteral("(%1 has no values: the curves are the values)").arg(refModel->GetName());
    }
    for (QList<double>& curve : m_values) {
        for (int i = 0; i < rows; ++i) {
            const double v = curve[i];
            // With a value of 48.5 and a reference of 45.0 the curve holds 3.5. A point without
            // data stays kNoData, and a difference is never allowed below that mark.
            curve[i] = v > kNoData ? std::max(v - ref[i], kNoData) : kNoData;
            if (curve[i] > kNoData) {
                m_yMin = std::min(m_yMin, curve[i]);
                m_yMax = std::max(m_yMax, curve[i]);
            }
        }
        // Each curve gets a full row of zeros, which DrawErrorBars then writes into by index, so
        // this must precede that call.
        m_errorBars.append(QList<double>(rows, 0.0));
    }
    if (m_summary.ShowErrorBars())
        DrawErrorBars();
    if (m_yMin < m_yMax)
        RoundOutward5(m_yMin, m_yMax);
    else
        m_yMin = m_yMax = 0.0;
}

void CSystemEtlDiffDoc::DrawErrorBars()
{
    const CHarloProject* project = m_summary.GetProject();
    if (!project)
        return;
    const int kind = m_summary.GetKind();
    for (int c = 0; c < m_values.size() && c < m_summary.GetColumnCount(); ++c) {
        const int model = m_summary.GetColumnModels()[c];
        const CHarloModelData* data = project->GetModel(model);
        if (!data)
            continue;
        // The model's band range is held inside its own octave table. Without an octave manager
        // the last band is -1, which leaves the end below the start.
        const int last = data->GetOctaveManager() ? data->GetOctaveManager()->GetFreqCount() - 1 : -1;
        const int start = std::max(data->GetFreqRangeStart(kind), 0);
        const int end = std::min(data->GetFreqRangeEnd(kind), last);
        for (int j = 0; j < m_x.size(); ++j) {
            CHarloSystem* system = m_summary.FindRowSystem(j, model);
            if (!system)
                continue;
            const double b = CSummaryDoc::GetCalcExpErAverage(system, start, end, true);
            const double d = m_values[c][j];
            // A skipped point keeps its 0 in m_errorBars, which the tip reads as no bar.
            if (std::abs(b) < kMinErrorBar || d <= kNoData)
                continue;
            m_errorBars[c][j] = b;
            const double x = j + 1.0;
            // The bar is signed and starts at the difference itself: 2.0 with a bar of -0.5 runs
            // down to 1.5. Both ends widen the range so the bar stays within the graph.
            const double e = d + b;
            m_yMin = std::min({m_yMin, d, e});
            m_yMax = std::max({m_yMax, d, e});
            Line bar;
            bar.curve = c;
            bar.x1 = bar.x2 = x;
            bar.y1 = d;
            bar.y2 = e;
            Line cap = bar;
            // The cap is a horizontal stroke 0.4 wide at the far end of the bar; for row 3 it runs
            // from 2.8 to 3.2.
            cap.x1 = x - 0.2;
            cap.x2 = x + 0.2;
            cap.y1 = cap.y2 = e;
            m_lines.append(bar);
            m_lines.append(cap);
        }
    }
}

double CSystemEtlDiffDoc::GetErrorBar(int curve, int row) const
{
    if (curve < 0 || curve >= m_errorBars.size() || row < 0 || row >= m_errorBars[curve].size())
        return 0.0;
    return m_errorBars[curve][row];
}

QString CSystemEtlDiffDoc::TipText(int curve, int row) const
{
    QString text = RowText(row);
    // RowText has already rejected a row outside the summary. The curve's own size is checked as
    // well, because it dates from the last UpdateCurves.
    if (text.isEmpty() || curve < 0 || curve >= m_values.size() || row >= m_values[curve].size())
        return text;
    // After UpdateCurves these values are differences, so the tip shows for example " -
    // +3.5(-0.50)[dB]": difference first, error bar in brackets.
    const double d = m_values[curve][row];
    if (!(d > kNoData))
        return text;
    const double b = GetErrorBar(curve, row);
    if (std::abs(b) >= kMinErrorBar)
        return text + QString::asprintf(" - %+.1f(%+.2f)[dB]", d, b);
    return text + QString::asprintf(" - %+.1f[dB]", d);
}
