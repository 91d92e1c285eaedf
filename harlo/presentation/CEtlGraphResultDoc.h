// The document of the ETL graph window (template 113) as the application's routing opens it:
// the request's models, functions, curve names and two titles become the window's curves. The
// values are copied when the request is stored, so the window never reads a function that was
// deleted (or made only for the request) after it opened; the window itself is in
// presentation/ui (CEtlGraphFrame).
#pragma once

#include "shell/CHarloResultDoc.h"

#include "etl/CEtlGraphDoc.h"

class CEtlGraphResultDoc : public CHarloResultDoc {
public:
    const CEtlGraphDoc& GetGraph() const { return m_graph; }

    void ClearData() override;
    /// Copies the request's curves and titles; the request keeps no function pointers.
    void Rebuild() override;
    /// The curves of a named SYSTEM are lost once none of the models has it (Delete SYSTEM).
    bool IsLost() const override;

private:
    CEtlGraphDoc m_graph;
};
