// The chart layer as a result window uses it: band labels, curves without their no-data points,
// value ranges that fit the data, panes, and a point dragged with the mouse.
#include "graph/CGraphChart.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<double> Octaves() { return {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000}; }

} // namespace

TEST(GraphChartTest, BandAxisLabelsTheBandsAndCurvesSkipNoData)
{
    CGraphChart chart;
    chart.resize(600, 400);
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
    EXPECT_EQ(chart.GetBandLabels(),
              QStringList({"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k"}));
    // Third-octave bands: every third one (the octave centres) is labelled.
    QList<double> thirds;
    for (int i = 0; i < 15; ++i)
        thirds.append(100.0 * std::pow(10.0, i / 10.0));
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), thirds, 100.0, 10000.0);
    EXPECT_EQ(chart.GetBandLabels().size(), 5);

    const QList<double> values = {10, CGraphChart::kNoData, 30, 0, 55};
    const int s = chart.AddSeries(0, QStringLiteral("A"), thirds.mid(0, 5), values);
    const QList<QPointF> drawn = chart.GetSeriesPoints(s);
    ASSERT_EQ(drawn.size(), 4) << "no data is not drawn; a zero is";
    EXPECT_NEAR(drawn[1].x(), thirds[2], 1e-9);
    EXPECT_DOUBLE_EQ(drawn[2].y(), 0.0);
    // The range fits the data, rounded outwards.
    EXPECT_EQ(chart.GetValueRange(0), std::make_pair(0.0, 60.0));
    chart.SetValueAxis(0, QStringLiteral("Coherence"), std::make_pair(0.0, 1.0));
    EXPECT_EQ(chart.GetValueRange(0), std::make_pair(0.0, 1.0));
    EXPECT_EQ(chart.GetSeriesColor(s), CGraphChart::PaletteColor(0));
    EXPECT_EQ(CGraphChart::PaletteColor(2), QColor(255, 0, 0));
}

TEST(GraphChartTest, PanesKeepTheirCurvesAndADraggedPointFollowsTheMouse)
{
    CGraphChart chart;
    chart.resize(600, 500);
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
    const int a = chart.AddSeries(0, QStringLiteral("A"), Octaves(), {40, 42, 44, 46, 48, 50, 52, 54, 56});
    chart.SetPanes({4, 1});
    const int diff = chart.AddSeries(1, QStringLiteral("Diff."), Octaves(), {1, 1, 1, 1, 1, 1, 1, 1, 1}, Qt::red);
    ASSERT_EQ(chart.GetPaneCount(), 2);
    EXPECT_EQ(chart.GetSeriesPane(a), 0);
    EXPECT_EQ(chart.GetSeriesPane(diff), 1);
    EXPECT_EQ(chart.GetSeriesPoints(a).size(), 9);
    chart.SetValueAxis(0, QString(), std::make_pair(30.0, 70.0));

    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.EnableDrag(a);
    QSignalSpy dropped(&chart, &CGraphChart::PointDropped);
    const QPoint from = chart.MapToPosition(0, QPointF(500, 48));
    const QPoint to = chart.MapToPosition(0, QPointF(500, 60));
    QWidget* target = chart.childAt(from);
    ASSERT_TRUE(target);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(&chart, from));
    QTest::mouseMove(target, target->mapFrom(&chart, to));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(&chart, to));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), a);
    EXPECT_EQ(dropped[0][1].toInt(), 4);
    EXPECT_NEAR(dropped[0][2].toDouble(), 60.0, 0.5);
    EXPECT_NEAR(chart.GetSeriesPoints(a)[4].y(), 60.0, 0.5);
    EXPECT_FALSE(chart.Grab().isNull());
}
