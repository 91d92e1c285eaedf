// Cameras of a view and the hit record of a pick. The perspective camera keeps its horizontal
// and its vertical field of view apart, as the viewer sets them; the orthographic camera shows a
// width and a height. Picking casts a ray through a window position and needs no drawing
// context, so it works in a program without a display.
#pragma once

#include "opvex/csNode.h"

class csGeometry;
class csShape;

/// What a pick hit: the shape and its geometry, where, and the transformation from the shape's
/// coordinates to the world's.
struct csHit {
    csShape* shape = nullptr;
    csGeometry* geometry = nullptr;
    /// The shape's coordinates to world coordinates (row vectors).
    csMatrix4f xform;
    /// The pick ray from the near to the far plane, in world coordinates.
    csSeg seg;
    /// The point hit, in world coordinates.
    csVec3f point;
    /// For a line geometry, the index in its points of the hit segment's first point; -1 when
    /// not known.
    int coordIndex = -1;
};

class csCamera : public csNode {
public:
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setPosition(const csVec3f& p) { m_position = p; updateCoin(); }
    const csVec3f& getPosition() const { return m_position; }
    /// Orientation: the rotation (radians) that turns the default view (down -z, y up) into this
    /// camera's.
    void setOrientation(const csVec3f& axis, float angle) { m_axis = axis; m_angle = angle; updateCoin(); }
    void getOrientation(csVec3f& axis, float& angle) const { axis = m_axis; angle = m_angle; }
    void setNearFar(float nearDist, float farDist) { m_near = nearDist; m_far = farDist; updateCoin(); }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }

    /// Casts a ray through window position (x, y) (pixels from the top-left corner of a
    /// `width` x `height` viewport) into `root` and fills `hit` with the nearest shape hit.
    /// False when nothing is hit.
    bool pick(csNode* root, int x, int y, int width, int height, csHit& hit) const;
    /// The window position of a world point, in pixels from the top-left corner; false when it
    /// lies behind the camera.
    bool project(const csVec3f& world, int width, int height, float& x, float& y) const;

private:
    csVec3f m_position;
    csVec3f m_axis{0.0f, 0.0f, 1.0f};
    float m_angle = 0.0f;
    float m_near = 0.1f;
    float m_far = 100.0f;
};

class csPerspCamera : public csCamera {
public:
    csPerspCamera();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Horizontal and vertical field of view in radians.
    void setFOV(float horizontal, float vertical) { m_hfov = horizontal; m_vfov = vertical; updateCoin(); }
    float getHorizontalFOV() const { return m_hfov; }
    float getVerticalFOV() const { return m_vfov; }

private:
    float m_hfov = 0.0f; // unset until the viewer configures it
    float m_vfov = 0.0f;
};

class csOrthoCamera : public csCamera {
public:
    csOrthoCamera();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setWidth(float w) { m_width = w; updateCoin(); }
    float getWidth() const { return m_width; }
    void setHeight(float h) { m_height = h; updateCoin(); }
    float getHeight() const { return m_height; }
    /// The window's width over its height; the view shows the camera's height and as much width
    /// as the window's shape gives.
    void setAspect(float a) { m_aspect = a; updateCoin(); }
    float getAspect() const { return m_aspect; }
    void setAspectMode(int mode) { m_aspectMode = mode; }
    int getAspectMode() const { return m_aspectMode; }

private:
    float m_width = 2.0f;
    float m_height = 2.0f;
    float m_aspect = 1.0f;
    int m_aspectMode = 0;
};
