// The object core of the 3D model library: named objects with a 32-bit id and a list of the
// ids of the objects built on them (a vertex lists its facets, a facet its surfaces), groups
// that own an ordered child list and search it to a depth, and the 3D object with its deleted
// and exportable flags and the Update that rebuilds it. Every 3D class of the library is a
// CZo3DObject and a scene node at once (CZo3DGroup, CZo3DShape).
#pragma once

#include "zo3dgl/ZoTypes.h"

#include "archive/CArchive.h"

#include <QString>

class CZoObject : public CObject {
    DECLARE_SERIAL(CZoObject)
public:
    /// Schema of every class of the library.
    static constexpr uint16_t kSchema = 1;

    explicit CZoObject(const QString& name = QString(), DWORD id = 0);
    ~CZoObject() override;

    virtual void SetName(const QString& name);
    const QString& GetName() const { return m_name; }
    virtual void SetID(DWORD id) { m_id = id; }
    DWORD GetID() const { return m_id; }

    // --- references: the ids of the objects built on this one --------------------------------
    virtual bool IsReferenced() const { return !m_refs.empty(); }
    /// Appends the id unless it is listed; true either way.
    virtual bool AddRef(DWORD id);
    /// Removes the first occurrence; false when absent.
    virtual bool DelRef(DWORD id);
    /// Replaces entry `index`; false when out of range.
    virtual bool SetRef(int index, DWORD id);
    DWORD GetRef(int index) const { return m_refs[size_t(index)]; }
    int GetRefCount() const { return int(m_refs.size()); }
    bool GetRefIndex(DWORD id, int& index) const;
    /// Resizes the list; new entries are 0.
    void SetRefCount(int n) { m_refs.resize(size_t(n > 0 ? n : 0), 0); }
    const CZoArray& GetRefs() const { return m_refs; }

    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    void SetData(void* data) { m_data = data; }
    void* GetData() const { return m_data; }
    void SetParent(CZoObject* parent) { m_parent = parent; }
    CZoObject* GetParent() const { return m_parent; }

    /// Id, name and references; loading replaces the references.
    void Serialize(CArchive& ar) override;

    /// A copy made by storing this object and loading it back: same class, id, name and
    /// references. Its parent is `parent`, or this object's parent when null. Owned by the caller.
    CZoObject* Duplicate(CZoObject* parent = nullptr) const;

protected:
    /// The object part alone (for classes whose schema their caller wrote).
    void SerializeFields(CArchive& ar);

private:
    QString m_name;
    DWORD m_id = 0;
    CZoArray m_refs;
    bool m_modified = false;
    void* m_data = nullptr;
    CZoObject* m_parent = nullptr;
};

/// An object that owns an ordered list of child objects.
class CZoGroup : public CZoObject {
    DECLARE_SERIAL(CZoGroup)
public:
    explicit CZoGroup(const QString& name = QString(), DWORD id = 0);
    ~CZoGroup() override;
    CZoGroup(const CZoGroup&) = delete;
    CZoGroup& operator=(const CZoGroup&) = delete;

    int GetChildCount() const { return int(m_children.size()); }
    CZoObject* GetChild(int index) const { return m_children[size_t(index)]; }
    /// Appends the object and becomes its parent; nothing when it is a direct child already.
    virtual void AddChild(CZoObject* child);
    /// Removes (and with `del` deletes) the child at `index`; false when out of range.
    virtual bool RemoveChild(int index, bool del);
    bool RemoveChild(CZoObject* child, bool del);
    /// Deletes every child.
    void RemoveAll(bool del = true);
    /// Puts `replacement` in the place of `old` (whose parent it does not become); with `del`
    /// deletes `old`. False when either is null or `old` is no direct child.
    virtual bool ReplaceChild(CZoObject* old, CZoObject* replacement, bool del);
    void SwapChild(int i, int j);
    void SwapChild(const CZoObject* a, const CZoObject* b);

    // Searches below the group (never the group itself) to `depth` levels: 0 nothing, 1 the
    // direct children, -1 the whole subtree; results in pre-order.
    /// Exact: the whole name equal ignoring case; otherwise the name contains the text (case kept).
    void Find(const QString& name, CZoPtrArray<CZoObject>& out, int depth, bool exact) const;
    void Find(DWORD id, CZoPtrArray<CZoObject>& out, int depth) const;
    void Find(WORD type, CZoPtrArray<CZoObject>& out, int depth) const;
    /// The first object of that name (exact, ignoring case).
    bool Find(const QString& name, CZoObject*& out, int depth, bool exact = true) const;
    bool Find(DWORD id, CZoObject*& out, int depth) const;
    /// True when the object lies below the group within the depth.
    bool Find(const CZoObject* object, int depth) const;

    /// False (name unchanged) when no object below has the name; otherwise the name becomes
    /// "name~n" with the smallest n that no object below has, and true.
    virtual bool GetUniqueName(QString& name, int depth) const;
    /// The id (n << 16) | type with the smallest running number n that no object below has.
    /// Throws cause 1 (after the message "Too Many Objects. (>0xFFFF)") when none is free.
    virtual void GetUniqueID(WORD type, DWORD& id) const;

    void Serialize(CArchive& ar) override;

private:
    template <class Pred>
    void Walk(int depth, Pred&& pred) const;

    CZoPtrArray<CZoObject> m_children;
};

/// The MFC side of every 3D object.
class CZo3DObject : public CZoObject {
    DECLARE_SERIAL(CZo3DObject)
public:
    explicit CZo3DObject(const QString& name = QString(), DWORD id = 0);

    void SetDeleted(bool deleted) { m_deleted = deleted; }
    bool IsDeleted() const { return m_deleted; }
    void SetExportable(bool exportable) { m_exportable = exportable; }
    bool IsExportable() const { return m_exportable; }
    /// Rebuilds the object from its data; the base only clears the modified flag. May throw
    /// CZoException (cause 4) when the geometry cannot be built.
    virtual void Update();

private:
    bool m_deleted = false;
    bool m_exportable = true;
};

/// Reads one object of class T (or derived) that the caller owns.
template <class T>
T* ZoReadObject(CArchive& ar)
{
    return ar.template ReadObjectAs<T>(CClassAllowList{RUNTIME_CLASS(T)});
}
