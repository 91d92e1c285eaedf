#include "analyses/ui/MirelWindows.h"

#include "analyses/ui/CFemDpRatioWindow.h"
#include "analyses/ui/CMirelWindow.h"

#include "framework/ui/CZoMDIChildFrame.h"
#include "shell/CHarloResultDoc.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include <QMdiArea>

void RegisterMirelWindows(CHarloWinApp& app)
{
    app.SetResultDocumentFactory(CHarloApp::kPartPerformance, [] { return std::make_unique<CHarloResultDoc>(); });
    app.SetFrameFactory(CHarloApp::kPartPerformance, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* result = dynamic_cast<CHarloResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (!result || !main)
            return nullptr;
        auto* frame = new CZoMDIChildFrame(doc, QStringLiteral("CMirelTreeView"), new CMirelWindow(result));
        main->GetMdiArea()->addSubWindow(frame);
        // Six tenths of the client width and eight tenths of its height.
        const QSize client = main->GetMdiArea()->viewport()->size();
        frame->resize(int(0.6 * client.width()), int(0.8 * client.height()));
        frame->SetCaption(doc.GetTitle());
        return frame;
    });
    app.SetResultDocumentFactory(CHarloApp::kStiffnessRatio, [] { return std::make_unique<CHarloResultDoc>(); });
    app.SetFrameFactory(CHarloApp::kStiffnessRatio, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* result = dynamic_cast<CHarloResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (!result || !main)
            return nullptr;
        auto* frame = new CZoMDIChildFrame(doc, QStringLiteral("CFemDpRatioTableView"), new CFemDpRatioWindow(result));
        main->GetMdiArea()->addSubWindow(frame);
        frame->SetCaption(doc.GetTitle());
        return frame;
    });
}
