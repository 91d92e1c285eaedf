// The series a cavity viewer's contribution chart draws from its current data: at most 100 rows
// (the largest over all bands, kept in row order), the percent normalisation of the percent
// views, the cumulative series and the hit test that finds the row under the pointer. Pure data:
// the window hands the result to the chart.
#pragma once

#include <vector>

class CZoVecFunc;

class CCavViewSeries {
public:
    static constexpr int kMaxRows = 100;

    /// The shown rows: every row when there are at most `limit`, else the `limit` rows with the
    /// largest band sums (an earlier row wins a tie), in row order.
    static std::vector<int> SelectTopRows(const CZoVecFunc& data, int limit = kMaxRows);
    /// One array of band values per shown row, in row order.
    static std::vector<std::vector<double>> BuildSeries(const CZoVecFunc& data, const std::vector<int>& rows);
    /// Per band: each value times r x 100 / (sum of the band), r = 10^((l1 - l0) / 10) when
    /// reference levels are given (both of the band's size), else 1. Bands summing to 0 stay; a
    /// band whose viewed or reference level is missing has no share: its values become no data.
    static void NormalizeToPercent(std::vector<std::vector<double>>& series, const std::vector<double>* viewed = nullptr,
                                   const std::vector<double>* reference = nullptr);
    /// Running sums of 0.99 x value over the series, one cumulative series per series; a band
    /// with a missing value has no running sum from there on.
    static std::vector<std::vector<double>> Cumulative(const std::vector<std::vector<double>>& series);
    /// The cumulative series that is marked: the first whose row is at or after `limit` (the
    /// leading structural rows); -1 when none is.
    static int MarkedCumulative(const std::vector<int>& shownRows, int limit);
    /// The series under a point of the stacked chart: x a real band position (band c at x = c),
    /// y the value (missing values stack as nothing); -1 when nothing is hit.
    static int HitTest(const std::vector<std::vector<double>>& series, double x, double y);
    /// The difference a chart draws: values of magnitude below `threshold` become 0.
    static double Thresholded(double value, double threshold);
};
