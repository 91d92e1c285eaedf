// The "Ratio of Equivalent Stiffness of Panels" window: for the models given last, the "Dp
// Ratio" function of the chosen model as a table (bands by panels) and a graph, with a model
// choice and "Copy Data". Zero ratios (not calculated, or no root found) show as empty cells
// and are left out of the graph.
#pragma once

#include "shell/IHarloView.h"

#include "element/CMElementGuard.h"
#include "element/CZoVecFunc.h"

#include <QWidget>

class CGraphChart;
class CHarloResultDoc;
class QComboBox;
class QTableWidget;

class CFemDpRatioWindow : public QWidget, public IHarloView {
    Q_OBJECT
public:
    /// The document's elements are the models' "Dp Ratio" functions (null for a model without).
    explicit CFemDpRatioWindow(CHarloResultDoc* doc, QWidget* parent = nullptr);
    ~CFemDpRatioWindow() override;

    /// The function shown; null when the current model has none or it was destroyed since.
    const CZoVecFunc* GetCurrent() const { return m_current.Get(); }
    QComboBox* GetModelCombo() const { return m_models; }
    QTableWidget* GetTable() const { return m_table; }
    CGraphChart* GetGraph() const { return m_graph; }
    /// "Copy Data": the copy text to the clipboard; false when the clipboard took nothing.
    bool CopyData();

    void OnUpdate(IHarloView* sender, int hint) override;
    /// Lets go of the document, which is closing (the window itself goes later).
    void Detach();

private:
    void Rebuild();
    void Show(int position);
    /// The function shown was destroyed (a calculation run again, the document closed): the
    /// table and graph empty.
    void CurrentGone();

    CHarloResultDoc* m_doc;
    CMElementPtr<CZoVecFunc> m_current;
    QComboBox* m_models = nullptr;
    QTableWidget* m_table = nullptr;
    CGraphChart* m_graph = nullptr;
};
