// The scene graph: types with parents, groups that know their parents (also when large), exact
// bounds, and the drawing mirror that follows every edit once it exists, made at once or in
// slices.
#include "opvex/csGeometry.h"
#include "opvex/csGroup.h"
#include "opvex/csShape.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNormal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Returns the shape with no reference held on it: the caller has to hand it to a group or put it
// in a csRef, which then keeps it alive.
csShape* SphereShape(const csVec3f& centre, float radius)
{
    auto* sphere = new csSphere;
    sphere->setCenter(centre);
    sphere->setRadius(radius);
    auto* shape = new csShape;
    shape->addGeometry(sphere);
    return shape;
}

/// The scene nodes the toolkit group mirrors, in its order (skipping the group's own nodes).
std::vector<csNode*> MirroredChildren(const csGroup& group, int offset = 0)
{
    // Going through fromCoin turns each toolkit child back into its scene node, so the result can
    // be compared with Children() pointer by pointer, order and duplicates included.
    std::vector<csNode*> out;
    auto* coin = static_cast<SoGroup*>(group.coinNode());
    for (int i = offset; i < coin->getNumChildren(); ++i)
        out.push_back(csNode::fromCoin(coin->getChild(i)));
    return out;
}

std::vector<csNode*> Children(const csGroup& group)
{
    std::vector<csNode*> out;
    for (int i = 0; i < group.getChildCount(); ++i)
        out.push_back(group.getChild(i));
    return out;
}

} // namespace

TEST(SceneGraphTest, TypesFollowTheirParents)
{
    struct Case {
        const csType* type;
        const csType* base;
        bool derived;
    };
    // The false rows cover siblings, unrelated branches and the reversed question: a switch is a
    // group, but a group is not a switch.
    const Case cases[] = {
        {csTransform::getClassType(), csGroup::getClassType(), true},
        {csTransform::getClassType(), csNode::getClassType(), true},
        {csSwitch::getClassType(), csTransform::getClassType(), false},
        {csTriStripSet::getClassType(), csGeometry::getClassType(), true},
        {csLineStripSet::getClassType(), csShape::getClassType(), false},
        {csGroup::getClassType(), csSwitch::getClassType(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->isDerivedFrom(c.base), c.derived) << c.type->getName() << " / " << c.base->getName();

    csRef<csSwitch> s = new csSwitch;
    EXPECT_TRUE(s->isOfType(csGroup::getClassType()));
    EXPECT_FALSE(s->isExactlyOfType(csGroup::getClassType()));
}

TEST(SceneGraphTest, NamesKeepAnyTextAndNoneIsNotEmpty)
{
    csRef<csGroup> g = new csGroup;
    EXPECT_FALSE(g->hasName());
    g->setName(QStringLiteral("PID 5 1.5(mm) #2 (NASTRAN)"));
    EXPECT_EQ(g->getName(), QStringLiteral("PID 5 1.5(mm) #2 (NASTRAN)"));
    // QString("") is empty but not null, while QString() is null. Only the null string takes the
    // name away, so a node can carry an empty name and still count as named.
    g->setName(QString(""));
    EXPECT_TRUE(g->hasName());
    g->setName(QString());
    EXPECT_FALSE(g->hasName());
}

TEST(SceneGraphTest, ChildrenKnowTheirParentsAndTheLastReferenceFrees)
{
    csRef<csGroup> a = new csGroup;
    csRef<csGroup> b = new csGroup;
    // Held by a plain pointer on purpose: the two parents are then the only owners, so the
    // reference count must equal the parent count of 2.
    auto* shared = new csGroup;
    a->addChild(shared);
    b->addChild(shared);
    ASSERT_EQ(shared->getParentCount(), 2);
    EXPECT_EQ(shared->getRefCount(), 2);
    a->removeChild(shared);
    EXPECT_EQ(shared->getParentCount(), 1);
    EXPECT_EQ(shared->getParent(0), b.get());
    // The node is still alive through b here. Removing it from a group that no longer holds it
    // must report false and leave b's reference alone.
    EXPECT_FALSE(a->removeChild(shared));
    // This removes by index, not by pointer. `shared` dangles afterwards and must not be used
    // again.
    b->removeChild(0); // frees it; the sanitizer build would see a leak or a double free otherwise
    EXPECT_EQ(b->getChildCount(), 0);
}

TEST(SceneGraphTest, LargeGroupKeepsOrderThroughRemovalsAndReplacements)
{
    csRef<csGroup> g = new csGroup;
    // These references keep removed nodes alive, so they can be added again and asked for their
    // parents later.
    std::vector<csRef<csGroup>> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.emplace_back(new csGroup);
        g->addChild(nodes.back());
    }
    // Takes out the even-numbered nodes, which shifts the later ones down each time. Nodes 1, 3,
    // ... 199 stay, and odd node i ends at position (i - 1) / 2.
    for (int i = 0; i < 200; i += 2)
        ASSERT_TRUE(g->removeChild(nodes[size_t(i)].get()));
    EXPECT_EQ(g->getChildCount(), 100);
    csRef<csGroup> replacement = new csGroup;
    // Node 51 stands at position 25 by now; the replacement must take that very position, not the
    // end.
    ASSERT_TRUE(g->replaceChild(nodes[51].get(), replacement.get()));
    g->addChild(nodes[0].get());
    std::vector<csNode*> expected;
    for (int i = 1; i < 200; i += 2)
        expected.push_back(i == 51 ? replacement.get() : nodes[size_t(i)].get());
    expected.push_back(nodes[0].get());
    EXPECT_EQ(Children(*g), expected);
    // Node 199 is at (199 - 1) / 2 = 99; the re-added node 0 follows it at 100.
    EXPECT_EQ(g->findChild(nodes[199].get()), 99);
    EXPECT_EQ(g->findChild(nodes[51].get()), -1);
    EXPECT_EQ(nodes[51]->getParentCount(), 0);
}

TEST(SceneGraphTest, BoundsAreExactForSpheresAndFollowTransforms)
{
    csRef<csGroup> g = new csGroup;
    g->addChild(SphereShape(csVec3f(1, 2, 3), 1.0f));
    csSphereBound b;
    g->getSphereBound(b);
    // A sphere drawn round the shape's bounding box would have radius sqrt(3), so 1 shows that the
    // sphere itself is measured.
    EXPECT_FLOAT_EQ(b.radius, 1.0f);
    EXPECT_EQ(b.center, csVec3f(1, 2, 3));

    csRef<csTransform> t = new csTransform;
    t->addChild(g);
    t->setScale(csVec3f(2, 2, 2));
    t->setTranslation(csVec3f(5, 0, 0));
    t->getSphereBound(b);
    EXPECT_FLOAT_EQ(b.radius, 2.0f);
    // The scale applies before the translation: (1, 2, 3) doubled is (2, 4, 6), and adding (5, 0,
    // 0) gives (7, 4, 6).
    EXPECT_TRUE(b.center.almostEqual(csVec3f(7, 4, 6), 1e-5f));

    // Two spheres side by side: the smallest sphere around both.
    g->addChild(SphereShape(csVec3f(5, 2, 3), 1.0f));
    // The bound of g was already asked for above, so this also shows that a later child is taken
    // in. Along x the spheres reach from 0 to 6, hence radius 3 about x = 3.
    g->getSphereBound(b);
    EXPECT_FLOAT_EQ(b.radius, 3.0f);
    EXPECT_TRUE(b.center.almostEqual(csVec3f(3, 2, 3), 1e-5f));

    // A hidden switch adds nothing.
    csRef<csSwitch> s = new csSwitch;
    s->addChild(SphereShape(csVec3f(100, 0, 0), 1.0f));
    g->addChild(s);
    g->getSphereBound(b);
    EXPECT_FLOAT_EQ(b.radius, 3.0f);
}

TEST(SceneGraphTest, DrawingMirrorFollowsEveryEditOnceMade)
{
    csRef<csTransform> t = new csTransform;
    csRef<csShape> a = SphereShape(csVec3f(0, 0, 0), 1);
    csRef<csShape> b = SphereShape(csVec3f(1, 0, 0), 1);
    csRef<csShape> c = SphereShape(csVec3f(2, 0, 0), 1);
    t->addChild(a);
    t->addChild(b);
    // Called for its effect only. The two children so far are mirrored as the mirror is made; the
    // edits below must each reach it one by one.
    t->coinNode(); // the mirror exists from now on
    t->addChild(c);
    // c is now a child twice, so an edit has to work by position. The list runs a b c, then c a b
    // c, then c a c without b, and c d c once d replaces a.
    t->insertChild(0, c);
    t->removeChild(b.get());
    csRef<csShape> d = SphereShape(csVec3f(3, 0, 0), 1);
    t->replaceChild(a.get(), d.get());
    // The transform's own toolkit node stands before the children.
    EXPECT_EQ(MirroredChildren(*t, 1), Children(*t));
    // Checks the scene side against a written-out list, since group and mirror could agree on a
    // wrong order.
    EXPECT_EQ(Children(*t), (std::vector<csNode*>{c.get(), d.get(), c.get()}));
}

namespace {

/// The first toolkit node of `type` below `node`, null when none.
template <class T>
T* FindBelow(SoNode* node)
{
    // Depth first, with the node itself tested before its children. A null node fails both casts
    // and gives null.
    if (auto* found = dynamic_cast<T*>(node))
        return found;
    if (auto* group = dynamic_cast<SoGroup*>(node))
        for (int i = 0; i < group->getNumChildren(); ++i)
            if (T* found = FindBelow<T>(group->getChild(i)))
                return found;
    return nullptr;
}

/// Whether a toolkit field holds exactly the vectors of a set.
bool SameVectors(const SoMFVec3f& field, const csCoordSet3f& set)
{
    // The counts must match first, because the loop below reads the field up to the set's count.
    if (field.getNum() != set.getCount())
        return false;
    const SbVec3f* values = field.getValues(0);
    for (int i = 0; i < set.getCount(); ++i) {
        const csVec3f& v = set.points()[size_t(i)];
        // Exact comparison is right here: the values are copied, not computed.
        if (values[i] != SbVec3f(v[0], v[1], v[2]))
            return false;
    }
    return true;
}

} // namespace

TEST(SceneGraphTest, AMirrorMadeInSlicesHoldsEveryPointAndAStopMakesNone)
{
    // More points than two slices hold, each one different; with normals (a triangle set) the
    // normals come in slices of their own.
    constexpr int kPoints = 600001;
    // x is the index itself, which a float holds exactly at this size, so a slice copied to the
    // wrong place shows. The scale sets normals apart from points.
    auto vectors = [](int count, float scale) {
        std::vector<csVec3f> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(float(i), scale * float(i % 1000), -float(i) / 7.0f);
        return out;
    };
    csRef<csCoordSet3f> points = new csCoordSet3f;
    points->setPoints(vectors(kPoints, 1.0f));
    csRef<csNormalSet3f> normals = new csNormalSet3f;
    normals->setPoints(vectors(kPoints - 1, 2.0f));
    struct Case {
        const char* name;
        csRef<csPointGeometry> geometry;
        bool withNormals;
    };
    csRef<csLineStripSet> lines = new csLineStripSet;
    lines->setCoordSet(points.get());
    lines->setPrimLengths({kPoints});
    csRef<csTriSet> triangles = new csTriSet;
    csRef<csCoordSet3f> corners = new csCoordSet3f;
    corners->setPoints(vectors(kPoints - 1, 1.0f));
    triangles->setCoordSet(corners.get());
    triangles->setNormalSet(normals.get());
    // 600000 corners make 200000 whole triangles, which is why this set has one point fewer than
    // the line strip.
    triangles->setPrimCount((kPoints - 1) / 3);
    for (const Case& c : {Case{"line strips", csRef<csPointGeometry>(lines.get()), false},
                          Case{"triangles with normals", csRef<csPointGeometry>(triangles.get()), true}}) {
        SCOPED_TRACE(c.name);
        // Stopped at its first break: nothing made, and made whole afterwards.
        int calls = 0;
        // Returning true from the callback asks for a stop; this one does so at its first call.
        EXPECT_FALSE(c.geometry->makeCoinNodeInSlices([&](double) { return ++calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(c.geometry->hasCoinNode());
        // More than two slices means at least three, so two breaks or more. Points and normals
        // together take at least six slices, so five breaks.
        std::vector<double> shares;
        ASSERT_TRUE(c.geometry->makeCoinNodeInSlices([&](double done) {
            shares.push_back(done);
            return false;
        }));
        // Asked before coinNode(), which could make a missing mirror itself and hide a failure of
        // the sliced way.
        ASSERT_TRUE(c.geometry->hasCoinNode());
        // A break between slices only, the share growing within (0, 1).
        ASSERT_GE(shares.size(), size_t(c.withNormals ? 5 : 2));
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_GT(shares.front(), 0.0);
        EXPECT_LT(shares.back(), 1.0);
        SoNode* mirror = c.geometry->coinNode();
        auto* coords = FindBelow<SoCoordinate3>(mirror);
        ASSERT_NE(coords, nullptr);
        EXPECT_TRUE(SameVectors(coords->point, *c.geometry->getCoordSet()));
        auto* drawnNormals = FindBelow<SoNormal>(mirror);
        // Works both ways: triangles must have a normal node, and line strips must not.
        ASSERT_EQ(drawnNormals != nullptr, c.withNormals);
        if (drawnNormals)
            EXPECT_TRUE(SameVectors(drawnNormals->vector, *normals));
    }
}
