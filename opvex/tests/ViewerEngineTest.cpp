// The viewer engine without a display: camera arithmetic, framing, navigation, the redraw
// flag, the wireframe switch, the camera block, and ray picking with its highlights.
#include "opvex/csCamera.h"
#include "opvex/csContext.h"
#include "opvex/csGeometry.h"
#include "opvex/csGroup.h"
#include "opvex/csShape.h"
#include "opvex/opPickVex.h"
#include "opvex/opVex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr float kPiF = 3.14159265358979f;

csShape* ViewerSphere(const csVec3f& centre, float radius)
{
    auto* sphere = new csSphere;
    sphere->setCenter(centre);
    sphere->setRadius(radius);
    auto* shape = new csShape;
    shape->addGeometry(sphere);
    return shape;
}

csVec3f Eye(const opVex& v)
{
    tagCAMERAINFO c;
    v.GetCameraInfo(c);
    return {c.eye[0], c.eye[1], c.eye[2]};
}

csVec3f Centre(const opVex& v)
{
    tagCAMERAINFO c;
    v.GetCameraInfo(c);
    return {c.center[0], c.center[1], c.center[2]};
}

csVec3f UpOf(const opVex& v)
{
    tagCAMERAINFO c;
    v.GetCameraInfo(c);
    return {c.up[0], c.up[1], c.up[2]};
}

class EngineTest : public ::testing::Test {
protected:
    /// An engine on a 400 x 300 window viewing a unit sphere at (1, 2, 3).
    void FrameSphere()
    {
        m_vex.SetWindowSize(400, 300);
        auto* scene = new csGroup;
        scene->addChild(ViewerSphere(csVec3f(1, 2, 3), 1.0f));
        m_vex.ReplaceScene(scene);
    }
    /// Picks at the window position of a world point.
    csShape* PickAt(const csVec3f& world, const csType* type = nullptr)
    {
        float x = 0, y = 0;
        EXPECT_TRUE(m_vex.ProjectToWindow(world, x, y));
        return m_vex.Pick(int(x), int(y), type);
    }

    csContext m_context;
    opVex m_vex{&m_context};
};

} // namespace

TEST_F(EngineTest, FieldOfViewReachesTheCamerasSplitByTheWindowShape)
{
    float h = -1, v = -1;
    m_vex.GetPerspectiveFOV(h, v);
    EXPECT_EQ(h, 0.0f) << "no window yet: the camera keeps its unset view";
    tagCAMERAINFO info;
    m_vex.GetCameraInfo(info);
    EXPECT_EQ(info.fov, 45.0f);

    m_vex.SetWindowSize(400, 300);
    m_vex.GetPerspectiveFOV(h, v);
    EXPECT_FLOAT_EQ(h, kPiF / 4);
    EXPECT_FLOAT_EQ(v, kPiF / 4 * 0.75f);
    m_vex.SetWindowSize(300, 400);
    m_vex.GetPerspectiveFOV(h, v);
    EXPECT_FLOAT_EQ(h, kPiF / 4 * 0.75f);
    EXPECT_FLOAT_EQ(v, kPiF / 4);

    for (auto [given, stored] : {std::pair{-5.0f, 0.0f}, {200.0f, 120.0f}, {120.0f, 120.0f}, {30.0f, 30.0f}}) {
        m_vex.SetFOV(given);
        m_vex.GetCameraInfo(info);
        EXPECT_EQ(info.fov, stored) << given;
    }
}

TEST_F(EngineTest, FramingPutsTheEyeAlongTheDirectionAndKeepsItAsHome)
{
    // The empty scene: eye at the origin looking down -z, step 1.
    tagCAMERAINFO info;
    m_vex.GetCameraInfo(info);
    EXPECT_EQ(Eye(m_vex), csVec3f(0, 0, 0));
    EXPECT_EQ(Centre(m_vex), csVec3f(0, 0, -1));
    EXPECT_EQ(info.moveStep, 1.0f);

    FrameSphere();
    const float d = 1.4f * std::sqrt(3.0f);
    EXPECT_TRUE(Eye(m_vex).almostEqual(csVec3f(1, 2, 3 + d), 1e-5f));
    EXPECT_EQ(Centre(m_vex), csVec3f(1, 2, 3));
    EXPECT_FLOAT_EQ(m_vex.GetOrthoCameraWidth(), d);
    EXPECT_FLOAT_EQ(m_vex.GetOrthoCameraHeight(), d);
    m_vex.GetCameraInfo(info);
    EXPECT_FLOAT_EQ(info.moveStep, 0.03f);
    // Looking straight down -z is the default orientation.
    EXPECT_NEAR(info.angle, 0.0f, 1e-3f);

    m_vex.Move(10, 0, 0);
    m_vex.ResetViewPoint();
    EXPECT_TRUE(Eye(m_vex).almostEqual(csVec3f(1, 2, 3 + d), 1e-5f));
}

TEST_F(EngineTest, TurnsAboutTheCentreFreelyOrAboutAWorldAxis)
{
    FrameSphere();
    const float d = (Eye(m_vex) - Centre(m_vex)).length();
    const float s = d / std::sqrt(2.0f);

    // Free rotation by -1/2 quarter turn about (centre - eye) x up, the world x axis here.
    m_vex.RotateAroundCtr(-0.5f, 0, 0);
    EXPECT_TRUE((Eye(m_vex) - Centre(m_vex)).almostEqual(csVec3f(0, s, s), 1e-4f));
    EXPECT_TRUE(UpOf(m_vex).almostEqual(csVec3f(0, 1 / std::sqrt(2.0f), -1 / std::sqrt(2.0f)), 1e-5f));

    // About the world y axis only, whatever the up vector says.
    m_vex.ResetViewPoint();
    m_vex.SetRotationAxis(1);
    m_vex.RotateAroundCtr(-0.5f, 0, 0);
    EXPECT_TRUE((Eye(m_vex) - Centre(m_vex)).almostEqual(csVec3f(-s, 0, s), 1e-4f));
    EXPECT_TRUE(UpOf(m_vex).almostEqual(csVec3f(0, 1, 0), 1e-6f));
}

TEST_F(EngineTest, MovesAndZoomsByTheWindowSize)
{
    FrameSphere();
    const float step = 0.03f;
    const csVec3f eye0 = Eye(m_vex), centre0 = Centre(m_vex);
    // A drag of 40 pixels across a 400-pixel window is 3 steps; eye and centre travel together.
    m_vex.Navigate(40, 0, 1);
    EXPECT_TRUE((Eye(m_vex) - eye0).almostEqual(csVec3f(3 * step, 0, 0), 1e-5f));
    EXPECT_TRUE((Centre(m_vex) - centre0).almostEqual(csVec3f(3 * step, 0, 0), 1e-5f));

    // Zoom: the eye comes nearer by dy / height of its distance; zooms add up until a reset.
    m_vex.ResetViewPoint();
    const float d0 = (Eye(m_vex) - Centre(m_vex)).length();
    m_vex.Navigate(0, 24, 2);
    m_vex.Navigate(0, 24, 2);
    EXPECT_NEAR((Eye(m_vex) - Centre(m_vex)).length(), d0 * (1 - 0.08f) * (1 - 0.08f), 1e-4f);
    EXPECT_EQ(m_vex.GetAccumulatedZoom(), 48.0f);
    m_vex.ResetViewPoint();
    EXPECT_EQ(m_vex.GetAccumulatedZoom(), 0.0f);

    // Replaying the zoom goes in whole wheel notches: 10 takes one of 24, -30 two of -24.
    struct Case {
        float zoom;
        float factor;
    };
    for (const Case& c : {Case{10, 1 - 0.08f}, Case{-30, (1 + 0.08f) * (1 + 0.08f)}}) {
        m_vex.ResetViewPoint();
        m_vex.Navigate(0, c.zoom, 2);
        const float before = (Eye(m_vex) - Centre(m_vex)).length();
        m_vex.RestoreMoveZ();
        EXPECT_NEAR((Eye(m_vex) - Centre(m_vex)).length(), before * c.factor, 1e-4f) << c.zoom;
        EXPECT_EQ(m_vex.GetAccumulatedZoom(), c.zoom);
    }

    // A zoom beyond the centre stops short of it instead of turning the view round.
    m_vex.ResetViewPoint();
    m_vex.Navigate(0, 600, 2);
    const csVec3f v = Eye(m_vex) - Centre(m_vex);
    EXPECT_GT(v[2], 0.0f);

    // Orthographic: a zoom of half the height or more would turn the picture over and is left.
    m_vex.ResetViewPoint();
    m_vex.SetCameraType(1);
    const float w = m_vex.GetOrthoCameraWidth();
    m_vex.UpdateFrame(1);
    m_vex.NavigateMoveZ(150);
    EXPECT_EQ(m_vex.GetOrthoCameraWidth(), w);
    EXPECT_TRUE(m_vex.IsRedrawNeeded());
    m_vex.NavigateMoveZ(30);
    EXPECT_FLOAT_EQ(m_vex.GetOrthoCameraWidth(), w * 0.8f);
}

TEST_F(EngineTest, DrawsOnlyWhenSomethingChangedOrWhenForced)
{
    struct Case {
        const char* what;
        std::function<void(opVex&)> change;
        bool draws;
    };
    csRef<csShape> extra = ViewerSphere(csVec3f(0, 0, 0), 1);
    const Case cases[] = {
        {"nothing", [](opVex&) {}, false},
        {"background", [](opVex& v) { v.SetBackgroundColor(1, 1, 1); }, true},
        {"clip", [](opVex& v) { v.SetClip(0.5f, 50.0f); }, false},
        {"camera type", [](opVex& v) { v.SetCameraType(1); }, false},
        {"ortho size", [](opVex& v) { v.SetOrthoCameraWidth(3); }, false},
        {"window size", [](opVex& v) { v.SetWindowSize(640, 480); }, true},
        {"field of view", [](opVex& v) { v.SetFOV(30); }, true},
        {"move", [](opVex& v) { v.Move(1, 0, 0); }, true},
        {"reset view point", [](opVex& v) { v.ResetViewPoint(); }, false},
        {"light direction", [](opVex& v) { v.SetDirection(csVec3f(1, 0, 0)); }, false},
        {"add child", [&](opVex& v) { v.AddChild(extra); }, false},
        {"wireframe on", [](opVex& v) { v.SetWireFrameMode(1); }, true},
        {"wireframe on again", [](opVex& v) { v.SetWireFrameMode(1); }, false},
        {"reset", [](opVex& v) { v.Reset(); }, true},
    };
    m_vex.SetWindowSize(400, 300);
    ASSERT_EQ(m_vex.UpdateFrame(0), 1);
    EXPECT_EQ(m_vex.UpdateFrame(0), 0);
    for (const Case& c : cases) {
        c.change(m_vex);
        const int frames = m_context.getFrameCount();
        EXPECT_EQ(m_vex.UpdateFrame(0), c.draws ? 1 : 0) << c.what;
        EXPECT_EQ(m_context.getFrameCount() - frames, c.draws ? 1 : 0) << c.what;
        EXPECT_EQ(m_vex.UpdateFrame(1), 1) << c.what;
    }
    EXPECT_EQ(m_vex.GetWireFrameMode(), 0) << "Reset switches wireframe off";
}

TEST_F(EngineTest, WireframeSwitchReachesTheNextFrameEvenAfterSceneEdits)
{
    m_vex.SetWindowSize(400, 300);
    m_vex.SetWireFrameMode(1);
    // A scene edit or a pick before the frame does not lose the switch.
    m_vex.AddChild(ViewerSphere(csVec3f(0, 0, 0), 1));
    EXPECT_TRUE(m_vex.IsOverridePending());
    m_vex.UpdateFrame(0);
    EXPECT_NE(m_context.getOverrideAppearance(), nullptr);
    EXPECT_TRUE(m_context.getLineSmoothEnable());
    // On, off and on again before one frame: one override in force, not two.
    m_vex.SetWireFrameMode(0);
    m_vex.SetWireFrameMode(1);
    m_vex.UpdateFrame(0);
    m_vex.SetWireFrameMode(0);
    m_vex.UpdateFrame(0);
    EXPECT_EQ(m_context.getOverrideAppearance(), nullptr);
    EXPECT_FALSE(m_context.getLineSmoothEnable());
}

TEST_F(EngineTest, CameraBlockComesBackAsGivenWithTheOrientationRecomputed)
{
    FrameSphere();
    tagCAMERAINFO given;
    const float values[17] = {5, 0, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 33, 60, 0.5f, 80, 0.2f};
    for (int i = 0; i < 17; ++i)
        given.SetReal(i, values[i]);
    given.type = 1;
    m_vex.SetCameraViewpoint(given);
    tagCAMERAINFO back;
    m_vex.GetCameraInfo(back);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16})
        EXPECT_EQ(back.Real(i), values[i]) << i;
    EXPECT_EQ(back.type, 1);
    // Looking down -x with z up maps the view's x, y, z on the world's y, z, x: a turn of 120
    // degrees about (1, 1, 1) / sqrt 3.
    EXPECT_NEAR(back.angle, 120.0f, 1e-3f);
    EXPECT_NEAR(back.axis[0], 1 / std::sqrt(3.0f), 1e-5f);
    EXPECT_NEAR(back.axis[1], 1 / std::sqrt(3.0f), 1e-5f);
    EXPECT_NEAR(back.axis[2], 1 / std::sqrt(3.0f), 1e-5f);

    // An eye on the centre has no view direction: the orientation stays, nothing turns NaN.
    given.eye[0] = 0;
    m_vex.SetCameraViewpoint(given);
    m_vex.GetCameraInfo(back);
    EXPECT_NEAR(back.angle, 120.0f, 1e-3f);
}

TEST_F(EngineTest, PicksByRayWithoutADisplay)
{
    FrameSphere();
    csShape* hit = PickAt(csVec3f(1, 2, 3));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(m_vex.GetPicker()->getChildCount(), 1);
    // Outside the sphere's silhouette nothing is hit.
    EXPECT_EQ(m_vex.Pick(0, 0, nullptr), nullptr);
    // A type the shape does not have: nothing, and no highlight is added.
    m_vex.GetPicker()->RemoveAll();
    EXPECT_EQ(PickAt(csVec3f(1, 2, 3), csGroup::getClassType()), nullptr);
    EXPECT_EQ(m_vex.GetPicker()->getChildCount(), 0);
    EXPECT_NE(PickAt(csVec3f(1, 2, 3), csShape::getClassType()), nullptr);
    // Unpick gives the shape back and takes its highlight.
    float x = 0, y = 0;
    m_vex.ProjectToWindow(csVec3f(1, 2, 3), x, y);
    EXPECT_EQ(m_vex.Unpick(int(x), int(y)), hit);
    EXPECT_EQ(m_vex.GetPicker()->getChildCount(), 0);
}

TEST_F(EngineTest, HighlightTakesTheNodesPlaceInEveryParentAndGivesItBack)
{
    m_vex.SetWindowSize(400, 300);
    auto* scene = new csGroup;
    csRef<csShape> shared = ViewerSphere(csVec3f(0, 0, 0), 1);
    csRef<csGroup> a = new csGroup;
    csRef<csGroup> b = new csGroup;
    csRef<csShape> a0 = ViewerSphere(csVec3f(-4, 0, 0), 0.5f);
    a->addChild(a0);
    a->addChild(shared);
    b->addChild(shared);
    scene->addChild(a);
    scene->addChild(b);
    m_vex.ReplaceScene(scene);

    ASSERT_EQ(PickAt(csVec3f(0, 0, 0)), shared.get());
    opPickVex* picker = m_vex.GetPicker();
    opPickHl* hl = picker->GetHighlight(0);
    ASSERT_NE(hl, nullptr);
    EXPECT_EQ(a->getChild(1), hl);
    EXPECT_EQ(b->getChild(0), hl);
    EXPECT_EQ(hl->getChild(0), shared.get());
    EXPECT_EQ(picker->GetHighlight(shared.get()), hl);
    // Picking it again (now through the highlight) keeps one highlight.
    PickAt(csVec3f(0, 0, 0));
    EXPECT_EQ(picker->getChildCount(), 1);

    picker->RemoveObject(shared.get());
    EXPECT_EQ(a->getChild(1), shared.get());
    EXPECT_EQ(b->getChild(0), shared.get());
    EXPECT_EQ(shared->getParentCount(), 2);

    // Out of range: null.
    EXPECT_EQ(picker->GetHighlight(-1), nullptr);
    EXPECT_EQ(picker->GetHighlight(picker->getChildCount()), nullptr);
    EXPECT_EQ(picker->GetObject(picker->getChildCount()), nullptr);
}

TEST_F(EngineTest, HighlightsKeepPickOrderColourAndWorldCentre)
{
    m_vex.SetWindowSize(400, 300);
    auto* scene = new csGroup;
    auto* moved = new csTransform;
    moved->setTranslation(csVec3f(5, 0, 0));
    moved->addChild(ViewerSphere(csVec3f(0, 0, 0), 1));
    scene->addChild(moved);
    scene->addChild(ViewerSphere(csVec3f(-5, 0, 0), 1));
    scene->addChild(ViewerSphere(csVec3f(0, 5, 0), 1));
    m_vex.ReplaceScene(scene);
    opPickVex* picker = m_vex.GetPicker();

    csShape* first = PickAt(csVec3f(5, 0, 0));
    ASSERT_NE(first, nullptr);
    // The centre in world coordinates: through the transform above the shape.
    EXPECT_TRUE(picker->GetHighlight(0)->GetCenter().almostEqual(csVec3f(5, 0, 0), 1e-5f));
    picker->SetHighlightColor(csVec3f(0, 1, 0));
    csShape* second = PickAt(csVec3f(-5, 0, 0));
    csShape* third = PickAt(csVec3f(0, 5, 0));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(picker->GetHighlight(0)->getHighlightAppearance()->getMaterial()->getDiffuseColor(), csVec3f(1, 0, 0));
    EXPECT_EQ(picker->GetHighlight(1)->getHighlightAppearance()->getMaterial()->getDiffuseColor(), csVec3f(0, 1, 0));

    picker->RemoveObject(1);
    EXPECT_EQ(picker->GetObject(0), first);
    EXPECT_EQ(picker->GetObject(1), third);
    EXPECT_EQ(picker->getChildCount(), 2);
}

TEST_F(EngineTest, ReplaceChildReachesEveryParentAtTheSamePlace)
{
    csRef<csShape> old = ViewerSphere(csVec3f(0, 0, 0), 1);
    csRef<csShape> replacement = ViewerSphere(csVec3f(0, 0, 0), 2);
    csRef<csGroup> a = new csGroup;
    csRef<csGroup> b = new csGroup;
    a->addChild(ViewerSphere(csVec3f(1, 0, 0), 1));
    a->addChild(old);
    b->addChild(old);
    b->addChild(ViewerSphere(csVec3f(2, 0, 0), 1));
    m_vex.ReplaceChild(old, replacement);
    EXPECT_EQ(a->getChild(1), replacement.get());
    EXPECT_EQ(b->getChild(0), replacement.get());
    EXPECT_EQ(old->getParentCount(), 0);
}
