// A small concrete model for the tests: it owns a vertex set, a facet set and a surface set as
// its scene children, as a model database's model does.
#pragma once

#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DSurface.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include <initializer_list>

class TestModel : public CZo3DModel {
public:
    TestModel()
    {
        m_vertices = new CZo3DVertexSet(this);
        m_facets = new CZo3DFacetSet(this);
        m_surfaces = new CZo3DSurfaceSet(this);
        addChild(m_vertices);
        addChild(m_facets);
        addChild(m_surfaces);
    }
    CZo3DVertexSet* GetVertexSet() override { return m_vertices; }
    CZo3DFacetSet* GetFacetSet() override { return m_facets; }
    CZo3DSurfaceSet* GetSurfaceSet() override { return m_surfaces; }

    /// A vertex at (x, y, z) without the duplicate test.
    DWORD V(float x, float y, float z) { return m_vertices->AddVertex(csVec3f(x, y, z), false, 0, 0.01f); }
    DWORD F(std::initializer_list<DWORD> ids, int type = ZO_FACET_POLYGON)
    {
        return m_facets->AddFacet(CZoArray(ids), type, false, 0);
    }

private:
    CZo3DVertexSet* m_vertices;
    CZo3DFacetSet* m_facets;
    CZo3DSurfaceSet* m_surfaces;
};
