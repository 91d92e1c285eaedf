// The trade-off curve of the trim optimisation without its window ("dSPL-dM Chart"): the
// cumulative SPL change against the cumulative mass change of both rankings of the result dialog,
// adding fibre to the left (negative mass, falling SPL), removing insulation to the right
// (positive mass, rising SPL). A click on it picks a mass budget or an SPL goal and answers how
// many shells of the ranking it takes.
#pragma once

#include "modify/CDlgTrimOptResult.h"

#include <vector>

class CDlgTrimOptChart {
public:
    static constexpr int kResource = 5122;
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    /// What a click asks of the result dialog: mark the first `count` shells of a ranking.
    struct Pick {
        CDlgTrimOptResult::ERanking ranking = CDlgTrimOptResult::ERanking::ILInf;
        int count = 0; ///< 0: nothing to mark
        bool vertical = false; ///< the marker: a vertical line at x (IL=0) or horizontal at y
        bool any = false;      ///< the click was on one of the two sides
    };

    /// Builds the curve from the result dialog's rankings.
    void Build(const CDlgTrimOptResult& result);
    /// The same from the two rankings, records in ranking order.
    void Build(const std::vector<TrimOptShell>& inf, const std::vector<TrimOptShell>& il0);
    /// Subset 0 ("IL=inf") and subset 1 ("IL=0"), the same number of points each.
    const std::vector<Point>& GetSubset(int subset) const { return subset == 0 ? m_inf : m_il0; }
    /// Points of the IL=inf part (they come first).
    int GetILInfCount() const { return m_k; }
    /// A click at (x, y) in chart units.
    Pick Click(double x, double y) const;

private:
    std::vector<Point> m_inf;
    std::vector<Point> m_il0;
    int m_k = 0;
};
