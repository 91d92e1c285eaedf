/*
 * Shows the power flow tree of a result beside a small form for frequency and threshold. Opening,
 * Apply and Rebuild all go through CPowerFlowFrame::SetFlowData: the document takes the data
 * first, and only then are the titles, the form and the tree brought up to date from it. The tree
 * and the form do no work on the data themselves; they emit signals which the frame answers. When
 * the document reports that its result is gone, the frame empties the tree at once and closes its
 * window later.
 */
#include "views/ui/CPowerFlowFrame.h"

#include "framework/ui/CZoModalDialogs.h"

#include "views/RevoViewsStringIds.h"
#include "views/ui/CViewClipboard.h"

#include "model/CHSEAResultData.h"
#include "model/IRevoUserInteraction.h"

#include "gfx/COctaveManager.h"
#include "framework/CZoModalLoop.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kThresholdSteps = 21; // 0 to 100 % in steps of 5

} // namespace

// --- CPowerFlowView ---------------------------------------------------------------------------------

CPowerFlowView::CPowerFlowView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(3);
    setHeaderLabels({tr("Power Flow"), tr("Power [W]"), tr("Rate [%]")});
    headerItem()->setTextAlignment(1, Qt::AlignCenter);
    headerItem()->setTextAlignment(2, Qt::AlignCenter);
    setRootIsDecorated(true);
    auto* copy = new QAction(tr("&Copy"), this);
    connect(copy, &QAction::triggered, this, &CPowerFlowView::copyRequested);
    addAction(copy);
    // Its menu runs through the one helper, as every menu does.
    CZoModalDialogs::UseActionsAsMenu(*this);
}

// Codes outside 1 to 5, including 0 for no rank, give an invalid colour, which Fill takes as a
// sign to keep the normal background.
QColor CPowerFlowView::RankColor(int rankCode)
{
    switch (rankCode) {
    case 1: return QColor(255, 158, 206);
    case 2: return QColor(255, 207, 0);
    case 3: return QColor(148, 199, 0);
    case 4: return QColor(0, 207, 255);
    case 5: return QColor(206, 255, 255);
    default: return QColor();
    }
}

void CPowerFlowView::Fill(const CPowerFlowDoc& doc)
{
    clear();
    const auto& nodes = doc.GetTree().GetNodes();
    if (nodes.empty())
        return;
    // Runs parallel to the nodes, so a node's parent index finds the parent's tree item directly.
    // This needs each parent to stand before its children in the node list; otherwise its entry
    // would still be null.
    std::vector<QTreeWidgetItem*> items(nodes.size(), nullptr);
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CPowerFlowTree::Node& n = nodes[i];
        auto* item = n.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(items[size_t(n.parent)]);
        items[i] = item;
        item->setText(0, n.label);
        item->setText(1, n.powerText);
        item->setText(2, n.rateText);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
        // Packs two facts into one number: bit 16 marks a source and the low bits hold the rank
        // code. A source of rank 2 is stored as 65536 + 2 = 65538, so rank codes must stay below
        // 65536.
        item->setData(0, Qt::UserRole, (n.source ? 1 << 16 : 0) | n.rankCode);
        if (n.source)
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, QColor(255, 0, 0));
        // Set independently of the source's red text, so a ranked source shows both.
        if (const QColor rank = RankColor(n.rankCode); rank.isValid())
            for (int c = 0; c < 3; ++c)
                item->setBackground(c, rank);
        if (n.source || n.rankCode != 0)
            for (int c = 0; c < 3; ++c)
                item->setFont(c, semibold);
    }
    expandAll();
    // The first column takes 60 % of the view but at least 200 pixels: a width of 500 gives 300,
    // while a width of 300 would give 180 and so gets 200.
    header()->resizeSection(0, std::max(200, width() * 60 / 100));
}

void CPowerFlowView::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, whose own copy handling would put just the current cell's text
    // on the clipboard.
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// --- CPowerFlowSettingView ----------------------------------------------------------------------------

CPowerFlowSettingView::CPowerFlowSettingView(QWidget* parent)
    : QWidget(parent), m_band(new QComboBox(this)), m_threshold(new QComboBox(this)),
      m_apply(new QPushButton(tr("Apply"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Frequency"), this));
    layout->addWidget(m_band);
    layout->addWidget(new QLabel(tr("Threshold"), this));
    layout->addWidget(m_threshold);
    layout->addWidget(m_apply);
    layout->addStretch();
    // The list position stands for the value: entry 3 of the threshold list sends 15.0. The band
    // is sent as its index, not as a frequency.
    connect(m_apply, &QPushButton::clicked, this,
            [this] { emit applyRequested(m_band->currentIndex(), m_threshold->currentIndex() * 5.0); });
}

// Refills both lists and selects the settings in use. Only the Apply button is connected to a
// signal, so changing the selection here does not start another calculation.
void CPowerFlowSettingView::SetViewSettings(int band, const COctaveManager& bands, double threshold)
{
    m_band->clear();
    for (int i = 0; i < bands.GetFreqCount(); ++i)
        m_band->addItem(QStringLiteral("%1 Hz").arg(bands.GetFreqAsString(i)));
    m_band->setCurrentIndex(band);
    m_threshold->clear();
    for (int i = 0; i < kThresholdSteps; ++i)
        m_threshold->addItem(QStringLiteral("%1 %").arg(i * 5));
    // Rounds down to a step and keeps it within the list: 12.5 selects entry 2, shown as 10 %, and
    // 250 is held at entry 20, 100 %. After such a threshold, Apply sends the listed value rather
    // than the original one.
    m_threshold->setCurrentIndex(std::clamp(int(threshold / 5.0), 0, kThresholdSteps - 1));
}

// --- CPowerFlowFrame -------------------------------------------------------------------------------------

CPowerFlowFrame::CPowerFlowFrame(QWidget* parent)
    : QWidget(parent), m_view(new CPowerFlowView(this)), m_settings(new CPowerFlowSettingView(this))
{
    setObjectName(QStringLiteral("PowerFlowView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_view);
    split->addWidget(m_settings);
    split->setSizes({800, 120});
    // Only the tree has a stretch factor, so it takes the extra width when the window grows.
    split->setStretchFactor(0, 1);
    layout->addWidget(split);
    connect(m_view, &CPowerFlowView::copyRequested, this, &CPowerFlowFrame::CopyPaths);
    // Apply changes band and threshold only; result and target are those the document already
    // holds.
    connect(m_settings, &CPowerFlowSettingView::applyRequested, this, [this](int band, double threshold) {
        SetFlowData(m_doc.GetResult(), m_doc.GetTarget(), band, threshold);
    });
    // The result may be destroyed while the window is open, by whatever path: close with it.
    // The close waits for the event loop: the result's model may be mid-destruction meanwhile.
    m_doc.SetResultGone([this] {
        // Done at once, so that the tree shows nothing of the lost result while the close is
        // pending.
        m_view->clear();
        CZoModalLoop::Post(this, [this] {
            // Inside an MDI area the surrounding subwindow has to close; closing just the frame
            // would leave an empty subwindow behind.
            QWidget* window = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
            window->close();
        });
    });
}

CPowerFlowFrame::~CPowerFlowFrame() = default;

void CPowerFlowFrame::SetFlowData(CHSEAResultData* result, const QString& target, int band, double threshold)
{
    setCursor(Qt::WaitCursor);
    const bool taken = m_doc.SetFlowData(result, target, band, threshold);
    unsetCursor();
    // When the document does not take the data, the title, form and tree keep what they showed
    // before. The result is dereferenced only past this point.
    if (!taken)
        return;
    setWindowTitle(m_doc.GetTitle());
    // The subwindow has a title of its own, so it is set along with the frame's.
    if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->setWindowTitle(m_doc.GetTitle());
    m_settings->SetViewSettings(band, result->GetOctaveManager(), threshold);
    UpdateViews();
}

// Runs the document's present settings through SetFlowData again, which refreshes the title, form
// and tree together.
void CPowerFlowFrame::Rebuild()
{
    SetFlowData(m_doc.GetResult(), m_doc.GetTarget(), m_doc.GetBand(), m_doc.GetThreshold());
}

void CPowerFlowFrame::UpdateViews()
{
    m_view->Fill(m_doc);
}

void CPowerFlowFrame::CopyPaths()
{
    // The empty tree is tested first, so the copy permission is not asked for when there is
    // nothing to copy. In both cases the clipboard stays as it was and no message is shown from
    // here.
    if (m_doc.GetTree().GetNodes().empty() || !CViewClipboard::MayCopyDataOf({m_doc.GetResult()}))
        return;
    CViewClipboard::CopyText(m_doc.PathText());
    CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgPathsCopied), IRevoUserInteraction::kIconInformation);
}

bool CPowerFlowFrame::CopyImage()
{
    // The same permission as for the text is needed. The picture is taken of the whole frame, form
    // included, and false means that nothing was copied.
    if (!CViewClipboard::MayCopyDataOf({m_doc.GetResult()}))
        return false;
    return CViewClipboard::CopyWindowBitmapWithMessage(this);
}
