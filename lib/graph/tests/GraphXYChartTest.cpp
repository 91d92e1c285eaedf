// The curve chart reads back what was set, fits its axes to the points and the origin, and turns
// a left press on the plot into chart values.
#include "graph/CGraphXYChart.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(GraphXYChartTest, ReadsBackMapsAndReportsClicks)
{
    CGraphXYChart chart;
    chart.SetTitles(QStringLiteral("dSPL-dM Chart"), QString());
    chart.SetAxisTitles(QStringLiteral("dM [Kg]"), QStringLiteral("dSPL [dB]"));
    chart.AddSeries(QStringLiteral("IL=inf"), {{-3.0, -4.0}, {-1.0, -3.0}, {4.0, 0.0}}, Qt::blue);
    chart.AddSeries(QStringLiteral("IL=0"), {{-3.0, 0.0}, {-1.0, 0.0}, {4.0, 2.0}}, Qt::magenta);
    chart.SetMarker(true, 2.0, Qt::darkGreen);
    chart.Refresh();
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();

    EXPECT_EQ(chart.GetTitle(), QStringLiteral("dSPL-dM Chart"));
    EXPECT_EQ(chart.GetXAxisTitle(), QStringLiteral("dM [Kg]"));
    ASSERT_EQ(chart.GetSeriesCount(), 2);
    EXPECT_EQ(chart.GetSeriesName(1), QStringLiteral("IL=0"));
    EXPECT_EQ(chart.GetSeriesPoints(0)[1], QPointF(-1.0, -3.0));
    EXPECT_TRUE(chart.HasMarker());

    // Every point lies inside the plot and maps back to itself.
    for (const QPointF& v : chart.GetSeriesPoints(0) + chart.GetSeriesPoints(1)) {
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(chart.MapToValue(chart.MapToPosition(v.x(), v.y()), x, y)) << v.x() << ", " << v.y();
        EXPECT_NEAR(x, v.x(), 0.05);
        EXPECT_NEAR(y, v.y(), 0.05);
    }
    double x = 0.0, y = 0.0;
    EXPECT_FALSE(chart.MapToValue(QPoint(-50, -50), x, y));

    QSignalSpy clicked(&chart, &CGraphXYChart::Clicked);
    auto* view = chart.findChild<QAbstractScrollArea*>();
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPoint at = viewport->mapFrom(&chart, chart.MapToPosition(1.0, 1.0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseClick(viewport, Qt::RightButton, {}, at); // only the left button picks
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_NEAR(clicked[0][0].toDouble(), 1.0, 0.05);
    EXPECT_NEAR(clicked[0][1].toDouble(), 1.0, 0.05);

    chart.ClearSeries();
    chart.Refresh();
    EXPECT_EQ(chart.GetSeriesCount(), 0);
    EXPECT_FALSE(chart.HasMarker());
}

// The zoom mode: a left drag shows what lies inside its rectangle and reports no click, a bare
// click zooms nowhere, a refresh keeps the zoom and restoring the view fits the points again.
TEST(GraphXYChartTest, ZoomModeZoomsIntoADraggedRectangleUntilTheViewIsRestored)
{
    CGraphXYChart chart;
    chart.AddSeries(QStringLiteral("IL=inf"), {{-3.0, -4.0}, {-1.0, -3.0}, {4.0, 0.0}}, Qt::blue);
    chart.Refresh();
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();
    // Fitted: the points and the origin with 5 % of room on each side.
    const QRectF fitted = chart.GetViewRange();
    EXPECT_NEAR(fitted.left(), -3.35, 1e-9);
    EXPECT_NEAR(fitted.right(), 4.35, 1e-9);
    EXPECT_NEAR(fitted.top(), -4.2, 1e-9);
    EXPECT_NEAR(fitted.bottom(), 0.2, 1e-9);
    EXPECT_FALSE(chart.IsZoomed());

    QSignalSpy clicked(&chart, &CGraphXYChart::Clicked);
    QWidget* viewport = chart.findChild<QAbstractScrollArea*>()->viewport();
    const auto drag = [&](QPointF from, QPointF to) {
        const QPoint a = viewport->mapFrom(&chart, chart.MapToPosition(from.x(), from.y()));
        const QPoint b = viewport->mapFrom(&chart, chart.MapToPosition(to.x(), to.y()));
        QTest::mousePress(viewport, Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), viewport->mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, b);
    };

    chart.SetZoomMode(true);
    ASSERT_TRUE(chart.IsZoomMode());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&chart, chart.MapToPosition(1.0, -1.0)));
    EXPECT_FALSE(chart.IsZoomed()) << "a click is no rectangle";
    drag({-2.0, -1.0}, {1.0, -3.5});
    EXPECT_TRUE(clicked.isEmpty()) << "a drag in the zoom mode is no click";
    ASSERT_TRUE(chart.IsZoomed());
    const QRectF zoomed = chart.GetViewRange();
    // Within a pixel of the dragged values.
    const double px = 7.7 / 600, py = 4.4 / 400;
    EXPECT_NEAR(zoomed.left(), -2.0, 2 * px);
    EXPECT_NEAR(zoomed.right(), 1.0, 2 * px);
    EXPECT_NEAR(zoomed.top(), -3.5, 2 * py);
    EXPECT_NEAR(zoomed.bottom(), -1.0, 2 * py);
    chart.Refresh();
    EXPECT_EQ(chart.GetViewRange(), zoomed);

    // Back in the pick mode a press is a click again, and the zoom stays until restored.
    chart.SetZoomMode(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&chart, chart.MapToPosition(0.0, -2.0)));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(chart.GetViewRange(), zoomed);
    chart.RestoreView();
    EXPECT_FALSE(chart.IsZoomed());
    EXPECT_EQ(chart.GetViewRange(), fitted);
}
