/*
 * Opens the contribution viewers' windows and keeps one window per kind and result, whether a menu
 * command or a script asked for it. Both ways close the window registered under the same command
 * block and result before they register the new one. A script's window is also listed by its
 * viewer, and that second entry decides who cleans up: if it is still there when the window is
 * destroyed, the viewer is closed as well. The registry gets the script functions from
 * InstallScriptWindows, and the first accepted Open adds the listener that closes a result's
 * windows.
 */
#include "views/ui/CContributionViewers.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgCavIcView.h"
#include "views/ui/CDlgCavPcPartView.h"
#include "views/ui/CDlgCavPcView.h"

#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "automation/CRevoViewerRegistry.h"
#include "views/CBandContView.h"
#include "views/CCavIcView.h"
#include "views/CCavPcPartView.h"
#include "views/CCavPcView.h"
#include "framework/ui/CWindowTitleFit.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "shell/CRevoDoc.h"
#include "trim/CZoTrimDatabase.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

using Key = std::pair<int, const CHSEAResultData*>;

// The pointers turn null when their window is destroyed, but the entry stays, so a found key does
// not mean an open window.
std::map<Key, QPointer<QWidget>>& Windows()
{
    static std::map<Key, QPointer<QWidget>> windows;
    return windows;
}

int BlockOf(int command)
{
    // Integer division drops the last two digits: 9612 / 100 * 100 = 9600.
    return command / 100 * 100;
}

bool HasSheetMetalPart(const CHSEAResultData* result)
{
    // The result must not be null. A missing project, analytical model or trim database counts as
    // having no sheet-metal part.
    const auto* project = DynamicDowncast<CHSEAProject>(result->GetParent());
    const CASEAModelData* analytical = project ? project->GetASEAData(false) : nullptr;
    const CZoTrimDatabase* trims = analytical ? analytical->GetTrimDatabase() : nullptr;
    return trims && trims->GetSheetMetalCount() > 0;
}

/// The windows of the viewers scripts opened, by viewer.
std::map<const CAutoObject*, QPointer<QWidget>>& ScriptWindows()
{
    static std::map<const CAutoObject*, QPointer<QWidget>> windows;
    return windows;
}

void CloseWindow(const Key& key);

/// A script's viewer in a window of its kind, with the command block of that kind; null for
/// an object that is no viewer.
std::pair<int, QWidget*> MakeScriptWindow(CAutoObject* viewer)
{
    // The window is built on the view the viewer already has. The block numbers must be the ones
    // Open uses, otherwise a user's and a script's window of one kind would not replace each
    // other.
    if (auto* v = dynamic_cast<CRevoCavPcViewAuto*>(viewer))
        return {9600, new CDlgCavPcView(v->View())};
    if (auto* v = dynamic_cast<CRevoCavIcViewAuto*>(viewer))
        return {9700, new CDlgCavIcView(v->View())};
    if (auto* v = dynamic_cast<CRevoCavPcPartViewAuto*>(viewer))
        return {10000, new CDlgCavPcPartView(v->View())};
    if (auto* v = dynamic_cast<CRevoPcViewAuto*>(viewer))
        return {9500, new CDlgPcView(v->PcView())};
    if (auto* v = dynamic_cast<CRevoIcViewAuto*>(viewer))
        return {9900, new CDlgIcView(static_cast<CIcView&>(v->View()))};
    return {0, nullptr};
}

/// The user closed a script's viewer window: the viewer goes with it, unless another one has
/// taken its place meanwhile.
void CloseScriptViewer(const CAutoObject* viewer, const CHSEAResultData* result)
{
    // `viewer` serves only as an address to compare. If the result now has a different viewer of
    // that kind, no branch matches it and it stays open.
    if (CRevoCavPcViewAuto::Find(result) == viewer)
        CRevoCavPcViewAuto::Close(result);
    else if (CRevoCavIcViewAuto::Find(result) == viewer)
        CRevoCavIcViewAuto::Close(result);
    else if (CRevoCavPcPartViewAuto::Find(result) == viewer)
        CRevoCavPcPartViewAuto::Close(result);
    else if (CRevoPcViewAuto::Find(result) == viewer)
        CRevoPcViewAuto::Close(result);
    else if (CRevoIcViewAuto::Find(result) == viewer)
        CRevoIcViewAuto::Close(result);
}

void ShowScriptViewer(CAutoObject* viewer, const CHSEAResultData* result)
{
    const auto [block, window] = MakeScriptWindow(viewer);
    if (!window)
        return;
    // The one window of its kind for the result: the user's goes.
    CloseWindow({block, result});
    window->setWindowFlag(Qt::Window, true);
    Windows()[{block, result}] = window;
    ScriptWindows()[viewer] = window;
    // The window is already being destroyed when this runs, so the handler works with the captured
    // viewer and result only.
    QObject::connect(window, &QObject::destroyed, [viewer, result] {
        // Gone with its viewer, nothing more to do; closed by the user, the viewer goes too.
        if (ScriptWindows().erase(viewer) == 1)
            CloseScriptViewer(viewer, result);
    });
    window->show();
}

void CloseScriptWindow(const CAutoObject* viewer)
{
    auto it = ScriptWindows().find(viewer);
    if (it == ScriptWindows().end())
        return;
    QPointer<QWidget> window = it->second;
    // Must come before Dispose: the destroyed handler then finds no entry and does not try to
    // close the viewer, which is already closing.
    ScriptWindows().erase(it);
    // Before the viewer's view goes: the window draws it (hidden, it draws nothing).
    CZoModalLoop::Dispose(window.data());
}

void RefreshScriptWindow(const CAutoObject* viewer)
{
    auto it = ScriptWindows().find(viewer);
    if (it == ScriptWindows().end() || !it->second)
        return;
    // The window is also the context of the queued call, so Qt drops the call if the window is
    // destroyed first.
    QWidget* window = it->second;
    // Drawn once the script's call has returned.
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (auto* cavity = qobject_cast<CDlgCavViewBase*>(window))
                cavity->UpdateView();
            else if (auto* band = qobject_cast<CDlgBandViewBase*>(window))
                band->Refresh();
        },
        Qt::QueuedConnection);
}

void CloseWindow(const Key& key)
{
    auto it = Windows().find(key);
    if (it == Windows().end())
        return;
    // The copy keeps hold of the window after its entry is erased. The script list is left alone,
    // so a script's window replaced by a user's still takes its viewer with it through the
    // destroyed handler.
    QPointer<QWidget> window = it->second;
    Windows().erase(it);
    CZoModalLoop::Dispose(window.data());
}

} // namespace

bool CContributionViewers::IsContributionCommand(int command)
{
    // 98xx lies between these blocks but is no contribution command.
    switch (BlockOf(command)) {
    case 9500: case 9600: case 9700: case 9900: case 10000: return true;
    default: return false;
    }
}

void CContributionViewers::PrepareWindow(QDialog& window, const CHSEAResultData& result)
{
    // Closing deletes the window, which clears the pointers kept here and sends the destroyed
    // signal that script windows depend on.
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setModal(false);
    const CMElement* project = result.GetParent();
    window.setWindowTitle((project ? project->GetName() : QString()) + QStringLiteral(" - ") + result.GetName());
    CWindowTitleFit::Keep(window);
}

std::function<void(CMElement*)> CContributionViewers::Announce(CHSEAResultData* result)
{
    // The open document is the project context the viewers run in.
    return CRevoViewerRegistry::MakeAnnounce(result, dynamic_cast<CRevoDoc*>(&RevoContext()));
}

QWidget* CContributionViewers::Find(int command, const CHSEAResultData* result)
{
    auto it = Windows().find({BlockOf(command), result});
    // Null both for an unknown key and for a window closed since. Script windows are found as
    // well, as they share the map.
    return it != Windows().end() ? it->second.data() : nullptr;
}

void CContributionViewers::CloseAll(const CHSEAResultData* result)
{
    // Must name the same blocks as IsContributionCommand; windows of a block left out would stay
    // open after their result has gone.
    for (int block : {9500, 9600, 9700, 9900, 10000})
        CloseWindow({block, result});
}

QWidget* CContributionViewers::Open(int command, CHSEAResultData* result, const QString& name, QWidget* parent)
{
    if (!result || !IsContributionCommand(command))
        return nullptr;
    // The static's initialiser runs once, so the listener is added a single time however many
    // windows are opened.
    static const bool listening = [] {
        CRevoViewerRegistry::AddCloseListener([](const CHSEAResultData* gone) { CloseAll(gone); });
        return true;
    }();
    (void)listening;
    CRevoViewerRegistry::InstallCloseHandler();
    const int block = BlockOf(command);
    // Checked before the old window is closed, so a refusal leaves what is open untouched.
    if (block == 10000 && !HasSheetMetalPart(result)) {
        CZoModalDialogs::Warning(parent, QObject::tr("Part Contribution"),
                             QObject::tr("The model project's trim database has no sheet-metal part."));
        return nullptr;
    }
    // Asking again for a kind already open replaces its window instead of raising it.
    CloseWindow({block, result});
    QWidget* window = nullptr;
    switch (block) {
    case 9500: window = new CDlgPcView(result, name, parent); break;
    case 9600: window = new CDlgCavPcView(result, name, parent); break;
    case 9700: window = new CDlgCavIcView(result, name, parent); break;
    case 9900: window = new CDlgIcView(result, name, parent); break;
    // Only 10000 can arrive here, since IsContributionCommand has turned away the other blocks.
    default: window = new CDlgCavPcPartView(result, name, parent); break;
    }
    window->setWindowFlag(Qt::Window, true);
    Windows()[{block, result}] = window;
    window->show();
    return window;
}

void CContributionViewers::InstallScriptWindows()
{
    CRevoViewerRegistry::SetViewerWindows({&ShowScriptViewer, &CloseScriptWindow, &RefreshScriptWindow});
}

void CContributionViewers::UninstallScriptWindows()
{
    // An empty set takes the place of the three functions. Windows already open are not closed by
    // this.
    CRevoViewerRegistry::SetViewerWindows({});
}
