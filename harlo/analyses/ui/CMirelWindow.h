// The "TL/IL/Alpha System Performance" window: the result tree of one SYSTEM's TL/IL/absorption
// analysis on the left, the curve of the selected element on the right. It shows the tree its
// document is bound to and rebuilds on the program-wide refresh; it never changes the tree.
#pragma once

#include "shell/IHarloView.h"

#include <QWidget>

class CGraphChart;
class CHarloResultDoc;
class CMirelData;
class QStandardItemModel;
class QTreeView;

class CMirelWindow : public QWidget, public IHarloView {
    Q_OBJECT
public:
    /// Shows the element the document is bound to (a result root); `doc` may be null (SetData).
    explicit CMirelWindow(CHarloResultDoc* doc, QWidget* parent = nullptr);
    ~CMirelWindow() override;

    /// Binds the window to a result root and rebuilds it (the document's binding stays).
    void SetData(CMirelData* root);
    CMirelData* GetData() const { return m_root; }
    /// The element shown in the graph; the root's first child after a rebuild.
    CMirelData* GetCurrent() const { return m_current; }
    /// Selects an element of the tree and shows its curve.
    void Select(CMirelData* element);

    QTreeView* GetTree() const { return m_tree; }
    CGraphChart* GetGraph() const { return m_graph; }

    void OnUpdate(IHarloView* sender, int hint) override;
    /// Lets go of the document, which is closing (the window itself goes later).
    void Detach();

private:
    void Rebuild();
    void ShowCurve(CMirelData* element);

    CHarloResultDoc* m_doc = nullptr;
    CMirelData* m_root = nullptr;
    CMirelData* m_current = nullptr;
    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    CGraphChart* m_graph = nullptr;
};
