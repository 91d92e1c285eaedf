// The SEA solver over band functions: omega * M * E = P in every band, subsystems matched by
// name, and a clean refusal of matrices it cannot solve.
#include "element/CCGMSolver.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <Eigen/Dense>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A name's position in the list becomes its index, so tables of the same names in another order
// give each name another index.
CZoSubsystemTable SolverTable(std::initializer_list<const char*> names)
{
    CZoSubsystemTable t;
    for (const char* n : names)
        t.Add(n);
    return t;
}

// A plate A driving a plate B and a cavity C, loss-factor matrix by the SEA conventions.
struct ThreeSubsystems {
    CZoSubsystemTable table = SolverTable({"A", "B", "C"});
    CZoMatFunc M{"M", table, table, 2};
    CZoVecFunc P{"P", SolverTable({"C", "A", "B"}), 2}; // another order than M's
    CZoVecFunc E{"E", SolverTable({"B", "C", "A"}), 2};

    ThreeSubsystems()
    {
        // Column s holds what subsystem s loses. Band 0, column A: the diagonal is 0.5 * (0.01 +
        // 0.004 + 0.001) = 0.0075, and the entries for B and C are -0.002 and -0.0005. The column
        // sums to 0.005 = n * idlf, so the diagonal outweighs the rest and the matrix can be
        // solved. Only the coupling grows with the band, doubling in band 1, so the two bands are
        // not multiples of each other.
        const double n[3] = {0.5, 0.2, 3.0};
        const double clf[3][3] = {{0, 4e-3, 1e-3}, {8e-3, 0, 2e-3}, {1e-4, 5e-5, 0}};
        const double idlf[3] = {0.01, 0.02, 0.004};
        for (int b = 0; b < 2; ++b) {
            M.DataIndex(b) = b == 0 ? 100.0 : 125.0;
            for (int s = 0; s < 3; ++s) {
                double total = idlf[s];
                for (int r = 0; r < 3; ++r)
                    if (r != s) {
                        M.DataValue(b, r, s) = -n[s] * clf[s][r] * (b + 1);
                        total += clf[s][r] * (b + 1);
                    }
                M.DataValue(b, s, s) = n[s] * total;
            }
        }
        P.DataValue(0, P.GetIndex("A")) = 1.0;
        P.DataValue(1, P.GetIndex("A")) = 1.0;
        P.DataValue(1, P.GetIndex("B")) = 0.5;
        // No valid energy is negative, so a value still at -9 was not written by the solver.
        E.SetAllValues(-9.0);
    }

    // The reference solution in the order of M's table. P is stored in another order, so its rows
    // are fetched by name; taking them by position would put A's input on the wrong row.
    Eigen::Vector3d Dense(int b) const
    {
        Eigen::Matrix3d m;
        Eigen::Vector3d p;
        const double omega = 6.28318530717959 * M.DataIndex(b);
        for (int r = 0; r < 3; ++r) {
            p(r) = P.DataValue(b, P.GetIndex(table.GetAt(r)));
            for (int c = 0; c < 3; ++c)
                m(r, c) = omega * M.DataValue(b, r, c);
        }
        return m.partialPivLu().solve(p);
    }
};

TEST(CCGMSolverTest, EnergiesSatisfyTheBandEquationsAndMatchADenseSolve)
{
    ThreeSubsystems sys;
    CCGMSolver solver(&sys.M, &sys.P, &sys.E);
    ASSERT_NE(solver.Solve(), 0) << solver.GetMessage().toStdString();
    for (int b = 0; b < 2; ++b) {
        const Eigen::Vector3d dense = sys.Dense(b);
        EXPECT_EQ(sys.E.DataIndex(b), sys.M.DataIndex(b));
        // i counts in M's order while E has its own, hence the way through the name. The tolerance
        // is relative to the energy expected.
        for (int i = 0; i < 3; ++i) {
            const double e = sys.E.DataValue(b, sys.E.GetIndex(sys.table.GetAt(i)));
            EXPECT_NEAR(e, dense(i), 1e-10 * std::abs(dense(i))) << "band " << b << " subsystem " << i;
            EXPECT_GT(e, 0.0);
        }
    }
    // Power balance of the source in band 0: input = own loss + net flow out, by hand.
    const double omega = 6.28318530717959 * 100.0;
    const double eA = sys.E.DataValue(0, sys.E.GetIndex("A"));
    const double eB = sys.E.DataValue(0, sys.E.GetIndex("B"));
    const double eC = sys.E.DataValue(0, sys.E.GetIndex("C"));
    // Row A of the equations: the off-diagonal entries are negative, so the energy flowing back
    // from B and C is subtracted from what A loses. The result must be the input of 1.0.
    const double balance = omega * (sys.M.DataValue(0, 0, 0) * eA + sys.M.DataValue(0, 0, 1) * eB + sys.M.DataValue(0, 0, 2) * eC);
    EXPECT_NEAR(balance, 1.0, 1e-12);
}

TEST(CCGMSolverTest, ProgressRunsOverTheGivenRange)
{
    ThreeSubsystems sys;
    std::vector<int> positions;
    // The handler belongs to the class, not to one solver, and refers to locals of this test. It
    // has to be cleared before they go out of scope, or a later solve would call into dead
    // variables.
    CCGMSolver::SetProgressHandler([&](int position, const QString& text) {
        positions.push_back(position);
        EXPECT_EQ(text, "Solving");
        return true;
    });
    CCGMSolver solver(&sys.M, &sys.P, &sys.E);
    // The handler appends to positions without a lock, which calls from several threads would
    // break.
    solver.SetThreadCount(1);
    solver.ShowProgress(10, 20, "Solving");
    EXPECT_NE(solver.Solve(), 0);
    CCGMSolver::SetProgressHandler(nullptr);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 20);
    for (int p : positions)
        EXPECT_TRUE(p >= 10 && p <= 20);
}

TEST(CCGMSolverTest, RefusesWhatItCannotSolveAndLeavesTheResult)
{
    struct Case {
        const char* label;
        std::function<void(ThreeSubsystems&)> damage;
    };
    // A zero column makes the matrix singular in both bands. A frequency of 0 makes omega 0 and so
    // wipes out the equations of band 1 only. The last two cases break the shapes: three rows by
    // two columns, and one band of input against two of M.
    const Case cases[] = {
        {"singular: cavity without modal density",
         [](ThreeSubsystems& s) {
             for (int b = 0; b < 2; ++b)
                 for (int r = 0; r < 3; ++r)
                     s.M.DataValue(b, r, 2) = 0.0;
         }},
        {"band frequency 0", [](ThreeSubsystems& s) { s.M.DataIndex(1) = 0.0; }},
        {"not square", [](ThreeSubsystems& s) { s.M.SetTables(s.table, SolverTable({"A", "B"})); }},
        {"input with fewer bands", [](ThreeSubsystems& s) { s.P.SetDataCount(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ThreeSubsystems sys;
        c.damage(sys);
        CCGMSolver solver(&sys.M, &sys.P, &sys.E);
        EXPECT_EQ(solver.Solve(), 0);
        EXPECT_FALSE(solver.GetMessage().isEmpty());
        // With the frequency case band 0 could be solved, yet it too must keep -9: a refusal
        // leaves no partial result.
        for (double v : sys.E.GetValues())
            EXPECT_EQ(v, -9.0);
    }
    CCGMSolver none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.Solve(), 0);
}

} // namespace
