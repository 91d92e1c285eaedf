// Parametric curves that are shapes: a curve evaluates its points over a parameter range, and a
// tessellation action turns it into the line strip the shape draws. The straight line lives
// here; further curve kinds derive from opCurve3d.
#pragma once

#include "opvex/csShape.h"

class opCurve3d : public csShape {
public:
    opCurve3d();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The point at parameter t.
    virtual void evalPt(double t, csVec3f& out) const = 0;
    double getBeginT() const { return m_beginT; }
    double getEndT() const { return m_endT; }
    void setBeginT(double t) { m_beginT = t; }
    void setEndT(double t) { m_endT = t; }

private:
    double m_beginT = 0.0;
    double m_endT = 1.0;
};

/// The straight line through two points given with their parameters.
class opLine3d : public opCurve3d {
public:
    opLine3d();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setPoint1(const csVec3f& p, double t);
    void setPoint2(const csVec3f& p, double t);
    const csVec3f& getPoint1() const { return m_p1; }
    const csVec3f& getPoint2() const { return m_p2; }
    void evalPt(double t, csVec3f& out) const override;

private:
    csVec3f m_p1;
    csVec3f m_p2{1.0f, 0.0f, 0.0f};
    double m_t1 = 0.0;
    double m_t2 = 1.0;
};

/// Replaces a curve shape's geometries by one line strip through points of the curve.
class opTessCurve3dAction {
public:
    /// Segments along the parameter range; the tolerance is kept for curve kinds that refine by it.
    explicit opTessCurve3dAction(double tolerance = 0.01, int unused = 0, int segments = 100);
    void apply(csShape* shape) const;
    int getSegments() const { return m_segments; }

private:
    double m_tolerance;
    int m_segments;
};
