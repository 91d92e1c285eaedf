// The contribution bars as a reader meets them: the logarithmic value axis carries a number at
// every decade of its range, the lowest too, and the steps 2 and 5 over a narrow range.
#include "graph/CBarChart.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(BarChartTest, LogarithmicAxisLabelsEveryDecadeAndTheStepsOfANarrowRange)
{
    const struct {
        const char* name;
        double min, max;
        QStringList labels;
    } cases[] = {
        {"one decade", 0.1, 1.0, {"0.1", "0.2", "0.5", "1"}},
        {"two decades", 1e-3, 0.1, {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1"}},
        {"six decades", 1e-6, 1.0, {"1e-06", "1e-05", "1e-04", "1e-03", "1e-02", "1e-01", "1e+00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBarChart chart;
        chart.resize(600, 500);
        chart.SetTitle(QStringLiteral("Power contribution"));
        chart.SetValueAxis(QStringLiteral("Power [W]"), c.min, c.max);
        chart.SetBars({QStringLiteral("Roof"), QStringLiteral("Dash")}, {0.37 * c.max, 3.3 * c.min});
        chart.show();
        QStringList drawn, last;
        for (int pass = 0; pass < 50 && (drawn.isEmpty() || drawn != last); ++pass) {
            last = drawn;
            QApplication::processEvents();
            drawn = chart.GetDrawnTexts();
        }
        for (const QString& label : c.labels)
            EXPECT_TRUE(drawn.contains(label)) << label.toStdString() << " in " << drawn.join(" | ").toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("Power [W]")));
    }
}
