// The OpenGL view: mouse smoothing and the buttons' navigation kinds (against a recording
// navigator), and under a real OpenGL surface the engine made at first show with the size the
// widget had, mouse events reaching the engine, and a frame that shows the scene.
#include "ui/opMFCView.h"

#include "opvex/csGeometry.h"
#include "opvex/csGroup.h"
#include "opvex/csShape.h"
#include "opvex/opVex.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Call = std::tuple<float, float, int>;

struct Recorder {
    std::vector<Call> calls;
    opMouseTracker tracker{[this](float dx, float dy, int kind) { calls.emplace_back(dx, dy, kind); }};
};

} // namespace

TEST(OpenGLViewTest, StepsAreSmoothedOverTheLastThree)
{
    Recorder r;
    r.tracker.Press(100, 100, true);
    for (int x : {90, 80, 70, 70})
        r.tracker.Move(x, 100, true, false, false);
    ASSERT_EQ(r.calls.size(), 4u);
    const float expected[4] = {7, 9, 10, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(std::get<0>(r.calls[size_t(i)]), expected[i]) << i;
        EXPECT_EQ(std::get<2>(r.calls[size_t(i)]), 0) << "left button: spin";
    }
}

TEST(OpenGLViewTest, ButtonsChooseTheKindAndModifiersSuspend)
{
    struct Case {
        bool left, right;
        int kind; // -1: no navigation
    };
    for (const Case& c : {Case{true, false, 0}, Case{false, true, 1}, Case{true, true, 2}, Case{false, false, -1}}) {
        Recorder r;
        r.tracker.Press(0, 0, true);
        // Dragging downwards: positive dy.
        EXPECT_EQ(r.tracker.Move(0, 10, c.left, c.right, false), c.kind >= 0);
        if (c.kind < 0) {
            EXPECT_TRUE(r.calls.empty());
            continue;
        }
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(std::get<2>(r.calls[0]), c.kind);
        EXPECT_GT(std::get<1>(r.calls[0]), 0.0f);
    }

    Recorder r;
    r.tracker.Wheel(-120);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], Call(0.0f, -24.0f, 2));

    // Ctrl or Shift: no navigation, but the position is taken, so letting go does not jump.
    Recorder s;
    s.tracker.Press(0, 0, true);
    EXPECT_FALSE(s.tracker.Move(50, 0, true, false, true));
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.tracker.GetLastX(), 50);
    s.tracker.Move(52, 0, true, false, false);
    ASSERT_EQ(s.calls.size(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(s.calls[0]), -0.7f * 2);
}

TEST(OpenGLViewTest, EngineComesWithTheSurfaceAndDrawsTheScene)
{
    opMFCView view;
    view.resize(320, 240);
    EXPECT_EQ(view.GetEngine(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.GetEngine() != nullptr);
    opVex* engine = view.GetEngine();
    EXPECT_EQ(engine->GetWindowWidth(), 320);
    EXPECT_EQ(engine->GetWindowHeight(), 240);

    // A red sphere in the middle of a white background.
    auto* sphere = new csSphere;
    auto* material = new csMaterial;
    material->setDiffuseColor(csVec3f(1, 0, 0));
    material->setEmissiveColor(csVec3f(0.5f, 0, 0));
    auto* app = new csAppearance;
    app->setMaterial(material);
    app->setLightEnable(true);
    auto* shape = new csShape;
    shape->setAppearance(app);
    shape->addGeometry(sphere);
    auto* scene = new csGroup;
    scene->addChild(shape);
    engine->ReplaceScene(scene);
    engine->SetBackgroundColor(1, 1, 1);
    const QImage image = view.grabFramebuffer();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_GT(centre.red(), 150) << "the sphere is drawn";
    EXPECT_LT(centre.green(), 60);
    EXPECT_EQ(corner, QColor(Qt::white)) << "the background";

    // A drag with the left button turns the view; with Ctrl held it does not.
    tagCAMERAINFO before, after;
    engine->GetCameraInfo(before);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(140, 100));
    engine->GetCameraInfo(after);
    EXPECT_NE(before.eye[0], after.eye[0]);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(140, 100));
    // The view follows a new size.
    view.resize(200, 300);
    QTRY_COMPARE(engine->GetWindowHeight(), 300);
}
