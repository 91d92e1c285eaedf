// Geometry math checked against hand-worked values: unit factors, mirror planes, sides, colour
// packing, ear clipping, normals, volumes and the segment / triangle codes.
#include "zo3dgl/CZo3DMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

csCoordSet3f Chain(std::initializer_list<csVec3f> points)
{
    csCoordSet3f set(int(points.size()));
    int i = 0;
    for (const csVec3f& p : points)
        set[i++] = p;
    return set;
}

/// The 12 triangles of the unit cube [0, 1]^3; `flip` turns every other triangle round.
csVec3fArray Cube(bool flip)
{
    // Corners 0 to 3 go round the face z = 0, and corner i + 4 lies directly above corner i.
    const csVec3f p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face is listed counter-clockwise seen from outside, so the unflipped triangles face
    // outwards. For example 0, 3, 2 gives a normal along -z on the bottom face.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    csVec3fArray tris;
    int n = 0;
    for (const auto& q : quads) {
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            // The counter advances only when flip is set. Each face yields two triangles, so the
            // odd one is the second of its face; swapping its last two corners turns it inwards.
            if (flip && n++ % 2)
                tris.insert(tris.end(), {p[t[0]], p[t[2]], p[t[1]]});
            else
                tris.insert(tris.end(), {p[t[0]], p[t[1]], p[t[2]]});
        }
    }
    return tris;
}

} // namespace

TEST(GeometryMathTest, UnitFactorsAreTheTrueOnes)
{
    struct Case {
        int units;
        double scale;
        double metres;
    };
    // Code 3 with a scale of 2 gives 1 / 2 = 0.5. Codes 0 and 12, on either side of the range 1 to
    // 11, fall back to 1, and a scale of 0 gives code 2 the same result as a scale of 1.
    const Case cases[] = {
        {1, 1.0, 0.0254},     {2, 1.0, 0.001},    {3, 2.0, 0.5},   {4, 1.0, 0.3048}, {5, 1.0, 1609.344},
        {6, 1.0, 1.0},        {7, 1.0, 1000.0},   {8, 1.0, 2.54e-05}, {9, 1.0, 1e-06}, {10, 1.0, 0.01},
        {11, 1.0, 2.54e-08},  {0, 1.0, 1.0},      {12, 1.0, 1.0},  {2, 0.0, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CZo3DMath::GetScaleInMeter(c.units, c.scale), c.metres) << c.units << " " << c.scale;
}

TEST(GeometryMathTest, MirrorSidesAndColours)
{
    // The point is only 0.004 from the plane x = 0, which counts as lying on it: no mirror is made
    // and the point stays unchanged.
    csVec3f p(0.004f, 1, 2);
    EXPECT_FALSE(CZo3DMath::GetSymPoint(p, 2));
    EXPECT_EQ(p, csVec3f(0.004f, 1, 2));
    p = csVec3f(1, 2, 3);
    EXPECT_TRUE(CZo3DMath::GetSymPoint(p, 4));
    EXPECT_EQ(p, csVec3f(1, 2, -3));
    // Numbers that stand for no plane, 0 and 7 here, also return false.
    EXPECT_FALSE(CZo3DMath::GetSymPoint(p, 0));
    EXPECT_FALSE(CZo3DMath::GetSymPoint(p, 7));

    struct Case {
        csCoordSet3f points;
        int plane;
        int side;
    };
    // Planes 1 and 4 are the two directions of z = 0, so one chain gives THIS for the first and
    // OTHER for the second. Its point at z = 0 does not decide; a chain lying in the plane or
    // crossing it gives BOTH.
    const Case cases[] = {
        {Chain({{0, 0, 0}, {1, 0, 0}}), 1, ZO_SIDE_BOTH},
        {Chain({{0, 0, 0}, {1, 0, 2}}), 1, ZO_SIDE_THIS},
        {Chain({{0, 0, 0}, {1, 0, 2}}), 4, ZO_SIDE_OTHER},
        {Chain({{0, -1, 0}, {1, 1, 2}}), 3, ZO_SIDE_BOTH},
        {Chain({{0, 0, 0}}), 9, ZO_SIDE_INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZo3DMath::WhichSide(c.points, c.plane), c.side) << c.plane;

    const DWORD packed = CZo3DMath::Vec2Color(csVec3f(1, 0.5f, 0));
    EXPECT_EQ(packed & 0xFF, 255u);
    // 0.5 x 255 = 127.5 is cut to 127, not rounded. Red sits in the lowest byte, then green, then
    // blue.
    EXPECT_EQ((packed >> 8) & 0xFF, 127u);
    EXPECT_EQ((packed >> 16) & 0xFF, 0u);
    csVec3f colour;
    CZo3DMath::Color2Vec(0xFF0000, colour);
    EXPECT_EQ(colour, csVec3f(0, 0, 1));
}

TEST(GeometryMathTest, EarClippingFansConvexLoopsAndKeepsConcaveAreas)
{
    // A convex closed hexagon (first point repeated) fans from its first point.
    csCoordSet3f hexagon(7);
    // The angles are 0 to 5 radians, less than a full turn of about 6.28, so the loop goes round
    // once counter-clockwise and is convex with one shorter side.
    for (int i = 0; i < 6; ++i)
        hexagon[i] = csVec3f(std::cos(float(i)), std::sin(float(i)), 0);
    hexagon[6] = hexagon[0];
    csVec3f normal;
    CZo3DMath::CalcNormal(hexagon, normal);
    EXPECT_TRUE(normal.almostEqual(csVec3f(0, 0, 1), 1e-6f));
    csVec3fArray tris;
    ASSERT_TRUE(CZo3DMath::Triangulate(hexagon, normal, tris));
    // Six distinct corners make 6 - 2 = 4 triangles. This must stop the test on failure, since the
    // loop below indexes the array.
    ASSERT_EQ(tris.size(), 4u * 3);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(tris[size_t(3 * t)], hexagon[0]);
        EXPECT_EQ(tris[size_t(3 * t + 1)], hexagon[t + 1]);
        EXPECT_EQ(tris[size_t(3 * t + 2)], hexagon[t + 2]);
    }

    // A closed triangle gives itself; three points give nothing.
    tris.clear();
    EXPECT_TRUE(CZo3DMath::Triangulate(Chain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}), csVec3f(0, 0, 1), tris));
    EXPECT_EQ(tris.size(), 3u);
    // Emptied so that the next check sees only what the refused call leaves: three points without
    // the repeated first one are no closed loop.
    tris.clear();
    EXPECT_FALSE(CZo3DMath::Triangulate(Chain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), csVec3f(0, 0, 1), tris));
    EXPECT_TRUE(tris.empty());

    // A collinear corner is dropped without a triangle of its own.
    tris.clear();
    // There are five distinct corners, but (1, 0, 0) lies on the bottom edge. Cutting it off as an
    // ear of its own would give three triangles instead of two.
    const csCoordSet3f square = Chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    ASSERT_TRUE(CZo3DMath::Triangulate(square, csVec3f(0, 0, 1), tris));
    EXPECT_EQ(tris.size(), 2u * 3);

    // An L shape (concave) keeps its area: 3 unit squares.
    tris.clear();
    // The corner (1, 1, 0) is the concave one. The area is 2 x 1 + 1 x 1 = 3, and a triangle
    // reaching into the notch would make the sum too large.
    const csCoordSet3f ell = Chain({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    CZo3DMath::CalcNormal(ell, normal);
    ASSERT_TRUE(CZo3DMath::Triangulate(ell, normal, tris));
    csCoordSet3f flat(int(tris.size()));
    flat.setPoints(tris);
    EXPECT_NEAR(CZo3DMath::CalcArea(flat), 3.0, 1e-9);
}

TEST(GeometryMathTest, NormalsAreSmoothedOverCoincidentPoints)
{
    // Two triangles folded along the shared edge (0,0,0)-(1,0,0): the shared points get the mean.
    const csCoordSet3f tris = Chain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}});
    csNormalSet3f normals(6);
    CZo3DMath::SetNorms(tris, normals);
    // The mean of (0, 0, 1) and (0, -1, 0) is (0, -0.5, 0.5), which at unit length has components
    // of 1 / sqrt(2), about 0.707.
    const float r = 1 / std::sqrt(2.0f);
    // The first triangle faces +z, the second -y.
    EXPECT_TRUE(normals[0].almostEqual(csVec3f(0, -r, r), 1e-6f));
    EXPECT_TRUE(normals[1].almostEqual(csVec3f(0, -r, r), 1e-6f));
    // Points 0 and 4 coincide, so their normals must be identical, hence the zero tolerance.
    // Points 2 and 5 belong to one triangle each and keep its face normal.
    EXPECT_TRUE(normals[4].almostEqual(normals[0], 0.0f));
    EXPECT_TRUE(normals[2].almostEqual(csVec3f(0, 0, 1), 1e-6f));
    EXPECT_TRUE(normals[5].almostEqual(csVec3f(0, -1, 0), 1e-6f));
    EXPECT_NEAR(CZo3DMath::CalcArea(tris), 1.0, 1e-9);
    // The first segment is 5 long (3-4-5) and the second 1; the chain is not closed back to its
    // start.
    EXPECT_NEAR(CZo3DMath::CalcLength(Chain({{0, 0, 0}, {3, 4, 0}, {3, 4, 1}})), 6.0, 1e-9);
}

TEST(GeometryMathTest, VolumeOfAClosedSurfaceWhateverTheWinding)
{
    EXPECT_NEAR(CZo3DMath::CalcVolume(Cube(false)), 1.0, 1e-6);
    // With one triangle of each face reversed, a plain sum of signed tetrahedra from the origin
    // would cancel to 0, so the winding has to be dealt with before summing.
    EXPECT_NEAR(CZo3DMath::CalcVolume(Cube(true)), 1.0, 1e-6);
    EXPECT_EQ(CZo3DMath::CalcVolume({}), 0.0);
}

TEST(GeometryMathTest, SegmentAndTriangleCodes)
{
    const csVec3f tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    csVec3f point;
    // Starts at -1 so that the 2 expected below must have been written by the call. It is the axis
    // to leave out when projecting, here z, the direction of the triangle's normal.
    int drop = -1;
    EXPECT_EQ(CZo3DMath::SegPlaneInt(tri, {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, point, drop), CZo3DMath::CROSSES);
    EXPECT_EQ(drop, 2);
    EXPECT_EQ(point, csVec3f(0.2f, 0.2f, 0));
    EXPECT_EQ(CZo3DMath::SegPlaneInt(tri, {0, 0, 0}, {1, 1, 0}, point, drop), CZo3DMath::IN_PLANE);
    // The code tells which end touches the plane, so swapping the segment's ends changes FIRST_END
    // to SECOND_END.
    EXPECT_EQ(CZo3DMath::SegPlaneInt(tri, {0, 0, 0}, {0, 0, 1}, point, drop), CZo3DMath::FIRST_END);
    EXPECT_EQ(CZo3DMath::SegPlaneInt(tri, {0, 0, 1}, {0, 0, 0}, point, drop), CZo3DMath::SECOND_END);
    EXPECT_EQ(CZo3DMath::SegPlaneInt(tri, {0, 0, 1}, {0, 0, 2}, point, drop), CZo3DMath::NONE);

    struct Case {
        csVec3f q, r;
        int code;
    };
    const Case crossings[] = {
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, CZo3DMath::INSIDE},
        {{0, 0, 1}, {0, 0, -1}, CZo3DMath::VERTEX},
        {{0.5f, 0, 1}, {0.5f, 0, -1}, CZo3DMath::EDGE},
        {{2, 2, 1}, {2, 2, -1}, CZo3DMath::NONE},
    };
    for (const Case& c : crossings)
        EXPECT_EQ(CZo3DMath::SegTriCross(tri, c.q, c.r), c.code);

    const csVec2f flat[3] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(CZo3DMath::InTri2D(flat, {0.2f, 0.2f}), CZo3DMath::INSIDE);
    EXPECT_EQ(CZo3DMath::InTri2D(flat, {0.5f, 0}), CZo3DMath::EDGE);
    EXPECT_EQ(CZo3DMath::InTri2D(flat, {0, 0}), CZo3DMath::VERTEX);
    EXPECT_EQ(CZo3DMath::InTri2D(flat, {2, 2}), CZo3DMath::NONE);
    // Three corners on one line enclose nothing, so the result is DEGENERATE rather than NONE,
    // even for a point outside them.
    const csVec2f line[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(CZo3DMath::InTri2D(line, {3, 0}), CZo3DMath::DEGENERATE);
    // Axis 2 is left out, so the height 5 plays no part and the point is judged as (0.2, 0.2).
    EXPECT_EQ(CZo3DMath::InTri3D(tri, 2, {0.2f, 0.2f, 5}), CZo3DMath::INSIDE);

    // Two triangles crossed at their shared edge count once; a segment ending on a plane counts
    // nothing for it.
    const csVec3fArray pair = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The segment meets z = 0 at (0.5, 0.5), the middle of the edge shared by both triangles.
    EXPECT_EQ(CZo3DMath::FindIntersections(-1, pair, {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}), 1);
    EXPECT_EQ(CZo3DMath::FindIntersections(-1, pair, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}), 0);
    // With 0 as the first argument the hit on triangle 0 is not counted, and (0.2, 0.2) lies
    // outside the other triangle.
    EXPECT_EQ(CZo3DMath::FindIntersections(0, pair, {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}), 0);

    double abcd[4];
    EXPECT_FALSE(CZo3DMath::GetPlaneEquation(Chain({{0, 0, 0}, {1, 0, 0}}), abcd));
    ASSERT_TRUE(CZo3DMath::GetPlaneEquation(Chain({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}), abcd));
    // The plane is z = 2, so the distance is 7 - 2 = 5.
    EXPECT_DOUBLE_EQ(CZo3DMath::CalcPoint2PlaneDistance(csVec3f(5, 5, 7), abcd), 5.0);

    // The point seen at the smallest angle from the ray; points behind do not count.
    const csSeg ray{{0, 0, 0}, {0, 0, 1}};
    // The angles from the ray are 45 degrees and about 5.7 degrees. The third point lies on the
    // ray's line but behind its start, so choosing by distance to the line would pick it wrongly.
    const csVec3f points[3] = {{1, 0, 1}, {0.1f, 0, 1}, {0, 0, -1}};
    int index = -1;
    EXPECT_TRUE(CZo3DMath::GetNearPoint(ray, points, 3, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(CZo3DMath::GetNearPoint(ray, points + 2, 1, index));
    // A failed search resets the index, which still held 1 from the call before.
    EXPECT_EQ(index, -1);
}
