/*
 * Keeps a tree of named elements in which a parent owns its children by raw pointer and each child
 * points back at its parent. Both links change together: an insert first takes the child from its
 * former place, and the destructor deletes the subtree, then leaves the parent's list. Changes to
 * the child list or to a child's name raise the parent's generation counter, which tells a name
 * index that it is stale. Reading from an archive builds the new content aside before it replaces
 * the old.
 */
#include "element/CMElement.h"

#include "element/CMElementGuard.h"

#include <algorithm>
#include <atomic>
#include <memory>

IMPLEMENT_SERIAL(CMElement, CObject)

int CMElement::sm_messageID = 0;

namespace {
constexpr uint16_t kElementSchema = 1;
}

// --- CMElementList ----------------------------------------------------------------------------

void CMElementList::Clear(bool deleteItems)
{
    if (deleteItems) {
        // Deleting an element detaches it from its parent, so parented items are safe too;
        // an item listed twice must be deleted only once.
        std::vector<CMElement*> items;
        items.swap(m_items);
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        // A listed element may be a descendant of another listed one: delete ancestors last
        // would not help (the ancestor deletes it), so drop those the others own.
        std::vector<CMElement*> roots;
        // For a list of A, B and A again, where B is a child of A, items holds A and B once each;
        // B finds A among its ancestors and is dropped, and deleting A takes B along. The roots
        // are gathered before the first delete, because this walk reads parents that would be
        // freed by then.
        for (CMElement* e : items) {
            bool owned = false;
            for (CMElement* p = e ? e->GetParent() : nullptr; p && !owned; p = p->GetParent())
                owned = std::binary_search(items.begin(), items.end(), p);
            if (e && !owned)
                roots.push_back(e);
        }
        for (CMElement* e : roots)
            delete e;
    }
    m_items.clear();
}

int CMElementList::IndexOf(const CMElement* e) const
{
    auto it = std::find(m_items.begin(), m_items.end(), e);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// --- CMElement --------------------------------------------------------------------------------

namespace {
// Relaxed order is enough for the counter, since only the uniqueness of each number matters and no
// other data is published through it.
std::atomic<quint64> g_nextLifeId{1};
}

CMElement::CMElement(const QString& name, CMElement* parent, int typeId)
    : m_name(name), m_typeId(typeId), m_lifeId(g_nextLifeId.fetch_add(1, std::memory_order_relaxed))
{
    if (parent)
        parent->AddChild(this);
}

CMElement::~CMElement()
{
    // Before the children go: a window bound to this element hears first and may close the
    // windows it opened on them.
    CMElementGuard::ElementDestroyed(this);
    for (CMElement* child : m_children) {
        child->m_parent = nullptr; // so the child does not search our list while it goes
        delete child;
    }
    m_children.clear();
    DetachFromParent();
}

void CMElement::DetachFromParent()
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The counter is reached through m_parent, so it must rise before the link is cleared.
    m_parent->ChildrenChanged();
    m_parent = nullptr;
}

void CMElement::SetName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    // The name is a key in an index over the siblings, so the parent's counter rises, not this
    // element's.
    if (m_parent)
        m_parent->ChildrenChanged();
}

CMElement* CMElement::GetChild(int i) const
{
    return i >= 0 && i < GetChildCount() ? m_children[size_t(i)] : nullptr;
}

int CMElement::IndexOfChild(const CMElement* child) const
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    return it == m_children.end() ? -1 : int(it - m_children.begin());
}

bool CMElement::IsSelfOrAncestor(const CMElement* e) const
{
    for (const CMElement* p = this; p; p = p->m_parent) {
        if (p == e)
            return true;
    }
    return false;
}

CMElement* CMElement::AddChild(CMElement* child)
{
    return InsertChild(GetChildCount(), child);
}

CMElement* CMElement::InsertChild(int index, CMElement* child)
{
    // An element cannot hold itself or one of its ancestors: the tree would become a cycle.
    if (!child || IsSelfOrAncestor(child))
        return nullptr;
    // The index counts positions after the child has left the list: with children A, B, C,
    // InsertChild(2, A) leaves B, C and gives B, C, A. AddChild(A) passes 3, which the clamp below
    // brings down to 2, again the end.
    if (child->m_parent == this) {
        const int from = IndexOfChild(child);
        m_children.erase(m_children.begin() + from);
    } else {
        child->DetachFromParent();
    }
    index = std::clamp(index, 0, GetChildCount());
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = this;
    // One insert raises this counter by exactly one, also for a child moved within the list;
    // CChildNameIndex::Appended tests for before + 1.
    ChildrenChanged();
    return child;
}

bool CMElement::DeleteChild(CMElement* child, bool del)
{
    return DeleteChild(IndexOfChild(child), del);
}

bool CMElement::DeleteChild(int index, bool del)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    CMElement* child = m_children[size_t(index)];
    m_children.erase(m_children.begin() + index);
    // The child is unlinked on both sides before the delete, so its destructor finds no parent to
    // detach from and the counter rises once.
    child->m_parent = nullptr;
    ChildrenChanged();
    if (del)
        delete child;
    return true;
}

void CMElement::RemoveAll()
{
    std::vector<CMElement*> children;
    // The list is emptied before the first child dies, so a guard notice run from a child's
    // destructor finds no children listed here.
    children.swap(m_children);
    ChildrenChanged();
    for (CMElement* child : children) {
        child->m_parent = nullptr;
        delete child;
    }
}

bool CMElement::MoveChild(int from, int to)
{
    const int n = GetChildCount();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    // Each rotation shifts the children between the two places by one. With A, B, C, D, moving 0
    // to 2 gives B, C, A, D, and moving 3 to 1 gives A, D, B, C. Equal positions move nothing but
    // still count as a change.
    if (from < to)
        std::rotate(m_children.begin() + from, m_children.begin() + from + 1, m_children.begin() + to + 1);
    else if (from > to)
        std::rotate(m_children.begin() + to, m_children.begin() + from, m_children.begin() + from + 1);
    ChildrenChanged();
    return true;
}

void CMElement::SortByName()
{
    // Case-insensitive with a case-sensitive tie break, stable: the same order on every machine.
    std::stable_sort(m_children.begin(), m_children.end(), [](const CMElement* a, const CMElement* b) {
        // Children b, B, a end as a, B, b: b and B tie without case, and B has the lower character
        // code.
        const int c = a->m_name.compare(b->m_name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->m_name < b->m_name;
    });
    ChildrenChanged();
}

int CMElement::ReplaceName(const QString& oldName, const QString& newName)
{
    int count = 0;
    if (m_name == oldName) {
        SetName(newName);
        ++count;
    }
    for (CMElement* child : m_children)
        count += child->ReplaceName(oldName, newName);
    return count;
}

CMElement* CMElement::Duplicate(CMElement* newParent) const
{
    std::unique_ptr<CObject> copy(DuplicateSerializable(*this));
    auto* element = static_cast<CMElement*>(copy.release());
    if (newParent && !newParent->AddChild(element)) {
        delete element;
        return nullptr;
    }
    return element;
}

// --- lookups ----------------------------------------------------------------------------------

CMElement* CMElement::FindOne(int typeId, bool recursive) const
{
    if (m_typeId == typeId)
        return const_cast<CMElement*>(this);
    for (CMElement* child : m_children) {
        CMElement* found = recursive ? child->FindOne(typeId, true) : (child->m_typeId == typeId ? child : nullptr);
        if (found)
            return found;
    }
    return nullptr;
}

CMElement* CMElement::FindOne(const QString& name, int typeId, bool recursive) const
{
    for (CMElement* child : m_children) {
        if (child->m_name == name && (typeId == -1 || child->m_typeId == typeId))
            return child;
        // The subtree of one child is searched before its next sibling is looked at, so a deep
        // match under the first child wins over a direct match in the second. Unlike the recursive
        // lookups by type or class, this one does not test the element it starts from.
        if (recursive) {
            if (CMElement* found = child->FindOne(name, typeId, true))
                return found;
        }
    }
    return nullptr;
}

CMElement* CMElement::FindOne(const CRuntimeClass* cls, bool recursive) const
{
    // IsKindOf also accepts classes derived from cls, whereas the lookup by type id needs an equal
    // number.
    if (IsKindOf(cls))
        return const_cast<CMElement*>(this);
    for (CMElement* child : m_children) {
        CMElement* found = recursive ? child->FindOne(cls, true) : (child->IsKindOf(cls) ? child : nullptr);
        if (found)
            return found;
    }
    return nullptr;
}

CMElement* CMElement::FindOneChild(int typeId) const
{
    for (CMElement* child : m_children) {
        if (child->m_typeId == typeId)
            return child;
    }
    return nullptr;
}

CMElement* CMElement::FindOneChild(const QString& name, int typeId) const
{
    return FindOne(name, typeId, false);
}

CMElement* CMElement::FindOneChild(const CRuntimeClass* cls) const
{
    for (CMElement* child : m_children) {
        if (child->IsKindOf(cls))
            return child;
    }
    return nullptr;
}

int CMElement::Find(int typeId, CMElementList& out, bool recursive) const
{
    int count = 0;
    for (CMElement* child : m_children) {
        if (child->m_typeId == typeId) {
            // The list is appended to, not cleared, while the count covers this call alone; a
            // match goes in before its own descendants.
            out.Add(child);
            ++count;
        }
        if (recursive)
            count += child->Find(typeId, out, true);
    }
    return count;
}

int CMElement::Find(const CRuntimeClass* cls, CMElementList& out, bool recursive) const
{
    int count = 0;
    for (CMElement* child : m_children) {
        if (child->IsKindOf(cls)) {
            out.Add(child);
            ++count;
        }
        if (recursive)
            count += child->Find(cls, out, true);
    }
    return count;
}

QString CMElement::MakeUniqueChildName(const QString& base) const
{
    if (!FindOne(base, -1, false))
        return base;
    // With children Plate and Plate (2), the base and n = 2 are taken, so Plate (3) is returned.
    // The children are finite in number, so some n is free.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!FindOne(candidate, -1, false))
            return candidate;
    }
}

// --- archive ----------------------------------------------------------------------------------

CClassAllowList CMElement::AllowedChildClasses() const
{
    // Serialize passes this list to ReadObjectAs for each child it reads, so an override decides
    // what a derived class accepts there.
    return CClassAllowList{RUNTIME_CLASS(CMElement)};
}

void CMElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kElementSchema);
        // The cast fixes the width of the type id in the file. The life id and the parent are not
        // written: an element that is read into keeps its own number and its place in the tree.
        ar << m_name << int32_t(m_typeId);
        m_stdData.Serialize(ar);
        ar.WriteCount(m_children.size());
        for (const CMElement* child : m_children)
            ar.WriteObject(child);
        return;
    }

    ar.ReadSchema(kElementSchema, "CMElement");
    QString name;
    int32_t typeId = 0;
    ar >> name >> typeId;
    CZoStdDataList data;
    data.Serialize(ar);
    // Each child takes at least its object tag.
    const uint64_t count = ar.ReadCount(1);
    // The children stay in unique_ptr until the read is complete, so an exception on the way frees
    // them and leaves this element as it was.
    std::vector<std::unique_ptr<CMElement>> children;
    children.reserve(size_t(count));
    const CClassAllowList allowed = AllowedChildClasses();
    for (uint64_t i = 0; i < count; ++i) {
        std::unique_ptr<CMElement> child(ar.ReadObjectAs<CMElement>(allowed));
        if (!child)
            ar.Fail(QStringLiteral("an empty child of element \"%1\"").arg(name.left(64)));
        children.push_back(std::move(child));
    }

    // Only a complete read replaces what the element held.
    RemoveAll();
    // Going through SetName raises the parent's counter when the name read differs from the
    // present one.
    SetName(name);
    m_typeId = typeId;
    m_stdData = std::move(data);
    for (auto& child : children)
        AddChild(child.release());
}
