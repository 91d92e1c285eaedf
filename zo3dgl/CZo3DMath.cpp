/*
 * Computes normals, triangles, areas, volumes, mirror images and intersections from plain points,
 * keeping no state between calls. The vector work runs on V3 in double and is rounded to float
 * when points are handed back. Triangle lists are flat, three points in a row for each triangle,
 * and an incomplete last one is not computed. The longest path is CalcVolume, which asks
 * FindIntersections how many triangles lie before each one; that uses SegPlaneInt to find a
 * crossing of the plane and then SegTriCross to see whether it is within the triangle.
 */
#include "zo3dgl/CZo3DMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Working copy of a float point in double, so that differences and products of close coordinates
// lose fewer digits.
struct V3 {
    double x = 0, y = 0, z = 0;
    V3() = default;
    V3(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit V3(const csVec3f& v) : x(v[0]), y(v[1]), z(v[2]) {}
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
    V3 cross(const V3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    csVec3f f() const { return csVec3f(float(x), float(y), float(z)); }
};

// Values within kEpsilon of zero count as 0. The callers pass raw products, so the tolerance
// applies to a volume or an area and not to a distance.
int Sign(double v)
{
    if (v > CZo3DMath::kEpsilon)
        return 1;
    if (v < -CZo3DMath::kEpsilon)
        return -1;
    return 0;
}

// Sign of six times the volume of the tetrahedron q, a, b, r; 0 means that the four points lie
// nearly in one plane.
int VolumeSign(const V3& q, const V3& a, const V3& b, const V3& r)
{
    return Sign((q - r).cross(a - r).dot(b - r));
}

// Sign of twice the area of the triangle p, a, b, positive when they turn counterclockwise: (0,0),
// (1,0), (0,1) give the product 1.
int AreaSign(const csVec2f& p, const csVec2f& a, const csVec2f& b)
{
    return Sign((double(a[0]) - p[0]) * (double(b[1]) - p[1]) - (double(a[1]) - p[1]) * (double(b[0]) - p[0]));
}

/// The coordinate of a point normal to a mirror plane (0 x, 1 y, 2 z), -1 for no plane.
int PlaneAxis(int plane)
{
    switch (plane) {
    case 1:
    case 4:
        return 2;
    case 2:
    case 5:
        return 0;
    case 3:
    case 6:
        return 1;
    default:
        return -1;
    }
}

} // namespace

// Divides the factor of the unit code by the scale: code 2 with scale 0.5 gives 0.001 / 0.5 =
// 0.002. Codes without a case use the factor 1.
double CZo3DMath::GetScaleInMeter(int units, double scale)
{
    double factor = 1.0;
    switch (units) {
    case 1: factor = 0.0254; break;
    case 2: factor = 0.001; break;
    case 4: factor = 0.3048; break;
    case 5: factor = 1609.344; break;
    case 7: factor = 1000.0; break;
    case 8: factor = 2.54e-05; break;
    case 9: factor = 1e-06; break;
    case 10: factor = 0.01; break;
    case 11: factor = 2.54e-08; break;
    default: factor = 1.0; break;
    }
    // A zero or non-finite scale counts as 1, which keeps the division below finite.
    if (scale == 0.0 || !std::isfinite(scale))
        scale = 1.0;
    return factor / scale;
}

// Adds the cross products at successive corners and scales the sum to length 1, so one straight
// corner does not spoil the result. The unit square in the xy plane adds (0,0,1) twice and gives
// (0,0,1). The corners where the loop closes are not added. Fewer than three points, or points on
// a line, give a default csVec3f.
void CZo3DMath::CalcNormal(const csCoordSet3f& points, csVec3f& out)
{
    V3 sum;
    const int n = points.getCount();
    for (int i = 0; i + 2 < n; ++i) {
        const V3 a(points[i]), b(points[i + 1]), c(points[i + 2]);
        sum = sum + (b - a).cross(c - b);
    }
    const double l = sum.length();
    out = l > 0.0 ? (sum * (1.0 / l)).f() : csVec3f();
}

// Not scaled to length 1, unlike the overload for a point set: the length is twice the triangle's
// area.
void CZo3DMath::CalcNormal(const csVec3f& a, const csVec3f& b, const csVec3f& c, csVec3f& out)
{
    out = (V3(b) - V3(a)).cross(V3(c) - V3(b)).f();
}

// Ear clipping: cuts off a corner whose triangle holds no other point, and repeats on the shorter
// loop. The normal must agree with the loop's direction, or each proper corner is taken for a
// reflex one. Triangles are appended to what the array already holds. Three points or fewer return
// false and add nothing, so the caller handles a single triangle itself.
bool CZo3DMath::Triangulate(const csCoordSet3f& points, const csVec3f& normalIn, csVec3fArray& triangles)
{
    const int n = points.getCount();
    std::vector<int> idx(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        idx[size_t(i)] = i;
    int count = n;
    bool result = false;
    if (count <= 3)
        return false;
    const V3 normal(normalIn);
    constexpr double kTiny = 1.1754944e-38;
    for (;;) {
        result = false;
        int i = 0;
        while (i + 2 < count) {
            const V3 A(points[idx[size_t(i)]]), B(points[idx[size_t(i + 1)]]), C(points[idx[size_t(i + 2)]]);
            const V3 E = (A - C).cross(B - C);
            const double e2 = E.dot(E);
            // The three points lie on a line or coincide. The middle one is dropped without a
            // triangle, which also keeps e2 from being a zero divisor below.
            if (e2 > -kTiny && e2 < kTiny) {
                idx.erase(idx.begin() + i + 1);
                --count;
                result = true;
                continue;
            }
            // The corner turns against the normal, so it is reflex and cannot be an ear yet; it
            // may become one after its neighbours are cut.
            if (E.dot(normal) < 0.0) {
                ++i;
                continue;
            }
            bool inside = false;
            for (int k = 0; k < count && !inside; ++k) {
                if (k >= i && k <= i + 2)
                    continue;
                const V3 P(points[idx[size_t(k)]]);
                // s and t are the weights of A and B when P is written from C. The strict
                // comparisons let a point on an edge or equal to a corner pass, so it does not
                // block the ear.
                const double s = E.dot((P - C).cross(B - C)) / e2;
                const double t = E.dot((A - C).cross(P - C)) / e2;
                inside = s > 0.0 && t > 0.0 && s + t < 1.0;
            }
            if (inside) {
                ++i;
                continue;
            }
            triangles.push_back(A.f());
            triangles.push_back(B.f());
            triangles.push_back(C.f());
            // Cutting B leaves i in place, so the next test starts from the same A: a convex loop
            // 0, 1, 2, 3 gives 0, 1, 2 and then 0, 2, 3.
            idx.erase(idx.begin() + i + 1);
            --count;
            result = true;
        }
        // Each further pass needs a point removed in the one before, so the loop must end.
        if (!result || count <= 3)
            break;
    }
    return result;
}

// Gives the points of each triangle its flat normal, then averages the normals of points that
// coincide. The flat normals have length 1, so a large triangle weighs no more than a small one.
// The shorter of the two sets limits the work.
void CZo3DMath::SetNorms(const csCoordSet3f& triangles, csNormalSet3f& normals)
{
    const int n = std::min(triangles.getCount(), normals.getCount());
    for (int i = 0; i + 2 < n; i += 3) {
        csCoordSet3f tri(3);
        tri[0] = triangles[i];
        tri[1] = triangles[i + 1];
        tri[2] = triangles[i + 2];
        csVec3f normal;
        CalcNormal(tri, normal);
        normals[i] = normals[i + 1] = normals[i + 2] = normal;
    }
    // Smoothing: each ungrouped point gathers the later ungrouped points equal to it within the
    // tolerance. Few points are compared pair by pair; many are found through a grid of the
    // tolerance's size.
    constexpr float kTol = 0.001f;
    constexpr int kPairwise = 48;
    if (n <= kPairwise) {
        bool grouped[kPairwise] = {};
        for (int i = 0; i + 1 < n; ++i) {
            if (grouped[i])
                continue;
            int members[kPairwise] = {i};
            int count = 1;
            V3 sum(normals[i]);
            for (int j = i + 1; j < n; ++j) {
                // Points are compared with the first of the group, not with each other: of x = 0,
                // 0.0008 and 0.0016 the first two join and the third stays out. Since a point
                // joins one group at most, the normals summed here are still the flat ones.
                if (!grouped[j] && triangles[j].almostEqual(triangles[i], kTol)) {
                    grouped[j] = true;
                    sum = sum + V3(normals[j]);
                    members[count++] = j;
                }
            }
            if (count < 2)
                continue;
            const double l = sum.length();
            const csVec3f normal = l > 0.0 ? (sum * (1.0 / l)).f() : csVec3f();
            for (int m = 0; m < count; ++m)
                normals[members[m]] = normal;
        }
        return;
    }
    auto cellOf = [](float v) {
        const double c = std::floor(double(v) / double(kTol));
        // No overflow for any coordinate; a NaN point lands in one cell and matches nothing.
        return std::isfinite(c) ? int64_t(std::clamp(c, -1e15, 1e15)) : int64_t(0);
    };
    // Different cells may share a key. That costs only extra comparisons, because almostEqual
    // decides and the grouped flag keeps a point from being added twice.
    auto key = [](int64_t x, int64_t y, int64_t z) {
        return uint64_t(x) * 73856093u ^ uint64_t(y) * 19349663u ^ uint64_t(z) * 83492791u;
    };
    std::unordered_map<uint64_t, std::vector<int>> grid;
    grid.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        grid[key(cellOf(triangles[i][0]), cellOf(triangles[i][1]), cellOf(triangles[i][2]))].push_back(i);
    std::vector<bool> grouped(size_t(n), false);
    std::vector<int> members;
    for (int i = 0; i + 1 < n; ++i) {
        if (grouped[size_t(i)])
            continue;
        grouped[size_t(i)] = true;
        members.assign(1, i);
        const csVec3f& p = triangles[i];
        const int64_t cx = cellOf(p[0]), cy = cellOf(p[1]), cz = cellOf(p[2]);
        // Points within the tolerance can fall on both sides of a cell border, such as 0.0009 in
        // cell 0 and 0.0011 in cell 1, so the neighbouring cells are searched too.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == grid.end())
                        continue;
                    for (int j : it->second) {
                        if (j > i && !grouped[size_t(j)] && triangles[j].almostEqual(p, kTol)) {
                            grouped[size_t(j)] = true;
                            members.push_back(j);
                        }
                    }
                }
        if (members.size() < 2)
            continue;
        V3 sum;
        for (int m : members)
            sum = sum + V3(normals[m]);
        const double l = sum.length();
        const csVec3f normal = l > 0.0 ? (sum * (1.0 / l)).f() : csVec3f();
        for (int m : members)
            normals[m] = normal;
    }
}

double CZo3DMath::CalcArea(const csCoordSet3f& triangles)
{
    double area = 0.0;
    const int n = triangles.getCount();
    for (int i = 0; i + 2 < n; i += 3) {
        const V3 p0(triangles[i]), p1(triangles[i + 1]), p2(triangles[i + 2]);
        area += 0.5 * (p0 - p2).cross(p1 - p2).length();
    }
    return area;
}

// Length of the open line through the points; the edge from the last back to the first is not
// counted.
double CZo3DMath::CalcLength(const csCoordSet3f& points)
{
    double length = 0.0;
    for (int i = 1; i < points.getCount(); ++i)
        length += (V3(points[i]) - V3(points[i - 1])).length();
    return length;
}

void CZo3DMath::GetXformPoints(csVec3f* points, int count, const csMatrix4f& matrix)
{
    for (int i = 0; i < count; ++i)
        points[i] = matrix.transformPoint(points[i]);
}

// Nearest means the smallest angle to the ray, not the shortest distance. From the origin along x,
// (10,1,0) with cosine 0.995 beats (1,1,0) with 0.707. Points behind the start, square to the ray
// or on the start itself are passed over, and the first of equals wins.
bool CZo3DMath::GetNearPoint(const csSeg& ray, const csVec3f* points, int count, int& index)
{
    index = -1;
    const V3 start(ray.pos), dir(ray.dir);
    const double dirLength = dir.length();
    if (dirLength <= 0.0)
        return false;
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        const V3 d = V3(points[i]) - start;
        const double l = d.length();
        if (l <= 0.0)
            continue;
        const double cosine = dir.dot(d) / (l * dirLength);
        if (cosine > 0.0 && cosine > best) {
            best = cosine;
            index = i;
        }
    }
    return index >= 0;
}

bool CZo3DMath::GetSymPoint(csVec3f& point, int plane)
{
    const int axis = PlaneAxis(plane);
    if (axis < 0 || std::fabs(point[axis]) <= 0.005f)
        return false;
    point[axis] = -point[axis];
    return true;
}

int CZo3DMath::WhichSide(const csCoordSet3f& points, int plane)
{
    const int axis = PlaneAxis(plane);
    if (axis < 0)
        return ZO_SIDE_INVALID;
    // Planes 4 to 6 are planes 1 to 3 with the sides exchanged: points with z > 0 are on this side
    // of plane 1 and on the other side of plane 4.
    const float sign = plane <= 3 ? 1.0f : -1.0f;
    int negative = 0, positive = 0;
    for (const csVec3f& p : points.points()) {
        const float v = p[axis] * sign;
        if (v < 0.0f)
            ++negative;
        else if (v > 0.0f)
            ++positive;
    }
    if (negative > 0 && positive == 0)
        return ZO_SIDE_OTHER;
    if (positive > 0 && negative == 0)
        return ZO_SIDE_THIS;
    // Also the answer when no point is off the plane, an empty set included.
    return ZO_SIDE_BOTH;
}

DWORD CZo3DMath::Vec2Color(const csVec3f& colour)
{
    // Cuts off the fraction and keeps the low byte: 0.5 gives 127, while 1.1 gives 280 and wraps
    // to 24. Callers that want saturation must clamp first.
    auto byte = [](float c) { return DWORD(int64_t(std::trunc(double(c) * 255.0)) & 0xFF); };
    return byte(colour[0]) | byte(colour[1]) << 8 | byte(colour[2]) << 16;
}

void CZo3DMath::Color2Vec(DWORD colour, csVec3f& out)
{
    const float k = float(1.0 / 255.0);
    out.set(float(colour & 0xFF) * k, float((colour >> 8) & 0xFF) * k, float((colour >> 16) & 0xFF) * k);
}

// The sign follows the order of the triangle's points as seen from the apex; CalcVolume takes the
// absolute value and finds its own sign.
double CZo3DMath::CalcTetrahedronVolume(const csVec3f triangle[3], const csVec3f& apex)
{
    const V3 a(apex);
    return (V3(triangle[0]) - a).cross(V3(triangle[1]) - a).dot(V3(triangle[2]) - a) / 6.0;
}

// Sums the tetrahedra from a reference point above the box to each triangle, signed by position,
// so the order of a triangle's points does not matter. The mesh must be closed. For a unit cube
// the reference is 0.5 above the top: the top counts -1/6, the bottom +1/2 and the four sides
// +2/3, together 1. Each triangle is tested against the others, so the time grows with the square
// of their number.
double CZo3DMath::CalcVolume(const csVec3fArray& triangles)
{
    if (triangles.empty())
        return 0.0;
    csBoxBound box;
    for (const csVec3f& p : triangles)
        box.extendBy(p);
    const csVec3f reference((box.min[0] + box.max[0]) * 0.5f, (box.min[1] + box.max[1]) * 0.5f,
                            box.max[2] + (box.max[2] - box.min[2]) * 0.5f);
    double total = 0.0;
    const float third = float(1.0 / 3.0);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const double v = std::fabs(CalcTetrahedronVolume(&triangles[i], reference));
        const csVec3f c = (triangles[i] + triangles[i + 1] + triangles[i + 2]) * third;
        const int k = FindIntersections(int(i), triangles, reference, c);
        // An even number of triangles in between means that this one faces the reference from
        // outside, and its tetrahedron is empty space to subtract.
        total += (k % 2 == 1) ? v : -v;
    }
    return total;
}

// Solves for t along q to r, 0 at q and 1 at r. `point` stays unset when the segment is parallel
// to the plane, and on NONE it may lie beyond the segment. `dropAxis` is the largest part of the
// normal, the axis InTri3D can leave out without flattening the triangle to a line.
int CZo3DMath::SegPlaneInt(const csVec3f triangle[3], const csVec3f& q, const csVec3f& r, csVec3f& point, int& dropAxis)
{
    const V3 t0(triangle[0]), t1(triangle[1]), t2(triangle[2]);
    const V3 N = (t1 - t0).cross(t2 - t1);
    const double D = N.dot(t0);
    const double an[3] = {std::fabs(N.x), std::fabs(N.y), std::fabs(N.z)};
    dropAxis = 0;
    for (int i = 1; i < 3; ++i) {
        if (an[i] > an[dropAxis])
            dropAxis = i;
    }
    const V3 Q(q), R(r);
    const double num = D - N.dot(Q);
    const double denom = N.dot(R - Q);
    if (denom == 0.0)
        return num == 0.0 ? IN_PLANE : NONE;
    const double t = num / denom;
    point = (Q + (R - Q) * t).f();
    if (t > 0.0 && t < 1.0)
        return CROSSES;
    if (num == 0.0)
        return FIRST_END;
    if (num == denom)
        return SECOND_END;
    return NONE;
}

int CZo3DMath::InTri2D(const csVec2f triangle[3], const csVec2f& point)
{
    const int s0 = AreaSign(point, triangle[0], triangle[1]);
    const int s1 = AreaSign(point, triangle[1], triangle[2]);
    const int s2 = AreaSign(point, triangle[2], triangle[0]);
    const int zeros = (s0 == 0) + (s1 == 0) + (s2 == 0);
    if (zeros == 1) {
        // Picks the two signs that are not zero. The point is on the line of one edge, and it is
        // on the edge itself only if the other two agree.
        const int a = s0 != 0 ? s0 : s1;
        const int b = s2 != 0 ? s2 : s1;
        if (a == b)
            return EDGE;
        return NONE;
    }
    if (zeros == 0)
        return (s0 == s1 && s1 == s2) ? INSIDE : NONE;
    if (zeros == 2)
        return VERTEX;
    return DEGENERATE;
}

// Leaving out an axis may reverse the triangle's direction, which does no harm because InTri2D
// accepts both.
int CZo3DMath::InTri3D(const csVec3f triangle[3], int dropAxis, const csVec3f& point)
{
    auto project = [dropAxis](const csVec3f& p) {
        switch (dropAxis) {
        case 0: return csVec2f(p[1], p[2]);
        case 1: return csVec2f(p[0], p[2]);
        default: return csVec2f(p[0], p[1]);
        }
    };
    const csVec2f tri[3] = {project(triangle[0]), project(triangle[1]), project(triangle[2])};
    return InTri2D(tri, project(point));
}

// Tests the endless line through q and r against the three edges: equal signs mean it passes
// inside, mixed signs outside. It does not check that the segment reaches the plane, so
// SegPlaneInt must report CROSSES first.
int CZo3DMath::SegTriCross(const csVec3f triangle[3], const csVec3f& q, const csVec3f& r)
{
    const V3 Q(q), R(r), t0(triangle[0]), t1(triangle[1]), t2(triangle[2]);
    const int c0 = VolumeSign(Q, t0, t1, R);
    const int c1 = VolumeSign(Q, t1, t2, R);
    const int c2 = VolumeSign(Q, t2, t0, R);
    if ((c0 == 1 && c1 == 1 && c2 == 1) || (c0 == -1 && c1 == -1 && c2 == -1))
        return INSIDE;
    const bool anyPositive = c0 == 1 || c1 == 1 || c2 == 1;
    const bool anyNegative = c0 == -1 || c1 == -1 || c2 == -1;
    if (anyPositive && anyNegative)
        return NONE;
    const int zeros = (c0 == 0) + (c1 == 0) + (c2 == 0);
    if (zeros == 2)
        return VERTEX;
    if (zeros == 1)
        return EDGE;
    return DEGENERATE;
}

// `skipIndex` is the position of a triangle's first point, a multiple of 3, and not the triangle's
// number.
int CZo3DMath::FindIntersections(int skipIndex, const csVec3fArray& triangles, const csVec3f& p0, const csVec3f& p1)
{
    std::vector<csVec3f> crossings;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (int(i) == skipIndex)
            continue;
        csVec3f point;
        int drop = 0;
        if (SegPlaneInt(&triangles[i], p0, p1, point, drop) != CROSSES)
            continue;
        const int code = SegTriCross(&triangles[i], p0, p1);
        if (code != INSIDE && code != VERTEX && code != EDGE)
            continue;
        // A line through a shared edge or corner hits several triangles at one point. Counting it
        // once keeps the odd or even count right for CalcVolume.
        const bool seen = std::any_of(crossings.begin(), crossings.end(),
                                      [&](const csVec3f& c) { return c.almostEqual(point, float(kEpsilon)); });
        if (!seen)
            crossings.push_back(point);
    }
    return int(crossings.size());
}

// Takes the plane from the first three points alone and does not scale the normal: (0,0,2),
// (1,0,2), (0,1,2) give 0, 0, 1, -2. Three points on a line give a zero normal and still return
// true.
bool CZo3DMath::GetPlaneEquation(const csCoordSet3f& points, double abcd[4])
{
    if (points.getCount() < 3)
        return false;
    const V3 p0(points[0]), p1(points[1]), p2(points[2]);
    const V3 n = (p1 - p0).cross(p2 - p0);
    abcd[0] = n.x;
    abcd[1] = n.y;
    abcd[2] = n.z;
    abcd[3] = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
    return true;
}

// Dividing by the normal's length lets GetPlaneEquation's result be used as it is; (5,5,5) is 3
// from the plane 0, 0, 1, -2. The distance has no sign, and a zero normal gives 0.
double CZo3DMath::CalcPoint2PlaneDistance(const csVec3f& point, const double abcd[4])
{
    const double l = std::sqrt(abcd[0] * abcd[0] + abcd[1] * abcd[1] + abcd[2] * abcd[2]);
    if (l <= 0.0)
        return 0.0;
    return std::fabs(abcd[0] * point[0] + abcd[1] * point[1] + abcd[2] * point[2] + abcd[3]) / l;
}
