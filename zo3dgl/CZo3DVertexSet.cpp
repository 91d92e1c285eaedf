/*
 * Keeps a model's vertices by id and sorts each into the referenced, unreferenced or deleted
 * group. Switch makes that choice from the facets that use the vertex and its deleted flag, so
 * adding a vertex and changing its references or flag go through it. Beside the map, the set keeps
 * an index by position for searches and watches its vertices so that a move updates it. The groups
 * give their members size and colour, and the referenced group also passes its visibility on to
 * the vertex groups of facets and surfaces.
 */
#include "zo3dgl/CZo3DVertexSet.h"

#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DSurface.h"

#include <cmath>
#include <unordered_set>

// --- vertex group ---------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DVertexGroup, CZo3DModelGroup)

const csType* CZo3DVertexGroup::getClassType()
{
    static const csType type("CZo3DVertexGroup", CZo3DGroup::getClassType());
    return &type;
}

CZo3DVertexGroup::CZo3DVertexGroup(CZo3DModel* model)
    : CZo3DModelSet<CZo3DVertex>(model)
{
}

void CZo3DVertexGroup::AddVertex(CZo3DVertex* vertex)
{
    // A vertex already in the group is left as it is, so Switch may call this again for an
    // unchanged choice. A new member takes on the group's size and colour, whatever it had before.
    if (!vertex || Lookup(vertex->GetID()) == vertex)
        return;
    vertex->SetSize(m_size);
    vertex->SetColor(m_colour, ZO_FRONT);
    addChild(vertex);
    m_map.SetAt(vertex->GetID(), vertex);
}

void CZo3DVertexGroup::Remove(CZo3DVertex* vertex)
{
    if (!vertex || Lookup(vertex->GetID()) != vertex)
        return;
    // The map entry goes first: removeChild may drop the last reference, after which the vertex
    // could not be asked for its id.
    m_map.RemoveKey(vertex->GetID());
    removeChild(vertex);
}

bool CZo3DVertexGroup::FindVertex(const csVec3f& point, DWORD& id, float tolerance) const
{
    id = 0;
    double best = tolerance;
    ForEachMember([&](CZo3DVertex* v) {
        const double d = (v->GetCenter() - point).length();
        // The limit is inclusive and shrinks to each match, so among equally near vertices the
        // last one walked wins; id stays 0 when none is within the tolerance.
        if (d <= best) {
            best = d;
            id = v->GetID();
        }
    });
    return id != 0;
}

void CZo3DVertexGroup::SetSize(float size)
{
    ForEachMember([&](CZo3DVertex* v) { v->SetSize(size); });
    m_size = size;
}

void CZo3DVertexGroup::SetColor(const csVec3f& colour)
{
    ForEachMember([&](CZo3DVertex* v) { v->SetColor(colour, ZO_FRONT); });
    m_colour = colour;
}

void CZo3DVertexGroup::Serialize(CArchive& ar)
{
    CZo3DGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_size << m_colour[0] << m_colour[1] << m_colour[2];
    } else {
        ar >> m_size >> m_colour[0] >> m_colour[1] >> m_colour[2];
    }
}

CArchive& operator>>(CArchive& ar, CZo3DVertexGroup*& out)
{
    out = ZoReadObject<CZo3DVertexGroup>(ar);
    return ar;
}

IMPLEMENT_SERIAL(CZo3DRefVertexGroup, CZo3DVertexGroup)

CZo3DRefVertexGroup::CZo3DRefVertexGroup(CZo3DModel* model, CZo3DVertexSet* set)
    : CZo3DVertexGroup(model), m_pSet(set)
{
    m_colour = csVec3f(1.0f, 0.5f, 0.75f);
}

void CZo3DRefVertexGroup::Show(bool show)
{
    // The group takes the requested state itself before the set's visibility is considered. With
    // the set hidden, Show(true) marks this group visible yet hides the facets' and surfaces'
    // vertex groups; ShowRef repeats the call to bring them in line later.
    CZo3DVertexGroup::Show(show);
    // The vertices of facets and surfaces follow, but only while the set itself is shown.
    if (m_pSet && !m_pSet->IsVisible())
        show = false;
    CZo3DModel* model = GetModel();
    if (!model)
        return;
    if (CZo3DFacetSet* facets = model->GetFacetSet())
        facets->ForEachMember([&](CZo3DFacet* f) { f->GetVertexGroup()->Show(show); });
    if (CZo3DSurfaceSet* surfaces = model->GetSurfaceSet())
        surfaces->ForEachMember([&](CZo3DSurface* s) { s->GetVertexGroup()->Show(show); });
}

// --- vertex set -----------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DVertexSet, CZo3DModelGroup)

const csType* CZo3DVertexSet::getClassType()
{
    static const csType type("CZo3DVertexSet", CZo3DGroup::getClassType());
    return &type;
}

CZo3DVertexSet::CZo3DVertexSet(CZo3DModel* model)
    : CZo3DModelSet<CZo3DVertex>(model)
{
    Init();
}

CZo3DVertexSet::~CZo3DVertexSet()
{
    // The vertices may outlive the set in other groups: they stop telling it of moves.
    m_map.ForEach([](DWORD, CZo3DVertex* v) {
        if (v)
            v->SetWatcher(nullptr);
    });
    m_map.RemoveAll();
}

void CZo3DVertexSet::Init()
{
    auto* referenced = new CZo3DRefVertexGroup(GetModel(), this);
    referenced->SetID(ZoId::kRefVertexGroup);
    referenced->SetName(QStringLiteral("Referenced Vertices"));
    auto* unreferenced = new CZo3DVertexGroup(GetModel());
    unreferenced->SetID(ZoId::kUnrefVertexGroup);
    unreferenced->SetName(QStringLiteral("Unreferenced Vertices"));
    // Only this group becomes a child of the set here; the other two are reached through m_groups,
    // which is why SetModel passes the model to each group itself.
    addChild(unreferenced);
    auto* deleted = new CZo3DVertexGroup(GetModel());
    deleted->SetID(ZoId::kDeletedVertexGroup);
    deleted->SetName(QStringLiteral("Deleted Vertices"));
    deleted->Show(false);
    m_groups[ZO_REF_UNREFERENCED] = unreferenced;
    m_groups[ZO_REF_REFERENCED] = referenced;
    m_groups[ZO_REF_DELETED] = deleted;
}

CZo3DVertexGroup* CZo3DVertexSet::GetGroup(int which) const
{
    if (which < 0 || which > 2)
        return nullptr;
    return m_groups[which];
}

void CZo3DVertexSet::SetModel(CZo3DModel* model)
{
    CZo3DModelSet<CZo3DVertex>::SetModel(model);
    for (auto& g : m_groups)
        g->SetModel(model);
    ForEachMember([&](CZo3DVertex* v) { v->SetModel(model); });
}

CZo3DVertex* CZo3DVertexSet::GetVertex(DWORD id) const
{
    CZo3DVertex* v = ZoId::Type(id) == ZoId::kVertex ? Lookup(id) : nullptr;
    if (!v)
        throw CZoException(id, CZoException::notFound, QStringLiteral("not found vertex"));
    return v;
}

// Chooses the group: one live facet is enough for referenced; without one, a set deleted flag or
// remaining references mean deleted; otherwise the vertex is unreferenced. With two facets, both
// deleted, live is 0 and the vertex goes to the deleted group; once one is restored, the next call
// finds live 1, clears the flag and brings it back. A deleted flag therefore does not last on a
// vertex that a live facet uses.
void CZo3DVertexSet::Switch(CZo3DVertex* vertex)
{
    if (!vertex)
        return;
    // Live facets that use the vertex; an id the facet set cannot answer for counts them all.
    int live = 0;
    CZo3DFacetSet* facets = GetModel() ? GetModel()->GetFacetSet() : nullptr;
    for (DWORD r : vertex->GetRefs()) {
        if (ZoId::Type(r) != ZoId::kFacet)
            continue;
        // A facet the set cannot give (one still being made, say) counts them all.
        CZo3DFacet* facet = facets ? facets->Lookup(r) : nullptr;
        if (!facet) {
            live = vertex->GetRefCount();
            break;
        }
        if (!facet->IsDeleted())
            ++live;
    }
    int join = ZO_REF_UNREFERENCED;
    if (live > 0) {
        join = ZO_REF_REFERENCED;
        vertex->SetDeleted(false);
    } else if (vertex->IsDeleted() || vertex->IsReferenced()) {
        join = ZO_REF_DELETED;
        vertex->SetDeleted(true);
    } else {
        vertex->SetDeleted(false);
    }
    // Held while it changes groups: leaving its only group would otherwise free it.
    csRef<CZo3DVertex> hold = vertex;
    // Joining comes before leaving, and both calls ignore a vertex whose membership is already
    // right, so no record of its present group is needed.
    m_groups[join]->AddVertex(vertex);
    for (int g = 0; g < 3; ++g) {
        if (g != join)
            m_groups[g]->Remove(vertex);
    }
}

void CZo3DVertexSet::Enter(CZo3DVertex* vertex)
{
    // The centre must be set by now, as the index files the vertex under it; from here on the
    // watcher keeps that entry current.
    m_map.SetAt(vertex->GetID(), vertex);
    vertex->SetWatcher(this);
    m_index.Insert(vertex->GetID(), vertex->GetCenter());
}

void CZo3DVertexSet::VertexMoved(CZo3DVertex* vertex, const csVec3f& from)
{
    // The vertex already holds its new centre, so the old position has to be passed in to take out
    // the old entry.
    m_index.Remove(vertex->GetID(), from);
    m_index.Insert(vertex->GetID(), vertex->GetCenter());
}

void CZo3DVertexSet::AddVertex(CZo3DVertex* vertex)
{
    if (!vertex)
        return;
    Switch(vertex);
    Enter(vertex);
}

DWORD CZo3DVertexSet::AddVertex(const csVec3f& point, bool checkDup, DWORD id, float tolerance)
{
    DWORD found = 0;
    if (checkDup && FindVertex(point, found, tolerance)) {
        CZo3DVertex* existing = GetVertex(found);
        // The flag is cleared first, since Switch would send an unused vertex that still carries
        // it back to the deleted group. The caller gets the existing id through the exception, not
        // as a result.
        existing->SetDeleted(false);
        Switch(existing);
        throw CZo3DModelException(found, CZoException::alreadyExists, QString());
    }
    if (id == 0)
        GetUniqueID(ZoId::kVertex, id);
    auto* vertex = new CZo3DVertex(GetModel());
    csRef<CZo3DVertex> hold = vertex;
    vertex->SetID(id);
    vertex->SetName(QStringLiteral("Vertex #%1").arg(ZoId::Number(id)));
    vertex->SetCenter(point);
    AddVertex(vertex);
    return id;
}

DWORD CZo3DVertexSet::AddVertex(DWORD id, int sym, bool checkDup)
{
    if (sym == 0)
        return 0;
    csVec3f point = GetVertex(id)->GetCenter();
    if (!CZo3DMath::GetSymPoint(point, sym))
        return id;
    // A duplicate, looked for within 0.01, is a normal outcome here: its id is taken from the
    // exception, while other causes pass on.
    try {
        return AddVertex(point, checkDup, 0, 0.01f);
    } catch (const CZo3DModelException& e) {
        if (e.GetCause() == CZoException::alreadyExists)
            return e.GetObjectID();
        throw;
    }
}

void CZo3DVertexSet::Remove(DWORD id)
{
    CZo3DVertex* vertex = GetVertex(id);
    if (vertex->IsReferenced())
        throw CZoException(id, CZoException::stillReferenced, QStringLiteral("Can not delete vertex."));
    csRef<CZo3DVertex> hold = vertex;
    // The index entry is taken out by id and current centre, and the watcher cleared, so that a
    // later move of a vertex still held elsewhere does not put it back into the index.
    m_index.Remove(id, vertex->GetCenter());
    vertex->SetWatcher(nullptr);
    m_map.RemoveKey(id);
    // A deleted vertex without references sits in the deleted group: it leaves that one too.
    for (auto& g : m_groups)
        g->Remove(vertex);
}

bool CZo3DVertexSet::FindVertex(const csVec3f& point, DWORD& id, float tolerance) const
{
    id = 0;
    double best = tolerance;
    // Index candidates need not come in map order, so ties are settled by the map's walk; the
    // indexed search and the full scan then agree. With vertices at 0.002, 0.002 and 0.005 from
    // the point and a tolerance of 0.01, the third loses and whichever of the first two is walked
    // later wins.
    auto consider = [&](CZo3DVertex* v) {
        const double d = (v->GetCenter() - point).length();
        if (d > best)
            return;
        // Equally near: the one the map walks later wins.
        if (id != 0 && d == best && !m_map.IsVisitedAfter(v->GetID(), id))
            return;
        best = d;
        id = v->GetID();
    };
    std::vector<DWORD> candidates;
    if (m_index.Candidates(point, tolerance, candidates)) {
        for (DWORD c : candidates) {
            if (CZo3DVertex* v = Lookup(c))
                consider(v);
        }
    } else {
        ForEachMember(consider);
    }
    return id != 0;
}

void CZo3DVertexSet::AddRef(DWORD vertexId, DWORD refId)
{
    CZo3DVertex* v = GetVertex(vertexId);
    // The reference must be in place before Switch, which goes through the list anew.
    v->CZoObject::AddRef(refId);
    Switch(v);
}

void CZo3DVertexSet::DelRef(DWORD vertexId, DWORD refId)
{
    CZo3DVertex* v = GetVertex(vertexId);
    v->CZoObject::DelRef(refId);
    Switch(v);
}

bool CZo3DVertexSet::GetCenter(DWORD id, csVec3f& centre) const
{
    centre = GetVertex(id)->GetCenter();
    return true;
}

bool CZo3DVertexSet::SetCenter(DWORD id, const csVec3f& centre)
{
    GetVertex(id)->SetCenter(centre);
    return true;
}

void CZo3DVertexSet::SetDeleted(DWORD id, bool deleted)
{
    CZo3DVertex* v = GetVertex(id);
    v->SetDeleted(deleted);
    Switch(v);
}

void CZo3DVertexSet::SetSize(float size)
{
    // The deleted group keeps its size; a vertex that comes back takes the size of the group it
    // joins.
    m_groups[ZO_REF_REFERENCED]->SetSize(size);
    m_groups[ZO_REF_UNREFERENCED]->SetSize(size);
}

void CZo3DVertexSet::ShowRef()
{
    m_groups[ZO_REF_REFERENCED]->Show(m_groups[ZO_REF_REFERENCED]->IsVisible());
}

void CZo3DVertexSet::Serialize(CArchive& ar)
{
    CZo3DGroup::Serialize(ar);
    // Both groups come before the vertices, so that on loading each vertex joins a group whose
    // size and colour are already read. Deleted vertices are not written, and the count covers
    // just the live ones.
    m_groups[ZO_REF_REFERENCED]->Serialize(ar);
    m_groups[ZO_REF_UNREFERENCED]->Serialize(ar);
    if (ar.IsStoring()) {
        std::vector<CZo3DVertex*> live;
        ForEachMember([&](CZo3DVertex* v) {
            if (!v->IsDeleted())
                live.push_back(v);
        });
        ar.WriteCount(live.size());
        for (CZo3DVertex* v : live)
            ar.WriteObject(v);
        return;
    }
    // A stored group keeps its fixed id whatever the file says.
    m_groups[ZO_REF_REFERENCED]->SetID(ZoId::kRefVertexGroup);
    m_groups[ZO_REF_UNREFERENCED]->SetID(ZoId::kUnrefVertexGroup);
    const uint64_t n = ar.ReadCount(1);
    for (uint64_t i = 0; i < n; ++i) {
        csRef<CZo3DVertex> v = ZoReadObject<CZo3DVertex>(ar);
        if (!v)
            ar.Fail(QStringLiteral("a vertex set holds an empty entry"));
        const DWORD id = v->GetID();
        if (ZoId::Type(id) != ZoId::kVertex || ZoId::Number(id) == 0)
            ar.Fail(QStringLiteral("a vertex carries the id %1 of another kind of object").arg(id));
        // Checked before AddVertex, since the map holds one vertex per id.
        if (m_map.Contains(id))
            ar.Fail(QStringLiteral("two vertices carry the id %1").arg(id));
        v->SetModel(GetModel());
        AddVertex(v.get());
    }
}

CArchive& operator>>(CArchive& ar, CZo3DVertexSet*& out)
{
    out = ZoReadObject<CZo3DVertexSet>(ar);
    return ar;
}
