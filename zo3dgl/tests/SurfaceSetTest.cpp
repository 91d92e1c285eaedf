// Surfaces (boundary loops, frames, areas, visibility flags, removal, duplication, archive),
// the display nodes, and the pick wires kept in step with a picker.
#include "TestModel.h"

#include "zo3dgl/CZo3DDisplayNodes.h"
#include "zo3dgl/CZo3DWireSet.h"

#include "opvex/csCamera.h"
#include "opvex/csContext.h"
#include "opvex/opPickVex.h"
#include "opvex/opVex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

/// A 3 x 3 grid of vertices (i, j, 0), ids by position.
struct Grid {
    // Members are initialised in declaration order, so the model has to stand before the two
    // references below, which bind to sets reached through it. This handle also has to live as
    // long as they are used.
    csRef<TestModel> model = new TestModel;
    DWORD v[3][3];
    CZo3DSurfaceSet& surfaces = *model->GetSurfaceSet();
    CZo3DFacetSet& facets = *model->GetFacetSet();
    Grid()
    {
        // The first index runs along x and the second along y, so v[2][0] is the vertex at (2, 0,
        // 0). Square and the expected loops in the tests rely on this.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                v[i][j] = model->V(float(i), float(j), 0);
    }
    /// The unit square with lower-left corner (i, j), counter-clockwise.
    DWORD Square(int i, int j) { return model->F({v[i][j], v[i + 1][j], v[i + 1][j + 1], v[i][j + 1]}); }
};

// Runs f and returns the cause of the CZoException it throws, or 0 when it returns normally. The
// message is written only when something was caught, so a caller reusing one string would
// otherwise still see the previous text. Exceptions of other types pass through to the test.
int Cause(const std::function<void()>& f, QString* message = nullptr)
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

TEST(SurfaceSetTest, BoundaryLoopsOfFacetGroups)
{
    Grid g;
    // Two triangles sharing the diagonal: a loop of four, the shared edge left out.
    const DWORD t1 = g.model->F({g.v[0][0], g.v[1][0], g.v[1][1]});
    // The first triangle walks the diagonal from (1,1) to (0,0) and this one from (0,0) to (1,1).
    // Both are counter-clockwise, so the shared edge appears once in each direction.
    const DWORD t2 = g.model->F({g.v[0][0], g.v[1][1], g.v[0][1]});
    const DWORD s = g.surfaces.AddSurface(CZoArray{t1, t2}, true, 0);
    CZo3DSurface* surface = g.surfaces.GetSurface(s);
    CZoArray loop;
    EXPECT_EQ(surface->GetFrameVertexList(loop), 4);
    EXPECT_EQ(loop, (CZoArray{g.v[0][0], g.v[1][0], g.v[1][1], g.v[0][1]}));
    // Four unit sides give the perimeter; the two triangles of half a unit each give the area of
    // 1.
    EXPECT_FLOAT_EQ(surface->GetFrame()->GetPerimeter(), 4.0f);
    EXPECT_FLOAT_EQ(surface->GetBody()->GetArea(), 1.0f);
    EXPECT_EQ(surface->GetName(), QStringLiteral("Surface #1"));
    EXPECT_EQ(surface->GetBody()->getName(), QStringLiteral("Surface #1 (shape)"));
    EXPECT_EQ(surface->GetBody()->getGeometryCount(), 2);
    // The facets are drawn by the surface now.
    EXPECT_FALSE(g.facets.GetFacet(t1)->IsVisible());

    // A single quad: its own loop, from its first edge.
    const DWORD quad = g.Square(1, 1);
    const DWORD sq = g.surfaces.AddSurface(CZoArray{quad}, true, 0);
    // The array still holds the four ids of the first surface, so the exact comparison also shows
    // that the list is replaced and not appended to.
    g.surfaces.GetSurface(sq)->GetFrameVertexList(loop);
    EXPECT_EQ(loop, (CZoArray{g.v[1][1], g.v[2][1], g.v[2][2], g.v[1][2]}));

    // A facet listed twice shares all its edges with itself: no boundary, nothing added, and
    // the facet is given back.
    Grid h;
    CZoArray squares;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            squares.push_back(h.Square(i, j));
    QString message;
    EXPECT_EQ(Cause([&] { h.surfaces.AddSurface(CZoArray{squares[0], squares[0]}, false, 0); }, &message),
              CZoException::geometryFailed);
    EXPECT_EQ(message, QStringLiteral("Fail MakeBoundary"));
    EXPECT_EQ(h.surfaces.GetMemberCount(), 0);
    EXPECT_TRUE(h.facets.GetFacet(squares[0])->IsVisible());
    EXPECT_FALSE(h.facets.GetFacet(squares[0])->IsReferenced());

    // Four squares round the grid's centre are bounded by one loop of eight.
    const DWORD whole = h.surfaces.AddSurface(squares, false, 0);
    // The same squares[0] is used again after the failed attempt, which works only if that attempt
    // left nothing behind. The four edges meeting at v[1][1] are each shared by two squares and
    // drop out, leaving the other eight of the nine vertices, with two unit edges on each side.
    EXPECT_EQ(h.surfaces.GetSurface(whole)->GetFrameVertexList(loop), 8);
    EXPECT_FLOAT_EQ(h.surfaces.GetSurface(whole)->GetFrame()->GetPerimeter(), 8.0f);
}

TEST(SurfaceSetTest, ARingWithAHoleHasNoSingleBoundary)
{
    // Eight triangles of a square annulus: outer square 0..3, inner square 1..2.
    csRef<TestModel> m = new TestModel;
    // Outer corners in o and inner corners in i run counter-clockwise from the lower left, so
    // equal indexes face each other across the ring.
    const DWORD o[4] = {m->V(0, 0, 0), m->V(3, 0, 0), m->V(3, 3, 0), m->V(0, 3, 0)};
    const DWORD i[4] = {m->V(1, 1, 0), m->V(2, 1, 0), m->V(2, 2, 0), m->V(1, 2, 0)};
    CZoArray ring;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        // Each side of the ring is a quadrilateral cut along o[k] to i[n]. For k = 3, n wraps to 0
        // and the triangles are o3 o0 i0 and o3 i0 i3, closing the ring.
        ring.push_back(m->F({o[k], o[n], i[n]}));
        ring.push_back(m->F({o[k], i[n], i[k]}));
    }
    QString message;
    // The diagonals and the o[k] to i[k] edges are used twice and cancel. What remains is four
    // outer and four inner edges with no vertex in common: two loops, where a surface needs
    // exactly one.
    EXPECT_EQ(Cause([&] { m->GetSurfaceSet()->AddSurface(ring, false, 0); }, &message), CZoException::geometryFailed);
    EXPECT_EQ(message, QStringLiteral("Fail MakeBoundary"));
    EXPECT_EQ(m->GetSurfaceSet()->GetMemberCount(), 0);
    for (DWORD f : ring)
        EXPECT_FALSE(m->GetFacetSet()->GetFacet(f)->IsReferenced());
}

TEST(SurfaceSetTest, FlagsRemovalDuplicationAndLookups)
{
    Grid g;
    const DWORD a = g.Square(0, 0);
    const DWORD b = g.Square(1, 0);
    // The flag is set on the whole set before anything is in it; the surface added next takes it
    // over, while its body flag stays on.
    g.surfaces.ShowFrame(false);
    // A nonzero last argument is the id the surface is to have, as the lookups below confirm. With
    // 0 the set picks one itself.
    const DWORD s = g.surfaces.AddSurface(CZoArray{a}, true, ZoId::Make(7, ZoId::kSurface));
    EXPECT_FALSE(g.surfaces.GetSurface(s)->IsFrameVisible());
    EXPECT_TRUE(g.surfaces.GetSurface(s)->IsBodyVisible());
    EXPECT_EQ(g.surfaces.GetIdMap().Find(ZoId::Make(7, ZoId::kSurface)) != nullptr, true);
    EXPECT_EQ(g.surfaces.GetIdMap().Find(ZoId::Make(8, ZoId::kSurface)), nullptr);

    // Caught here directly because Cause does not hand out the object id, which must name the
    // surface that already holds these facets.
    try {
        g.surfaces.AddSurface(CZoArray{a}, true, 0);
        ADD_FAILURE() << "no duplicate";
    } catch (const CZo3DModelException& e) {
        EXPECT_EQ(e.GetObjectID(), s);
    }

    // A copy gets new facets on the same vertices; the originals keep their one reference.
    const DWORD copy = g.surfaces.Duplicate(s);
    CZoArray copied;
    g.surfaces.GetSurface(copy)->GetFacetList(copied);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], a);
    EXPECT_EQ(g.facets.GetFacet(copied[0])->GetVertices(), g.facets.GetFacet(a)->GetVertices());
    EXPECT_EQ(g.facets.GetFacet(a)->GetRefs(), (CZoArray{s}));

    // Removing a surface shows its facets again and lets them go.
    g.surfaces.AddRef(s, 42);
    // No object with id 42 is made in this test: the recorded reference alone is enough to block
    // the removal, and deleting it is enough to allow it.
    EXPECT_EQ(Cause([&] { g.surfaces.Remove(s); }), CZoException::stillReferenced);
    g.surfaces.DelRef(s, 42);
    g.surfaces.Remove(s);
    EXPECT_TRUE(g.facets.GetFacet(a)->IsVisible());
    g.facets.Remove(a);
    EXPECT_FALSE(g.facets.IsMember(a));
    QString message;
    EXPECT_EQ(Cause([&] { g.surfaces.GetSurface(s); }, &message), CZoException::notFound);
    EXPECT_EQ(message, QStringLiteral("Surface"));
    // The valid facet b comes first in the list and the unknown id second, so the check on b
    // afterwards shows that a failed call leaves the good facets of its list visible.
    EXPECT_EQ(Cause([&] { g.surfaces.AddSurface(CZoArray{b, ZoId::Make(50, ZoId::kFacet)}, false, 0); }, &message),
              CZoException::notFound);
    EXPECT_EQ(message, QStringLiteral("not found Facet"));
    EXPECT_TRUE(g.facets.GetFacet(b)->IsVisible());
}

TEST(SurfaceSetTest, ArchiveRestoresSurfacesOnTheirFacets)
{
    Grid g;
    const DWORD a = g.Square(0, 0), b = g.Square(1, 0);
    g.surfaces.ShowBody(false);
    const DWORD s = g.surfaces.AddSurface(CZoArray{a, b}, true, 0);
    g.surfaces.GetSurface(s)->SetColor(csVec3f(0.2f, 0.4f, 0.6f), ZO_FRONT);

    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    // Each set builds on the one before it: facets name vertices by id and surfaces name facets.
    // The archive is read front to back, so loading has to use this same order.
    g.model->GetVertexSet()->Serialize(out);
    g.facets.Serialize(out);
    g.surfaces.Serialize(out);

    csRef<TestModel> other = new TestModel;
    CArchive in(CArchive::load, &bytes);
    other->GetVertexSet()->Serialize(in);
    other->GetFacetSet()->Serialize(in);
    other->GetSurfaceSet()->Serialize(in);
    // Nothing left over means that the three loads consumed exactly what the three stores wrote.
    EXPECT_EQ(in.Remaining(), 0u);
    CZo3DSurfaceSet& back = *other->GetSurfaceSet();
    EXPECT_FALSE(back.IsBodyVisible());
    CZo3DSurface* surface = back.GetSurface(s);
    CZoArray loop;
    // Two unit squares side by side form a 2 by 1 rectangle. The two vertices in the middle of its
    // long sides stay in the loop although they lie on straight lines, hence six vertices and not
    // four.
    EXPECT_EQ(surface->GetFrameVertexList(loop), 6);
    EXPECT_FLOAT_EQ(surface->GetFrame()->GetPerimeter(), 6.0f);
    EXPECT_FLOAT_EQ(surface->GetBody()->GetArea(), 2.0f);
    csVec3f colour;
    surface->GetColor(colour);
    EXPECT_EQ(colour, csVec3f(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(surface->GetBody()->GetSurfaceID(), s);
    DWORD found = 0;
    // The surface was made from a then b and is looked up as b then a: the order of the facets
    // does not matter.
    EXPECT_TRUE(back.FindSurface(CZoArray{b, a}, found));
    EXPECT_EQ(found, s);
}

TEST(DisplayNodesTest, AxesPointerAndSectionPlane)
{
    csRef<CZo3DAxes> axes = new CZo3DAxes;
    EXPECT_TRUE(axes->IsVisible());
    ASSERT_EQ(axes->getChildCount(), 3);
    // One line for all three axes: a new width reaches them all.
    axes->GetLine()->setLineWidth(7.0f);
    // The casts depend on the node layout: each child of the axes is a transform whose first child
    // is a shape, and that shape's first geometry is the shared line.
    for (int i = 0; i < 3; ++i) {
        auto* shape = static_cast<csShape*>(static_cast<csTransform*>(axes->getChild(i))->getChild(0));
        EXPECT_EQ(shape->getGeometry(0), axes->GetLine());
    }
    csVec3f axis;
    float angle = 0;
    // A quarter turn about z, in radians, carries the x direction onto y.
    static_cast<csTransform*>(axes->getChild(1))->getRotation(axis, angle);
    EXPECT_EQ(axis, csVec3f(0, 0, 1));
    EXPECT_FLOAT_EQ(angle, 1.57079632679f);

    csRef<CZo3DPointer> pointer = new CZo3DPointer;
    EXPECT_FALSE(pointer->IsVisible());
    EXPECT_FLOAT_EQ(pointer->GetRadius(), 0.01f);

    csRef<CZo3DXSFace> plane = new CZo3DXSFace;
    EXPECT_FALSE(plane->IsVisible());
    // Arguments are axis, position and half size: axis 1 is y, so every corner has y = 2.5 while x
    // and z run from -0.5 to 0.5. The corners are compared in zigzag strip order, not around the
    // outline.
    plane->Set(1, 2.5f, 0.5f);
    const auto& corners = plane->GetStrip()->getCoordSet()->points();
    EXPECT_EQ(corners, (csPointArray{{0.5f, 2.5f, 0.5f}, {0.5f, 2.5f, -0.5f}, {-0.5f, 2.5f, 0.5f}, {-0.5f, 2.5f, -0.5f}}));
    plane->Set(7, 1.0f, 1.0f);
    for (const csVec3f& c : plane->GetStrip()->getCoordSet()->points())
        EXPECT_EQ(c[2], 1.0f) << "axis 7 is z";
    plane->SetTransparency(0.6f);
    EXPECT_EQ(plane->GetShape()->GetMaterial(ZO_FRONT)->getTransparency(), 0.6f);
    EXPECT_EQ(plane->GetShape()->GetMaterial(ZO_BACK)->getTransparency(), 0.6f);
}

TEST(WireSetTest, WiresJoinConsecutivePicks)
{
    // Declared before the opVex that keeps working with it, so that it is also destroyed after it.
    csContext context;
    opVex vex(&context);
    vex.SetWindowSize(400, 300);
    auto* scene = new csGroup;
    csShape* nodes[3];
    const csVec3f centres[3] = {{-3, 0, 0}, {0, 2, 0}, {3, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        auto* sphere = new csSphere;
        sphere->setCenter(centres[i]);
        nodes[i] = new csShape;
        nodes[i]->addGeometry(sphere);
        scene->addChild(nodes[i]);
    }
    vex.ReplaceScene(scene);
    // Picks a sphere through the window, as a user would: its centre is projected to window
    // coordinates and cut to whole pixels. ASSERT_EQ leaves only this lambda when it fails, not
    // the test.
    auto pick = [&](int i) {
        float x = 0, y = 0;
        vex.ProjectToWindow(centres[i], x, y);
        ASSERT_EQ(vex.Pick(int(x), int(y), nullptr), nodes[i]);
    };
    csRef<CZo3DWireSet> wires = new CZo3DWireSet;
    EXPECT_FALSE(wires->IsVisible());
    opPickVex* picker = vex.GetPicker();
    wires->UpdateWire(picker);
    EXPECT_EQ(wires->GetWireCount(), 0);
    pick(0);
    wires->UpdateWire(picker);
    EXPECT_EQ(wires->GetWireCount(), 0) << "one pick, no wire";
    pick(1);
    pick(2);
    // The first call has two new picks to catch up with; the second has none and must not add the
    // same wires again. Three picks in a row give two wires.
    wires->UpdateWire(picker);
    wires->UpdateWire(picker);
    ASSERT_EQ(wires->GetWireCount(), 2);
    EXPECT_TRUE(wires->GetWire(0)->Joins(nodes[0], nodes[1]));
    EXPECT_TRUE(wires->GetWire(1)->Joins(nodes[1], nodes[2]));
    // UpdateWire is given only the picker, so this colour and width are what the set itself uses
    // for such wires.
    EXPECT_EQ(wires->GetWire(0)->GetColour(), csVec3f(1, 0, 1));
    EXPECT_EQ(wires->GetWire(0)->GetWidth(), 5.0f);
    const auto* line = static_cast<csLineStripSet*>(wires->GetWire(0)->getGeometry(0));
    EXPECT_EQ(line->getLineWidth(), 5.0f);
    EXPECT_TRUE(line->getCoordSet()->points().front().almostEqual(centres[0], 1e-5f));
    EXPECT_TRUE(line->getCoordSet()->points().back().almostEqual(centres[1], 1e-5f));

    // Unpicking the middle one: both of its wires go, the neighbours are joined.
    picker->RemoveObject(nodes[1]);
    wires->UpdateWire(picker);
    ASSERT_EQ(wires->GetWireCount(), 1);
    // The picks left are 0 and then 2, but the pair is asked for the other way round, because
    // Joins ignores direction.
    EXPECT_TRUE(wires->GetWire(0)->Joins(nodes[2], nodes[0]));

    // One wire per pair, whichever way round.
    wires->AddWire(nodes[2], centres[2], nodes[0], centres[0], csVec3f(1, 1, 1), 1.0f);
    EXPECT_EQ(wires->GetWireCount(), 1);
    // A null picker leaves the existing wires as they are; it does not clear them.
    wires->UpdateWire(nullptr);
    EXPECT_EQ(wires->GetWireCount(), 1);
}
