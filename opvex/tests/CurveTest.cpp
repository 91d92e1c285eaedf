// Parametric curves: the conics' and the spline's points against their formulas, the rational
// B-spline against the true circle it describes, and tessellation over a curve's range.
#include "opvex/csGeometry.h"
#include "opvex/opPCurve3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

opVec3 At(const opCurve3d& c, double t)
{
    opVec3 p(99, 99, 99);
    c.evalPt(t, p);
    return p;
}

void ExpectNear(const opVec3& a, const opVec3& b, double tol = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

} // namespace

TEST(CurveTest, ConicsFollowTheirOrientation)
{
    struct Case {
        csRef<opCurve3d> curve;
        double t;
        opVec3 expected;
    };
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        {new opEllipse(2, 1, 3, 0, 2 * kPi), 0.0, {2, 0, 3}},
        {new opEllipse(2, 1, 3, 0, 2 * kPi), kPi / 2, {0, 1, 3}},
        {new opHyperbola(1, 1, 5, -1, 1, 1), kPi / 4, {r2, 1, 5}},
        {new opHyperbola(1, 1, 5, -1, 1, 2), -kPi / 4, {r2, 1, 5}},
        {new opHyperbola(1, 1, 5, -1, 1, 3), kPi / 4, {1, r2, 5}},
        {new opHyperbola(1, 1, 5, -1, 1, 4), kPi / 4, {-1, r2, 5}},
        {new opParabola(1, 7, 0, 1, 1), 2.0, {2, 4, 7}},
        {new opParabola(1, 7, 0, 1, 2), 2.0, {-2, 4, 7}},
        {new opParabola(1, 7, 0, 1, 3), 2.0, {4, 2, 7}},
        {new opParabola(1, 7, 0, 1, 4), 2.0, {4, -2, 7}},
    };
    for (const Case& c : cases)
        ExpectNear(At(*c.curve, c.t), c.expected);
    // An orientation outside 1 to 4 writes only z.
    opVec3 p(8, 9, 0);
    opParabola(1, 7, 0, 1, 5).evalPt(1.0, p);
    ExpectNear(p, {8, 9, 7});
}

TEST(CurveTest, SplineChoosesItsSegmentByBreakpoint)
{
    const double breaks[] = {0, 1, 3};
    opSpline spline(2, breaks);
    ExpectNear(At(spline, 2.0), {0, 0, 0}); // no coefficients yet: the origin
    EXPECT_EQ(spline.getBeginT(), 0.0);
    EXPECT_EQ(spline.getEndT(), 3.0);
    // x = s (segment 0) and x = 10 + s^3, z = s^2 (segment 1).
    spline.Polynomial(0, 0, 1) = 1.0;
    spline.Polynomial(1, 0, 0) = 10.0;
    spline.Polynomial(1, 0, 3) = 1.0;
    spline.Polynomial(1, 2, 2) = 1.0;
    EXPECT_EQ(&spline.Polynomial(1, 2, 3), &spline.Polynomial(1, 2, 3));
    struct Case {
        double t;
        opVec3 expected;
    };
    const Case cases[] = {
        {3.0, {18, 0, 4}},  // at the last breakpoint: segment 1, s = 2
        {1.0, {10, 0, 0}},  // at an inner breakpoint: the later segment, s = 0
        {-1.0, {-1, 0, 0}}, // before the first: segment 0, s = -1
        {0.5, {0.5, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(At(spline, c.t), c.expected);
}

TEST(CurveTest, RationalSplineDrawsTheTrueCircle)
{
    // The full circle of radius 2 about (1, 1, 0) as a rational quadratic of nine points.
    const double w = std::sqrt(0.5);
    const double knots[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    const double hull[9][3] = {{3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {-1, 3, 0}, {-1, 1, 0},
                               {-1, -1, 0}, {1, -1, 0}, {3, -1, 0}, {3, 1, 0}};
    csRef<opNurbCurve3d> circle = new opNurbCurve3d;
    circle->setControlHullSize(9);
    circle->setKnotCount(12);
    for (int i = 0; i < 12; ++i)
        circle->setKnot(i, knots[i]);
    for (int i = 0; i < 9; ++i)
        circle->setControlHull(i, opVec3(hull[i][0], hull[i][1], hull[i][2]), i % 2 ? w : 1.0);
    ASSERT_TRUE(circle->isValid());
    EXPECT_EQ(circle->getDegree(), 2);
    double t0 = 0, t1 = 0;
    circle->getKnotRange(t0, t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    const opTessCurve3dAction tess(0.01, 0, 100);
    const std::vector<opVec3> points = tess.points(*circle);
    ASSERT_EQ(points.size(), 101u);
    for (const opVec3& p : points)
        EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 1.0), 2.0, 1e-9);
    ExpectNear(points.front(), {3, 1, 0});
    ExpectNear(points.back(), {3, 1, 0});
    ExpectNear(At(*circle, 0.25), {1, 3, 0});

    // The same hull with equal weights is the plain B-spline: no longer on the circle.
    for (int i = 0; i < 9; ++i)
        circle->setControlHull(i, opVec3(hull[i][0], hull[i][1], hull[i][2]), 1.0);
    EXPECT_GT(std::fabs(std::hypot(At(*circle, 0.125)[0] - 1.0, At(*circle, 0.125)[1] - 1.0) - 2.0), 1e-3);

    // Knots that fall back or a weight that is not positive make no curve.
    circle->setKnot(5, 0.1);
    EXPECT_FALSE(circle->isValid());
    circle->setKnot(5, 0.5);
    circle->setControlHull(3, opVec3(0, 0, 0), 0.0);
    EXPECT_FALSE(circle->isValid());
}

TEST(CurveTest, TessellationCoversTheRangeAndLinesNeedOneSegment)
{
    csRef<opCircle3d> arc = new opCircle3d(1.0, opVec3(0, 0, 2));
    arc->setBeginT(0.0);
    arc->setEndT(kPi / 2);
    opTessCurve3dAction(0.01, 0, 4).apply(arc);
    ASSERT_EQ(arc->getGeometryCount(), 1);
    const auto* strip = static_cast<const csLineStripSet*>(arc->getGeometry(0));
    ASSERT_EQ(strip->getCoordSet()->getCount(), 5);
    EXPECT_TRUE((*strip->getCoordSet())[0].almostEqual(csVec3f(1, 0, 2), 1e-6f));
    EXPECT_TRUE((*strip->getCoordSet())[4].almostEqual(csVec3f(0, 1, 2), 1e-6f));

    csRef<opLine3d> line = new opLine3d(0, 0, 0, 0, 4, 2, 0, 1);
    opTessCurve3dAction(0.01, 0, 100).apply(line);
    const auto* lineStrip = static_cast<const csLineStripSet*>(line->getGeometry(0));
    ASSERT_EQ(lineStrip->getCoordSet()->getCount(), 2);
    EXPECT_EQ((*lineStrip->getCoordSet())[1], csVec3f(4, 2, 0));
}
