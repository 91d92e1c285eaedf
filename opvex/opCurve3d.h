// Parametric curves that are shapes: a curve evaluates its points over a parameter range, and a
// tessellation action turns it into the line strip the shape draws. The straight line, the
// circle and the rational B-spline live here; the conics and the cubic spline derive from
// opPCurve3d (opPCurve3d.h). Points are evaluated in double precision; the scene keeps floats.
#pragma once

#include "opvex/csShape.h"

#include <vector>

class opCurve3d : public csShape {
public:
    opCurve3d();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The point at parameter t.
    virtual void evalPt(double t, opVec3& out) const = 0;
    double getBeginT() const { return m_beginT; }
    double getEndT() const { return m_endT; }
    void setBeginT(double t) { m_beginT = t; }
    void setEndT(double t) { m_endT = t; }

    /// The segments a tessellation asked for `requested` draws: a straight line needs one.
    virtual int tessSegments(int requested) const { return requested; }

private:
    double m_beginT = 0.0;
    double m_endT = 1.0;
};

/// The straight line through two points given with their parameters.
class opLine3d : public opCurve3d {
public:
    opLine3d();
    /// From (x1, y1, z1) at t1 to (x2, y2, z2) at t2.
    opLine3d(double x1, double y1, double z1, double t1, double x2, double y2, double z2, double t2);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setPoint1(const opVec3& p, double t);
    void setPoint2(const opVec3& p, double t);
    const opVec3& getPoint1() const { return m_p1; }
    const opVec3& getPoint2() const { return m_p2; }
    void evalPt(double t, opVec3& out) const override;
    int tessSegments(int) const override { return 1; }

private:
    opVec3 m_p1;
    opVec3 m_p2{1.0, 0.0, 0.0};
    double m_t1 = 0.0;
    double m_t2 = 1.0;
};

/// A circle in a plane z = constant, by the angle from +x: centre + r (cos t, sin t, 0). Its
/// range is the whole circle until narrowed.
class opCircle3d : public opCurve3d {
public:
    opCircle3d(double radius, const opVec3& centre);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    double getRadius() const { return m_radius; }
    const opVec3& getCenter() const { return m_centre; }
    void evalPt(double t, opVec3& out) const override;

private:
    double m_radius;
    opVec3 m_centre;
};

/// A rational B-spline curve: a control hull of weighted points and a knot vector; the degree is
/// the knot count less the hull size, less one. Equal weights give the plain B-spline.
class opNurbCurve3d : public opCurve3d {
public:
    opNurbCurve3d();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setClosed(bool closed) { m_closed = closed; }
    bool isClosed() const { return m_closed; }
    /// Sets the number of control points (and so of knots: size + degree + 1 once all are set).
    void setControlHullSize(int size);
    int getControlHullSize() const { return int(m_hull.size()); }
    void setKnotCount(int count);
    int getKnotCount() const { return int(m_knots.size()); }
    void setKnot(int i, double value);
    double getKnot(int i) const { return m_knots[size_t(i)]; }
    /// Control point i with its weight (positive).
    void setControlHull(int i, const opVec3& point, double weight = 1.0);
    void getControlHull(int i, opVec3& point, double& weight) const
    {
        const Weighted& c = m_hull[size_t(i)];
        point = opVec3(c.x, c.y, c.z);
        weight = c.w;
    }

    /// True when the knots and weights make a curve: degree at least 1, knots never decreasing,
    /// a span of positive length, positive finite weights.
    bool isValid() const;
    /// The range the knots give the curve (knot[degree] to knot[hull size]); valid curves only.
    void getKnotRange(double& t0, double& t1) const;
    int getDegree() const { return int(m_knots.size()) - int(m_hull.size()) - 1; }

    /// De Boor's evaluation in homogeneous coordinates; t is clamped to the knot range.
    void evalPt(double t, opVec3& out) const override;
    /// evalPt at each of `count` parameters in turn, each point into `out`: the same points, with
    /// the work that does not depend on the parameter done once (a CAD import evaluates millions).
    /// Where no point can be evaluated `at` (then the last point made) is given, as evalPt leaves
    /// its point unchanged.
    void evalPts(const double* t, int count, opVec3* out, opVec3 at = opVec3()) const;

private:
    struct Weighted {
        double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    };
    bool checkValid() const;

    bool m_closed = false;
    mutable int m_validity = -1; // -1 not known since the last change, 0 no curve, 1 a curve
    std::vector<double> m_knots;
    std::vector<Weighted> m_hull;
};

/// Replaces a curve shape's geometries by one line strip through points of the curve.
class opTessCurve3dAction {
public:
    /// Segments along the parameter range; the tolerance is accepted for callers, no curve kind refines by it.
    explicit opTessCurve3dAction(double tolerance = 0.01, int unused = 0, int segments = 100);
    void apply(csShape* shape) const;
    int getSegments() const { return m_segments; }
    /// The points apply() draws for a curve, in double precision (the line strip keeps floats).
    std::vector<opVec3> points(const opCurve3d& curve) const;

private:
    int m_segments;
};
