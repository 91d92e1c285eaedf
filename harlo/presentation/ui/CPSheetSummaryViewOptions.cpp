/*
 * Builds the summary's view options dialog, two tab pages whose widgets hold pending settings
 * until OK. Each page reads the project's settings in its constructor and writes them back only in
 * Apply, so cancelling needs no undo. On OK the dialog first validates, then applies, and a page's
 * Apply relies on its Validate having passed. The graph page takes part only once its tab has been
 * opened. Without a project the pages skip both loading and storing.
 */
#include "ui/CPSheetSummaryViewOptions.h"

#include "presentation/CSummaryDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

/// The number a text holds, locale-free; false when it is not one.
bool ReadNumber(const QLineEdit* edit, double& value)
{
    // The conversion uses the C locale, matching the asprintf calls that fill the fields: " 12.5 "
    // gives 12.5, while "12,5" and an empty text fail and leave 0.0 in value.
    bool ok = false;
    value = edit->text().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// --- General ------------------------------------------------------------------------------------------------

CPPageGeneralView::CPPageGeneralView(CSummaryDoc& doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_pProject(doc.GetProject())
    , m_reference(new QComboBox(this))
    , m_compare(new QComboBox(this))
    , m_averaging(new QCheckBox(QStringLiteral("Left-Right Averaging"), this))
    , m_errorLimit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* refBox = new QGroupBox(QStringLiteral("Reference Model"), this);
    (new QVBoxLayout(refBox))->addWidget(m_reference);
    auto* sortBox = new QGroupBox(QStringLiteral("Sort SYSTEMs"), this);
    auto* sortLayout = new QVBoxLayout(sortBox);
    const char* texts[3] = {"Sort by reference ETL.", "Sort by difference from reference ETL.", "Sort by display order."};
    // The group makes the radios exclusive and numbers them by sort mode, so the array index, the
    // group id and the stored mode must stay the same: index 2 is mode 2 and Radio1363.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_sort[i] = new QRadioButton(QLatin1String(texts[i]), sortBox);
        m_sort[i]->setObjectName(QStringLiteral("Radio%1").arg(1361 + i));
        group->addButton(m_sort[i], i);
        sortLayout->addWidget(m_sort[i]);
        // The compare combo sits directly below the radio of mode 1, the mode that choosing a
        // compare model switches on.
        if (i == 1)
            sortLayout->addWidget(m_compare);
    }
    auto* lrBox = new QGroupBox(QStringLiteral("Left-Right Averaging"), this);
    (new QVBoxLayout(lrBox))->addWidget(m_averaging);
    auto* errBox = new QGroupBox(QStringLiteral("Error expression"), this);
    auto* errLayout = new QHBoxLayout(errBox);
    errLayout->addWidget(new QLabel(QStringLiteral("Below"), errBox));
    errLayout->addWidget(m_errorLimit);
    errLayout->addWidget(new QLabel(QStringLiteral("dB from reference ETL."), errBox));
    for (QWidget* w : {static_cast<QWidget*>(refBox), static_cast<QWidget*>(sortBox),
                       static_cast<QWidget*>(lrBox), static_cast<QWidget*>(errBox)})
        layout->addWidget(w);
    layout->addStretch(1);
    m_reference->setObjectName(QStringLiteral("Combo1342"));
    m_compare->setObjectName(QStringLiteral("Combo1341"));

    // The stored values must be loaded before the combos are filled: FillReferenceCombo selects
    // m_nReferenceModel, and FillCompareCombo looks at both model members and at the checked sort
    // radio.
    if (m_pProject) {
        m_errorLimit->setText(QString::asprintf("%.1f", m_pProject->GetErrorLimit()));
        // SortRadio maps a mode outside 0 to 2 to the first radio, so one radio is checked
        // whatever the project holds.
        SortRadio(m_pProject->GetSortMode())->setChecked(true);
        m_nCompareModel = m_pProject->GetCompareModel();
        m_nReferenceModel = m_pProject->GetReferenceModel();
        m_averaging->setChecked(m_pProject->GetLeftRightAveraging() != 0);
    }
    FillReferenceCombo();
    FillCompareCombo();
    // The activated signal comes from a user's choice only, so the setCurrentIndex calls in the
    // fill methods do not run these handlers.
    connect(m_reference, qOverload<int>(&QComboBox::activated), this, [this](int) { OnReferenceChosen(); });
    connect(m_compare, qOverload<int>(&QComboBox::activated), this, [this](int) { OnCompareChosen(); });
}

int CPPageGeneralView::GetSortMode() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_sort[i]->isChecked())
            return i;
    }
    return 0;
}

// Lists the models that have a column in the document, each with its model index as item data, so
// that the position in the list never has to match the index. BuildColumns comes first because
// FillCompareCombo later reads the same column list without building it.
void CPPageGeneralView::FillReferenceCombo()
{
    m_reference->clear();
    m_doc.BuildColumns();
    for (int model : m_doc.GetColumnModels())
        m_reference->addItem(m_pProject->GetModel(model)->GetName(), model);
    // If the stored model has no column, findData gives -1 and the combo shows no selection; Apply
    // then leaves the project's reference model alone.
    m_reference->setCurrentIndex(m_reference->findData(m_nReferenceModel));
}

// Offers the column models except the pending reference, since a model cannot be compared with
// itself. With models 0, 1 and 2, reference 0 and compare 1, choosing 1 as the reference leaves 0
// and 2 in the list and nothing selected. m_nCompareModel still holds 1, so going back to
// reference 0 selects it again.
void CPPageGeneralView::FillCompareCombo()
{
    m_compare->clear();
    for (int model : m_doc.GetColumnModels()) {
        if (model != m_nReferenceModel)
            m_compare->addItem(m_pProject->GetModel(model)->GetName(), model);
    }
    m_compare->setCurrentIndex(m_compare->findData(m_nCompareModel));
    // Sorting by difference needs a compare model, so losing the selection moves mode 1 back to
    // mode 0; the other modes stay as they are.
    if (m_compare->currentIndex() < 0 && GetSortMode() == 1)
        m_sort[0]->setChecked(true);
}

// Changes the pending reference only; the project learns of it in Apply. The compare list must
// follow at once, because it leaves out the reference.
void CPPageGeneralView::OnReferenceChosen()
{
    if (m_reference->currentIndex() >= 0)
        m_nReferenceModel = m_reference->currentData().toInt();
    FillCompareCombo();
}

void CPPageGeneralView::OnCompareChosen()
{
    if (m_compare->currentIndex() < 0)
        return;
    // Kept in the member as well as in the combo, because FillCompareCombo clears the combo and
    // needs the value to select the model again.
    m_nCompareModel = m_compare->currentData().toInt();
    // Picking a compare model implies sorting by difference, so the user need not click the radio
    // too.
    m_sort[1]->setChecked(true);
}

bool CPPageGeneralView::Validate(QString& reason) const
{
    double v = 0.0;
    if (!ReadNumber(m_errorLimit, v)) {
        reason = QStringLiteral("The error limit must be a number of dB.");
        return false;
    }
    return true;
}

// Stores the page in the project. A combo without a selection is skipped, which keeps the
// project's earlier model instead of writing an invalid index.
void CPPageGeneralView::Apply()
{
    if (!m_pProject)
        return;
    if (m_reference->currentIndex() >= 0)
        m_pProject->SetReferenceModel(m_reference->currentData().toInt());
    m_pProject->SetSortMode(GetSortMode());
    if (m_compare->currentIndex() >= 0)
        m_pProject->SetCompareModel(m_compare->currentData().toInt());
    double limit = 0.0;
    // The result is not checked here because accept has already run Validate; a text that failed
    // to convert would store 0.0.
    ReadNumber(m_errorLimit, limit);
    m_pProject->SetErrorLimit(limit);
    m_pProject->SetLeftRightAveraging(m_averaging->isChecked() ? 1 : 0);
}

// --- Graph --------------------------------------------------------------------------------------------------

CPPageGraphView::CPPageGraphView(CSummaryDoc& doc, QWidget* parent)
    : QWidget(parent)
    , m_pProject(doc.GetProject())
    , m_manual(new QCheckBox(QStringLiteral("Manual"), this))
    , m_min(new QLineEdit(this))
    , m_max(new QLineEdit(this))
    , m_errorBars(new QCheckBox(QStringLiteral("Show error bars for SYSTEM ETL View"), this))
{
    auto* layout = new QVBoxLayout(this);
    auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
    auto* scaleLayout = new QGridLayout(scale);
    scaleLayout->addWidget(m_manual, 0, 0, 1, 2);
    scaleLayout->addWidget(new QLabel(QStringLiteral("Min"), scale), 1, 0);
    scaleLayout->addWidget(m_min, 1, 1);
    scaleLayout->addWidget(new QLabel(QStringLiteral("Max"), scale), 2, 0);
    scaleLayout->addWidget(m_max, 2, 1);
    auto* axis = new QGroupBox(QStringLiteral("Horizontal Axis"), this);
    auto* axisLayout = new QVBoxLayout(axis);
    m_axis[0] = new QRadioButton(QStringLiteral("Frequency"), axis);
    m_axis[1] = new QRadioButton(QStringLiteral("SYSTEM"), axis);
    auto* group = new QButtonGroup(this);
    group->addButton(m_axis[0], 0);
    group->addButton(m_axis[1], 1);
    axisLayout->addWidget(m_axis[0]);
    axisLayout->addWidget(m_axis[1]);
    axisLayout->addWidget(m_errorBars);
    layout->addWidget(scale);
    layout->addWidget(axis);
    layout->addStretch(1);

    if (m_pProject) {
        m_manual->setChecked(m_pProject->GetManualScale() != 0);
        double lo = 0.0, hi = 100.0;
        m_pProject->GetScaleRange(lo, hi);
        m_min->setText(QString::asprintf("%.1f", lo));
        m_max->setText(QString::asprintf("%.1f", hi));
        // AxisRadio treats every value other than 1 as the frequency axis, so one of the two
        // radios is checked.
        AxisRadio(m_pProject->GetHorizontalAxis())->setChecked(true);
        m_errorBars->setChecked(m_pProject->GetShowErrorBars() != 0);
    }
    // Both axis radios and the tick box lead to the same method, which derives all enabled states
    // afresh and so does not depend on which button changed.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_manual), static_cast<QAbstractButton*>(m_axis[0]),
                               static_cast<QAbstractButton*>(m_axis[1])})
        connect(b, &QAbstractButton::toggled, this, [this] { EnableControls(); });
    // Needed once by hand: the signals were connected after the initial values were set, so no
    // toggle has reached EnableControls yet.
    EnableControls();
}

// Disabling a control leaves its content alone, so the limits and the error bar choice survive
// switching back and forth, and Apply stores them even while disabled.
void CPPageGraphView::EnableControls()
{
    m_min->setEnabled(m_manual->isChecked());
    m_max->setEnabled(m_manual->isChecked());
    m_errorBars->setEnabled(m_axis[1]->isChecked());
}

bool CPPageGraphView::Validate(QString& reason) const
{
    double v = 0.0;
    // Both limits are checked even when Manual is off, because Apply writes the range in either
    // case.
    if (!ReadNumber(m_min, v) || !ReadNumber(m_max, v)) {
        reason = QStringLiteral("The scale's minimum and maximum must be numbers.");
        return false;
    }
    return true;
}

void CPPageGraphView::Apply()
{
    if (!m_pProject)
        return;
    m_pProject->SetManualScale(m_manual->isChecked() ? 1 : 0);
    double lo = 0.0, hi = 0.0;
    ReadNumber(m_min, lo);
    ReadNumber(m_max, hi);
    m_pProject->SetScaleRange(lo, hi);
    m_pProject->SetHorizontalAxis(m_axis[1]->isChecked() ? 1 : 0);
    m_pProject->SetShowErrorBars(m_errorBars->isChecked() ? 1 : 0);
}

// --- the sheet ----------------------------------------------------------------------------------------------

CPSheetSummaryViewOptions::CPSheetSummaryViewOptions(CSummaryDoc& doc, QWidget* parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_general(new CPPageGeneralView(doc, m_tabs))
    , m_graph(new CPPageGraphView(doc, m_tabs))
{
    setWindowTitle(QStringLiteral("View Options of Summary Controller"));
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->addTab(m_graph, QStringLiteral("Graph"));
    // Compares the page widget rather than a tab number, so the order of the tabs can change. The
    // flag is never reset: once opened, the graph page counts as shown even if the user returns to
    // General.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == m_graph)
            m_bGraphShown = true;
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection reaches the override below, which validates before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void CPSheetSummaryViewOptions::accept()
{
    QString reason;
    // Both pages are validated before either is applied, so a bad number on the graph page cannot
    // leave the general settings stored on their own. The check stops at the first failing page,
    // and reason holds that page's message.
    if (!m_general->Validate(reason) || (m_bGraphShown && !m_graph->Validate(reason))) {
        HarloUser().ShowMessage(reason);
        return;
    }
    // Only the pages the user saw store their settings.
    m_general->Apply();
    if (m_bGraphShown)
        m_graph->Apply();
    // The base method closes the dialog with the accepted result, so it runs only after the
    // settings are stored.
    QDialog::accept();
}
