/*
 * Runs a 3D view: it holds the scene, a light, two cameras and a picker, turns navigation steps
 * into camera changes and draws frames on request. The block m_camera is the working copy of eye,
 * centre, up and orientation; PlaceCameras and LookAt carry it to both cameras, and m_home keeps
 * the view that ResetViewPoint returns to. Many changes only set m_redraw, and UpdateFrame draws
 * when that is set or the caller forces it. A wireframe switch waits in m_overridePending until
 * DrawScene can apply it to the context.
 */
#include "opvex/opVex.h"

#include "opvex/csCamera.h"
#include "opvex/csContext.h"
#include "opvex/csGroup.h"
#include "opvex/csLight.h"
#include "opvex/csShape.h"
#include "opvex/opPickVex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// One mouse-wheel notch of the view (120 x 0.2).
constexpr float kWheelStep = 24.0f;
// A zoom never brings the eye nearer to the centre than this share of a move step: the view
// would pass through the centre and turn round.
constexpr float kMinEyeDistanceInSteps = 0.01f;
} // namespace

opVex::opVex(csContext* context)
{
    Init(context);
}

opVex::~opVex()
{
    // Highlights give their nodes back to the scene before the scene goes.
    m_pPicker->RemoveAll();
    m_pPicker->unref();
    delete m_pDrawAction;
    m_pRoot->unref();
    m_pScene->unref();
    m_pOverride->unref();
    m_pPerspCamera->unref();
    m_pOrthoCamera->unref();
}

void opVex::Init(csContext* context)
{
    m_width = m_height = 0;
    m_navigationMode = 0;
    m_wireframe = m_redraw = m_overridePending = 0;
    m_background = csVec4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_pContext = context;
    if (m_pContext)
        m_pContext->setLightingEnable(true);

    m_pDrawAction = new csDrawAction;
    m_pDrawAction->setContext(m_pContext);
    m_pRoot = new csEnvironment;
    m_pRoot->ref();
    // The view takes no reference of its own on the light, so m_pLight is good only while the root
    // keeps it.
    m_pLight = new csDirectionalLight;
    m_pRoot->addLight(m_pLight);
    m_pScene = new csGroup;
    m_pScene->ref();
    m_pRoot->addChild(m_pScene);
    m_pOverride = new csAppearance;
    m_pOverride->ref();
    m_pOverride->setMaterialModeEnable(true);
    m_pPicker = new opPickVex(this);
    m_pPicker->ref();
    m_pPerspCamera = new csPerspCamera;
    m_pPerspCamera->ref();
    m_pOrthoCamera = new csOrthoCamera;
    m_pOrthoCamera->ref();
    m_pOrthoCamera->setAspectMode(2);

    // The order matters: SetViewPoint stores m_camera as the home view, so type, clip range and
    // field of view have to be in the block by then, and Reset afterwards copies that home view
    // back.
    SetCameraType(0);
    SetClip(0.1f, 100.0f);
    SetFOV(45.0f);
    SetViewPoint(nullptr, csVec3f(0.0f, 0.0f, 1.0f), csVec3f(0.0f, 1.0f, 0.0f));
    Reset();
}

void opVex::Reset()
{
    if (m_wireframe == 1)
        SetWireFrameMode(0);
    m_autoLight = 1;
    // A starting value only: with m_autoLight on, ResetViewPoint below turns the light along the
    // view unless eye and centre coincide.
    m_pLight->setDirection(csVec3f(0.0f, 0.0f, -1.0f));
    m_pLight->setAmbientIntensity(0.2f);
    m_pLight->setIntensity(1.0f);
    m_pLight->setOn(true);
    m_redraw = 1;
    ConfigureCamera();
    ResetViewPoint();
    m_rotationAxis = -1;
}

csContext* opVex::GetContext() const
{
    return m_pDrawAction->getContext();
}

// --- scene ----------------------------------------------------------------------------------------

void opVex::AddChild(csNode* node)
{
    // A wireframe switch waiting for the next frame stays pending: the frame still applies it.
    if (node)
        m_pScene->addChild(node);
}

void opVex::ReplaceChild(csNode* old, csNode* replacement)
{
    if (!old || !replacement)
        return;
    // The node is replaced under every parent it has, not just in this scene. The loop runs over a
    // copy because replaceChild changes the parent list.
    std::vector<csGroup*> parents;
    for (int i = 0; i < old->getParentCount(); ++i)
        parents.push_back(old->getParent(i));
    old->ref(); // the last parent may hold the last reference
    for (csGroup* parent : parents)
        parent->replaceChild(old, replacement);
    old->unref();
}

void opVex::ReplaceScene(csGroup* group)
{
    if (!group)
        return;
    // Referenced before the old scene is released, so a group that hung only below the old scene
    // survives the swap.
    group->ref();
    m_pRoot->replaceChild(m_pScene, group);
    m_pScene->unref();
    m_pScene = group;
    // Frames the new scene and stores that as the home view, which Reset then returns to.
    SetViewPoint(nullptr, csVec3f(0.0f, 0.0f, 1.0f), csVec3f(0.0f, 1.0f, 0.0f));
    Reset();
}

// --- colour and window ----------------------------------------------------------------------------

void opVex::SetBackgroundColor(const csVec4f& colour)
{
    m_background = colour;
    m_redraw = 1;
}

void opVex::SetBackgroundColor(float r, float g, float b)
{
    SetBackgroundColor(csVec4f(r, g, b, 1.0f));
}

void opVex::SetWindowSize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (m_pContext)
        m_pContext->setViewport(0, 0, width, height);
    ConfigureCamera();
}

// --- camera ---------------------------------------------------------------------------------------

void opVex::ConfigureCamera()
{
    // Until the window has a size the divisions below have no meaning, so the cameras keep their
    // settings; SetWindowSize calls this again.
    if (m_width < 1 || m_height < 1)
        return;
    const float w = float(m_width), h = float(m_height);
    const float f = m_camera.fov * kDegToRad;
    // The longer side gets the full field of view and the shorter one a linear share of it: 45
    // degrees at 800 x 600 gives 45 across and 33.75 down.
    if (w <= h)
        m_pPerspCamera->setFOV(f * w / h, f);
    else
        m_pPerspCamera->setFOV(f, f * h / w);
    m_pOrthoCamera->setAspect(w / h);
    m_redraw = 1;
}

void opVex::SetFOV(float degrees)
{
    m_camera.fov = std::clamp(degrees, 0.0f, 120.0f);
    ConfigureCamera();
}

void opVex::SetClip(float nearClip, float farClip)
{
    m_camera.nearClip = nearClip;
    m_camera.farClip = farClip;
    m_pPerspCamera->setNearFar(nearClip, farClip);
    m_pOrthoCamera->setNearFar(nearClip, farClip);
}

void opVex::SetCameraType(int type)
{
    // Any other value would leave the view without a camera to draw or pick with.
    if (type != 0 && type != 1)
        return;
    m_pCurrentCamera = type == 0 ? static_cast<csCamera*>(m_pPerspCamera) : static_cast<csCamera*>(m_pOrthoCamera);
    m_camera.type = type;
    m_pDrawAction->setCullingCamera(m_pCurrentCamera);
}

float opVex::GetOrthoCameraWidth() const { return m_pOrthoCamera->getWidth(); }
float opVex::GetOrthoCameraHeight() const { return m_pOrthoCamera->getHeight(); }
void opVex::SetOrthoCameraWidth(float w) { m_pOrthoCamera->setWidth(w); }
void opVex::SetOrthoCameraHeight(float h) { m_pOrthoCamera->setHeight(h); }

void opVex::GetPerspectiveFOV(float& horizontal, float& vertical) const
{
    horizontal = m_pPerspCamera->getHorizontalFOV();
    vertical = m_pPerspCamera->getVerticalFOV();
}

void opVex::PlaceCameras(const csVec3f& eye)
{
    // The inactive camera is moved too, so that a later change of type starts from this eye.
    m_pPerspCamera->setPosition(eye);
    m_pOrthoCamera->setPosition(eye);
}

void opVex::SetEye(const csVec3f& v)
{
    for (int i = 0; i < 3; ++i)
        m_camera.eye[i] = v[i];
}

void opVex::SetCenter(const csVec3f& v)
{
    for (int i = 0; i < 3; ++i)
        m_camera.center[i] = v[i];
}

void opVex::SetUp(const csVec3f& v)
{
    for (int i = 0; i < 3; ++i)
        m_camera.up[i] = v[i];
}

// --- view point -----------------------------------------------------------------------------------

void opVex::SetViewPoint(csNode* node, const csVec3f& direction, const csVec3f& up)
{
    if (!node)
        node = m_pScene;
    csSphereBound sphere;
    node->getSphereBound(sphere);
    if (sphere.radius > 0.0f) {
        csBoxBound box;
        const csVec3f r(sphere.radius, sphere.radius, sphere.radius);
        // The cube around the sphere has a diagonal of 2 * sqrt(3) radii. The box overload takes
        // 0.7 of it, which puts the eye about 2.42 radii from the centre for a direction of unit
        // length.
        box.min = sphere.center - r;
        box.max = sphere.center + r;
        csSphereBound scene;
        m_pScene->getSphereBound(scene);
        // The step follows the size of the whole scene even when a single node is framed: a scene
        // radius of 10 gives 0.3. It is set before the call below because that call stores the
        // home view.
        m_camera.moveStep = 0.03f * std::max(scene.radius, 0.0f);
        SetViewPoint(box, sphere.center, direction, up);
        return;
    }
    // Without an extent there is nothing to frame: the eye goes to the origin and looks along -z,
    // and the direction argument is not used.
    m_camera.moveStep = 1.0f;
    SetEye(csVec3f(0.0f, 0.0f, 0.0f));
    PlaceCameras(Eye());
    SetCenter(csVec3f(0.0f, 0.0f, -1.0f));
    SetUp(up);
    m_camera.axis[0] = 0.0f;
    m_camera.axis[1] = 0.0f;
    m_camera.axis[2] = -1.0f;
    m_camera.angle = 0.0f;
    m_pPerspCamera->setOrientation(csVec3f(0.0f, 0.0f, -1.0f), 0.0f);
    m_pOrthoCamera->setOrientation(csVec3f(0.0f, 0.0f, -1.0f), 0.0f);
    m_home = m_camera;
}

void opVex::SetViewPoint(const csBoxBound& box, const csVec3f& centre, const csVec3f& direction, const csVec3f& up)
{
    const float diagonal = (box.max - box.min).length();
    // A box without extent gives no distance to stand at, so both the view and the home view stay
    // as they were.
    if (diagonal == 0.0f)
        return;
    const float d = 0.7f * diagonal;
    SetCenter(centre);
    // The direction points from the centre to the eye and is not normalized here, so its length
    // scales the distance.
    SetEye(centre + direction * d);
    PlaceCameras(Eye());
    m_pOrthoCamera->setWidth(d);
    m_pOrthoCamera->setHeight(d);
    SetUp(up);
    LookAt();
    // Taken after LookAt, so that the home view includes the axis and angle found there.
    m_home = m_camera;
}

void opVex::ResetViewPoint()
{
    m_camera = m_home;
    PlaceCameras(Eye());
    const csVec3f axis(m_camera.axis[0], m_camera.axis[1], m_camera.axis[2]);
    // The block keeps the angle in degrees, the cameras take radians.
    m_pPerspCamera->setOrientation(axis, m_camera.angle * kDegToRad);
    m_pOrthoCamera->setOrientation(axis, m_camera.angle * kDegToRad);
    if (m_autoLight) {
        csVec3f f = Center() - Eye();
        if (f.normalize() > 0.0f)
            m_pLight->setDirection(f);
    }
    // The home view starts without any zoom for RestoreMoveZ to repeat.
    m_accumulatedZoom = 0.0f;
}

void opVex::LookAt()
{
    m_redraw = 1;
    csVec3f f = Center() - Eye();
    if (f.normalize() <= 0.0f)
        return; // eye on the centre: no direction to look along, the orientation stays
    // Done before the up vector is checked, so the light follows the view even when the
    // orientation has to stay.
    if (m_autoLight)
        m_pLight->setDirection(f);
    csVec3f s = f.cross(Up());
    if (s.normalize() <= 0.0f)
        return; // up along the view: no sideways direction, the orientation stays
    // Rows: sideways, up, backwards. An up vector that is not square to the view is squared
    // here only; the block keeps the vector as given.
    const csVec3f u = s.cross(f);
    // Looking along -z with up along y gives s = (1, 0, 0), u = (0, 1, 0) and a last row of (0, 0,
    // 1): the identity, hence an angle of 0.
    csMatrix4f m;
    for (int i = 0; i < 3; ++i) {
        m.m[0][i] = s[i];
        m.m[1][i] = u[i];
        m.m[2][i] = -f[i];
    }
    csVec3f axis;
    float angle = 0.0f;
    m.getRotation(axis, angle);
    for (int i = 0; i < 3; ++i)
        m_camera.axis[i] = axis[i];
    m_camera.angle = angle / kDegToRad;
    m_pPerspCamera->setOrientation(axis, angle);
    m_pOrthoCamera->setOrientation(axis, angle);
}

void opVex::SetCameraViewpoint(const tagCAMERAINFO& info)
{
    // The orientation comes from eye, centre and up; when they give none (the eye on the
    // centre) the cameras keep theirs, and so does the block.
    const tagCAMERAINFO before = m_camera;
    m_camera = info;
    for (int i = 0; i < 3; ++i)
        m_camera.axis[i] = before.axis[i];
    m_camera.angle = before.angle;
    PlaceCameras(Eye());
    LookAt();
}

// --- navigation -----------------------------------------------------------------------------------

void opVex::Navigate(float dx, float dy, int kind)
{
    switch (kind) {
    case 0:
        NavigateSpin(dx, dy);
        break;
    case 1:
        NavigateMoveXY(dx, dy);
        break;
    case 2:
        // Zooming ignores dx. Only zooms that come through here are added to the total that
        // RestoreMoveZ repeats.
        NavigateMoveZ(dy);
        m_accumulatedZoom += dy;
        break;
    default:
        break;
    }
}

void opVex::NavigateSpin(float dx, float dy)
{
    if (m_width < 1 || m_height < 1)
        return;
    const float w = float(m_width), h = float(m_height);
    // The arguments are shares of the window, and the rotations take 1 as a quarter turn. A drag
    // across the full width therefore makes half a turn about the centre in mode 0, or a quarter
    // turn about the eye in mode 1.
    if (m_navigationMode == 0)
        RotateAroundCtr(-2.0f * dy / h, 2.0f * dx / w, 0.0f);
    else if (m_navigationMode == 1)
        RotateAroundPos(-dy / h, dx / w, 0.0f);
}

void opVex::NavigateMoveXY(float dx, float dy)
{
    if (m_width < 1 || m_height < 1)
        return;
    // A drag across the whole window is 30 move steps; at 0.03 scene radii a step that is 0.9 of
    // the radius.
    const float sx = 30.0f / float(m_width) * dx;
    const float sy = 30.0f / float(m_height) * dy;
    if (m_navigationMode == 0)
        Move(-sx, sy, 0.0f);
    else if (m_navigationMode == 1)
        Move(sx, -sy, 0.0f);
}

void opVex::NavigateMoveZ(float d)
{
    if (m_height < 1)
        return;
    const float h = float(m_height);
    // This mode shifts eye and centre together along the view, so the distance between them stays.
    if (m_navigationMode == 1) {
        Move(0.0f, 0.0f, -(30.0f / h) * d);
        return;
    }
    if (m_navigationMode != 0)
        return;
    const float r = d / h;
    if (m_camera.type == 1) {
        // Distance does not change the size of an orthographic picture, so its width and height
        // are scaled instead. A step of 24 in a window 600 high gives r = 0.04 and g = 0.92; a
        // step of half the window height or more would give no positive size and is ignored.
        const float g = 1.0f - 2.0f * r;
        if (g > 0.0f) {
            m_pOrthoCamera->setWidth(m_pOrthoCamera->getWidth() * g);
            m_pOrthoCamera->setHeight(m_pOrthoCamera->getHeight() * g);
        }
    } else {
        const csVec3f offset = Eye() - Center();
        const float distance = offset.length();
        float k = 1.0f - r;
        // The same step of 24 at 600 leaves 0.96 of the distance. With a move step of 0.3 the eye
        // stops 0.003 from the centre, and the 1e-6 keeps the limit above zero when the move step
        // is 0.
        const float minDistance = std::max(kMinEyeDistanceInSteps * m_camera.moveStep, 1e-6f);
        if (distance > 0.0f && k * distance < minDistance)
            k = minDistance / distance;
        SetEye(Center() + offset * k);
        m_pPerspCamera->setPosition(Eye());
    }
    m_redraw = 1;
}

void opVex::RestoreMoveZ()
{
    // The total is repeated in whole notches, rounded up in size: 30 takes two steps of 24, -10
    // takes one of -24, and 0 takes none.
    const float z = m_accumulatedZoom;
    float sum = 0.0f;
    if (z > 0.0f) {
        do {
            // Calling this directly and not through Navigate keeps the repeated steps out of
            // m_accumulatedZoom.
            NavigateMoveZ(kWheelStep);
            sum += kWheelStep;
        } while (sum < z);
    } else if (z < 0.0f) {
        do {
            NavigateMoveZ(-kWheelStep);
            sum -= kWheelStep;
        } while (sum > z);
    }
}

// Multiplies up to three turns onto the caller's matrix: a about the sideways axis, b about up, c
// about the line of view, with 1 meaning 90 degrees. The axes come from the block as it stands, so
// the block must not be updated until the matrix is complete.
void opVex::FreeRotations(float a, float b, float c, csMatrix4f& m) const
{
    const csVec3f v = Center() - Eye();
    const csVec3f up = Up();
    if (a != 0.0f) {
        csVec3f axis = v.cross(up);
        axis.normalize();
        m = csMatrix4f::rotation(axis, a * kPi / 2.0f) * m;
    }
    if (b != 0.0f) {
        csVec3f axis = up;
        axis.normalize();
        m = csMatrix4f::rotation(axis, b * kPi / 2.0f) * m;
    }
    if (c != 0.0f) {
        csVec3f axis = v;
        axis.normalize();
        m = csMatrix4f::rotation(axis, c * kPi / 2.0f) * m;
    }
}

void opVex::RotateAroundCtr(float a, float b, float c)
{
    const csVec3f v = Center() - Eye();
    csMatrix4f m;
    // An axis of 0, 1 or 2 locks the turn to x, y or z of the world. Its size is then the length
    // of (a, b, c) and its sign that of a: -0.6, 0.8, 0 gives -90 degrees. Any other value, such
    // as the -1 set by Reset, turns freely.
    if (m_rotationAxis >= 0 && m_rotationAxis <= 2) {
        csVec3f axis;
        axis[m_rotationAxis] = 1.0f;
        float angle = std::sqrt(a * a + b * b + c * c) * kPi / 2.0f;
        if (a < 0.0f)
            angle = -angle;
        m = csMatrix4f::rotation(axis, angle) * m;
    } else {
        FreeRotations(a, b, c, m);
    }
    const csVec3f turned = m.transformVector(v);
    // The centre stays and the eye is set back from it by the turned vector, so the distance
    // between them is kept.
    SetEye(Center() - turned);
    PlaceCameras(Eye());
    // Up turns along with the eye. If it stayed, a spin over the top would bring it in line with
    // the view, where LookAt cannot find an orientation.
    SetUp(m.transformVector(Up()));
    LookAt();
}

void opVex::RotateAroundPos(float a, float b, float c)
{
    const csVec3f v = Center() - Eye();
    csMatrix4f m;
    FreeRotations(a, b, c, m);
    // Here the eye stays and the centre swings round it, so the cameras need a new orientation but
    // no new position.
    SetCenter(Eye() + m.transformVector(v));
    LookAt();
}

void opVex::Move(float a, float b, float c)
{
    a *= m_camera.moveStep;
    b *= m_camera.moveStep;
    c *= m_camera.moveStep;
    csVec3f f = Center() - Eye();
    f.normalize();
    const csVec3f up = Up();
    // Up cross view points to the left: up along y and a view along -z give (-1, 0, 0), so a
    // positive a moves left. Up is used as given, and its length scales the sideways and upward
    // steps.
    const csVec3f s = up.cross(f);
    const csVec3f delta = s * a + f * c + up * b;
    // Eye and centre shift by the same amount, so the direction of view is unchanged and LookAt is
    // not needed.
    SetEye(Eye() + delta);
    SetCenter(Center() + delta);
    PlaceCameras(Eye());
    m_redraw = 1;
}

// --- light ----------------------------------------------------------------------------------------

void opVex::SetDirection(const csVec3f& direction)
{
    // While m_autoLight is on, the next LookAt or ResetViewPoint with eye and centre apart
    // replaces this direction.
    m_pLight->setDirection(direction);
}

void opVex::GetDirection(csVec3f& direction) const
{
    direction = m_pLight->getDirection();
}

void opVex::ResetDirection()
{
    csVec3f f = Center() - Eye();
    if (f.normalize() > 0.0f)
        m_pLight->setDirection(f);
}

// --- drawing --------------------------------------------------------------------------------------

unsigned char opVex::UpdateFrame(unsigned char force)
{
    // A result of 0 tells the caller that no frame was drawn.
    if (!force && !m_redraw)
        return 0;
    ClearScene();
    DrawScene(nullptr);
    m_redraw = 0;
    return 1;
}

void opVex::ClearScene()
{
    if (!m_pContext)
        return;
    m_pContext->setClearColor(m_background);
    m_pContext->clear(csContext::COLOR_CLEAR | csContext::DEPTH_CLEAR);
}

void opVex::DrawScene(csNode* node)
{
    if (!node)
        node = m_pRoot;
    // Returning before the override is handled leaves a wireframe switch pending until there is a
    // context to apply it to.
    if (!m_pContext)
        return;
    m_pContext->setLightingEnable(true);
    m_pContext->setDepthTestEnable(true);
    m_pContext->setDepthFunc(csContext::LEQUAL_DFUNC);
    m_pDrawAction->setCullingCamera(m_pCurrentCamera);
    if (m_overridePending) {
        // The context's override follows the mode, however often it was switched since.
        if (m_wireframe == 1) {
            // Pushed only when it is not on top already, so switching off and on again between two
            // frames does not stack it twice.
            if (m_pContext->getOverrideAppearance() != m_pOverride)
                m_pContext->pushOverrideAppearance(m_pOverride);
            m_pContext->setLineSmoothEnable(true);
        } else {
            // Stops at the first override that is not this view's own, which leaves those of
            // others in place.
            while (m_pContext->getOverrideAppearance() == m_pOverride)
                m_pContext->popOverrideAppearance();
            m_pContext->setLineSmoothEnable(false);
        }
        m_overridePending = 0;
    }
    m_pDrawAction->apply(node);
}

void opVex::SetWireFrameMode(unsigned char mode)
{
    if (mode == m_wireframe)
        return;
    m_wireframe = mode;
    // The mode takes effect on the appearance at once, but pushing or popping it needs the context
    // and is left to DrawScene. Any mode other than 1 draws filled.
    m_pOverride->setPolyMode(mode == 1 ? csAppearance::LINE_PMODE : csAppearance::FILL_PMODE);
    m_redraw = 1;
    m_overridePending = 1;
}

// --- picking --------------------------------------------------------------------------------------

unsigned char opVex::HitTest(int x, int y, csHit& hit) const
{
    if (!m_pCurrentCamera)
        return 0;
    return m_pCurrentCamera->pick(m_pRoot, x, y, m_width, m_height, hit) ? 1 : 0;
}

csShape* opVex::Pick(int x, int y, const csType* type)
{
    csHit hit;
    if (!HitTest(x, y, hit))
        return nullptr;
    // The type is tested on the one hit found; a shape of another type ends the pick and nothing
    // behind it is tried.
    if (type && !hit.shape->isOfType(type))
        return nullptr;
    m_pPicker->AddObject(hit, 0.0f);
    // Also returned when it was highlighted before, in which case AddObject changed nothing.
    return hit.shape;
}

csShape* opVex::Unpick(int x, int y)
{
    csHit hit;
    if (!HitTest(x, y, hit))
        return nullptr;
    // The hit names the shape and not the highlight above it, so the picker looks it up by node. A
    // shape that was not picked is still returned, with nothing removed.
    m_pPicker->RemoveObject(hit.shape);
    return hit.shape;
}

bool opVex::ProjectToWindow(const csVec3f& world, float& x, float& y) const
{
    // Without a current camera the result is false and x and y are not written.
    return m_pCurrentCamera && m_pCurrentCamera->project(world, m_width, m_height, x, y);
}
