// The drawn geometry of a model: numbered vertices (positions in metres) and numbered facets,
// each a flat loop of vertices that belongs to one face of the model. The facets of a face are
// its picture in the 3D view; the SEA values (areas, volumes) stay those of the subsystems.
#pragma once

#include "element/CMElement.h"

#include <unordered_map>
#include <vector>

class CModelGeometry : public CMElement {
    DECLARE_SERIAL(CModelGeometry)
public:
    struct Vertex {
        int number = 0;
        double x = 0.0, y = 0.0, z = 0.0;
    };
    struct Facet {
        int number = 0;
        int face = 0;              ///< the face it shows
        std::vector<int> vertices; ///< vertex numbers in loop order (the last joins the first)
    };

    explicit CModelGeometry(CMElement* parent = nullptr);

    /// Adds a vertex; false (nothing added) when the number is taken or not above 0.
    bool AddVertex(const Vertex& v);
    /// Adds a facet; false (nothing added) when the number is taken or not above 0.
    bool AddFacet(const Facet& f);
    const std::vector<Vertex>& GetVertices() const { return m_vertices; }
    const std::vector<Facet>& GetFacets() const { return m_facets; }
    /// The vertex of a number, null when none.
    const Vertex* FindVertex(int number) const;
    /// The facets of a face, in facet order.
    std::vector<const Facet*> GetFacetsOfFace(int face) const;
    bool IsEmpty() const { return m_vertices.empty() && m_facets.empty(); }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    void Reindex();

    std::vector<Vertex> m_vertices;
    std::vector<Facet> m_facets;
    std::unordered_map<int, size_t> m_vertexAt;
    std::unordered_map<int, size_t> m_facetAt;
};
