// The scene graph's node: the common base of groups, shapes, geometries and appearances.
// Nodes are reference counted (a new node has no reference; the last unref deletes it), know
// their parents, carry a name that may hold any text (or none), user data and their type in a
// registry of types with parents. A node is drawn and picked through a mirror made of the
// rendering toolkit's nodes, built the first time it is needed and kept in step afterwards, so
// code that never draws never pays for it. No toolkit header is needed to use a node.
#pragma once

#include <functional>

#include "opvex/csTypes.h"

#include <QString>

#include <vector>

class csGroup;
class SoNode;

/// A type of the scene graph with its parent type; types live as long as the program.
class csType {
public:
    csType(const char* name, const csType* parent) : m_name(name), m_parent(parent) {}
    const char* getName() const { return m_name; }
    const csType* getParent() const { return m_parent; }
    /// True when this type is `t` or derives from it.
    bool isDerivedFrom(const csType* t) const
    {
        for (const csType* c = this; c; c = c->m_parent) {
            if (c == t)
                return true;
        }
        return false;
    }

private:
    const char* m_name;
    const csType* m_parent;
};

/// Reference-counted base of everything the scene holds.
class csObject {
public:
    csObject() = default;
    csObject(const csObject&) : m_refs(0) {}
    csObject& operator=(const csObject&) { return *this; }
    virtual ~csObject() = default;

    static const csType* getClassType();
    virtual const csType* getType() const { return getClassType(); }
    bool isOfType(const csType* t) const { return getType()->isDerivedFrom(t); }
    bool isExactlyOfType(const csType* t) const { return getType() == t; }

    void ref() const { ++m_refs; }
    /// Drops a reference; the last one deletes the object.
    void unref() const;
    /// Drops a reference without deleting at zero.
    void unrefNoDelete() const { --m_refs; }
    int getRefCount() const { return m_refs; }

private:
    mutable int m_refs = 0;
};

/// A reference held on a scene object; null allowed.
template <class T>
class csRef {
public:
    csRef() = default;
    csRef(T* p) : m_p(p) { if (m_p) m_p->ref(); } // NOLINT: implicit on purpose
    csRef(const csRef& o) : m_p(o.m_p) { if (m_p) m_p->ref(); }
    csRef(csRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~csRef() { if (m_p) m_p->unref(); }
    csRef& operator=(T* p)
    {
        if (p)
            p->ref();
        if (m_p)
            m_p->unref();
        m_p = p;
        return *this;
    }
    csRef& operator=(const csRef& o) { return *this = o.m_p; }
    csRef& operator=(csRef&& o) noexcept
    {
        if (this != &o) {
            if (m_p)
                m_p->unref();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; } // NOLINT

private:
    T* m_p = nullptr;
};

/// Data a node carries for its owner; the node holds a reference. The type tags what it means.
class csData : public csObject {
public:
    explicit csData(const csType* tag = nullptr) : m_tag(tag) {}
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    /// The tag given at construction.
    const csType* getTag() const { return m_tag; }

private:
    const csType* m_tag;
};

class csNode : public csObject {
public:
    csNode();
    csNode(const csNode& o);
    csNode& operator=(const csNode& o);
    ~csNode() override;

    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    // --- parents -------------------------------------------------------------------------------
    int getParentCount() const { return (m_parent ? 1 : 0) + int(m_moreParents.size()); }
    csGroup* getParent(int i) const { return i == 0 ? m_parent : m_moreParents[size_t(i - 1)]; }

    // --- name ----------------------------------------------------------------------------------
    /// Any text, spaces and signs included; a null string clears the name.
    void setName(const QString& name);
    bool hasName() const { return !m_name.isNull(); }
    /// The name; a null string when none is set.
    const QString& getName() const { return m_name; }

    // --- user data -----------------------------------------------------------------------------
    void setUserData(csData* data);
    csData* getUserData() const { return m_userData; }

    // --- bounds --------------------------------------------------------------------------------
    /// The node's bounding sphere in its own coordinates; exact for a sphere. Empty when the
    /// node draws nothing.
    virtual void getSphereBound(csSphereBound& out) const;

    // --- drawing and picking -------------------------------------------------------------------
    /// The toolkit node that draws this one, made on first use (null when the toolkit cannot
    /// be loaded). Toolkit code only.
    SoNode* coinNode() const;
    /// True once the mirror exists.
    bool hasCoinNode() const { return m_coin != nullptr; }
    /// Makes the mirror as coinNode does, in slices with `between` called after each
    /// (csToolkit::mirrorInSlices): true once the mirror exists, false when `between` stopped it
    /// or the toolkit cannot be loaded.
    bool makeCoinNodeInSlices(const std::function<bool(double done)>& between) const;
    /// The scene node a toolkit node mirrors; null for toolkit nodes of no scene node.
    static csNode* fromCoin(const SoNode* node);

protected:
    /// Brings the mirror, if one was made, in step with a changed state.
    void updateCoin() const;

private:
    friend class csGroup;
    void addParent(csGroup* g)
    {
        if (m_parent)
            m_moreParents.push_back(g);
        else
            m_parent = g;
    }
    void removeParent(csGroup* g);

    bool hasParent(const csGroup* g) const;

    // The first parent in place: nearly every node has one, and scenes of imported CAD files
    // have hundreds of thousands of nodes. Never a second without a first.
    csGroup* m_parent = nullptr;
    std::vector<csGroup*> m_moreParents;
    QString m_name;
    csRef<csData> m_userData;
    mutable SoNode* m_coin = nullptr;
};
