/*
 * Registers three result templates, each with a plain CHarloResultDoc as document and a frame
 * factory that builds a window on that document, and sets the hook that shows the FEM transfer
 * bar. Each window sits in a CDetachingFrame, which cuts the window's tie to the document before
 * the frame closes. The factories run at each opening and hold the application by reference, so it
 * must outlive them.
 */
#include "analyses/ui/MirelWindows.h"

#include "analyses/FemTransferHooks.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "analyses/ui/CFemDpRatioWindow.h"
#include "analyses/ui/CFlatSampleWindow.h"
#include "analyses/ui/CMirelWindow.h"

#include "ui/CHarloDocFrame.h"
#include "shell/CHarloResultDoc.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include <QMdiArea>

#include <functional>

namespace {

/// A frame whose window is told when the document lets go of it: the document is deleted
/// before the window, which must not reach back into it then. Closing the window closes its
/// document: one left behind without a window was found again by the next opening, which then
/// showed nothing.
class CDetachingFrame : public CHarloDocFrame {
public:
    // An empty detach is allowed; CloseFrame then goes straight to the base class.
    CDetachingFrame(CZoDocument& doc, const QString& viewClass, QWidget* window, std::function<void()> detach)
        : CHarloDocFrame(doc, viewClass, window), m_detach(std::move(detach))
    {
    }
    void CloseFrame() override
    {
        m_bClosingWithDocument = true;
        // The member is emptied before the call, so a second CloseFrame, even one made from inside
        // the callback, does not detach twice. It runs ahead of the base close, while the window
        // is still there.
        if (m_detach)
            std::exchange(m_detach, nullptr)();
        CHarloDocFrame::CloseFrame();
    }

private:
    std::function<void()> m_detach;
};

} // namespace

void RegisterMirelWindows(CHarloWinApp& app)
{
    app.SetResultDocumentFactory(CHarloApp::kPartPerformance, [] { return std::make_unique<CHarloResultDoc>(); });
    app.SetFrameFactory(CHarloApp::kPartPerformance, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* result = dynamic_cast<CHarloResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // Checked before anything is created, so a refusal leaves no window behind.
        if (!result || !main)
            return nullptr;
        auto* window = new CMirelWindow(result);
        // The frame shows the same window that the callback points to, so the bare pointer is good
        // for as long as the frame holds its content.
        auto* frame = new CDetachingFrame(doc, QStringLiteral("CMirelTreeView"), window, [window] { window->Detach(); });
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
        auto* window = new CFemDpRatioWindow(result);
        auto* frame =
            new CDetachingFrame(doc, QStringLiteral("CFemDpRatioTableView"), window, [window] { window->Detach(); });
        main->GetMdiArea()->addSubWindow(frame);
        // No size is set for this window; it keeps what the MDI area gives it.
        frame->SetCaption(doc.GetTitle());
        return frame;
    });
    app.SetResultDocumentFactory(CHarloApp::kFlatSample, [] { return std::make_unique<CHarloResultDoc>(); });
    app.SetFrameFactory(CHarloApp::kFlatSample, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* result = dynamic_cast<CHarloResultDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (!result || !main)
            return nullptr;
        auto* window = new CFlatSampleWindow(result);
        auto* frame =
            new CDetachingFrame(doc, QStringLiteral("CMakeFlatSampleView"), window, [window] { window->Detach(); });
        main->GetMdiArea()->addSubWindow(frame);
        // 65 % of the client's width and 80 % of its height, centred.
        const QSize client = main->GetMdiArea()->viewport()->size();
        frame->resize(int(0.65 * client.width()), int(0.8 * client.height()));
        // Must follow the resize, as it reads the frame's new size: in a client of 1000 by 800 the
        // frame becomes 650 by 640 and stands at 175, 80.
        frame->move((client.width() - frame->width()) / 2, (client.height() - frame->height()) / 2);
        frame->SetCaption(doc.GetTitle());
        return frame;
    });
    FemTransferHooks().openBar = [](const CZoArray<int>& models, const CZoArray<int>& femModels, const QString& system,
                                    QObject* parent) {
        // A parent that is no widget casts to null, and the bar is then shown without one.
        CDlgWizTransferToFem::Show(models, femModels, system, qobject_cast<QWidget*>(parent));
    };
}
