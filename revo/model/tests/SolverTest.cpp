// One-watt solutions, their cache and the superposition of a result's modal energies.
#include "SolverTestSupport.h"

#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/CSolver.h"

#include "element/CZoClfFunc.h"
#include "element/CZoFunc.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace solver_test;

namespace {

constexpr double kSolverTwoPi = 6.28318530717959;

// Modal energies of an independent dense solve of omega M E = P for one band.
Eigen::VectorXd DirectSolve(const CZoMatFunc& M, int band, const Eigen::VectorXd& p)
{
    const int n = M.GetColSubsystemCount();
    Eigen::MatrixXd a(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a(r, c) = M.DataValue(band, r, c);
    return (kSolverTwoPi * M.DataIndex(band) * a).partialPivLu().solve(p);
}

double RelativeError(double value, double expected)
{
    return std::fabs(value - expected) / std::max(std::fabs(expected), 1e-300);
}

struct SolverFixture {
    SolverContext context;
    CMElement root{QStringLiteral("Project")};
};

CHSEAResultData* MakeResult(CSEAModelData* data, CMElement* parent, const QString& name = QStringLiteral("R"))
{
    return new CHSEAResultData(data, name, parent, nullptr);
}

void SetPower(CHSEAResultData* result, const QString& subsystem, double base)
{
    CZoVecFunc* p = result->GetInputPowerData();
    const int k = p->GetIndex(subsystem);
    for (int b = 0; b < p->GetDataCount(); ++b)
        p->DataValue(b, k) = base * (1.0 + 0.25 * b);
}

} // namespace

// Two plates and a cavity with a known solution: P is formed from chosen energies, so the solve
// has to give those energies back, and the derived energies follow e x n.
TEST(SolverTest, ThreeSubsystemsGiveTheKnownSolution)
{
    SolverFixture f;
    CSEAModelData* data = MakeDataSet(&f.root, {"A-F", "B-F", "Cab-"});
    const std::vector<double> density{1.0, 2.0, 4.0};
    for (int b = 0; b < data->GetFreqCount(); ++b)
        FillMatrix(data, b, density, {0.01, 0.02, 0.005},
                   {{0, 1, 0.004}, {1, 0, 0.002}, {0, 2, 0.001}, {2, 0, 0.00025}, {1, 2, 0.003}, {2, 1, 0.0015}});
    const double e[3] = {2.0e-3, 5.0e-4, 1.0e-4};
    CHSEAResultData* result = MakeResult(data, &f.root);
    CZoVecFunc* power = result->GetInputPowerData();
    const CZoMatFunc* M = data->GetEtaMatrix();
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const double omega = kSolverTwoPi * data->GetFreq(b);
        for (int r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (int c = 0; c < 3; ++c)
                sum += M->DataValue(b, r, c) * e[c];
            power->DataValue(b, r) = omega * sum;
        }
    }
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(RelativeError(result->GetModalEnergyValue(data->GetSubsystem(k), b), e[k]), 1e-12);
            EXPECT_LT(RelativeError(result->GetEnergyValue(data->GetSubsystem(k), b, 0), e[k] * density[size_t(k)]),
                      1e-12);
        }
        const double ratio = e[2] * 4.0 / (e[0] * 1.0);
        EXPECT_LT(RelativeError(result->CalcEnergyRatioValue("A-F", "Cab-", b, 0), ratio), 1e-12);
        EXPECT_LT(std::fabs(result->CalcEnergyRatioValue("A-F", "Cab-", b, 1) - 10.0 * std::log10(ratio)), 1e-10);
    }
    // Every source of the three drives a cached one-watt solution.
    EXPECT_EQ(result->CountSources(data), 3);
    EXPECT_NE(data->FindWorkFunc("Cab-"), nullptr);
}

// Superposed one-watt solutions equal a direct solve of the combined load, whether the sources
// share one matrix (factored once) or the hybrid data gives each its own.
TEST(SolverTest, SuperpositionEqualsDirectSolveOfCombinedLoad)
{
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        SolverFixture f;
        CSEAModelData* data = MakeChainModel(&f.root, 30);
        CHSEAResultData* result = MakeResult(data, &f.root);
        SetPower(result, "P0-F", 1.0);
        SetPower(result, "P4-F", 0.3);
        SetPower(result, "C9-", 2.5);
        result->GetInputPowerData()->DataValue(2, result->GetInputPowerData()->GetIndex("P4-F")) = 0.0;
        CSolver solver;
        solver.SetModelData(data);
        solver.SetResultData(result);
        solver.SetThreadCount(threads);
        ASSERT_EQ(solver.Solve(-1), 1) << solver.GetErrorText().toStdString();

        const CZoVecFunc* p = result->GetInputPowerData();
        const CZoVecFunc* e = result->GetModalEnergyData();
        for (int b = 0; b < data->GetFreqCount(); ++b) {
            Eigen::VectorXd load(30);
            for (int k = 0; k < 30; ++k)
                load[k] = p->DataValue(b, k);
            const Eigen::VectorXd expected = DirectSolve(*data->GetEtaMatrix(), b, load);
            for (int k = 0; k < 30; ++k)
                EXPECT_LT(RelativeError(e->DataValue(b, k), expected[k]), 1e-10) << "band " << b << " subsystem " << k;
        }
    }
}

// Hybrid data with global CLFs: each source is solved on its own work matrix, whose global
// couplings (one-sided values completed by 1e-20) enter with the convention M(r, s) -= n(s) CLF.
TEST(SolverTest, HybridSourcesSolveOnTheirOwnWorkMatrix)
{
    SolverFixture f;
    CSEAModelData* base = MakeChainModel(&f.root, 12);
    auto* hybrid = new CHSEAModelData(base, &f.root);
    CGClfData* global = hybrid->FindGlobalClfData();
    ASSERT_NE(global, nullptr);
    const int bands = hybrid->GetFreqCount();
    auto* own = new CZoClfFunc("g1", "P1-F", "P7-F", bands, global->CreateGroup("P1"), ElementType::ClfFunc);
    auto* common = new CZoClfFunc("g2", "P2-F", "C9-", bands, global->GetCommonGroup(), ElementType::ClfFunc);
    for (int b = 0; b < bands; ++b) {
        own->DataValue(b, 0) = 0.004;
        common->DataValue(b, 1) = 0.0008;
    }
    CHSEAResultData* result = MakeResult(hybrid, &f.root);
    SetPower(result, "P1-F", 1.0);
    SetPower(result, "P5-F", 0.5);
    const long long before = CSolver::GetMatrixSolveCount();
    ASSERT_EQ(result->Update(hybrid, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount() - before, 2);

    const CZoMatFunc* M = hybrid->GetEtaMatrix();
    const CZoVecFunc* n = hybrid->GetModalDensity();
    for (const char* source : {"P1-F", "P5-F"}) {
        const CZoVecFunc* w = hybrid->FindWorkFunc(source);
        ASSERT_NE(w, nullptr);
        const int s = M->GetColIndex(source);
        for (int b = 0; b < bands; ++b) {
            CZoMatFunc work(QString(), M->GetRowTable(), M->GetColTable(), M->GetDataCount());
            work = *M;
            auto add = [&](const char* from, const char* to, double clf) {
                const int i = M->GetColIndex(from);
                work.DataValue(b, M->GetColIndex(to), i) -= n->DataValue(b, i) * clf;
            };
            if (QString(source) == "P1-F") {
                add("P1-F", "P7-F", 0.004);
                add("P7-F", "P1-F", 1e-20);
            }
            add("C9-", "P2-F", 0.0008);
            add("P2-F", "C9-", 1e-20);
            Eigen::VectorXd unit = Eigen::VectorXd::Zero(12);
            unit[s] = 1.0;
            const Eigen::VectorXd expected = DirectSolve(work, b, unit);
            for (int k = 0; k < 12; ++k)
                EXPECT_LT(RelativeError(w->DataValue(b, k), expected[k]), 1e-10) << source << " band " << b;
        }
    }
}

// The cache: a second result with the same sources solves nothing; the force flag solves again;
// clearing the work folder drops the cache.
TEST(SolverTest, SecondResultWithSameSourcesMakesNoMatrixSolve)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 20);
    CHSEAResultData* first = MakeResult(data, &f.root, "first");
    SetPower(first, "P0-F", 1.0);
    SetPower(first, "P3-F", 2.0);
    long long count = CSolver::GetMatrixSolveCount();
    ASSERT_EQ(first->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount() - count, 1) << "both sources share one factorisation per band";

    CHSEAResultData* second = MakeResult(data, &f.root, "second");
    SetPower(second, "P0-F", 0.1);
    SetPower(second, "P3-F", 7.0);
    count = CSolver::GetMatrixSolveCount();
    ASSERT_EQ(second->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount(), count);

    // A new source adds exactly its own solve.
    SetPower(second, "P8-F", 1.0);
    ASSERT_EQ(second->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount() - count, 1);

    second->SetUpdate1WModalEnergyFlag(1);
    count = CSolver::GetMatrixSolveCount();
    ASSERT_EQ(second->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount() - count, 1);

    data->ClearWorkFolder();
    second->SetUpdate1WModalEnergyFlag(0);
    count = CSolver::GetMatrixSolveCount();
    ASSERT_EQ(second->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(CSolver::GetMatrixSolveCount() - count, 1);
}

// Only flagged bands change; a zero power in a band adds nothing there.
TEST(SolverTest, OnlyFlaggedBandsChange)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 15);
    CHSEAResultData* result = MakeResult(data, &f.root);
    SetPower(result, "P2-F", 1.0);
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    const std::vector<double> before = result->GetModalEnergyData()->GetValues();

    SetPower(result, "P2-F", 3.0);
    result->SetBandFlag(1, 0);
    result->SetBandFlag(4, 0);
    CSolver solver;
    solver.SetModelData(data);
    solver.SetResultData(result);
    ASSERT_EQ(solver.Solve(-1), 1);
    const CZoVecFunc* e = result->GetModalEnergyData();
    const int k = e->GetIndex("P2-F");
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const double old = before[size_t(b) * 15 + size_t(k)];
        if (b == 1 || b == 4)
            EXPECT_EQ(e->DataValue(b, k), old);
        else
            EXPECT_NEAR(e->DataValue(b, k) / old, 3.0, 1e-12);
    }
}

// A result on a band subset maps its bands onto the base data set's: modal densities, one-watt
// solutions and levels are read at the base band of the same frequency.
TEST(SolverTest, BandSubsetReadsTheMappedBaseBand)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 10);
    CHSEAResultData* full = MakeResult(data, &f.root, "full");
    SetPower(full, "P1-F", 1.0);
    ASSERT_EQ(full->Update(data, 0, 0, -1), 1);

    const COctaveManagerEx subset(COctaveManager::kOctave, 500.0, 2000.0);
    auto* part = new CHSEAResultData(data, "part", &f.root, &subset);
    ASSERT_EQ(part->GetFreqCount(), 3);
    EXPECT_EQ(part->GetFreqIndexMap(), (std::vector<int32_t>{2, 3, 4}));
    CZoVecFunc* p = part->GetInputPowerData();
    for (int i = 0; i < 3; ++i)
        p->DataValue(i, p->GetIndex("P1-F")) = full->GetInputPowerData()->DataValue(i + 2, 1);
    ASSERT_EQ(part->Update(data, 0, 0, -1), 1);
    for (int i = 0; i < 3; ++i) {
        for (const char* name : {"P1-F", "C9-", "P5-F"}) {
            EXPECT_DOUBLE_EQ(part->GetModalEnergyValue(name, i), full->GetModalEnergyValue(name, i + 2));
            EXPECT_DOUBLE_EQ(part->GetEnergyValue(name, i, 0), full->GetEnergyValue(name, i + 2, 0));
        }
    }
}

// A result whose input powers are all zero has no sources: the solve succeeds with zero energies
// and an empty progress range.
TEST(SolverTest, NoSourcesGivesZeroEnergies)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 5);
    CHSEAResultData* result = MakeResult(data, &f.root);
    result->GetModalEnergyData()->SetAllValues(1.0);
    CSolver solver;
    solver.SetModelData(data);
    solver.SetResultData(result);
    ASSERT_EQ(solver.Solve(0), 1);
    for (double v : result->GetModalEnergyData()->GetValues())
        EXPECT_EQ(v, 0.0);
    ASSERT_EQ(f.context.ui.ranges.size(), 1u);
    EXPECT_EQ(f.context.ui.ranges[0], std::make_pair(0, 0));
    EXPECT_TRUE(f.context.ui.statusTexts.isEmpty());
    EXPECT_EQ(f.context.ui.begun, 1);
    EXPECT_EQ(f.context.ui.ended, 1);
}

// Progress: with the solver's own display one status text and step per source; silent mode
// shows nothing; a caller's range gets texts and steps but no range of its own.
TEST(SolverTest, ProgressModes)
{
    struct Case {
        int showProgress;
        int mode;
        size_t ranges;
        int steps;
    };
    for (const Case c : {Case{1, 0, 1, 2}, Case{1, -1, 0, 0}, Case{1, 5, 0, 2}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        SolverFixture f;
        CSEAModelData* data = MakeChainModel(&f.root, 5);
        CHSEAResultData* result = MakeResult(data, &f.root);
        SetPower(result, "P0-F", 1.0);
        SetPower(result, "P3-F", 1.0);
        ASSERT_EQ(result->SolveWith(data, c.showProgress, c.mode), 1);
        EXPECT_EQ(f.context.ui.ranges.size(), c.ranges);
        EXPECT_EQ(f.context.ui.steps, c.steps);
        if (c.steps) {
            EXPECT_EQ(f.context.ui.statusTexts, QStringList({"Calculating [P0-F]...", "Calculating [P3-F]..."}));
        }
        EXPECT_EQ(f.context.ui.begun, f.context.ui.ended);
    }
}

// A singular band or a cancel fails the solve and leaves the result's energies and net-power
// matrix exactly as they were; the progress display is ended.
TEST(SolverTest, FailedSolveLeavesThePreviousResult)
{
    enum class Failure { SingularBand, Cancel, SingularHybrid };
    for (Failure failure : {Failure::SingularBand, Failure::Cancel, Failure::SingularHybrid}) {
        SCOPED_TRACE(int(failure));
        SolverFixture f;
        CSEAModelData* base = MakeChainModel(&f.root, 12);
        CSEAModelData* data = base;
        if (failure == Failure::SingularHybrid) {
            auto* hybrid = new CHSEAModelData(base, &f.root);
            auto* g = new CZoClfFunc("g", "P1-F", "P2-F", hybrid->GetFreqCount(),
                                     hybrid->FindGlobalClfData()->GetCommonGroup(), ElementType::ClfFunc);
            g->DataValue(0, 0) = 0.001;
            data = hybrid;
        }
        CHSEAResultData* result = MakeResult(data, &f.root);
        SetPower(result, "P1-F", 1.0);
        ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
        const std::vector<double> energies = result->GetModalEnergyData()->GetValues();
        ASSERT_NE(result->FindNetPowerData(), nullptr);
        const std::vector<double> flows = result->FindNetPowerData()->GetValues();

        SetPower(result, "P1-F", 4.0);
        SetPower(result, "P6-F", 1.0);
        data->ClearWorkFolder();
        CSolver solver;
        solver.SetModelData(data);
        solver.SetResultData(result);
        solver.SetCancelFlag(&f.context.ui.cancel);
        if (failure == Failure::Cancel) {
            f.context.ui.cancelAtStep = 1;
        } else {
            CZoMatFunc* M = data->GetEtaMatrix();
            for (int r = 0; r < M->GetRowSubsystemCount(); ++r)
                M->DataValue(3, r, M->GetColIndex("P6-F")) = 0.0;
        }
        EXPECT_EQ(solver.Solve(0), 0);
        EXPECT_FALSE(solver.GetErrorText().isEmpty());
        EXPECT_EQ(result->GetModalEnergyData()->GetValues(), energies);
        EXPECT_EQ(result->FindNetPowerData()->GetValues(), flows);
        EXPECT_EQ(f.context.ui.begun, f.context.ui.ended);
        // No half-solved source is left for a later solve to take as cached.
        EXPECT_EQ(data->FindWorkFunc("P6-F"), nullptr);
    }
}

// A forced recomputation that fails (cancelled after its first band) keeps the cached solutions
// it set out to replace.
TEST(SolverTest, FailedForcedSolveKeepsTheCachedSolutions)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 12);
    CHSEAResultData* result = MakeResult(data, &f.root);
    SetPower(result, "P1-F", 1.0);
    SetPower(result, "P6-F", 2.0);
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    const std::vector<double> cachedP1 = data->FindWorkFunc("P1-F")->GetValues();
    const std::vector<double> cachedP6 = data->FindWorkFunc("P6-F")->GetValues();

    result->SetUpdate1WModalEnergyFlag(1);
    f.context.ui.cancelAtPump = 1;
    CSolver solver;
    solver.SetModelData(data);
    solver.SetResultData(result);
    solver.SetThreadCount(1);
    solver.SetCancelFlag(&f.context.ui.cancel);
    EXPECT_EQ(solver.Solve(-1), 0);
    ASSERT_NE(data->FindWorkFunc("P1-F"), nullptr);
    ASSERT_NE(data->FindWorkFunc("P6-F"), nullptr);
    EXPECT_EQ(data->FindWorkFunc("P1-F")->GetValues(), cachedP1);
    EXPECT_EQ(data->FindWorkFunc("P6-F")->GetValues(), cachedP6);
}

namespace {

// One watt into `source` as the model program's SolveBy1W gives it: a result of its own.
std::vector<double> OneWattEnergies(CSEAModelData* data, CMElement* parent, const char* source)
{
    CHSEAResultData result(data, QString::fromLatin1(source), nullptr, nullptr);
    EXPECT_TRUE(result.SetUnitInputPower(QString::fromLatin1(source)));
    parent->AddChild(&result);
    EXPECT_EQ(result.Update(data, 0, 0, -1), 1);
    parent->DeleteChild(&result, false);
    return result.GetModalEnergyData()->GetValues();
}

} // namespace

// Whatever changes the loss factors a one-watt solve reads, in whichever band, the next solve
// answers for the new ones: no cached solution of the former factors is left to answer.
TEST(SolverTest, EveryLossFactorChangeDropsTheCachedSolutionsInEveryBand)
{
    using Change = std::function<void(CHSEAModelData&, int band)>;
    const auto index = [](const CHSEAModelData& d, const char* name) { return d.GetSubsystemTable().GetIndex(name); };
    const std::pair<const char*, Change> changes[] = {
        {"a CLF",
         [&](CHSEAModelData& d, int b) {
             CZoData::StoreClfValue(d.GetEtaMatrix(), d.GetModalDensity(), index(d, "P2-F"), index(d, "P3-F"), b,
                                    0.009, true);
         }},
        {"a CLF cut with the total DLF kept",
         [&](CHSEAModelData& d, int b) {
             const int s = index(d, "P2-F");
             const double total = CZoData::GetTDlfValue(d.GetEtaMatrix(), d.GetModalDensity(), s, b);
             CZoData::StoreClfValue(d.GetEtaMatrix(), d.GetModalDensity(), s, index(d, "P3-F"), b, 1e-20, true);
             CZoData::StoreTDlfValue(d.GetEtaMatrix(), d.GetModalDensity(), s, b, total);
         }},
        {"a total DLF",
         [&](CHSEAModelData& d, int b) {
             CZoData::StoreTDlfValue(d.GetEtaMatrix(), d.GetModalDensity(), index(d, "P2-F"), b, 0.05);
         }},
        {"an intrinsic DLF",
         [&](CHSEAModelData& d, int b) {
             CZoData::StoreIDlfValue(d.GetEtaMatrix(), d.GetModalDensity(), index(d, "P1-F"), b, 0.04, true);
         }},
        {"a modal density with the loss factors kept",
         [&](CHSEAModelData& d, int b) {
             const int k = index(d, "P3-F");
             CZoData::StoreModalDensityValue(d.GetEtaMatrix(), d.GetModalDensity(), k, b,
                                             3.0 * d.GetModalDensity()->DataValue(b, k));
         }},
        {"a global CLF",
         [&](CHSEAModelData& d, int b) {
             auto* g = DynamicDowncast<CZoClfFunc>(d.FindGlobalClfData()->FindOne(QStringLiteral("g"), -1, true));
             g->DataValue(b, 0) = 0.006;
         }},
    };
    for (const auto& [what, change] : changes) {
        for (int band = 0; band < 6; ++band) {
            SCOPED_TRACE(std::string(what) + ", band " + std::to_string(band));
            SolverFixture f;
            auto* data = new CHSEAModelData(MakeChainModel(&f.root, 12), &f.root);
            ASSERT_EQ(data->GetFreqCount(), 6);
            auto* g = new CZoClfFunc("g", "P2-F", "P5-F", 6, data->FindGlobalClfData()->GetCommonGroup(),
                                     ElementType::ClfFunc);
            for (int b = 0; b < 6; ++b)
                g->DataValue(b, 0) = 0.001;
            const std::vector<double> before = OneWattEnergies(data, &f.root, "P1-F");
            change(*data, band);
            const std::vector<double> cached = OneWattEnergies(data, &f.root, "P1-F");
            data->ClearWorkFolder();
            const std::vector<double> fresh = OneWattEnergies(data, &f.root, "P1-F");
            ASSERT_EQ(cached.size(), fresh.size());
            ASSERT_NE(fresh, before) << "the change reaches the solution";
            for (size_t i = 0; i < fresh.size(); ++i)
                EXPECT_LT(RelativeError(cached[i], fresh[i]), 1e-12) << "value " << i;
        }
    }
    // Disconnect cuts a pair in every band at once.
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 12);
    const std::vector<double> before = OneWattEnergies(data, &f.root, "P1-F");
    ASSERT_TRUE(data->Disconnect("P1-F", "P2-F"));
    const std::vector<double> cached = OneWattEnergies(data, &f.root, "P1-F");
    data->ClearWorkFolder();
    const std::vector<double> fresh = OneWattEnergies(data, &f.root, "P1-F");
    ASSERT_NE(fresh, before);
    EXPECT_EQ(cached, fresh);
}

// Update keeps the two vectors and the net-power matrix and deletes (announcing) derived data.
TEST(SolverTest, UpdateDeletesDerivedChildrenOnly)
{
    SolverFixture f;
    CSEAModelData* data = MakeChainModel(&f.root, 6);
    CHSEAResultData* result = MakeResult(data, &f.root);
    SetPower(result, "P0-F", 1.0);
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    CZoFunc* energy = result->GetEnergyData("P2-F");
    CZoFunc* ratio = result->GetEnergyRatioData("P0-F", "P2-F");
    ASSERT_TRUE(energy && ratio);
    ASSERT_EQ(result->GetChildCount(), 5);
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    EXPECT_EQ(result->GetChildCount(), 3);
    EXPECT_EQ(f.context.removed, (std::vector<CMElement*>{ratio, energy}));
    EXPECT_NE(result->GetInputPowerData(), nullptr);
    EXPECT_NE(result->GetModalEnergyData(), nullptr);
    EXPECT_NE(result->FindNetPowerData(), nullptr);

    // Without a base data set of the recorded serial number nothing is solved.
    auto* orphan = new CHSEAResultData(data, "orphan", nullptr, nullptr);
    EXPECT_EQ(orphan->Update(nullptr, 0, 0, -1), 0);
    EXPECT_EQ(f.context.ui.messages.size(), 1);
    delete orphan;
}

// Global-CLF flows: none for analytical data; for hybrid data the flow from partner q into r is
// W(q) n(q) P eta(q->r) omega, the same on every solve, and flows from other driven subsystems
// through the top-level functions are not counted.
TEST(SolverTest, NetPowerMatrix)
{
    SolverFixture f;
    CSEAModelData* base = MakeChainModel(&f.root, 12);
    {
        CHSEAResultData* result = MakeResult(base, &f.root, "analytical");
        SetPower(result, "P1-F", 1.0);
        ASSERT_EQ(result->Update(base, 0, 0, -1), 1);
        const CGcNetPowerData* net = result->FindNetPowerData();
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->GetRowSubsystemCount(), 12);
        for (double v : net->GetValues())
            EXPECT_EQ(v, 0.0);
    }
    f.context.inputs = {"P1", "P5"};
    auto* hybrid = new CHSEAModelData(base, &f.root);
    CGClfData* global = hybrid->FindGlobalClfData();
    const int bands = hybrid->GetFreqCount();
    // Top level: a flow from the other driven subsystem P5 into C9 is excluded, P3 -> C9 counted.
    auto* fromInput = new CZoClfFunc("t1", "C9-", "P5-F", bands, global, ElementType::ClfFunc);
    auto* fromOther = new CZoClfFunc("t2", "P3-F", "C9-", bands, global, ElementType::ClfFunc);
    for (int b = 0; b < bands; ++b) {
        fromInput->DataValue(b, 1) = 0.002;
        fromOther->DataValue(b, 0) = 0.001;
    }
    CHSEAResultData* result = MakeResult(hybrid, &f.root, "hybrid");
    SetPower(result, "P1-F", 2.0);
    ASSERT_EQ(result->Update(hybrid, 0, 0, -1), 1);
    const CGcNetPowerData* net = result->FindNetPowerData();
    ASSERT_NE(net, nullptr);
    const std::vector<double> first = net->GetValues();
    const CZoVecFunc* w = hybrid->FindWorkFunc("P1-F");
    const CZoVecFunc* n = hybrid->GetModalDensity();
    const int c9 = net->GetRowIndex("C9-");
    const int p3 = net->GetRowIndex("P3-F");
    const int p5 = net->GetRowIndex("P5-F");
    for (int b = 0; b < bands; ++b) {
        const double p = result->GetInputPowerData()->DataValue(b, 1);
        const double expected = w->DataValue(b, 3) * n->DataValue(b, 3) * p * 0.001 * kSolverTwoPi * n->DataIndex(b);
        EXPECT_LT(RelativeError(net->DataValue(b, c9, p3), expected), 1e-12);
        EXPECT_EQ(net->DataValue(b, c9, p5), 0.0);
    }
    ASSERT_EQ(result->Update(hybrid, 0, 0, -1), 1);
    EXPECT_EQ(result->FindNetPowerData()->GetValues(), first);
}

// A source named with its wave mark: the cache bears the mark, the matrix is asked without it.
TEST(SolverTest, WaveMarkedSourceNames)
{
    SolverFixture f;
    CSEAModelData* base = MakeChainModel(&f.root, 12);
    auto* hybrid = new CHSEAModelData(base, &f.root);
    auto* g = new CZoClfFunc("g", "P1-F", "P4-F", hybrid->GetFreqCount(),
                             hybrid->FindGlobalClfData()->CreateGroup("P1-F"), ElementType::ClfFunc);
    g->DataValue(0, 0) = 0.003;
    EXPECT_EQ(g->GetParent()->GetName(), "P1");
    CHSEAResultData* result = MakeResult(hybrid, &f.root);
    SetPower(result, "P1-F", 1.0);
    ASSERT_EQ(result->Update(hybrid, 0, 0, -1), 1);
    EXPECT_NE(hybrid->FindWorkFunc("P1-F"), nullptr);
    EXPECT_EQ(hybrid->FindWorkFunc("P1"), nullptr);
    // The source's own group was applied: its work matrix carries the coupling.
    const CZoMatFunc* work = hybrid->GetWorkMatrix();
    const CZoMatFunc* M = hybrid->GetEtaMatrix();
    const int a = M->GetColIndex("P1-F");
    const int b = M->GetColIndex("P4-F");
    EXPECT_NEAR(work->DataValue(0, b, a) - M->DataValue(0, b, a), -hybrid->GetModalDensity()->DataValue(0, a) * 0.003,
                1e-15);
}
