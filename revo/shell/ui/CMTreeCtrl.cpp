#include "ui/CMTreeCtrl.h"

#include "shell/CRevoElementWatch.h"

#include "element/CMElement.h"
#include "element/CMElementGuard.h"
#include "framework/CZoModalLoop.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int kElementRole = Qt::UserRole + 1;
}

CMTreeCtrl::CMTreeCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection); // Ctrl and Shift extend the selection
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setRootIsDecorated(true);
    // A name is never cut ("SPLs [Cabin fro..."): the column is as wide as the widest name and
    // the tree scrolls sideways in a narrow project window.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

CMTreeCtrl::~CMTreeCtrl() = default;

CMElement* CMTreeCtrl::ElementOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<CMElement*>(item->data(0, kElementRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CMTreeCtrl::MakeItem(CMElement* element)
{
    auto* item = new QTreeWidgetItem(QStringList(element->GetName()));
    item->setData(0, kElementRole, QVariant::fromValue(reinterpret_cast<quintptr>(element)));
    m_items.insert(element, item);
    m_guards[element] = std::make_unique<CMElementGuard>(element, [this, element] { DeleteElement(element); });
    // A large model's tree has tens of thousands of items: the program handles its events now
    // and then while they are made (the program is busy meanwhile; the items are not shown yet).
    if (m_items.size() % kItemsBetweenPumps == 0)
        CZoModalLoop::Pump();
    for (CMElement* child : element->GetChildren())
        if (child && !m_items.contains(child))
            item->addChild(MakeItem(child));
    return item;
}

void CMTreeCtrl::AddElement(CMElement* element)
{
    if (!element || m_items.contains(element))
        return;
    QTreeWidgetItem* parentItem = m_items.value(element->GetParent());
    QTreeWidgetItem* item = MakeItem(element);
    if (parentItem) {
        parentItem->addChild(item);
    } else {
        addTopLevelItem(item);
        item->setExpanded(true);
    }
}

void CMTreeCtrl::ForgetItem(QTreeWidgetItem* item)
{
    m_items.remove(ElementOf(item));
    m_guards.erase(ElementOf(item));
    for (int i = 0; i < item->childCount(); ++i)
        ForgetItem(item->child(i));
}

bool CMTreeCtrl::DeleteElement(CMElement* element)
{
    QTreeWidgetItem* item = m_items.value(element);
    if (!item)
        return false;
    ForgetItem(item);
    delete item; // takes its child items along
    return true;
}

void CMTreeCtrl::DeleteSubtree(CMElement* root)
{
    if (!root)
        return;
    DeleteElement(root);
    // A descendant added while its parent was not shown sits at the top.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        CMElement* e = ElementOf(topLevelItem(i));
        if (CRevoElementWatch::IsInSubtree(e, root))
            DeleteElement(e);
    }
}

QTreeWidgetItem* CMTreeCtrl::FindItem(const CMElement* element) const
{
    return m_items.value(element);
}

void CMTreeCtrl::GetSelection(CMElementList& list) const
{
    list.Clear();
    for (QTreeWidgetItemIterator it(const_cast<CMTreeCtrl*>(this), QTreeWidgetItemIterator::Selected); *it; ++it)
        if (CMElement* e = ElementOf(*it))
            list.Add(e);
}

CMElement* CMTreeCtrl::GetSelectedElement() const
{
    QTreeWidgetItem* item = currentItem();
    if (item && item->isSelected())
        return ElementOf(item);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : ElementOf(selected.first());
}

bool CMTreeCtrl::SelectElement(const CMElement* element)
{
    QTreeWidgetItem* item = m_items.value(element);
    if (!item)
        return false;
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    return true;
}

void CMTreeCtrl::UpdateElement(const CMElement* element)
{
    if (QTreeWidgetItem* item = m_items.value(element))
        item->setText(0, element->GetName());
}
