// The curves the scene toolkit has no class for, as CAD files describe them: conic arcs in
// standard position (ellipse, hyperbola, parabola) at a constant height z, and the piecewise
// cubic parametric spline. Each evaluates its point; tessellation and drawing are opCurve3d's.
#pragma once

#include "opvex/opCurve3d.h"

#include <array>
#include <vector>

/// A curve with a parameter range given at construction.
class opPCurve3d : public opCurve3d {
public:
    opPCurve3d(double t0, double t1);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Leaves the output as it was: the kinds below give the points.
    void evalPt(double t, opVec3& out) const override;
};

/// (a cos t, b sin t, z).
class opEllipse : public opPCurve3d {
public:
    opEllipse(double a, double b, double z, double t0, double t1);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    void evalPt(double t, opVec3& out) const override;

    double a, b, z;
};

/// Orientation 1: (a / cos t, b tan t); 2: (a / cos t, -b tan t); 3: (a tan t, b / cos t);
/// 4: (-a tan t, b / cos t); z constant. 2 and 4 mirror 1 and 3 so that a falling coordinate is
/// traced with a rising parameter.
class opHyperbola : public opPCurve3d {
public:
    opHyperbola(double a, double b, double z, double t0, double t1, int orientation);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    void evalPt(double t, opVec3& out) const override;

    double a, b, z;
    int orientation;
};

/// Orientation 1: (t, a t^2); 2: (-t, a t^2); 3: (a t^2, t); 4: (a t^2, -t); z constant.
class opParabola : public opPCurve3d {
public:
    opParabola(double a, double z, double t0, double t1, int orientation);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    void evalPt(double t, opVec3& out) const override;

    double a, z;
    int orientation;
};

/// n cubic segments between breakpoints T(0) .. T(n); in segment i each coordinate is
/// A + B s + C s^2 + D s^3 with s = t - T(i).
class opSpline : public opPCurve3d {
public:
    /// Copies the n + 1 breakpoints; every coefficient starts at 0.
    opSpline(int n, const double* breakpoints);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    void evalPt(double t, opVec3& out) const override;

    int getSegmentCount() const { return m_n; }
    /// T(i), i in 0 .. n.
    double getBreakpoint(int i) const { return m_breakpoints[size_t(i)]; }
    /// The coefficient of s^power of an axis (0 x, 1 y, 2 z) in a segment, to fill and to read.
    double& Polynomial(int segment, int axis, int power);
    double Polynomial(int segment, int axis, int power) const;

private:
    int m_n;
    std::vector<double> m_breakpoints;
    // Per segment, 12 coefficients: axis * 4 + power.
    std::vector<std::array<double, 12>> m_coefficients;
};
