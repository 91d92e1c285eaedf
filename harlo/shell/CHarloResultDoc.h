// The base of the design program's result documents (summaries, design sheets, ETL graphs, part
// performance, user ETLs, L6 and flat-sample windows, thickness maps, power contributions and
// stiffness ratios). The application's routing operations open a result window or bring an open
// one up to date with the data of the request; each kind of window takes from that data what it
// shows, and rebuilds from it when told. The elements and models of the data are held by guards:
// a model is found at its position of the moment (Set As Default moves models), and a window
// whose values come from elements closes once one of them is gone.
#pragma once

#include "shell/CHarloViewDoc.h"

#include "element/CMElementGuard.h"
#include "element/CZoArray.h"

#include <QString>
#include <QStringList>

#include <vector>

class CHarloModelData;
class CHarloProject;
class CMElement;

/// What a routing operation hands to a result document. Each operation fills the fields its
/// window kind uses (see CHarloApp's routing operations).
struct CHarloRouteData {
    QString systemName;                 ///< a SYSTEM's name (design sheets)
    int kind = 2;                       ///< 1 structural, 2 acoustic
    int modelIndex = -1;                ///< a model (user ETLs)
    CZoArray<int> models;               ///< model indexes (sheets, graphs, power contributions)
    std::vector<CMElementHandle> elements; ///< functions, cases or the elements shown, in order
    QStringList names;                  ///< curve names
    QString title;
    QString subtitle;
    QString funcName;                   ///< the function name of the stiffness ratios
    std::vector<double> values;         ///< the window's numbers (values, selection, extra)
};

class CHarloResultDoc : public CHarloViewDoc {
public:
    CHarloResultDoc() = default;
    ~CHarloResultDoc() override;

    const CHarloRouteData& GetRouteData() const { return m_data; }
    CHarloRouteData& RouteData() { return m_data; }
    /// The element the window is bound to (the first element), null when none.
    CMElement* GetBoundElement() const { return m_data.elements.empty() ? nullptr : m_data.elements.front().Get(); }

    /// Empties the curves before new ones are set (ETL graph).
    virtual void ClearData() { m_data = CHarloRouteData(); }
    /// The data were stored; the window's preparation before it rebuilds (case names of the
    /// flat-sample graph).
    virtual void OnDataStored() {}
    /// Rebuilds what the window shows from the data (curves, imported thickness data).
    virtual void Rebuild() {}
    /// After a rebuild: nothing came that a new window could show (each missing source has
    /// said why), so none is opened.
    virtual bool HasNothingToShow() const { return false; }

    /// Whether the window's values come from its elements, so that it closes once one is gone.
    virtual bool ClosesWhenElementGone() const { return false; }
    /// Whether an element of the data is gone since it was stored.
    bool HasLostElement() const;
    /// Whether what the window shows is gone, so that it closes (by default: an element, for a
    /// window that closes then).
    virtual bool IsLost() const { return ClosesWhenElementGone() && HasLostElement(); }
    /// At each refresh, after the models were followed: brings what the window shows to what the
    /// project holds now. False when nothing of it is left, so that the window closes (IsLost
    /// then says so).
    virtual bool Renew() { return true; }
    /// Brings the model indexes to the models' positions in `project` now (-1 for a model gone);
    /// indexes stored since the last call are taken as positions of now.
    void FollowModels(const CHarloProject* project);

private:
    CHarloRouteData m_data;
    CZoArray<int> m_followed;                             ///< the indexes as the last call left them
    std::vector<std::unique_ptr<CMElementPtr<CHarloModelData>>> m_models; ///< their models
};
