/*
 * Shows one stiffness ratio function at a time, taken from the elements of a result document.
 * Rebuild fills the model list from the document and calls Show, which a choice in the list calls
 * too; Show points m_current at the function and draws the table and the graph from it. The combo
 * index is also the index into the document's elements, so the two must stay aligned. When the
 * function is destroyed, the notice of m_current leads to CurrentGone, which empties both views.
 */
#include "analyses/ui/CFemDpRatioWindow.h"

#include "analyses/CFemCalc.h"

#include "core/CHarloModelData.h"
#include "element/CZoVecFunc.h"
#include "gfx/CNumberText.h"
#include "graph/CGraphChart.h"
#include "shell/CHarloResultDoc.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Climbs from the element itself to the nearest model above it. A null element, or one under no
// model, gives an empty name.
QString ModelNameOf(const CMElement* e)
{
    for (; e; e = e->GetParent()) {
        if (const auto* model = dynamic_cast<const CHarloModelData*>(e))
            return model->GetName();
    }
    return QString();
}

} // namespace

CFemDpRatioWindow::CFemDpRatioWindow(CHarloResultDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    auto* bar = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("X"), this);
    m_models = new QComboBox(this);
    auto* copy = new QPushButton(QStringLiteral("Copy Data"), this);
    bar->addWidget(close);
    bar->addWidget(m_models, 1);
    bar->addWidget(copy);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The splitter takes its children in the order they are made: table left with 350, graph right
    // with 550.
    m_table = new QTableWidget(splitter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_graph = new CGraphChart(splitter);
    splitter->setSizes({350, 550});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    // Its own frame goes, not the main window the frame lives in.
    connect(close, &QPushButton::clicked, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
                frame->close();
                return;
            }
        QWidget::close();
    });
    connect(copy, &QPushButton::clicked, this, [this] { CopyData(); });
    connect(m_models, &QComboBox::currentIndexChanged, this, [this](int i) { Show(i); });
    // The notice comes while the function is being destroyed, maybe on a worker.
    m_current.SetNotice([this] {
        // Widgets may be touched only on their own thread. From a worker the call is queued, and
        // Qt drops it if the window is gone by then.
        if (QThread::currentThread() == thread())
            CurrentGone();
        else
            QMetaObject::invokeMethod(this, &CFemDpRatioWindow::CurrentGone, Qt::QueuedConnection);
    });
    if (m_doc)
        m_doc->AddView(this);
    Rebuild();
}

CFemDpRatioWindow::~CFemDpRatioWindow()
{
    Detach();
}

// Clearing m_doc makes a second call harmless: the destructor calls this again after the document
// has already been let go.
void CFemDpRatioWindow::Detach()
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = nullptr;
}

void CFemDpRatioWindow::OnUpdate(IHarloView*, int hint)
{
    if (hint == kHintRefresh)
        Rebuild();
}

// Signals are blocked because clearing and filling the combo changes its current index, which
// would call Show on a half-filled list. Show is called once at the end instead, and the choice
// returns to the first model.
void CFemDpRatioWindow::Rebuild()
{
    const QSignalBlocker block(m_models);
    m_models->clear();
    if (m_doc) {
        // Null elements get an entry too, with an empty name; skipping them would shift every
        // later index.
        for (CMElement* e : m_doc->GetRouteData().elements)
            m_models->addItem(ModelNameOf(e));
    }
    m_models->setCurrentIndex(m_models->count() > 0 ? 0 : -1);
    Show(m_models->currentIndex());
}

void CFemDpRatioWindow::CurrentGone()
{
    if (m_current)
        return; // another function is shown meanwhile
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    m_graph->ClearSeries();
}

void CFemDpRatioWindow::Show(int position)
{
    CZoVecFunc* shown = nullptr;
    // The sign is tested before the cast, since -1 as size_t would be a huge number. The
    // dynamic_cast leaves shown null for an empty entry or another kind of element.
    if (m_doc && position >= 0 && size_t(position) < m_doc->GetRouteData().elements.size())
        shown = dynamic_cast<CZoVecFunc*>(m_doc->GetRouteData().elements[size_t(position)].Get());
    m_current.Reset(shown);
    m_table->clear();
    m_graph->ClearSeries();
    m_graph->SetTitles(QStringLiteral("Equivalent Stiffness Ratio"), QString());
    if (!shown) {
        m_table->setRowCount(0);
        m_table->setColumnCount(0);
        return;
    }
    const int bands = shown->GetDataCount();
    const int columns = shown->GetSubsystemCount();
    m_table->setRowCount(bands);
    m_table->setColumnCount(columns);
    QStringList rows, names;
    QList<double> freqs;
    for (int i = 0; i < bands; ++i) {
        // The row label drops the fraction, so 31.5 reads 31; the graph gets the full value.
        rows << QString::number(long(shown->DataIndex(i)));
        freqs << shown->DataIndex(i);
    }
    for (int j = 0; j < columns; ++j)
        names << shown->GetSubsystem(j);
    // clear() has removed the old headers with the items, so the labels are set anew for every
    // function.
    m_table->setVerticalHeaderLabels(rows);
    m_table->setHorizontalHeaderLabels(names);
    for (int i = 0; i < bands; ++i) {
        for (int j = 0; j < columns; ++j) {
            const double v = shown->DataValue(i, j);
            auto* item = new QTableWidgetItem(v != 0.0 ? CNumberText::Significant(v, 3) : QString());
            item->setBackground(QColor(255, 255, 204));
            m_table->setItem(i, j, item);
        }
    }
    // The axis runs over whole decades: bands from 50 to 5000 give 10 to 10000. The logarithm
    // needs both ends above 0.
    if (bands > 0 && freqs.first() > 0.0 && freqs.last() > 0.0) {
        m_graph->SetBandAxis(QStringLiteral("Freq.[Hz]"), freqs, std::pow(10.0, std::floor(std::log10(freqs.first()))),
                             std::pow(10.0, std::ceil(std::log10(freqs.last()))));
    }
    m_graph->SetValueAxis(0, QString());
    for (int j = 0; j < columns; ++j) {
        // A zero ratio is no result: the chart leaves out values at its no-data mark.
        QList<double> values;
        for (int i = 0; i < bands; ++i) {
            const double v = shown->DataValue(i, j);
            // The mark takes the place of the zero, so the values stay as many as the frequencies.
            values << (v != 0.0 ? v : CGraphChart::kNoData);
        }
        m_graph->AddSeries(0, names[j], freqs, values);
    }
}

// Reads the clipboard back and compares, as setText itself reports no failure.
bool CFemDpRatioWindow::CopyData()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    const QString text = CFemCalc::RatioText(m_current.Get());
    clipboard->setText(text);
    return clipboard->text() == text;
}
