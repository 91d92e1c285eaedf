#include "ui/CHSEADataTableWnd.h"

#include "shell/CRevoElementWatch.h"

#include "model/CDBFunc.h"
#include "model/CHSEAOptions.h"
#include "model/CZoTableData.h"

#include "element/CZoFuncElement.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Table cell widths are kept in units of 100 twips; a pixel is 15 twips on a 96-dpi screen.
constexpr int kTwipsPerUnit = 100;
constexpr int kTwipsPerPixel = 15;
const QString kDifferenceHeading = QStringLiteral("Diff.");

bool IsDecibelFunction(const CMElement* e)
{
    return dynamic_cast<const CDBFunc*>(e) || dynamic_cast<const CMultiDBFunc*>(e)
        || dynamic_cast<const CCavityDBFunc*>(e);
}

} // namespace

CHSEADataTableWnd::CHSEADataTableWnd(CMElement* element, const QString& templateName, const CHSEAOptions* options,
                                     QWidget* parent)
    : QWidget(parent), m_pElement(element), m_templateName(templateName), m_pOptions(options),
      m_table(new QTableWidget(this))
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
    Refresh();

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

int CHSEADataTableWnd::DecimalPlaces() const
{
    return m_pOptions ? m_pOptions->m_decimalPlaces : CHSEAOptions().m_decimalPlaces;
}

void CHSEADataTableWnd::ApplyCellWidth()
{
    if (!m_pOptions || m_pOptions->m_tableCellWidth <= 0)
        return;
    const int width = m_pOptions->m_tableCellWidth * kTwipsPerUnit / kTwipsPerPixel;
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, width);
}

void CHSEADataTableWnd::Refresh()
{
    if (m_pages)
        ShowPage(m_pages->currentIndex() < 0 ? 0 : m_pages->currentIndex());
    else
        FillFunction();
}

QString CHSEADataTableWnd::FunctionValueText(const CMElement* function, double value, double freq,
                                             const QString& heading, int decimals, bool aWeighted)
{
    if (!IsDecibelFunction(function))
        return CGfxUtil::SciFormat(value, decimals);
    // The no-data value and a difference of two levels are never weighted.
    if (value == DBFuncTable::kNoData || !aWeighted || !function || function->GetID() != ElementType::CavitySpl
        || heading == kDifferenceHeading)
        return DBFuncTable::FormatValue(value, decimals);
    return CGfxUtil::SciFormat(GetAWeightingDecibel(freq, value), decimals);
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
            m_table->setItem(r, c, new QTableWidgetItem(table->GetTableCellData(r, c, band, DecimalPlaces())));
    ApplyCellWidth();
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
    m_table->clear();
    m_table->setRowCount(points);
    m_table->setColumnCount(width + 1);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    const int decimals = DecimalPlaces();
    const bool aWeighted = m_pOptions && m_pOptions->m_weightingFilter == 1;
    for (int i = 0; i < points; ++i) {
        const double freq = func->DataIndex(i);
        m_table->setItem(i, 0, new QTableWidgetItem(CGfxUtil::GetManipulatedFrequencyString(freq)));
        const double* values = func->GetPointData(i);
        for (int c = 0; c < width; ++c)
            m_table->setItem(i, c + 1, new QTableWidgetItem(FunctionValueText(func, values[c], freq, headers[c + 1],
                                                                              decimals, aWeighted)));
    }
    ApplyCellWidth();
}
