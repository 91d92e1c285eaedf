/*
 * Turns the two shell rankings into one row of cumulative points and translates clicks on it into
 * shell counts. The IL=inf points come first with negative masses, the IL=0 points follow with
 * positive ones, and m_k marks the border. Click relies on this order, so Build has to run first.
 */
#include "modify/CDlgTrimOptChart.h"

#include <algorithm>

void CDlgTrimOptChart::Build(const CDlgTrimOptResult& result)
{
    using ERanking = CDlgTrimOptResult::ERanking;
    Build(result.GetRecords(ERanking::ILInf), result.GetRecords(ERanking::IL0));
}

void CDlgTrimOptChart::Build(const std::vector<TrimOptShell>& infRecords, const std::vector<TrimOptShell>& il0Records)
{
    std::vector<const TrimOptShell*> inf, il0;
    for (const TrimOptShell& r : infRecords)
        if (r.shown)
            inf.push_back(&r);
    for (const TrimOptShell& r : il0Records)
        if (r.shown)
            il0.push_back(&r);
    m_k = int(inf.size());
    const size_t total = inf.size() + il0.size();
    // Both subsets get every x, with y left at 0 in the part belonging to the other ranking.
    m_inf.assign(total, Point{});
    m_il0.assign(total, Point{});
    // The best place to add fibre ends nearest the origin: the first record fills point k-1.
    double mass = 0.0, dspl = 0.0;
    for (size_t n = 0; n < inf.size(); ++n) {
        mass += inf[n]->mass;
        dspl += inf[n]->dSPL;
        // Filled backwards so that x rises along the array: masses 2 and 3 give x = -2 at point 1
        // and x = -5 at point 0.
        const size_t p = inf.size() - 1 - n;
        m_inf[p] = Point{-mass, dspl};
        m_il0[p] = Point{-mass, 0.0};
    }
    mass = 0.0;
    dspl = 0.0;
    for (size_t n = 0; n < il0.size(); ++n) {
        mass += il0[n]->mass;
        dspl += il0[n]->dSPL;
        const size_t p = inf.size() + n;
        m_il0[p] = Point{mass, dspl};
        m_inf[p] = Point{mass, 0.0};
    }
}

CDlgTrimOptChart::Pick CDlgTrimOptChart::Click(double x, double y) const
{
    Pick pick;
    const int total = int(m_inf.size());
    if (x > 0.0 && y > 0.0) {
        // A mass budget: the IL=0 shells whose cumulative mass stays within it.
        int i = 0;
        // The IL=inf points have negative x and are passed over, hence the subtraction of m_k.
        // With two of them and IL=0 points at x = 1 and 3, a click at 2.5 stops at i = 3 and gives
        // a count of 1.
        while (i < total && !(m_il0[size_t(i)].x > x))
            ++i;
        pick.ranking = CDlgTrimOptResult::ERanking::IL0;
        pick.count = std::max(0, i - m_k);
        pick.vertical = true;
        pick.any = true;
    } else if (x < 0.0 && y < 0.0) {
        // An SPL goal: the IL=inf shells it takes to reach it.
        int i = 0;
        while (i < total && !(m_inf[size_t(i)].y > y))
            ++i;
        pick.ranking = CDlgTrimOptResult::ERanking::ILInf;
        pick.count = std::max(0, m_k - i);
        pick.any = true;
    }
    return pick;
}
