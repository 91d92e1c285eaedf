/*
 * Evaluates conic arcs and piecewise cubic splines at a parameter value. The constructors pass the
 * parameter range to the base curve, and evalPt turns one parameter into one point without
 * changing the curve. The conics compute from public fields, so a changed field shows in the next
 * evaluation. The spline reads a coefficient table that is zero until the caller fills it through
 * Polynomial.
 */
#include "opvex/opPCurve3d.h"

#include <algorithm>
#include <cmath>

const csType* opPCurve3d::getClassType()
{
    static const csType type("opPCurve3d", opCurve3d::getClassType());
    return &type;
}

opPCurve3d::opPCurve3d(double t0, double t1)
{
    setBeginT(t0);
    setEndT(t1);
}

void opPCurve3d::evalPt(double, opVec3&) const
{
}

const csType* opEllipse::getClassType()
{
    static const csType type("opEllipse", opPCurve3d::getClassType());
    return &type;
}

opEllipse::opEllipse(double a_, double b_, double z_, double t0, double t1)
    : opPCurve3d(t0, t1), a(a_), b(b_), z(z_)
{
}

void opEllipse::evalPt(double t, opVec3& out) const
{
    out = opVec3(a * std::cos(t), b * std::sin(t), z);
}

const csType* opHyperbola::getClassType()
{
    static const csType type("opHyperbola", opPCurve3d::getClassType());
    return &type;
}

opHyperbola::opHyperbola(double a_, double b_, double z_, double t0, double t1, int orientation_)
    : opPCurve3d(t0, t1), a(a_), b(b_), z(z_), orientation(orientation_)
{
}

void opHyperbola::evalPt(double t, opVec3& out) const
{
    // Both grow without bound as cos t nears 0, so a range has to stay inside one branch, for
    // instance between -pi/2 and pi/2. With a = 2, b = 1, orientation 1 and t = 0 the point is the
    // vertex (2, 0).
    const double sec = 1.0 / std::cos(t), tan = std::tan(t);
    switch (orientation) {
    case 1: out[0] = a * sec; out[1] = b * tan; break;
    case 2: out[0] = a * sec; out[1] = -b * tan; break;
    case 3: out[0] = a * tan; out[1] = b * sec; break;
    case 4: out[0] = -a * tan; out[1] = b * sec; break;
    // Any other orientation leaves x and y as the caller passed them; z is still written.
    default: break;
    }
    out[2] = z;
}

const csType* opParabola::getClassType()
{
    static const csType type("opParabola", opPCurve3d::getClassType());
    return &type;
}

opParabola::opParabola(double a_, double z_, double t0, double t1, int orientation_)
    : opPCurve3d(t0, t1), a(a_), z(z_), orientation(orientation_)
{
}

void opParabola::evalPt(double t, opVec3& out) const
{
    switch (orientation) {
    case 1: out[0] = t; out[1] = a * t * t; break;
    case 2: out[0] = -t; out[1] = a * t * t; break;
    case 3: out[0] = a * t * t; out[1] = t; break;
    case 4: out[0] = a * t * t; out[1] = -t; break;
    default: break;
    }
    out[2] = z;
}

const csType* opSpline::getClassType()
{
    static const csType type("opSpline", opPCurve3d::getClassType());
    return &type;
}

// Reads n + 1 values, one more than there are segments. With n at 0 or below there is no segment
// and the range is 0 to 0.
opSpline::opSpline(int n, const double* breakpoints)
    : opPCurve3d(breakpoints && n > 0 ? breakpoints[0] : 0.0, breakpoints && n > 0 ? breakpoints[n] : 0.0)
    , m_n(std::max(n, 0))
    , m_breakpoints(breakpoints && n > 0 ? std::vector<double>(breakpoints, breakpoints + n + 1) : std::vector<double>(1, 0.0))
    , m_coefficients(size_t(m_n))
{
    for (auto& c : m_coefficients)
        c.fill(0.0);
}

double& opSpline::Polynomial(int segment, int axis, int power)
{
    // The power must stay within 0 .. 3: a power of 4 on x would land on the constant term of y.
    return m_coefficients[size_t(segment)][size_t(axis * 4 + power)];
}

double opSpline::Polynomial(int segment, int axis, int power) const
{
    return m_coefficients[size_t(segment)][size_t(axis * 4 + power)];
}

void opSpline::evalPt(double t, opVec3& out) const
{
    if (m_n == 0) {
        out = opVec3();
        return;
    }
    // A t at or past T(n) extends the last cubic, and one below T(0) extends the first. Otherwise
    // the first breakpoint above t ends the segment, which relies on ascending breakpoints: with
    // 0, 1, 3 a t of 1 gives segment 1 and s = 0.
    int segment = m_n - 1;
    if (t < m_breakpoints[size_t(m_n)]) {
        for (int j = 1; j <= m_n; ++j) {
            if (t < m_breakpoints[size_t(j)]) {
                segment = j - 1;
                break;
            }
        }
    }
    const double s = t - m_breakpoints[size_t(segment)];
    const auto& c = m_coefficients[size_t(segment)];
    // Horner's form, from the highest power inwards. Coefficients 1, 2, 0, 1 at s = 2 give 1 + 2 *
    // (2 + 2 * (0 + 2 * 1)) = 13.
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = c[size_t(axis * 4)] + s * (c[size_t(axis * 4 + 1)] + s * (c[size_t(axis * 4 + 2)] + s * c[size_t(axis * 4 + 3)]));
}
