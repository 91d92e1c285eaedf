// The "L6 IL/Alpha Graph" window: the part's insertion loss (left) and absorption coefficient
// (right) over frequency for both models, each with the difference of the second model from the
// first in a small pane below.
#pragma once

#include "analyses/ui/CL6GraphFrame.h"

class CGraphChart;
class CL6IlAcGraphDoc;

class CL6IlAcGraphFrame : public CL6GraphFrame {
    Q_OBJECT
public:
    explicit CL6IlAcGraphFrame(CL6ResultDoc& doc, QWidget* parent = nullptr);

    CGraphChart* GetIlView() const { return m_il; }
    CGraphChart* GetAlphaView() const { return m_alpha; }
    void UpdateViews() override;

    /// Draws one of the two graphs of the document (the flat-sample graph draws the same way).
    static void DrawGraph(CGraphChart& chart, const CL6IlAcGraphDoc& doc, bool absorption);

private:
    CGraphChart* m_il;
    CGraphChart* m_alpha;
};
