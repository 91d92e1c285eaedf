/*
 * Shows a part's specification for two models, one view per slot in the base window's splitter.
 * UpdateViews has each view fetch its labels, information cells and layer rows from the shared
 * document. The supplier cell is the one place where data flows back: an edit goes through
 * OnInfoChanged into the document, and the signal that follows marks the project as modified. A
 * flag held during filling keeps the program's own cell changes out of that path.
 */
#include "analyses/ui/CL6PartsInfoFrame.h"

#include "analyses/CL6PartsInfoDoc.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "core/CHarloModelData.h"
#include "core/HarloSharedFunctions.h"
#include "shell/CHarloApp.h"
#include "shell/CHarloDocument.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QColor kLabelColor(204, 255, 204);

// The flags are set outright, so a cell without the editable flag refuses input whatever the
// grid's edit triggers are. The caller hands the item to a table, which then owns it.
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

CL6PartsInfoView::CL6PartsInfoView(CL6PartsInfoDoc& doc, int slot, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_slot(slot)
{
    setObjectName(QStringLiteral("CL6PartsInfoView%1").arg(slot));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const char* captions[] = {"Model", "Part No", "Part Name"};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        // The names run from Static1301 to Static1303, the same ids that GetLabel takes.
        m_labels[i]->setObjectName(QStringLiteral("Static%1").arg(1301 + i));
        form->addRow(QString::fromLatin1(captions[i]), m_labels[i]);
    }
    layout->addLayout(form);

    m_info = new QTableWidget(5, 2, this);
    m_info->setObjectName(QStringLiteral("Grid52501"));
    m_info->horizontalHeader()->hide();
    m_info->verticalHeader()->hide();
    m_info->setColumnWidth(0, 120);
    m_info->setColumnWidth(1, 400);
    // Read-only values take the tooltip background of the current palette, and the editable
    // supplier cell stays white to stand out.
    const QColor values = QToolTip::palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < 5; ++r) {
        m_info->setRowHeight(r, 20);
        m_info->setItem(r, 0, Cell(CL6PartsInfoDoc::kInfoLabels[r], kLabelColor, false));
        m_info->setItem(r, 1, Cell(QString(), r == 4 ? QColor(Qt::white) : values, r == 4));
    }
    // Five rows of 20 pixels and 4 more make 104, so the grid shows its rows without scrolling and
    // the layer grid takes the remaining height.
    m_info->setFixedHeight(5 * 20 + 4);
    layout->addWidget(m_info);

    m_layers = new QTableWidget(0, 6, this);
    m_layers->setObjectName(QStringLiteral("Grid52502"));
    m_layers->verticalHeader()->hide();
    m_layers->setHorizontalHeaderLabels({QString(), QStringLiteral("Material Name"), QStringLiteral("Type"),
                                         QStringLiteral("Density/Area Density"), QString(),
                                         QStringLiteral("Thickness [mm]")});
    const int widths[] = {40, 200, 60, 80, 60, 100};
    for (int c = 0; c < 6; ++c)
        m_layers->setColumnWidth(c, widths[c]);
    m_layers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_layers, 1);
    // Connected only after the cells are set: m_filling is still false here, so placing the empty
    // supplier item would otherwise store an empty supplier in the document.
    connect(m_info, &QTableWidget::cellChanged, this, &CL6PartsInfoView::OnInfoChanged);
}

QLabel* CL6PartsInfoView::GetLabel(int id) const
{
    // The range check keeps the index within the three labels; other ids give null.
    return id >= 1301 && id <= 1303 ? m_labels[id - 1301] : nullptr;
}

void CL6PartsInfoView::UpdateView()
{
    // Each setText below raises cellChanged. Without the flag, filling row 4 would look like an
    // edit by the user and write the supplier back.
    m_filling = true;
    const CHarloModelData* model = m_doc.GetModel(m_slot);
    m_labels[0]->setText(model ? model->GetName() : QString());
    // Both parts stay empty when the slot has no such part, which clears the labels left from an
    // earlier fill.
    QString tag, rest;
    const CL6PartsInfoDoc::PARTVALUES& v = m_doc.GetPartValues(m_slot);
    if (v.found)
        SplitBracketName(v.name, tag, rest);
    m_labels[1]->setText(tag);
    m_labels[2]->setText(rest);
    const QStringList cells = m_doc.GetInfoCells(m_slot);
    // value() gives an empty text past the end of the list, so a short or empty list blanks the
    // remaining cells.
    for (int r = 0; r < 5; ++r)
        m_info->item(r, 1)->setText(cells.value(r));
    const int rows = int(m_doc.GetLayers(m_slot).size());
    // Shrinking the count deletes surplus rows with their items; in the rows that stay, setItem
    // replaces the old item and deletes it.
    m_layers->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        m_layers->setRowHeight(r, 20);
        // Column 0 is the running number counted from 1, so the document's cell c lands in column
        // c + 1.
        m_layers->setItem(r, 0, Cell(QString::number(r + 1), kLabelColor, false));
        const QStringList layer = m_doc.GetLayerCells(m_slot, r);
        for (int c = 0; c < 5; ++c)
            m_layers->setItem(r, c + 1, Cell(layer.value(c), Qt::white, false));
    }
    m_filling = false;
}

void CL6PartsInfoView::OnInfoChanged(int row, int column)
{
    if (m_filling || row != 4 || column != 1)
        return;
    // The signal depends on the document's answer, so an edit for which SetSupplier returns false
    // does not mark the project as modified.
    if (m_doc.SetSupplier(m_slot, m_info->item(row, column)->text()))
        emit SupplierChanged();
}

CL6PartsInfoFrame::CL6PartsInfoFrame(CL6ResultDoc& doc, QWidget* parent) : CL6GraphFrame(doc, parent)
{
    auto& info = static_cast<CL6PartsInfoDoc&>(GetGraphDoc());
    for (int slot = 0; slot < 2; ++slot) {
        m_views[slot] = new CL6PartsInfoView(info, slot, GetSplitter());
        connect(m_views[slot], &CL6PartsInfoView::SupplierChanged, this, [] {
            // The supplier is part of the project: it is saved with it.
            if (CHarloApp* app = CHarloApp::Current())
                if (CHarloDocument* project = app->GetProjectDocument())
                    project->SetModifiedFlag(true);
        });
    }
    GetSplitter()->setSizes({1, 1});
    // The views are filled here because the base constructor cannot call the override.
    UpdateViews();
}

void CL6PartsInfoFrame::UpdateViews()
{
    for (CL6PartsInfoView* view : m_views)
        view->UpdateView();
}
