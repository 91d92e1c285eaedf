/*
 * Draws the thickness classes of an L6 distribution document in two model slots, as one bar chart
 * and two pies sharing a splitter. The charts all exist from the start; the layout radios merely
 * give the unwanted panes a width of zero. Commands from the radios and the step button arrive in
 * OnCommand, which changes the pane widths, the document's percentage flag or the project's step.
 * UpdateViews then reads the classes back from the document and fills both kinds of chart,
 * whichever is showing.
 */
#include "analyses/ui/CL6TDistGraphFrame.h"

#include "framework/CZoCommandGuard.h"

#include "analyses/CL6TDistGraphDoc.h"
#include "analyses/ui/CL6PieChart.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"
#include "graph/CGraphBarChart.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>

#include <cstdlib>

namespace {

// Indexed by slot, so it needs one colour for each of the two bar series.
const QColor kModelColors[] = {QColor(68, 114, 196), QColor(237, 125, 49)};

} // namespace

CL6TDistGraphFrame::CL6TDistGraphFrame(CL6ResultDoc& doc, QWidget* parent) : CL6GraphFrame(doc, parent)
{
    QHBoxLayout* bar = GetBarLayout();
    // Everything goes in front of the bar's closing stretch.
    const auto add = [bar](QWidget* w) { bar->insertWidget(bar->count() - 1, w); };
    add(new QLabel(QStringLiteral("Step"), this));
    m_step = new QLineEdit(this);
    m_step->setObjectName(QStringLiteral("Edit%1").arg(StepEdit));
    m_step->setFixedWidth(60);
    add(m_step);
    add(new QLabel(QStringLiteral("mm"), this));
    AddButton(UpdateStep, QStringLiteral("Update"));
    const char* texts[] = {"Pie Chart", "Bar Graph", "Percentage", "Absolute value"};
    // Two groups keep the pairs apart: choosing pie or bar leaves the choice between percentage
    // and absolute value as it was.
    auto* layoutGroup = new QButtonGroup(this);
    auto* kindGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        // The ids run on from PieChart: i = 0 to 3 gives 1361 to 1364. The order of the texts must
        // therefore follow the Control enum, and Radio() finds its button by the same offset.
        const int id = PieChart + i;
        m_radios[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        m_radios[i]->setObjectName(QStringLiteral("Radio%1").arg(id));
        (i < 2 ? layoutGroup : kindGroup)->addButton(m_radios[i]);
        add(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    }

    m_bar = new CGraphBarChart(GetSplitter());
    m_bar->setObjectName(QStringLiteral("CL6TDistBarGraphView"));
    for (int slot = 0; slot < 2; ++slot) {
        m_pies[slot] = new CL6PieChart(GetSplitter());
        m_pies[slot]->setObjectName(QStringLiteral("CL6TDistGraphView%1").arg(slot));
    }
    // The bar's start: the project's step, the bar graph in percent.
    m_step->setText(QString::asprintf("%.1f", TDoc().GetStep()));
    // setChecked does not emit clicked, so OnCommand does not run here. The percentage flag, the
    // pane widths and the first drawing have to be set explicitly, and the radios must be checked
    // before LayoutPanes reads them.
    Radio(BarGraph)->setChecked(true);
    Radio(Percentage)->setChecked(true);
    TDoc().SetPercentage(true);
    LayoutPanes();
    UpdateViews();
}

CL6TDistGraphDoc& CL6TDistGraphFrame::TDoc() const
{
    // The cast is unchecked: the document passed to the constructor must hold a CL6TDistGraphDoc.
    return static_cast<CL6TDistGraphDoc&>(GetGraphDoc());
}

QRadioButton* CL6TDistGraphFrame::Radio(int id) const
{
    // An id outside 1361 to 1364 gives null; Absolute (1364) gives index 3.
    return id >= PieChart && id <= Absolute ? m_radios[id - PieChart] : nullptr;
}

void CL6TDistGraphFrame::LayoutPanes()
{
    const bool bar = Radio(BarGraph)->isChecked();
    const bool pie = Radio(PieChart)->isChecked();
    // The lower bound of 3 keeps a pie's half at 1 or more while the splitter still has no width.
    // At a width of 900 the sizes are 900, 0, 0 for the bar graph and 0, 450, 450 for the pies.
    const int width = std::max(GetSplitter()->width(), 3);
    GetSplitter()->setSizes({bar ? width : 0, pie ? width / 2 : 0, pie ? width / 2 : 0});
    Radio(Percentage)->setEnabled(bar);
    Radio(Absolute)->setEnabled(bar);
}

void CL6TDistGraphFrame::resizeEvent(QResizeEvent* event)
{
    CL6GraphFrame::resizeEvent(event);
    // The pane sizes are absolute pixels worked out from the splitter's width, so they are set
    // again after a resize. This also drops widths the user has dragged.
    LayoutPanes();
}

void CL6TDistGraphFrame::OnCommand(int id)
{
    switch (id) {
    case PieChart:
        LayoutPanes();
        TDoc().SetPercentage(true);
        break;
    case BarGraph:
        LayoutPanes();
        // The kind radios keep their choice while the pie layout disables them, so the bar graph's
        // kind is read back from them.
        TDoc().SetPercentage(Radio(Percentage)->isChecked());
        break;
    case Percentage:
    case Absolute:
        TDoc().SetPercentage(Radio(Percentage)->isChecked());
        UpdateViews();
        break;
    case UpdateStep:
        OnUpdateStep();
        break;
    default:
        CL6GraphFrame::OnCommand(id);
        break;
    }
}

void CL6TDistGraphFrame::OnUpdateStep()
{
    // atof's reading: a leading number, the rest ignored. A step too small for the chart is
    // refused saying so, and the edit shows the step in use again.
    const QByteArray text = m_step->text().toLatin1();
    const double step = std::strtod(text.constData(), nullptr);
    // Text without a leading number reads as 0.0 and is refused. The negated comparison also
    // refuses NaN, which "step < kMinStep" would let through.
    if (!(step >= CL6TDistGraphDoc::kMinStep)) {
        HarloUser().ShowMessage(QStringLiteral("The thickness step must be %1 mm or more.")
                                    .arg(CL6TDistGraphDoc::kMinStep, 0, 'f', 1));
        m_step->setText(QString::asprintf("%.1f", TDoc().GetStep()));
        return;
    }
    if (CHarloProject* project = TDoc().GetProject())
        project->SetThicknessStep(step);
    // The refresh goes out after the project has the new step, so views that redraw on this hint
    // can read it.
    GetDoc().UpdateAllViews(nullptr, kHintRefresh);
}

QStringList CL6TDistGraphFrame::BarLabels(const CL6TDistGraphDoc& doc)
{
    QStringList labels;
    // Slot 0's class count sets the labels for both models. With a step of 5.0 and three classes
    // they are "<5.0", "10.0" and "15.0".
    const int n = int(doc.GetClasses(0).size());
    for (int k = 0; k < n; ++k)
        labels << (k == 0 ? QString::asprintf("<%.1f", doc.GetStep()) : QString::asprintf("%.1f", (k + 1) * doc.GetStep()));
    return labels;
}

void CL6TDistGraphFrame::UpdateViews()
{
    const CL6TDistGraphDoc& doc = TDoc();
    const int n = int(doc.GetClasses(0).size());
    QStringList labels = BarLabels(doc);
    m_bar->ClearSeries();
    m_bar->SetStacked(false);
    m_bar->SetTitle(doc.GetTitle());
    m_bar->SetCategoryAxisTitle(QStringLiteral("Thickness [mm]"));
    m_bar->SetValueAxis(doc.IsPercentage() ? QStringLiteral("Area [%]") : QStringLiteral("Area [m^2]"));
    // Without classes the chart still gets one blank category, matched below by a single 0.0 in
    // each series.
    if (labels.isEmpty())
        labels << QString();
    m_bar->SetCategories(labels);
    for (int slot = 0; slot < 2; ++slot) {
        QList<double> values;
        // Both series run over slot 0's n classes so that they match the categories. In the area
        // form, a class that the slot lacks counts as 0.0.
        for (int k = 0; k < n; ++k)
            values << (doc.IsPercentage() ? doc.GetPercent(slot, k)
                                          : (k < int(doc.GetClasses(slot).size()) ? doc.GetClasses(slot)[size_t(k)].area : 0.0));
        if (values.isEmpty())
            values << 0.0;
        m_bar->AddBarSeries(doc.GetCurveNames().value(slot), values, kModelColors[slot]);
    }
    m_bar->Refresh();

    for (int slot = 0; slot < 2; ++slot) {
        QStringList names;
        QList<double> values;
        const int classes = int(doc.GetClasses(slot).size());
        // The slices run from the thickest class down to the thinnest, each name added together
        // with its value so the two lists stay in step. With a step of 5.0, class k = 2 holding
        // 12.5 percent is named " 15.0mm- 12.5%".
        for (int k = classes - 1; k >= 0; --k) {
            const double percent = doc.GetPercent(slot, k);
            names << (k == 0 ? QString::asprintf("<%.1fmm-%5.1f%%", doc.GetStep(), percent)
                             : QString::asprintf("%5.1fmm-%5.1f%%", (k + 1) * doc.GetStep(), percent));
            values << percent;
        }
        // A model without classes gets one unnamed slice of value 0.0, so the pie is not handed
        // empty lists.
        if (values.isEmpty()) {
            names << QString();
            values << 0.0;
        }
        m_pies[slot]->SetTitles(doc.GetCurveNames().value(slot), doc.GetTitle());
        m_pies[slot]->SetSlices(names, values);
    }
}
