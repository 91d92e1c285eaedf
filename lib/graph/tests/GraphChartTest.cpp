// The chart layer as a result window uses it: band labels, curves without their no-data points,
// value ranges that fit the data, panes, and a point dragged with the mouse.
#include "graph/CGraphChart.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

QList<double> Octaves() { return {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000}; }

/// The texts a shown chart draws once its layout has settled.
QStringList SettledTexts(QWidget& chart, const std::function<QStringList()>& texts)
{
    chart.show();
    QStringList drawn, last;
    for (int pass = 0; pass < 50 && (drawn.isEmpty() || drawn != last); ++pass) {
        last = drawn;
        QApplication::processEvents();
        drawn = texts();
    }
    return drawn;
}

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

TEST(GraphChartTest, PointAxisLinesAndSegmentsAndWhatAPressHits)
{
    CGraphChart chart;
    chart.resize(700, 420);
    chart.SetPointAxis(QStringLiteral("SYSTEM ID#"), {QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9")});
    ASSERT_TRUE(chart.IsPointAxis());
    const int a = chart.AddSeries(0, QStringLiteral("A"), {1, 2, 3}, {40, CGraphChart::kNoData, 50});
    const int b = chart.AddSeries(0, QStringLiteral("B"), {1, 2, 3}, {45, 47, 41});
    // Positions are the points themselves (not logarithms); no data is not drawn.
    ASSERT_EQ(chart.GetSeriesPoints(a).size(), 2);
    EXPECT_DOUBLE_EQ(chart.GetSeriesPoints(a)[1].x(), 3.0);
    // A segment widens the fitted range; a vertical line does not.
    chart.AddSegment(0, QPointF(2, 47), QPointF(2, 63), Qt::black);
    const int line = chart.AddVerticalLine(0, 2.5, Qt::blue);
    EXPECT_EQ(chart.GetSegmentCount(), 1);
    EXPECT_EQ(chart.GetVerticalLineCount(), 1);
    EXPECT_EQ(chart.GetValueRange(0), std::make_pair(40.0, 70.0));
    chart.MoveVerticalLine(line, 1.5);
    EXPECT_DOUBLE_EQ(chart.GetVerticalLineX(line), 1.5);

    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    struct Case {
        QPoint at;
        CGraphChart::Hit::Type type;
        int index1;
        int index2;
    };
    const QPoint onB = chart.MapToPosition(0, QPointF(2, 47));
    const QPoint onLine = chart.MapToPosition(0, QPointF(1.5, 44));
    const QPoint base = chart.MapToPosition(0, QPointF(3, 40));
    const QPoint empty = chart.MapToPosition(0, QPointF(2.6, 60));
    for (const Case& c : {Case{onB, CGraphChart::Hit::DataPoint, b, 1},
                          Case{onB + QPoint(3, -3), CGraphChart::Hit::DataPoint, b, 1},
                          Case{onLine, CGraphChart::Hit::VerticalLine, line, -1},
                          Case{base + QPoint(0, 12), CGraphChart::Hit::PointLabel, 2, -1},
                          Case{empty, CGraphChart::Hit::None, -1, -1}}) {
        const CGraphChart::Hit hit = chart.HitTest(c.at);
        EXPECT_EQ(hit.type, c.type) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(hit.index1, c.index1);
        EXPECT_EQ(hit.index2, c.index2);
    }
    // The legend lists the curves, not the lines: its first entry is curve A.
    QSignalSpy clicked(&chart, &CGraphChart::Clicked);
    QWidget* target = chart.childAt(onB);
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&chart, onB));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<CGraphChart::Hit>().type, CGraphChart::Hit::DataPoint);

    // Highlighting keeps the series' own colour for the palette.
    chart.SetSeriesStyle(a, Qt::red, 3);
    EXPECT_EQ(chart.GetSeriesColor(a), CGraphChart::PaletteColor(0));
    // A band axis afterwards is a frequency axis again.
    chart.ClearSeries();
    EXPECT_EQ(chart.GetSegmentCount(), 0);
    EXPECT_EQ(chart.GetVerticalLineCount(), 0);
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
    EXPECT_FALSE(chart.IsPointAxis());
    const int c = chart.AddSeries(0, QStringLiteral("C"), Octaves(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_NEAR(chart.GetSeriesPoints(c)[0].x(), 31.5, 1e-9);
}

// Loss factors and powers span decades: on a logarithmic value axis the range runs over whole
// decades round the positive values, a value of 0 or less is left out (a log axis has no zero),
// and the pane keeps its curves when it turns logarithmic or back.
TEST(GraphChartTest, LogarithmicValueAxisSpansTheDecadesOfThePositiveValues)
{
    CGraphChart chart;
    chart.resize(600, 400);
    chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
    const QList<double> values = {0.0, 3e-5, 0.02, CGraphChart::kNoData, -1e-3};
    const int s = chart.AddSeries(0, QStringLiteral("A"), Octaves().mid(0, 5), values);
    ASSERT_EQ(chart.GetSeriesPoints(s).size(), 4);

    chart.SetValueScale(0, true);
    EXPECT_TRUE(chart.IsValueScaleLog(0));
    ASSERT_EQ(chart.GetSeriesCount(), 1);
    const QList<QPointF> drawn = chart.GetSeriesPoints(0);
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_DOUBLE_EQ(drawn[0].y(), 3e-5);
    EXPECT_DOUBLE_EQ(drawn[1].y(), 0.02);
    const auto [lo, hi] = chart.GetValueRange(0);
    EXPECT_NEAR(lo, 1e-5, 1e-12);
    EXPECT_NEAR(hi, 0.1, 1e-9);
    // A fixed range that reaches zero cannot be drawn there: the range fits the data instead.
    chart.SetValueAxis(0, QStringLiteral("CLF"), std::make_pair(0.0, 0.1));
    EXPECT_NEAR(chart.GetValueRange(0).first, 1e-5, 1e-12);
    chart.SetValueAxis(0, QStringLiteral("CLF"), std::make_pair(1e-6, 1.0));
    EXPECT_EQ(chart.GetValueRange(0), std::make_pair(1e-6, 1.0));
    // The two points a decade and more apart are drawn far apart.
    chart.show();
    QTest::qWait(0);
    EXPECT_GT(chart.MapToPosition(0, drawn[0]).y() - chart.MapToPosition(0, drawn[1]).y(), 50);

    chart.SetValueScale(0, false);
    EXPECT_EQ(chart.GetSeriesPoints(0).size(), 4);
}

// A logarithmic axis is read by its numbers: every decade of the range carries one, the lowest
// too, and over one or two decades the steps 2 and 5 between them are labelled as well, plainly
// where that is short.
TEST(GraphChartTest, LogarithmicValueAxisLabelsEveryDecadeAndTheStepsOfANarrowRange)
{
    const struct {
        const char* name;
        QList<double> values;
        QStringList labels;
    } cases[] = {
        {"one decade (0.5 W in every band)", {0.5, 0.5, 0.5}, {"0.1", "0.2", "0.5", "1"}},
        {"one decade (a loss factor)", {0.170, 0.212, 0.19}, {"0.1", "0.2", "0.5", "1"}},
        {"two decades", {0.02, 0.3, 0.5}, {"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1"}},
        {"six decades", {3e-6, 0.02, 0.5}, {"1e-06", "1e-05", "1e-04", "1e-03", "1e-02", "1e-01", "1e+00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphChart chart;
        chart.resize(600, 500);
        chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
        chart.SetValueScale(0, true);
        chart.SetValueAxis(0, QStringLiteral("Power [W]"));
        chart.AddSeries(0, QStringLiteral("A"), Octaves().mid(2, 3), c.values);
        const QStringList drawn = SettledTexts(chart, [&] { return chart.GetDrawnTexts(); });
        for (const QString& label : c.labels)
            EXPECT_TRUE(drawn.contains(label)) << label.toStdString() << " in " << drawn.join(" | ").toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("Power [W]")));
    }
}

// A range set by hand is read by its numbers too: inside one step its labels are round values
// within it, each written with the digits that tell it from the next; up to the largest number
// the labels are finite numbers of the range, as far apart as the axis has room for.
TEST(GraphChartTest, AManualLogarithmicRangeIsLabelledWithinItselfByValuesThatDiffer)
{
    const double largest = std::numeric_limits<double>::max();
    const struct {
        const char* name;
        double min, max;
        QStringList labels; ///< empty: only the general rules
    } cases[] = {
        {"inside one step", 0.00012, 0.00018, {"1.2e-04", "1.4e-04", "1.6e-04", "1.8e-04"}},
        {"inside one step, short", 0.5, 0.7, {"0.5", "0.55", "0.6", "0.65", "0.7"}},
        {"a step and a half", 1.0, 1.5, {"1", "1.1", "1.2", "1.3", "1.4", "1.5"}},
        {"up to the largest number", 1e-3, largest, {}},
        {"from the smallest normal number", std::numeric_limits<double>::min(), 1.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphChart chart;
        chart.resize(600, 500);
        chart.SetBandAxis(QStringLiteral("Freq.[Hz]"), Octaves(), 10.0, 10000.0);
        chart.SetValueScale(0, true);
        chart.SetValueAxis(0, QStringLiteral("CLF"), std::make_pair(c.min, c.max));
        chart.AddSeries(0, QStringLiteral("A"), Octaves().mid(2, 3), {c.min, c.max, c.max});
        const QStringList drawn = SettledTexts(chart, [&] { return chart.GetDrawnTexts(); });
        QStringList values;
        for (const QString& text : drawn)
            if (!chart.GetBandLabels().contains(text) && text != QLatin1String("CLF") && text != QLatin1String("A") &&
                text != QLatin1String("Freq.[Hz]"))
                values << text;
        std::sort(values.begin(), values.end(),
                  [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(values, c.labels) << values.join(" | ").toStdString();
            continue;
        }
        ASSERT_GE(values.size(), 2) << values.join(" | ").toStdString();
        EXPECT_LE(values.size(), 12) << values.join(" | ").toStdString();
        EXPECT_EQ(QSet<QString>(values.begin(), values.end()).size(), values.size()) << values.join(" | ").toStdString();
        for (const QString& text : values) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(v)) << text.toStdString();
            EXPECT_GE(v, c.min * (1.0 - 1e-9)) << text.toStdString();
            EXPECT_LE(v, c.max) << text.toStdString();
        }
    }
}
