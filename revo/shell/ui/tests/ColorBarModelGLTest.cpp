// The colour bar paints the sample car by SPL in the 3D model window: the cavities' levels of a
// result at one band set the bar's scale (its limits bracket the result's range) and each cavity
// takes its bin's colour; the coloured model and the bar leave pictures in the build folder.
#include "ResultViewsSupport.h"

#include "ui/C3DModelView2.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CRevo3DModelFrame.h"

#include "views/ui/CDlgColorBar.h"

#include "shell/RevoCommandIds.h"

#include "gfx/CGfxUtil.h"
#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

#include "zo3dgl/CZo3DShape.h"

#include "opvex/csShape.h"

#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace result_views_test;

using ColorBarModelTest = SampleResultFixture;

TEST_F(ColorBarModelTest, CavitiesArePaintedBySplOnTheResultsScale)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr);
    C3DModelView2* view = window->Get3DView();
    QTRY_VERIFY(view->GetEngine() != nullptr);
    C3DModelDoc2* doc = window->GetDocument();
    C3DModelScene* scene = doc->GetScene();
    ASSERT_NE(scene, nullptr);

    // The SPL of every cavity the window shows, at the middle band, largest first.
    const int band = m_result->GetOctaveManager().GetFreqCount() / 2;
    std::vector<std::pair<double, QString>> levels;
    for (const QString& cavity : scene->GetCavityNames()) {
        // The result names a cavity with its wave mark.
        QString subsystem = cavity;
        CGfxUtil::AddWaveSign(subsystem, CGfxUtil::kWaveCavity);
        const double spl = m_result->GetSPLValue(subsystem, band);
        if (spl > -307.0)
            levels.emplace_back(spl, cavity);
    }
    ASSERT_GE(levels.size(), 3u);
    std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> values;
    for (const auto& [spl, name] : levels)
        values.push_back(spl);

    CDlgColorBar* bar = OpenColorBarDialog(m_frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(OpenColorBarDialog(m_frame), nullptr) << "one colour bar at a time";
    bar->SetValues(2, m_result, values);
    double min = 0, max = 0;
    int k = -1;
    bar->GetScale(min, max, k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(max, std::ceil(values.front()));
    EXPECT_EQ(min, std::floor(values.back()));
    EXPECT_EQ(bar->GetList()->rowCount(), 11);
    EXPECT_TRUE(bar->windowTitle().contains("dB"));

    // Paint: louder cavities never take a lower bin; the quietest is in the lowest.
    std::vector<std::pair<QString, std::array<double, 3>>> colours;
    int previous = CColorBarScale::kBins;
    for (const auto& [spl, name] : levels) {
        colours.emplace_back(name, bar->GetColor(spl));
        const int bin = bar->GetScaleData().GetBin(spl);
        EXPECT_LE(bin, previous) << name.toStdString();
        previous = bin;
    }
    EXPECT_EQ(bar->GetColor(values.back()), (std::array<double, 3>{0, 0, 1}));
    doc->ShowAllShells(false);
    doc->ShowAllCavities(true);
    QTest::qWait(50);
    const QImage unpainted = view->GrabImage();
    doc->SetSubsystemColors(colours);
    for (const auto& [name, rgb] : colours) {
        const std::vector<csShape*> shapes = scene->ShapesOf(name);
        ASSERT_FALSE(shapes.empty());
        auto* shape = dynamic_cast<CZo3DShape*>(shapes.front());
        ASSERT_NE(shape, nullptr);
        const csVec3f drawn = shape->GetMaterial(ZO_FRONT)->getDiffuseColor();
        EXPECT_NEAR(drawn[0], rgb[0], 1e-6);
        EXPECT_NEAR(drawn[1], rgb[1], 1e-6);
        EXPECT_NEAR(drawn[2], rgb[2], 1e-6);
    }
    QTest::qWait(50);
    const QImage picture = view->GrabImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_NE(picture, unpainted) << "the view draws the new colours";
    EXPECT_TRUE(picture.save(PicturePath("model-coloured-by-spl.png")));
    EXPECT_TRUE(bar->grab().toImage().save(PicturePath("colour-bar.png")));

    // Back to the model's own colours.
    doc->SetDefaultColors();
    auto* loudest = dynamic_cast<CZo3DShape*>(scene->ShapesOf(levels.front().second).front());
    EXPECT_NE(loudest->GetMaterial(ZO_FRONT)->getDiffuseColor()[1], 0.0f) << "pale cavity colours have green";
    CloseColorBarDialog();
    EXPECT_EQ(GetColorBarDialog(), nullptr);
}
