// Power rows and the dominant-path search on small crafted models whose flows are known by hand:
// the energies are chosen, the input powers formed from them, so the solve gives them back.
#include "SolverTestSupport.h"

#include "model/CHSEADominantPathData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAResultData.h"
#include "model/RevoStringIds.h"

#include "element/CZoClfFunc.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solver_test;

namespace {

constexpr double kFlowTwoPi = 6.28318530717959;

struct Band {
    std::vector<double> energy; // modal energies the solve has to give back
    std::vector<double> idlf;
    std::vector<Coupling> couplings;
};

/// Fills every band of `data` from `bands` (modal densities `density`), solves a result whose
/// input powers are omega M e, and checks the energies came back.
CHSEAResultData* SolveCrafted(CSEAModelData* data, CMElement* parent, const std::vector<double>& density,
                              const std::vector<Band>& bands)
{
    const int count = int(density.size());
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const Band& band = bands[std::min(size_t(b), bands.size() - 1)];
        FillMatrix(data, b, density, band.idlf, band.couplings);
    }
    auto* result = new CHSEAResultData(data, QStringLiteral("R"), parent, nullptr);
    CZoVecFunc* power = result->GetInputPowerData();
    const CZoMatFunc* M = data->GetEtaMatrix();
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const Band& band = bands[std::min(size_t(b), bands.size() - 1)];
        for (int r = 0; r < count; ++r) {
            double sum = 0.0;
            for (int c = 0; c < count; ++c)
                sum += M->DataValue(b, r, c) * band.energy[size_t(c)];
            power->DataValue(b, r) = kFlowTwoPi * data->GetFreq(b) * sum;
        }
    }
    if (result->Update(data, 0, 0, -1) != 1)
        return nullptr;
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const Band& band = bands[std::min(size_t(b), bands.size() - 1)];
        for (int k = 0; k < count; ++k) {
            const double e = band.energy[size_t(k)];
            EXPECT_NEAR(result->GetModalEnergyValue(data->GetSubsystem(k), b), e, 1e-9 * std::fabs(e)) << b << "," << k;
        }
    }
    return result;
}

/// Names its connection fields as a model project would: the cavity T with "-", plates with "-F".
class MarkedData : public CSEAModelData {
public:
    using CSEAModelData::CSEAModelData;
    QString ConnectionFieldName(const QString& plain) const override
    {
        return plain == QLatin1String("T") ? plain + "-" : plain + "-F";
    }
};

QString FlowText(int id)
{
    return RevoContext().LoadString(id);
}

} // namespace

// Three subsystems with unequal modal densities: the balance row holds the net power from every
// other subsystem, the input power in its last entry; leak CLF functions give their own net flows
// whichever way round they are named.
TEST(FlowRowsTest, BalanceAndLeakRowsMatchHandValues)
{
    SolverContext context;
    CMElement root(QStringLiteral("Project"));
    CSEAModelData* data = MakeDataSet(&root, {"P-F", "Q-F", "K-"});
    const std::vector<double> n{2.0, 1.0, 4.0};
    // CLFs (source -> receiver): P->Q 0.004, Q->P 0.002, P->K 0.001, K->P 0.0005, Q->K 0.003, K->Q 0.0015.
    const std::vector<Coupling> clf{{0, 1, 0.004}, {1, 0, 0.002}, {0, 2, 0.001}, {2, 0, 0.0005}, {1, 2, 0.003}, {2, 1, 0.0015}};
    const std::vector<double> e{2.0e-3, 5.0e-4, 1.0e-4};
    CHSEAResultData* result = SolveCrafted(data, &root, n, {{e, {0.01, 0.02, 0.005}, clf}});
    ASSERT_NE(result, nullptr);

    // Leak CLFs of the cavity with P (named cavity first) and with Q (named Q first, one-sided).
    auto* leakP = new CZoClfFunc(RevoContext().FormatString(RevoStr::LeakClfName, {"K-", "P-F"}), "K-", "P-F",
                                 data->GetFreqCount(), data);
    auto* leakQ = new CZoClfFunc(RevoContext().FormatString(RevoStr::LeakClfName, {"Q-F", "K-"}), "Q-F", "K-",
                                 data->GetFreqCount(), data);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        leakP->DataValue(b, 0) = 2e-4; // K -> P
        leakP->DataValue(b, 1) = 3e-4; // P -> K
        leakQ->DataValue(b, 0) = 1e-4; // Q -> K
        leakQ->DataValue(b, 1) = 0.0;
    }

    const int count = 3;
    const CZoVecFunc* power = result->GetInputPowerData();
    std::vector<double> row(count + 1), leak(count + 1);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const double w = kFlowTwoPi * data->GetFreq(b);
        const double E[3] = {e[0] * n[0], e[1] * n[1], e[2] * n[2]};
        struct Case {
            int target;
            double expected[4]; // net power from P, Q, K; then the input power
        } cases[] = {
            {2, {w * (E[0] * 0.001 - E[2] * 0.0005), w * (E[1] * 0.003 - E[2] * 0.0015), 0.0, power->DataValue(b, 2)}},
            {0, {0.0, w * (E[1] * 0.002 - E[0] * 0.004), w * (E[2] * 0.0005 - E[0] * 0.001), power->DataValue(b, 0)}},
        };
        for (const Case& c : cases) {
            result->GetPowerBalanceRow(row.data(), count, c.target, b);
            for (int j = 0; j <= count; ++j)
                EXPECT_NEAR(row[size_t(j)], c.expected[j], 1e-9 * std::fabs(c.expected[3])) << b << "," << c.target << "," << j;
        }
        // The rows of a consistent solution sum to the input power.
        result->GetPowerBalanceRow(row.data(), count, 1, b);
        EXPECT_EQ(row[1], 0.0);
        EXPECT_NEAR(row[3], power->DataValue(b, 1), 1e-9 * std::fabs(power->DataValue(b, 1)));

        result->GetLeakFlows(leak.data(), count, 2, b, data);
        EXPECT_NEAR(leak[0], w * (E[0] * 3e-4 - E[2] * 2e-4), 1e-12 * w * E[0]);
        EXPECT_NEAR(leak[1], w * E[1] * 1e-4, 1e-12 * w * E[1]);
        EXPECT_EQ(leak[2], 0.0);
        // Seen from P the same leak runs the other way; Q has no leak with P.
        std::vector<double> fromP(count + 1);
        result->GetLeakFlows(fromP.data(), count, 0, b, data);
        EXPECT_NEAR(fromP[2], -leak[0], 1e-12 * w * E[0]);
        EXPECT_EQ(fromP[1], 0.0);
        // Q receives nothing through its leak (no CLF into Q): no entry.
        result->GetLeakFlows(fromP.data(), count, 1, b, data);
        EXPECT_EQ(fromP[2], 0.0);
    }

    // The power-contribution table carries both rows.
    std::unique_ptr<CHSEAPowerContribution> one(result->MakePowerContOneFreq("K-", 2));
    ASSERT_NE(one, nullptr);
    result->GetLeakFlows(leak.data(), count, 2, 2, data);
    result->GetPowerBalanceRow(row.data(), count, 2, 2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_DOUBLE_EQ(one->GetValue(0, j, CHSEAPowerContribution::kLeak), leak[size_t(j)]) << j;
        EXPECT_DOUBLE_EQ(one->GetValue(0, j, CHSEAPowerContribution::kPower), row[size_t(j)]) << j;
    }

    // Out of range: zero rows, no crash.
    for (const auto& [target, band] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{2, 6}, std::pair{2, -1}}) {
        std::fill(row.begin(), row.end(), 7.0);
        std::fill(leak.begin(), leak.end(), 7.0);
        result->GetPowerBalanceRow(row.data(), count, target, band);
        result->GetLeakFlows(leak.data(), count, target, band, data);
        for (int j = 0; j < count; ++j) {
            EXPECT_EQ(row[size_t(j)], 0.0) << target << "," << band;
            EXPECT_EQ(leak[size_t(j)], 0.0) << target << "," << band;
        }
    }
}

// A crafted model of a cavity T- and three plates whose flows are chosen band by band (modal
// densities 1, so a flow is e_s CLF(s->r) - e_r CLF(r->s)); CLFs are not reciprocal, which lets
// the net flows run in a cycle. T- has three neighbours, so three ranks per band.
//  band 0: T <- A (5) <- A's input; T <- B (4) <- C (3) <- T (2): a loop; T's input (3) is rank 2.
//  band 1: T <- A (5), A without input or positive inflow; T's input (2); nothing else positive.
//  band 2: every flow leaves T and T has no input: no rank at all.
//  band 3: A (5), B (4), C (2) and T's input (3) all positive: the rank limit drops C.
//  band 4 on: T <- A (5) <- B (4) <- C (3) <- A (2): a loop that misses T; T's input (1).
TEST(DominantPathSearchTest, EveryTerminatorOnACraftedModel)
{
    SolverContext context;
    CMElement root(QStringLiteral("Project"));
    auto* data = new MarkedData(QStringLiteral("Data"), &root, -1, COctaveManager::kOctave, 125.0, 4000.0);
    for (const char* name : {"T-", "A-F", "B-F", "C-F"})
        data->GetSubsystemTable().Add(name);
    new CZoMatFunc(QStringLiteral("Eta"), data->GetSubsystemTable(), data->GetSubsystemTable(), data->GetFreqCount(),
                   data, ElementType::EtaMatrix);
    new CZoVecFunc(QStringLiteral("Density"), data->GetSubsystemTable(), data->GetFreqCount(), data,
                   ElementType::ModalDensity);
    data->SetAllBandFlags(1);
    enum { T, A, B, C };
    const std::vector<double> ones{1.0, 1.0, 1.0, 1.0};
    const std::vector<Band> bands{
        {ones, {10.0, 1.0, 1.0, 0.5}, {{A, T, 5.0}, {B, T, 4.0}, {C, B, 3.0}, {T, C, 2.0}}},
        {ones, {5.0, -6.0, 3.0, 2.0}, {{A, T, 5.0}, {T, B, 1.0}, {T, C, 1.0}, {A, B, 2.0}, {B, A, 1.0}}},
        {ones, {-2.5, 1.0, 1.0, 1.0}, {{T, A, 1.0}, {A, T, 0.5}, {T, B, 1.0}, {T, C, 1.0}}},
        {ones, {14.0, 1.0, 1.0, 1.0}, {{A, T, 5.0}, {B, T, 4.0}, {C, T, 2.0}}},
        {ones, {6.0, 0.5, 1.0, 0.5}, {{A, T, 5.0}, {B, A, 4.0}, {C, B, 3.0}, {A, C, 2.0}}},
    };
    CHSEAResultData* result = SolveCrafted(data, &root, ones, bands);
    ASSERT_NE(result, nullptr);
    CZoSubsystemTable plain;
    for (const char* name : {"T", "A", "B", "C"})
        plain.Add(name);
    ASSERT_TRUE(data->CreateConnectionInfo(plain));
    ASSERT_TRUE(data->UpdateConnectionInfo());
    ASSERT_EQ(result->GetPathCount("T-"), 3);

    std::unique_ptr<CHSEADominantPathData> paths(result->MakeDominantPaths("T-", 0, -1));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->GetRankCount(), 3);
    EXPECT_EQ(paths->GetSubsystemName(), QStringLiteral("T-"));
    EXPECT_EQ(paths->GetParent(), nullptr);

    using Node = std::pair<QString, double>; // name, flow in units of omega
    const QString input = FlowText(RevoStr::PathExtraEntry);
    const QString loop = FlowText(RevoStr::PathLoopEnd);
    const QString end = FlowText(RevoStr::PathNoInflowEnd);
    const QString none = FlowText(RevoStr::PathStepLabel);
    const std::vector<std::vector<std::vector<Node>>> expected{
        {{{"A-F", 5}, {input, 6}}, {{"B-F", 4}, {"C-F", 3}, {"T-", 2}, {loop, 2}}, {{input, 3}}},
        {{{"A-F", 5}, {end, 0}}, {{input, 2}}, {{none, 0}}},
        {{{none, 0}}, {}, {}},
        {{{"A-F", 5}, {input, 6}}, {{"B-F", 4}, {input, 5}}, {{input, 3}}},
        {{{"A-F", 5}, {"B-F", 4}, {"C-F", 3}, {"A-F", 2}, {loop, 2}}, {{input, 1}}, {{none, 0}}},
    };
    for (int b = 0; b < paths->GetDataCount(); ++b) {
        const double w = kFlowTwoPi * data->GetFreq(b);
        EXPECT_DOUBLE_EQ(paths->DataIndex(b), data->GetFreq(b));
        const auto& want = expected[std::min(size_t(b), expected.size() - 1)];
        for (int q = 0; q < 3; ++q) {
            ASSERT_EQ(paths->GetNodeCount(b, q), int(want[size_t(q)].size())) << "band " << b << " rank " << q;
            for (int i = 0; i < paths->GetNodeCount(b, q); ++i) {
                EXPECT_EQ(paths->GetNodeName(b, q, i), want[size_t(q)][size_t(i)].first) << b << "," << q << "," << i;
                EXPECT_NEAR(paths->GetNodeValue(b, q, i), want[size_t(q)][size_t(i)].second * w, 1e-9 * w)
                    << b << "," << q << "," << i;
            }
        }
    }
    EXPECT_EQ(paths->GetShownRankCount(0), 3);
    EXPECT_EQ(paths->GetShownRankCount(1), 2);
    EXPECT_EQ(paths->GetShownRankCount(2), 0);
    EXPECT_EQ(paths->GetShownRankCount(3), 3);
    EXPECT_EQ(paths->GetShownRankCount(4), 2);

    // A plate's ranks: three per neighbour, more than its inflow row holds.
    EXPECT_EQ(result->GetPathCount("B-F"), 9);
    std::unique_ptr<CHSEADominantPathData> plate(result->MakeDominantPaths("B-F", 1, 0));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->GetParent(), result);
    // Band 0 into B: C (3), its input (2); then nothing positive, later ranks empty.
    EXPECT_EQ(plate->GetNodeName(0, 0, 0), "C-F");
    EXPECT_EQ(plate->GetNodeName(0, 1, 0), input);
    EXPECT_EQ(plate->GetNodeName(0, 2, 0), none);
    for (int q = 3; q < 9; ++q)
        EXPECT_EQ(plate->GetNodeCount(0, q), 0) << q;
    // C's largest inflow is T's, whose largest is A's: the path leaves B and ends at A's input.
    const std::vector<QString> chain{"C-F", "T-", "A-F", input};
    ASSERT_EQ(plate->GetNodeCount(0, 0), int(chain.size()));
    for (int i = 0; i < int(chain.size()); ++i)
        EXPECT_EQ(plate->GetNodeName(0, 0, i), chain[size_t(i)]) << i;
    EXPECT_EQ(plate->GetNodeCount(1, 0), 0) << "one band asked for";

    EXPECT_EQ(result->MakeDominantPaths("Nowhere-F", 0, -1), nullptr);
    ASSERT_FALSE(context.ui.messages.isEmpty());
    EXPECT_TRUE(context.ui.messages.last().contains("Nowhere-F"));
}
