/*
 * Stores vertices and facets in insertion order, with a map for each from its number to its
 * position in the vector. The Add methods extend vector and map together, while loading replaces
 * the vectors and rebuilds both maps through Reindex. Code that changes the vectors in another way
 * must call Reindex too, or lookups go to wrong positions.
 */
#include "modeldb/CModelGeometry.h"

#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelGeometry, CMElement)

namespace {
constexpr uint16_t kSchema = 1;
} // namespace

CModelGeometry::CModelGeometry(CMElement* parent)
    : CMElement(QStringLiteral("Geometry"), parent, ModelType::Geometry)
{
}

// Refuses numbers below 1 and numbers already taken, and then changes nothing.
bool CModelGeometry::AddVertex(const Vertex& v)
{
    if (v.number < 1 || m_vertexAt.count(v.number))
        return false;
    // The size before push_back is the index the new vertex gets: a first vertex with number 7 is
    // stored as 7 -> 0.
    m_vertexAt[v.number] = m_vertices.size();
    m_vertices.push_back(v);
    return true;
}

bool CModelGeometry::AddFacet(const Facet& f)
{
    if (f.number < 1 || m_facetAt.count(f.number))
        return false;
    m_facetAt[f.number] = m_facets.size();
    m_facets.push_back(f);
    return true;
}

// The pointer leads into the vector, so a later AddVertex or load can invalidate it.
const CModelGeometry::Vertex* CModelGeometry::FindVertex(int number) const
{
    auto it = m_vertexAt.find(number);
    return it == m_vertexAt.end() ? nullptr : &m_vertices[it->second];
}

std::vector<const CModelGeometry::Facet*> CModelGeometry::GetFacetsOfFace(int face) const
{
    std::vector<const Facet*> out;
    for (const Facet& f : m_facets)
        if (f.face == face)
            out.push_back(&f);
    return out;
}

void CModelGeometry::Reindex()
{
    m_vertexAt.clear();
    m_facetAt.clear();
    for (size_t i = 0; i < m_vertices.size(); ++i)
        m_vertexAt[m_vertices[i].number] = i;
    for (size_t i = 0; i < m_facets.size(); ++i)
        m_facetAt[m_facets[i].number] = i;
}

void CModelGeometry::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar.WriteCount(m_vertices.size());
        for (const Vertex& v : m_vertices)
            ar << int32_t(v.number) << v.x << v.y << v.z;
        ar.WriteCount(m_facets.size());
        for (const Facet& f : m_facets) {
            ar << int32_t(f.number) << int32_t(f.face);
            ar.WriteInts(std::vector<int32_t>(f.vertices.begin(), f.vertices.end()));
        }
        return;
    }
    ar.ReadSchema(kSchema, "CModelGeometry");
    std::vector<Vertex> vertices(ar.ReadCount(sizeof(int32_t) + 3 * sizeof(double)));
    for (Vertex& v : vertices) {
        int32_t n = 0;
        ar >> n >> v.x >> v.y >> v.z;
        v.number = n;
    }
    std::vector<Facet> facets(ar.ReadCount(2 * sizeof(int32_t) + 1));
    for (Facet& f : facets) {
        int32_t n = 0, face = 0;
        std::vector<int32_t> ids;
        ar >> n >> face;
        ar.ReadInts(ids);
        f.number = n;
        f.face = face;
        f.vertices.assign(ids.begin(), ids.end());
    }
    m_vertices = std::move(vertices);
    m_facets = std::move(facets);
    Reindex();
    // Equal numbers fall on one map entry, so a smaller map reveals them: vertices 1, 2, 2 make
    // three elements but two entries.
    if (m_vertexAt.size() != m_vertices.size() || m_facetAt.size() != m_facets.size())
        ar.Fail(QStringLiteral("two vertices or two facets of the geometry share a number"));
}

CClassAllowList CModelGeometry::AllowedChildClasses() const
{
    return CClassAllowList{};
}
