// The named tree element that every project, model, SYSTEM, data set and function of both
// programs derives from. An element owns its children (in order) and its keyed standard data.
#pragma once

#include "archive/CArchive.h"
#include "element/CZoStdDataList.h"

#include <QString>

#include <utility>
#include <vector>

class CMElement;

/// A non-owning list of elements, as filled by CMElement::Find.
class CMElementList {
public:
    int GetSize() const { return int(m_items.size()); }
    CMElement* operator[](int i) const { return m_items[size_t(i)]; }
    CMElement* GetAt(int i) const { return m_items[size_t(i)]; }
    void Add(CMElement* e) { m_items.push_back(e); }
    /// Empties the list; with `deleteItems` the elements are deleted too (each once, detached from
    /// its parent; one held by another listed element goes with it).
    void Clear(bool deleteItems = false);
    void Swap(int i, int j) { std::swap(m_items[size_t(i)], m_items[size_t(j)]); }
    void RemoveAt(int i) { m_items.erase(m_items.begin() + i); }
    int IndexOf(const CMElement* e) const;
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CMElement*> m_items;
};

/// Access to an object's keyed standard data.
class IZoStdDataAccessor {
public:
    virtual ~IZoStdDataAccessor() = default;
    virtual CZoStdDataList& GetZoStdDataList() = 0;
    virtual const CZoStdDataList& GetZoStdDataList() const = 0;
};

class CMElement : public CObject, public IZoStdDataAccessor {
    DECLARE_SERIAL(CMElement)
public:
    /// Appends itself to `parent`'s children when a parent is given.
    explicit CMElement(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 0);
    ~CMElement() override; // deletes the children
    CMElement(const CMElement&) = delete;
    CMElement& operator=(const CMElement&) = delete;

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name);
    /// The element type id (see ElementTypes.h).
    int GetID() const { return m_typeId; }
    void SetID(int typeId) { m_typeId = typeId; }
    CMElement* GetParent() const { return m_parent; }
    /// A number no other element of this process ever had: what holds an element by its address
    /// across calls (an automation object) tells it from a later element at the same address.
    quint64 GetLifeId() const { return m_lifeId; }

    // Children, in order.
    int GetChildCount() const { return int(m_children.size()); }
    CMElement* GetChild(int i) const;
    const std::vector<CMElement*>& GetChildren() const { return m_children; }
    /// Changes whenever a child is added, removed, moved or renamed: what keeps an index of the
    /// children (CChildNameIndex) tells from it that the index is out of date.
    quint64 GetChildrenGeneration() const { return m_childrenGeneration; }
    int IndexOfChild(const CMElement* child) const;
    /// Appends and takes ownership; detaches the child from a former parent. Null (nothing
    /// changed) for null, for itself and for one of its ancestors.
    CMElement* AddChild(CMElement* child);
    CMElement* InsertChild(int index, CMElement* child);
    /// Removes the child; deletes it when `del`, else hands it back to the caller unparented.
    bool DeleteChild(CMElement* child, bool del = true);
    bool DeleteChild(int index, bool del = true);
    /// Deletes every child.
    virtual void RemoveAll();
    /// Moves the child at `from` to position `to` (both in the current order).
    bool MoveChild(int from, int to);
    void SortByName();
    /// Renames every element named `oldName` in the subtree (itself included); returns how many.
    int ReplaceName(const QString& oldName, const QString& newName);

    /// A deep copy (name, type, fields, keyed data, children) appended to `newParent` when given.
    virtual CMElement* Duplicate(CMElement* newParent) const;

    // Lookups: null (or an empty list) when nothing matches; recursive ones search in tree order.
    /// Itself when it has the type, else its first descendant of that type (with `recursive`
    /// false: its first child of that type).
    CMElement* FindOne(int typeId, bool recursive = true) const;
    /// The first descendant of that name (and type, unless -1).
    CMElement* FindOne(const QString& name, int typeId = -1, bool recursive = true) const;
    /// Itself or the first descendant of that class.
    CMElement* FindOne(const CRuntimeClass* cls, bool recursive = true) const;
    CMElement* FindOneChild(int typeId) const;
    CMElement* FindOneChild(const QString& name, int typeId = -1) const;
    CMElement* FindOneChild(const CRuntimeClass* cls) const;
    /// Every child (descendant when recursive) of the type, in tree order, appended to `out`.
    int Find(int typeId, CMElementList& out, bool recursive = true) const;
    int Find(const CRuntimeClass* cls, CMElementList& out, bool recursive = true) const;
    /// `base` when no child has that name, else `base` with the smallest free " (n)" suffix, n from 2.
    QString MakeUniqueChildName(const QString& base) const;

    CZoStdDataList& GetZoStdDataList() override { return m_stdData; }
    const CZoStdDataList& GetZoStdDataList() const override { return m_stdData; }

    /// Name, type id, keyed data and children. Derived classes call this first and then
    /// write their own schema and fields.
    void Serialize(CArchive& ar) override;
    /// The classes that may stand as children of this element in a file.
    virtual CClassAllowList AllowedChildClasses() const;

    /// The progress message id the library posts during long work (the model program sets it).
    static int sm_messageID;

private:
    void DetachFromParent();
    bool IsSelfOrAncestor(const CMElement* e) const;
    void ChildrenChanged() { ++m_childrenGeneration; }

    QString m_name;
    int m_typeId = 0;
    quint64 m_lifeId;
    CMElement* m_parent = nullptr;
    std::vector<CMElement*> m_children;
    quint64 m_childrenGeneration = 0;
    CZoStdDataList m_stdData;
};

template <class T>
T* DynamicDowncast(CMElement* e)
{
    return e && e->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<T*>(e) : nullptr;
}
template <class T>
const T* DynamicDowncast(const CMElement* e)
{
    return e && e->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<const T*>(e) : nullptr;
}
