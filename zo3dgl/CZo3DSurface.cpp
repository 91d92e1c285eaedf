/*
 * Builds model surfaces from lists of facet ids. A surface passes its list to a body, which takes
 * a reference on each facet and gathers their geometries, and to a frame, which chains the edges
 * held by a single facet into a closed outline. Setting a list marks the object modified; Update
 * then fills the scene nodes. The surface set finds surfaces by id or, through a hash of the
 * sorted facet ids, by facet list, and a surface reports list changes to the set that indexes it.
 * The model must be set before facets are assigned.
 */
#include "zo3dgl/CZo3DSurface.h"

#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include "opvex/csGeometry.h"

#include <algorithm>
#include <map>

namespace {
// Sorting a copy first makes the key independent of order: {7, 5, 6} and {5, 6, 7} give the same
// value. Different lists may still share a key, so FindSurface compares the lists themselves.
uint64_t KeyOfIds(const CZoArray& ids)
{
    CZoArray sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    uint64_t h = 1469598103934665603ull;
    for (DWORD v : sorted) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return h ^ sorted.size();
}

CZoException NoBoundary()
{
    return CZoException(ZoId::Make(0, ZoId::kSurfaceShape), CZoException::geometryFailed,
                        QStringLiteral("Fail MakeBoundary"));
}
} // namespace

// --- surface shapes -------------------------------------------------------------------------------

CZo3DSurfaceShape::CZo3DSurfaceShape(CZo3DModel* model)
    : CZo3DModelShape(model)
{
    // Shapes carry running number 0, so this id tells their kind but not which one they are; the
    // surface id is kept separately. The count of 1 is set directly and has no AddRef call behind
    // it.
    SetID(ZoId::Make(0, ZoId::kSurfaceShape));
    SetRefCount(1);
}

// The run-time type chain goes straight to CZo3DModelShape, here and in getClassType; the C++ base
// CZo3DSurfaceShape does not appear in it.
IMPLEMENT_SERIAL(CZo3DSurfaceBody, CZo3DModelShape)

const csType* CZo3DSurfaceBody::getClassType()
{
    static const csType type("CZo3DSurfaceBody", CZo3DModelShape::getClassType());
    return &type;
}

CZo3DSurfaceBody::CZo3DSurfaceBody(CZo3DModel* model)
    : CZo3DSurfaceShape(model)
{
}

CZo3DFacetSet* CZo3DSurfaceBody::FacetSet() const
{
    return GetModel() ? GetModel()->GetFacetSet() : nullptr;
}

// Gives back the references on the old facets, then takes one on each new facet under the surface
// id. Null leaves the body empty. `ids` must not point to this body's own list, which is cleared
// before the copy is made.
void CZo3DSurfaceBody::SetFacets(const CZoArray* ids)
{
    SetModifiedFlag(true);
    CZo3DFacetSet* facets = FacetSet();
    // The facet set is asked for only when there is a facet to release or take, so a body without
    // a model can still be set to an empty list.
    auto need = [&](DWORD f) -> CZo3DFacetSet& {
        if (!facets)
            throw CZoException(f, CZoException::notFound, QStringLiteral("not found Facet"));
        return *facets;
    };
    const DWORD surface = GetSurfaceID();
    // The list is cleared only after the whole loop, so if a release throws, the body still names
    // its old facets.
    for (DWORD f : m_facets)
        need(f).DelRef(f, surface);
    m_facets.clear();
    if (!ids)
        return;
    m_facets = *ids;
    for (DWORD f : m_facets)
        need(f).AddRef(f, surface);
}

// One facet that is missing or of another type makes the whole result 0, not a partial sum: areas
// 2 and 3 followed by an unknown id give 0, not 5.
float CZo3DSurfaceBody::GetArea() const
{
    CZo3DFacetSet* facets = FacetSet();
    if (!facets)
        return 0.0f;
    float area = 0.0f;
    for (DWORD f : m_facets) {
        CZo3DFacet* facet = facets->Lookup(f);
        if (!facet || ZoId::Type(f) != ZoId::kFacet)
            return 0.0f;
        area += facet->GetArea();
    }
    return area;
}

// The old geometries go before the facets are checked, so a body whose rebuild throws does not
// keep showing its former facets. The base Update runs only when the rebuild has succeeded.
void CZo3DSurfaceBody::Update()
{
    if (IsModified()) {
        removeAllGeometries();
        if (m_facets.empty())
            throw CZoException(GetID(), CZoException::geometryFailed, QStringLiteral("None Facet"));
        CZo3DFacetSet* facets = FacetSet();
        for (DWORD f : m_facets) {
            if (!facets)
                throw CZoException(f, CZoException::notFound, QStringLiteral("not found Facet"));
            addGeometry(facets->GetFacet(f)->GetGeometry());
        }
    }
    CZo3DObject::Update();
}

void CZo3DSurfaceBody::Serialize(CArchive& ar)
{
    CZo3DShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_facets.size());
        for (DWORD f : m_facets)
            ar << f;
        return;
    }
    const uint64_t n = ar.ReadCount(sizeof(DWORD));
    CZoArray ids(n);
    for (DWORD& f : ids)
        ar >> f;
    // Only the ids are restored: no facet reference is taken here, and no geometry exists until a
    // later Update with the modified flag set.
    m_facets = std::move(ids);
}

IMPLEMENT_SERIAL(CZo3DSurfaceFrame, CZo3DModelShape)

const csType* CZo3DSurfaceFrame::getClassType()
{
    static const csType type("CZo3DSurfaceFrame", CZo3DModelShape::getClassType());
    return &type;
}

CZo3DSurfaceFrame::CZo3DSurfaceFrame(CZo3DModel* model)
    : CZo3DSurfaceShape(model)
{
    m_pLine = new csLineStripSet;
    // The frame keeps its own reference on the line set, because it goes on using the pointer
    // directly until the destructor.
    m_pLine->ref();
    m_pLine->setLineWidth(2.0f);
    addGeometry(m_pLine);
    SetColor(csVec3f(0, 0, 0), ZO_FRONT);
    SetColor(csVec3f(0, 0, 0), ZO_BACK);
}

CZo3DSurfaceFrame::~CZo3DSurfaceFrame()
{
    m_pLine->unref();
}

void CZo3DSurfaceFrame::SetColor(const csVec3f& colour, EZoFace face)
{
    CZo3DSurfaceShape::SetColor(colour, face);
    // The emissive part does not depend on lights, so the outline keeps its colour however the
    // scene is lit.
    GetMaterial(face)->setEmissiveColor(colour);
}

void CZo3DSurfaceFrame::SetWidth(float width)
{
    m_pLine->setLineWidth(width);
}

// Asks the other list positions one by one whether their facet has the line a-b; the first that
// does ends the search. `index` is a position in the list, not a facet id, and a null list makes
// every edge a boundary.
bool CZo3DSurfaceFrame::IsBoundary(CZo3DFacetSet* facets, DWORD a, DWORD b, int index, const CZoArray* facetIds)
{
    if (!facetIds)
        return true;
    for (int i = 0; i < int(facetIds->size()); ++i) {
        if (i != index && facets->IsRefLine((*facetIds)[size_t(i)], a, b))
            return false;
    }
    return true;
}

// Works in two passes: the first notes which list position holds each edge, the second appends the
// edges with a single holder, in facet order and in the facet's own direction. Loops 1-2-3 and
// 1-3-4 share edge 1-3, so starts become 1, 2, 3, 4 and ends 2, 3, 4, 1. A facet listed twice
// counts as two holders, so none of its edges comes out.
void CZo3DSurfaceFrame::ExtractBoundary(CZo3DFacetSet* facets, const CZoArray* facetIds, CZoArray& starts, CZoArray& ends)
{
    if (!facetIds)
        return;
    // Which list positions hold each edge (either direction): an edge is a boundary edge of
    // the facet at position i when no other position holds it.
    struct Holders {
        int first = -1;
        bool more = false;
    };
    std::map<std::pair<DWORD, DWORD>, Holders> holders;
    std::vector<const CZoArray*> loops;
    for (int i = 0; i < int(facetIds->size()); ++i) {
        const CZoArray& loop = facets->GetFacet((*facetIds)[size_t(i)])->GetVertices();
        loops.push_back(&loop);
        for (size_t j = 0; j < loop.size(); ++j) {
            const DWORD a = loop[j], b = loop[(j + 1) % loop.size()];
            // The smaller id comes first in the key, so neighbours that run along the edge in
            // opposite directions meet in one entry. The position is compared so that a facet
            // using an edge twice does not count as its own neighbour.
            Holders& h = holders[{std::min(a, b), std::max(a, b)}];
            if (h.first < 0)
                h.first = i;
            else if (h.first != i)
                h.more = true;
        }
    }
    for (int i = 0; i < int(loops.size()); ++i) {
        const CZoArray& loop = *loops[size_t(i)];
        for (size_t j = 0; j < loop.size(); ++j) {
            const DWORD a = loop[j], b = loop[(j + 1) % loop.size()];
            const Holders& h = holders[{std::min(a, b), std::max(a, b)}];
            if (!h.more && h.first == i) {
                starts.push_back(a);
                ends.push_back(b);
            }
        }
    }
}

// Walks from edge 0 to the next edge at the last vertex until there are as many vertices as edges.
// Edges 1-2, 2-3, 3-4, 4-1 give 1, 2, 3, 4; the step back to 1 is implied and not stored. With two
// separate outlines the walk returns to its start, finds no further edge and fails. On false,
// `out` may hold a partial walk.
bool CZo3DSurfaceFrame::MakeBoundary(CZoArray& out, const CZoArray& starts, const CZoArray& ends)
{
    const size_t m = std::min(starts.size(), ends.size());
    if (m == 0)
        return false;
    // The edges (other than the first) at each vertex, in extraction order.
    std::unordered_map<DWORD, std::vector<size_t>> at;
    for (size_t e = 1; e < m; ++e) {
        at[starts[e]].push_back(e);
        if (ends[e] != starts[e])
            at[ends[e]].push_back(e);
    }
    out.clear();
    out.push_back(starts[0]);
    out.push_back(ends[0]);
    while (out.size() < m) {
        const DWORD last = out.back(), prev = out[out.size() - 2];
        bool extended = false;
        auto it = at.find(last);
        if (it != at.end()) {
            for (size_t e : it->second) {
                // Edges match in either direction, since neighbouring facets may be wound
                // differently. Comparing with `prev` keeps the walk from turning back along the
                // edge it came by.
                if (starts[e] == last && ends[e] != prev) {
                    out.push_back(ends[e]);
                    extended = true;
                    break;
                }
                if (ends[e] == last && starts[e] != prev) {
                    out.push_back(starts[e]);
                    extended = true;
                    break;
                }
            }
        }
        if (!extended)
            return false;
    }
    // The loop's first m - 1 vertices must all differ.
    std::vector<DWORD> head(out.begin(), out.begin() + std::ptrdiff_t(m - 1));
    std::sort(head.begin(), head.end());
    return std::adjacent_find(head.begin(), head.end()) == head.end();
}

// The outline must be one closed loop. A closed body such as the four faces of a tetrahedron has
// no edge with a single holder, and an empty list has no edges at all, so both end in the
// exception with no vertices kept. Null just clears the outline.
void CZo3DSurfaceFrame::SetFacets(const CZoArray* ids)
{
    SetModifiedFlag(true);
    m_vertices.clear();
    if (!ids)
        return;
    CZo3DFacetSet* facets = GetModel() ? GetModel()->GetFacetSet() : nullptr;
    if (!facets)
        throw CZoException(ids->empty() ? 0 : ids->front(), CZoException::notFound, QStringLiteral("not found Facet"));
    CZoArray starts, ends, loop;
    ExtractBoundary(facets, ids, starts, ends);
    if (!MakeBoundary(loop, starts, ends)) {
        m_vertices.clear();
        throw NoBoundary();
    }
    m_vertices = std::move(loop);
}

void CZo3DSurfaceFrame::SetVertices(const CZoArray* ids)
{
    m_vertices = ids ? *ids : CZoArray();
    SetModifiedFlag(true);
}

// Judges the points now in the line, which come from the last Update or from the archive, not a
// vertex list set since then.
int CZo3DSurfaceFrame::GetSide(int sym) const
{
    const csCoordSet3f* points = m_pLine->getCoordSet();
    return CZo3DMath::WhichSide(points ? *points : csCoordSet3f(), sym);
}

// Shows the points as one strip, or none when there are no points. CalcLength measures an open
// polyline, so the caller must repeat the first point at the end: a unit square needs five points
// to get the perimeter 4, as four would give 3.
void CZo3DSurfaceFrame::InstallPoints(csCoordSet3f* points)
{
    m_pLine->setCoordSet(points);
    m_pLine->setPrimLengths({points->getCount()});
    m_pLine->setPrimCount(points->getCount() > 0 ? 1 : 0);
    m_perimeter = float(CZo3DMath::CalcLength(*points));
}

// An empty vertex list is no error here: the line keeps the points it has. Otherwise the vertex
// centres are read again, so moved vertices show only after an Update with the modified flag set.
void CZo3DSurfaceFrame::Update()
{
    if (IsModified() && !m_vertices.empty()) {
        CZo3DVertexSet* vertices = GetModel() ? GetModel()->GetVertexSet() : nullptr;
        try {
            if (!vertices)
                throw CZoException(m_vertices.front(), CZoException::notFound, QStringLiteral("not found vertex"));
            auto* points = new csCoordSet3f(int(m_vertices.size()) + 1);
            // This reference frees the new point set if a vertex lookup throws before the line has
            // taken it.
            csRef<csCoordSet3f> hold = points;
            for (size_t i = 0; i < m_vertices.size(); ++i)
                (*points)[int(i)] = vertices->GetVertex(m_vertices[i])->GetCenter();
            (*points)[int(m_vertices.size())] = (*points)[0];
            InstallPoints(points);
        } catch (const CZoException&) {
            // Whatever library exception stopped the build, the caller sees one failure code for
            // the frame; the id of the vertex concerned is not passed on.
            throw CZoException(ZoId::Make(0, ZoId::kSurfaceShape), CZoException::geometryFailed,
                               QStringLiteral("3DSurfaceFrame: Fail MakeGeometry"));
        }
    }
    CZo3DObject::Update();
}

void CZo3DSurfaceFrame::Serialize(CArchive& ar)
{
    CZo3DShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_vertices.size());
        for (DWORD v : m_vertices)
            ar << v;
        // The points are stored beside the vertex ids, so loading can show the line and work out
        // the perimeter without a vertex set.
        const csCoordSet3f* points = m_pLine->getCoordSet();
        const int m = points ? points->getCount() : 0;
        ar.WriteCount(uint64_t(m));
        for (int i = 0; i < m; ++i)
            ar << (*points)[i][0] << (*points)[i][1] << (*points)[i][2];
        return;
    }
    const uint64_t n = ar.ReadCount(sizeof(DWORD));
    CZoArray ids(n);
    for (DWORD& v : ids)
        ar >> v;
    m_vertices = std::move(ids);
    const uint64_t m = ar.ReadCount(3 * sizeof(float));
    csRef<csCoordSet3f> points = new csCoordSet3f(int(m));
    for (uint64_t i = 0; i < m; ++i)
        ar >> (*points)[int(i)][0] >> (*points)[int(i)][1] >> (*points)[int(i)][2];
    InstallPoints(points);
}

// --- surface --------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DSurface, CZo3DModelGroup)

const csType* CZo3DSurface::getClassType()
{
    static const csType type("CZo3DSurface", CZo3DModelGroup::getClassType());
    return &type;
}

CZo3DSurface::CZo3DSurface(CZo3DModel* model)
    : CZo3DModelGroup(model)
{
    Init();
}

CZo3DSurface::~CZo3DSurface() = default;

// Frame and body each get a group of their own, apart from the vertex group that Update fills. The
// shapes take the model known now, so a later change must go through SetModel to reach them.
void CZo3DSurface::Init()
{
    m_pFrameGroup = new CZo3DGroup;
    m_pFrameGroup->SetID(ZoId::Make(0, ZoId::kSurfaceSubGroup));
    m_pFrame = new CZo3DSurfaceFrame(GetModel());
    m_pFrameGroup->addChild(m_pFrame);
    addChild(m_pFrameGroup);
    m_pBodyGroup = new CZo3DGroup;
    m_pBodyGroup->SetID(ZoId::Make(0, ZoId::kSurfaceSubGroup));
    m_pBody = new CZo3DSurfaceBody(GetModel());
    m_pBodyGroup->addChild(m_pBody);
    addChild(m_pBodyGroup);
    m_pVertexGroup = new CZo3DGroup;
    addChild(m_pVertexGroup);
}

void CZo3DSurface::SetModel(CZo3DModel* model)
{
    CZo3DModelGroup::SetModel(model);
    m_pBody->SetModel(model);
    m_pFrame->SetModel(model);
}

// The id must be in place before facets are set: the body takes and releases facet references
// under it, and the set's index stores it. A change while facets are held would leave both under
// the old id.
void CZo3DSurface::SetID(DWORD id)
{
    CZo3DModelGroup::SetID(id);
    m_pBody->SetSurfaceID(id);
    m_pFrame->SetSurfaceID(id);
}

void CZo3DSurface::SetName(const QString& name)
{
    CZo3DModelGroup::SetName(name);
    m_pBody->SetName(QStringLiteral("%1 (shape)").arg(name));
    m_pFrame->SetName(QStringLiteral("%1 (frame)").arg(name));
}

// Updates the body first, then the frame. If the frame finds no outline, the exception leaves the
// body already holding the new facets, and the caller has to undo that, as
// CZo3DSurfaceSet::AddSurface does through Remove.
void CZo3DSurface::SetFacets(const CZoArray* ids)
{
    SetModifiedFlag(true);
    // This must be a copy, since the body replaces its list below and the index entry can be found
    // only through the old one.
    const CZoArray before = m_pBody->GetFacets();
    // Runs on leaving the function, by return or by exception, so the index entry follows whatever
    // list the body ended up with. A surface outside a set has no owner and skips this.
    struct Reindex {
        CZo3DSurface* surface;
        const CZoArray& before;
        ~Reindex()
        {
            if (CZo3DSurfaceSet* owner = surface->m_pIndexOwner) {
                owner->Unindex(surface, before);
                owner->Index(surface);
            }
        }
    } reindex{this, before};
    m_pBody->SetFacets(ids);
    m_pFrame->SetFacets(ids);
}

void CZo3DSurface::Update()
{
    if (IsModified()) {
        // Body and frame rebuild only when their own flags are set, so a change marked on the
        // surface alone has to be passed down to them.
        m_pBody->SetModifiedFlag(true);
        m_pBody->Update();
        m_pFrame->SetModifiedFlag(true);
        m_pFrame->Update();
        m_pVertexGroup->removeAllChildren();
        CZo3DFacetSet* facets = GetModel() ? GetModel()->GetFacetSet() : nullptr;
        CZo3DVertexSet* vertices = GetModel() ? GetModel()->GetVertexSet() : nullptr;
        if (facets && vertices) {
            for (DWORD f : m_pBody->GetFacets()) {
                for (DWORD v : facets->GetFacet(f)->GetVertices())
                    m_pVertexGroup->addChild(vertices->GetVertex(v));
            }
            // The vertex group is refilled on each rebuild, and its visibility is taken again from
            // the model's group of referenced vertices.
            m_pVertexGroup->Show(vertices->GetGroup(ZO_REF_REFERENCED)->IsVisible());
        }
    }
    CZo3DObject::Update();
}

// Colours the body only; the frame keeps its own colour.
void CZo3DSurface::SetColor(const csVec3f& colour, EZoFace face)
{
    m_pBody->SetColor(colour, face);
}

void CZo3DSurface::GetColor(csVec3f& colour, EZoFace face) const
{
    m_pBody->GetColor(colour, face);
}

void CZo3DSurface::SetTransparency(float transparency)
{
    m_pBody->GetMaterial(ZO_FRONT)->setTransparency(transparency);
    m_pBody->GetMaterial(ZO_BACK)->setTransparency(transparency);
}

// Tries each facet against the other surface's facets until one mirrors it, so the time grows with
// the product of the two counts. Both lists are looked up in this surface's model, and an unknown
// facet of this surface makes the answer false.
bool CZo3DSurface::IsSymmetry(const CZo3DSurface* other, int sym) const
{
    if (!other || other->m_pBody->GetFacetCount() != m_pBody->GetFacetCount())
        return false;
    CZo3DFacetSet* facets = GetModel() ? GetModel()->GetFacetSet() : nullptr;
    if (!facets)
        return false;
    for (DWORD f : m_pBody->GetFacets()) {
        CZo3DFacet* facet = facets->Lookup(f);
        if (!facet)
            return false;
        bool matched = false;
        for (DWORD g : other->m_pBody->GetFacets()) {
            CZo3DFacet* candidate = facets->Lookup(g);
            if (candidate && facet->IsSymmetry(candidate, sym)) {
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

int CZo3DSurface::GetFacetList(CZoArray& out) const
{
    out = m_pBody->GetFacets();
    return int(out.size());
}

int CZo3DSurface::GetFrameVertexList(CZoArray& out) const
{
    out = m_pFrame->GetVertices();
    return int(out.size());
}

void CZo3DSurface::Serialize(CArchive& ar)
{
    CZo3DModelGroup::Serialize(ar);
    if (ar.IsStoring()) {
        m_pBody->Serialize(ar);
        m_pFrame->Serialize(ar);
        return;
    }
    m_pBody->Serialize(ar);
    // Sets the shape ids anew and raises the counts to at least 1, as the constructor does. The
    // surface id comes from this object, whose own part was read first.
    m_pBody->SetID(ZoId::Make(0, ZoId::kSurfaceShape));
    if (m_pBody->GetRefCount() < 1)
        m_pBody->SetRefCount(1);
    m_pBody->SetSurfaceID(GetID());
    // The body brought only facet ids from the archive and needs a rebuild, while the frame
    // brought its points along.
    m_pBody->SetModifiedFlag(true);
    m_pFrame->Serialize(ar);
    m_pFrame->SetID(ZoId::Make(0, ZoId::kSurfaceShape));
    if (m_pFrame->GetRefCount() < 1)
        m_pFrame->SetRefCount(1);
    m_pFrame->SetSurfaceID(GetID());
}

CArchive& operator>>(CArchive& ar, CZo3DSurface*& out)
{
    out = ZoReadObject<CZo3DSurface>(ar);
    return ar;
}

// --- surface set ----------------------------------------------------------------------------------

const csType* CZo3DSurfaceSet::getClassType()
{
    static const csType type("CZo3DSurfaceSet", CZo3DModelGroup::getClassType());
    return &type;
}

CZo3DSurfaceSet::CZo3DSurfaceSet(CZo3DModel* model)
    : CZo3DModelSet<CZo3DSurface>(model)
{
}

// A surface held elsewhere may outlive the set. Without this, its next SetFacets would call into a
// destroyed index.
CZo3DSurfaceSet::~CZo3DSurfaceSet()
{
    ForEachMember([](CZo3DSurface* s) { s->m_pIndexOwner = nullptr; });
}

void CZo3DSurfaceSet::Index(CZo3DSurface* surface)
{
    m_byFacets[KeyOfIds(surface->GetBody()->GetFacets())].push_back(surface->GetID());
}

// `facets` must be the list the surface was indexed under, as it picks the bucket. Emptied buckets
// are dropped.
void CZo3DSurfaceSet::Unindex(CZo3DSurface* surface, const CZoArray& facets)
{
    auto it = m_byFacets.find(KeyOfIds(facets));
    if (it == m_byFacets.end())
        return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), surface->GetID());
    if (pos != list.end())
        list.erase(pos);
    if (list.empty())
        m_byFacets.erase(it);
}

void CZo3DSurfaceSet::AddSurface(CZo3DSurface* surface)
{
    if (!surface)
        return;
    // The scene comes first because the map does not own its members: as a child, the surface is
    // held by the group.
    addChild(surface);
    // Another surface under the same id loses its index entry and its link to this set before the
    // map entry is replaced, so its later list changes no longer touch the index.
    if (CZo3DSurface* const* old = m_map.Find(surface->GetID()); old && *old && *old != surface) {
        Unindex(*old, (*old)->GetBody()->GetFacets());
        (*old)->m_pIndexOwner = nullptr;
    }
    m_map.SetAt(surface->GetID(), surface);
    // Adding the same surface again must not index it twice, or one Unindex would leave an entry
    // behind.
    if (surface->m_pIndexOwner != this) {
        surface->m_pIndexOwner = this;
        Index(surface);
    }
}

CZo3DSurface* CZo3DSurfaceSet::GetSurface(DWORD id) const
{
    CZo3DSurface* s = ZoId::Type(id) == ZoId::kSurface ? Lookup(id) : nullptr;
    if (!s)
        throw CZoException(id, CZoException::notFound, QStringLiteral("Surface"));
    return s;
}

// Facet order does not matter but repeats do: {7, 5} finds a surface made of {5, 7}, while {5, 5,
// 7} does not. Id 0 means nothing found.
bool CZo3DSurfaceSet::FindSurface(const CZoArray& facetIds, DWORD& id) const
{
    id = 0;
    auto it = m_byFacets.find(KeyOfIds(facetIds));
    if (it == m_byFacets.end())
        return false;
    CZoArray wanted = facetIds;
    std::sort(wanted.begin(), wanted.end());
    for (DWORD candidate : it->second) {
        CZo3DSurface* s = Lookup(candidate);
        if (!s)
            continue;
        CZoArray have = s->GetBody()->GetFacets();
        std::sort(have.begin(), have.end());
        // When several surfaces have the same facets, the map's visiting order decides, not the
        // order in which they were indexed.
        if (have == wanted && (id == 0 || m_map.IsVisitedAfter(id, candidate)))
            id = candidate;
    }
    return id != 0;
}

DWORD CZo3DSurfaceSet::AddSurface(const CZoArray& facetIds, bool checkDup, DWORD id)
{
    DWORD found = 0;
    if (checkDup && FindSurface(facetIds, found))
        throw CZo3DModelException(found, CZoException::alreadyExists, QString());
    CZo3DSurface* made = nullptr;
    try {
        if (id == 0)
            GetUniqueID(ZoId::kSurface, id);
        made = new CZo3DSurface(GetModel());
        made->SetID(id);
        // The surface joins the set while still empty; SetFacets below then moves its index entry
        // to the real list. Its id is already set, because map, index and facet references all use
        // it.
        AddSurface(made);
        made->SetName(QStringLiteral("Surface #%1").arg(ZoId::Number(id)));
        made->ShowBody(m_bodyVisible);
        made->ShowFrame(m_frameVisible);
        made->SetFacets(&facetIds);
        made->Update();
    } catch (...) {
        // Undoes a half-made surface only if it reached the map under this id. The inner handler
        // swallows a failure of the undo, so the caller gets the first exception.
        if (made && Lookup(id) == made) {
            try {
                Remove(id);
            } catch (const CZoException&) {
                // A facet it could not hold: nothing more to give back.
            }
        }
        throw;
    }
    return id;
}

// Refuses a referenced surface before anything is changed. After that the surface leaves the set
// in any case, even when releasing its facets throws.
void CZo3DSurfaceSet::Remove(DWORD id)
{
    CZo3DSurface* surface = GetSurface(id);
    if (surface->IsReferenced())
        throw CZoException(id, CZoException::stillReferenced, QStringLiteral("Can not delete surface."));
    // Declared before `leave`, so it is destroyed after it: the surface stays alive while its
    // parents let go of it.
    csRef<CZo3DSurface> hold = surface;
    // The surface leaves the map and the scene even if a facet cannot be given back.
    struct Leave {
        CZo3DSurfaceSet* set;
        CZo3DSurface* surface;
        DWORD id;
        ~Leave()
        {
            // SetFacets has already moved the index entry to the list the body now has, so that
            // list finds it.
            set->Unindex(surface, surface->GetBody()->GetFacets());
            surface->m_pIndexOwner = nullptr;
            set->m_map.RemoveKey(id);
            while (surface->getParentCount() > 0)
                surface->getParent(surface->getParentCount() - 1)->removeChild(surface);
        }
    } leave{this, surface, id};
    surface->SetFacets(nullptr);
}

bool CZo3DSurfaceSet::AddRef(DWORD surfaceId, DWORD refId)
{
    return GetSurface(surfaceId)->CZoObject::AddRef(refId);
}

bool CZo3DSurfaceSet::DelRef(DWORD surfaceId, DWORD refId)
{
    return GetSurface(surfaceId)->CZoObject::DelRef(refId);
}

// Copies the facets first and builds a new surface from the copies under the next free id, so the
// two surfaces name different facet lists.
DWORD CZo3DSurfaceSet::Duplicate(DWORD id)
{
    CZo3DSurface* surface = GetSurface(id);
    CZo3DFacetSet* facets = GetModel() ? GetModel()->GetFacetSet() : nullptr;
    if (!facets)
        throw CZoException(id, CZoException::notFound, QStringLiteral("not found Facet"));
    CZoArray copies;
    for (DWORD f : surface->GetBody()->GetFacets())
        copies.push_back(facets->DuplicateFacet(f));
    return AddSurface(copies, false, 0);
}

void CZo3DSurfaceSet::ShowBody(bool show)
{
    ForEachMember([&](CZo3DSurface* s) { s->ShowBody(show); });
    // Remembered for surfaces made later, which AddSurface shows or hides to match.
    m_bodyVisible = show;
}

void CZo3DSurfaceSet::ShowFrame(bool show)
{
    ForEachMember([&](CZo3DSurface* s) { s->ShowFrame(show); });
    m_frameVisible = show;
}

void CZo3DSurfaceSet::Serialize(CArchive& ar)
{
    CZo3DModelGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint32_t(m_bodyVisible ? 1 : 0) << uint32_t(m_frameVisible ? 1 : 0);
        std::vector<CZo3DSurface*> live;
        // The scene children decide what is stored and in which order. Other child types and
        // surfaces marked deleted are left out, so the count is written only after this filtering.
        for (int i = 0; i < getChildCount(); ++i) {
            if (!getChild(i)->isOfType(CZo3DSurface::getClassType()))
                continue;
            auto* s = static_cast<CZo3DSurface*>(getChild(i));
            if (!s->IsDeleted())
                live.push_back(s);
        }
        ar.WriteCount(live.size());
        for (CZo3DSurface* s : live)
            ar.WriteObject(s);
        return;
    }
    uint32_t body = 1, frame = 1;
    ar >> body >> frame;
    m_bodyVisible = body != 0;
    m_frameVisible = frame != 0;
    const uint64_t n = ar.ReadCount(1);
    for (uint64_t i = 0; i < n; ++i) {
        csRef<CZo3DSurface> s = ZoReadObject<CZo3DSurface>(ar);
        if (!s)
            ar.Fail(QStringLiteral("a surface set holds an empty entry"));
        const DWORD id = s->GetID();
        // Running numbers start at 1, so number 0 cannot belong to a surface of a set.
        if (ZoId::Type(id) != ZoId::kSurface || ZoId::Number(id) == 0)
            ar.Fail(QStringLiteral("a surface carries the id %1 of another kind of object").arg(id));
        if (m_map.Contains(id))
            ar.Fail(QStringLiteral("two surfaces carry the id %1").arg(id));
        // The archive holds no model pointer, and Update needs the model to reach the facets and
        // vertices.
        s->SetModel(GetModel());
        s->SetModifiedFlag(true);
        try {
            s->Update();
        } catch (const CZoException&) {
            continue; // a surface that cannot be built is left out
        }
        // Added only after a successful build, so a surface left out takes up neither its id nor
        // an index entry. The facet list is already loaded, so it is indexed under its real key at
        // once.
        AddSurface(s.get());
    }
}
