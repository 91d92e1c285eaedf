// Facets: flat pieces of a model's surface mesh, each an ordered loop of vertex ids of the
// model's vertex set (the last vertex joins the first). A polygon is triangulated by ear
// clipping, a strip and a fan are drawn as such. The facet set holds all facets of a model under
// unique ids, creates, mirrors, switches, duplicates and removes them, and keeps the references
// between facets and vertices. A facet that a surface uses is hidden: the surface draws it.
#pragma once

#include "zo3dgl/CZo3DModelSet.h"
#include "zo3dgl/CZo3DShape.h"

#include <unordered_map>

class csCoordSet3f;
class csNormalSet3f;
class csPointGeometry;
class CZo3DFacetSet;

enum EZoFacetType { ZO_FACET_NONE = -1, ZO_FACET_POLYGON = 0, ZO_FACET_STRIP = 1, ZO_FACET_FAN = 2 };

/// The shape that draws a facet; its first reference is the facet's id.
class CZo3DFacetShape : public CZo3DShape {
    DECLARE_SERIAL(CZo3DFacetShape)
public:
    CZo3DFacetShape();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void SetFacetID(DWORD id) { SetRef(0, id); }
    DWORD GetFacetID() const { return GetRefCount() > 0 ? GetRef(0) : 0; }
};

class CZo3DFacet : public CZo3DModelGroup {
    DECLARE_SERIAL(CZo3DFacet)
public:
    explicit CZo3DFacet(CZo3DModel* model = nullptr);
    ~CZo3DFacet() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The facet's id, also the first reference of its shape.
    void SetID(DWORD id) override;
    void SetName(const QString& name) override;
    /// Replaces the vertex list, moving the vertices' references; null empties it.
    void SetVertices(const CZoArray* ids);
    int GetVertexCount() const { return int(m_vertices.size()); }
    DWORD GetVertexID(int i) const { return m_vertices[size_t(i)]; }
    const CZoArray& GetVertices() const { return m_vertices; }
    int GetVertexIndex(DWORD id) const;

    CZo3DFacetShape* GetShape() const { return m_pShape; }
    csPointGeometry* GetGeometry() const { return m_pGeometry; }
    CZo3DGroup* GetVertexGroup() const { return m_pVertexGroup; }
    float GetArea() const { return m_area; }
    virtual int GetType() const { return ZO_FACET_NONE; }

    /// Checks and rebuilds a modified facet, then its vertex group. Throws cause 4 ("vertex < 3",
    /// "Straight Line", "Fail MakeGeometry") or the vertex set's "not found vertex".
    void Update() override;
    /// Builds the geometry from the vertex positions; false when it cannot.
    virtual bool MakeGeometry() { return false; }
    virtual void UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals);
    /// The facet's triangles, three points each.
    virtual void GetTriSet(csCoordSet3f& out) const;
    virtual bool CanInsertVertex(DWORD a, DWORD b) const;
    virtual bool CanRemoveVertex(DWORD v) const;
    /// Inserts v between the neighbours a and b; the caller updates the facet afterwards.
    bool InsertVertex(DWORD a, DWORD b, DWORD v);
    bool RemoveVertex(DWORD v);
    bool ReplaceVertex(DWORD oldId, DWORD newId);
    int GetSide(int sym) const;
    /// True when both have as many vertices and the same kind, and every vertex mirrored lies
    /// on a vertex of the other.
    bool IsSymmetry(const CZo3DFacet* other, int sym) const;

    /// References change the facet's visibility: shown exactly while none is listed.
    bool AddRef(DWORD id) override;
    bool DelRef(DWORD id) override;

    void Serialize(CArchive& ar) override;

protected:
    void SerializeGeometry(CArchive& ar);
    /// Gives the facet its kind's geometry node.
    void InitGeometry(csPointGeometry* geometry);
    /// The centre of each listed vertex, in list order; false when one is missing.
    bool VertexCentres(std::vector<csVec3f>& out) const;
    void RebuildVertexGroup();
    void SetArea(float area) { m_area = area; }

private:
    friend class CZo3DFacetSet;
    void Init();
    CZo3DVertexSet* VertexSet() const;
    bool IsStraightLine() const;
    void ListChanged(const CZoArray& before);

    CZo3DFacetShape* m_pShape = nullptr;
    CZoArray m_vertices;
    csPointGeometry* m_pGeometry = nullptr;
    float m_area = 0.0f;
    CZo3DGroup* m_pVertexGroup = nullptr;
    // The set that indexes this facet by its vertices (null while it is in none).
    CZo3DFacetSet* m_pIndexOwner = nullptr;
};

class CZo3DPolygon : public CZo3DFacet {
    DECLARE_SERIAL(CZo3DPolygon)
public:
    explicit CZo3DPolygon(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    int GetType() const override { return ZO_FACET_POLYGON; }
    bool MakeGeometry() override;
    void UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals) override;
    void GetTriSet(csCoordSet3f& out) const override;
};

class CZo3DStrip : public CZo3DFacet {
    DECLARE_SERIAL(CZo3DStrip)
public:
    explicit CZo3DStrip(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    int GetType() const override { return ZO_FACET_STRIP; }
    bool MakeGeometry() override;
    void UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals) override;
    void GetTriSet(csCoordSet3f& out) const override;
    bool CanInsertVertex(DWORD a, DWORD b) const override;
    /// The strip's point order over loop positions: 0, 1, n-1, 2, n-2, ...
    static std::vector<int> StripOrder(int n);
};

class CZo3DFan : public CZo3DFacet {
    DECLARE_SERIAL(CZo3DFan)
public:
    explicit CZo3DFan(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    int GetType() const override { return ZO_FACET_FAN; }
    bool MakeGeometry() override;
    void UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals) override;
    void GetTriSet(csCoordSet3f& out) const override;
    bool CanInsertVertex(DWORD a, DWORD b) const override;
    bool CanRemoveVertex(DWORD v) const override;
};

class CZo3DFacetSet : public CZo3DModelSet<CZo3DFacet> {
public:
    explicit CZo3DFacetSet(CZo3DModel* model = nullptr);
    ~CZo3DFacetSet() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Enters a facet (one read from an archive) under its id.
    virtual void AddFacet(CZo3DFacet* facet);
    /// The mirror of a facet: its own id when it lies on or across the plane, the existing
    /// mirror's id when there is one (with `checkDup`), 0 for no plane.
    virtual DWORD AddFacet(DWORD id, int sym, bool checkDup);
    /// A new facet of a kind (0 polygon, 1 strip, 2 fan) on the vertices; 0 for another kind.
    /// With `checkDup` a facet on the same vertices is taken back into use and thrown as
    /// CZo3DModelException (its id, cause 10).
    virtual DWORD AddFacet(const CZoArray& vertexIds, int type, bool checkDup, DWORD id);
    /// Removes a facet no surface uses.
    virtual void Remove(DWORD id);
    using CZo3DModelSet<CZo3DFacet>::AddRef;
    using CZo3DModelSet<CZo3DFacet>::DelRef;
    virtual bool AddRef(DWORD facetId, DWORD refId);
    virtual bool DelRef(DWORD facetId, DWORD refId);
    /// A copy of a facet on the same vertices, under a new id.
    virtual DWORD DuplicateFacet(DWORD id);
    /// Replaces a facet by one of another kind with the same id, place and references; null when
    /// the list is not a reordering of the facet's vertices or the kind is unknown.
    CZo3DFacet* SwithFacetType(DWORD id, const CZoArray& vertexIds, int type);

    /// Throws cause 2 "not found Facet" for an unknown id or one of another type code.
    CZo3DFacet* GetFacet(DWORD id) const;
    bool IsRefVertex(DWORD facetId, DWORD vertexId) const;
    /// Whether the facet's loop has the edge in either direction (the closing edge included).
    bool IsRefLine(DWORD facetId, DWORD first, DWORD second) const;
    /// The first facet in map order on exactly these vertices (order ignored, repeats counted).
    bool FindFacet(const CZoArray& vertexIds, DWORD& id) const;

    /// Group part, then the facets that are not deleted in the order of the set's children.
    void Serialize(CArchive& ar) override;

private:
    friend class CZo3DFacet;
    static CZo3DFacet* MakeFacet(int type, CZo3DModel* model);
    static uint64_t KeyOf(const CZoArray& ids);
    void Index(CZo3DFacet* facet);
    void Unindex(CZo3DFacet* facet, const CZoArray& ids);

    // Sorted-vertex key to the facets on those vertices.
    std::unordered_map<uint64_t, std::vector<DWORD>> m_byVertices;
};

CArchive& operator>>(CArchive& ar, CZo3DFacet*& out);
