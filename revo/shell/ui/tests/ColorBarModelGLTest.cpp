// The colour bar paints the sample car by SPL in the 3D model window: the cavities' levels of a
// result at one band set the bar's scale (its limits bracket the result's range) and each cavity
// takes its bin's colour; a band contribution viewer paints its listed subsystems the same way,
// and a click in a contribution table selects or paints its subsystems.
// The coloured model and the bar leave pictures in the build folder.
#include "ResultViewsSupport.h"

#include "ui/C3DModelView2.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CRevo3DModelFrame.h"

#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgColorBar.h"
#include "views/CBandContView.h"

#include "shell/RevoCommandIds.h"

#include "gfx/CGfxUtil.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CModelProtection.h"
#include "model/CZoTableData.h"
#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

#include "zo3dgl/CZo3DShape.h"

#include "opvex/csShape.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace result_views_test;

using ColorBarModelTest = SampleResultFixture;

namespace {

/// The colour a subsystem's first shape is drawn with.
csVec3f DrawnColour(const C3DModelScene& scene, const QString& name)
{
    const std::vector<csShape*> shapes = scene.ShapesOf(name);
    auto* shape = shapes.empty() ? nullptr : dynamic_cast<CZo3DShape*>(shapes.front());
    return shape ? shape->GetMaterial(ZO_FRONT)->getDiffuseColor() : csVec3f(-1, -1, -1);
}

bool IsGrey(const csVec3f& c)
{
    return c[0] >= 0.0f && c[0] == c[1] && c[1] == c[2];
}

} // namespace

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

TEST_F(ColorBarModelTest, ABandViewerPaintsItsListedSubsystemsThroughTheColourBar)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    CloseColorBarDialog();
    // The cavity with the most contributors the 3D window shows: its viewer paints them.
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr);
    C3DModelScene* scene = window->GetDocument()->GetScene();
    ASSERT_NE(scene, nullptr);
    const auto shownIn = [&](const CBandContView& view) {
        int shown = 0;
        for (QString name : view.GetNames()) {
            CGfxUtil::RemoveWaveSign(name);
            shown += scene->ShapesOf(name).empty() ? 0 : 1;
        }
        return shown;
    };
    std::unique_ptr<CDlgPcView> viewer;
    for (QString cavity : scene->GetCavityNames()) {
        CGfxUtil::AddWaveSign(cavity, CGfxUtil::kWaveCavity);
        auto candidate = std::make_unique<CDlgPcView>(m_result, cavity, m_frame);
        if (!viewer || shownIn(candidate->View()) > shownIn(viewer->View()))
            viewer = std::move(candidate);
    }
    ASSERT_NE(viewer, nullptr);
    viewer->View().SetMode(CBandContView::kDecibel);
    viewer->View().SetBand(viewer->View().GetFreqCount() / 2);
    viewer->Refresh();
    ASSERT_GE(shownIn(viewer->View()), 3);
    CDlgColorBar* bar = GetColorBarDialog();
    ASSERT_NE(bar, nullptr) << "the viewer opens the colour bar";
    EXPECT_EQ(bar->GetLinkedResult(), m_result);
    ASSERT_EQ(CRevo3DModelFrame::GetOpenFrame(), window) << "the open 3D window is reused";

    // Every listed subsystem the scene shows wears the bar's colour of its value.
    const auto& names = viewer->View().GetNames();
    const auto& values = viewer->View().GetValues();
    for (size_t i = 0; i < values.size(); ++i) {
        QString name = names[int(i)];
        CGfxUtil::RemoveWaveSign(name);
        const std::vector<csShape*> shapes = scene->ShapesOf(name);
        if (shapes.empty())
            continue;
        auto* shape = dynamic_cast<CZo3DShape*>(shapes.front());
        ASSERT_NE(shape, nullptr);
        const csVec3f drawn = shape->GetMaterial(ZO_FRONT)->getDiffuseColor();
        const std::array<double, 3> rgb = bar->GetColor(values[i]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(drawn[c], rgb[size_t(c)], 1e-6) << name.toStdString();
    }
    window->GetDocument()->ShowAllCavities(true);
    QTest::qWait(50);
    const QImage picture = window->Get3DView()->GrabImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(PicturePath("model-coloured-by-power-contribution.png")));
    viewer->resize(820, 560);
    viewer->show();
    QTest::qWait(20);
    EXPECT_TRUE(viewer->grab().toImage().save(PicturePath("band-power-viewer-on-bar-scale.png")));
    viewer.reset();
    CloseColorBarDialog();
}

// A band viewer's map in percent: what has a share wears the bar's colour of it; every other
// shell and cavity of the model (not listed, or listed with no share) is grey, the cavities
// still see-through, and no subsystem keeps a colour of its own that could read as a level.
TEST_F(ColorBarModelTest, ABandViewerMapGreysWhatDoesNotContribute)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    CloseColorBarDialog();
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr);
    C3DModelDoc2* doc = window->GetDocument();
    C3DModelScene* scene = doc->GetScene();
    ASSERT_NE(scene, nullptr);
    const QString cabin = QStringLiteral("Cabin front-");
    CDlgPcView viewer(m_result, cabin, m_frame);
    viewer.View().SetMode(CBandContView::kPercent);
    viewer.View().SetBand(viewer.View().GetFreqCount() / 2);
    viewer.Refresh();
    CDlgColorBar* bar = GetColorBarDialog();
    ASSERT_NE(bar, nullptr);

    QStringList contributing;
    const auto& names = viewer.View().GetNames();
    const auto& values = viewer.View().GetValues();
    for (size_t i = 0; i < values.size(); ++i) {
        QString name = names[int(i)];
        CGfxUtil::RemoveWaveSign(name);
        if (values[i] > 0.0) {
            contributing << name;
            const std::array<double, 3> rgb = bar->GetColor(values[i]);
            const csVec3f drawn = DrawnColour(*scene, name);
            if (drawn[0] >= 0.0f)
                EXPECT_EQ(drawn, csVec3f(float(rgb[0]), float(rgb[1]), float(rgb[2]))) << name.toStdString();
        }
    }
    ASSERT_GE(contributing.size(), 3);
    int greyCavities = 0, greyShells = 0;
    for (const QStringList* list : {&scene->GetShellNames(), &scene->GetCavityNames()}) {
        for (const QString& name : *list) {
            if (contributing.contains(name))
                continue;
            EXPECT_TRUE(IsGrey(DrawnColour(*scene, name))) << name.toStdString();
            (list == &scene->GetCavityNames() ? greyCavities : greyShells) += 1;
        }
    }
    EXPECT_GT(greyCavities, 0) << "the cabin has cavities that feed it nothing";
    EXPECT_GT(greyShells, 0);
    // A grey cavity stays see-through: it hides none of the painted shells behind it.
    for (const QString& cavity : scene->GetCavityNames()) {
        if (contributing.contains(cavity))
            continue;
        auto* shape = dynamic_cast<CZo3DShape*>(scene->ShapesOf(cavity).front());
        ASSERT_NE(shape, nullptr);
        EXPECT_GT(shape->GetMaterial(ZO_FRONT)->getTransparency(), 0.0f) << cavity.toStdString();
        break;
    }
    doc->ShowAllCavities(true);
    QTest::qWait(50);
    const QImage picture = window->Get3DView()->GrabImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(PicturePath("model-power-map-greys-the-rest.png")));

    // Back to the model's own colours: a cavity is not grey any more.
    doc->SetDefaultColors();
    for (const QString& cavity : scene->GetCavityNames())
        EXPECT_FALSE(IsGrey(DrawnColour(*scene, cavity))) << cavity.toStdString();
    CloseColorBarDialog();
}

// A map of a locked model's results is its data in colours: neither the 3D window's picture
// (its own Copy Image and the main frame's) nor the colour bar's leaves the program, each says
// why once and leaves the clipboard as it was. The plain model and an unlocked model's map copy.
TEST_F(ColorBarModelTest, ALockedModelsMapLeavesNoPicture)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    CloseColorBarDialog();
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr);
    C3DModelDoc2* doc = window->GetDocument();
    CDlgPcView viewer(m_result, QStringLiteral("Cabin front-"), m_frame);
    viewer.View().SetMode(CBandContView::kPercent);
    viewer.View().SetBand(viewer.View().GetFreqCount() / 2);
    const QString sentinel = QStringLiteral("what the user copied before");
    const struct {
        const char* copy;
        std::function<bool()> run;
    } copies[] = {
        {"the 3D window's picture", [&] { return window->CopyViewImage(); }},
        {"Copy Image of the 3D window", [&] {
             for (QMdiSubWindow* sub : m_frame->GetMdiArea()->subWindowList())
                 if (sub->widget() == window)
                     m_frame->GetMdiArea()->setActiveSubWindow(sub);
             m_frame->Commands().Execute(RevoCmd::CopyImage);
             return !QApplication::clipboard()->image().isNull();
         }},
        {"the colour bar's picture", [&] { return GetColorBarDialog() && GetColorBarDialog()->CopyBitmap(); }},
    };
    const auto copied = [&](const auto& c) {
        QApplication::clipboard()->setText(sentinel);
        m_env.messages.clear();
        const bool answer = c.run();
        return answer || QApplication::clipboard()->text() != sentinel;
    };

    ASSERT_EQ(m_base->GetPanelProtection()->SetLock(1, QStringLiteral("pw")), 0);
    viewer.Refresh();
    ASSERT_NE(GetColorBarDialog(), nullptr);
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        EXPECT_FALSE(copied(c));
        EXPECT_TRUE(QApplication::clipboard()->image().isNull());
        ASSERT_EQ(m_env.messages.size(), 1) << "the refusal is said once";
        EXPECT_TRUE(m_env.messages[0].contains(QStringLiteral("locked"))) << m_env.messages[0].toStdString();
    }
    // The model in its own colours shows no result: its picture may go.
    doc->SetDefaultColors();
    EXPECT_TRUE(copied(copies[0]));

    m_base->GetPanelProtection()->Unlock(0);
    viewer.Refresh();
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        EXPECT_TRUE(copied(c)) << "an unlocked model's map is copied";
    }
    CloseColorBarDialog();
}

TEST_F(ColorBarModelTest, AClickInAContributionTableMarksTheModel)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(window, nullptr);
    C3DModelDoc2* doc = window->GetDocument();
    C3DModelScene* scene = doc->GetScene();
    ASSERT_NE(scene, nullptr);
    const QString cabin = QStringLiteral("Cabin front-");
    CHSEAPowerContribution* table = m_result->MakePowerContribution(cabin, 1);
    ASSERT_NE(table, nullptr);
    CHSEADataTableWnd grid(table, QStringLiteral("PCDataView"));
    const int band = 0;

    // A name cell selects its subsystem.
    QString first = table->GetTableCellData(1, 1, band, 0);
    CGfxUtil::RemoveWaveSign(first);
    ASSERT_FALSE(scene->ShapesOf(first).empty()) << first.toStdString();
    grid.SelectInModel(0, 0);
    EXPECT_EQ(doc->GetSelection(), QStringList{first});

    // A value cell paints the contributors by their share: the largest in the top colour.
    grid.SelectInModel(0, 1);
    EXPECT_TRUE(doc->GetSelection().isEmpty());
    QString top = table->GetSubsystemLabel(table->GetRankedIndex(band, 0));
    CGfxUtil::RemoveWaveSign(top);
    const std::vector<csShape*> shapes = scene->ShapesOf(top);
    ASSERT_FALSE(shapes.empty()) << top.toStdString();
    auto* shape = dynamic_cast<CZo3DShape*>(shapes.front());
    ASSERT_NE(shape, nullptr);
    const uint32_t bgr = CZoTableData::RankPaletteColor(CZoTableData::RankPaletteIndex(1.0, 1.0));
    const csVec3f drawn = shape->GetMaterial(ZO_FRONT)->getDiffuseColor();
    EXPECT_NEAR(drawn[0], (bgr & 0xFF) / 255.0, 1e-6);
    EXPECT_NEAR(drawn[1], ((bgr >> 8) & 0xFF) / 255.0, 1e-6);
    EXPECT_NEAR(drawn[2], ((bgr >> 16) & 0xFF) / 255.0, 1e-6);
    // The subsystems the table does not rank at the band are grey.
    QStringList ranked;
    table->SelectSubsystemInModel(1, 2, band, [&](const QString& name, int) { ranked << name; });
    int grey = 0;
    for (const QStringList* list : {&scene->GetShellNames(), &scene->GetCavityNames()})
        for (const QString& name : *list)
            if (!ranked.contains(name)) {
                EXPECT_TRUE(IsGrey(DrawnColour(*scene, name))) << name.toStdString();
                ++grey;
            }
    EXPECT_GT(grey, 0);
    doc->SetDefaultColors();
}
