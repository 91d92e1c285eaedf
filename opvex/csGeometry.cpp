/*
 * Holds the state of the drawable geometries and works out their bounding spheres. The setters
 * defined here store a value and then call changed(), which brings the mirror up to date. Point
 * geometries hold a counted reference to their point and normal sets, so several can share one. A
 * set does not know who uses it: after an edit in place, each geometry that uses it needs
 * pointsChanged(). Bounds are computed afresh on each call, so they follow such edits by
 * themselves.
 */
#include "opvex/csGeometry.h"

#include <algorithm>
#include <utility>

const csType* csCoordSet3f::getClassType()
{
    static const csType type("csCoordSet3f", csObject::getClassType());
    return &type;
}

const csType* csNormalSet3f::getClassType()
{
    static const csType type("csNormalSet3f", csCoordSet3f::getClassType());
    return &type;
}

// --- geometry -----------------------------------------------------------------------------------

const csType* csGeometry::getClassType()
{
    static const csType type("csGeometry", csNode::getClassType());
    return &type;
}

// --- point geometries ---------------------------------------------------------------------------

const csType* csPointGeometry::getClassType()
{
    static const csType type("csPointGeometry", csGeometry::getClassType());
    return &type;
}

csPointGeometry::~csPointGeometry()
{
    if (m_coords)
        m_coords->unref();
    if (m_normals)
        m_normals->unref();
}

void csPointGeometry::setCoordSet(csCoordSet3f* coords)
{
    // The new set is referenced before the old one is released. With the same set passed again,
    // the other order could drop the last reference and destroy it before it is stored.
    if (coords)
        coords->ref();
    if (m_coords)
        m_coords->unref();
    m_coords = coords;
    changed();
}

void csPointGeometry::setNormalSet(csNormalSet3f* normals)
{
    if (normals)
        normals->ref();
    if (m_normals)
        m_normals->unref();
    m_normals = normals;
    changed();
}

void csPointGeometry::setPrimCount(int n)
{
    // Negative counts are stored as 0.
    m_primCount = n > 0 ? n : 0;
    changed();
}

void csPointGeometry::setPrimLengths(const std::vector<int>& lengths)
{
    m_lengths.assign(lengths.begin(), lengths.end());
    changed();
}

void csPointGeometry::getSphereBound(csSphereBound& out) const
{
    csBoxBound box;
    if (m_coords) {
        for (const csVec3f& p : m_coords->points())
            box.extendBy(p);
    }
    out = csSphereBound();
    // With no set or no points the box stays empty and the result is a default bound. Leaving here
    // also keeps the loop below from using a null m_coords.
    if (box.isEmpty())
        return;
    out.center = (box.min + box.max) * 0.5f;
    float r = 0.0f;
    // The radius is the farthest point's distance from the box centre, which can be tighter than
    // half the box's diagonal. Points at (2, 0, 0), (-2, 0, 0), (0, 2, 0) and (0, -2, 0) give
    // radius 2, where the half diagonal is about 2.83.
    for (const csVec3f& p : m_coords->points())
        r = std::max(r, (p - out.center).length());
    out.radius = r;
}

const csType* csTriSet::getClassType()
{
    static const csType type("csTriSet", csPointGeometry::getClassType());
    return &type;
}

csTriSet::csTriSet() = default;

const csType* csTriStripSet::getClassType()
{
    static const csType type("csTriStripSet", csPointGeometry::getClassType());
    return &type;
}

csTriStripSet::csTriStripSet() = default;

const csType* csTriFanSet::getClassType()
{
    static const csType type("csTriFanSet", csPointGeometry::getClassType());
    return &type;
}

csTriFanSet::csTriFanSet() = default;

const csType* csLineStripSet::getClassType()
{
    static const csType type("csLineStripSet", csPointGeometry::getClassType());
    return &type;
}

csLineStripSet::csLineStripSet() = default;

void csLineStripSet::setLineWidth(float w)
{
    m_width = w;
    changed();
}

// --- primitives ---------------------------------------------------------------------------------

const csType* csBox::getClassType()
{
    static const csType type("csBox", csGeometry::getClassType());
    return &type;
}

csBox::csBox() = default;

void csBox::getSphereBound(csSphereBound& out) const
{
    out.center = m_center;
    // Half the diagonal, so the sphere passes through the corners: size (2, 4, 4) gives the length
    // of (1, 2, 2), which is 3.
    out.radius = (m_size * 0.5f).length();
}

const csType* csSphere::getClassType()
{
    static const csType type("csSphere", csGeometry::getClassType());
    return &type;
}

csSphere::csSphere() = default;

void csSphere::getSphereBound(csSphereBound& out) const
{
    out.center = m_center;
    out.radius = m_radius;
}

const csType* csScreenAlignedText::getClassType()
{
    static const csType type("csScreenAlignedText", csGeometry::getClassType());
    return &type;
}

csScreenAlignedText::csScreenAlignedText() = default;
