// The vertices of a model. Every vertex sits in one of three groups by its references and its
// deleted flag: referenced (a live facet uses it), unreferenced (nothing uses it) and deleted.
// The set adds vertices with a duplicate test (the nearest vertex within a tolerance), makes
// mirror vertices and keeps the facet references of its vertices. Lookups go through the id map
// and the duplicate test through a grid of the vertex positions, so adding many vertices costs
// in proportion to their number.
#pragma once

#include "zo3dgl/CZo3DModelSet.h"
#include "zo3dgl/CZo3DPointIndex.h"
#include "zo3dgl/CZo3DVertex.h"

class CZo3DVertexSet;

/// The three vertex groups of a set.
enum EZoRef { ZO_REF_UNREFERENCED = 0, ZO_REF_REFERENCED = 1, ZO_REF_DELETED = 2 };

/// A display group of vertices with one marker size and colour.
class CZo3DVertexGroup : public CZo3DModelSet<CZo3DVertex> {
    DECLARE_SERIAL(CZo3DVertexGroup)
public:
    explicit CZo3DVertexGroup(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Gives the vertex the group's size and colour and makes it a member; nothing for null or
    /// a member.
    void AddVertex(CZo3DVertex* vertex);
    void Remove(CZo3DVertex* vertex);
    CZo3DVertex* GetVertex(DWORD id) const { return Lookup(id); }
    bool FindVertex(const csVec3f& point, DWORD& id, float tolerance) const;
    void SetSize(float size);
    float GetSize() const { return m_size; }
    void SetColor(const csVec3f& colour);
    void GetColor(csVec3f& colour) const { colour = m_colour; }

    /// Group part, marker size and colour.
    void Serialize(CArchive& ar) override;

protected:
    csVec3f m_colour{0.5f, 0.5f, 1.0f};
    float m_size = 0.04f;
};

/// The referenced vertices: showing them shows the vertices of every facet and surface too.
class CZo3DRefVertexGroup : public CZo3DVertexGroup {
    DECLARE_SERIAL(CZo3DRefVertexGroup)
public:
    explicit CZo3DRefVertexGroup(CZo3DModel* model = nullptr, CZo3DVertexSet* set = nullptr);
    void Show(bool show) override;

private:
    CZo3DVertexSet* m_pSet;
};

class CZo3DVertexSet : public CZo3DModelSet<CZo3DVertex>, private IZo3DVertexWatcher {
    DECLARE_SERIAL(CZo3DVertexSet)
public:
    explicit CZo3DVertexSet(CZo3DModel* model = nullptr);
    ~CZo3DVertexSet() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Adds the id to the vertex's references (once) and sorts the vertex into its group.
    using CZo3DModelSet<CZo3DVertex>::AddRef;
    using CZo3DModelSet<CZo3DVertex>::DelRef;
    virtual void AddRef(DWORD vertexId, DWORD refId);
    virtual void DelRef(DWORD vertexId, DWORD refId);
    /// Sorts a vertex (one read from an archive) into its group under its id.
    virtual void AddVertex(CZo3DVertex* vertex);
    /// The mirror vertex of a vertex (its own id when it lies on the plane; 0 for no plane).
    virtual DWORD AddVertex(DWORD id, int sym, bool checkDup);
    /// A new vertex at the point (id 0: a new unique id). With `checkDup` a vertex within the
    /// tolerance is taken back into use and thrown as CZo3DModelException (its id, cause 10).
    virtual DWORD AddVertex(const csVec3f& point, bool checkDup, DWORD id, float tolerance);
    /// Removes an unreferenced vertex.
    virtual void Remove(DWORD id);
    virtual void SetSize(float size);

    /// The vertex of an id; throws cause 2 "not found vertex" for an unknown id or one of
    /// another type code.
    CZo3DVertex* GetVertex(DWORD id) const;
    /// The nearest vertex within the tolerance (deleted ones included); among equally near ones
    /// the one the map walks last.
    bool FindVertex(const csVec3f& point, DWORD& id, float tolerance) const;
    bool GetCenter(DWORD id, csVec3f& centre) const;
    bool SetCenter(DWORD id, const csVec3f& centre);
    void SetDeleted(DWORD id, bool deleted);
    /// Shows or hides the referenced group again with its present visibility.
    void ShowRef();
    CZo3DVertexGroup* GetGroup(int which) const;
    void SetModel(CZo3DModel* model) override;

    /// Group part, both visible groups, then the vertices that are not deleted.
    void Serialize(CArchive& ar) override;

protected:
    virtual void Switch(CZo3DVertex* vertex);

private:
    void Init();
    void Enter(CZo3DVertex* vertex);
    void VertexMoved(CZo3DVertex* vertex, const csVec3f& from) override;

    csRef<CZo3DVertexGroup> m_groups[3];
    mutable CZo3DPointIndex m_index;
};

CArchive& operator>>(CArchive& ar, CZo3DVertexGroup*& out);
CArchive& operator>>(CArchive& ar, CZo3DVertexSet*& out);
