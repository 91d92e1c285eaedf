/*
 * Draws band functions as curves over frequency, and comparisons with their differences in a
 * second pane. Both Fill methods follow one order: refuse an unsuitable element before the chart
 * is touched, clear the chart, set panes and band axis, add one series per column, then set the
 * value axis. Column gathers the extremes in a Tracked while it builds each series, so the axis
 * range can only be worked out after the last series. StoreRange comes at the end because it reads
 * back the range the chart has settled on.
 */
#include "views/ui/CHSEADataGraphView.h"

#include "views/CCompTableData.h"
#include "views/CResultDisplayRule.h"
#include "views/CTableSettings.h"

#include "graph/CGraphChart.h"

#include "element/CZoFuncElement.h"
#include "element/CZoVecFunc.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Values at or below this count as missing: they stay out of the tracked extremes, so they cannot
// stretch the axis.
constexpr double kNoData = -307.0;

// Extremes start inverted so that the first real value replaces them. The smallest positive value
// is kept apart because a logarithmic axis cannot begin at zero or below.
struct Tracked {
    double minFreq = std::numeric_limits<double>::max();
    double maxFreq = 0.0;
    double minPositive = std::numeric_limits<double>::max();
    double maxValue = -std::numeric_limits<double>::max();
};

/// The values of one column as the window shows them (CResultDisplayRule): weighted where the
/// grid weights them, missing values left as no data so that the chart leaves them out.
QList<double> Column(const CZoFuncElement* f, int column, bool aWeighting, bool comparison, Tracked& t)
{
    // The caller passes the same Tracked for several columns, so its extremes cover all curves
    // that share an axis.
    QList<double> values;
    for (int b = 0; b < f->GetDataCount(); ++b) {
        const double v =
            CResultDisplayRule::ShownValue(f, column, f->DataIndex(b), f->GetPointData(b)[column], aWeighting, comparison);
        if (v > kNoData && std::isfinite(v)) {
            // Shown values of -12, 0 and 35 give a maximum of 35 and a smallest positive value of
            // 35 as well, since the first two are not positive.
            if (v > 0.0)
                t.minPositive = std::min(t.minPositive, v);
            t.maxValue = std::max(t.maxValue, v);
        }
        // Missing values are appended too, which keeps the list as long as the one from Freqs and
        // each value beside its own band.
        values << v;
    }
    return values;
}

// The axis is widened to whole decades: bands from 125 to 8000 Hz give 100 to 10000. A single band
// at 1000 Hz would make both ends 1000, so it gets half to double instead, 500 to 2000. With a
// lowest frequency of zero or less no logarithm exists and the band axis is left alone.
void SetBands(CGraphChart* chart, const CZoFuncElement* f)
{
    QList<double> centres;
    double lo = std::numeric_limits<double>::max();
    double hi = 0.0;
    for (int b = 0; b < f->GetDataCount(); ++b) {
        centres << f->DataIndex(b);
        lo = std::min(lo, f->DataIndex(b));
        hi = std::max(hi, f->DataIndex(b));
    }
    if (lo > 0.0 && lo < hi)
        chart->SetBandAxis(QStringLiteral("Frequency, Hz"), centres, std::pow(10.0, std::floor(std::log10(lo))),
                           std::pow(10.0, std::ceil(std::log10(hi))));
    else if (lo > 0.0)
        chart->SetBandAxis(QStringLiteral("Frequency, Hz"), centres, lo / 2.0, hi * 2.0);
}

QList<double> Freqs(const CZoFuncElement* f)
{
    QList<double> freqs;
    for (int b = 0; b < f->GetDataCount(); ++b)
        freqs << f->DataIndex(b);
    return freqs;
}

// An infinite, undefined or empty range is not written, so the element keeps the settings it had.
void StoreRange(CMElement* element, CGraphChart* chart, int pane, int minKey, int maxKey)
{
    const auto [lo, hi] = chart->GetValueRange(pane);
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) {
        SetTableRealSetting(element, minKey, lo);
        SetTableRealSetting(element, maxKey, hi);
    }
}

} // namespace

CHSEADataGraphView::CHSEADataGraphView(QWidget* parent) : QWidget(parent), m_chart(new CGraphChart(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);
}

bool CHSEADataGraphView::IsDecibelType(int typeId)
{
    return typeId == 53 || typeId == 54 || typeId == 88 || typeId == 89 || typeId == 91;
}

QString CHSEADataGraphView::ValueAxisLabel(int typeId, bool aWeighting)
{
    return CResultDisplayRule::AxisLabel(typeId, aWeighting);
}

bool CHSEADataGraphView::IsLogarithmic(const CMElement* element)
{
    if (!element)
        return false;
    // Levels in dB read on a linear axis, every other kind (loss factors, watts, joules) on a
    // logarithmic one, as the table's scale setting says: their values span decades.
    int scale = IsDecibelType(element->GetID()) ? 1 : 2;
    // The default for the kind goes in as the starting value; only a final value of 2 means
    // logarithmic.
    GetTableIntSetting(element, TableKey::ScaleType, scale);
    return scale == 2;
}

void CHSEADataGraphView::Fill(CMElement* element, bool aWeighting)
{
    // The cast also yields null for a null element, so one test covers both cases.
    auto* f = dynamic_cast<CZoFuncElement*>(element);
    if (!f || f->GetDataCount() == 0 || f->GetValuesPerPoint() == 0)
        return;
    const int type = f->GetID();
    m_chart->ClearSeries();
    m_chart->SetPanes({1});
    m_chart->SetValueScale(0, IsLogarithmic(f));
    m_chart->SetTitles(f->GetName(), QString());
    SetBands(m_chart, f);
    Tracked t;
    const QList<double> freqs = Freqs(f);
    // A single curve that names no subsystem (a cavity's SPL spectrum) is named after its
    // function: its column's number "1" says nothing in a legend.
    const bool single = f->GetValuesPerPoint() == 1 && !dynamic_cast<const CZoVecFunc*>(f);
    for (int c = 0; c < f->GetValuesPerPoint(); ++c)
        m_chart->AddSeries(0, single ? f->GetName() : CCompTableData::ColumnHeading(f, c), freqs,
                           Column(f, c, aWeighting, false, t));
    m_chart->SetValueAxis(0, ValueAxisLabel(type, aWeighting),
                          MainAxisRange(f, IsDecibelType(type), t.minPositive, t.maxValue));
    StoreRange(f, m_chart, 0, TableKey::MainMin, TableKey::MainMax);
}

// Indexed by column in the comparison's Fill, so it needs an entry for each of the kColumns
// columns.
const QColor CCompGraphView::kSeriesColors[4] = {QColor(125, 0, 0), QColor(0, 128, 0), QColor(255, 0, 0),
                                                 QColor(0, 0, 128)};

CCompGraphView::CCompGraphView(QWidget* parent) : CHSEADataGraphView(parent) {}

void CCompGraphView::Fill(CMElement* element, bool aWeighting)
{
    auto* f = dynamic_cast<CZoFuncElement*>(element);
    if (!CCompTableData::IsComparisonShape(f) || f->GetDataCount() == 0)
        return;
    const int type = f->GetID();
    const bool decibel = CCompTableData::IsDecibel(f);
    const double share = DiffAxisShare(f);
    m_chart->ClearSeries();
    // Shares become whole percentages by rounding: 0.29 * 100 lies just under 29 in floating point
    // and would be cut to 28.
    m_chart->SetPanes({int(std::lround((1.0 - share) * 100)), int(std::lround(share * 100))});
    m_chart->SetTitles(f->GetName(), QString());
    SetBands(m_chart, f);
    // Levels and differences are tracked apart, so that small or negative differences cannot
    // affect the range of the level axis.
    Tracked main;
    Tracked diff;
    const QList<double> freqs = Freqs(f);
    for (int c = 0; c < CCompTableData::kColumns; ++c) {
        const bool isDiff = CResultDisplayRule::IsDifferenceColumn(f, c, true);
        m_chart->AddSeries(isDiff ? 1 : 0, CCompTableData::ColumnHeading(f, c), freqs,
                           Column(f, c, aWeighting, true, isDiff ? diff : main), kSeriesColors[c]);
    }
    m_chart->SetValueAxis(0, ValueAxisLabel(type, aWeighting),
                          MainAxisRange(f, IsDecibelType(type) || decibel, main.minPositive, main.maxValue));
    m_chart->SetValueAxis(1, QStringLiteral("Diff."), DiffAxisRange(f));
    StoreRange(f, m_chart, 0, TableKey::MainMin, TableKey::MainMax);
    StoreRange(f, m_chart, 1, TableKey::DiffMin, TableKey::DiffMax);
}
