/*
 * Shows the shells of a trim working database in a three-column grid and lets the user jump to a
 * face or exchange a shell's two faces. The rows come from m_logic, and RefillTable rebuilds the
 * grid from them after a change. Clicks and swaps are passed on to the trim dialog, so that it
 * moves to the same cavity and shell. The free functions open, find and close the one table
 * tracked by g_table.
 */
#include "ui/CDlgModifyTrimAppliWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgModifyTrimWnd.h"

#include "modify/CExportTrimInfo.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "trim/CZoTrimDatabase.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A QPointer turns null when its widget is deleted, so a table that was closed and deleted itself
// does not block the next opening.
QPointer<CDlgModifyTrimAppliWnd> g_table;
}

CDlgModifyTrimAppliWnd::CDlgModifyTrimAppliWnd(CZoTrimDatabase* working, CDlgModifyTrimWnd* parent)
    : QDialog(parent)
    , m_logic(working)
    , m_trimDialog(parent)
{
    setObjectName(QString::number(CDlgModifyTrimAppli::kResource));
    setWindowTitle(tr("Trim Application"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_swap = new QPushButton(tr("Swap Faces"), this);
    m_swap->setObjectName(QStringLiteral("1046"));
    m_swap->setToolTip(tr("Swap the trims of the shell's two faces"));
    m_swap->setAutoDefault(false);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("4701"));
    m_grid->setHorizontalHeaderLabels({tr("Shell"), tr("Cavity1 (Trim Name)"), tr("Cavity2 (Trim Name)")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, 170);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_swap, 0, Qt::AlignLeft);
    layout->addWidget(m_grid, 1);
    resize(560, 420);
    connect(m_grid, &QTableWidget::cellClicked, this, &CDlgModifyTrimAppliWnd::OnCellClicked);
    connect(m_swap, &QPushButton::clicked, this, &CDlgModifyTrimAppliWnd::OnSwap);
    RefillTable();
}

CDlgModifyTrimAppliWnd::~CDlgModifyTrimAppliWnd() = default;

void CDlgModifyTrimAppliWnd::RefillTable()
{
    const auto rows = m_logic.GetRows();
    // The shell cells keep the colour a swap gave them.
    std::vector<QBrush> shellColours;
    // The colours are read before setRowCount, which deletes the items of dropped rows, and are
    // kept by row number, not by shell name. A grid going from 5 rows to 3 keeps the first 3
    // colours; rows beyond the old count get the default.
    for (int i = 0; i < m_grid->rowCount(); ++i)
        shellColours.push_back(m_grid->item(i, 0) ? m_grid->item(i, 0)->foreground() : QBrush());
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* shell = new QTableWidgetItem(rows[size_t(i)].shell);
        if (size_t(i) < shellColours.size())
            shell->setForeground(shellColours[size_t(i)]);
        // setItem deletes the item it replaces, so no item pointer taken before a refill may be
        // used after it.
        m_grid->setItem(i, 0, shell);
        for (int f = 0; f < 2; ++f) {
            auto* item = new QTableWidgetItem(rows[size_t(i)].faces[f].text);
            item->setForeground(rows[size_t(i)].faces[f].carriesTrims ? QBrush(Qt::red) : QBrush(Qt::black));
            m_grid->setItem(i, f + 1, item);
        }
    }
}

void CDlgModifyTrimAppliWnd::OnCellClicked(int row, int column)
{
    QTableWidgetItem* shell = m_grid->item(row, 0);
    const QString cavity = m_logic.CavityOfCell(row, column);
    if (!shell || shell->text().isEmpty() || cavity.isEmpty() || !m_trimDialog)
        return;
    // Each call refreshes the trim dialog, so the cavity goes first and the shell is chosen with
    // that cavity in place.
    m_trimDialog->SelectCavity(cavity);
    m_trimDialog->SelectShell(shell->text());
}

void CDlgModifyTrimAppliWnd::OnSwap()
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    QTableWidgetItem* shell = row >= 0 ? m_grid->item(row, 0) : nullptr;
    if (!shell || !m_logic.SwapFaceTrims(shell->text()))
        return;
    // Name and colour are copied now, because the refill below deletes this item.
    const QString name = shell->text();
    const bool coloured = shell->foreground().color() == QColor(Qt::blue);
    if (m_trimDialog) {
        m_trimDialog->SelectCavity(m_logic.CavityOfCell(row, 1));
        m_trimDialog->SelectShell(name);
        m_trimDialog->Logic().NoteEdited();
        m_trimDialog->Refresh();
    }
    RefillTable();
    // The colour is a toggle and is set after the refill, which carries the old one over: the
    // first swap turns the shell blue, the second turns it black again.
    if (QTableWidgetItem* item = m_grid->item(row, 0))
        item->setForeground(coloured ? QBrush(Qt::black) : QBrush(Qt::blue));
    m_grid->setCurrentCell(row, column);
}

bool CDlgModifyTrimAppliWnd::ExportTrimInfo(const QString& given)
{
    // The database is reached through the trim dialog; without one the export ends here, before a
    // file is asked for.
    const CZoTrimDatabase* work = m_trimDialog ? m_trimDialog->Logic().Session().GetWorkingDatabase() : nullptr;
    if (!work)
        return false;
    QString path = given;
    if (path.isEmpty())
        path = CZoModalDialogs::SaveFileName(this, tr("Export trim info"), QString(), tr("Text files (*.txt)"));
    if (path.isEmpty())
        return false;
    QString error;
    if (!CExportTrimInfo::Export(*work, path, &error)) {
        RevoContext().UserInteraction().ShowMessage(error, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconError);
        return false;
    }
    return true;
}

void CDlgModifyTrimAppliWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* exportInfo = menu.addAction(tr("Export trim info..."));
    if (CZoModalDialogs::ExecMenu(menu, event->globalPos()) == exportInfo)
        ExportTrimInfo();
}

void CDlgModifyTrimAppliWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject, which deletes this dialog because of
        // WA_DeleteOnClose; taking the key here keeps the table open.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CDlgModifyTrimAppliWnd* OpenModifyTrimAppliDialog(CZoTrimDatabase* working, CDlgModifyTrimWnd* parent)
{
    if (g_table)
        return nullptr;
    g_table = new CDlgModifyTrimAppliWnd(working, parent);
    g_table->show();
    return g_table;
}

CDlgModifyTrimAppliWnd* GetModifyTrimAppliDialog()
{
    return g_table;
}

void CloseModifyTrimAppliDialog()
{
    if (CDlgModifyTrimAppliWnd* table = g_table) {
        // Cleared before the disposal, so that the getter returns null and a new table can be
        // opened from here on.
        g_table = nullptr;
        CZoModalLoop::Dispose(table);
    }
}
