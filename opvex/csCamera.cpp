/*
 * Passes picking and projection on to the toolkit from csToolkit::get(), handing over the camera
 * itself with the window size, and answers false when there is no toolkit. The camera keeps no
 * result between calls.
 */
#include "opvex/csCamera.h"

#include "opvex/csToolkit.h"

const csType* csCamera::getClassType()
{
    // Built on the first call; the base's type is an argument, so it exists before this one.
    static const csType type("csCamera", csNode::getClassType());
    return &type;
}

bool csCamera::pick(csNode* root, int x, int y, int width, int height, csHit& hit) const
{
    // Turned away before the toolkit is fetched, so an empty viewport never reaches it.
    if (!root || width < 1 || height < 1)
        return false;
    csToolkit* kit = csToolkit::get();
    return kit && kit->pick(*this, root, x, y, width, height, hit);
}

bool csCamera::project(const csVec3f& world, int width, int height, float& x, float& y) const
{
    if (width < 1 || height < 1)
        return false;
    csToolkit* kit = csToolkit::get();
    return kit && kit->project(*this, world, width, height, x, y);
}

// --- perspective --------------------------------------------------------------------------------

const csType* csPerspCamera::getClassType()
{
    static const csType type("csPerspCamera", csCamera::getClassType());
    return &type;
}

csPerspCamera::csPerspCamera() = default;

// --- orthographic -------------------------------------------------------------------------------

const csType* csOrthoCamera::getClassType()
{
    static const csType type("csOrthoCamera", csCamera::getClassType());
    return &type;
}

csOrthoCamera::csOrthoCamera() = default;
