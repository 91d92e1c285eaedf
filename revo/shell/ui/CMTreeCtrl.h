// The element tree of one model project in the project window: one item per element, nested as
// the elements are, each item pointing at its element. The tree never owns an element; the
// document lets the tree go of an element before it deletes it (DeleteElement), and an element
// destroyed without that notice (cleared by a calculation or an automation client) takes its
// item along by itself.
#pragma once

#include <QHash>
#include <QTreeWidget>

#include <memory>
#include <unordered_map>

class CMElement;
class CMElementGuard;
class CMElementList;

class CMTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMTreeCtrl(QWidget* parent = nullptr);
    ~CMTreeCtrl() override;

    /// Adds the element (with its children) under the item of its parent, or as a top item when
    /// the parent is not shown; an element already shown is not added twice.
    void AddElement(CMElement* element);
    /// Removes the element's item and those of its descendants; false when it is not shown.
    bool DeleteElement(CMElement* element);
    /// Removes every item showing `root` or one of its descendants (also those shown apart from
    /// it); `root` and its descendants must still be alive.
    void DeleteSubtree(CMElement* root);
    /// The item showing `element`, null when none.
    QTreeWidgetItem* FindItem(const CMElement* element) const;
    /// The element an item shows.
    static CMElement* ElementOf(const QTreeWidgetItem* item);

    /// Clears the list and fills it with the selected elements in tree order.
    void GetSelection(CMElementList& list) const;
    /// The current selected element, null when none.
    CMElement* GetSelectedElement() const;
    /// Selects only the element's item; false when it is not shown.
    bool SelectElement(const CMElement* element);

    /// Relabels the item of `element` from its name.
    void UpdateElement(const CMElement* element);

private:
    static constexpr int kItemsBetweenPumps = 2000;
    QTreeWidgetItem* MakeItem(CMElement* element);
    void ForgetItem(QTreeWidgetItem* item);

    QHash<const CMElement*, QTreeWidgetItem*> m_items;
    /// One per shown element: its destruction removes its item.
    std::unordered_map<const CMElement*, std::unique_ptr<CMElementGuard>> m_guards;
};
