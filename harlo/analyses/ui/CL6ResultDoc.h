// The document of an L6 window (templates 117, 118, 120 and 121) as the application's routing opens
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
    /// The request's data go to the L6 document, which prepares itself (the flat-sample graph
    /// lists its cases).
    void OnDataStored() override;
    void Rebuild() override;

private:
    void StoreData();

    std::unique_ptr<CL6GraphDoc> m_graph;
};
