// The document of the ETL graph window (template 113) as the application's routing opens it:
// the request's models, functions, curve names and two titles become the window's curves. The
// values are copied when the request is stored, so the window never reads a function that was
// deleted (or made only for the request) after it opened; the window itself is in
// presentation/ui (CEtlGraphFrame). A curve whose function lives under a SYSTEM of its model
// keeps where it lives (the SYSTEM's name and the names below it), and each refresh copies the
// values found there again: a calculation or a change of inputs replaces the functions, and the
// graph shows what the project holds now, or closes once none of its curves has values left.
#pragma once

#include "shell/CHarloResultDoc.h"

#include "etl/CEtlGraphDoc.h"

#include <vector>

class CEtlGraphResultDoc : public CHarloResultDoc {
public:
    const CEtlGraphDoc& GetGraph() const { return m_graph; }

    void ClearData() override;
    /// Copies the request's curves and titles; the request keeps no function pointers.
    void Rebuild() override;
    /// The curves of a named SYSTEM are lost once none of the models has it (Delete SYSTEM), and
    /// curves of the project once none of them has values.
    bool IsLost() const override;
    /// Copies the values of the curves that live in the project again, from where they live now.
    bool Renew() override;

private:
    /// Where a curve's function lives: under the SYSTEM of that name in the curve's model, down
    /// the children of these names and types. Empty `system`: the function was the request's own.
    struct Source {
        QString system;
        std::vector<std::pair<QString, int>> path;
    };
    /// The functions the sources name now, null where none.
    QList<const CZoFunc*> FindSources() const;

    CEtlGraphDoc m_graph;
    std::vector<Source> m_sources;
    bool m_gone = false;
};
