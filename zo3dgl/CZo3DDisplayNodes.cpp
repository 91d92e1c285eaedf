/*
 * Builds three scene subtrees in their constructors: labelled axes, a movable sphere and a
 * translucent square. The axes are complete once built, while the sphere and the square start
 * hidden and are changed in place by their setters. Those two keep their own reference on the
 * nodes they change later and release it in the destructor. For the square, Set computes corners
 * and normals, then UpdateGeometry installs them in the strip.
 */
#include "zo3dgl/CZo3DDisplayNodes.h"

#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DMath.h"

#include "opvex/csGeometry.h"
#include "opvex/csShape.h"

namespace {
constexpr float kHalfPi = 1.57079632679f;
} // namespace

// --- axes -----------------------------------------------------------------------------------------

const csType* CZo3DAxes::getClassType()
{
    // Built on the first call; the base type is built before it because it is an argument here.
    static const csType type("CZo3DAxes", CZo3DGroup::getClassType());
    return &type;
}

CZo3DAxes::CZo3DAxes()
{
    m_pLine = new csLineStripSet;
    auto* points = new csCoordSet3f(2);
    (*points)[1] = csVec3f(1, 0, 0);
    m_pLine->setCoordSet(points);
    m_pLine->setPrimLengths({2});
    m_pLine->setPrimCount(1);
    m_pLine->setLineWidth(3.0f);

    struct Axis {
        const char* label;
        csVec3f colour;
        csVec3f rotationAxis;
        float angle;
    };
    // The line runs along x, so X needs no turn. A quarter turn about z takes (1,0,0) to (0,1,0),
    // and a negative quarter turn about y takes it to (0,0,1).
    const Axis axes[] = {
        {"X", {1, 0, 0}, {0, 0, 0}, 0.0f},
        {"Y", {0, 1, 0}, {0, 0, 1}, kHalfPi},
        {"Z", {0, 0, 1}, {0, 1, 0}, -kHalfPi},
    };
    for (const Axis& a : axes) {
        auto* material = new csMaterial;
        material->setDiffuseColor(a.colour);
        material->setEmissiveColor(a.colour);
        auto* app = new csAppearance;
        app->setMaterial(material);
        app->setBackMaterial(material);
        app->setLightEnable(true);
        auto* label = new csScreenAlignedText;
        label->setText(QString::fromLatin1(a.label));
        label->setPosition(csVec3f(1, 0, 0));
        label->setSize(25.0f);
        auto* shape = new csShape;
        shape->setAppearance(app);
        // All three shapes hold the same line node, so a change made to it, such as its width,
        // shows on every axis.
        shape->addGeometry(m_pLine);
        shape->addGeometry(label);
        auto* transform = new csTransform;
        transform->setRotation(a.rotationAxis, a.angle);
        transform->addChild(shape);
        addChild(transform);
    }
}

// --- pointer --------------------------------------------------------------------------------------

const csType* CZo3DPointer::getClassType()
{
    static const csType type("CZo3DPointer", CZo3DGroup::getClassType());
    return &type;
}

CZo3DPointer::CZo3DPointer()
{
    m_pSphere = new csSphere;
    m_pSphere->ref();
    m_pSphere->setRadius(0.01f);
    auto* material = new csMaterial;
    material->setDiffuseColor(csVec3f(1, 0, 0));
    auto* app = new csAppearance;
    app->setMaterial(material);
    app->setLightEnable(true);
    auto* shape = new csShape;
    shape->setAppearance(app);
    shape->addGeometry(m_pSphere);
    addChild(shape);
    Show(false);
}

CZo3DPointer::~CZo3DPointer()
{
    m_pSphere->unref();
}

void CZo3DPointer::SetRadius(float r) { m_pSphere->setRadius(r); }
float CZo3DPointer::GetRadius() const { return m_pSphere->getRadius(); }
void CZo3DPointer::MoveTo(const csVec3f& centre) { m_pSphere->setCenter(centre); }
void CZo3DPointer::GetCenter(csVec3f& out) const { out = m_pSphere->getCenter(); }

// --- section plane --------------------------------------------------------------------------------

const csType* CZo3DXSFace::getClassType()
{
    static const csType type("CZo3DXSFace", CZo3DGroup::getClassType());
    return &type;
}

CZo3DXSFace::CZo3DXSFace()
{
    m_pShape = new CZo3DFacetShape;
    m_pShape->ref();
    m_pStrip = new csTriStripSet;
    m_pStrip->ref();
    m_pShape->addGeometry(m_pStrip);
    addChild(m_pShape);
    Set(0, 0.0f, 1.0f);
    SetTransparency(0.2f);
    Show(false);
}

CZo3DXSFace::~CZo3DXSFace()
{
    m_pStrip->unref();
    m_pShape->unref();
}

void CZo3DXSFace::Set(int axis, float p, float h)
{
    auto* points = new csCoordSet3f(4);
    csRef<csCoordSet3f> hold = points;
    csVec3f* q = points->points().data();
    // Corners 1 and 2 lie on a diagonal, because the strip's two triangles share that edge. With
    // axis 0, p 0.5 and h 1 the corners are (0.5,1,1), (0.5,1,-1), (0.5,-1,1) and (0.5,-1,-1).
    if (axis == 0) {
        q[0] = {p, h, h};
        q[1] = {p, h, -h};
        q[2] = {p, -h, h};
        q[3] = {p, -h, -h};
    } else if (axis == 1) {
        q[0] = {h, p, h};
        q[1] = {h, p, -h};
        q[2] = {-h, p, h};
        q[3] = {-h, p, -h};
    } else {
        q[0] = {h, h, p};
        q[1] = {h, -h, p};
        q[2] = {-h, h, p};
        q[3] = {-h, -h, p};
    }
    // The strip's two triangles, as a strip facet draws them.
    csCoordSet3f triangles(6);
    triangles[0] = q[0];
    triangles[1] = q[1];
    triangles[2] = q[2];
    // The second triangle is taken as 3, 2, 1 so that it turns the same way as 0, 1, 2 and both
    // normals point to the same side.
    triangles[3] = q[3];
    triangles[4] = q[2];
    triangles[5] = q[1];
    auto* normals = new csNormalSet3f(6);
    CZo3DMath::SetNorms(triangles, *normals);
    UpdateGeometry(1, points, normals);
}

void CZo3DXSFace::SetTransparency(float transparency)
{
    m_pShape->GetMaterial(ZO_FRONT)->setTransparency(transparency);
    m_pShape->GetMaterial(ZO_BACK)->setTransparency(transparency);
}

void CZo3DXSFace::UpdateGeometry(int stripCount, csCoordSet3f* points, csNormalSet3f* normals)
{
    // The first strip takes all the points and further strips get length zero: two strips over
    // four points give {4, 0}. A negative count gives an empty list.
    std::vector<int> lengths(size_t(stripCount > 0 ? stripCount : 0), 0);
    if (!lengths.empty())
        lengths[0] = points ? points->getCount() : 0;
    m_pStrip->setCoordSet(points);
    m_pStrip->setNormalSet(normals);
    m_pStrip->setPrimLengths(lengths);
    m_pStrip->setPrimCount(stripCount);
    // Culling is off so that the square can be seen from either side.
    m_pStrip->setCullFace(csGeometry::NO_CULL);
    m_pStrip->setNormalBind(csGeometry::PER_VERTEX_NORMS);
}
