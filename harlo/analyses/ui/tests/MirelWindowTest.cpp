// The TL/IL/absorption results window offscreen: the tree rebuilt from a result root, the curve
// of the selected element with its titles and axes (absorption 0 to 1, a flat TL widened to two
// decibels, no data drawn at 0), the rebuild on the program-wide refresh after the tree was
// replaced, and an image of the window in the build folder.
#include "analyses/ui/CMirelWindow.h"

#include "analyses/CMirelSystemValues.h"

#include "core/CMirelData.h"
#include "element/CZoFunc.h"
#include "graph/CGraphChart.h"
#include "shell/CHarloResultDoc.h"

#include <QCoreApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

CMirelData* Add(CMElement* parent, const QString& name, int type, const QList<double>& values, double mass = 0.0,
                double area = 0.0)
{
    auto* e = new CMirelData(name, type, parent);
    e->Init(int(values.size()), 0.0);
    static const double kCentres[] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000};
    for (int i = 0; i < values.size(); ++i) {
        e->GetFunc()->DataIndex(i) = kCentres[i];
        e->SetValue(i, values[i]);
    }
    e->m_mass = mass;
    e->m_area = area;
    return e;
}

std::unique_ptr<CMirelData> SampleTree()
{
    auto root = std::make_unique<CMirelData>(QStringLiteral("Mirel Data - Cabin"), 1, nullptr);
    QList<double> tl, flat, alpha;
    for (int i = 0; i < 17; ++i) {
        tl << 20.0 + 1.8 * i;
        flat << 12.0 + 0.02 * i;
        alpha << 0.05 + 0.05 * i;
    }
    tl[3] = -307.0;
    CMirelData* system = Add(root.get(), QStringLiteral("Floor"), 1, tl, 46.0, 5.3);
    CMirelData* except = Add(system, QStringLiteral("Except Leaks"), 3, flat, 46.0, 5.3);
    Add(except, QStringLiteral("All Trims [Target Cavity]"), 11, alpha, 5.3, 1.17);
    Add(root.get(), QStringLiteral("Floor seat-L"), 2, tl, 4.6, 0.45);
    return root;
}

TEST(MirelWindow, TreeCurveAxesAndImage)
{
    std::unique_ptr<CMirelData> root = SampleTree();
    CMirelWindow window(nullptr);
    window.resize(900, 500);
    window.SetData(root.get());
    auto* model = static_cast<QStandardItemModel*>(window.GetTree()->model());
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Floor (TL)"));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 1);

    // The first child is shown after a rebuild: its name, mass and area, dB, no data drawn at 0.
    CGraphChart* graph = window.GetGraph();
    ASSERT_EQ(window.GetCurrent(), root->GetChild(0));
    EXPECT_EQ(graph->GetTitle(), QStringLiteral("Floor (TL)"));
    EXPECT_EQ(graph->GetSubtitle(), QStringLiteral("Mass[kg]:46.00, Area[m^2]:5.30"));
    EXPECT_EQ(graph->GetValueAxisLabel(0), QStringLiteral("TL [dB]"));
    EXPECT_EQ(graph->GetBandAxisLabel(), QStringLiteral("Freq.[Hz]"));
    EXPECT_EQ(graph->GetBandRange(), std::make_pair(100.0, 10000.0));
    ASSERT_EQ(graph->GetSeriesCount(), 1);
    const QList<QPointF> points = graph->GetSeriesPoints(0);
    ASSERT_EQ(points.size(), 17);
    EXPECT_DOUBLE_EQ(points[3].y(), 0.0);

    window.show();
    const QImage image = window.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QStringLiteral(SEA_BINARY_DIR "/mirel-window.png")));

    // A TL spanning less than a decibel gets one decibel either side.
    auto* except = static_cast<CMirelData*>(root->GetChild(0)->GetChild(0));
    window.Select(except);
    ASSERT_EQ(window.GetCurrent(), except);
    const auto range = graph->GetValueRange(0);
    EXPECT_NEAR(range.first, 11.0, 1e-9);
    EXPECT_NEAR(range.second, 12.0 + 0.02 * 16 + 1.0, 1e-9);

    // An absorption curve: 0 to 1, no unit.
    auto* alpha = static_cast<CMirelData*>(except->GetChild(0));
    window.Select(alpha);
    EXPECT_EQ(graph->GetValueAxisLabel(0), QStringLiteral("Alpha"));
    EXPECT_EQ(graph->GetValueRange(0), std::make_pair(0.0, 1.0));
}

TEST(MirelWindow, InsertionLossAndAbsorptionOfTheSameTrimsAreToldApart)
{
    // A panel as its calculation leaves it; the analysis combines it into the SYSTEM element,
    // naming the IL and the absorption of all trims (and of each part) alike.
    auto root = std::make_unique<CMirelData>(QStringLiteral("Mirel Data - Dash"), 1, nullptr);
    const QList<double> freqs = {100, 125, 160};
    new CMirelData(QStringLiteral("Dash"), 1, root.get());
    CMirelData* panel = Add(root.get(), QStringLiteral("Dash upper"), 2, {30, 31, 32}, 8.0, 2.0);
    CMirelData* except = Add(panel, QStringLiteral("Except Leaks"), 3, {30, 31, 32});
    for (int type : {6, 11, 14, 15}) {
        const bool alpha = CMirelData::IsAbsorptionType(type);
        CMirelData* all = Add(except, QStringLiteral("All Trims [Cab]"), type,
                              alpha ? QList<double>{0.2, 0.3, 0.4} : QList<double>{8, 9, 10});
        all->m_ratio = 0.5;
        Add(all, QStringLiteral("[T1]Felt"), alpha ? 12 : 10, alpha ? QList<double>{0.2, 0.3, 0.4} : QList<double>{8, 9, 10})
            ->m_ratio = 0.5;
    }
    MirelSystemInput in;
    in.bandCount = 3;
    in.freqs = freqs;
    in.panelNames = {QStringLiteral("Dash upper")};
    in.partNumbers = {QStringLiteral("T1")};
    in.partNames = {QStringLiteral("Felt")};
    in.totalArea = 2.0;
    ASSERT_TRUE(CMirelSystemValues::Build(root.get(), in));

    CMirelWindow window(nullptr);
    window.SetData(root.get());
    auto* model = static_cast<QStandardItemModel*>(window.GetTree()->model());
    // The entries under the SYSTEM's "Except Leaks": no two siblings alike.
    const QModelIndex system = model->index(0, 0);
    QModelIndex exceptIndex;
    for (int r = 0; r < model->rowCount(system); ++r)
        if (model->index(r, 0, system).data().toString().startsWith(QLatin1String("Except Leaks")))
            exceptIndex = model->index(r, 0, system);
    ASSERT_TRUE(exceptIndex.isValid());
    int entries = 0;
    std::function<void(const QModelIndex&)> check = [&](const QModelIndex& parent) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            texts << model->index(r, 0, parent).data().toString();
            check(model->index(r, 0, parent));
        }
        entries += int(texts.size());
        QStringList unique = texts;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), texts.size()) << texts.join(QLatin1String(" | ")).toStdString();
    };
    check(exceptIndex);
    EXPECT_GE(entries, 12); // the eight "All Trims" entries, the target parts, the plate

    // The title and the axis of each "All Trims [Target Cavity]" say what it holds.
    const auto* systemElement = static_cast<CMirelData*>(root->FindOneChild(1));
    const auto* exceptElement = systemElement->FindOneChild(3);
    ASSERT_NE(exceptElement, nullptr);
    const struct {
        int type;
        const char* axis;
        const char* title;
    } cases[] = {{6, "IL [dB]", "All Trims [Target Cavity] (IL)"},
                 {11, "Alpha", "All Trims [Target Cavity] (Alpha)"},
                 {14, "IL [dB]", "All Trims [Target Cavity] (w/o coverage effect) (IL)"},
                 {15, "Alpha", "All Trims [Target Cavity] (w/o coverage effect) (Alpha)"}};
    for (const auto& c : cases) {
        auto* e = dynamic_cast<CMirelData*>(exceptElement->FindOneChild(c.type));
        ASSERT_NE(e, nullptr) << c.type;
        window.Select(e);
        ASSERT_EQ(window.GetCurrent(), e);
        EXPECT_EQ(window.GetGraph()->GetTitle(), QLatin1String(c.title));
        EXPECT_EQ(window.GetGraph()->GetValueAxisLabel(0), QLatin1String(c.axis)) << c.type;
    }
}

TEST(MirelWindow, RefreshRebindsToTheDocumentsTree)
{
    std::unique_ptr<CMirelData> first = SampleTree();
    CHarloResultDoc doc;
    doc.RouteData().elements = {first.get()};
    CMirelWindow window(&doc);
    EXPECT_EQ(window.GetData(), first.get());

    // The analysis replaced the tree: the refresh drops every former item before it rebuilds.
    std::unique_ptr<CMirelData> second = SampleTree();
    doc.RouteData().elements = {second.get()};
    first.reset();
    doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(window.GetData(), second.get());
    EXPECT_EQ(window.GetCurrent(), second->GetChild(0));

    // An empty root shows an empty tree and no curve.
    CMirelData empty(QStringLiteral("Mirel Data - Cabin"), 0, nullptr);
    doc.RouteData().elements = {&empty};
    doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(window.GetTree()->model()->rowCount(), 0);
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 0);
    EXPECT_EQ(window.GetCurrent(), nullptr);
}

TEST(MirelWindow, ElementsDestroyedByAnyPathLeaveTheTreeAndTheCurve)
{
    std::unique_ptr<CMirelData> root = SampleTree();
    CMirelWindow window(nullptr);
    window.SetData(root.get());
    auto* model = static_cast<QStandardItemModel*>(window.GetTree()->model());
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(window.GetCurrent(), root->GetChild(0));

    // The element shown goes (a calculation run again): the curve goes at once, the tree is
    // built again from what is left.
    root->DeleteChild(root->GetChild(0), true);
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Floor seat-L (TL)"));
    EXPECT_EQ(window.GetCurrent(), root->GetChild(0));

    // The root goes (the document reopened): an empty window.
    root.reset();
    EXPECT_EQ(window.GetData(), nullptr);
    EXPECT_EQ(window.GetCurrent(), nullptr);
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 0);
}

} // namespace
