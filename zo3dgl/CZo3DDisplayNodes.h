// Ready-made scene groups for a 3D view: coordinate axes, a sphere that marks a position, and a
// section plane drawn as a translucent square normal to one coordinate axis. None keeps model
// data; each reports and stores itself as a plain 3D group.
#pragma once

#include "zo3dgl/CZo3DGroup.h"

class csCoordSet3f;
class csLineStripSet;
class csNormalSet3f;
class csSphere;
class csTriStripSet;
class CZo3DFacetShape;

class CZo3DAxes : public CZo3DGroup {
public:
    CZo3DAxes();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    /// The one line all three axes draw.
    csLineStripSet* GetLine() const { return m_pLine; }

private:
    csLineStripSet* m_pLine = nullptr;
};

class CZo3DPointer : public CZo3DGroup {
public:
    CZo3DPointer();
    ~CZo3DPointer() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void SetRadius(float r);
    float GetRadius() const;
    void MoveTo(const csVec3f& centre);
    void GetCenter(csVec3f& out) const;

private:
    csSphere* m_pSphere = nullptr;
};

class CZo3DXSFace : public CZo3DGroup {
public:
    CZo3DXSFace();
    ~CZo3DXSFace() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The square in the plane where coordinate `axis` (0 x, 1 y, other z) equals `position`,
    /// with half side `halfSize`.
    void Set(int axis, float position, float halfSize);
    /// Transparency of both faces.
    void SetTransparency(float transparency);
    virtual void UpdateGeometry(int stripCount, csCoordSet3f* points, csNormalSet3f* normals);
    CZo3DFacetShape* GetShape() const { return m_pShape; }
    csTriStripSet* GetStrip() const { return m_pStrip; }

private:
    CZo3DFacetShape* m_pShape = nullptr;
    csTriStripSet* m_pStrip = nullptr;
};
