#include "opvex/csCamera.h"

#include "opvex/csCoin.h"
#include "opvex/csGeometry.h"
#include "opvex/csShape.h"

#include <Inventor/SbLine.h>
#include <Inventor/SbMatrix.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoLineDetail.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cmath>

const csType* csCamera::getClassType()
{
    static const csType type("csCamera", csNode::getClassType());
    return &type;
}

void csCamera::updateCommon(SoCamera* camera) const
{
    camera->position = csCoin::toSb(m_position);
    camera->orientation = csCoin::toRotation(m_axis, m_angle);
    camera->nearDistance = m_near;
    camera->farDistance = m_far;
    // The camera's own fields fix the view volume; the window's shape does not stretch it.
    camera->viewportMapping = SoCamera::LEAVE_ALONE;
}

bool csCamera::pick(csNode* root, int x, int y, int width, int height, csHit& hit) const
{
    if (!root || width < 1 || height < 1)
        return false;
    auto* top = new SoSeparator;
    top->ref();
    top->addChild(coinNode());
    top->addChild(root->coinNode());

    // Bounding boxes cached in the scene's separators let the ray skip every shape it cannot
    // hit; the caches stay valid until something below them changes.
    const SbViewportRegion region{short(width), short(height)};
    SoGetBoundingBoxAction bounds(region);
    bounds.apply(root->coinNode());
    SoRayPickAction action{region};
    action.setPoint(SbVec2s(short(x), short(height - 1 - y)));
    action.setRadius(2.0f);
    action.apply(top);

    bool found = false;
    if (const SoPickedPoint* picked = action.getPickedPoint()) {
        const SoPath* path = picked->getPath();
        csGeometry* geometry = nullptr;
        csShape* shape = nullptr;
        const SoNode* shapeCoin = nullptr;
        for (int i = path->getLength() - 1; i >= 0 && !shape; --i) {
            const SoNode* coin = path->getNode(i);
            csNode* node = csNode::fromCoin(coin);
            if (!node)
                continue;
            if (!geometry && node->isOfType(csGeometry::getClassType())) {
                geometry = static_cast<csGeometry*>(node);
            } else if (node->isOfType(csShape::getClassType())) {
                shape = static_cast<csShape*>(node);
                shapeCoin = coin;
            }
        }
        if (shape) {
            hit.shape = shape;
            hit.geometry = geometry;
            const SbMatrix& m = picked->getObjectToWorld(shapeCoin);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    hit.xform.m[r][c] = m[r][c];
            hit.point = csCoin::fromSb(picked->getPoint());
            hit.coordIndex = -1;
            const SoDetail* detail = picked->getDetail();
            if (detail && detail->isOfType(SoLineDetail::getClassTypeId()))
                hit.coordIndex = static_cast<const SoLineDetail*>(detail)->getPoint0()->getCoordinateIndex();
            const SbLine& line = action.getLine();
            hit.seg.pos = csCoin::fromSb(line.getPosition());
            hit.seg.dir = csCoin::fromSb(line.getDirection()) * (m_far - m_near);
            found = true;
        }
    }
    top->unref();
    return found;
}

bool csCamera::project(const csVec3f& world, int width, int height, float& x, float& y) const
{
    if (width < 1 || height < 1)
        return false;
    const auto* camera = static_cast<const SoCamera*>(coinNode());
    const SbViewVolume volume = camera->getViewVolume(0.0f);
    const SbVec3f p = csCoin::toSb(world);
    if (volume.getProjectionDirection().dot(p - volume.getProjectionPoint()) <= 0.0f
        && volume.getProjectionType() == SbViewVolume::PERSPECTIVE)
        return false;
    SbVec3f screen;
    volume.projectToScreen(p, screen);
    x = screen[0] * float(width);
    y = (1.0f - screen[1]) * float(height);
    return true;
}

// --- perspective --------------------------------------------------------------------------------

const csType* csPerspCamera::getClassType()
{
    static const csType type("csPerspCamera", csCamera::getClassType());
    return &type;
}

csPerspCamera::csPerspCamera() = default;

namespace {
void ApplyFov(SoPerspectiveCamera* camera, float hfov, float vfov)
{
    // The vertical angle is the camera's height angle; the aspect makes the horizontal angle
    // come out as set.
    const float v = vfov > 1e-6f ? vfov : 1e-6f;
    const float h = hfov > 1e-6f ? hfov : 1e-6f;
    camera->heightAngle = v;
    camera->aspectRatio = std::tan(h * 0.5f) / std::tan(v * 0.5f);
}
} // namespace

void csPerspCamera::updateCoin() const
{
    if (!hasCoinNode())
        return;
    auto* camera = static_cast<SoPerspectiveCamera*>(coinNode());
    updateCommon(camera);
    ApplyFov(camera, m_hfov, m_vfov);
}

SoNode* csPerspCamera::makeCoin() const
{
    auto* camera = new SoPerspectiveCamera;
    updateCommon(camera);
    ApplyFov(camera, m_hfov, m_vfov);
    return camera;
}

// --- orthographic -------------------------------------------------------------------------------

const csType* csOrthoCamera::getClassType()
{
    static const csType type("csOrthoCamera", csCamera::getClassType());
    return &type;
}

csOrthoCamera::csOrthoCamera() = default;

void csOrthoCamera::updateCoin() const
{
    if (!hasCoinNode())
        return;
    auto* camera = static_cast<SoOrthographicCamera*>(coinNode());
    updateCommon(camera);
    camera->height = m_height;
    camera->aspectRatio = m_aspect > 0.0f ? m_aspect : 1.0f;
}

SoNode* csOrthoCamera::makeCoin() const
{
    auto* camera = new SoOrthographicCamera;
    updateCommon(camera);
    camera->height = m_height;
    camera->aspectRatio = m_aspect > 0.0f ? m_aspect : 1.0f;
    return camera;
}
