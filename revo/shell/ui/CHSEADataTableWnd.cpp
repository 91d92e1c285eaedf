#include "ui/CHSEADataTableWnd.h"

#include "framework/ui/CZoModalDialogs.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/CSearchDataInMatrixDlg.h"
#include "ui/CSearchDataInVectorDlg.h"

#include "shell/CComparisonBuilder.h"
#include "shell/CRevoElementWatch.h"
#include "shell/RevoTableWindows.h"

#include "views/CCompTableData.h"
#include "views/CResultDisplayRule.h"
#include "views/RevoViewsStringIds.h"
#include "views/ui/CHSEADataGraphView.h"
#include "views/ui/CPCDataView.h"
#include "views/ui/CViewClipboard.h"

#include "model/CDBFunc.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CInputContribution.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CZoTableData.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "graph/CGraphChart.h"
#include "modeldb/C3DModelDoc2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Table cell widths are kept in units of 100 twips; a pixel is 15 twips on a 96-dpi screen.
constexpr int kTwipsPerUnit = 100;
constexpr int kTwipsPerPixel = 15;
// Levels in dB keep the decimals chosen; a linear value (watts, joules, loss factors, rates)
// shows as many significant digits as e-notation of those decimals would, in fixed notation
// unless its magnitude needs e-notation, and a zero as "0": "0.00" would read as a small value
// rounded away.
QString NumberText(double value, int decimals, bool decibel)
{
    if (decibel || !std::isfinite(value))
        return CGfxUtil::GenFormat(value, decimals);
    return CNumberText::Significant(value, decimals + 1);
}

// A cell text of a table element, read again as a number and shown in the window's own form;
// texts that are not numbers (names, "---") stay as they are.
QString CellText(const QString& text, int decimals)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? NumberText(value, decimals, false) : text;
}

} // namespace

CHSEADataTableWnd::CHSEADataTableWnd(CMElement* element, const QString& templateName, const CHSEAOptions* options,
                                     QWidget* parent)
    : QWidget(parent), m_pElement(element), m_templateName(templateName), m_pOptions(options),
      m_table(new QTableWidget(this))
{
    setObjectName(templateName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_table, &QTableWidget::cellClicked, this, &CHSEADataTableWnd::SelectInModel);
    // A number split over two lines reads as two numbers.
    m_table->setWordWrap(false);
    const auto* paged = dynamic_cast<const CZoTableData*>(element);
    const auto* matrix = dynamic_cast<const CZoMatFunc*>(element);
    if (paged || matrix) {
        // A result table, or a loss-factor matrix: one page of rows and columns per band.
        m_pages = new QComboBox(this);
        if (paged)
            for (int band = 0; band < paged->GetTableFreqCount(); ++band)
                m_pages->addItem(paged->GetFreqIndicator(band));
        else
            for (int band = 0; band < matrix->GetDataCount(); ++band)
                m_pages->addItem(CGfxUtil::GetManipulatedFrequencyString(matrix->DataIndex(band)));
        connect(m_pages, &QComboBox::currentIndexChanged, this, &CHSEADataTableWnd::ShowPage);
        layout->addWidget(m_pages);
        if (templateName == RevoTableWindow::kPowerContributionView) {
            // The largest contributions at the band beside the table.
            auto* split = new QSplitter(Qt::Horizontal, this);
            split->addWidget(m_table);
            m_bars = new CPCDataView(split);
            split->addWidget(m_bars);
            split->setSizes({400, 400});
            layout->addWidget(split);
        } else {
            layout->addWidget(m_table);
        }
    } else {
        // A band function: the values beside their chart.
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->addWidget(m_table);
        const auto* func = dynamic_cast<const CZoFuncElement*>(element);
        m_graph = templateName == RevoTableWindow::kComparisonView && CCompTableData::IsComparisonShape(func)
            ? new CCompGraphView(split)
            : new CHSEADataGraphView(split);
        split->addWidget(m_graph);
        // A click on a curve picks its column in the grid (the band shown stays).
        connect(m_graph->GetChart(), &CGraphChart::Clicked, this, [this](const CGraphChart::Hit& hit, const QPoint&) {
            if (hit.type == CGraphChart::Hit::DataPoint && hit.index1 >= 0 && hit.index1 + 1 < m_table->columnCount())
                m_table->selectColumn(hit.index1 + 1); // column 0 holds the bands
        });
        split->setSizes({300, 500});
        layout->addWidget(split);
    }
    // The grid's menu runs through the one helper: while it is up no script's call takes the
    // window away under it.
    CZoModalDialogs::UseActionsAsMenu(*m_table);
    const struct {
        const char* text;
        QKeySequence key;
        std::function<void()> run;
    } actions[] = {
        {"&Copy", QKeySequence::Copy, [this] { CopyTable(true); }},
        {"Copy &Without Headers", QKeySequence(), [this] { CopyTable(false); }},
        {"&Paste", QKeySequence::Paste, [this] { Paste(); }},
        {"&Undo", QKeySequence::Undo, [this] { Undo(); }},
        {"&Search...", QKeySequence::Find, [this] { Search(); }},
    };
    // The window's commands are its menu (the grid's context menu) and its tool bar.
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setIconSize(QSize(16, 16));
    layout->insertWidget(0, tools);
    for (const auto& a : actions) {
        auto* action = new QAction(tr(a.text), m_table);
        action->setShortcut(a.key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, a.run);
        m_table->addAction(action);
        tools->addAction(action);
        if (a.key == QKeySequence(QKeySequence::Undo))
            m_undoAction = action;
        if (a.key == QKeySequence(QKeySequence::Paste))
            m_pasteAction = action;
        if (a.key == QKeySequence(QKeySequence::Find))
            m_searchAction = action;
    }
    m_searchAction->setObjectName(QStringLiteral("2391"));
    // Search finds subsystems: only a vector or matrix function has them by row or column.
    m_searchAction->setEnabled(dynamic_cast<const CZoVecFunc*>(element) || matrix);
    // A matrix's entries are not pasted in this window (its values are set by their pairs).
    m_pasteAction->setEnabled(!matrix);
    m_undoAction->setEnabled(CanUndo());
    Refresh();

    // The element may be deleted while the window is open: let go of it first.
    m_nWatchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) {
        if (m_pElement && CRevoElementWatch::IsInSubtree(m_pElement, dying))
            LetGo();
    });
    m_elementGuard.Reset(m_pElement);
    m_elementGuard.SetNotice([this] { LetGo(); });
}

void CHSEADataTableWnd::LetGo()
{
    if (!m_pElement)
        return;
    m_pElement = nullptr;
    m_elementGuard.Reset(nullptr);
    m_undo.clear();
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    QWidget* window = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    window->close();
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

bool CHSEADataTableWnd::IsAWeighted() const
{
    return m_pOptions && m_pOptions->m_weightingFilter == 1;
}

QString CHSEADataTableWnd::TitleFor(const CMElement* element, bool aWeighted)
{
    if (!element)
        return QString();
    // A comparison of all results says that it is one, and when it was taken: a result solved
    // again since is not in it.
    const QString snapshot = CComparisonBuilder::SnapshotText(element);
    const QString name = snapshot.isEmpty() ? element->GetName() : QStringLiteral("%1 (%2)").arg(element->GetName(), snapshot);
    const QString quantity = CResultDisplayRule::QuantityText(element->GetID(), aWeighted);
    return quantity.isEmpty() ? name : name + QStringLiteral(" - ") + quantity;
}

QString CHSEADataTableWnd::PrintHeading() const
{
    QStringList parts;
    for (const CMElement* e = m_pElement ? m_pElement->GetParent() : nullptr; e; e = e->GetParent())
        if (dynamic_cast<const CHSEAProject*>(e)) {
            parts << QStringLiteral("Model: %1").arg(e->GetName());
            break;
        }
    parts << windowTitle();
    if (m_pages && !m_pages->currentText().isEmpty())
        parts << QStringLiteral("Band: %1 Hz").arg(m_pages->currentText());
    return parts.join(QStringLiteral("  |  "));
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
    setWindowTitle(TitleFor(m_pElement, IsAWeighted()));
    if (m_pages) {
        ShowPage(m_pages->currentIndex() < 0 ? 0 : m_pages->currentIndex());
    } else {
        FillFunction();
        if (m_graph && m_pElement)
            m_graph->Fill(m_pElement, IsAWeighted());
    }
}

QString CHSEADataTableWnd::CopyText(bool headers) const
{
    if (!m_pElement)
        return QString();
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const bool selected = !ranges.isEmpty();
    const QTableWidgetSelectionRange range = selected ? ranges.first() : QTableWidgetSelectionRange();
    if (dynamic_cast<const CZoMatFunc*>(m_pElement))
        return GridText(headers);
    if (const auto* func = dynamic_cast<const CZoFuncElement*>(m_pElement)) {
        // The window's rows are the bands and its column 0 their frequencies: grid row r + 1,
        // grid column c.
        CZoTableRect rect{range.topRow() + 1, std::max(1, range.leftColumn()), range.bottomRow() + 1,
                          range.rightColumn()};
        return CCompTableData::CopyText(func, headers, selected && rect.right >= 1 ? &rect : nullptr, IsAWeighted(),
                                        m_templateName == RevoTableWindow::kComparisonView);
    }
    const auto* table = dynamic_cast<const CZoTableData*>(m_pElement);
    if (!table)
        return QString();
    const int band = m_pages ? std::max(0, m_pages->currentIndex()) : 0;
    // The window shows the table's data cells: row and column 0 are its headings.
    CZoTableRect rect{range.topRow() + 1, range.leftColumn() + 1, range.bottomRow() + 1, range.rightColumn() + 1};
    QString out;
    if (table->CopyToClipboard(out, headers ? 1 : 0, band, selected ? &rect : nullptr))
        return out;
    // A table without a text of its own copies its cells as the window shows them.
    const int rows = table->GetTableRowCount(band);
    const int cols = table->GetTableColCount(band);
    if (!selected)
        rect = {1, 1, rows - 1, cols - 1};
    const auto line = [&](int r) {
        QStringList cells;
        if (headers)
            cells << table->GetTableCellData(r, 0, band, 0);
        for (int c = std::max(1, rect.left); c <= std::min(cols - 1, rect.right); ++c)
            cells << table->GetTableCellData(r, c, band, DecimalPlaces());
        return cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    };
    if (headers)
        out += line(0);
    for (int r = std::max(1, rect.top); r <= std::min(rows - 1, rect.bottom); ++r)
        out += line(r);
    return out;
}

QString CHSEADataTableWnd::GridText(bool headers) const
{
    // The selection, or every cell, as the grid shows it, with its headings when asked.
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const QTableWidgetSelectionRange all(0, 0, m_table->rowCount() - 1, m_table->columnCount() - 1);
    const QTableWidgetSelectionRange range = ranges.isEmpty() ? all : ranges.first();
    QString out;
    if (headers) {
        QStringList heads{QString()};
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            heads << m_table->horizontalHeaderItem(c)->text();
        out += heads.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList cells;
        if (headers)
            cells << m_table->verticalHeaderItem(r)->text();
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            cells << (m_table->item(r, c) ? m_table->item(r, c)->text() : QString());
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

void CHSEADataTableWnd::CopyTable(bool headers)
{
    if (!CViewClipboard::MayCopyDataOf({m_pElement}))
        return;
    CViewClipboard::CopyText(CopyText(headers));
}

bool CHSEADataTableWnd::Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgPasteNoText), IRevoUserInteraction::kIconWarning);
        return false;
    }
    return PasteText(text);
}

bool CHSEADataTableWnd::PasteText(const QString& text)
{
    if (!m_pElement)
        return false;
    const auto warn = [](const QString& message) {
        CViewClipboard::Message(message, IRevoUserInteraction::kIconWarning);
        return false;
    };
    // A result table is a band function too, but its grid is the table's pages: it takes pastes
    // (and keeps their undo) itself.
    if (auto* table = dynamic_cast<CZoTableData*>(m_pElement)) {
        const int band = m_pages ? std::max(0, m_pages->currentIndex()) : 0;
        // The grid leaves out the table's heading row and column.
        if (m_table->currentRow() < 0 || m_table->currentColumn() < 0
            || !table->PasteFromClipboard(text, m_table->currentRow() + 1, m_table->currentColumn() + 1, band))
            return warn(RevoViewsText(RevoViewsStr::MsgPasteNoCell));
    } else if (auto* func = dynamic_cast<CZoFuncElement*>(m_pElement); func && !dynamic_cast<CZoMatFunc*>(func)) {
        std::vector<double> before = func->GetValues();
        const int row = m_table->currentRow() + 1;
        const int col = m_table->currentColumn();
        QString error;
        const bool comparison =
            m_templateName == RevoTableWindow::kComparisonView && CCompTableData::IsComparisonShape(func);
        using E = CCompTableData::EPaste;
        const E result = comparison ? CCompTableData::Paste(func, row, col, text, IsAWeighted(), error)
                                    : CCompTableData::PasteBlock(func, row, col, text, error);
        switch (result) {
        case E::NotPasteable: return warn(RevoViewsText(RevoViewsStr::MsgPasteNoCell));
        case E::BadText: return warn(RevoViewsFormat(RevoViewsStr::MsgPasteBadCell, {error}));
        case E::Outside: return warn(RevoViewsText(RevoViewsStr::MsgPasteOutside));
        case E::Pasted: break;
        }
        m_undo.push_back(std::move(before));
    } else {
        return false;
    }
    m_undoAction->setEnabled(CanUndo());
    Refresh();
    emit valuesEdited(m_pElement);
    return true;
}

QString CHSEADataTableWnd::FunctionValueText(const CZoFuncElement* function, int column, double value, double freq,
                                             int decimals, bool aWeighted, bool comparison)
{
    if (CResultDisplayRule::IsMissing(function, value))
        return QString::fromLatin1(DBFuncTable::kNoDataText);
    return NumberText(CResultDisplayRule::ShownValue(function, column, freq, value, aWeighted, comparison), decimals,
                      CResultDisplayRule::IsDecibel(function));
}

void CHSEADataTableWnd::ShowPage(int band)
{
    if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(m_pElement)) {
        ShowMatrixPage(*matrix, band);
        return;
    }
    const auto* table = dynamic_cast<const CZoTableData*>(m_pElement);
    if (!table || band < 0 || band >= table->GetTableFreqCount())
        return;
    const int rows = table->GetTableRowCount(band);
    const int cols = table->GetTableColCount(band);
    m_table->clear();
    // Row 0 and column 0 of a table hold its headings: they head the grid's columns and rows.
    const int decimals = DecimalPlaces();
    m_table->setRowCount(std::max(rows - 1, 0));
    m_table->setColumnCount(std::max(cols - 1, 0));
    QStringList columnHeads;
    for (int c = 1; c < cols; ++c)
        columnHeads << table->GetTableCellData(0, c, band, 0);
    QStringList rowHeads;
    for (int r = 1; r < rows; ++r)
        rowHeads << table->GetTableCellData(r, 0, band, 0);
    m_table->setHorizontalHeaderLabels(columnHeads);
    m_table->setVerticalHeaderLabels(rowHeads);
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c)
            m_table->setItem(r - 1, c - 1,
                             new QTableWidgetItem(CellText(table->GetTableCellData(r, c, band, 17), decimals)));
    ApplyCellWidth();
    if (m_bars)
        m_bars->Fill(m_pElement, band);
    if (m_pages && m_pages->currentIndex() != band)
        m_pages->setCurrentIndex(band);
}

void CHSEADataTableWnd::ShowMatrixPage(const CZoMatFunc& matrix, int band)
{
    if (band < 0 || band >= matrix.GetDataCount())
        return;
    const int rows = matrix.GetRowSubsystemCount();
    const int cols = matrix.GetColSubsystemCount();
    m_table->clear();
    m_table->setRowCount(rows);
    m_table->setColumnCount(cols);
    QStringList rowHeads, colHeads;
    for (int r = 0; r < rows; ++r)
        rowHeads << matrix.GetRowSubsystem(r);
    for (int c = 0; c < cols; ++c)
        colHeads << matrix.GetColSubsystem(c);
    m_table->setVerticalHeaderLabels(rowHeads);
    m_table->setHorizontalHeaderLabels(colHeads);
    const int decimals = DecimalPlaces();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(NumberText(matrix.DataValue(band, r, c), decimals, false)));
    ApplyCellWidth();
    if (m_pages->currentIndex() != band)
        m_pages->setCurrentIndex(band);
}

bool CHSEADataTableWnd::Search()
{
    if (const auto* vector = dynamic_cast<const CZoVecFunc*>(m_pElement)) {
        CSearchDataInVectorDlg dialog(*vector, this);
        return CZoModalDialogs::Exec(dialog) == QDialog::Accepted && ShowFound(QString(), dialog.GetSubsystemName());
    }
    if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(m_pElement)) {
        CSearchDataInMatrixDlg dialog(*matrix, this);
        return CZoModalDialogs::Exec(dialog) == QDialog::Accepted && ShowFound(dialog.GetRowName(), dialog.GetColName());
    }
    return false;
}

bool CHSEADataTableWnd::ShowFound(const QString& row, const QString& column)
{
    int gridRow = -1, gridCol = -1;
    if (const auto* vector = dynamic_cast<const CZoVecFunc*>(m_pElement)) {
        const int index = vector->GetIndex(column);
        gridCol = index < 0 ? -1 : index + 1; // column 0 holds the bands
    } else if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(m_pElement)) {
        gridRow = matrix->GetRowIndex(row);
        gridCol = matrix->GetColIndex(column);
        if (gridRow < 0)
            return false;
    }
    if (gridCol < 0 || gridCol >= m_table->columnCount() || gridRow >= m_table->rowCount())
        return false;
    if (gridRow < 0) {
        m_table->selectColumn(gridCol);
    } else {
        m_table->setCurrentCell(gridRow, gridCol);
        m_table->scrollToItem(m_table->item(gridRow, gridCol));
    }
    // The grid that shows it becomes the active view.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    m_table->setFocus();
    return true;
}

void CHSEADataTableWnd::FillFunction()
{
    const auto* func = dynamic_cast<const CZoFuncElement*>(m_pElement);
    if (!func)
        return;
    const int points = func->GetDataCount();
    const int width = func->GetValuesPerPoint();
    QStringList headers{tr("Freq. [Hz]")};
    // The headings the copy writes too.
    for (int c = 0; c < width; ++c)
        headers << CCompTableData::ColumnHeading(func, c);
    m_table->clear();
    m_table->setRowCount(points);
    m_table->setColumnCount(width + 1);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    const int decimals = DecimalPlaces();
    const bool aWeighted = IsAWeighted();
    const bool comparison = m_templateName == RevoTableWindow::kComparisonView;
    for (int i = 0; i < points; ++i) {
        const double freq = func->DataIndex(i);
        m_table->setItem(i, 0, new QTableWidgetItem(CGfxUtil::GetManipulatedFrequencyString(freq)));
        const double* values = func->GetPointData(i);
        for (int c = 0; c < width; ++c)
            m_table->setItem(i, c + 1, new QTableWidgetItem(FunctionValueText(func, c, values[c], freq, decimals,
                                                                              aWeighted, comparison)));
    }
    ApplyCellWidth();
    // A column heading names what the column holds (a subsystem, a direction "A -> B"): the
    // cell width of the options is the least a column gets, never so narrow that it cuts one.
    const QFontMetrics metrics(m_table->horizontalHeader()->font());
    const int margin = 2 * metrics.averageCharWidth();
    for (int c = 1; c < m_table->columnCount(); ++c)
        if (const QTableWidgetItem* head = m_table->horizontalHeaderItem(c))
            m_table->setColumnWidth(c, std::max(m_table->columnWidth(c), metrics.horizontalAdvance(head->text()) + margin));
}

void CHSEADataTableWnd::SelectInModel(int gridRow, int gridCol)
{
    CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
    C3DModelDoc2* doc = frame ? frame->GetDocument() : nullptr;
    if (!doc || !m_pElement || gridRow < 0 || gridCol < 0)
        return;
    const int band = m_pages ? std::max(m_pages->currentIndex(), 0) : 0;
    // Row 0 and column 0 of a table are the grid's headings.
    const int row = gridRow + 1, col = gridCol + 1;
    const auto* power = dynamic_cast<const CHSEAPowerContribution*>(m_pElement);
    const auto* input = dynamic_cast<const CInputContribution*>(m_pElement);
    if (power || input) {
        doc->SetDefaultColors();
        QStringList selected;
        std::vector<std::pair<QString, std::array<double, 3>>> colours;
        const auto mark = [&](const QString& name, int palette) {
            if (palette < 0) {
                selected << name;
                return;
            }
            const uint32_t bgr = CZoTableData::RankPaletteColor(palette);
            colours.emplace_back(name, std::array<double, 3>{(bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0,
                                                             ((bgr >> 16) & 0xFF) / 255.0});
        };
        if (power)
            power->SelectSubsystemInModel(row, col, band, mark);
        else
            input->SelectSubsystemInModel(row, col, band, mark);
        // A value cell maps the shares: the subsystems without one stay grey.
        if (colours.empty())
            doc->SetSubsystemColors(colours);
        else
            doc->SetMapColors(colours);
        doc->SetShownDataLocked(!CViewClipboard::IsCopyAllowed({m_pElement}));
        doc->SetSelection(selected);
        return;
    }
    QStringList names;
    if (const auto* table = dynamic_cast<const CZoTableData*>(m_pElement))
        table->GetSelection(row, col, band, names);
    else if (const auto* vec = dynamic_cast<const CZoVecFunc*>(m_pElement);
             vec && gridCol >= 1 && gridCol - 1 < vec->GetSubsystemCount())
        names << vec->GetSubsystem(gridCol - 1); // column 0 holds the bands
    else if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(m_pElement);
             matrix && gridRow < matrix->GetRowSubsystemCount() && gridCol < matrix->GetColSubsystemCount())
        names << matrix->GetRowSubsystem(gridRow) << matrix->GetColSubsystem(gridCol);
    for (QString& name : names)
        CGfxUtil::RemoveWaveSign(name);
    doc->SetSelection(names);
}

bool CHSEADataTableWnd::CanUndo() const
{
    if (const auto* table = dynamic_cast<const CZoTableData*>(m_pElement))
        return table->CanUndoData();
    return m_pElement && !m_undo.empty();
}

bool CHSEADataTableWnd::Undo()
{
    const auto nothing = [this] {
        m_undoAction->setEnabled(CanUndo());
        QApplication::beep();
        return false;
    };
    if (auto* table = dynamic_cast<CZoTableData*>(m_pElement)) {
        // The table takes its own change back and names the page it was on.
        const int band = table->UndoData();
        if (band < 0)
            return nothing();
        m_undoAction->setEnabled(CanUndo());
        if (m_pages && band < m_pages->count())
            m_pages->setCurrentIndex(band);
        Refresh();
        emit valuesEdited(m_pElement);
        return true;
    }
    auto* func = dynamic_cast<CZoFuncElement*>(m_pElement);
    // A function whose size changed since cannot take its old values back.
    if (!func || m_undo.empty() || m_undo.back().size() != func->GetValues().size()) {
        m_undo.clear();
        return nothing();
    }
    func->GetValues() = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoAction->setEnabled(CanUndo());
    Refresh();
    emit valuesEdited(m_pElement);
    return true;
}
