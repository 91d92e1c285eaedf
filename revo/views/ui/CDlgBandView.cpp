/*
 * Drives the windows that chart one band's contributors and colour the 3D model to match. The
 * controls change the CBandContView; Refresh then carries its state back to them, feeds the shared
 * colour bar and redraws. Chart and model both take their scale from that bar, so it has to be fed
 * first. A list of the existing windows lets the bar find the viewer of a result and lets a
 * closing window hand the bar on. The derived classes supply the viewer, owned or borrowed, and
 * call Refresh from their own constructors once their controls exist.
 */
#include "views/ui/CDlgBandView.h"
#include "views/ui/CContributionViewers.h"
#include "views/ui/CViewClipboard.h"

#include "views/CBandContView.h"
#include "views/ui/CDlgColorBar.h"

#include "gfx/CGfxUtil.h"
#include "modeldb/C3DModelDoc2.h"
#include "shell/CRevoApp.h"

#include "graph/CGraphBarChart.h"
#include "model/CHSEAResultData.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// The band viewer windows that exist, oldest first.
std::vector<CDlgBandViewBase*>& OpenWindows()
{
    static std::vector<CDlgBandViewBase*> windows;
    return windows;
}

} // namespace

// Takes either a borrowed `view`, which must outlive the window, or an `owned` one, which wins
// when both are given. One of them must be non-null, as the body dereferences it at once. m_owned
// is declared before m_view, so it is already filled when m_view reads it.
CDlgBandViewBase::CDlgBandViewBase(CBandContView* view, std::unique_ptr<CBandContView> owned, int bottomSpace,
                                   QWidget* parent)
    : QDialog(parent), m_owned(std::move(owned)), m_view(m_owned ? m_owned.get() : view), m_bottomSpace(bottomSpace)
{
    CContributionViewers::PrepareWindow(*this, *m_view->GetResult());

    m_graph = new CGraphBarChart(this);
    m_graph->SetStacked(false);
    m_graph->SetLegendVisible(false);
    m_band = new QComboBox(this);
    // The combo is filled and set before its signal is connected, so building the window triggers
    // no SetBand. An item's index is its band number.
    for (int b = 0; b < m_view->GetFreqCount(); ++b)
        m_band->addItem(m_view->GetBandLabel(b));
    if (m_view->GetBand() >= 0)
        m_band->setCurrentIndex(m_view->GetBand());
    m_copyText = new QPushButton(tr("Copy"), this);
    m_copyImage = new QPushButton(tr("Image"), this);
    m_modes = new QButtonGroup(this);
    m_modes->addButton(new QRadioButton(tr("%"), this), CBandContView::kPercent);
    m_modes->addButton(new QRadioButton(tr("Linear"), this), CBandContView::kLinear);
    m_modes->addButton(new QRadioButton(tr("dB"), this), CBandContView::kDecibel);

    // A band the viewer does not take (SetBand returns false) causes no redraw.
    connect(m_band, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int band) {
        if (m_view->SetBand(band))
            Refresh();
    });
    // idClicked comes from user clicks only, so the setChecked calls in Refresh do not lead back
    // here.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) {
        m_view->SetMode(mode);
        Refresh();
    });
    connect(m_copyText, &QPushButton::clicked, this,
            [this] {
                if (CViewClipboard::MayCopyDataOf({m_view->GetResult()}))
                    CViewClipboard::ReportTextCopy(this, CopyCurrentData());
            });
    connect(m_copyImage, &QPushButton::clicked, this, [this] {
        if (CViewClipboard::MayCopyDataOf({m_view->GetResult()}))
            CViewClipboard::CopyChartImage(this, m_graph->Grab());
    });
    resize(640, 460);
    OpenWindows().push_back(this);
    // The bar's typed limits redraw the viewer of the result it was fed by last.
    CDlgColorBar::SetViewerRefresher([](CMElement* result) {
        CDlgBandViewBase* window = FindOpen(result);
        if (window)
            window->Redraw();
        return window != nullptr;
    });
}

CDlgBandViewBase::~CDlgBandViewBase()
{
    auto& open = OpenWindows();
    // The window leaves the list first, so that open.back() below cannot be the one being
    // destroyed.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // The bar outlives the viewer that owns it: another open viewer takes it, else it stands
    // alone. While the program's windows close it goes with its viewer.
    const bool closing = parentWidget() && !parentWidget()->window()->isVisible();
    // A bar that is still a child of this window would be deleted with it by Qt, so it is given a
    // new parent here.
    if (CDlgColorBar* bar = GetColorBarDialog(); bar && bar->parentWidget() == this && !closing)
        MoveColorBarDialog(open.empty() ? nullptr : open.back(), true);
}

void CDlgBandViewBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CDlgColorBar* bar = GetColorBarDialog(); bar && bar->parentWidget() == this) {
        bar->show();
        bar->raise();
    }
}

void CDlgBandViewBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Acts only when this window becomes the active one, not when it loses activation.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (CDlgColorBar* bar = GetColorBarDialog(); bar && bar->parentWidget() == this && bar->isVisible())
        bar->raise();
}

CDlgBandViewBase* CDlgBandViewBase::FindOpen(const CMElement* result)
{
    // The first power window is only remembered while the search goes on: with a power window
    // opened before an input one on the same result, the input one is returned.
    CDlgBandViewBase* power = nullptr;
    for (CDlgBandViewBase* window : OpenWindows()) {
        if (window->View().GetResult() != result)
            continue;
        if (dynamic_cast<CDlgIcView*>(window))
            return window;
        if (!power)
            power = window;
    }
    return power;
}

CDlgBandViewBase* CDlgBandViewBase::FindOpenOfKind(const CMElement* result, bool power)
{
    // The cast result is compared with `power`, so with false this matches the windows that are
    // not a CDlgPcView.
    for (CDlgBandViewBase* window : OpenWindows())
        if (window->View().GetResult() == result && (dynamic_cast<CDlgPcView*>(window) != nullptr) == power)
            return window;
    return nullptr;
}

void CDlgBandViewBase::ChooseBand(int band)
{
    // The combo is not touched here: Refresh moves it to the new band with its signals blocked.
    if (m_view->SetBand(band))
        Refresh();
}

void CDlgBandViewBase::Refresh()
{
    if (QAbstractButton* radio = m_modes->button(m_view->GetMode()))
        radio->setChecked(true);
    if (m_view->GetBand() >= 0 && m_band->currentIndex() != m_view->GetBand()) {
        // Without the blocker, moving the combo would run its handler and start another SetBand
        // from inside this refresh.
        const QSignalBlocker block(m_band);
        m_band->setCurrentIndex(m_view->GetBand());
    }
    SyncViewRadios();
    // Must come before Redraw, which reads the bar's range and colours; the other way round, the
    // chart would be drawn on the scale of the previous values.
    UpdateColorBar();
    Redraw();
}

void CDlgBandViewBase::Redraw()
{
    UpdateGraph();
    ColorModel();
}

void CDlgBandViewBase::UpdateColorBar()
{
    // The bar belongs to a viewer: transient for it, it never hides behind the main window. A
    // bar left without one is taken by the viewer that feeds it.
    CDlgColorBar* bar = GetColorBarDialog();
    // Three cases: no bar yet, so one is opened for this window; a bar whose parent is no band
    // viewer, which is moved here; a bar that belongs to a band viewer, which stays there and is
    // only fed.
    if (!bar)
        bar = OpenColorBarDialog(this);
    else if (!qobject_cast<CDlgBandViewBase*>(bar->parentWidget()))
        MoveColorBarDialog(this, isVisible());
    if (!bar)
        return;
    const std::vector<double>& values = m_view->GetValues();
    // Only the charted values, at most kMaxBars from the front of the list, are handed to the bar.
    const size_t n = std::min(values.size(), size_t(CBandContView::kMaxBars));
    bar->SetValues(m_view->GetMode(), m_view->GetResult(), std::vector<double>(values.begin(), values.begin() + n));
}

void CDlgBandViewBase::UpdateGraph()
{
    const CDlgColorBar* bar = GetColorBarDialog();
    if (!bar)
        return;
    double min = 0.0, max = 0.0;
    int k = 0;
    bar->GetScale(min, max, k);
    const std::vector<double>& values = m_view->GetValues();
    const QStringList& names = m_view->GetNames();
    const int n = std::min(int(values.size()), CBandContView::kMaxBars);
    // The bar reports its range with a decimal exponent k, and the bars are multiplied by 10^-k to
    // fit it: with k = 3 a value of 4500 is drawn as 4.5. min and max go to the axis as the bar
    // returns them.
    const double unit = std::pow(10.0, -k);
    QList<double> bars;
    QStringList labels;
    // Names and values are parallel lists, so there must be a name for each value charted.
    for (int i = 0; i < n; ++i) {
        bars << double(float(values[size_t(i)] * unit));
        labels << names[i];
    }
    m_graph->ClearSeries();
    m_graph->SetCategories(labels);
    m_graph->AddBarSeries(QString(), bars, QColor(0, 90, 200));
    m_graph->SetTitle(m_view->GetTitle());
    m_graph->SetCategoryAxisTitle(QString());
    // Ten intervals, as the bar's bins. A bar of zero height (every value 0) leaves the chart
    // to fit its own range rather than draw an axis without height.
    m_graph->SetValueAxis(m_view->GetAxisTitle(k), std::make_pair(min, max), 10);
    // Bars stand on the bottom of the axis: in decibels that is the quietest level, which may
    // lie below zero.
    m_graph->SetBarBase(min);
    m_graph->Refresh();
}

void CDlgBandViewBase::ColorModel()
{
    CRevoApp* app = CRevoApp::Current();
    IRevoMainWindow* main = app ? app->GetMainWindow() : nullptr;
    const CDlgColorBar* bar = GetColorBarDialog();
    if (!main || !bar)
        return;
    // An open 3D window is reused as it is (opening it again would restore a maximised one).
    C3DModelDoc2* doc = main->GetOpen3DModelDoc();
    if (!doc && main->Open3DModelFrame())
        doc = main->GetOpen3DModelDoc();
    if (!doc)
        return;
    // Colours and selection are reset first, so a subsystem skipped below does not keep the colour
    // of an earlier band or mode.
    doc->SetDefaultColors();
    doc->SetSelection(QStringList());
    // Every listed subsystem, not only the charted ones: the bar puts those beyond in its ends.
    // One that contributes nothing (no share, no power, no level) stays grey with the
    // subsystems that are not listed: the bar's lowest bin would say "a little".
    const std::vector<double>& values = m_view->GetValues();
    const QStringList& names = m_view->GetNames();
    const double nothing = m_view->GetMode() == CBandContView::kDecibel ? -307.0 : 0.0;
    std::vector<std::pair<QString, std::array<double, 3>>> colours;
    colours.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The comparison is strict and negated: a value equal to the floor is left out, and so is
        // a NaN, which compares false with everything.
        if (!(values[i] > nothing))
            continue;
        // A copy is taken because RemoveWaveSign changes its argument, and the viewer's own names
        // must stay as they are.
        QString name = names[int(i)];
        CGfxUtil::RemoveWaveSign(name);
        colours.emplace_back(name, bar->GetColor(values[i]));
    }
    doc->SetMapColors(colours);
    // The 3D window now shows this result's data, so its lock follows the result's copy
    // permission.
    doc->SetShownDataLocked(!CViewClipboard::IsCopyAllowed({m_view->GetResult()}));
}

bool CDlgBandViewBase::CopyCurrentData()
{
    // Checked here as well as in the button's handler, since this method is public and can be
    // called without the button.
    if (!CViewClipboard::IsCopyAllowed({m_view->GetResult()}))
        return false;
    return CViewClipboard::CopyTextChecked(m_view->WriteCurrentData());
}

void CDlgBandViewBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int cx = width(), cy = height();
    // The chart leaves m_bottomSpace for the rows of controls. At 640 x 460 with 40 reserved it is
    // 630 x 420 and ends at y = 425, above the row at 430; with 70 it ends at 395, which makes
    // room for the view radios at 400. The lower bound of 10 keeps the size positive in a tiny
    // window.
    m_graph->setGeometry(5, 5, std::max(cx - 10, 10), std::max(cy - m_bottomSpace, 10));
    // Each control is placed from the final width of the one before it, so adjustSize has to
    // precede the move and the order matters.
    m_band->adjustSize();
    m_band->move(5, cy - 30);
    m_copyText->adjustSize();
    m_copyText->move(m_band->x() + m_band->width() + 10, cy - 30);
    m_copyImage->adjustSize();
    m_copyImage->move(m_copyText->x() + m_copyText->width() + 5, cy - 30);
    int x = m_copyImage->x() + m_copyImage->width() + 20;
    for (QAbstractButton* radio : m_modes->buttons()) {
        radio->adjustSize();
        radio->move(x, cy - 30);
        x += radio->width() + 10;
    }
}

// --- input contribution ---------------------------------------------------------------------------------

CDlgIcView::CDlgIcView(CHSEAResultData* result, const QString& target, QWidget* parent)
    : CDlgBandViewBase(nullptr, std::make_unique<CIcView>(result, target, CContributionViewers::Announce(result)), 40,
                       parent)
{
    // Called here and not in the base constructor, where virtual calls would not yet reach the
    // derived class.
    Refresh();
}

CDlgIcView::CDlgIcView(CIcView& view, QWidget* parent) : CDlgBandViewBase(&view, nullptr, 40, parent)
{
    Refresh();
}

// --- power contribution ---------------------------------------------------------------------------------

CDlgPcView::CDlgPcView(CHSEAResultData* result, const QString& target, QWidget* parent)
    : CDlgBandViewBase(nullptr, std::make_unique<CPcView>(result, target, CContributionViewers::Announce(result)), 70,
                       parent)
{
    // The radios must exist before Refresh, which checks the one of the current view through
    // SyncViewRadios.
    AddViewRadios();
    Refresh();
}

CDlgPcView::CDlgPcView(CPcView& view, QWidget* parent) : CDlgBandViewBase(&view, nullptr, 70, parent)
{
    AddViewRadios();
    Refresh();
}

CPcView& CDlgPcView::PcView() const
{
    // The cast holds because both constructors hand the base a CPcView.
    return static_cast<CPcView&>(View());
}

void CDlgPcView::AddViewRadios()
{
    m_viewRadios = new QButtonGroup(this);
    m_viewRadios->addButton(new QRadioButton(tr("Power contribution"), this), CPcView::kContribution);
    m_viewRadios->addButton(new QRadioButton(tr("Each part"), this), CPcView::kEachPart);
    m_viewRadios->addButton(new QRadioButton(tr("Trim absorption"), this), CPcView::kTrimAbsorption);
    // The shell views need the cavity power contribution: a target that is no cavity has none.
    const bool cavity = PcView().GetCavPowerCont() != nullptr;
    m_viewRadios->button(CPcView::kEachPart)->setEnabled(cavity);
    m_viewRadios->button(CPcView::kTrimAbsorption)->setEnabled(cavity);
    connect(m_viewRadios, &QButtonGroup::idClicked, this, [this](int view) {
        PcView().SetView(view);
        Refresh();
    });
    // A null event means "place the view radios only": they were added after the base constructor
    // set the size, and the rest is laid out by real resize events.
    resizeEvent(nullptr);
}

QAbstractButton* CDlgPcView::GetTrimAbsorptionButton() const
{
    // Null as long as AddViewRadios has not run.
    return m_viewRadios ? m_viewRadios->button(CPcView::kTrimAbsorption) : nullptr;
}

void CDlgPcView::SyncViewRadios()
{
    if (m_viewRadios)
        if (QAbstractButton* radio = m_viewRadios->button(PcView().GetView()))
            radio->setChecked(true);
}

void CDlgPcView::resizeEvent(QResizeEvent* event)
{
    // The base class gets real events only; the null one from AddViewRadios must not reach
    // QDialog.
    if (event)
        CDlgBandViewBase::resizeEvent(event);
    if (!m_viewRadios)
        return;
    int x = 5;
    for (QAbstractButton* radio : m_viewRadios->buttons()) {
        radio->adjustSize();
        radio->move(x, height() - 60);
        x += radio->width() + 15;
    }
}
