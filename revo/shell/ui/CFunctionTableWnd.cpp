/*
 * Copies a band function into a two-column grid once, at construction, and afterwards writes
 * accepted edits of the value column straight back into that function. Edits arrive through the
 * grid's change signal, and a flag shared by filling and editing keeps the code's own cell writes
 * from being taken for user input. Both paths fetch the function anew and cope with it being gone.
 */
#include "ui/CFunctionTableWnd.h"

#include "element/CZoFunc.h"
#include "framework/CZoModalLoop.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The notice comes while the function is being destroyed, maybe deep in an import: the window
// only hides now and goes once the event loop runs.
void CloseSoon(QWidget* window)
{
    if (QThread::currentThread() == window->thread())
        window->close();
    else
        CZoModalLoop::Post(window, [window] { window->close(); });
}

} // namespace

CFunctionTableWnd::CFunctionTableWnd(CZoFunc* function, const QString& title, QWidget* owner)
    : QDialog(owner), m_function(function)
{
    m_function.SetNotice([this] { CloseSoon(this); });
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
    // Connected after the first fill, so building the rows raises no edit calls.
    connect(m_table, &QTableWidget::itemChanged, this, &CFunctionTableWnd::OnItemChanged);
}

CZoFunc* CFunctionTableWnd::GetFunction() const { return m_function.Get(); }

void CFunctionTableWnd::Fill()
{
    m_filling = true;
    const CZoFunc* function = m_function.Get();
    const int count = function ? function->GetDataCount() : 0;
    m_table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        auto* freq = new QTableWidgetItem(QString::number(function->DataIndex(i), 'g', 6));
        freq->setFlags(freq->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(i, 0, freq);
        m_table->setItem(i, 1, new QTableWidgetItem(QString::number(function->DataValue(i), 'g', 10)));
    }
    m_filling = false;
}

void CFunctionTableWnd::OnItemChanged(QTableWidgetItem* item)
{
    CZoFunc* function = m_function.Get();
    // The row is checked against the present band count because the grid is not refilled if the
    // function shrinks.
    if (m_filling || !function || item->column() != 1 || item->row() >= function->GetDataCount())
        return;
    const int row = item->row();
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the user's locale is.
    const double value = item->text().trimmed().toDouble(&ok);
    // Text such as "abc", "1,5" or "inf" leaves the stored value alone, and the cell then shows
    // the old number again.
    if (ok && std::isfinite(value))
        function->DataValue(row) = value;
    // Without the flag, setText would emit itemChanged and re-enter this method.
    m_filling = true;
    item->setText(QString::number(function->DataValue(row), 'g', 10));
    m_filling = false;
}
