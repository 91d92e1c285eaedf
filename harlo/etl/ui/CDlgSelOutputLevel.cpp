/*
 * Shows a COutputLevelSelection as a grid with one row per model and one column per level, and
 * applies it on OK. The cells are created once in the constructor; after that, clicks and the
 * check-all box change the selection, and Fill rewrites the cell texts from it.
 * RunOutputLevelDialog wraps this in a modal run and reports whether the dialog was accepted.
 */
#include "etl/ui/CDlgSelOutputLevel.h"

#include "framework/ui/CZoModalDialogs.h"

#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTicked = QStringLiteral("X");
const QString kUnticked = QStringLiteral(" ");
const QColor kHeaderColor(204, 255, 204);

} // namespace

CDlgSelOutputLevel::CDlgSelOutputLevel(const QList<int>& models, QWidget* parent)
    : QDialog(parent)
    , m_selection(GetCurrentHarloProject(), models)
{
    setWindowTitle(QStringLiteral("Select Output Level"));
    auto* layout = new QVBoxLayout(this);
    m_checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    layout->addWidget(m_checkAll);
    m_grid = new QTableWidget(this);
    m_grid->horizontalHeader()->setVisible(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool all) {
        m_selection.SetAll(all);
        Fill();
    });
    // A click on a level cell flips it.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Row 0 is the header and columns 0 and 1 hold id and name. A click on grid cell (3, 4)
        // therefore flips model row 2, level 2.
        if (r < 1 || c < 2)
            return;
        m_selection.SetTicked(r - 1, c - 2, !m_selection.IsTicked(r - 1, c - 2));
        Fill();
    });
    m_grid->setColumnCount(7);
    m_grid->setRowCount(m_selection.GetRowCount() + 1);
    const int widths[7] = {20, 100, 80, 80, 80, 80, 80};
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setSpan(0, 0, 1, 2);
    for (int r = 0; r <= m_selection.GetRowCount(); ++r)
        m_grid->setRowHeight(r, 30);
    QStringList header{QStringLiteral("Model"), QString()};
    // The loop below reads seven entries, so kLevels has to supply five after the two fixed ones.
    // The second is empty because the "Model" cell spans both columns.
    header << COutputLevelSelection::kLevels;
    for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(header[c]);
        item->setBackground(kHeaderColor);
        m_grid->setItem(0, c, item);
    }
    for (int r = 0; r < m_selection.GetRowCount(); ++r) {
        m_grid->setItem(r + 1, 0, new QTableWidgetItem(m_selection.GetIdText(r)));
        m_grid->setItem(r + 1, 1, new QTableWidgetItem(m_selection.GetName(r)));
        for (int level = 0; level < COutputLevelSelection::kLevels.size(); ++level) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r + 1, level + 2, cell);
        }
    }
    // The box starts unticked, so this fires the handler above and SetAll(true) runs. It has to
    // come after the cells are created, because Fill dereferences each of them.
    m_checkAll->setChecked(true);
    Fill();
    resize(620, 340);
}

// Row 0, level 0 is grid cell (1, 2). Indices outside the grid give null.
QTableWidgetItem* CDlgSelOutputLevel::LevelCell(int row, int level) const { return m_grid->item(row + 1, level + 2); }

void CDlgSelOutputLevel::Fill()
{
    for (int r = 0; r < m_selection.GetRowCount(); ++r)
        for (int level = 0; level < COutputLevelSelection::kLevels.size(); ++level)
            LevelCell(r, level)->setText(m_selection.IsTicked(r, level) ? kTicked : kUnticked);
}

void CDlgSelOutputLevel::accept()
{
    // When Apply refuses, the base accept is not reached, so the dialog stays open with its ticks.
    // Cancel goes through reject and never calls Apply.
    if (!m_selection.Apply()) {
        HarloUser().ShowMessage(COutputLevelSelection::kNothingSelected);
        return;
    }
    QDialog::accept();
}

bool RunOutputLevelDialog(QWidget* parent, const QList<int>& models)
{
    CDlgSelOutputLevel dialog(models, parent);
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
}
