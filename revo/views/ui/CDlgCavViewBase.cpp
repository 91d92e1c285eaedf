/*
 * Joins one contribution viewer to its two charts, its combo, its radios and the shared source
 * list. The choice handlers first change the viewer and then call UpdateView, which sets the
 * controls from the viewer, shows one of the two charts and refills it from the viewer's current
 * data. The rows and series of the last bar drawing are kept, because clicks and tips turn a
 * pointer position back into a row through them. Notices about deleted results are queued to the
 * event loop, so their handlers run after the deletion and not inside it.
 */
#include "views/ui/CDlgCavViewBase.h"

#include "framework/ui/CZoModalDialogs.h"
#include "views/ui/CDlgSelectSPLsSrcWnd.h"
#include "views/ui/CDlgUserContWnd.h"
#include "views/ui/CContributionViewers.h"
#include "views/ui/CViewClipboard.h"

#include "views/CCavViewBase.h"
#include "views/CCavViewPalette.h"
#include "views/CCavViewSeries.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "graph/CGraphBarChart.h"
#include "graph/CGraphChart.h"
#include "model/CHSEAResultData.h"
#include "shell/CDlgUserCont.h"
#include "shell/CRevoAppSettings.h"
#include "shell/RevoAppStringIds.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds the pointer has to rest on the bar chart before its data tip is shown.
constexpr int kTipDelayMs = 400;

// The lowest byte is red and the third is blue: 0xFF8040 gives red 64, green 128 and blue 255.
// Reading it in the usual RRGGBB order would swap red and blue.
QColor RgbColor(uint32_t rgb)
{
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

} // namespace

// The choice of m_view tests m_owned and not the parameter, which the move has already emptied.
// This relies on m_owned being declared before m_view, since members are initialised in the order
// of their declaration.
CDlgCavViewBase::CDlgCavViewBase(CCavViewBase* view, std::unique_ptr<CCavViewBase> owned, int bottomSpace,
                                 const QStringList& viewLabels, QWidget* parent)
    : QDialog(parent), m_owned(std::move(owned)), m_view(m_owned ? m_owned.get() : view), m_bottomSpace(bottomSpace)
{
    CContributionViewers::PrepareWindow(*this, *m_view->GetResult());

    m_graph1 = new CGraphBarChart(this);
    m_graph1->SetStacked(true);
    m_graph2 = new CGraphChart(this);
    m_graph2->SetPanes({4, 1});
    // Sixty rows and three totals: a legend that scrolls, so the totals keep their entries.
    m_graph2->SetSideLegend(true);
    m_graph2->hide();
    m_reference = new QComboBox(this);
    m_reference->setMinimumWidth(240);
    m_copyText = new QPushButton(tr("Copy"), this);
    m_copyText->setToolTip(tr("Copy the shown data as text"));
    m_copyImage = new QPushButton(tr("Image"), this);
    m_copyImage->setToolTip(tr("Copy the chart as an image"));

    m_views = new QButtonGroup(this);
    // The button id is the view's index, so the click handler can pass the id to SetView as it is
    // and SyncControls can look a button up by GetView().
    for (int v = 0; v < viewLabels.size(); ++v) {
        auto* radio = new QRadioButton(viewLabels[v], this);
        m_views->addButton(radio, v);
    }
    m_weightings = new QButtonGroup(this);
    // Without a weighting the group stays empty and its button() gives null, which is why
    // SyncControls and resizeEvent test the pointer before they use it.
    if (m_view->HasWeighting()) {
        m_weightings->addButton(new QRadioButton(tr("Flat"), this), 0);
        m_weightings->addButton(new QRadioButton(tr("A"), this), 1);
    }
    for (int v = 0; v < viewLabels.size(); ++v)
        m_views->button(v)->setEnabled(m_view->IsViewEnabled(v));

    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    connect(m_tipTimer, &QTimer::timeout, this, &CDlgCavViewBase::ShowDataTip);
    connect(m_views, &QButtonGroup::idClicked, this, [this](int id) {
        m_view->SetView(id);
        UpdateView();
    });
    connect(m_weightings, &QButtonGroup::idClicked, this, [this](int id) {
        m_view->SetWeighting(id);
        UpdateView();
    });
    // The activated signal comes from a user's choice only. The handlers in this class can
    // therefore refill the combo and set its index without starting OnReferenceChosen again.
    connect(m_reference, qOverload<int>(&QComboBox::activated), this, &CDlgCavViewBase::OnReferenceChosen);
    connect(m_copyText, &QPushButton::clicked, this,
            [this] {
                if (CViewClipboard::MayCopyDataOf({m_view->GetResult(), m_view->GetReference()}))
                    CViewClipboard::ReportTextCopy(this, CopyCurrentData());
            });
    connect(m_copyImage, &QPushButton::clicked, this, &CDlgCavViewBase::CopyImage);
    connect(m_graph1, &CGraphBarChart::Clicked, this, &CDlgCavViewBase::OnChartClicked);
    connect(m_graph1, &CGraphBarChart::Hovered, this, &CDlgCavViewBase::OnChartHovered);
    connect(m_graph2, &CGraphChart::Clicked, this, [this](const CGraphChart::Hit& hit, const QPoint& position) {
        if (hit.type == CGraphChart::Hit::DataPoint)
            OnSplPointPicked(hit.index1, hit.index2, position);
    });

    FillReferenceCombo();
    // Heard while the result is being deleted: the refresh waits until that is over.
    m_view->SetReferenceGoneNotice(
        [this] { QMetaObject::invokeMethod(this, &CDlgCavViewBase::OnReferenceGone, Qt::QueuedConnection); });
    // The size has to be set before UpdateView, which places the chart by width() and height(). A
    // window that is not shown yet gets its resize event only when it is shown.
    resize(760, 520);
    UpdateView();
}

CDlgCavViewBase::~CDlgCavViewBase()
{
    // A script's viewer outlives its window.
    m_view->SetReferenceGoneNotice({});
    // The one source list closes with any viewer that has an SPL view, whoever opened it.
    if (m_view->GetSplView() >= 0)
        CloseSelectSPLsSrcWindow();
}

QRadioButton* CDlgCavViewBase::ViewRadio(int view) const
{
    return qobject_cast<QRadioButton*>(m_views->button(view));
}

QRadioButton* CDlgCavViewBase::WeightingRadio(int weighting) const
{
    return qobject_cast<QRadioButton*>(m_weightings->button(weighting));
}

// Refills the combo and the watch list from the viewer and leaves entry 0 selected. The viewer's
// own reference is not touched, so a caller that needs another entry shown must select it
// afterwards.
void CDlgCavViewBase::FillReferenceCombo()
{
    m_reference->clear();
    // Each result offered is watched: one deleted by any path leaves the list (from the event
    // loop, as its notice comes while it is being destroyed).
    m_listed.clear();
    // The notice only queues a call. Refilling at once would clear m_listed, and with it the very
    // handle whose notice is running.
    for (CMElement* result : m_view->GetReferenceResults()) {
        m_listed.emplace_back(result);
        m_listed.back().SetNotice(
            [this] { QMetaObject::invokeMethod(this, &CDlgCavViewBase::OnListedResultGone, Qt::QueuedConnection); });
    }
    const QStringList names = m_view->GetReferenceNames();
    m_reference->addItems(names);
    if (!names.isEmpty())
        m_reference->setCurrentIndex(0);
    // A result of the base model has nothing to compare with.
    m_reference->setEnabled(!names.isEmpty());
}

// A negative index, meaning no entry, becomes an empty name. The name goes through the virtual
// ApplyReference, so a derived window can add its own steps before the redraw.
void CDlgCavViewBase::OnReferenceChosen(int index)
{
    ApplyReference(index >= 0 ? m_reference->itemText(index) : QString());
    UpdateView();
}

void CDlgCavViewBase::OnReferenceGone()
{
    FillReferenceCombo();
    // findText gives -1 for a name that is not in the list; the max turns that into entry 0.
    if (m_view->GetReference()) {
        // Another reference was chosen meanwhile: the combo keeps showing it.
        m_reference->setCurrentIndex(std::max(0, m_reference->findText(m_view->GetReference()->GetName())));
        return;
    }
    if (m_reference->count() > 0)
        m_reference->setCurrentIndex(m_reference->count() - 1); // "normalized by NONE"
    m_view->SetReference(QString());
    UpdateView();
}

void CDlgCavViewBase::OnListedResultGone()
{
    // The text has to be read before the refill clears the combo. Afterwards the entry is chosen
    // in this order: the viewer's reference, then the text shown before, then the last entry.
    const QString shown = m_reference->currentText();
    FillReferenceCombo();
    if (const CHSEAResultData* reference = m_view->GetReference())
        m_reference->setCurrentIndex(std::max(0, m_reference->findText(reference->GetName())));
    else if (const int at = m_reference->findText(shown); at >= 0)
        m_reference->setCurrentIndex(at);
    else if (m_reference->count() > 0)
        m_reference->setCurrentIndex(m_reference->count() - 1); // "normalized by NONE"
    // The combo is usable as the view shown allows (not in the SPL view).
    UpdateView();
}

void CDlgCavViewBase::ApplyReference(const QString& name)
{
    m_view->SetReference(name);
}

// Takes the checked radios from the viewer, because a script can change the view or weighting
// without a click. Setting a check from code does not emit idClicked, so this does not lead back
// into UpdateView.
void CDlgCavViewBase::SyncControls()
{
    if (QAbstractButton* radio = m_views->button(m_view->GetView()))
        radio->setChecked(true);
    if (QAbstractButton* radio = m_weightings->button(m_view->GetWeighting()))
        radio->setChecked(true);
}

void CDlgCavViewBase::UpdateView()
{
    SyncControls();
    const bool spl = m_view->GetView() == m_view->GetSplView();
    // With a 760 by 520 window and a bottom space of 100 the chart is 750 by 420 at (5, 5). The
    // lower bound of 10 keeps its size positive when the window is smaller than the space kept for
    // the controls.
    const QRect chart(5, 5, std::max(width() - 10, 10), std::max(height() - m_bottomSpace, 10));
    // Comes before the drawing: a newly opened list hands its check states to the viewer here, and
    // UpdateSplGraph then hides curves by those states.
    ShowSourceList(spl);
    if (spl) {
        m_graph2->setGeometry(chart);
        m_graph2->show();
        m_graph1->hide();
        m_reference->setEnabled(false);
        UpdateSplGraph();
    } else {
        m_graph1->setGeometry(chart);
        m_graph1->show();
        m_graph2->hide();
        const bool absorption = m_view->GetFactorKind(m_view->GetView()) == CCavViewBase::kAbsorptionFactors;
        // The combo is usable only when three things hold: the result is not one of the base
        // model, the view does not edit absorption factors, and there is an entry to choose.
        m_reference->setEnabled(!m_view->IsBaseModelResult() && !absorption && m_reference->count() > 0);
        UpdateContributionGraph();
    }
}

// Rebuilds the bar chart in a fixed order: choose the rows, build their series, normalise them if
// the view is a percent view, then add bars, running sums and the difference line. m_series[i]
// belongs to table row m_shownRows[i], and HitRow depends on that pairing. On an early return both
// keep their old contents and so still match the bars on screen.
void CDlgCavViewBase::UpdateContributionGraph()
{
    if (!m_view->UpdateView() || !m_view->GetCurrentData())
        return; // a missing table: the chart keeps what it showed
    const CZoVecFunc& data = *m_view->GetCurrentData();
    m_shownRows = CCavViewSeries::SelectTopRows(data);
    m_series = CCavViewSeries::BuildSeries(data, m_shownRows);
    if (m_view->IsPercentView(m_view->GetView())) {
        std::vector<double> viewed, reference;
        m_view->GetNormalizationLevels(viewed, reference);
        // The levels are used only as a pair; if either list is empty, the series are normalised
        // without them.
        if (viewed.empty() || reference.empty())
            CCavViewSeries::NormalizeToPercent(m_series);
        else
            CCavViewSeries::NormalizeToPercent(m_series, &viewed, &reference);
    }
    QStringList bands;
    for (int b = 0; b < data.GetDataCount(); ++b)
        bands << QString::asprintf("%g", data.DataIndex(b));
    m_graph1->ClearSeries();
    m_graph1->SetCategories(bands);
    const auto& colors = m_view->GetColors();
    for (size_t i = 0; i < m_series.size(); ++i) {
        const int row = m_shownRows[i];
        m_graph1->AddBarSeries(m_view->GetRowTable().GetAt(row),
                               QList<double>(m_series[i].begin(), m_series[i].end()),
                               RgbColor(colors[size_t(row)]));
    }
    // Running sums over the stack, when the settings ask for them; the first one past the
    // leading structural rows is marked.
    if (CRevoAppSettings::GetRegFlag(RevoAppStr::RegCumulativeSeries, true)) {
        QStringList names;
        for (int r = 0; r < m_view->GetRowTable().GetCount(); ++r)
            names << m_view->GetRowTable().GetAt(r);
        // Two numberings meet here: MarkedCumulative works on the shown rows, while the count of
        // leading structural rows is taken from the names of the whole table. The result is
        // compared with i, a position in the stack and not a table row.
        const int marked = CCavViewSeries::MarkedCumulative(m_shownRows, CCavViewPalette::CountLeadingStructuralRows(names));
        const auto sums = CCavViewSeries::Cumulative(m_series);
        for (size_t i = 0; i < sums.size(); ++i) {
            // Each sum line takes the colour of the row that it adds, darkened so that it stands
            // out against that row's bar.
            const int index = m_graph1->AddLineSeries(QString(), QList<double>(sums[i].begin(), sums[i].end()),
                                                      RgbColor(colors[size_t(m_shownRows[i])]).darker(150),
                                                      CGraphBarChart::ELineAxis::Main);
            m_graph1->SetSeriesMarked(index, int(i) == marked);
        }
    }
    const CCavViewBase::Difference diff = m_view->MakeDifference();
    if (diff.present)
        m_graph1->AddLineSeries(diff.name, QList<double>(diff.values.begin(), diff.values.end()), RgbColor(diff.color));
    m_graph1->SetTitle(m_view->GetTitle());
    m_graph1->SetCategoryAxisTitle(QStringLiteral("Freq [Hz]"));
    m_graph1->SetValueAxis(m_view->GetAxisTitle());
    m_graph1->SetSecondAxisTitle(QStringLiteral("SPL Diff. [dB]"));
    m_graph1->SetHintLabels(m_view->GetHintLabels());
    m_graph1->Refresh();
}

// Adds one curve per table row, in table order, followed by the two totals and their difference. A
// series index below the row count is therefore also the row's index, which HighlightSplRow and
// OnSplPointPicked rely on.
void CDlgCavViewBase::UpdateSplGraph()
{
    if (!m_view->UpdateView() || !m_view->GetCurrentData())
        return;
    const CZoVecFunc& data = *m_view->GetCurrentData();
    QList<double> centres;
    for (int b = 0; b < data.GetDataCount(); ++b)
        centres << data.DataIndex(b);
    m_graph2->ClearSeries();
    m_graph2->SetTitles(m_view->GetTitle(), QString());
    // The axis reaches a factor of 1.26 past the outer centres: bands from 100 to 5000 Hz give an
    // axis from about 79.4 to 6300 Hz. An empty table has no front or back to read, hence the
    // test.
    if (!centres.isEmpty())
        m_graph2->SetBandAxis(QStringLiteral("Freq [Hz]"), centres, centres.front() / 1.26, centres.back() * 1.26);
    m_graph2->SetValueAxis(0, m_view->GetAxisTitle());
    m_graph2->SetValueAxis(1, QStringLiteral("SPL Diff. [dB]"));
    const auto& colors = m_view->GetColors();
    for (int r = 0; r < data.GetSubsystemCount(); ++r) {
        QList<double> values;
        // A hidden row still gets its series, filled with kNoLevel. Leaving it out would shift the
        // index of every later curve away from its row.
        for (int b = 0; b < data.GetDataCount(); ++b)
            values << (m_view->GetCheckState(r) == CCavViewBase::kHidden ? CCavViewBase::kNoLevel : data.DataValue(b, r));
        m_graph2->AddSeries(0, data.GetSubsystem(r), centres, values, RgbColor(colors[size_t(r)]));
    }
    QList<double> checked, overall, diff;
    for (int b = 0; b < data.GetDataCount(); ++b) {
        const double c = m_view->GetChangedTotal()->DataValue(b);
        const double o = m_view->GetCurrentOAData()->DataValue(b);
        checked << c;
        overall << o;
        // kNoLevel marks a missing value and is no real level, so a band where either total lacks
        // one gets no difference. Otherwise a checked total of 62 and an overall of 65 pass -3 on
        // to the threshold.
        diff << (c <= CCavViewBase::kNoLevel || o <= CCavViewBase::kNoLevel
                     ? CCavViewBase::kNoLevel
                     : CCavViewSeries::Thresholded(c - o, 0.1));
    }
    m_graph2->AddSeries(0, m_view->GetChangedTotal()->GetName(), centres, checked, QColor(255, 0, 255));
    m_graph2->AddSeries(0, m_view->GetCurrentOAData()->GetName(), centres, overall, QColor(255, 0, 0));
    m_graph2->AddSeries(1, QStringLiteral("SPL Diff."), centres, diff, QColor(0, 128, 0));
}

// Takes a point in the dialog's coordinates, not the chart's. The hit is a position among the
// shown series and is turned into a table row: with shown rows 0, 3 and 7, a hit on series 2
// returns row 7.
int CDlgCavViewBase::HitRow(const QPoint& position) const
{
    double x = 0.0, y = 0.0;
    if (m_series.empty() || !m_graph1->MapToValue(m_graph1->mapFrom(this, position), x, y))
        return -1;
    const int hit = CCavViewSeries::HitTest(m_series, x, y);
    return hit >= 0 ? m_shownRows[size_t(hit)] : -1;
}

// Right and middle clicks are handled before the test for kNoFactors, so the absorption chart can
// be opened from a view without factors. A right click needs no row under the pointer and resets
// the factors of the current view's kind.
void CDlgCavViewBase::OnChartClicked(int button, const QPoint& position)
{
    const QPoint inDialog = m_graph1->mapTo(this, position);
    const CCavViewBase::FactorKind kind = m_view->GetFactorKind(m_view->GetView());
    if (button == Qt::RightButton) {
        m_view->ResetFactors(kind);
        UpdateView();
        return;
    }
    if (button == Qt::MiddleButton) {
        if (const int row = HitRow(inDialog); row >= 0)
            ShowAbsorptionChart(row);
        return;
    }
    if (button != Qt::LeftButton || kind == CCavViewBase::kNoFactors)
        return;
    const int row = HitRow(inDialog);
    if (row >= 0)
        EditFactor(row);
}

void CDlgCavViewBase::EditFactor(int row)
{
    const CCavViewBase::FactorKind kind = m_view->GetFactorKind(m_view->GetView());
    if (kind == CCavViewBase::kNoFactors || row < 0 || row >= m_view->GetRowTable().GetCount())
        return;
    // The factor dialog with its 0..100 check of the current factor (in percent in the input
    // viewer, whose new value is a percentage too).
    const double scale = FactorScale();
    CDlgUserCont2 form;
    form.m_name = m_view->GetRowTable().GetAt(row);
    form.m_percent = float(m_view->GetFactor(kind, row) * scale);
    form.m_value = 1.0 * scale;
    CDlgUserContWnd dialog(form, this);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return;
    // Reached only after OK, so a cancelled dialog leaves both reference and factor as they were.
    if (ClearsReferenceOnEdit())
        ClearReference();
    // A negative entry is stored as 0.
    m_view->SetFactor(kind, row, std::max(0.0, form.m_value) / scale);
    UpdateView();
}

void CDlgCavViewBase::ClearReference()
{
    if (m_reference->count() > 0)
        m_reference->setCurrentIndex(0);
    // Goes straight to the viewer and not through ApplyReference, whose overrides may do more than
    // change the reference, such as resetting factors during an edit.
    m_view->SetReference(QString());
}

void CDlgCavViewBase::OnChartHovered(const QPoint& position)
{
    const QPoint inDialog = m_graph1->mapTo(this, position);
    // A repeated report of the same position is ignored; otherwise it would hide a tip that is
    // already showing and start the delay again.
    if (inDialog == m_lastPointer)
        return;
    m_lastPointer = inDialog;
    QToolTip::hideText();
    m_tipTimer->start(kTipDelayMs);
}

void CDlgCavViewBase::ShowDataTip()
{
    // The timer restarts on every move: when it fires, the pointer has rested.
    double x = 0.0, y = 0.0;
    const int row = HitRow(m_lastPointer);
    if (row < 0 || !m_graph1->MapToValue(m_graph1->mapFrom(this, m_lastPointer), x, y))
        return;
    // Bands sit at whole numbers on the category axis, so x is rounded to the nearest: 3.4 belongs
    // to band 3 and 3.6 to band 4. Past the outer bars the result can lie outside the table, which
    // the next test catches.
    const int band = int(std::lround(x));
    const CZoVecFunc& data = *m_view->GetCurrentData();
    if (band < 0 || band >= data.GetDataCount())
        return;
    double value = data.DataValue(band, row);
    // In the dB-share view the tip gives the share of the band's total in percent.
    if (m_view->GetView() == 0 && m_view->HasWeighting()) {
        const double overall = m_view->GetCurrentOAData()->DataValue(band);
        // A row value of 0.02 in a band whose total is 0.08 reads 25.0%. A total of zero gives 0
        // and avoids the division.
        value = overall != 0.0 ? 100.0 * value / overall : 0.0;
    }
    const QString tip = QString::asprintf("%s [%gHz %.1f%%]", qPrintable(m_view->GetRowTable().GetAt(row)),
                                          data.DataIndex(band), value);
    QToolTip::showText(mapToGlobal(m_lastPointer + QPoint(10, -10)), tip, this);
}

// The series may be a row or one of the three curves added after the rows. Those three get a tip
// as well, but they neither change the highlight nor select anything in the source list.
void CDlgCavViewBase::OnSplPointPicked(int series, int point, const QPoint& position)
{
    if (series < 0 || series >= m_graph2->GetSeriesCount() || !m_view->GetCurrentData())
        return;
    const CZoVecFunc& data = *m_view->GetCurrentData();
    if (point < 0 || point >= data.GetDataCount())
        return;
    const int rows = m_view->GetRowTable().GetCount();
    if (series < rows)
        HighlightSplRow(series);
    // The tip reads back what the chart draws at the picked band.
    const double freq = data.DataIndex(point);
    for (const QPointF& p : m_graph2->GetSeriesPoints(series)) {
        // The point is found by its frequency with a relative tolerance, 0.000001 Hz at 1000 Hz,
        // and not by its index. If the series has no point at that band, no tip appears.
        if (std::fabs(p.x() - freq) > 1e-9 * std::fabs(freq))
            continue;
        const char* format = m_view->GetWeighting() == 1 ? "%s [%gHz %.1fdB(A)]" : "%s [%gHz %.1fdB]";
        const QString tip = QString::asprintf(format, qPrintable(m_graph2->GetSeriesName(series)), p.x(), p.y());
        QToolTip::showText(m_graph2->mapToGlobal(position), tip, this);
        break;
    }
    // The picked row becomes the source list's selection.
    if (CDlgSelectSPLsSrcWnd* list = GetSelectSPLsSrcWindow(); list && series < rows) {
        list->GetLogic().SelectSubsystem(series);
        list->Refresh();
    }
}

// Sets the width of every row's curve, so the previous highlight ends with the same call. The
// totals come after the rows and keep their style.
void CDlgCavViewBase::HighlightSplRow(int row)
{
    const auto& colors = m_view->GetColors();
    for (int r = 0; r < m_view->GetRowTable().GetCount() && r < m_graph2->GetSeriesCount(); ++r)
        m_graph2->SetSeriesStyle(r, RgbColor(colors[size_t(r)]), r == row ? 4 : 2);
}

// Makes its own check of the copy permission, because it can be called without the Copy button. A
// refusal, an empty text and a failed clipboard write all return false.
bool CDlgCavViewBase::CopyCurrentData()
{
    if (!CViewClipboard::IsCopyAllowed({m_view->GetResult(), m_view->GetReference()}))
        return false;
    const QString text = m_view->WriteCurrentData();
    return !text.isEmpty() && CViewClipboard::CopyTextChecked(text);
}

void CDlgCavViewBase::CopyImage()
{
    if (!CViewClipboard::MayCopyDataOf({m_view->GetResult(), m_view->GetReference()}))
        return;
    QWidget* chart = m_graph1->isVisible() ? static_cast<QWidget*>(m_graph1) : static_cast<QWidget*>(m_graph2);
    CViewClipboard::CopyChartImage(this, chart->grab().toImage());
}

void CDlgCavViewBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int cx = width(), cy = height();
    const QRect chart(5, 5, std::max(cx - 10, 10), std::max(cy - m_bottomSpace, 10));
    // Both charts are sized, the hidden one too, so either has the right place when the view
    // changes.
    m_graph1->setGeometry(chart);
    m_graph2->setGeometry(chart);
    // Two rows of view radios when there are more than three views.
    const int count = int(m_views->buttons().size());
    const int firstRow = count > 3 ? cy - 85 : cy - 55;
    for (int v = 0; v < count; ++v) {
        QAbstractButton* radio = m_views->button(v);
        radio->adjustSize();
        const bool second = count > 3 && v >= 3;
        // With five views, 0 to 2 stand at x 5, 195 and 385 in the upper row, and 3 and 4 at 5 and
        // 195 in the lower one. Up to three views use the lower position alone.
        radio->move(5 + (second ? v - 3 : v) * 190, second ? cy - 55 : firstRow);
    }
    if (QAbstractButton* a = m_weightings->button(1)) {
        a->adjustSize();
        a->move(cx - 105, firstRow);
    }
    if (QAbstractButton* flat = m_weightings->button(0)) {
        flat->adjustSize();
        flat->move(cx - 55, firstRow);
    }
    m_reference->adjustSize();
    m_reference->move(5, cy - 25);
    m_copyText->adjustSize();
    // Each button is placed from the width of the control to its left, so that control must have
    // been adjusted first.
    m_copyText->move(m_reference->x() + m_reference->width() + 10, cy - 25);
    m_copyImage->adjustSize();
    m_copyImage->move(m_copyText->x() + m_copyText->width() + 5, cy - 25);
}

void CDlgCavViewBase::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void CDlgCavViewBase::ShowSourceList(bool splView)
{
    if (m_view->GetSplView() < 0)
        return;
    CDlgSelectSPLsSrcWnd* list = GetSelectSPLsSrcWindow();
    if (!splView) {
        if (list)
            list->hide();
        return;
    }
    if (list) {
        // Another viewer's list keeps its owner and rows.
        list->show();
        list->raise();
        return;
    }
    // The callback holds this window's pointer. The destructor closes the list for a viewer with
    // an SPL view, so the callback is not left behind with a dead window.
    list = OpenSelectSPLsSrcWindow(
        this, [this](int message, int row, int state) { OnSourceListMessage(message, row, state); });
    if (!list)
        return;
    list->SetSubsystemTable(&m_view->GetRowTable());
    TakeCheckStates();
}

// Copies from the list to the viewer, never the other way, and writes only the states that differ.
// Without an open list the viewer keeps its own states.
void CDlgCavViewBase::TakeCheckStates()
{
    const CDlgSelectSPLsSrc* logic = GetSelectSPLsSrcDialog();
    if (!logic)
        return;
    for (int r = 0; r < m_view->GetRowTable().GetCount(); ++r)
        if (m_view->GetCheckState(r) != logic->IsSubsystemChecked(r))
            m_view->SetCheckState(r, logic->IsSubsystemChecked(r));
}

void CDlgCavViewBase::OnSourceListMessage(int message, int row, int /*state*/)
{
    switch (message) {
    case CDlgSelectSPLsSrc::kMsgStateChanged:
        // One row, or all of them after the "all" box: the list holds the states.
        TakeCheckStates();
        // A check changed while another view is shown is still stored; the curves pick it up when
        // the SPL view is next drawn.
        if (m_view->GetView() == m_view->GetSplView())
            UpdateSplGraph();
        break;
    case CDlgSelectSPLsSrc::kMsgSelectionMoved:
        HighlightSplRow(row);
        break;
    case CDlgSelectSPLsSrc::kMsgSelectionCleared:
        // Rebuilds the view where the selection case above only restyles existing curves.
        UpdateView();
        break;
    default:
        break;
    }
}
