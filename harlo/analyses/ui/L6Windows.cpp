/*
 * Fills in the factories and hooks through which the application, the design sheet and the
 * thickness map reach the L6 results. Each template id gets a document factory and a frame
 * factory; the frame factory takes the document back as a CL6ResultDoc, builds the view around it
 * and puts the window into the MDI area. What is set here are callables that run later, and those
 * that capture the application hold it by reference, so it must outlive them.
 */
#include "analyses/ui/L6Windows.h"

#include "analyses/CFlatSampleIlAcDoc.h"
#include "analyses/CL6IlAcGraphDoc.h"
#include "analyses/CL6PartsInfoDoc.h"
#include "analyses/CL6TDistGraphDoc.h"
#include "analyses/ui/CDlgShowL6Results.h"
#include "analyses/ui/CFlatSampleIlAcFrame.h"
#include "analyses/ui/CL6IlAcGraphFrame.h"
#include "analyses/ui/CL6PartsInfoFrame.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "analyses/ui/CL6TDistGraphFrame.h"

#include "presentation/CHarloSheetDoc.h"
#include "presentation/CTdistMapDoc.h"
#include "ui/CHarloDocFrame.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include <QMdiArea>

namespace {

/// An L6 window: its close closes its document, as the other result windows do.
class CL6DocFrame : public CHarloDocFrame {
public:
    using CHarloDocFrame::CHarloDocFrame;
    void CloseFrame() override
    {
        // The flag has to be up before the base class runs its close, the only place where it can
        // still take effect.
        m_bClosingWithDocument = true;
        CHarloDocFrame::CloseFrame();
    }
};

template <typename Doc, typename Frame>
void RegisterL6Template(CHarloWinApp& app, int id, const char* viewClass)
{
    app.SetResultDocumentFactory(id, [] { return std::make_unique<CL6ResultDoc>(std::make_unique<Doc>()); });
    app.SetFrameFactory(id, [&app, viewClass, id](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* result = dynamic_cast<CL6ResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // The main frame is looked up at each opening, since it does not exist yet at
        // registration. Without it, or with a document of another type, no window is made.
        if (!result || !main)
            return nullptr;
        auto* frame = new CL6DocFrame(doc, QString::fromLatin1(viewClass), new Frame(*result));
        main->GetMdiArea()->addSubWindow(frame);
        const QSize client = main->GetMdiArea()->viewport()->size();
        // The casts cut off fractions: a client of 1001 by 705 gives 800 by 493.
        frame->resize(int(0.8 * client.width()), int(0.7 * client.height()));
        // The template string holds fields separated by newlines; the first is the caption.
        frame->SetCaption(CHarloApp::TemplateString(id).section(QLatin1Char('\n'), 0, 0));
        return frame;
    });
}

} // namespace

void RegisterL6Windows(CHarloWinApp& app)
{
    RegisterL6Template<CL6IlAcGraphDoc, CL6IlAcGraphFrame>(app, CHarloApp::kL6IlAlphaGraph, "CL6IlGraphView");
    RegisterL6Template<CL6TDistGraphDoc, CL6TDistGraphFrame>(app, CHarloApp::kL6ThicknessGraph, "CL6TDistGraphView");
    RegisterL6Template<CL6PartsInfoDoc, CL6PartsInfoFrame>(app, CHarloApp::kL6PartsInfo, "CL6PartsInfoView");
    RegisterL6Template<CFlatSampleIlAcDoc, CFlatSampleIlAcFrame>(app, CHarloApp::kFlatSampleIlAlphaGraph,
                                                                 "CL6IlGraphView");

    CMakeL6Results::QuillAccess().open = [&app](const QString& project) -> CQuillWrapper& {
        return app.GetQuillWrapper(project, false);
    };
    CMakeL6Results::QuillAccess().quit = [&app] { app.QuitQuill(); };

    CHarloSheetFrame::L6ResultsBar().show = [](CHarloSheetFrame& sheet) {
        CDlgShowL6Results* bar = ShowL6ResultsDialog(&sheet);
        sheet.DockBar(bar);
        const CHarloSheetDoc& doc = sheet.GetSheetDoc();
        for (int slot = 0; slot < 2; ++slot)
            bar->SetModel(slot, doc.GetModelIndex(slot), doc.GetSystem(slot));
    };
    CHarloSheetFrame::L6ResultsBar().close = [] { CloseL6ResultsDialog(); };

    // The map reads the files the bar's builder names (and exports when missing).
    CTdistMapDoc::TdistFileProvider() = [](int slot, int modelIndex, int partIndex) -> QString {
        CDlgShowL6Results* bar = GetL6ResultsDialog();
        // The builder may stand on another model in this slot, and its files would then be the
        // wrong model's; an empty name is returned instead.
        if (!bar || bar->GetBuilder().GetModelIndex(slot) != modelIndex)
            return {};
        return bar->GetBuilder().GetTdistFile(slot, partIndex);
    };
}
