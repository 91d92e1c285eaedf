/*
 * Turns the contents of m_doc into a table and a graph and copies the document's text to the
 * clipboard. The constructor only builds empty widgets, so a caller first sets curves and titles
 * through GetDocument and then calls Refresh. Refresh rebuilds the table, the graph and the window
 * title from the document, and nothing flows back from the widgets to it.
 */
#include "etl/ui/CEtlGraphWindow.h"

#include "graph/CGraphChart.h"

#include "core/IHarloUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same green as the #ccffcc in the header's style sheet below (0xcc is 204); change both
// together.
const QColor kHeaderColor(204, 255, 204);
const QColor kValueColor(255, 255, 204);

} // namespace

CEtlGraphWindow::CEtlGraphWindow(QWidget* parent)
    : QWidget(parent)
{
    // Closing deletes the object, so whoever keeps a pointer to it needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    m_close = new QPushButton(QStringLiteral("X"), this);
    m_close->setFixedSize(24, 24);
    m_copy = new QPushButton(QStringLiteral("Copy Data"), this);
    bar->addWidget(m_close);
    bar->addWidget(m_copy);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_table = new QTableWidget(m_splitter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #ccffcc; }"));
    m_chart = new CGraphChart(m_splitter);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_chart);
    layout->addWidget(m_splitter, 1);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyData(); });
    resize(1000, 600);
}

void CEtlGraphWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize gives the table its width again.
    const int total = m_splitter->width();
    // At the initial width of 1000 the margins leave 996, so the table asks for 350 and the graph
    // for 646. Below 350 the graph gets 0 instead of a negative size.
    m_splitter->setSizes({kTableWidth, std::max(0, total - kTableWidth)});
}

void CEtlGraphWindow::Refresh()
{
    FillTable();
    FillGraph();
    setWindowTitle(m_doc.GetTitle1());
}

void CEtlGraphWindow::FillTable()
{
    const QStringList header = m_doc.GetTableHeader();
    const int bands = int(m_doc.GetBandCentres().size());
    m_table->clear();
    m_table->setRowCount(bands);
    m_table->setColumnCount(int(header.size()));
    // The labels come after the column count, because the table takes labels only for columns it
    // already has.
    m_table->setHorizontalHeaderLabels(header);
    // A model's name is wider than a number: its column takes what its head needs.
    for (int c = 0; c < header.size(); ++c)
        m_table->setColumnWidth(c, std::max(70, m_table->horizontalHeader()->sectionSizeHint(c)));
    m_table->horizontalHeader()->setMinimumHeight(30);
    for (int r = 0; r < bands; ++r) {
        m_table->setRowHeight(r, 18);
        for (int c = 0; c < header.size(); ++c) {
            auto* item = new QTableWidgetItem(m_doc.GetCellText(r, c));
            item->setBackground(c == 0 ? kHeaderColor : kValueColor);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
}

void CEtlGraphWindow::FillGraph()
{
    // A reused window still holds the curves of its last filling, and AddSeries would put the new
    // ones beside them.
    m_chart->ClearSeries();
    m_chart->SetPanes(m_doc.HasDifference() ? QList<int>{8, 2} : QList<int>{1});
    m_chart->SetTitles(m_doc.GetTitle1(), m_doc.GetTitle2());
    const auto [low, high] = m_doc.GetFreqRange();
    m_chart->SetBandAxis(CEtlGraphDoc::kFreqHeader, m_doc.GetBandCentres(), low, high);
    // A coherence gets the fixed axis 0 to 1; other functions pass no range.
    if (m_doc.IsCoherence())
        m_chart->SetValueAxis(0, QString(), std::make_pair(0.0, 1.0));
    else
        m_chart->SetValueAxis(0, QString());
    for (int j = 0; j < m_doc.GetCurveCount(); ++j)
        m_chart->AddSeries(0, m_doc.GetCurveNames()[j], m_doc.GetBandCentres(), m_doc.GetCurveData()[j],
                           CGraphChart::PaletteColor(j));
    // Pane 1 exists only if SetPanes above got two entries, so both places must test the same
    // condition. Two curves take the palette entries 0 and 1, which leaves 2 for the difference.
    if (m_doc.HasDifference()) {
        m_chart->SetValueAxis(1, CEtlGraphDoc::kDiffHeader);
        m_chart->AddSeries(1, CEtlGraphDoc::kDiffHeader, m_doc.GetBandCentres(), m_doc.GetDifference(),
                           CGraphChart::PaletteColor(2));
    }
}

bool CEtlGraphWindow::CopyData()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(kCopyFailed);
        return false;
    }
    // The text comes from the document and not from the cells, so the selection in the table plays
    // no part.
    clipboard->setText(m_doc.WriteTableText());
    HarloUser().ShowMessage(kCopied);
    return true;
}
