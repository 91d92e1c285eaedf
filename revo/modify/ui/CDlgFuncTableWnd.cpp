/*
 * Shows a function's points in a table and, on OK, passes the typed texts as one batch to its own
 * copy of the edit object. A refused batch shows the message and leaves the dialog open; an
 * accepted one closes it, with the values ready in GetResult.
 */
#include "ui/CDlgFuncTableWnd.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgFuncTableWnd::CDlgFuncTableWnd(const CFuncTableEdit& table, QWidget* parent) : QDialog(parent), m_edit(table)
{
    setWindowTitle(table.GetName());
    m_table = new QTableWidget(table.GetRowCount(), 2, this);
    m_table->setHorizontalHeaderLabels({tr("Frequency [Hz]"), table.GetName()});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table.GetRowCount(); ++row) {
        // %g keeps six significant digits, so 1234567 shows as 1.23457e+06. This affects the
        // display only, as accept collects nothing but the value column.
        auto* freq = new QTableWidgetItem(QString::asprintf("%g", table.GetFreq(row)));
        freq->setFlags(freq->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, 0, freq);
        m_table->setItem(row, 1, new QTableWidgetItem(table.GetText(row)));
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgFuncTableWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgFuncTableWnd::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(box);
    resize(360, 420);
}

void CDlgFuncTableWnd::accept()
{
    std::vector<QString> texts;
    // A cell without an item counts as empty text instead of being skipped, which keeps texts[row]
    // lined up with the table row.
    for (int row = 0; row < m_table->rowCount(); ++row)
        texts.push_back(m_table->item(row, 1) ? m_table->item(row, 1)->text() : QString());
    QString error;
    if (!m_edit.Read(texts, error)) {
        RevoContext().UserInteraction().ShowMessage(error, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return;
    }
    QDialog::accept();
}
