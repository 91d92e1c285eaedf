// The open contribution viewers of one kind, by result: at most one per result. Opening closes
// the result's open one; CloseWindow posts the close, so the viewer answers until the call has
// returned; deleting a result closes every viewer of every kind that shows it. In a program with
// windows each viewer a script opens is shown in a window (ViewerWindows), which goes with it.
#pragma once

#include "framework/CZoModalLoop.h"

#include <initializer_list>

#include <QCoreApplication>
#include <QString>
#include <QMetaObject>

#include <functional>
#include <map>

class CAutoObject;
class CHSEAResultData;
class CMElement;
class CRevoDoc;
class CRevoDocAuto;
class CZoFuncElement;

class CRevoViewerRegistry {
public:
    /// Installs the result-deletion handler that closes the viewers of all kinds.
    static void InstallCloseHandler();
    /// Closes every viewer of every kind that shows the result, and tells the listeners.
    static void CloseAll(const CHSEAResultData* result);
    /// Another holder of viewers (the windows) hears of each result whose viewers close.
    static void AddCloseListener(std::function<void(const CHSEAResultData*)> listener);
    static unsigned NextSerial();
    /// What tells the project window of the tables a viewer adds to `result`: the one way for
    /// the windows a user opens and the viewers a script opens (nothing without a document).
    static std::function<void(CMElement*)> MakeAnnounce(CHSEAResultData* result, CRevoDoc* doc);
    static std::function<void(CMElement*)> MakeAnnounce(CHSEAResultData* result, CRevoDocAuto* owner);
    /// The weighting a new viewer starts with: the project's weighting-filter option.
    static int DefaultWeighting();
    /// A client's own copy of a function the viewer shows (null for none).
    static CAutoObject* CopyShown(const CZoFuncElement* shown, const CMElement* source);

    /// Puts a viewer's text on the clipboard; false when the clipboard would not take it. The
    /// windows of an interactive start install it.
    using ClipboardWriter = std::function<bool(const QString& text)>;
    static void SetClipboardWriter(ClipboardWriter writer);
    /// A viewer's CopyCurrentData: the text through the installed writer. Without one (the
    /// automation server has no window system, so no clipboard) it raises "not available"
    /// rather than a false the client would take for a clipboard that could not be opened.
    /// `sources` are the results the text shows: a locked model's raise its protected error.
    static bool CopyCurrentData(const QString& text, std::initializer_list<const CMElement*> sources);

    /// What the windows of an interactive start do with the viewers a script opens: show each in
    /// a window (closing the user's window of that kind and result, so one viewer of a kind per
    /// result is open), delete that window when the viewer goes (before its view does), and redraw
    /// it when a script switched what the viewer shows. A user's close of the window closes the
    /// viewer. Without them (the automation server) a viewer has no window.
    struct ViewerWindows {
        std::function<void(CAutoObject* viewer, const CHSEAResultData* result)> show;
        std::function<void(const CAutoObject* viewer)> close;
        std::function<void(const CAutoObject* viewer)> refresh;
    };
    static void SetViewerWindows(ViewerWindows windows);
    static void ViewerOpened(CAutoObject* viewer, const CHSEAResultData* result);
    static void ViewerClosing(const CAutoObject* viewer);
    /// A script switched the viewer's view, weighting, mode or band.
    static void ViewerChanged(const CAutoObject* viewer);
};

/// The viewers of class V (each with GetResultKey() and GetSerial()).
template <class V>
class CRevoViewerMap {
public:
    static std::map<const CHSEAResultData*, V*>& Map()
    {
        static std::map<const CHSEAResultData*, V*> viewers;
        return viewers;
    }
    static V* Find(const CHSEAResultData* result)
    {
        auto it = Map().find(result);
        return it != Map().end() ? it->second : nullptr;
    }
    static void Close(const CHSEAResultData* result)
    {
        auto it = Map().find(result);
        if (it == Map().end())
            return;
        V* viewer = it->second;
        Map().erase(it);
        delete viewer;
    }
    static void Register(const CHSEAResultData* result, V* viewer)
    {
        CRevoViewerRegistry::InstallCloseHandler();
        Close(result);
        Map()[result] = viewer;
        CRevoViewerRegistry::ViewerOpened(viewer, result);
    }
    /// Called by a viewer's destructor, while its view still exists.
    static void Forget(const CHSEAResultData* result, const V* viewer)
    {
        auto it = Map().find(result);
        if (it != Map().end() && it->second == viewer)
            Map().erase(it);
        CRevoViewerRegistry::ViewerClosing(viewer);
    }
    /// Posts the close of this viewer (found again by its serial: a newer one stays).
    static void PostClose(const CHSEAResultData* result, unsigned serial)
    {
        auto close = [result, serial] {
            V* open = Find(result);
            if (open && open->GetSerial() == serial)
                Close(result);
        };
        if (QCoreApplication::instance())
            CZoModalLoop::Post(nullptr, close);
        else
            close();
    }
};
