// Facets: the geometry of each kind, the editing rules of each kind, creation with its
// duplicate test and clean-up, switching kinds, mirroring, failures and the archive form.
#include "TestModel.h"

#include "opvex/csGeometry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A model with four vertices A(0,0,0), B(1,0,0), C(1,1,0), D(0,1,0) in loop order.
struct Quad {
    // Members are initialised in declaration order, so the model must stay first: the vertex ids
    // and the facets reference are both taken from it. The reference points into the model and
    // must not be used once this Quad is gone.
    csRef<TestModel> model = new TestModel;
    DWORD A = model->V(0, 0, 0), B = model->V(1, 0, 0), C = model->V(1, 1, 0), D = model->V(0, 1, 0);
    CZo3DFacetSet& facets = *model->GetFacetSet();
};

// Copies the points out in their stored order, so that a whole sequence can be compared in one
// check and a wrong order fails it.
std::vector<csVec3f> Points(const csCoordSet3f& set)
{
    return {set.points().begin(), set.points().end()};
}

// Runs f and returns the cause of the CZoException it throws, or 0 if it returns normally. The
// message is written only on a throw, and an exception of an unrelated type passes through to the
// caller.
int ThrownCause(const std::function<void()>& f, QString* message = nullptr)
{
    try {
        f();
    } catch (const CZoException& e) {
        if (message)
            *message = e.GetMessageA();
        return e.GetCause();
    }
    return 0;
}

} // namespace

TEST(FacetSetTest, EachKindBuildsItsGeometryAndTriangles)
{
    Quad q;
    const csVec3f a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    // A strip of A, B, C, D is drawn A, B, D, C; its triangles are (A, B, D), (C, D, B).
    CZo3DFacet* strip = q.facets.GetFacet(q.model->F({q.A, q.B, q.C, q.D}, ZO_FACET_STRIP));
    EXPECT_EQ(Points(*strip->GetGeometry()->getCoordSet()), (std::vector<csVec3f>{a, b, d, c}));
    csCoordSet3f tris;
    strip->GetTriSet(tris);
    // The strip's second triple is B, D, C, which taken as it stands would face -z. It is expected
    // turned round as C, D, B, so that both triangles run counter-clockwise seen from +z.
    EXPECT_EQ(Points(tris), (std::vector<csVec3f>{a, b, d, c, d, b}));
    EXPECT_FLOAT_EQ(strip->GetArea(), 1.0f);
    EXPECT_EQ(strip->GetGeometry()->getPrimLengths(), (csLengthArray{4}));

    CZo3DFacet* fan = q.facets.GetFacet(q.model->F({q.A, q.B, q.C, q.D}, ZO_FACET_FAN));
    // The set still holds the strip's six points here, so GetTriSet has to replace the contents;
    // appending would leave twelve.
    fan->GetTriSet(tris);
    EXPECT_EQ(Points(tris), (std::vector<csVec3f>{a, b, c, a, c, d}));

    CZo3DFacet* polygon = q.facets.GetFacet(q.model->F({q.A, q.B, q.C, q.D}));
    polygon->GetTriSet(tris);
    // Only the count is checked, (4 - 2) triangles x 3 points = 6, which leaves open the diagonal
    // along which the polygon is cut.
    EXPECT_EQ(tris.getCount(), 6);
    EXPECT_FLOAT_EQ(polygon->GetArea(), 1.0f);
    // The number runs over the facets of every kind: this is the first polygon but the third facet
    // of the model, after the strip and the fan.
    EXPECT_EQ(polygon->GetName(), QStringLiteral("Polygon Facet #3"));
    EXPECT_EQ(polygon->GetShape()->GetFacetID(), polygon->GetID());
    EXPECT_EQ(polygon->GetVertexGroup()->getChildCount(), 4);
    // Every vertex lists every facet that uses it.
    EXPECT_EQ(q.model->GetVertexSet()->GetVertex(q.A)->GetRefCount(), 3);
}

TEST(FacetSetTest, InsertAndRemoveRulesByKind)
{
    Quad q;
    // E belongs to no facet at first, so it serves as the stranger in the removal cases and then
    // as the vertex inserted into the triangle.
    const DWORD E = q.model->V(0.5f, -0.5f, 0);
    const DWORD triangle = q.model->F({q.A, q.B, q.C});
    const DWORD polygon = q.model->F({q.A, q.B, q.C, q.D});
    const DWORD strip = q.model->F({q.A, q.B, q.C, q.D}, ZO_FACET_STRIP);
    const DWORD fan = q.model->F({q.A, q.B, q.C, q.D}, ZO_FACET_FAN);
    // Asks whether a new vertex may go between a and b, which are vertex ids and not positions in
    // the facet's list.
    struct InsertCase {
        DWORD facet;
        DWORD a, b;
        bool allowed;
    };
    // A polygon takes a vertex only between neighbours, so its diagonal A-C is refused. A strip
    // refuses its two end edges, A-B and C-D, and takes one on its long sides B-C and D-A. The fan
    // refuses A-B, an edge at its hub A, and takes B-C on the rim.
    const InsertCase inserts[] = {
        {triangle, q.A, q.C, true}, // first and last are neighbours
        {triangle, q.A, q.A, false}, {polygon, q.A, q.C, false}, {polygon, q.D, q.A, true},
        {strip, q.A, q.B, false}, {strip, q.C, q.D, false}, {strip, q.B, q.C, true}, {strip, q.D, q.A, true},
        {fan, q.A, q.B, false}, {fan, q.B, q.C, true},
    };
    for (const InsertCase& c : inserts)
        EXPECT_EQ(q.facets.GetFacet(c.facet)->CanInsertVertex(c.a, c.b), c.allowed) << c.facet << " " << c.a << "-" << c.b;
    struct RemoveCase {
        DWORD facet;
        DWORD v;
        bool allowed;
    };
    // The triangle would fall below three vertices, E is not in the polygon, and A is the hub
    // shared by the fan's triangles.
    const RemoveCase removes[] = {
        {triangle, q.A, false}, {polygon, q.A, true}, {polygon, E, false}, {fan, q.A, false}, {fan, q.B, true},
    };
    for (const RemoveCase& c : removes)
        EXPECT_EQ(q.facets.GetFacet(c.facet)->CanRemoveVertex(c.v), c.allowed) << c.facet << " " << c.v;

    // Between the first and the last vertex the new one goes to the end.
    CZo3DFacet* t = q.facets.GetFacet(triangle);
    ASSERT_TRUE(t->InsertVertex(q.A, q.C, E));
    EXPECT_EQ(t->GetVertices(), (CZoArray{q.A, q.B, q.C, E}));
    EXPECT_TRUE(t->IsModified());
    // The facet registers itself with the inserted vertex, and ReplaceVertex below has to give
    // that reference back.
    EXPECT_EQ(q.model->GetVertexSet()->GetVertex(E)->GetRefCount(), 1);
    ASSERT_TRUE(t->ReplaceVertex(E, q.D));
    EXPECT_EQ(q.model->GetVertexSet()->GetVertex(E)->GetRefCount(), 0);
    EXPECT_FALSE(t->ReplaceVertex(q.A, q.B)) << "B is in the list already";
    // Allowed now because the list holds four vertices; with three it would be refused, as in the
    // table above.
    ASSERT_TRUE(t->RemoveVertex(q.D));
    // Update runs after the edits and before the area is read. The list is A, B, C again, half of
    // the unit square, hence 0.5.
    t->Update();
    EXPECT_FLOAT_EQ(t->GetArea(), 0.5f);
}

TEST(FacetSetTest, CreationChecksKindDuplicatesAndGeometry)
{
    Quad q;
    DWORD next = 0;
    // This looks ahead without reserving anything: the facet made further down receives this very
    // id.
    q.facets.GetUniqueID(ZoId::kFacet, next);
    // An unknown kind is answered with id 0 and no exception, unlike the geometry failures in the
    // table below.
    EXPECT_EQ(q.facets.AddFacet(CZoArray{q.A, q.B, q.C}, 3, false, 0), 0u);
    EXPECT_EQ(q.facets.GetMemberCount(), 0);
    const DWORD f = q.model->F({q.A, q.B, q.C});
    EXPECT_EQ(f, next) << "the refused kind used up no id";

    // The same vertices in another order, repeats counted.
    DWORD found = 0;
    EXPECT_TRUE(q.facets.FindFacet(CZoArray{q.C, q.A, q.B}, found));
    EXPECT_EQ(found, f);
    // A and B both occur in the facet and the lengths agree, so a lookup that merely asked whether
    // each id is present would match wrongly.
    EXPECT_FALSE(q.facets.FindFacet(CZoArray{q.A, q.A, q.B}, found));
    // A facet marked deleted stays in the set and still counts as a duplicate. The refused
    // creation then brings it back, as the check after the catch shows.
    q.facets.GetFacet(f)->SetDeleted(true);
    // Caught by hand rather than through ThrownCause because the id of the existing facet is
    // needed as well.
    try {
        q.facets.AddFacet(CZoArray{q.B, q.C, q.A}, 0, true, 0);
        ADD_FAILURE() << "no duplicate";
    } catch (const CZo3DModelException& e) {
        EXPECT_EQ(e.GetObjectID(), f);
        EXPECT_EQ(e.GetCause(), CZoException::alreadyExists);
    }
    EXPECT_FALSE(q.facets.GetFacet(f)->IsDeleted());

    // Failures leave nothing behind: no facet, no vertex reference.
    const DWORD x1 = q.model->V(2, 0, 0), x2 = q.model->V(3, 0, 0);
    struct Case {
        CZoArray ids;
        int cause;
        const char* message;
    };
    // In order: three points on the x axis, too few vertices, and an id that no vertex has. In the
    // last row two good ids precede the bad one, so references taken on the way must be undone.
    const Case cases[] = {
        {{q.A, x1, x2}, CZoException::geometryFailed, "Straight Line"},
        {{q.A, x1}, CZoException::geometryFailed, "vertex < 3"},
        {{q.A, x1, ZoId::Make(99, 257)}, CZoException::notFound, "not found vertex"},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(ThrownCause([&] { q.facets.AddFacet(c.ids, 0, false, 0); }, &message), c.cause) << c.message;
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(q.facets.GetMemberCount(), 1);
        // x1 is the vertex to watch because no facet uses it, while A already carries the
        // reference of f.
        EXPECT_EQ(q.model->GetVertexSet()->GetVertex(x1)->GetRefCount(), 0) << c.message;
    }
    // Two axes varying passes the straightness test (the ear clipping then cuts no triangle).
    const DWORD d0 = q.model->V(0, 0, 5), d1 = q.model->V(1, 1, 5), d2 = q.model->V(2, 2, 5);
    DWORD diagonal = 0;
    EXPECT_EQ(ThrownCause([&] { diagonal = q.model->F({d0, d1, d2}); }), 0);
    EXPECT_EQ(q.facets.GetFacet(diagonal)->GetArea(), 0.0f);
}

TEST(FacetSetTest, SwitchingKindKeepsIdPlaceAndSurfaceReferences)
{
    Quad q;
    const DWORD f = q.model->F({q.A, q.B, q.C, q.D});
    // The surface is present only as an id in the facet's reference list, which is enough to check
    // that the switch carries the list over.
    q.facets.AddRef(f, ZoId::Make(1, ZoId::kSurface));
    CZo3DFacet* old = q.facets.GetFacet(f);
    const int place = q.facets.findChild(old);
    EXPECT_FALSE(old->IsVisible());

    // The new list must hold the same vertices: one too few is refused, and so is the right number
    // with a foreign one. Both return null and leave the old facet in place.
    EXPECT_EQ(q.facets.SwithFacetType(f, CZoArray{q.A, q.B, q.C}, ZO_FACET_FAN), nullptr);
    EXPECT_EQ(q.facets.SwithFacetType(f, CZoArray{q.A, q.B, q.C, q.model->V(4, 4, 4)}, ZO_FACET_FAN), nullptr);
    EXPECT_EQ(q.facets.GetFacet(f), old);

    // The order may change, so a rotated list is accepted. The pointer old is not used after this
    // call, since the id now leads to the fan.
    CZo3DFacet* fan = q.facets.SwithFacetType(f, CZoArray{q.B, q.C, q.D, q.A}, ZO_FACET_FAN);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetID(), f);
    EXPECT_EQ(fan->GetType(), ZO_FACET_FAN);
    EXPECT_EQ(fan->GetName(), QStringLiteral("Fan Facet #1"));
    EXPECT_EQ(q.facets.GetFacet(f), fan);
    EXPECT_EQ(q.facets.findChild(fan), place);
    EXPECT_EQ(fan->GetRefs(), (CZoArray{ZoId::Make(1, ZoId::kSurface)}));
    EXPECT_FALSE(fan->IsVisible());
    // The vertex lists f exactly once, so the switch has neither doubled the reference nor lost
    // it.
    EXPECT_EQ(q.model->GetVertexSet()->GetVertex(q.A)->GetRefs(), (CZoArray{f}));
    DWORD found = 0;
    EXPECT_TRUE(q.facets.FindFacet(CZoArray{q.A, q.B, q.C, q.D}, found));
}

TEST(FacetSetTest, MirrorsRemovalAndDuplication)
{
    csRef<TestModel> model = new TestModel;
    CZo3DFacetSet& facets = *model->GetFacetSet();
    const DWORD a = model->V(0, 1, 0), b = model->V(1, 1, 0), c = model->V(1, 2, 0);
    const DWORD f = model->F({a, b, c});
    // The triangle has y from 1 to 2, wholly on one side of the plane y = 0, so its mirror is a
    // separate facet with vertices of its own.
    const DWORD mirror = facets.AddFacet(f, ZO_SYM_ZX_POSITIVE, true);
    ASSERT_NE(mirror, f);
    EXPECT_TRUE(facets.GetFacet(f)->IsSymmetry(facets.GetFacet(mirror), ZO_SYM_ZX_POSITIVE));
    EXPECT_EQ(facets.AddFacet(f, ZO_SYM_ZX_POSITIVE, true), mirror) << "an existing mirror is found";
    // A facet across the plane is its own mirror.
    const DWORD across = model->F({model->V(0, -1, 0), model->V(1, 1, 0.5f), model->V(0, 1, 1)});
    // Its y runs from -1 to 1. Reaching across the plane is enough; the triangle itself is not
    // symmetric.
    EXPECT_EQ(facets.AddFacet(across, ZO_SYM_ZX_POSITIVE, true), across);

    // The copy shares the vertex ids of f, so vertex a is used by both facets until the copy is
    // removed.
    const DWORD copy = facets.DuplicateFacet(f);
    EXPECT_EQ(facets.GetFacet(copy)->GetVertices(), facets.GetFacet(f)->GetVertices());
    facets.AddRef(copy, ZoId::Make(3, ZoId::kSurface));
    // A facet that is still referenced cannot be removed; the reference has to be dropped first.
    EXPECT_EQ(ThrownCause([&] { facets.Remove(copy); }), CZoException::stillReferenced);
    facets.DelRef(copy, ZoId::Make(3, ZoId::kSurface));
    facets.Remove(copy);
    EXPECT_FALSE(facets.IsMember(copy));
    EXPECT_EQ(model->GetVertexSet()->GetVertex(a)->GetRefs(), (CZoArray{f}));
    // The edge from the last vertex back to the first counts as a line of the facet, whereas a
    // vertex paired with itself does not.
    EXPECT_TRUE(facets.IsRefLine(f, c, a));
    EXPECT_FALSE(facets.IsRefLine(f, a, a));
    EXPECT_EQ(ThrownCause([&] { facets.GetFacet(ZoId::Make(1, ZoId::kVertex)); }), CZoException::notFound);
}

TEST(FacetSetTest, ArchiveLeavesDeletedFacetsOutAndRebuildsTheRest)
{
    Quad q;
    const DWORD kept = q.model->F({q.A, q.B, q.C, q.D}, ZO_FACET_STRIP);
    const DWORD dropped = q.model->F({q.A, q.B, q.C});
    q.facets.GetFacet(dropped)->SetDeleted(true);

    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    // Vertices go first, because the facets refer to them by id and loading has to follow the
    // order of storing.
    q.model->GetVertexSet()->Serialize(out);
    q.facets.Serialize(out);

    // A fresh model reads its vertices, then its facets.
    csRef<TestModel> other = new TestModel;
    // The storing archive is still open at this point, so what it stored must already be in bytes.
    CArchive in(CArchive::load, &bytes);
    other->GetVertexSet()->Serialize(in);
    other->GetFacetSet()->Serialize(in);
    // Nothing left over means that loading consumed exactly what storing wrote.
    EXPECT_EQ(in.Remaining(), 0u);
    CZo3DFacetSet& back = *other->GetFacetSet();
    EXPECT_EQ(back.GetMemberCount(), 1);
    CZo3DFacet* facet = back.GetFacet(kept);
    EXPECT_EQ(facet->GetType(), ZO_FACET_STRIP);
    EXPECT_EQ(facet->GetVertices(), (CZoArray{q.A, q.B, q.C, q.D}));
    EXPECT_FLOAT_EQ(facet->GetArea(), 1.0f);
    EXPECT_EQ(facet->GetShape()->GetFacetID(), kept);
    DWORD found = 0;
    EXPECT_TRUE(back.FindFacet(CZoArray{q.D, q.C, q.B, q.A}, found));
}
