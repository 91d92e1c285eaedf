/*
 * Carries what the L6 graph windows share: a button bar above a splitter, and the ties to the
 * result document. The constructor registers the frame as a view and leaves a notice with the
 * graph document, and the destructor takes both back unless Detach has cleared the pointer first.
 * Button clicks and the check for lost data both end in OnCommand, which closes the window or
 * copies the document's text. A refresh arrives in OnUpdate, which has the document read its data
 * before the derived window redraws.
 */
#include "analyses/ui/CL6GraphFrame.h"

#include "framework/CZoCommandGuard.h"

#include "analyses/CL6GraphDoc.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

CL6GraphFrame::CL6GraphFrame(CL6ResultDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QWidget(this);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(4, 4, 4, 4);
    AddButton(Close, QStringLiteral("X"))->setFixedWidth(28);
    AddButton(CopyData, QStringLiteral("Copy Data"));
    m_barLayout->addStretch(1);
    m_bStretched = true;
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(true);
    layout->addWidget(m_bar);
    layout->addWidget(m_splitter, 1);
    m_pDoc->AddView(this);
    // The notice comes while the SYSTEM or model is being destroyed: the window closes from the
    // event loop, and until then its document reads null for what went.
    GetGraphDoc().SetGoneNotice([this] {
        // CheckData asks the document again when it runs, because by then the frame may have been
        // detached.
        CZoModalLoop::Post(this, [this] { CheckData(); });
    });
}

CL6GraphFrame::~CL6GraphFrame()
{
    // The notice captures this frame, so it must be cleared before the frame goes; after Detach
    // the document must not be touched.
    if (m_pDoc) {
        GetGraphDoc().SetGoneNotice({});
        m_pDoc->RemoveView(this);
    }
}

void CL6GraphFrame::CheckData()
{
    if (m_pDoc && GetGraphDoc().HasLostData())
        OnCommand(Close);
}

CL6GraphDoc& CL6GraphFrame::GetGraphDoc() const
{
    return m_pDoc->GetGraph();
}

QPushButton* CL6GraphFrame::AddButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, m_bar);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The id in the object name lets a button be found by name as well as through Button().
    button->setObjectName(QStringLiteral("Button%1").arg(id));
    // In front of the closing stretch once it is there.
    m_barLayout->insertWidget(m_bStretched ? m_barLayout->count() - 1 : m_barLayout->count(), button);
    m_buttons[id] = button;
    // The guard wraps the click only; CheckData calls OnCommand without it.
    connect(button, &QPushButton::clicked, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    return button;
}

QPushButton* CL6GraphFrame::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CL6GraphFrame::OnCommand(int id)
{
    switch (id) {
    case Close:
        // The MDI window owns the frame; closing it closes the document.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                sub->close();
                // Returning here keeps the frame from closing itself as well; close() below serves
                // a frame with no MDI window around it.
                return;
            }
        }
        close();
        break;
    case CopyData:
    case CopyDataSilent:
        OnCopyData(id == CopyData);
        break;
    default:
        break;
    }
}

bool CL6GraphFrame::OnCopyData(bool tell)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(kClipboardClosed);
        return false;
    }
    clipboard->setText(GetGraphDoc().WriteText());
    if (tell)
        HarloUser().ShowMessage(kCopied);
    return true;
}

void CL6GraphFrame::OnUpdate(IHarloView*, int hint)
{
    // A refresh can still arrive after Detach, and GetGraphDoc would then dereference null.
    if (hint != kHintRefresh || !m_pDoc)
        return;
    // The results may have been recalculated since: the document reads them again.
    GetGraphDoc().UpdateData();
    UpdateViews();
}
