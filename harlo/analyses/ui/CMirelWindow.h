// The "TL/IL/Alpha System Performance" window: the result tree of one SYSTEM's TL/IL/absorption
// analysis on the left, the curve of the selected element on the right. It shows the tree its
// document is bound to and rebuilds on the program-wide refresh; it never changes the tree. An
// element of the tree destroyed by any path empties the window or rebuilds it.
#pragma once

#include "shell/IHarloView.h"

#include "core/CMirelData.h"
#include "element/CMElementGuard.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class CGraphChart;
class CHarloResultDoc;
class QModelIndex;
class QStandardItem;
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
    CMirelData* GetData() const { return m_root.Get(); }
    /// The element shown in the graph; the root's first child after a rebuild.
    CMirelData* GetCurrent() const { return m_current.Get(); }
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
    void AddItems(QStandardItem* parent, CMElement* element);
    /// The element of a tree row; null once destroyed.
    CMirelData* ElementOf(const QModelIndex& index) const;
    /// An element of the tree was destroyed: the tree is built again once the event loop runs
    /// (the destruction may still be going on, or on a worker).
    void ElementGone();

    CHarloResultDoc* m_doc = nullptr;
    CMElementPtr<CMirelData> m_root;
    CMElementPtr<CMirelData> m_current;
    /// One guard per tree row, the row's data its position here.
    std::vector<std::unique_ptr<CMElementGuard>> m_items;
    std::atomic<bool> m_rebuildQueued{false};
    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    CGraphChart* m_graph = nullptr;
};
