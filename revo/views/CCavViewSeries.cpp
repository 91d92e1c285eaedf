/*
 * Turns band data into the arrays of a stacked chart. SelectTopRows picks row numbers, BuildSeries
 * reads those rows into one array each, and NormalizeToPercent may then rescale the arrays in
 * place before Cumulative or HitTest uses them. After BuildSeries a series is known by its
 * position in the shown rows, not by its row number, so the indices from MarkedCumulative and
 * HitTest must be looked up in that list. The functions keep no state between calls.
 */
#include "views/CCavViewSeries.h"

#include "views/CResultDisplayRule.h"

#include "element/CZoVecFunc.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<int> CCavViewSeries::SelectTopRows(const CZoVecFunc& data, int limit)
{
    const int rows = data.GetSubsystemCount();
    std::vector<int> shown(static_cast<size_t>(rows));
    std::iota(shown.begin(), shown.end(), 0);
    if (rows <= limit)
        return shown;
    std::vector<double> sums(size_t(rows), 0.0);
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < data.GetDataCount(); ++b)
            sums[size_t(r)] += data.DataValue(b, r);
    // An exchange sort, largest first: a later row passes an earlier one only when greater.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (sums[size_t(shown[j])] > sums[size_t(shown[i])])
                std::swap(shown[i], shown[j]);
    shown.resize(size_t(limit));
    // The cut needs the order by sum, the chart the order by row, hence a second sort. Sums 3, 9,
    // 1, 7 with limit 2 leave rows 1 and 3.
    std::sort(shown.begin(), shown.end());
    return shown;
}

std::vector<std::vector<double>> CCavViewSeries::BuildSeries(const CZoVecFunc& data, const std::vector<int>& rows)
{
    std::vector<std::vector<double>> series;
    series.reserve(rows.size());
    for (int r : rows) {
        std::vector<double> values(size_t(data.GetDataCount()));
        for (int b = 0; b < data.GetDataCount(); ++b)
            values[size_t(b)] = data.DataValue(b, r);
        series.push_back(std::move(values));
    }
    return series;
}

void CCavViewSeries::NormalizeToPercent(std::vector<std::vector<double>>& series, const std::vector<double>* viewed,
                                        const std::vector<double>* reference)
{
    if (series.empty())
        return;
    // The first series sets the band count, so the others must be at least as long.
    const size_t bands = series.front().size();
    for (size_t b = 0; b < bands; ++b) {
        double r = 1.0;
        if (viewed && reference && b < viewed->size() && b < reference->size()) {
            // A level that is not there gives no ratio: no share can be drawn for the band.
            if (CResultDisplayRule::IsNoData((*viewed)[b]) || CResultDisplayRule::IsNoData((*reference)[b])) {
                for (auto& values : series)
                    values[b] = CResultDisplayRule::kNoData;
                continue;
            }
            // The level difference scales the whole band: 10 dB below the reference gives r = 0.1,
            // so values 1 and 3 become 2.5 and 7.5 instead of 25 and 75.
            r = std::pow(10.0, ((*viewed)[b] - (*reference)[b]) / 10.0);
        }
        double s = 0.0;
        for (const auto& values : series)
            s += values[b];
        if (s > 0.0)
            for (auto& values : series)
                values[b] = r * 100.0 / s * values[b];
    }
}

std::vector<std::vector<double>> CCavViewSeries::Cumulative(const std::vector<std::vector<double>>& series)
{
    std::vector<std::vector<double>> out;
    if (series.empty())
        return out;
    std::vector<double> running(series.front().size(), 0.0);
    for (const auto& values : series) {
        // Testing the running sum as well as the value makes a gap persist through all later
        // series. Shares of 25 and 75 accumulate to 24.75 and 99.
        for (size_t b = 0; b < values.size(); ++b)
            running[b] = CResultDisplayRule::IsNoData(running[b]) || CResultDisplayRule::IsNoData(values[b])
                ? CResultDisplayRule::kNoData
                : running[b] + 0.99 * values[b];
        out.push_back(running);
    }
    return out;
}

int CCavViewSeries::MarkedCumulative(const std::vector<int>& shownRows, int limit)
{
    // Rows come in ascending order, so the first match is the lowest. Rows 0, 2, 5, 7 with limit 4
    // give position 2.
    for (size_t i = 0; i < shownRows.size(); ++i)
        if (shownRows[i] >= limit)
            return int(i);
    return -1;
}

int CCavViewSeries::HitTest(const std::vector<std::vector<double>>& series, double x, double y)
{
    if (series.empty())
        return -1;
    const int bands = int(series.front().size());
    const int c = int(std::floor(x));
    // Edges are interpolated between bands c and c + 1, so a point at or beyond the last band has
    // no right neighbour and hits nothing.
    if (c < 0 || c + 1 >= bands)
        return -1;
    double f = 0.0, g = 0.0;
    for (size_t i = 0; i < series.size(); ++i) {
        const auto height = [](double v) { return CResultDisplayRule::IsNoData(v) ? 0.0 : v; };
        f += height(series[i][size_t(c)]);
        g += height(series[i][size_t(c + 1)]);
        // f and g are the stack heights at the two bands. With 10 and 20 at x = c + 0.5 the edge
        // lies at 15, so y = 12 hits this series, while y = 15 goes on to the next.
        if (y < f + (g - f) * (x - c))
            return int(i);
    }
    return -1;
}

double CCavViewSeries::Thresholded(double value, double threshold)
{
    // The comparison is strict: a value of exactly the threshold's magnitude is kept, with its
    // sign.
    return std::fabs(value) < threshold ? 0.0 : value;
}
