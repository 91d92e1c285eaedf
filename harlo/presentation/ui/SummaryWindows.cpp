#include "ui/SummaryWindows.h"

#include "ui/CSummaryFrame.h"

#include "presentation/CSummaryDoc.h"

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include <QMdiArea>

void RegisterSummaryWindows(CHarloWinApp& app)
{
    app.SetResultDocumentFactory(CHarloApp::kSummaryAc, [] { return std::make_unique<CSummaryDocAc>(); });
    app.SetResultDocumentFactory(CHarloApp::kSummarySt, [] { return std::make_unique<CSummaryDocSt>(); });
    for (int id : {CHarloApp::kSummaryAc, CHarloApp::kSummarySt}) {
        app.SetFrameFactory(id, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
            auto* summary = dynamic_cast<CSummaryDoc*>(&doc);
            CMainFrame* main = app.GetMainFrame();
            if (!summary || !main)
                return nullptr;
            // The band range on the main frame's bar follows the active window's kind.
            auto* frame = new CSummaryFrame(*summary, [main](int kind) { main->OnProjectChanged(kind); });
            main->GetMdiArea()->addSubWindow(frame);
            // Wider than the work area, the area's placement pushes the left edge (the SYSTEM
            // names) out of sight: keep the whole frame inside.
            // (A work area not shown yet has no size of its own to fit into.)
            const QSize room = main->GetMdiArea()->viewport()->size();
            if (main->GetMdiArea()->isVisible() && !room.isEmpty())
                frame->setGeometry(QRect(QPoint(0, 0), frame->size().boundedTo(room)));
            frame->SetCaption(doc.GetTitle());
            return frame;
        });
    }
}
