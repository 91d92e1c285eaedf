/*
 * Ties an ETL graph document to the window that draws it, so that closing the window closes the
 * document too. On the refresh hint the frame hands the document's graph to its window and redraws
 * it. m_pDoc is set only while the frame is registered as a view, so both close paths unregister
 * first and then clear it. RegisterEtlWindows gives the application the makers of document and
 * frame.
 */
#include "ui/CEtlGraphFrame.h"

#include "presentation/CEtlGraphResultDoc.h"

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "etl/ui/CDlgExchangedModelInfo.h"
#include "etl/ui/CEtlGraphWindow.h"
#include "framework/CZoDocTemplate.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPushButton>

CEtlGraphFrame::CEtlGraphFrame(CEtlGraphResultDoc& doc, QWidget* parent)
    : CZoMDIChildFrame(doc, QStringLiteral("CEtlGraphView"), nullptr, parent)
    , m_pDoc(&doc)
    , m_window(new CEtlGraphWindow(this))
{
    setObjectName(QStringLiteral("EtlGraphFrame"));
    setWidget(m_window);
    resize(900, 480);
    // "X" closes the frame, not only the window inside it.
    disconnect(m_window->GetCloseButton(), nullptr, m_window, nullptr);
    connect(m_window->GetCloseButton(), &QPushButton::clicked, this, &QWidget::close);
    doc.AddView(this);
}

CEtlGraphFrame::~CEtlGraphFrame()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

void CEtlGraphFrame::OnUpdate(IHarloView*, int hint)
{
    if (hint != kHintRefresh || !m_pDoc)
        return;
    m_window->GetDocument() = m_pDoc->GetGraph();
    m_window->Refresh();
}

void CEtlGraphFrame::CloseFrame()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
    m_pDoc = nullptr;
    CZoMDIChildFrame::CloseFrame();
}

void CEtlGraphFrame::closeEvent(QCloseEvent* event)
{
    // Closing the window closes its document (which asks this frame to go).
    if (m_pDoc) {
        if (CZoDocTemplate* t = m_pDoc->GetDocTemplate()) {
            CEtlGraphResultDoc* doc = m_pDoc;
            // Unregistering and clearing m_pDoc come before CloseDocument: when that call leads
            // back to CloseFrame, it finds null and does not remove the view a second time.
            doc->RemoveView(this);
            m_pDoc = nullptr;
            t->CloseDocument(doc);
            event->accept();
            return;
        }
    }
    CZoMDIChildFrame::closeEvent(event);
}

void RegisterEtlWindows(CHarloWinApp& app)
{
    app.SetResultDocumentFactory(CHarloApp::kEtlGraph, [] { return std::make_unique<CEtlGraphResultDoc>(); });
    // The main frame is looked up when a window is made, not at registration, so registering can
    // come first. Without a main frame, or for another type of document, no frame is made.
    app.SetFrameFactory(CHarloApp::kEtlGraph, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* graph = dynamic_cast<CEtlGraphResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (!graph || !main)
            return nullptr;
        auto* frame = new CEtlGraphFrame(*graph);
        main->GetMdiArea()->addSubWindow(frame);
        frame->SetCaption(doc.GetTitle());
        return frame;
    });
    app.SetReplacedModelInfo([&app](int model) { ShowExchangedModelInfoDialog(model, app.GetMainFrame()); });
}
