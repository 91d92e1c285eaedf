// The main frame's part in the 3D model window: opening it on the selected model's geometry (one
// at a time), its commands, the mouse-operation panel, and the child-window operations that the
// document's automation reaches it through.
#include "ui/CMainFrame.h"

#include "ui/C3DModelView2.h"
#include "ui/CDlgMouseOpe.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoCommandRules.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "modeldb/C3DModelDoc2.h"

#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
/// What the user is told when the selected model has no drawn geometry.
const char* const kNoGeometry = "The selected model has no geometry to show in 3D.";
const char* const kNoOpenGL = "OpenGL is not available on this display: the 3D model window cannot be shown.";

/// Whether a 3D view can be drawn here. The offscreen platform cannot compose OpenGL widgets
/// into its windows (drawing one crashes inside Qt), so it counts as having none.
bool OpenGLAvailable()
{
    static const bool available = [] {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return false;
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}
} // namespace

QMdiSubWindow* CMainFrame::Find3DSubWindow() const
{
    CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
    return frame ? qobject_cast<QMdiSubWindow*>(frame->parentWidget()) : nullptr;
}

bool CMainFrame::Open3DModelFrame()
{
    CHSEAProject* project = m_app.GetDocument() ? m_app.GetModelProject(-1) : nullptr;
    CASEAModelData* data = project ? project->GetASEAData(false) : nullptr;
    CModelData* model = data ? data->GetModelData(false) : nullptr;
    if (!model || !OpenGLAvailable())
        return false;
    if (QMdiSubWindow* open = Find3DSubWindow()) {
        auto* frame = static_cast<CRevo3DModelFrame*>(open->widget());
        if (frame->IsImporting())
            return true; // the reader fills its document: it stays as it is until the read has returned
        if (frame->GetDocument()->GetModelData() == model) {
            open->showNormal();
            m_mdiArea->setActiveSubWindow(open);
            return true;
        }
        // One 3D model window at a time: the other model's window goes first.
        CZoModalLoop::Dispose(open);
    }
    auto doc = std::make_unique<C3DModelDoc2>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = doc->LoadFromModel(model);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        if (m_app.IsInteractive())
            CRevoDialogMessages::ShowText(this, tr(kNoGeometry), IRevoUserInteraction::kIconInformation);
        return false;
    }
    auto* frame = new CRevo3DModelFrame(std::move(doc));
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(QStringLiteral("%1 - %2").arg(frame->windowTitle(), project->GetName()));
    connect(frame, &CRevo3DModelFrame::modelGone, sub, &QWidget::close);
    frame->LinkProjectWindow(m_wndProjectWindow);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    frame->ReportStoredCAD();
    // The mouse-operation panel comes with the window.
    if (CDlgMouseOpe* panel = OpenMouseOpePanel(frame))
        panel->SetDocument(frame->GetDocument());
    UpdateCommandUi();
    return true;
}

bool CMainFrame::ShowFirstModelIn3D()
{
    if (!m_app.GetDocument() || m_wndProjectWindow->GetTabCount() == 0)
        return false;
    m_wndProjectWindow->SetActiveTab(0);
    if (!Open3DModelFrame())
        return false;
    if (QMdiSubWindow* sub = Find3DSubWindow())
        sub->showMaximized();
    return true;
}

C3DModelDoc2* CMainFrame::GetOpen3DModelDoc() const
{
    CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
    return frame ? frame->GetDocument() : nullptr;
}

void CMainFrame::Open3DModelWindow()
{
    // A model changed its geometry: an open 3D window is made again on the selected model.
    QMdiSubWindow* open = Find3DSubWindow();
    if (open && !static_cast<CRevo3DModelFrame*>(open->widget())->IsImporting()) {
        CZoModalLoop::Dispose(open);
        Open3DModelFrame();
    }
}

void CMainFrame::Run3DCommand(int id)
{
    CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
    C3DModelDoc2* doc = frame ? frame->GetDocument() : nullptr;
    switch (id) {
    case RevoCmd::Open3DModel:
        // A menu command: the user is there to read why nothing opened.
        if (!OpenGLAvailable()) {
            CRevoDialogMessages::ShowText(this, tr(kNoOpenGL), IRevoUserInteraction::kIconWarning);
            break;
        }
        if (!Open3DModelFrame() && m_app.GetModelProject(-1))
            CRevoDialogMessages::ShowText(this, tr(kNoGeometry), IRevoUserInteraction::kIconInformation);
        break;
    case RevoCmd::MouseOperationPanel:
        if (GetMouseOpePanel()) {
            CloseMouseOpePanel();
        } else if (frame) {
            if (CDlgMouseOpe* panel = OpenMouseOpePanel(frame))
                panel->SetDocument(doc);
        }
        break;
    case RevoCmd::ShowSelected:
        if (doc)
            doc->ShowSelected();
        break;
    case RevoCmd::HideSelected:
        if (doc)
            doc->HideSelected();
        break;
    case RevoCmd::ToggleShow:
        if (doc)
            doc->ToggleShow();
        break;
    case RevoCmd::ShowShell:
        if (doc)
            doc->ShowAllShells(!doc->AreShellsShown());
        break;
    case RevoCmd::ShowCav:
        if (doc)
            doc->ShowAllCavities(!doc->AreCavitiesShown());
        break;
    default:
        break;
    }
}

void CMainFrame::Fill3DState(CRevoCommandState& state) const
{
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    if (active && qobject_cast<CRevo3DModelFrame*>(active->widget()))
        state.activeChild = CRevoCommandState::EChild::Model3D;
    state.modelView2Open = CRevo3DModelFrame::GetOpenFrame() != nullptr;
    state.mouseOperationPanelOpen = GetMouseOpePanel() != nullptr;
}

// --- the child windows, for the document's automation --------------------------------------------------
// A client's calls arrive while the program may not be the active application: the current child
// window is the one the MDI area would activate.

bool CMainFrame::HasActiveChild() const
{
    return m_mdiArea->currentSubWindow() != nullptr;
}

IRevo3DFrame* CMainFrame::GetActive3DFrame() const
{
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    return current ? qobject_cast<CRevo3DModelFrame*>(current->widget()) : nullptr;
}

bool CMainFrame::ShowActiveChild(int show)
{
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    if (!current)
        return false;
    if (show)
        current->showNormal();
    else
        current->hide();
    return true;
}

bool CMainFrame::CopyChildImage(bool byFrame, int waitSteps)
{
    const QPointer<QMdiSubWindow> current = m_mdiArea->currentSubWindow();
    if (!current)
        return false;
    Show();
    raise();
    if (byFrame) {
        RunFrameCommand(RevoCmd::CopyImage);
        return true;
    }
    // Let the window draw before its picture is taken; nobody closes it meanwhile, and should it
    // go all the same, there is nothing to copy.
    CZoModalLoop::Wait(std::max(waitSteps, 0) * 10);
    if (!current)
        return false;
    if (auto* frame = qobject_cast<CRevo3DModelFrame*>(current->widget()))
        frame->CopyViewImage();
    return true;
}
