/*
 * Turns the selected row's band function into curves over frequency, one per model column, and a
 * second graph shows the same curves relative to the reference model. Both read the summary on
 * each refill, so its columns and row bands must be built before UpdateCurves runs. The difference
 * graph lets the base fill the curves and then overwrites them in place, while a separate copy
 * keeps the undifferenced values for the tips. Dragging a limit line writes to the project and
 * leaves the curves alone until the next refill. The static helpers word the averaging range for
 * labels.
 */
#include "presentation/CSummaryGraphDoc.h"

#include "presentation/CSummaryDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <cmath>

namespace {

/// Element type of a measured coherence function (values 0 to 1).
constexpr int kCoherenceType = 27;

} // namespace

// The summary is held by reference and must outlive this document.
CSummaryGraphDoc::CSummaryGraphDoc(CSummaryDoc& summary)
    : CHarloGraphDoc(summary.GetProject())
    , m_summary(summary)
{
}

void CSummaryGraphDoc::UpdateCurves()
{
    // Everything is reset before the early return below, so a summary without row bands leaves no
    // curves or limit lines from the previous row.
    ClearData();
    m_modelValues.clear();
    m_bLimitLines = false;
    m_pProject = m_summary.GetProject();
    m_xMin = m_xMax = m_yMin = m_yMax = 0.0;
    m_title.clear();
    m_subtitle.clear();
    m_xLabel = kFreqHeader;
    m_yLabel = QStringLiteral("[dB]");
    const CZoVecFunc* bands = m_summary.GetRowBands();
    if (!bands)
        return;
    QStringList names;
    for (int c = 0; c < bands->GetSubsystemCount(); ++c)
        names.append(bands->GetSubsystem(c));
    SetModels(m_summary.GetColumnModels(), names);
    for (int j = 0; j < bands->GetDataCount(); ++j)
        m_x.append(bands->DataIndex(j));
    // Curves follow the column order, so a summary column number is also an index into m_values;
    // CSummaryDiffDoc relies on this to find the reference curve. Each curve gets one value per
    // band, no-data values included, to stay aligned with m_x.
    for (int c = 0; c < bands->GetSubsystemCount(); ++c) {
        QList<double> curve;
        for (int j = 0; j < bands->GetDataCount(); ++j)
            curve.append(bands->DataValue(j, c));
        m_values.append(curve);
    }
    // Copied before CSummaryDiffDoc changes m_values, so TipText reports a model's own value on
    // the difference graph too.
    m_modelValues = m_values;
    m_title = QStringLiteral("%1 [%2]").arg(m_summary.GetValueKindName(), bands->GetName());
    const auto [lo, hi] = DecadeRange(m_x);
    m_xMin = lo;
    m_xMax = hi;
    const CHarloProject* project = m_summary.GetProject();
    // A manual scale wins; the fixed 0 to 1 axis applies only to a coherence without one.
    if (!ApplyManualScale(project) && bands->GetID() == kCoherenceType) {
        m_yMin = 0.0;
        m_yMax = 1.0;
    }
    if (m_summary.IsCoherenceKind() && project && !m_x.isEmpty()) {
        m_bLimitLines = true;
        const int kind = m_summary.GetKind();
        Line lower;
        lower.vertical = true;
        lower.x1 = lower.x2 = LimitLineX(m_x, project->GetFreqLower(kind));
        lower.rgb = kLowerLineRgb;
        Line upper = lower;
        upper.x1 = upper.x2 = LimitLineX(m_x, project->GetFreqUpper(kind));
        upper.rgb = kUpperLineRgb;
        m_lines = {lower, upper};
    }
}

QString CSummaryGraphDoc::WriteText() const { return m_summary.CopyGraphText(); }

// Keeps a limit line just inside the plotted bands. With centres from 100 to 5000, a limit of 50
// or 100 is drawn at 102 and one of 8000 at 4900; 630 stays where it is. Only the drawing position
// shifts, not the project's limit.
double CSummaryGraphDoc::LimitLineX(const QList<double>& centres, double f)
{
    if (centres.isEmpty())
        return f;
    if (f <= centres.first())
        return centres.first() * 1.02;
    if (f >= centres.last())
        return centres.last() * 0.98;
    return f;
}

// Index 0 moves the lower limit, 1 the upper. Returns false, with the project unchanged, for
// another index, a missing or empty band table or a non-finite frequency.
bool CSummaryGraphDoc::MoveLimit(int index, double frequency)
{
    CHarloProject* project = m_summary.GetProject();
    const COctaveManager* bands = project ? project->GetFreqBands() : nullptr;
    if ((index != 0 && index != 1) || !bands || bands->GetFreqCount() == 0 || !std::isfinite(frequency))
        return false;
    // A drop outside the band table has no band to snap to: it takes the outermost band.
    frequency = std::clamp(frequency, bands->GetStartFreq(), bands->GetEndFreq());
    const int kind = m_summary.GetKind();
    const double lower = project->GetFreqLower(kind);
    const double upper = project->GetFreqUpper(kind);
    if (index == 0)
        project->SetFreqLimits(kind, frequency, upper);
    else
        project->SetFreqLimits(kind, lower, frequency);
    // The band indices are read after the limits are stored, so they reflect the move. The
    // averaging range becomes their overlap with the range the project then reports.
    int s = project->GetFreqLowerIndex(kind);
    int e = project->GetFreqUpperIndex(kind);
    s = std::max(s, project->GetFreqRangeStart(kind));
    e = std::min(e, project->GetFreqRangeEnd(kind));
    project->SetFreqRange(kind, s, e);
    return true;
}

QString CSummaryGraphDoc::TipText(int curve, int point) const
{
    if (curve < 0 || curve >= m_modelValues.size() || point < 0 || point >= m_x.size()
        || point >= m_modelValues[curve].size())
        return {};
    const double v = m_modelValues[curve][point];
    // Written as a negated comparison so that NaN also gives no tip.
    if (!(v > kNoData))
        return {};
    // The frequency is truncated: 3.24 at 31.5 Hz reads "+3.2 - 31Hz".
    return QString::asprintf("%+.1f - %dHz", v, int(m_x[point]));
}

bool CSummaryGraphDoc::AverageRange(const CSummaryDoc& summary, double& lowHz, double& highHz)
{
    const CHarloProject* project = summary.GetProject();
    const COctaveManager* bands = project ? project->GetFreqBands() : nullptr;
    if (!bands || bands->GetFreqCount() == 0)
        return false;
    // A range never set ends at 999: it ends at the last band.
    const int last = bands->GetFreqCount() - 1;
    // Start is clamped first because it is the lower bound for end. With 21 bands, a stored 3 to
    // 999 becomes 3 to 20.
    const int start = std::clamp(project->GetFreqRangeStart(summary.GetKind()), 0, last);
    const int end = std::clamp(project->GetFreqRangeEnd(summary.GetKind()), start, last);
    lowHz = bands->GetFreq(start);
    highHz = bands->GetFreq(end);
    return true;
}

QString CSummaryGraphDoc::AverageRangeText(const CSummaryDoc& summary)
{
    double lo = 0.0, hi = 0.0;
    if (!AverageRange(summary, lo, hi))
        return QStringLiteral("Average");
    return QStringLiteral("Average (%1-%2Hz)").arg(int(lo)).arg(int(hi));
}

QString CSummaryGraphDoc::AverageDescription(const CSummaryDoc& summary)
{
    // A coherence has no unit: its band values are averaged as they are, not as levels in dB.
    const QString values = summary.IsCoherenceKind() ? QStringLiteral("band values")
                                                     : QStringLiteral("band levels in dB");
    const QString without = summary.IsCoherenceKind() ? QStringLiteral("a value") : QStringLiteral("a level");
    double lo = 0.0, hi = 0.0;
    if (!AverageRange(summary, lo, hi))
        return QStringLiteral("Each cell is the arithmetic mean of the %1 over the band range; "
                              "bands without %2 are left out.")
            .arg(values, without);
    // Up to six significant digits keep a 31.5 Hz band readable as such, where AverageRangeText
    // cuts it to 31.
    return QStringLiteral("Each cell is the arithmetic mean of the %1 from the %2 Hz band to the "
                          "%3 Hz band (each model over its own bands nearest to these), bands without %4 "
                          "left out.")
        .arg(values)
        .arg(lo, 0, 'g', 6)
        .arg(hi, 0, 'g', 6)
        .arg(without);
}

// --- the difference graph ----------------------------------------------------------------------------------

CSummaryDiffDoc::CSummaryDiffDoc(CSummaryDoc& summary)
    : CSummaryGraphDoc(summary)
{
}

void CSummaryDiffDoc::UpdateCurves()
{
    CSummaryGraphDoc::UpdateCurves();
    // The difference axis always fits its data.
    m_yMin = m_yMax = 0.0;
    if (m_values.isEmpty() && !m_summary.GetRowBands())
        return;
    const int refColumn = m_summary.GetReferenceColumn();
    const CHarloProject* project = m_summary.GetProject();
    const int refModel = refColumn >= 0 ? m_summary.GetColumnModels()[refColumn] : -1;
    const CHarloModelData* model = project && refModel >= 0 ? project->GetModel(refModel) : nullptr;
    m_title = model ? QStringLiteral("Diff. from [%1]").arg(model->GetName())
                    : QStringLiteral("Diff. (the reference model is not shown: values as they are)");
    // The reference is copied out first because the loop below also overwrites the reference's own
    // curve. Bands without a reference value keep 0 here, so the other curves show their plain
    // values there.
    QList<double> ref(m_x.size(), 0.0);
    bool refHasData = false;
    if (refColumn >= 0 && refColumn < m_values.size()) {
        for (int j = 0; j < m_x.size(); ++j) {
            const double v = m_values[refColumn][j];
            if (v > kNoData)
                ref[j] = v, refHasData = true;
        }
    }
    // Differences from nothing are the values themselves: say so rather than let them pass
    // for differences.
    if (model && !refHasData)
        m_subtitle = QStringLiteral("(%1 has no values here: the curves are the values)").arg(model->GetName());
    for (QList<double>& curve : m_values) {
        for (int j = 0; j < curve.size() && j < ref.size(); ++j) {
            const double v = curve[j];
            // With a reference of 9, a value of 12 becomes 3. Missing values stay missing, and a
            // difference is never allowed below the no-data mark.
            curve[j] = v > kNoData ? std::max(v - ref[j], kNoData) : kNoData;
        }
    }
}
