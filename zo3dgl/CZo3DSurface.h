// Surfaces: named groups of a model's facets (the facets of one face of the model, say), each
// drawn twice: as a body that draws its facets' geometries and as a frame, a closed line along
// the outer boundary that the surface finds from the facets' edges. The surface set holds the
// surfaces of a model under unique ids and keeps the references between surfaces and facets.
#pragma once

#include "zo3dgl/CZo3DModelSet.h"
#include "zo3dgl/CZo3DShape.h"

#include <unordered_map>

class csCoordSet3f;
class csLineStripSet;
class CZo3DFacetSet;
class CZo3DSurfaceSet;

/// The body and the frame of a surface: model shapes whose first reference is the surface's id.
class CZo3DSurfaceShape : public CZo3DModelShape {
public:
    explicit CZo3DSurfaceShape(CZo3DModel* model = nullptr);
    void SetSurfaceID(DWORD id) { SetRef(0, id); }
    DWORD GetSurfaceID() const { return GetRefCount() > 0 ? GetRef(0) : 0; }
};

class CZo3DSurfaceBody : public CZo3DSurfaceShape {
    DECLARE_SERIAL(CZo3DSurfaceBody)
public:
    explicit CZo3DSurfaceBody(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Moves the facets' surface references to the new list; null releases all facets.
    void SetFacets(const CZoArray* ids);
    int GetFacetCount() const { return int(m_facets.size()); }
    DWORD GetFacetID(int i) const { return m_facets[size_t(i)]; }
    const CZoArray& GetFacets() const { return m_facets; }
    /// The sum of the facets' areas; 0 when a facet cannot be found.
    float GetArea() const;
    /// Draws the facets' geometries; throws "None Facet" for an empty list.
    void Update() override;
    void Serialize(CArchive& ar) override;

private:
    friend class CZo3DSurface;
    CZo3DFacetSet* FacetSet() const;
    CZoArray m_facets;
};

class CZo3DSurfaceFrame : public CZo3DSurfaceShape {
    DECLARE_SERIAL(CZo3DSurfaceFrame)
public:
    explicit CZo3DSurfaceFrame(CZo3DModel* model = nullptr);
    ~CZo3DSurfaceFrame() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Finds the boundary loop of the facets; throws "Fail MakeBoundary" unless it is one loop.
    void SetFacets(const CZoArray* ids);
    /// Takes a loop as given.
    void SetVertices(const CZoArray* ids);
    /// The edges of the listed facets that no other facet of the list shares, as start and end
    /// vertices in facet and loop order.
    static void ExtractBoundary(CZo3DFacetSet* facets, const CZoArray* facetIds, CZoArray& starts, CZoArray& ends);
    /// False when a facet of the list other than the one at `index` has the edge a-b.
    static bool IsBoundary(CZo3DFacetSet* facets, DWORD a, DWORD b, int index, const CZoArray* facetIds);
    /// Chains the edges into one loop; false when they make no single loop.
    static bool MakeBoundary(CZoArray& out, const CZoArray& starts, const CZoArray& ends);

    int GetVertexCount() const { return int(m_vertices.size()); }
    DWORD GetVertexID(int i) const { return m_vertices[size_t(i)]; }
    const CZoArray& GetVertices() const { return m_vertices; }
    float GetPerimeter() const { return m_perimeter; }
    int GetSide(int sym) const;
    csLineStripSet* GetLineStrip() const { return m_pLine; }

    /// The colour, also as the emissive colour: the line keeps its colour unlit.
    void SetColor(const csVec3f& colour, EZoFace face) override;
    void SetWidth(float width);
    void Update() override;
    void Serialize(CArchive& ar) override;

private:
    void InstallPoints(csCoordSet3f* points);

    CZoArray m_vertices;
    float m_perimeter = 0.0f;
    csLineStripSet* m_pLine = nullptr;
};

class CZo3DSurface : public CZo3DModelGroup {
    DECLARE_SERIAL(CZo3DSurface)
public:
    explicit CZo3DSurface(CZo3DModel* model = nullptr);
    ~CZo3DSurface() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void SetModel(CZo3DModel* model) override;
    /// The id, also the first reference of the body and the frame.
    void SetID(DWORD id) override;
    /// Names the body "%s (shape)" and the frame "%s (frame)".
    void SetName(const QString& name) override;
    virtual void SetFacets(const CZoArray* ids);
    /// Rebuilds a modified surface: body, frame, then the vertex group.
    void Update() override;
    void ShowBody(bool show) { m_pBodyGroup->Show(show); }
    void ShowFrame(bool show) { m_pFrameGroup->Show(show); }
    bool IsBodyVisible() const { return m_pBodyGroup->IsVisible(); }
    bool IsFrameVisible() const { return m_pFrameGroup->IsVisible(); }
    void SetColor(const csVec3f& colour, EZoFace face);
    void GetColor(csVec3f& colour, EZoFace face = ZO_FRONT) const;
    /// Transparency of both materials of the body.
    void SetTransparency(float transparency);
    int GetSide(int sym) const { return m_pFrame->GetSide(sym); }
    bool IsSymmetry(const CZo3DSurface* other, int sym) const;
    int GetFacetList(CZoArray& out) const;
    int GetFrameVertexList(CZoArray& out) const;
    CZo3DSurfaceBody* GetBody() const { return m_pBody; }
    CZo3DSurfaceFrame* GetFrame() const { return m_pFrame; }
    CZo3DGroup* GetVertexGroup() const { return m_pVertexGroup; }

    /// Group part, then the body's and the frame's records.
    void Serialize(CArchive& ar) override;

private:
    friend class CZo3DSurfaceSet;
    void Init();

    CZo3DGroup* m_pBodyGroup = nullptr;
    CZo3DGroup* m_pFrameGroup = nullptr;
    CZo3DSurfaceBody* m_pBody = nullptr;
    CZo3DSurfaceFrame* m_pFrame = nullptr;
    CZo3DGroup* m_pVertexGroup = nullptr;
    CZo3DSurfaceSet* m_pIndexOwner = nullptr;
};

class CZo3DSurfaceSet : public CZo3DModelSet<CZo3DSurface> {
public:
    explicit CZo3DSurfaceSet(CZo3DModel* model = nullptr);
    ~CZo3DSurfaceSet() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    virtual void AddSurface(CZo3DSurface* surface);
    /// A new surface on the facets (id 0: a new unique id), with the set's body and frame
    /// visibility. With `checkDup` a surface on the same facets is thrown as
    /// CZo3DModelException (its id, cause 10).
    virtual DWORD AddSurface(const CZoArray& facetIds, bool checkDup, DWORD id);
    /// Removes a surface nothing references; its facets show again.
    virtual void Remove(DWORD id);
    using CZo3DModelSet<CZo3DSurface>::AddRef;
    using CZo3DModelSet<CZo3DSurface>::DelRef;
    virtual bool AddRef(DWORD surfaceId, DWORD refId);
    virtual bool DelRef(DWORD surfaceId, DWORD refId);
    /// A copy on copies of the surface's facets.
    virtual DWORD Duplicate(DWORD id);

    /// Throws cause 2 "Surface" for an unknown id or one of another type code.
    CZo3DSurface* GetSurface(DWORD id) const;
    /// The first surface in map order on exactly these facets (order ignored, repeats counted).
    bool FindSurface(const CZoArray& facetIds, DWORD& id) const;
    void ShowBody(bool show);
    void ShowFrame(bool show);
    bool IsBodyVisible() const { return m_bodyVisible; }
    bool IsFrameVisible() const { return m_frameVisible; }

    /// Group part, both flags, then the surfaces that are not deleted in child order.
    void Serialize(CArchive& ar) override;

private:
    friend class CZo3DSurface;
    void Index(CZo3DSurface* surface);
    void Unindex(CZo3DSurface* surface, const CZoArray& facets);

    bool m_bodyVisible = true;
    bool m_frameVisible = true;
    std::unordered_map<uint64_t, std::vector<DWORD>> m_byFacets;
};

CArchive& operator>>(CArchive& ar, CZo3DSurface*& out);
