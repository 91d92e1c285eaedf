/*
 * Evaluates lines, circles and rational B-splines at a parameter and turns a curve into the line
 * strip its shape draws. The tessellation asks the curve for its segment count and range, then
 * calls the virtual evalPt() at even steps, so it needs no knowledge of the curve's kind. The line
 * and the circle set that range themselves; the B-spline's setters leave it alone, so its user
 * must set it, for instance from getKnotRange(). Changing a hull or knot drops the cached
 * validity, which isValid() works out again before the next evaluation.
 */
#include "opvex/opCurve3d.h"

#include "opvex/csGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const csType* opCurve3d::getClassType()
{
    // Built on first use, and its initialiser asks for the parent's type, so the parent exists
    // first whatever the start-up order of the source files.
    static const csType type("opCurve3d", csShape::getClassType());
    return &type;
}

opCurve3d::opCurve3d() = default;

// --- line -------------------------------------------------------------------------------------------

const csType* opLine3d::getClassType()
{
    static const csType type("opLine3d", opCurve3d::getClassType());
    return &type;
}

opLine3d::opLine3d() = default;

opLine3d::opLine3d(double x1, double y1, double z1, double t1, double x2, double y2, double z2, double t2)
{
    setPoint1(opVec3(x1, y1, z1), t1);
    setPoint2(opVec3(x2, y2, z2), t2);
}

void opLine3d::setPoint1(const opVec3& p, double t)
{
    m_p1 = p;
    m_t1 = t;
    // m_t1 fixes where the point lies, the begin parameter where drawing starts. With points at 0
    // and 10, a later setBeginT(5) draws from the middle without moving the line.
    setBeginT(t);
}

void opLine3d::setPoint2(const opVec3& p, double t)
{
    m_p2 = p;
    m_t2 = t;
    setEndT(t);
}

void opLine3d::evalPt(double t, opVec3& out) const
{
    const double span = m_t2 - m_t1;
    // Equal parameters give the first point instead of a division by zero. Otherwise t is not
    // clamped: with parameters 2 and 6, t = 3 gives u = 0.25 and t = 8 gives 1.5, beyond the
    // second point.
    const double u = span != 0.0 ? (t - m_t1) / span : 0.0;
    out = m_p1 + (m_p2 - m_p1) * u;
}

// --- circle -----------------------------------------------------------------------------------------

const csType* opCircle3d::getClassType()
{
    static const csType type("opCircle3d", opCurve3d::getClassType());
    return &type;
}

opCircle3d::opCircle3d(double radius, const opVec3& centre)
    : m_radius(radius), m_centre(centre)
{
    setBeginT(0.0);
    setEndT(2.0 * std::numbers::pi);
}

void opCircle3d::evalPt(double t, opVec3& out) const
{
    out = opVec3(m_centre[0] + m_radius * std::cos(t), m_centre[1] + m_radius * std::sin(t), m_centre[2]);
}

// --- rational B-spline ------------------------------------------------------------------------------

const csType* opNurbCurve3d::getClassType()
{
    static const csType type("opNurbCurve3d", opCurve3d::getClassType());
    return &type;
}

opNurbCurve3d::opNurbCurve3d() = default;

void opNurbCurve3d::setControlHullSize(int size)
{
    // Every point goes back to the origin with weight 1, even if the size is unchanged, so set the
    // size before the points.
    m_hull.assign(size_t(std::max(size, 0)), Weighted{});
    m_validity = -1;
}

void opNurbCurve3d::setKnotCount(int count)
{
    m_knots.assign(size_t(std::max(count, 0)), 0.0);
    m_validity = -1;
}

void opNurbCurve3d::setKnot(int i, double value)
{
    // An index outside the vector is ignored, so a knot set before setKnotCount() is lost.
    if (i >= 0 && size_t(i) < m_knots.size())
        m_knots[size_t(i)] = value;
    m_validity = -1;
}

void opNurbCurve3d::setControlHull(int i, const opVec3& point, double weight)
{
    if (i >= 0 && size_t(i) < m_hull.size())
        m_hull[size_t(i)] = Weighted{point[0], point[1], point[2], weight};
    m_validity = -1;
}

bool opNurbCurve3d::isValid() const
{
    // Writes the cache although the method is const: the first call after a change must not run on
    // several threads at once.
    if (m_validity < 0)
        m_validity = checkValid() ? 1 : 0;
    return m_validity == 1;
}

bool opNurbCurve3d::checkValid() const
{
    const int degree = getDegree();
    if (degree < 1 || m_hull.empty())
        return false;
    for (size_t i = 0; i < m_knots.size(); ++i) {
        // Equal neighbours pass, since repeated knots are normal in a B-spline; a falling or
        // non-finite knot does not.
        if (!std::isfinite(m_knots[i]) || (i > 0 && m_knots[i] < m_knots[i - 1]))
            return false;
    }
    for (const Weighted& p : m_hull) {
        // The negated comparison also rejects a NaN weight. Positive weights keep the divisor in
        // evalPts() above zero.
        if (!(p.w > 0.0) || !std::isfinite(p.w) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    double t0 = 0.0, t1 = 0.0;
    getKnotRange(t0, t1);
    return t1 > t0;
}

void opNurbCurve3d::getKnotRange(double& t0, double& t1) const
{
    const int degree = std::max(getDegree(), 0);
    // The indices are capped because checkValid() and callers may ask about an unfinished curve.
    // With 4 points and knots 0 0 0 1 2 2 2 the degree is 2, and the range runs from knot 2 to
    // knot 4, which is 0 to 2.
    t0 = m_knots.empty() ? 0.0 : m_knots[size_t(std::min<size_t>(size_t(degree), m_knots.size() - 1))];
    t1 = m_knots.empty() ? 0.0 : m_knots[std::min(m_hull.size(), m_knots.size() - 1)];
}

namespace {
/// A weighted point of De Boor's scheme (x w, y w, z w, w).
struct DeBoorWork {
    double x, y, z, w;
};
} // namespace

void opNurbCurve3d::evalPt(double t, opVec3& out) const
{
    // The present value of `out` is copied into `at` before anything is written, which is what
    // leaves the point unchanged on an invalid curve.
    evalPts(&t, 1, &out, out);
}

void opNurbCurve3d::evalPts(const double* ts, int count, opVec3* out, opVec3 at) const
{
    if (!isValid()) {
        std::fill(out, out + std::max(count, 0), at);
        return;
    }
    const int p = getDegree();
    const int n = int(m_hull.size()) - 1;
    double t0 = 0.0, t1 = 0.0;
    getKnotRange(t0, t1);
    // The work points are left unset until filled: setting all of them cost a fifth of an
    // evaluation, which runs a hundred times per curve of a large CAD file.
    DeBoorWork d[32];
    std::vector<DeBoorWork> big;
    DeBoorWork* work = d;
    if (p + 1 > 32) {
        big.resize(size_t(p + 1));
        work = big.data();
    }
    const double* const knots = m_knots.data();
    // The first knot above t (in p..n, n + 1 when none): parameters mostly rise, so it is looked
    // for from the last one's onwards, and from the start when t falls (or is NaN).
    int above = p;
    double last = t0;
    for (int i = 0; i < count; ++i) {
        const double t = std::clamp(ts[i], t0, t1);
        // Negated so that it also holds when this parameter or the last one is NaN, which restarts
        // the search.
        if (!(t >= last))
            above = p;
        last = t;
        // Stepping past equal knots avoids empty spans. With knots 0 0 0 1 2 2 2 and degree 2, t =
        // 0.5 stops at 3 (span 2), while t = 1 and t = 2 both stop at 4 (span 3).
        while (above <= n && knots[above] <= t)
            ++above;
        if (t != t)
            above = n + 1; // no knot is above NaN
        // The span k with knot[k] <= t < knot[k + 1], kept in p..n so the last point is reached
        // at t1.
        const int k = std::clamp(above - 1, p, n);
        // De Boor on the weighted points: exact for conics given as rational curves.
        for (int j = 0; j <= p; ++j) {
            // Just the p + 1 points ending at k shape this span; k within p..n keeps the index
            // inside the hull.
            const Weighted& c = m_hull[size_t(j + k - p)];
            work[j] = DeBoorWork{c.x * c.w, c.y * c.w, c.z * c.w, c.w};
        }
        for (int r = 1; r <= p; ++r) {
            // Runs downwards because each step needs work[j - 1] as the previous round left it.
            for (int j = p; j >= r; --j) {
                const double left = knots[j + k - p];
                const double right = knots[j + 1 + k - r];
                // For those knots at t = 0.5, round 1 gives alpha 0.25 for j = 2 and 0.5 for j =
                // 1, and round 2 gives 0.5.
                const double alpha = right > left ? (t - left) / (right - left) : 0.0;
                DeBoorWork& a = work[j];
                const DeBoorWork& b = work[j - 1];
                a.x = (1.0 - alpha) * b.x + alpha * a.x;
                a.y = (1.0 - alpha) * b.y + alpha * a.y;
                a.z = (1.0 - alpha) * b.z + alpha * a.z;
                a.w = (1.0 - alpha) * b.w + alpha * a.w;
            }
        }
        const DeBoorWork& r = work[p];
        if (r.w != 0.0)
            at = opVec3(r.x / r.w, r.y / r.w, r.z / r.w);
        out[i] = at;
    }
}

// --- tessellation -----------------------------------------------------------------------------------

opTessCurve3dAction::opTessCurve3dAction(double, int, int segments)
    : m_segments(segments > 0 ? segments : 1)
{
}

std::vector<opVec3> opTessCurve3dAction::points(const opCurve3d& curve) const
{
    const int segments = std::max(curve.tessSegments(m_segments), 1);
    std::vector<opVec3> out(size_t(segments) + 1);
    const double t0 = curve.getBeginT(), t1 = curve.getEndT();
    // The last point is taken at t1 itself, so rounding in the step cannot miss the end of the
    // curve.
    for (int i = 0; i <= segments; ++i)
        curve.evalPt(i == segments ? t1 : t0 + (t1 - t0) * double(i) / double(segments), out[size_t(i)]);
    return out;
}

void opTessCurve3dAction::apply(csShape* shape) const
{
    if (!shape || !shape->isOfType(opCurve3d::getClassType()))
        return;
    // The type check above is what makes this cast valid; null and other shapes are left
    // untouched.
    const auto* curve = static_cast<const opCurve3d*>(shape);
    const int segments = std::max(curve->tessSegments(m_segments), 1);
    auto* coords = new csCoordSet3f(segments + 1);
    const double t0 = curve->getBeginT(), t1 = curve->getEndT();
    opVec3 p;
    for (int i = 0; i <= segments; ++i) {
        curve->evalPt(i == segments ? t1 : t0 + (t1 - t0) * double(i) / double(segments), p);
        (*coords)[i] = p.toFloat();
    }
    auto* strip = new csLineStripSet;
    strip->setCoordSet(coords);
    strip->setPrimCount(1);
    // One strip through all points: 100 segments need 101 vertices.
    strip->setPrimLengths({segments + 1});
    shape->removeAllGeometries();
    shape->addGeometry(strip);
}
