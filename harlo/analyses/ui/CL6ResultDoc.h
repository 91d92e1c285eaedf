// The document of an L6 window (templates 117, 118 and 121) as the application's routing opens
// it: the request's two SYSTEMs (elements 0 and 1), their model indexes (values 0 and 1) and the
// part's row (value 2) go to the window's L6 document, which then recomputes.
#pragma once

#include "shell/CHarloResultDoc.h"

#include <memory>

class CL6GraphDoc;

class CL6ResultDoc : public CHarloResultDoc {
public:
    explicit CL6ResultDoc(std::unique_ptr<CL6GraphDoc> graph);
    ~CL6ResultDoc() override;

    CL6GraphDoc& GetGraph() const { return *m_graph; }
    void Rebuild() override;

private:
    std::unique_ptr<CL6GraphDoc> m_graph;
};
