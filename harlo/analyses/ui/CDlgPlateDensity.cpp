/*
 * Lets the user edit the area density of a system's panels, one model at a time, in a grid that is
 * rebuilt for each model. Fill copies the current model's plate properties into cells, and
 * ReadBack parses the cells and stores accepted values in the model. Both work on m_current, a
 * position in the parallel arrays m_models and m_systems. ReadBack therefore has to run before
 * m_current changes or the grid is refilled, which is the order that switching models and closing
 * follow.
 */
#include "analyses/ui/CDlgPlateDensity.h"

#include "analyses/CFemCalc.h"
#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "gfx/CNumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kStructural = 1;
const QColor kNumberColor(204, 255, 204);

// Makes a cell that can be selected and copied, and typed into only when editable is set. The item
// has no owner until setItem hands it to the table.
QTableWidgetItem* Cell(const QString& text, const QColor& background, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    item->setBackground(background);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

// Resolves the system of every model once and keeps the pointers for the life of the dialog, so
// these systems must not be deleted while it is open.
CDlgPlateDensity::CDlgPlateDensity(const QString& system, const CZoArray<int>& models, QWidget* parent)
    : QDialog(parent), m_system(system), m_models(models)
{
    setWindowTitle(QStringLiteral("Set Area Density of Panels"));
    setObjectName(QStringLiteral("Dialog24188"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("Button2"));
    close->setDefault(true);
    close->setFixedWidth(28);
    top->addWidget(close);
    top->addWidget(new QLabel(QStringLiteral("Model:"), this));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1341"));
    m_combo->setMinimumWidth(200);
    top->addWidget(m_combo);
    auto* copy = new QPushButton(QStringLiteral("Copy Table"), this);
    copy->setObjectName(QStringLiteral("Button1005"));
    top->addWidget(copy);
    top->addStretch(1);
    layout->addLayout(top);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("Grid52501"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setColumnCount(5);
    const int widths[5] = {40, 200, 80, 80, 80};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    layout->addWidget(m_grid, 1);
    resize(620, 640);

    const CHarloProject* project = GetCurrentHarloProject();
    for (int i = 0; i < m_models.GetSize(); ++i) {
        const CHarloModelData* model = project ? project->GetModel(m_models[i]) : nullptr;
        // The item data is the position in m_models, not the model index. A model that is not
        // found still gets an entry with an empty name, so combo, m_models and m_systems stay in
        // step.
        m_combo->addItem(model ? model->GetName() : QString(), i);
        m_systems.push_back(FindModelSystemMapped(m_system, m_models[i], kStructural));
    }
    m_current = m_models.GetSize() > 0 ? 0 : -1;
    Fill();
    // Connected only after the combo is filled: the first addItem already changes the current
    // index, and OnModelChanged would then run on a half-built dialog.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CDlgPlateDensity::OnModelChanged);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, &CDlgPlateDensity::OnCopyTable);
}

CDlgPlateDensity::~CDlgPlateDensity() = default;

// Rebuilds the grid from the current model without saving it first, so typed values that were not
// read back are lost. When there is no model or no system, only the header row remains.
void CDlgPlateDensity::Fill()
{
    m_grid->clearContents();
    m_grid->setRowCount(1);
    const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
    const char* const heads[5] = {"No.", "Panel Name", "Thickness [m]", "Area Density [kg/m^2]", ""};
    for (int c = 0; c < 5; ++c)
        m_grid->setItem(0, c, Cell(QLatin1String(heads[c]), kNumberColor, false));
    // The last heading is empty because "Area Density" spans columns 3 and 4: the value computed
    // from density and thickness, and the stored value that can be edited.
    m_grid->setSpan(0, 3, 1, 2);
    m_grid->setRowHeight(0, 30);
    const CHarloProject* project = GetCurrentHarloProject();
    CHarloModelData* model = project && m_current >= 0 ? project->GetModel(m_models[m_current]) : nullptr;
    CHarloSystem* system = m_current >= 0 ? m_systems[size_t(m_current)] : nullptr;
    if (!model || !system)
        return;
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, true);
    const TagSubsystemList& names = model->GetSubsystemList(1);
    for (int p = 0; p < plates.GetSize(); ++p) {
        // Indices without plate properties are skipped, so a grid row says nothing about its panel
        // index; column 0 has to carry it.
        const int panel = plates[p];
        if (panel < 0 || panel >= model->GetPlateProps().GetSize())
            continue;
        const PLATEPROP& props = model->GetPlateProps()[panel];
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        // ReadBack parses this text to find the panel again, so it must stay a plain decimal
        // number in a cell that cannot be edited.
        m_grid->setItem(r, 0, Cell(QString::asprintf("%u", unsigned(panel)), kNumberColor, false));
        m_grid->setItem(r, 1, Cell(panel < names.GetSize() ? names.GetAt(panel)->strName : QString(), tip, false));
        m_grid->setItem(r, 2, Cell(CNumberText::Significant(props.dThickness2, 4), tip, false));
        // Volume density times thickness gives mass per area: 7800 with a thickness of 0.001 shows
        // 7.8.
        m_grid->setItem(r, 3, Cell(CNumberText::Significant(props.dDensity * props.dThickness2, 4), tip, false));
        m_grid->setItem(r, 4, Cell(CNumberText::Significant(props.dAreaDensity, 4), Qt::white, true));
    }
}

// Checks each panel row of the grid against the model m_current still points to. Rows whose number
// cannot be parsed or is out of range are passed over, and one refused value does not stop the
// rows after it.
void CDlgPlateDensity::ReadBack()
{
    const CHarloProject* project = GetCurrentHarloProject();
    CHarloModelData* model = project && m_current >= 0 ? project->GetModel(m_models[m_current]) : nullptr;
    if (!model)
        return;
    const TagSubsystemList& names = model->GetSubsystemList(1);
    for (int r = 1; r < m_grid->rowCount(); ++r) {
        bool ok = false;
        const int panel = m_grid->item(r, 0) ? m_grid->item(r, 0)->text().toInt(&ok) : -1;
        if (!ok || panel < 0 || panel >= model->GetPlateProps().GetSize())
            continue;
        PLATEPROP& props = model->GetPlateProps()[panel];
        const QString typed = m_grid->item(r, 4) ? m_grid->item(r, 4)->text() : QString();
        bool number = false;
        const double value = typed.trimmed().toDouble(&number);
        if (!number || value <= 0.0) {
            // A zero or missing density would make every stiffness ratio and dVVL infinite.
            HarloUser().ShowMessage(
                QStringLiteral("The area density of [%1] must be a number above 0.\nThe value %2 is kept.")
                    .arg(panel < names.GetSize() ? names.GetAt(panel)->strName : QString::number(panel))
                    .arg(CNumberText::Significant(props.dAreaDensity, 4)));
            // The stored value goes back into the cell, so the same entry is not refused again at
            // the next read-back.
            m_grid->item(r, 4)->setText(CNumberText::Significant(props.dAreaDensity, 4));
            continue;
        }
        double accepted = 0.0;
        // The cell holds a rounded text, so an untouched row can read back slightly off its stored
        // value: 12.3456 shown as 12.35, for instance. The tolerance of this check keeps such
        // rounding from being stored and from setting m_changed.
        if (CFemCalc::AcceptAreaDensity(props.dAreaDensity, typed, &accepted)) {
            props.dAreaDensity = accepted;
            m_changed = true;
        }
    }
}

// Saves the grid under the old m_current, then switches and refills. With the first two steps
// swapped, the typed densities would land in the newly chosen model.
void CDlgPlateDensity::OnModelChanged(int position)
{
    ReadBack();
    m_current = position >= 0 ? m_combo->itemData(position).toInt() : -1;
    Fill();
}

QString CDlgPlateDensity::TableText() const
{
    QString text;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            // A cell without an item still gets its tab, so the columns stay aligned when the text
            // is pasted into a spreadsheet.
            if (const QTableWidgetItem* item = m_grid->item(r, c))
                text += item->text();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void CDlgPlateDensity::OnCopyTable()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(QStringLiteral("Failed to Copy to Clipboard."));
        return;
    }
    clipboard->setText(TableText());
    HarloUser().ShowMessage(QStringLiteral("The table data were copied to clipboard."));
}

void CDlgPlateDensity::done(int result)
{
    // "X", the close box and Escape all keep what was typed.
    // Leaving the current cell commits an open editor.
    m_grid->setCurrentItem(nullptr);
    // Done before QDialog::done emits its signals, so IsChanged is already final for whoever
    // reacts to them.
    ReadBack();
    QDialog::done(result);
}
