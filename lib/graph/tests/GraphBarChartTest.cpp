// The category chart reads back what was set (clipboard headers and data tips rely on it) and
// maps the pointer to a category position and value and back.
#include "graph/CGraphBarChart.h"
#include "graph/CGraphLegend.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

TEST(GraphBarChartTest, ReadsBackAndMapsThePointer)
{
    CGraphBarChart chart;
    chart.SetCategories({"125", "250", "500"});
    chart.AddBarSeries(QStringLiteral("Roof"), {1.0, 2.0, 3.0}, Qt::red);
    chart.AddBarSeries(QStringLiteral("Dash"), {3.0, 2.0, 1.0}, Qt::blue);
    chart.AddLineSeries(QStringLiteral("SPL Diff."), {0.5, -307.0, -0.5}, Qt::darkGreen);
    chart.SetTitle(QStringLiteral("Power Contributions [Cabin-]"));
    chart.SetValueAxis(QStringLiteral("%"), std::make_pair(0.0, 10.0), 10);
    chart.SetSecondAxisTitle(QStringLiteral("SPL Diff. [dB]"));
    chart.SetHintLabels({"|", "Left click: change"});
    chart.Refresh();
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();

    EXPECT_EQ(chart.GetTitle(), QStringLiteral("Power Contributions [Cabin-]"));
    EXPECT_EQ(chart.GetValueAxisTitle(), QStringLiteral("%"));
    EXPECT_EQ(chart.GetSeriesCount(), 3);
    EXPECT_EQ(chart.GetSeriesValues(1), (QList<double>{3.0, 2.0, 1.0}));
    EXPECT_TRUE(chart.IsLineSeries(2));
    EXPECT_EQ(chart.GetSeriesValues(2)[1], -307.0); // kept as set, only not drawn
    EXPECT_EQ(chart.GetValueRange(), std::make_pair(0.0, 10.0));
    EXPECT_EQ(chart.GetHintLabels().size(), 2);

    const QPoint p = chart.MapToPosition(1.0, 4.0);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(chart.MapToValue(p, x, y));
    EXPECT_NEAR(x, 1.0, 0.05);
    EXPECT_NEAR(y, 4.0, 0.1);
    EXPECT_FALSE(chart.MapToValue(QPoint(-50, -50), x, y));
    EXPECT_FALSE(chart.Grab().isNull());
}

// A press on a bar reports where it was in the chart's own coordinates, so the bar under it can
// be found; moving over the plot reports too.
TEST(GraphBarChartTest, PressOnABarMapsToItsCategory)
{
    CGraphBarChart chart;
    chart.SetCategories({"A", "B", "C"});
    chart.AddBarSeries(QStringLiteral("Shells"), {1.0, 2.0, 3.0}, Qt::blue);
    chart.Refresh();
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();
    QSignalSpy clicked(&chart, &CGraphBarChart::Clicked);
    QSignalSpy hovered(&chart, &CGraphBarChart::Hovered);
    auto* view = chart.findChild<QAbstractScrollArea*>();
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPoint onB = viewport->mapFrom(&chart, chart.MapToPosition(1.0, 1.0));
    QTest::mouseMove(viewport, onB);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onB);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_GE(hovered.size(), 1);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(chart.MapToValue(clicked[0][1].toPoint(), x, y));
    EXPECT_EQ(std::lround(x), 1);
}

// Lines on the main axis (running sums over the stack) share the bars' fitted range; a marked
// one reads back as marked; a difference line keeps to the second axis and its own range.
TEST(GraphBarChartTest, MainAxisLinesShareTheBarsRange)
{
    CGraphBarChart chart;
    chart.SetCategories({"125", "250"});
    chart.AddBarSeries(QStringLiteral("Roof"), {1.0, 2.0}, Qt::red);
    chart.AddBarSeries(QStringLiteral("Dash"), {3.0, 2.0}, Qt::blue);
    chart.Refresh();
    const double barsOnly = chart.GetValueRange().second;
    ASSERT_LT(barsOnly, 9.0);

    const int sum = chart.AddLineSeries(QString(), {1.0, 9.0}, Qt::darkRed, CGraphBarChart::ELineAxis::Main);
    chart.SetSeriesMarked(sum, true);
    const int diff = chart.AddLineSeries(QStringLiteral("SPL Diff."), {-40.0, 40.0}, Qt::darkGreen);
    chart.Refresh();
    EXPECT_GE(chart.GetValueRange().second, 9.0);
    EXPECT_LT(chart.GetValueRange().second, 40.0) << "the difference keeps to its own axis";
    EXPECT_FALSE(chart.IsOnSecondAxis(sum));
    EXPECT_TRUE(chart.IsSeriesMarked(sum));
    EXPECT_TRUE(chart.IsOnSecondAxis(diff));
    EXPECT_FALSE(chart.IsSeriesMarked(diff));
}

// Side-by-side bars rise from their base: levels in dB below zero stand on the bottom of their
// axis rather than hang from a zero above it, and the shown axis still tells their tops (a line
// on the main axis, drawn against the shown axis, lies where the bars' scale says).
TEST(GraphBarChartTest, BarsRiseFromTheirBase)
{
    const auto isBar = [](QColor c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; };
    const auto isLine = [](QColor c) { return c.red() > 150 && c.blue() < 80 && c.green() < 80; };
    for (const double base : {0.0, -30.0}) {
        SCOPED_TRACE(base);
        CGraphBarChart chart;
        chart.SetStacked(false);
        chart.SetBarBase(base);
        chart.SetLegendVisible(false);
        chart.SetCategories({"A", "B"});
        chart.AddBarSeries(QString(), {-20.0, -20.0}, Qt::blue);
        chart.AddLineSeries(QString(), {-15.0, -15.0}, Qt::red, CGraphBarChart::ELineAxis::Main);
        chart.SetValueAxis(QStringLiteral("dB"), std::make_pair(-30.0, -10.0), 10);
        chart.Refresh();
        chart.resize(600, 400);
        chart.show();
        QApplication::processEvents();
        EXPECT_EQ(chart.GetBarBase(), base);
        EXPECT_EQ(chart.GetValueRange(), std::make_pair(-30.0, -10.0));
        EXPECT_EQ(chart.GetSeriesValues(0), (QList<double>{-20.0, -20.0}));
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(chart.MapToValue(chart.MapToPosition(0.0, -20.0), x, y));
        EXPECT_NEAR(y, -20.0, 0.2);

        // The column through the first bar, from the top down.
        const QImage image = chart.Grab();
        const int column = chart.MapToPosition(0.0, -20.0).x() + 3;
        int barTop = -1, barBottom = -1, line = -1;
        for (int row = 0; row < image.height(); ++row) {
            const QColor c = image.pixelColor(column, row);
            if (isBar(c)) {
                barTop = barTop < 0 ? row : barTop;
                barBottom = row;
            } else if (isLine(c) && line < 0) {
                line = row;
            }
        }
        ASSERT_GE(barTop, 0);
        ASSERT_GE(line, 0);
        if (base == 0.0) {
            EXPECT_LT(barTop, line) << "from zero the bar hangs from the top of the plot";
        } else {
            EXPECT_GT(barTop, line) << "the bar stands under the line at -15";
            // -30 to -20 is two thirds of -30 to -15.
            EXPECT_NEAR(double(barBottom - barTop) / double(barBottom - line), 10.0 / 15.0, 0.04);
        }
    }
}

// Category names wider than their share of the plot (a few long subsystem names, or many
// bands) stand upright and show whole; short ones that fit stay level. The legend beside the
// plot lists the named series that draw a bar, in their colours.
TEST(GraphBarChartTest, CategoryNamesShowWholeAndTheLegendNamesWhatIsDrawn)
{
    const struct {
        QStringList categories;
        int width;
    } cases[] = {
        {{"Footwell front-C-L-", "Footwell front-C-R-", "Dash upper<Steering column pass-through>", "Exterior side-L-",
          "Engine bay-", "Underbody-"},
         420},
        {{"A", "B", "C"}, 420},
        // level names that fit their share, two of them the same but for their end
        {{"Tunnel", "Floor seat-L", "Floor seat-R", "Dash upper", "Roof front"}, 680},
        {{"100", "125", "160", "200", "250", "315", "400", "500", "630", "800", "1000", "1250", "1600", "2000",
          "2500", "3150", "4000", "5000", "6300", "8000"},
         560}, // twenty upright labels: a line's height each beside the legend
        {{"100", "125", "160", "200", "250", "315", "400", "500", "630", "800", "1000", "1250", "1600", "2000",
          "2500", "3150", "4000", "5000", "6300", "8000"},
         480}, // less than a line's height each: the first and the last are drawn too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categories.join(' ').toStdString());
        CGraphBarChart chart;
        chart.SetCategories(c.categories);
        QList<double> ones(c.categories.size(), 1.0);
        chart.AddBarSeries(QStringLiteral("Roof"), ones, Qt::red);
        chart.AddBarSeries(QStringLiteral("Nothing"), QList<double>(c.categories.size(), 0.0), Qt::green);
        chart.AddBarSeries(QStringLiteral("Dash"), ones, Qt::blue);
        chart.SetTitle(QStringLiteral("Power Contributions [Cabin front-]"));
        chart.Refresh();
        chart.resize(c.width, 360);
        chart.show();
        QStringList drawn, last;
        for (int pass = 0; pass < 50 && (drawn.isEmpty() || drawn != last); ++pass) {
            last = drawn;
            QApplication::processEvents();
            drawn = chart.GetDrawnTexts();
        }
        ASSERT_EQ(drawn, last) << "the chart settles";
        for (const QString& name : c.categories)
            EXPECT_TRUE(drawn.contains(name)) << name.toStdString() << " in " << drawn.join(" | ").toStdString();
        EXPECT_TRUE(drawn.contains(chart.GetTitle()));
        const CGraphLegend* legend = chart.GetLegend();
        ASSERT_NE(legend, nullptr);
        ASSERT_EQ(legend->GetEntryCount(), 2);
        EXPECT_EQ(legend->GetEntryName(0), QStringLiteral("Roof"));
        EXPECT_EQ(legend->GetEntrySwatchColor(0), QColor(Qt::red));
        EXPECT_EQ(legend->GetEntryName(1), QStringLiteral("Dash"));
        EXPECT_EQ(legend->GetEntrySwatchColor(1), QColor(Qt::blue));
    }
}
