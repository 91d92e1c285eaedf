/*
 * Turns ordered lists of vertex ids into drawable facets and keeps those facets in a set that can
 * be searched by vertices. A change to a facet's list updates the vertex references, refiles the
 * facet in its owner's index and marks it modified; Update then checks the list and calls the
 * subclass's MakeGeometry, which ends in UpdateGeometry. Polygon, strip and fan differ in how they
 * order and split the points and in which edits they allow. The set creates, mirrors, retypes,
 * removes and stores facets, and its index must match each filed facet's current list.
 */
#include "zo3dgl/CZo3DFacet.h"

#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include "opvex/csGeometry.h"

#include <algorithm>
#include <cmath>
#include <span>

// --- facet shape ----------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DFacetShape, CZo3DShape)

const csType* CZo3DFacetShape::getClassType()
{
    static const csType type("CZo3DFacetShape", CZo3DShape::getClassType());
    return &type;
}

CZo3DFacetShape::CZo3DFacetShape()
{
    SetID(ZoId::Make(0, ZoId::kFacetShape));
    SetRefCount(1);
    SetColor(csVec3f(0.0f, 1.0f, 1.0f), ZO_FRONT);
    SetColor(csVec3f(0.0f, 1.0f, 1.0f), ZO_BACK);
}

// --- facet ----------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DFacet, CZo3DModelGroup)

const csType* CZo3DFacet::getClassType()
{
    static const csType type("CZo3DFacet", CZo3DModelGroup::getClassType());
    return &type;
}

// Init makes the shape without any geometry. A subclass constructor has to follow with
// InitGeometry, since its UpdateGeometry writes into that object.
CZo3DFacet::CZo3DFacet(CZo3DModel* model)
    : CZo3DModelGroup(model)
{
    Init();
}

CZo3DFacet::~CZo3DFacet()
{
    if (m_pGeometry)
        m_pGeometry->unref();
}

void CZo3DFacet::Init()
{
    m_pShape = new CZo3DFacetShape;
    addChild(m_pShape);
    m_pVertexGroup = new CZo3DGroup;
    addChild(m_pVertexGroup);
}

void CZo3DFacet::InitGeometry(csPointGeometry* geometry)
{
    // The new geometry is referenced before the old one is released, so passing the geometry
    // already held does not destroy it.
    geometry->ref();
    if (m_pGeometry)
        m_pGeometry->unref();
    m_pGeometry = geometry;
    m_pShape->removeAllGeometries();
    m_pShape->addGeometry(geometry);
}

void CZo3DFacet::SetID(DWORD id)
{
    CZo3DModelGroup::SetID(id);
    // The shape keeps its own copy of the facet's id, so the two are set together.
    m_pShape->SetFacetID(id);
}

void CZo3DFacet::SetName(const QString& name)
{
    CZo3DModelGroup::SetName(name);
    m_pShape->SetName(name);
}

CZo3DVertexSet* CZo3DFacet::VertexSet() const
{
    return GetModel() ? GetModel()->GetVertexSet() : nullptr;
}

namespace {
CZo3DVertexSet& NeedVertexSet(CZo3DVertexSet* set, DWORD id)
{
    if (!set)
        throw CZoException(id, CZoException::notFound, QStringLiteral("not found vertex"));
    return *set;
}
} // namespace

void CZo3DFacet::ListChanged(const CZoArray& before)
{
    // A facet has no owner until the set adds it, so lists set during construction skip the index.
    // The old list is needed because the index key is computed from it.
    if (m_pIndexOwner) {
        m_pIndexOwner->Unindex(this, before);
        m_pIndexOwner->Index(this);
    }
}

// Gives back the references on the old vertices, then takes over the new list and references its
// vertices; null just empties the list. The argument must not be this facet's own list, which is
// cleared before the copy is made.
void CZo3DFacet::SetVertices(const CZoArray* ids)
{
    SetModifiedFlag(true);
    const CZoArray before = m_vertices;
    CZo3DVertexSet* set = VertexSet();
    // Whatever happens below, the index follows the list.
    struct Reindex {
        CZo3DFacet* facet;
        const CZoArray& before;
        // Runs on a throw as well, so the facet is filed under whatever list it holds at that
        // moment: the old one, none or the new one.
        ~Reindex() { facet->ListChanged(before); }
    } reindex{this, before};
    for (DWORD v : before)
        NeedVertexSet(set, v).DelRef(v, GetID());
    m_vertices.clear();
    if (!ids)
        return;
    // The list is in place before any reference is taken. Both loops run in list order, so after a
    // throw here a call with null gives back the references already taken before it reaches the
    // first vertex without one.
    m_vertices = *ids;
    for (DWORD v : m_vertices)
        NeedVertexSet(set, v).AddRef(v, GetID());
}

int CZo3DFacet::GetVertexIndex(DWORD id) const
{
    auto it = std::find(m_vertices.begin(), m_vertices.end(), id);
    return it == m_vertices.end() ? -1 : int(it - m_vertices.begin());
}

// Collects the centres in list order. On false the output may hold the centres found before the
// failing id, so callers must not use it. Without a vertex set only an empty list succeeds.
bool CZo3DFacet::VertexCentres(std::vector<csVec3f>& out) const
{
    out.clear();
    CZo3DVertexSet* set = VertexSet();
    if (!set)
        return m_vertices.empty();
    for (DWORD v : m_vertices) {
        CZo3DVertex* vertex = set->Lookup(v);
        if (!vertex || ZoId::Type(v) != ZoId::kVertex)
            return false;
        out.push_back(vertex->GetCenter());
    }
    return true;
}

bool CZo3DFacet::IsStraightLine() const
{
    // The list must not be empty, since its first vertex is the reference point; Update tests the
    // count before it calls this.
    CZo3DVertexSet& set = NeedVertexSet(VertexSet(), m_vertices.empty() ? 0 : m_vertices[0]);
    const csVec3f ref = set.GetVertex(m_vertices[0])->GetCenter();
    // One bit for each coordinate in which some vertex lies more than 0.001 from the first. At
    // most one bit means a line parallel to an axis, or a single spot: (0,0,0), (0,2,0), (0,5,0)
    // gives 2 and is true, while (0,0,0), (1,0,0), (1,1,0) gives 3 and is false.
    int bits = 0;
    for (size_t i = 1; i < m_vertices.size(); ++i) {
        const csVec3f c = set.GetVertex(m_vertices[i])->GetCenter();
        if (std::fabs(c[0] - ref[0]) > 0.001f)
            bits |= 1;
        if (std::fabs(c[1] - ref[1]) > 0.001f)
            bits |= 2;
        if (std::fabs(c[2] - ref[2]) > 0.001f)
            bits |= 4;
    }
    return bits == 0 || bits == 1 || bits == 2 || bits == 4;
}

void CZo3DFacet::Update()
{
    // Geometry is remade only after a change, but the vertex group is refilled on each call. A
    // throw here leaves before the base class's Update runs.
    if (IsModified()) {
        if (m_vertices.size() <= 2)
            throw CZoException(GetID(), CZoException::geometryFailed, QStringLiteral("vertex < 3"));
        if (IsStraightLine())
            throw CZoException(GetID(), CZoException::geometryFailed, QStringLiteral("Straight Line"));
        if (!MakeGeometry())
            throw CZoException(GetID(), CZoException::geometryFailed, QStringLiteral("Fail MakeGeometry"));
    }
    RebuildVertexGroup();
    CZo3DObject::Update();
}

void CZo3DFacet::RebuildVertexGroup()
{
    m_pVertexGroup->removeAllChildren();
    CZo3DVertexSet* set = VertexSet();
    if (!set)
        return;
    // The children are the vertex set's own nodes, not copies, so a vertex used by several facets
    // hangs under each of them. The group's visibility is copied from the set's referenced group
    // at this moment.
    for (DWORD v : m_vertices)
        m_pVertexGroup->addChild(set->GetVertex(v));
    m_pVertexGroup->Show(set->GetGroup(ZO_REF_REFERENCED)->IsVisible());
}

void CZo3DFacet::UpdateGeometry(int, csCoordSet3f*, csNormalSet3f*) {}

void CZo3DFacet::GetTriSet(csCoordSet3f&) const {}

bool CZo3DFacet::CanInsertVertex(DWORD a, DWORD b) const
{
    if (a == b)
        return false;
    const int ia = GetVertexIndex(a), ib = GetVertexIndex(b);
    if (ia < 0 || ib < 0)
        return false;
    const int n = GetVertexCount();
    // Neighbours in the list form an edge, and so do the first and last, which close the loop.
    // With four vertices, positions 0 and 3 are accepted and 0 and 2 are not.
    return std::abs(ia - ib) == 1 || (std::min(ia, ib) == 0 && std::max(ia, ib) == n - 1);
}

bool CZo3DFacet::CanRemoveVertex(DWORD v) const
{
    // At least three vertices must remain, the minimum that Update accepts.
    return GetVertexIndex(v) >= 0 && GetVertexCount() > 3;
}

bool CZo3DFacet::InsertVertex(DWORD a, DWORD b, DWORD v)
{
    if (!CanInsertVertex(a, b))
        return false;
    const int ia = GetVertexIndex(a), ib = GetVertexIndex(b);
    const int n = GetVertexCount();
    // On the closing edge the new vertex goes at the end; otherwise it goes before the later of
    // the two. With four vertices, 1 and 2 insert at 2, and 0 and 3 append at 4. With only two
    // vertices, 0 and 1 are plain neighbours, so the new one goes between them.
    const bool wraps = std::min(ia, ib) == 0 && std::max(ia, ib) == n - 1 && n > 2;
    const int at = wraps ? n : std::max(ia, ib);
    // The reference is taken before the list is touched, so a throw here leaves the facet as it
    // was.
    NeedVertexSet(VertexSet(), v).AddRef(v, GetID());
    const CZoArray before = m_vertices;
    m_vertices.insert(m_vertices.begin() + at, v);
    ListChanged(before);
    SetModifiedFlag(true);
    return true;
}

bool CZo3DFacet::RemoveVertex(DWORD v)
{
    if (!CanRemoveVertex(v))
        return false;
    const CZoArray before = m_vertices;
    // Only the list and the vertex group change here; the drawn geometry keeps the old outline
    // until the next Update.
    m_vertices.erase(m_vertices.begin() + GetVertexIndex(v));
    ListChanged(before);
    NeedVertexSet(VertexSet(), v).DelRef(v, GetID());
    RebuildVertexGroup();
    SetModifiedFlag(true);
    return true;
}

bool CZo3DFacet::ReplaceVertex(DWORD oldId, DWORD newId)
{
    if (oldId == newId)
        return true;
    const int at = GetVertexIndex(oldId);
    // A new id already in the list is refused, as the facet would then use one vertex twice.
    if (at < 0 || GetVertexIndex(newId) >= 0)
        return false;
    try {
        CZo3DVertexSet& set = NeedVertexSet(VertexSet(), newId);
        set.AddRef(newId, GetID());
        set.DelRef(oldId, GetID());
        const CZoArray before = m_vertices;
        m_vertices[size_t(at)] = newId;
        ListChanged(before);
        RebuildVertexGroup();
        SetModifiedFlag(true);
    } catch (const CZoException&) {
        return false;
    }
    return true;
}

int CZo3DFacet::GetSide(int sym) const
{
    csCoordSet3f points;
    CZo3DVertexSet* set = VertexSet();
    for (DWORD v : m_vertices) {
        CZo3DVertex* vertex = set ? set->Lookup(v) : nullptr;
        points.points().push_back(vertex ? vertex->GetCenter() : csVec3f());
    }
    return CZo3DMath::WhichSide(points, sym);
}

// Mirrors each vertex and looks for a model vertex within 0.001 of the result that the other facet
// uses. The order of the vertices is not compared, but both facets must have the same type and
// count.
bool CZo3DFacet::IsSymmetry(const CZo3DFacet* other, int sym) const
{
    if (!other || other->GetVertexCount() != GetVertexCount() || other->GetType() != GetType())
        return false;
    CZo3DVertexSet* set = VertexSet();
    if (!set)
        return false;
    for (DWORD v : m_vertices) {
        CZo3DVertex* vertex = set->Lookup(v);
        csVec3f p = vertex ? vertex->GetCenter() : csVec3f();
        CZo3DMath::GetSymPoint(p, sym);
        DWORD found = 0;
        if (!set->FindVertex(p, found, 0.001f) || other->GetVertexIndex(found) < 0)
            return false;
    }
    return true;
}

bool CZo3DFacet::AddRef(DWORD id)
{
    CZo3DModelGroup::AddRef(id);
    // A facet is shown only while nothing references it; DelRef shows it again when the last
    // reference goes.
    Show(!IsReferenced());
    return true;
}

bool CZo3DFacet::DelRef(DWORD id)
{
    if (!CZo3DModelGroup::DelRef(id))
        return false;
    Show(!IsReferenced());
    return true;
}

namespace {
void WritePoints(CArchive& ar, const csCoordSet3f* set)
{
    // A null set is written as a count of zero, so it is read back as an empty set and not as
    // null.
    const int n = set ? set->getCount() : 0;
    ar.WriteCount(uint64_t(n));
    for (int i = 0; i < n; ++i)
        ar << (*set)[i][0] << (*set)[i][1] << (*set)[i][2];
}

template <class Set>
Set* ReadPoints(CArchive& ar)
{
    const uint64_t n = ar.ReadCount(3 * sizeof(float));
    // Returned without a reference of its own; the caller has to hold it in a csRef.
    auto* set = new Set(int(n));
    for (uint64_t i = 0; i < n; ++i)
        ar >> (*set)[int(i)][0] >> (*set)[int(i)][1] >> (*set)[int(i)][2];
    return set;
}
} // namespace

void CZo3DFacet::SerializeGeometry(CArchive& ar)
{
    m_pShape->Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint32_t(m_pGeometry ? m_pGeometry->getPrimCount() : 0);
        WritePoints(ar, m_pGeometry ? m_pGeometry->getCoordSet() : nullptr);
        WritePoints(ar, m_pGeometry ? m_pGeometry->getNormalSet() : nullptr);
        return;
    }
    // The identity read with the shape is overwritten, so the shape always belongs to this facet
    // whatever the archive held.
    m_pShape->SetID(ZoId::Make(0, ZoId::kFacetShape));
    if (m_pShape->GetRefCount() < 1)
        m_pShape->SetRefCount(1);
    m_pShape->SetFacetID(GetID());
    uint32_t primitives = 0;
    ar >> primitives;
    csRef<csCoordSet3f> coords = ReadPoints<csCoordSet3f>(ar);
    csRef<csNormalSet3f> normals = ReadPoints<csNormalSet3f>(ar);
    // The count comes from the archive and later sizes the list of primitive lengths, so it is
    // checked against the points first. Two separate triangles over six points pass.
    if (primitives > uint32_t(coords->getCount()))
        ar.Fail(QStringLiteral("facet %1 claims %2 primitives over %3 points").arg(GetID()).arg(primitives).arg(coords->getCount()));
    UpdateGeometry(int(primitives), coords, normals);
}

void CZo3DFacet::Serialize(CArchive& ar)
{
    CZo3DModelGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_vertices.size());
        for (DWORD v : m_vertices)
            ar << v;
        ar << m_area;
    } else {
        const uint64_t n = ar.ReadCount(sizeof(DWORD));
        CZoArray ids(n);
        for (DWORD& v : ids)
            ar >> v;
        // Assigned directly and not through SetVertices, so reading takes no vertex references and
        // leaves the index alone. The facet set files the facet later, in AddFacet.
        m_vertices = std::move(ids);
        ar >> m_area;
    }
    SerializeGeometry(ar);
}

CArchive& operator>>(CArchive& ar, CZo3DFacet*& out)
{
    out = ZoReadObject<CZo3DFacet>(ar);
    return ar;
}

// --- polygon --------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DPolygon, CZo3DFacet)

const csType* CZo3DPolygon::getClassType()
{
    static const csType type("CZo3DPolygon", CZo3DFacet::getClassType());
    return &type;
}

CZo3DPolygon::CZo3DPolygon(CZo3DModel* model)
    : CZo3DFacet(model)
{
    InitGeometry(new csTriSet);
}

bool CZo3DPolygon::MakeGeometry()
{
    std::vector<csVec3f> centres;
    if (!VertexCentres(centres) || centres.size() < 3)
        return false;
    const int n = int(centres.size());
    // Triangulation is tried from each vertex in turn until one start works. The loop repeats its
    // first point at the end: with four vertices and start 1 it is 1, 2, 3, 0, 1. False means that
    // no start worked, and the old geometry then stays.
    for (int s = 0; s < n; ++s) {
        csCoordSet3f loop(n + 1);
        for (int i = 0; i < n; ++i)
            loop[i] = centres[size_t((s + i) % n)];
        loop[n] = loop[0];
        csVec3f normal;
        CZo3DMath::CalcNormal(loop, normal);
        csVec3fArray corners;
        if (!CZo3DMath::Triangulate(loop, normal, corners))
            continue;
        auto* coords = new csCoordSet3f(int(corners.size()));
        coords->setPoints(corners);
        auto* normals = new csNormalSet3f(int(corners.size()));
        CZo3DMath::SetNorms(*coords, *normals);
        SetArea(float(CZo3DMath::CalcArea(*coords)));
        // Three corners make one primitive, so coordinates and normals match one to one.
        UpdateGeometry(int(corners.size() / 3), coords, normals);
        return true;
    }
    return false;
}

void CZo3DPolygon::UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals)
{
    csPointGeometry* g = GetGeometry();
    g->setPrimCount(primitives);
    g->setCoordSet(coordinates);
    g->setNormalSet(normals);
    g->setCullFace(csGeometry::NO_CULL);
    g->setNormalBind(csGeometry::PER_VERTEX_NORMS);
}

void CZo3DPolygon::GetTriSet(csCoordSet3f& out) const
{
    // The stored points are already separate triangles, so they are copied as they are.
    const csCoordSet3f* coords = GetGeometry()->getCoordSet();
    if (coords)
        out.points() = coords->points();
    else
        out.points().clear();
}

// --- strip ----------------------------------------------------------------------------------------

namespace {
/// Triangles of a strip of m points: the even ones, then the odd ones.
std::vector<csVec3f> StripTriangles(std::span<const csVec3f> s)
{
    std::vector<csVec3f> out;
    const int m = int(s.size());
    // Each even triangle starts at an even point. Five points give 0, 1, 2 and 2, 3, 4 here and 3,
    // 2, 1 below, three triangles in all.
    for (int k = 0; 2 * k + 2 < m; ++k) {
        out.push_back(s[size_t(2 * k)]);
        out.push_back(s[size_t(2 * k + 1)]);
        out.push_back(s[size_t(2 * k + 2)]);
    }
    // Odd triangles are taken backwards, because the turning direction alternates along a strip;
    // this way all normals face the same side.
    for (int k = 0; 2 * k + 3 < m; ++k) {
        out.push_back(s[size_t(2 * k + 3)]);
        out.push_back(s[size_t(2 * k + 2)]);
        out.push_back(s[size_t(2 * k + 1)]);
    }
    return out;
}

std::vector<csVec3f> FanTriangles(std::span<const csVec3f> f)
{
    std::vector<csVec3f> out;
    // The first point is shared by all triangles, so n points give n - 2. Comparing k + 1 with the
    // size avoids an unsigned subtraction that would wrap for an empty list.
    for (size_t k = 1; k + 1 < f.size(); ++k) {
        out.push_back(f[0]);
        out.push_back(f[k]);
        out.push_back(f[k + 1]);
    }
    return out;
}

/// Normals and area of a triangle list, and the geometry of one primitive of all points.
void InstallOnePrimitive(CZo3DFacet& facet, const std::vector<csVec3f>& points,
                         const std::vector<csVec3f>& triangles, float& area)
{
    // Normals and area come from the expanded triangles, while the geometry receives the shorter
    // ordered point list. A strip of five points has nine triangle corners, thus nine normals, but
    // five coordinates.
    csCoordSet3f tris(int(triangles.size()));
    tris.setPoints(triangles);
    auto* normals = new csNormalSet3f(int(triangles.size()));
    CZo3DMath::SetNorms(tris, *normals);
    area = float(CZo3DMath::CalcArea(tris));
    auto* coords = new csCoordSet3f(int(points.size()));
    coords->setPoints(points);
    facet.UpdateGeometry(1, coords, normals);
}

void InstallPrimitives(csPointGeometry* g, int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals)
{
    const int n = coordinates ? coordinates->getCount() : 0;
    g->setCoordSet(coordinates);
    g->setNormalSet(normals);
    // Each primitive is given the full point count as its length, so this suits one primitive over
    // all points, or none. A negative count is raised to zero before the conversion to an unsigned
    // size.
    g->setPrimLengths(std::vector<int>(size_t(std::max(primitives, 0)), n));
    g->setPrimCount(primitives);
    g->setCullFace(csGeometry::NO_CULL);
    g->setNormalBind(csGeometry::PER_VERTEX_NORMS);
}
} // namespace

IMPLEMENT_SERIAL(CZo3DStrip, CZo3DFacet)

const csType* CZo3DStrip::getClassType()
{
    static const csType type("CZo3DStrip", CZo3DFacet::getClassType());
    return &type;
}

CZo3DStrip::CZo3DStrip(CZo3DModel* model)
    : CZo3DFacet(model)
{
    InitGeometry(new csTriStripSet);
}

std::vector<int> CZo3DStrip::StripOrder(int n)
{
    std::vector<int> order;
    if (n <= 0)
        return order;
    // Zigzags across the outline, taking vertices from the front and the back in turn, so that the
    // strip covers the area within the loop. Five vertices give 0, 1, 4, 2, 3 and six give 0, 1,
    // 5, 2, 4, 3.
    order.push_back(0);
    int front = 1, back = n - 1;
    bool fromFront = true;
    while (front <= back) {
        order.push_back(fromFront ? front++ : back--);
        fromFront = !fromFront;
    }
    return order;
}

bool CZo3DStrip::MakeGeometry()
{
    std::vector<csVec3f> centres;
    if (!VertexCentres(centres)) {
        // The drawn geometry is emptied when a vertex cannot be resolved, so the strip does not
        // keep showing its old outline.
        UpdateGeometry(0, new csCoordSet3f, new csNormalSet3f);
        return false;
    }
    std::vector<csVec3f> strip;
    for (int i : StripOrder(int(centres.size())))
        strip.push_back(centres[size_t(i)]);
    float area = 0;
    InstallOnePrimitive(*this, strip, StripTriangles(strip), area);
    SetArea(area);
    return true;
}

void CZo3DStrip::UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals)
{
    InstallPrimitives(GetGeometry(), primitives, coordinates, normals);
}

void CZo3DStrip::GetTriSet(csCoordSet3f& out) const
{
    // The stored points are already in strip order, so StripOrder is not applied again.
    const csCoordSet3f* coords = GetGeometry()->getCoordSet();
    out.setPoints(StripTriangles(coords ? std::span<const csVec3f>(coords->points()) : std::span<const csVec3f>()));
}

bool CZo3DStrip::CanInsertVertex(DWORD a, DWORD b) const
{
    if (!CZo3DFacet::CanInsertVertex(a, b))
        return false;
    const int ia = GetVertexIndex(a), ib = GetVertexIndex(b);
    const int lo = std::min(ia, ib), hi = std::max(ia, ib);
    // The first and last edges of the zigzag are refused. For six vertices the order 0, 1, 5, 2,
    // 4, 3 starts with edge 0-1 and ends with edge 4-3, whose lower index is 3, half the count.
    // For five it ends with 2-3, and 5 / 2 is 2.
    if (lo == 0 && hi == 1)
        return false;
    return lo != GetVertexCount() / 2;
}

// --- fan ------------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DFan, CZo3DFacet)

const csType* CZo3DFan::getClassType()
{
    static const csType type("CZo3DFan", CZo3DFacet::getClassType());
    return &type;
}

CZo3DFan::CZo3DFan(CZo3DModel* model)
    : CZo3DFacet(model)
{
    InitGeometry(new csTriFanSet);
}

bool CZo3DFan::MakeGeometry()
{
    std::vector<csVec3f> centres;
    if (!VertexCentres(centres)) {
        UpdateGeometry(0, new csCoordSet3f, new csNormalSet3f);
        return false;
    }
    float area = 0;
    // The list order is used as it stands, which makes vertex 0 the centre of the fan.
    InstallOnePrimitive(*this, centres, FanTriangles(centres), area);
    SetArea(area);
    return true;
}

void CZo3DFan::UpdateGeometry(int primitives, csCoordSet3f* coordinates, csNormalSet3f* normals)
{
    InstallPrimitives(GetGeometry(), primitives, coordinates, normals);
}

void CZo3DFan::GetTriSet(csCoordSet3f& out) const
{
    const csCoordSet3f* coords = GetGeometry()->getCoordSet();
    out.setPoints(FanTriangles(coords ? std::span<const csVec3f>(coords->points()) : std::span<const csVec3f>()));
}

bool CZo3DFan::CanInsertVertex(DWORD a, DWORD b) const
{
    // Vertex 0 is the fan's centre, so insertion is allowed only on edges between rim vertices.
    // This also rules out the closing edge.
    return CZo3DFacet::CanInsertVertex(a, b) && GetVertexIndex(a) != 0 && GetVertexIndex(b) != 0;
}

bool CZo3DFan::CanRemoveVertex(DWORD v) const
{
    return CZo3DFacet::CanRemoveVertex(v) && GetVertexIndex(v) != 0;
}

// --- facet set ------------------------------------------------------------------------------------

const csType* CZo3DFacetSet::getClassType()
{
    static const csType type("CZo3DFacetSet", CZo3DModelGroup::getClassType());
    return &type;
}

CZo3DFacetSet::CZo3DFacetSet(CZo3DModel* model)
    : CZo3DModelSet<CZo3DFacet>(model)
{
}

CZo3DFacetSet::~CZo3DFacetSet()
{
    // A facet can outlive the set if something else holds it; clearing the pointer stops a later
    // list change from calling into a destroyed index.
    ForEachMember([](CZo3DFacet* f) { f->m_pIndexOwner = nullptr; });
}

uint64_t CZo3DFacetSet::KeyOf(const CZoArray& ids)
{
    CZoArray sorted = ids;
    // Sorting makes the key independent of order: {3, 1, 2} and {1, 2, 3} share one. Different
    // lists can still meet in one key, so FindFacet compares the full lists.
    std::sort(sorted.begin(), sorted.end());
    uint64_t h = 1469598103934665603ull;
    for (DWORD v : sorted) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return h ^ sorted.size();
}

void CZo3DFacetSet::Index(CZo3DFacet* facet)
{
    // Uses the facet's present id and list, so both must be set before it is filed.
    m_byVertices[KeyOf(facet->GetVertices())].push_back(facet->GetID());
}

void CZo3DFacetSet::Unindex(CZo3DFacet* facet, const CZoArray& ids)
{
    // The ids must be the list under which the facet was filed, or its entry is not found and
    // stays. A missing entry is ignored, and an emptied bucket is dropped.
    auto it = m_byVertices.find(KeyOf(ids));
    if (it == m_byVertices.end())
        return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), facet->GetID());
    if (pos != list.end())
        list.erase(pos);
    if (list.empty())
        m_byVertices.erase(it);
}

CZo3DFacet* CZo3DFacetSet::MakeFacet(int type, CZo3DModel* model)
{
    switch (type) {
    case ZO_FACET_POLYGON: return new CZo3DPolygon(model);
    case ZO_FACET_STRIP: return new CZo3DStrip(model);
    case ZO_FACET_FAN: return new CZo3DFan(model);
    default: return nullptr;
    }
}

namespace {
QString KindName(int type, DWORD id)
{
    // Anything that is neither polygon nor strip is called a fan, so callers check the type first.
    const char* kind = type == ZO_FACET_POLYGON ? "Polygon" : type == ZO_FACET_STRIP ? "Strip" : "Fan";
    return QStringLiteral("%1 Facet #%2").arg(QLatin1String(kind)).arg(ZoId::Number(id));
}
} // namespace

CZo3DFacet* CZo3DFacetSet::GetFacet(DWORD id) const
{
    CZo3DFacet* f = ZoId::Type(id) == ZoId::kFacet ? Lookup(id) : nullptr;
    // An id of another kind and an unknown facet both throw, so callers need no null test.
    if (!f)
        throw CZoException(id, CZoException::notFound, QStringLiteral("not found Facet"));
    return f;
}

void CZo3DFacetSet::AddFacet(CZo3DFacet* facet)
{
    if (!facet)
        return;
    addChild(facet);
    // A different facet already under this id loses its index entry and its owner before the map
    // entry is replaced.
    if (CZo3DFacet* const* old = m_map.Find(facet->GetID()); old && *old && *old != facet) {
        Unindex(*old, (*old)->GetVertices());
        (*old)->m_pIndexOwner = nullptr;
    }
    m_map.SetAt(facet->GetID(), facet);
    // Adding a facet that this set already owns does not file it a second time.
    if (facet->m_pIndexOwner != this) {
        facet->m_pIndexOwner = this;
        Index(facet);
    }
}

bool CZo3DFacetSet::FindFacet(const CZoArray& vertexIds, DWORD& id) const
{
    id = 0;
    auto it = m_byVertices.find(KeyOf(vertexIds));
    if (it == m_byVertices.end())
        return false;
    // The comparison ignores order but counts repeats: {1, 1, 2} does not match {1, 2, 2}.
    CZoArray wanted = vertexIds;
    std::sort(wanted.begin(), wanted.end());
    for (DWORD candidate : it->second) {
        CZo3DFacet* f = Lookup(candidate);
        if (!f)
            continue;
        CZoArray have = f->GetVertices();
        std::sort(have.begin(), have.end());
        if (have != wanted)
            continue;
        // The first in map order: the one no other match comes before.
        if (id == 0 || m_map.IsVisitedAfter(id, candidate))
            id = candidate;
    }
    return id != 0;
}

DWORD CZo3DFacetSet::AddFacet(const CZoArray& vertexIds, int type, bool checkDup, DWORD id)
{
    DWORD found = 0;
    if (checkDup && FindFacet(vertexIds, found)) {
        // An existing match is marked as not deleted and reported by an exception that carries its
        // id, not by the return value.
        GetFacet(found)->SetDeleted(false);
        throw CZo3DModelException(found, CZoException::alreadyExists, QString());
    }
    if (type < ZO_FACET_POLYGON || type > ZO_FACET_FAN)
        return 0;
    if (id == 0)
        GetUniqueID(ZoId::kFacet, id);
    csRef<CZo3DFacet> facet = MakeFacet(type, GetModel());
    try {
        // The facet is fully built before it joins the set, so a failure leaves no trace of it in
        // the map or the index. The id comes first because SetVertices registers it with each
        // vertex.
        facet->SetID(id);
        facet->SetName(KindName(type, id));
        facet->SetVertices(&vertexIds);
        facet->Update();
        AddFacet(facet.get());
    } catch (...) {
        try {
            facet->SetVertices(nullptr);
        } catch (const CZoException&) {
            // A vertex that was never referenced: nothing to give back.
        }
        throw;
    }
    return id;
}

DWORD CZo3DFacetSet::AddFacet(DWORD id, int sym, bool checkDup)
{
    CZo3DFacet* facet = GetFacet(id);
    const int side = facet->GetSide(sym);
    if (side == ZO_SIDE_BOTH)
        return id;
    if (side != ZO_SIDE_OTHER && side != ZO_SIDE_THIS)
        return 0;
    CZo3DVertexSet* vertices = GetModel() ? GetModel()->GetVertexSet() : nullptr;
    if (!vertices)
        throw CZoException(id, CZoException::notFound, QStringLiteral("not found vertex"));
    CZoArray mirrored;
    for (DWORD v : facet->GetVertices()) {
        csVec3f p = vertices->GetVertex(v)->GetCenter();
        CZo3DMath::GetSymPoint(p, sym);
        DWORD found = 0;
        // A vertex within 0.001 of the mirrored point is reused, and a new one is made only when
        // there is none. The source order is kept, so a fan's centre stays first.
        if (!vertices->FindVertex(p, found, 0.001f))
            found = vertices->AddVertex(p, false, 0, 0.01f);
        mirrored.push_back(found);
    }
    try {
        return AddFacet(mirrored, facet->GetType(), checkDup, 0);
    } catch (const CZo3DModelException& e) {
        // With checkDup set, a mirror image that already exists counts as success and its id is
        // returned. Other causes are passed on.
        if (e.GetCause() == CZoException::alreadyExists && ZoId::Type(e.GetObjectID()) == ZoId::kFacet)
            return e.GetObjectID();
        throw;
    }
}

void CZo3DFacetSet::Remove(DWORD id)
{
    CZo3DFacet* facet = GetFacet(id);
    if (facet->IsReferenced())
        throw CZoException(id, CZoException::stillReferenced, QStringLiteral("Can not delete facet."));
    // Keeps the facet alive while the map and its parents let go of it.
    csRef<CZo3DFacet> hold = facet;
    facet->SetVertices(nullptr);
    // SetVertices has just refiled the facet under its empty list, because the owner is still set.
    // This removes that entry, after which the owner can be cleared.
    Unindex(facet, facet->GetVertices());
    facet->m_pIndexOwner = nullptr;
    m_map.RemoveKey(id);
    while (facet->getParentCount() > 0)
        facet->getParent(facet->getParentCount() - 1)->removeChild(facet);
}

bool CZo3DFacetSet::AddRef(DWORD facetId, DWORD refId)
{
    return GetFacet(facetId)->AddRef(refId);
}

bool CZo3DFacetSet::DelRef(DWORD facetId, DWORD refId)
{
    return GetFacet(facetId)->DelRef(refId);
}

bool CZo3DFacetSet::IsRefVertex(DWORD facetId, DWORD vertexId) const
{
    return GetFacet(facetId)->GetVertexIndex(vertexId) >= 0;
}

bool CZo3DFacetSet::IsRefLine(DWORD facetId, DWORD first, DWORD second) const
{
    const CZoArray& v = GetFacet(facetId)->GetVertices();
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        // The remainder joins the last vertex to the first, so the closing edge counts too. An
        // empty list never enters the loop, so there is no division by zero.
        const DWORD a = v[i], b = v[(i + 1) % n];
        if ((a == first && b == second) || (a == second && b == first))
            return true;
    }
    return false;
}

DWORD CZo3DFacetSet::DuplicateFacet(DWORD id)
{
    CZo3DFacet* facet = GetFacet(id);
    const CZoArray vertices = facet->GetVertices();
    // The duplicate check is off because it would find the source facet itself.
    return AddFacet(vertices, facet->GetType(), false, 0);
}

CZo3DFacet* CZo3DFacetSet::SwithFacetType(DWORD id, const CZoArray& vertexIds, int type)
{
    CZo3DFacet* old = GetFacet(id);
    const CZoArray refs = old->GetRefs();
    // The new list may reorder the old vertices but not change their number or bring in others;
    // otherwise null is returned before anything has changed.
    if (vertexIds.size() != old->GetVertices().size())
        return nullptr;
    for (DWORD v : vertexIds) {
        if (old->GetVertexIndex(v) < 0)
            return nullptr;
    }
    csRef<CZo3DFacet> made = MakeFacet(type, GetModel());
    if (!made)
        return nullptr;
    csRef<CZo3DFacet> hold = old;
    made->SetID(id);
    made->SetName(KindName(type, id));
    // As in Remove, emptying the list refiles the old facet under no vertices, and the next line
    // takes that entry out. The given list must not be the old facet's own, which is cleared here
    // before it is read.
    old->SetVertices(nullptr);
    Unindex(old, old->GetVertices());
    old->m_pIndexOwner = nullptr;
    made->SetVertices(&vertexIds);
    m_map.SetAt(id, made.get());
    made->m_pIndexOwner = this;
    // The new facet had no owner while its list was set, so it has to be filed by hand.
    Index(made.get());
    // The parents are collected first because replaceChild alters the parent list that the loop
    // would be walking.
    std::vector<csGroup*> parents;
    for (int i = 0; i < old->getParentCount(); ++i)
        parents.push_back(old->getParent(i));
    for (csGroup* parent : parents)
        parent->replaceChild(old, made.get());
    for (DWORD r : refs)
        made->AddRef(r);
    made->Update();
    return made.get();
}

void CZo3DFacetSet::Serialize(CArchive& ar)
{
    CZo3DModelGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // The facets to store are gathered first so that the count written matches the objects
        // that follow; deleted ones are left out.
        std::vector<CZo3DFacet*> live;
        for (int i = 0; i < getChildCount(); ++i) {
            if (!getChild(i)->isOfType(CZo3DFacet::getClassType()))
                continue;
            auto* f = static_cast<CZo3DFacet*>(getChild(i));
            if (!f->IsDeleted())
                live.push_back(f);
        }
        ar.WriteCount(live.size());
        for (CZo3DFacet* f : live)
            ar.WriteObject(f);
        return;
    }
    const uint64_t n = ar.ReadCount(1);
    for (uint64_t i = 0; i < n; ++i) {
        csRef<CZo3DFacet> f = ZoReadObject<CZo3DFacet>(ar);
        if (!f)
            ar.Fail(QStringLiteral("a facet set holds an empty entry"));
        const DWORD id = f->GetID();
        if (ZoId::Type(id) != ZoId::kFacet || ZoId::Number(id) == 0)
            ar.Fail(QStringLiteral("a facet carries the id %1 of another kind of object").arg(id));
        if (m_map.Contains(id))
            ar.Fail(QStringLiteral("two facets carry the id %1").arg(id));
        // The model must be set before Update, which finds the vertices through it. Marking the
        // facet modified makes Update rebuild the geometry from those vertices in place of the
        // points just read, so the vertex set must already be filled.
        f->SetModel(GetModel());
        f->SetModifiedFlag(true);
        try {
            f->Update();
        } catch (const CZoException&) {
            continue; // a facet that cannot be built is left out
        }
        AddFacet(f.get());
    }
}
