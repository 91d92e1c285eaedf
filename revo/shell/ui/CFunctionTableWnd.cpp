#include "ui/CFunctionTableWnd.h"

#include "element/CZoFunc.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

CFunctionTableWnd::CFunctionTableWnd(CZoFunc* function, const QString& title, QWidget* owner)
    : QDialog(owner), m_function(function)
{
    setWindowTitle(title);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    m_table = new QTableWidget(this);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({tr("Frequency [Hz]"), tr("Value")});
    m_table->verticalHeader()->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    Fill();
    connect(m_table, &QTableWidget::itemChanged, this, &CFunctionTableWnd::OnItemChanged);
}

void CFunctionTableWnd::Fill()
{
    m_filling = true;
    const int count = m_function ? m_function->GetDataCount() : 0;
    m_table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        auto* freq = new QTableWidgetItem(QString::number(m_function->DataIndex(i), 'g', 6));
        freq->setFlags(freq->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(i, 0, freq);
        m_table->setItem(i, 1, new QTableWidgetItem(QString::number(m_function->DataValue(i), 'g', 10)));
    }
    m_filling = false;
}

void CFunctionTableWnd::OnItemChanged(QTableWidgetItem* item)
{
    if (m_filling || !m_function || item->column() != 1)
        return;
    const int row = item->row();
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the user's locale is.
    const double value = item->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        m_function->DataValue(row) = value;
    m_filling = true;
    item->setText(QString::number(m_function->DataValue(row), 'g', 10));
    m_filling = false;
}
