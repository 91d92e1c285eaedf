/*
 * Lists the bands of an energy check and shows the records of the selected one in a table. The
 * list's currentRowChanged drives ShowBand, which reads names and energy texts from the check held
 * by reference; nothing is written back to it here.
 */
#include "ui/CDlgEnergyCheckWnd.h"

#include "modify/CDlgEnergyCheck.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgEnergyCheckWnd::CDlgEnergyCheckWnd(CDlgEnergyCheck& check, QWidget* parent)
    : QDialog(parent), m_check(check)
{
    setObjectName(QString::number(CDlgEnergyCheck::kResource));
    setWindowTitle(tr("Negative Modal Energies"));
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("4210"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Subsystem"), QStringLiteral("M.Energy")});
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_table->setColumnWidth(0, 150);
    m_table->setColumnWidth(1, 80);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bands = new QListWidget(this);
    m_bands->setObjectName(QStringLiteral("4203"));
    // Items are added in band order, so a list row is also the band index that ShowBand receives.
    for (int b = 0; b < m_check.GetBandCount(); ++b)
        m_bands->addItem(m_check.GetBandLabel(b));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_table, 3);
    row->addWidget(m_bands, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_bands, &QListWidget::currentRowChanged, this, &CDlgEnergyCheckWnd::ShowBand);
    resize(420, 320);
    // No row of the list has been selected yet, so the first band is filled in directly.
    ShowBand(0);
}

void CDlgEnergyCheckWnd::ShowBand(int band)
{
    const auto& records = m_check.GetRecords(band);
    // Setting the count drops surplus rows: going from five records to two removes the last three,
    // and setItem replaces the items of the rows that stay.
    m_table->setRowCount(int(records.size()));
    for (int i = 0; i < int(records.size()); ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(records[size_t(i)].name));
        m_table->setItem(i, 1, new QTableWidgetItem(m_check.GetEnergyText(band, records[size_t(i)])));
    }
}
