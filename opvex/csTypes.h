// The small value types of the scene graph: vectors, a 4x4 matrix, bounding box and sphere,
// and a segment. Single precision, as the scene stores them; no scene-graph toolkit header is
// needed to use them.
#pragma once

#include <cmath>
#include <cstdint>

struct csVec2f {
    float v[2] = {0.0f, 0.0f};

    csVec2f() = default;
    csVec2f(float x, float y) : v{x, y} {}
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

struct csVec3f {
    float v[3] = {0.0f, 0.0f, 0.0f};

    csVec3f() = default;
    csVec3f(float x, float y, float z) : v{x, y, z} {}
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
    void set(float x, float y, float z) { v[0] = x; v[1] = y; v[2] = z; }

    csVec3f operator+(const csVec3f& o) const { return {v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]}; }
    csVec3f operator-(const csVec3f& o) const { return {v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2]}; }
    csVec3f operator-() const { return {-v[0], -v[1], -v[2]}; }
    csVec3f operator*(float s) const { return {v[0] * s, v[1] * s, v[2] * s}; }
    csVec3f& operator+=(const csVec3f& o) { v[0] += o.v[0]; v[1] += o.v[1]; v[2] += o.v[2]; return *this; }
    csVec3f& operator-=(const csVec3f& o) { v[0] -= o.v[0]; v[1] -= o.v[1]; v[2] -= o.v[2]; return *this; }
    bool operator==(const csVec3f& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
    bool operator!=(const csVec3f& o) const { return !(*this == o); }

    float dot(const csVec3f& o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2]; }
    csVec3f cross(const csVec3f& o) const
    {
        return {v[1] * o.v[2] - v[2] * o.v[1], v[2] * o.v[0] - v[0] * o.v[2], v[0] * o.v[1] - v[1] * o.v[0]};
    }
    float length() const { return std::sqrt(dot(*this)); }
    /// Scales to unit length; a zero vector stays zero. Returns the former length.
    float normalize()
    {
        const float l = length();
        if (l > 0.0f) {
            v[0] /= l;
            v[1] /= l;
            v[2] /= l;
        }
        return l;
    }
    /// Equal within `tol` in every component.
    bool almostEqual(const csVec3f& o, float tol) const
    {
        return std::fabs(v[0] - o.v[0]) <= tol && std::fabs(v[1] - o.v[1]) <= tol && std::fabs(v[2] - o.v[2]) <= tol;
    }
};

/// A point or direction in double precision: what curves evaluate to before the scene stores
/// their points in single precision.
struct opVec3 {
    double v[3] = {0.0, 0.0, 0.0};

    opVec3() = default;
    opVec3(double x, double y, double z) : v{x, y, z} {}
    opVec3(const csVec3f& p) : v{p[0], p[1], p[2]} {} // NOLINT: implicit on purpose
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
    opVec3 operator+(const opVec3& o) const { return {v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]}; }
    opVec3 operator-(const opVec3& o) const { return {v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2]}; }
    opVec3 operator*(double s) const { return {v[0] * s, v[1] * s, v[2] * s}; }
    bool operator==(const opVec3& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
    double length() const { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
    csVec3f toFloat() const { return {float(v[0]), float(v[1]), float(v[2])}; }
};

struct csVec4f {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    csVec4f() = default;
    csVec4f(float x, float y, float z, float w) : v{x, y, z, w} {}
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
    bool operator==(const csVec4f& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
};

/// A 4x4 matrix acting on row vectors (p' = p * M), translation in the last row, as the scene
/// graph's transforms compose.
struct csMatrix4f {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static csMatrix4f identity() { return {}; }
    static csMatrix4f translation(const csVec3f& t)
    {
        csMatrix4f r;
        r.m[3][0] = t[0];
        r.m[3][1] = t[1];
        r.m[3][2] = t[2];
        return r;
    }
    static csMatrix4f scale(const csVec3f& s)
    {
        csMatrix4f r;
        r.m[0][0] = s[0];
        r.m[1][1] = s[1];
        r.m[2][2] = s[2];
        return r;
    }
    /// Rotation by `angle` radians about `axis` (normalised here; a zero axis gives identity).
    static csMatrix4f rotation(const csVec3f& axis, float angle);

    csMatrix4f operator*(const csMatrix4f& o) const
    {
        csMatrix4f r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
        return r;
    }
    /// The point p carried through the matrix (with the homogeneous divide).
    csVec3f transformPoint(const csVec3f& p) const
    {
        const float x = p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0];
        const float y = p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1];
        const float z = p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2];
        const float w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
        if (w != 0.0f && w != 1.0f)
            return {x / w, y / w, z / w};
        return {x, y, z};
    }
    /// The direction d carried through the matrix (no translation).
    csVec3f transformVector(const csVec3f& d) const
    {
        return {d[0] * m[0][0] + d[1] * m[1][0] + d[2] * m[2][0], d[0] * m[0][1] + d[1] * m[1][1] + d[2] * m[2][1],
                d[0] * m[0][2] + d[1] * m[1][2] + d[2] * m[2][2]};
    }
    /// The rotation part as an axis and an angle in radians (the matrix's upper 3x3 must be a
    /// rotation). The identity gives axis (0, 0, 1) and angle 0.
    void getRotation(csVec3f& axis, float& angle) const;
};

/// Axis-aligned box; empty while min > max.
struct csBoxBound {
    csVec3f min{1.0f, 1.0f, 1.0f};
    csVec3f max{-1.0f, -1.0f, -1.0f};

    bool isEmpty() const { return min[0] > max[0]; }
    void extendBy(const csVec3f& p)
    {
        if (isEmpty()) {
            min = max = p;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            if (p[i] < min[i])
                min[i] = p[i];
            if (p[i] > max[i])
                max[i] = p[i];
        }
    }
};

/// Bounding sphere; a negative radius marks an empty bound.
struct csSphereBound {
    csVec3f center;
    float radius = -1.0f;

    bool isEmpty() const { return radius < 0.0f; }
    /// Grows to the smallest sphere that holds both.
    void extendBy(const csSphereBound& o);
    /// The sphere around a box (centre of the box, half its diagonal).
    static csSphereBound around(const csBoxBound& box);
};

/// A segment from `pos` along `dir` (dir's length is the segment's length).
struct csSeg {
    csVec3f pos;
    csVec3f dir;
};
