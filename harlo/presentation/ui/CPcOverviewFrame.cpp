/*
 * Lays out the window of a power-contribution document: a button bar above a splitter with one
 * pane per curve of the document. Button clicks go through OnCommand, which closes the window or
 * copies the document's text. The panes are child widgets owned by the splitter, and m_views only
 * points to them.
 */
#include "ui/CPcOverviewFrame.h"

#include "framework/CZoCommandGuard.h"

#include "ui/CPcOverviewView.h"

#include "presentation/CPcOverviewDoc.h"

#include "core/IHarloUserInteraction.h"
#include "framework/CZoDocTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

CPcOverviewFrame::CPcOverviewFrame(CPcOverviewDoc& doc, QWidget* parent)
    : CHarloDocFrame(doc, QStringLiteral("CPcOverviewView"), nullptr, parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("PcOverviewFrame"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("Bar24161"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    for (const auto& [id, text] : {std::pair{int(Close), "X"}, std::pair{int(CopyData), "Copy Data"}}) {
        auto* b = new QPushButton(QLatin1String(text), bar);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        if (id == Close)
            b->setFixedWidth(28);
        row->addWidget(b);
        // A plain copy is needed because a lambda could not capture a structured binding before
        // C++20.
        const int command = id;
        connect(b, &QPushButton::clicked, this, [this, command] { CZoCommandGuard::Run([&] { OnCommand(command); }); });
    }
    row->addStretch(1);
    auto* splitter = new QSplitter(Qt::Horizontal, body);
    for (int c = 0; c < doc.GetCurveCount(); ++c) {
        m_views.push_back(new CPcOverviewView(doc, c, splitter));
        splitter->addWidget(m_views.back());
    }
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    setWidget(body);
    resize(480 * std::max(1, doc.GetCurveCount()), 480);
}

CPcOverviewFrame::~CPcOverviewFrame() = default;

void CPcOverviewFrame::CloseFrame()
{
    m_bClosingWithDocument = true;
    // The panes leave the document's view list before the base class closes the frame. Detach acts
    // only once, so the later call from each pane's destructor does nothing.
    for (CPcOverviewView* v : m_views)
        v->Detach();
    CHarloDocFrame::CloseFrame();
}

QImage CPcOverviewFrame::GrabPanes() const
{
    // Uses a fixed pane size instead of the window's, so the image does not depend on the
    // splitter: three panes give 1440 by 420 pixels, with pane 2 starting at x = 960. Without
    // panes a blank image one pane wide remains.
    constexpr int kWidth = 480, kHeight = 420;
    QImage image(kWidth * std::max(1, int(m_views.size())), kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i]->Draw(painter, QRect(int(i) * kWidth, 0, kWidth, kHeight));
    return image;
}

void CPcOverviewFrame::OnCommand(int id)
{
    if (id == Close) {
        close();
        return;
    }
    if (id != CopyData)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(kClipboardClosed);
        return;
    }
    clipboard->setText(m_doc.WriteText());
    HarloUser().ShowMessage(kCopied);
}
