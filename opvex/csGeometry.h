// Geometries a shape draws: point and normal sets, triangle sets, strips and fans, line strips,
// and the box, sphere and screen text primitives. A geometry may be shared by several shapes.
#pragma once

#include "opvex/csLargeArray.h"
#include "opvex/csNode.h"

#include <vector>

/// The points of a point set and the lengths of a geometry's primitives: large ones in huge pages.
using csPointArray = csLargeArray<csVec3f>;
using csLengthArray = csLargeArray<int>;

/// Points of a geometry; shared by reference.
class csCoordSet3f : public csObject {
public:
    csCoordSet3f() = default;
    explicit csCoordSet3f(int count) : m_points(size_t(count > 0 ? count : 0)) {}
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    int getCount() const { return int(m_points.size()); }
    void setCount(int n) { m_points.resize(size_t(n > 0 ? n : 0)); }
    csPointArray& points() { return m_points; }
    const csPointArray& points() const { return m_points; }
    /// Replaces the points.
    void setPoints(const std::vector<csVec3f>& points) { m_points.assign(points.begin(), points.end()); }
    csVec3f& operator[](int i) { return m_points[size_t(i)]; }
    const csVec3f& operator[](int i) const { return m_points[size_t(i)]; }

private:
    csPointArray m_points;
};

/// Normals of a geometry.
class csNormalSet3f : public csCoordSet3f {
public:
    using csCoordSet3f::csCoordSet3f;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
};

/// Base of everything a shape draws.
class csGeometry : public csNode {
public:
    /// Normal bindings.
    static constexpr int PER_VERTEX_NORMS = 3;
    /// Face culling.
    static constexpr int NO_CULL = 0;

    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setCullFace(int mode) { m_cull = mode; }
    int getCullFace() const { return m_cull; }

protected:
    /// Rebuilds the mirror's content from the present state.
    void changed() const { updateCoin(); }

private:
    int m_cull = NO_CULL;
};

/// Geometry made of points, normals and primitives (triangles, strips, fans, line strips).
class csPointGeometry : public csGeometry {
public:
    ~csPointGeometry() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setCoordSet(csCoordSet3f* coords);
    csCoordSet3f* getCoordSet() const { return m_coords; }
    void setNormalSet(csNormalSet3f* normals);
    csNormalSet3f* getNormalSet() const { return m_normals; }
    void setNormalBind(int bind) { m_normalBind = bind; }
    int getNormalBind() const { return m_normalBind; }
    void setPrimCount(int n);
    int getPrimCount() const { return m_primCount; }
    /// Lengths of the primitives of strips, fans and line strips.
    void setPrimLengths(const std::vector<int>& lengths);
    const csLengthArray& getPrimLengths() const { return m_lengths; }
    /// The lengths to grow or change in place (a geometry of many primitives is built one at a
    /// time); pointsChanged() tells the geometry afterwards.
    csLengthArray& primLengths() { return m_lengths; }
    /// Tells the geometry that its points or normals were changed in place.
    void pointsChanged() const { changed(); }

    void getSphereBound(csSphereBound& out) const override;

protected:
    csCoordSet3f* m_coords = nullptr;
    csNormalSet3f* m_normals = nullptr;
    int m_normalBind = 0;
    int m_primCount = 0;
    csLengthArray m_lengths;
};

/// Separate triangles: three points each.
class csTriSet : public csPointGeometry {
public:
    csTriSet();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
};

/// Triangle strips.
class csTriStripSet : public csPointGeometry {
public:
    csTriStripSet();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
};

/// Triangle fans; each fan turns about its first point.
class csTriFanSet : public csPointGeometry {
public:
    csTriFanSet();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
};

/// Open polylines drawn with a line width.
class csLineStripSet : public csPointGeometry {
public:
    csLineStripSet();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setLineWidth(float w);
    float getLineWidth() const { return m_width; }

private:
    float m_width = 1.0f;
};

/// An axis-aligned box about a centre.
class csBox : public csGeometry {
public:
    csBox();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setCenter(const csVec3f& c) { m_center = c; changed(); }
    const csVec3f& getCenter() const { return m_center; }
    void setSize(const csVec3f& s) { m_size = s; changed(); }
    const csVec3f& getSize() const { return m_size; }

    void getSphereBound(csSphereBound& out) const override;

private:
    csVec3f m_center;
    csVec3f m_size{1.0f, 1.0f, 1.0f};
};

/// A sphere; its bound is the sphere itself.
class csSphere : public csGeometry {
public:
    csSphere();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setCenter(const csVec3f& c) { m_center = c; changed(); }
    const csVec3f& getCenter() const { return m_center; }
    void setRadius(float r) { m_radius = r; changed(); }
    float getRadius() const { return m_radius; }

    void getSphereBound(csSphereBound& out) const override;

private:
    csVec3f m_center;
    float m_radius = 1.0f;
};

/// Text that always faces the viewer, placed at a point.
class csScreenAlignedText : public csGeometry {
public:
    csScreenAlignedText();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setText(const QString& text) { m_text = text; changed(); }
    const QString& getText() const { return m_text; }
    void setPosition(const csVec3f& p) { m_position = p; changed(); }
    const csVec3f& getPosition() const { return m_position; }
    void setSize(float s) { m_size = s; changed(); }
    float getSize() const { return m_size; }

private:
    QString m_text;
    csVec3f m_position;
    float m_size = 12.0f;
};
