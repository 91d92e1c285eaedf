/*
 * Shows a result tree beside the curve of its current row, while guarding against elements
 * destroyed under it. Rebuild makes the rows and one guard per element, then selects the first
 * row; the selection signal leads through ElementOf to ShowCurve, which fills the chart. Rows hold
 * a position in the guard list and no pointer, so a destroyed element reads as null. Destruction
 * notices may come from another thread, so they queue a single rebuild on the window's own thread.
 */
#include "analyses/ui/CMirelWindow.h"

#include "core/CMirelData.h"
#include "element/CZoFunc.h"
#include "gfx/CNumberText.h"
#include "graph/CGraphChart.h"
#include "shell/CHarloResultDoc.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>

#include <cmath>
#include <functional>

namespace {

// The item data under this role is the row's position in m_items.
constexpr int kElementRole = Qt::UserRole + 1;

} // namespace

CMirelWindow::CMirelWindow(CHarloResultDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeView(splitter);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_model = new QStandardItemModel(this);
    m_tree->setModel(m_model);
    m_graph = new CGraphChart(splitter);
    // The tree takes three tenths of the width, the graph the rest.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({300, 600});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Connected before the first Rebuild, whose setCurrentIndex relies on this signal to draw a
    // curve. A row whose element is gone or is not a CMirelData leaves the chart as it is.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (CMirelData* e = ElementOf(index))
                    ShowCurve(e);
            });
    m_root.SetNotice([this] { ElementGone(); });
    // The curve goes at once: it holds no pointer into the element.
    m_current.SetNotice([this] {
        // The chart is a widget and may be touched on its own thread alone. When the notice comes
        // from a worker, clearing is left to the queued rebuild.
        if (QThread::currentThread() == thread())
            m_graph->ClearSeries();
    });
    if (m_doc) {
        m_doc->AddView(this);
        m_root.Reset(dynamic_cast<CMirelData*>(m_doc->GetBoundElement()));
    }
    Rebuild();
}

void CMirelWindow::AddItems(QStandardItem* parent, CMElement* element)
{
    for (CMElement* child : element->GetChildren()) {
        const auto* mirel = dynamic_cast<const CMirelData*>(child);
        auto* item = new QStandardItem(mirel ? mirel->GetDisplayName() : child->GetName());
        item->setEditable(false);
        // The position is taken before the guard is appended, so it is the index that guard
        // receives. Appending the guard before the recursion gives the children the positions
        // after it.
        item->setData(int(m_items.size()), kElementRole);
        m_items.push_back(std::make_unique<CMElementGuard>(child, [this] { ElementGone(); }));
        parent->appendRow(item);
        AddItems(item, child);
    }
}

CMirelData* CMirelWindow::ElementOf(const QModelIndex& index) const
{
    // An invalid index has no data, so ok stays false and the result is null. An element that is
    // not a CMirelData also gives null, although it has a row.
    bool ok = false;
    const int position = index.data(kElementRole).toInt(&ok);
    if (!ok || position < 0 || size_t(position) >= m_items.size())
        return nullptr;
    return dynamic_cast<CMirelData*>(m_items[size_t(position)]->Get());
}

void CMirelWindow::ElementGone()
{
    // Destroying a tree sends a notice for one element after another. The first sets the flag and
    // queues the rebuild; the rest find it set and return, so fifty notices in a row cost one
    // rebuild.
    if (m_rebuildQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before Rebuild, so that a notice arriving while it runs queues another one.
            m_rebuildQueued = false;
            Rebuild();
        },
        Qt::QueuedConnection);
}

CMirelWindow::~CMirelWindow()
{
    Detach();
}

void CMirelWindow::Detach()
{
    if (m_doc)
        m_doc->RemoveView(this);
    // With m_doc null a second call does nothing, as when the destructor runs after the document
    // has already let the window go.
    m_doc = nullptr;
}

void CMirelWindow::SetData(CMirelData* root)
{
    // With a document attached, this root lasts until the next refresh hint, when OnUpdate takes
    // the document's bound element again.
    m_root.Reset(root);
    Rebuild();
}

void CMirelWindow::OnUpdate(IHarloView*, int hint)
{
    if (hint != kHintRefresh)
        return;
    if (m_doc)
        m_root.Reset(dynamic_cast<CMirelData*>(m_doc->GetBoundElement()));
    Rebuild();
}

void CMirelWindow::Rebuild()
{
    // The tree may have been replaced: nothing of the former items is used again.
    m_current.Reset(nullptr);
    // The rows go before the guards their positions refer to.
    m_model->clear();
    m_items.clear();
    m_graph->ClearSeries();
    m_graph->SetTitles(QString(), QString());
    CMirelData* root = m_root.Get();
    if (!root)
        return;
    // The root gets no row of its own; its children become the top level.
    AddItems(m_model->invisibleRootItem(), root);
    m_tree->expandToDepth(1);
    // Making the row current draws its curve through currentChanged, so ShowCurve is not called
    // here.
    if (m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, 0));
}

void CMirelWindow::Select(CMirelData* element)
{
    // Searches depth first, testing a row before the rows below it. When nothing matches, the
    // selection stays as it is.
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            // ElementOf gives null for a destroyed element, so without the first test a null
            // argument would match such a row.
            if (element && ElementOf(i) == element)
                return i;
            const QModelIndex below = find(i);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    };
    const QModelIndex index = find(QModelIndex());
    if (index.isValid())
        m_tree->setCurrentIndex(index);
}

void CMirelWindow::ShowCurve(CMirelData* element)
{
    m_current.Reset(element);
    m_graph->ClearSeries();
    const int n = element->GetBandCount();
    QList<double> freqs, values;
    // The limits start reversed so that the first band sets both.
    double lo = 3.4028234663852886e+38, hi = -3.4028234663852886e+38;
    for (int i = 0; i < n; ++i) {
        freqs << element->GetFreq(i);
        double v = element->GetValue(i);
        // A band without data (or out of any sensible range) is drawn at 0.
        if (v <= -307.0 || v >= 308.0)
            v = 0.0;
        values << v;
        // Taken after the replacement above, so a band drawn at 0 counts towards the range.
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    m_graph->SetTitles(element->GetDisplayName(), QString::asprintf("Mass[kg]:%.2f, Area[m^2]:", element->m_mass)
                                                      + CNumberText::Significant(element->m_area, 3));
    // The axis is widened to whole decades: bands from 125 to 6300 Hz give 100 to 10000. The
    // logarithm needs positive frequencies, and the first and last bands are taken as the lowest
    // and highest.
    if (n > 0 && freqs.first() > 0.0 && freqs.last() > 0.0) {
        m_graph->SetBandAxis(QStringLiteral("Freq.[Hz]"), freqs, std::pow(10.0, std::floor(std::log10(freqs.first()))),
                             std::pow(10.0, std::ceil(std::log10(freqs.last()))));
    }
    // The axis names the quantity: an IL and an absorption of the same trims share a name.
    const QString quantity = CMirelData::QuantityOfType(element->GetID());
    const QString decibels = QStringLiteral("%1 [dB]").arg(quantity);
    // Absorption has a fixed axis from 0 to 1. A decibel curve spanning less than 1 dB gets 1 dB
    // of room on each side, so values from 30.2 to 30.6 are shown on 29.2 to 31.6 and small
    // differences are not blown up. Other curves leave the range to the chart.
    if (element->IsAbsorption())
        m_graph->SetValueAxis(0, quantity, std::make_pair(0.0, 1.0));
    else if (n > 0 && hi - lo < 1.0)
        m_graph->SetValueAxis(0, decibels, std::make_pair(lo - 1.0, hi + 1.0));
    else
        m_graph->SetValueAxis(0, decibels);
    if (n > 0)
        m_graph->AddSeries(0, element->GetDisplayName(), freqs, values);
}
