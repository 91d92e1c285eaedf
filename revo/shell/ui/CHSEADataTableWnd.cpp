#include "ui/CHSEADataTableWnd.h"

#include "shell/CRevoElementWatch.h"

#include "model/CZoTableData.h"

#include "element/CZoFuncElement.h"
#include "element/CZoVecFunc.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CHSEADataTableWnd::CHSEADataTableWnd(CMElement* element, const QString& templateName, QWidget* parent)
    : QWidget(parent), m_pElement(element), m_templateName(templateName), m_table(new QTableWidget(this))
{
    setObjectName(templateName);
    setWindowTitle(element ? element->GetName() : QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (const auto* table = dynamic_cast<const CZoTableData*>(element)) {
        m_pages = new QComboBox(this);
        for (int band = 0; band < table->GetTableFreqCount(); ++band)
            m_pages->addItem(table->GetFreqIndicator(band));
        connect(m_pages, &QComboBox::currentIndexChanged, this, &CHSEADataTableWnd::ShowPage);
        layout->addWidget(m_pages);
    }
    layout->addWidget(m_table);
    if (m_pages)
        ShowPage(0);
    else
        FillFunction();

    // The element may be deleted while the window is open: let go of it first.
    m_nWatchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) {
        if (!m_pElement || !CRevoElementWatch::IsInSubtree(m_pElement, dying))
            return;
        m_pElement = nullptr;
        m_table->clear();
        m_table->setRowCount(0);
        m_table->setColumnCount(0);
        QWidget* window = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
        window->close();
    });
}

CHSEADataTableWnd::~CHSEADataTableWnd()
{
    CRevoElementWatch::Instance().Unsubscribe(m_nWatchId);
    if (!m_bClosedSent) {
        m_bClosedSent = true;
        emit tableClosed(m_pElement);
    }
}

void CHSEADataTableWnd::closeEvent(QCloseEvent* event)
{
    if (!m_bClosedSent) {
        m_bClosedSent = true;
        emit tableClosed(m_pElement);
    }
    QWidget::closeEvent(event);
}

void CHSEADataTableWnd::ShowPage(int band)
{
    const auto* table = dynamic_cast<const CZoTableData*>(m_pElement);
    if (!table || band < 0 || band >= table->GetTableFreqCount())
        return;
    const int rows = table->GetTableRowCount(band);
    const int cols = table->GetTableColCount(band);
    m_table->clear();
    m_table->setRowCount(rows);
    m_table->setColumnCount(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(table->GetTableCellData(r, c, band, 3)));
    if (m_pages && m_pages->currentIndex() != band)
        m_pages->setCurrentIndex(band);
}

void CHSEADataTableWnd::FillFunction()
{
    const auto* func = dynamic_cast<const CZoFuncElement*>(m_pElement);
    if (!func)
        return;
    const int points = func->GetDataCount();
    const int width = func->GetValuesPerPoint();
    const auto* vec = dynamic_cast<const CZoVecFunc*>(func);
    QStringList headers{tr("Freq.")};
    for (int c = 0; c < width; ++c)
        headers << (vec && c < vec->GetSubsystemCount() ? vec->GetSubsystem(c) : QString::number(c + 1));
    m_table->setRowCount(points);
    m_table->setColumnCount(width + 1);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    for (int i = 0; i < points; ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(QString::number(func->DataIndex(i), 'g', 6)));
        const double* values = func->GetPointData(i);
        for (int c = 0; c < width; ++c)
            m_table->setItem(i, c + 1, new QTableWidgetItem(QString::number(values[c], 'g', 6)));
    }
}
