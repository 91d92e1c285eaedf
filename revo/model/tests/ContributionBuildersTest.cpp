// The result's contribution builders on the sample vehicle solved for four sources: the cabin's
// energy and SPL decompose into contributions that add back up, power rows balance the input
// powers, and the input contribution costs no matrix solve.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CCavPowerCont.h"
#include "model/CDBFunc.h"
#include "model/CGClfData.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEADominantPathData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CInputContribution.h"
#include "model/CSolver.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace asea_test;

namespace {

constexpr double kTwoPi = 6.28318530717959;

const char* const kSources[] = {"Hood-F", "Undertray-F", "Engine bay-", "Exterior front-"};
const QString kCabin = QStringLiteral("Cabin front-");

class ContributionBuildersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr);
        auto* inputs = m_inputs = new CHSEAGeneralData("Inputs", m_project.get(), ElementType::InputPowerData,
                                            m_data->GetFreqDomainType(), m_data->GetStartFreq(), m_data->GetEndFreq());
        double level = 1e-3;
        for (const char* source : kSources) {
            CZoPowerFunc* f = inputs->CreateInputPowerFunc(source, CHSEAGeneralData::kInputPower);
            ASSERT_NE(f, nullptr);
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b) = level * (1.0 + 0.1 * b);
            level *= 3.0;
        }
        m_result = new CHSEAResultData(m_data, "Result", m_project.get(), nullptr);
        ASSERT_TRUE(m_result->SetInputPower(inputs, 0));
        ASSERT_EQ(m_result->Update(m_data, 1, 0, 0), 1);
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
    CHSEAGeneralData* m_inputs = nullptr;
    CHSEAResultData* m_result = nullptr;
};

} // namespace

TEST_F(ContributionBuildersTest, BalanceRowsCarryTheInputPowers)
{
    const int count = m_result->GetSubsystemCount();
    std::vector<double> row(size_t(count) + 1);
    const CZoVecFunc* power = m_result->GetInputPowerData();
    for (const QString& name : {QString("Engine bay-"), QString("Hood-F"), kCabin}) {
        const int a = m_result->GetSubsystemTable().GetIndex(name);
        ASSERT_GE(a, 0);
        for (int b = 0; b < m_result->GetFreqCount(); ++b) {
            m_result->GetPowerBalanceRow(row.data(), count, a, b);
            EXPECT_EQ(row[size_t(a)], 0.0);
            const double p = power->DataValue(b, power->GetIndex(name));
            double scale = std::fabs(p);
            for (int s = 0; s < count; ++s)
                scale += std::fabs(row[size_t(s)]);
            EXPECT_NEAR(row[size_t(count)], p, 1e-9 * scale) << name.toStdString() << b;
        }
    }
    // Without global CLFs the global row is zero, and the matrix it needed is made once.
    const int a = m_result->GetSubsystemTable().GetIndex(kCabin);
    m_result->GetGcNetPowerRow(row.data(), count, a, 0);
    for (double v : row)
        EXPECT_EQ(v, 0.0);
    EXPECT_NE(m_result->FindNetPowerData(), nullptr);

    CHSEAPowerContribution* table = m_result->MakePowerContribution(kCabin, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(m_result->MakePowerContribution(kCabin, 1), table);
    EXPECT_EQ(table->GetParent(), m_result);
    for (int b = 0; b < table->GetDataCount(); ++b)
        EXPECT_GT(table->GetInflowTotal(b), table->GetOutflowTotal(b)); // the cabin dissipates

    std::unique_ptr<CHSEAPowerContribution> one(m_result->MakePowerContOneFreq(kCabin, 5));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetDataCount(), 1);
    EXPECT_DOUBLE_EQ(one->DataIndex(0), m_result->GetFreq(5));
    EXPECT_DOUBLE_EQ(one->GetValue(0, 3, CHSEAPowerContribution::kPower), table->GetValue(5, 3, CHSEAPowerContribution::kPower));

    EXPECT_EQ(m_result->MakePowerContribution("Nowhere-", 0), nullptr);
    ASSERT_FALSE(m_context.ui.messages.isEmpty());
    EXPECT_TRUE(m_context.ui.messages.last().contains("Nowhere-"));
}

TEST_F(ContributionBuildersTest, CabinEnergyAndSplDecomposeWithoutMatrixSolves)
{
    const long long solves = CSolver::GetMatrixSolveCount();
    std::unique_ptr<CInputContribution> ic(m_result->MakeInputContribution(kCabin, 0, 0));
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(CSolver::GetMatrixSolveCount(), solves); // superposition of cached solutions only
    ASSERT_EQ(ic->GetSourceCount(), 4);
    for (int b = 0; b < m_result->GetFreqCount(); ++b) {
        const double total = m_result->GetEnergyValue(kCabin, b, 0);
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += ic->GetValue(b, k, CInputContribution::kEnergy);
        EXPECT_NEAR(sum, total, 1e-9 * total) << b;
        EXPECT_NEAR(ic->GetValue(b, 4, CInputContribution::kRaw), total, 1e-9 * total);
    }

    CDBFunc* spl = m_result->GetSPLData(kCabin, 1);
    ASSERT_NE(spl, nullptr);
    CMultiDBFunc* fromPlates = m_result->MakeSPLsFromPlates(kCabin, 1);
    ASSERT_NE(fromPlates, nullptr);
    EXPECT_EQ(fromPlates->GetSubsystemCount(), m_result->GetSubsystemCount() + 1); // no input: no extra column
    CMultiDBFunc* fromSources = m_result->MakeSPLsFromSources(kCabin, 1);
    ASSERT_NE(fromSources, nullptr);
    EXPECT_EQ(fromSources->GetSubsystemCount(), 5);
    EXPECT_EQ(fromSources->GetSubsystem(4), RevoStringText(RevoStr::TotalColumn));
    for (int b = 0; b < m_result->GetFreqCount(); ++b) {
        const double expected = spl->DataValue(b);
        EXPECT_NEAR(fromPlates->DataValue(b, fromPlates->GetSubsystemCount() - 1), expected, 1e-9) << b;
        EXPECT_NEAR(fromSources->DataValue(b, 4), expected, 1e-9) << b;
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            if (fromSources->DataValue(b, k) > -307.0)
                sum += std::pow(10.0, 0.1 * fromSources->DataValue(b, k));
        EXPECT_NEAR(10.0 * std::log10(sum), expected, 1e-9) << b;
    }
    // A second request with add replaces the table.
    CMultiDBFunc* again = m_result->MakeSPLsFromSources(kCabin, 1);
    ASSERT_NE(again, nullptr);
    CMElementList found;
    m_result->Find(RUNTIME_CLASS(CMultiDBFunc), found, false);
    int named = 0;
    for (CMElement* e : found)
        named += e->GetName() == "SPLs from Power Sources [Cabin front-]";
    EXPECT_EQ(named, 1);
    EXPECT_EQ(m_result->FindOneChild("SPLs from Power Sources [Cabin front-]"), again);
}

TEST_F(ContributionBuildersTest, SourceCavityColumnAppearsTwice)
{
    std::unique_ptr<CMultiDBFunc> spls(m_result->MakeSPLsFromPlates("Engine bay-", 0));
    ASSERT_NE(spls, nullptr);
    const int count = m_result->GetSubsystemCount();
    ASSERT_EQ(spls->GetSubsystemCount(), count + 2);
    EXPECT_EQ(spls->GetSubsystem(count), "Engine bay-");
    const int own = m_result->GetSubsystemTable().GetIndex("Engine bay-");
    for (int b = 0; b < spls->GetDataCount(); ++b)
        EXPECT_DOUBLE_EQ(spls->DataValue(b, own), spls->DataValue(b, count)); // both read the input share
    EXPECT_EQ(m_result->FindOneChild("SPLs [Engine bay-]"), nullptr);
}

TEST_F(ContributionBuildersTest, DominantPathsOfOneBand)
{
    std::unique_ptr<CHSEADominantPathData> paths(m_result->MakeDominantPaths(kCabin, 0, 3));
    ASSERT_NE(paths, nullptr);
    ASSERT_GT(paths->GetRankCount(), 0);
    EXPECT_DOUBLE_EQ(paths->DataIndex(2), m_result->GetFreq(2));
    for (int b = 0; b < paths->GetDataCount(); ++b)
        if (b != 3)
            EXPECT_EQ(paths->GetNodeCount(b, 0), 0) << b;
    const int steps = paths->GetNodeCount(3, 0);
    ASSERT_GE(steps, 2);
    // Followed upstream, the strongest path ends at a source's input power or in a loop.
    const QString end = paths->GetNodeName(3, 0, steps - 1);
    EXPECT_TRUE(end == RevoStringText(RevoStr::PathExtraEntry) || end == RevoStringText(RevoStr::PathLoopEnd))
        << end.toStdString();
    EXPECT_GT(paths->GetNodeValue(3, 0, 0), 0.0);
}

// The cabin's power contribution on the solved vehicle: the resonant part of a shell is the net
// power of its bending subsystem in the cabin's balance row; per neighbouring cavity the mass-law
// and leak rows add up to that cavity's entry of the balance row (its coupling is their sum), and
// the faces share out exactly the power the cabin dissipates.
TEST_F(ContributionBuildersTest, CavityPowerContributionAgreesWithTheBalanceRow)
{
    // The cavity functions come with the full analytical update; solve again on its matrix.
    ASSERT_TRUE(m_data->Recalculate(false));
    ASSERT_EQ(m_result->Update(m_data, 1, 0, 0), 1);
    CCavPowerCont* table = m_result->MakeCavityPowerContribution(kCabin, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(m_result->MakeCavityPowerContribution(kCabin, 1), table);
    EXPECT_EQ(table->GetParent(), m_result);
    const CZoVecFunc* faces = m_data->FindCavityFunc("Cabin front");
    ASSERT_NE(faces, nullptr);
    const int rows = table->GetRowCount();
    ASSERT_GT(rows, faces->GetSubsystemCount()) << "the door seals and body plugs open into the cabin";

    const int count = m_result->GetSubsystemCount();
    const CZoSubsystemTable& subsystems = m_result->GetSubsystemTable();
    std::vector<double> row(size_t(count) + 1);
    std::vector<double> eta(size_t(m_data->GetFreqCount()));
    ASSERT_TRUE(m_data->ExtractIntrinsicDlf(kCabin, eta.data(), int(eta.size())));
    const QStringList neighbours{"Exterior side-L", "Exterior side-R", "Exterior roof", "Exterior front", "Underbody"};
    int nonResonantRows = 0;
    for (int b = 0; b < table->GetDataCount(); ++b) {
        m_result->GetPowerBalanceRow(row.data(), count, subsystems.GetIndex(kCabin), b);
        double scale = 0.0;
        for (double v : row)
            scale = std::max(scale, std::fabs(v));
        double dissipated = 0.0;
        for (int i = 0; i < rows; ++i) {
            const QString name = table->GetRowTable().GetAt(i);
            const double res = table->GetValue(b, i, CCavPowerCont::kResonant);
            const double non = table->GetValue(b, i, CCavPowerCont::kNonResonant);
            EXPECT_DOUBLE_EQ(table->GetValue(b, i, CCavPowerCont::kTransmission), res + non) << name.toStdString();
            nonResonantRows += b == 0 && non != 0.0;
            const int plate = subsystems.GetIndex(name + "-F");
            EXPECT_NEAR(res, plate >= 0 ? row[size_t(plate)] : 0.0, 1e-9 * scale) << name.toStdString() << b;
            if (faces->GetIndex(name) < 0) // a leak: no face, no bending subsystem
                EXPECT_EQ(table->GetValue(b, i, CCavPowerCont::kDissipation), 0.0) << name.toStdString();
            dissipated += table->GetValue(b, i, CCavPowerCont::kDissipation);
        }
        const double expected = kTwoPi * m_result->GetFreq(b) * eta[size_t(b)] * m_result->GetEnergyValue(kCabin, b, 0);
        EXPECT_GT(expected, 0.0);
        EXPECT_NEAR(dissipated, expected, 1e-9 * expected) << b;
        EXPECT_NEAR(table->GetTotal(b), expected, 1e-9 * expected) << b;

        for (const QString& other : neighbours) {
            const CZoCavity2Func* massLaw = m_data->GetMassLawClfData(other, "Cabin front");
            ASSERT_NE(massLaw, nullptr) << other.toStdString();
            double sum = 0.0;
            QStringList seen;
            for (int s = 0; s < massLaw->GetSubsystemCount(); ++s)
                seen << massLaw->GetSubsystem(s);
            if (const CZoCavity2Func* leak = m_data->GetLeakClfData(other, "Cabin front"))
                for (int s = 0; s < leak->GetSubsystemCount(); ++s)
                    seen << leak->GetSubsystem(s);
            for (const QString& name : seen) {
                const int i = table->FindShellIndex(name);
                ASSERT_GE(i, 0) << name.toStdString();
                sum += table->GetValue(b, i, CCavPowerCont::kNonResonant);
            }
            const double want = row[size_t(subsystems.GetIndex(other + "-"))];
            EXPECT_NE(want, 0.0);
            EXPECT_NEAR(sum, want, 1e-9 * std::fabs(want)) << other.toStdString() << " band " << b;
        }
    }
    EXPECT_GT(nonResonantRows, 0);

    // Without the add flag a new table each time, equal in value.
    std::unique_ptr<CCavPowerCont> loose(m_result->MakeCavityPowerContribution(kCabin, 0));
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(loose.get(), table);
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_EQ(loose->GetExportText(), table->GetExportText());
    // A subsystem that is no cavity has no cavity function: no table.
    EXPECT_EQ(m_result->MakeCavityPowerContribution("Hood-F", 0), nullptr);
}

// Global CLFs between the front exterior and the cabin, stronger inwards: the hybrid solve takes
// them into the matrix off the diagonal only, so the cabin's balance holds with the power that
// flows in through them (the net-power matrix at row cabin, column exterior) and not with the
// power that flows out (row exterior, column cabin). The global share of the exterior's shells
// must therefore bring the non-resonant power of that neighbour to its matrix flow plus that
// inflow, and every row together must supply exactly what the cabin dissipates.
TEST_F(ContributionBuildersTest, CavityPowerContributionBalancesWithGlobalClfs)
{
    ASSERT_TRUE(m_data->Recalculate(false));
    auto* hybrid = new CHSEAModelData(m_data, m_project.get());
    CGClfData* global = hybrid->FindGlobalClfData();
    ASSERT_NE(global, nullptr);
    const QString exterior = QStringLiteral("Exterior front-");
    CZoClfFunc* clf = global->GetOrCreateClf(exterior, kCabin, 0x10);
    ASSERT_NE(clf, nullptr);
    const int inwards = clf->GetIndex(exterior);
    for (int b = 0; b < clf->GetDataCount(); ++b) {
        clf->DataValue(b, inwards) = 2e-3;
        clf->DataValue(b, 1 - inwards) = 4e-4;
    }
    hybrid->UpdateConnectionInfo();
    auto* result = new CHSEAResultData(hybrid, "Global", m_project.get(), nullptr);
    ASSERT_TRUE(result->SetInputPower(m_inputs, 0));
    ASSERT_EQ(result->Update(hybrid, 1, 0, 0), 1);
    const CGcNetPowerData* net = result->FindNetPowerData();
    ASSERT_NE(net, nullptr);
    const int rowCabin = net->GetRowIndex(kCabin);
    const int colExterior = net->GetColIndex(exterior);
    ASSERT_GE(rowCabin, 0);
    ASSERT_GE(colExterior, 0);

    std::unique_ptr<CCavPowerCont> table(result->MakeCavityPowerContribution(kCabin, 0));
    ASSERT_NE(table, nullptr);
    const CZoCavity2Func* massLaw = hybrid->GetMassLawClfData("Exterior front", "Cabin front");
    ASSERT_NE(massLaw, nullptr);
    QStringList neighbourRows;
    for (int s = 0; s < massLaw->GetSubsystemCount(); ++s)
        neighbourRows << massLaw->GetSubsystem(s);
    if (const CZoCavity2Func* leak = hybrid->GetLeakClfData("Exterior front", "Cabin front"))
        for (int s = 0; s < leak->GetSubsystemCount(); ++s)
            if (!neighbourRows.contains(leak->GetSubsystem(s)))
                neighbourRows << leak->GetSubsystem(s);

    const int count = result->GetSubsystemCount();
    const CZoSubsystemTable& subsystems = result->GetSubsystemTable();
    std::vector<double> row(size_t(count) + 1);
    for (int b = 0; b < table->GetDataCount(); ++b) {
        const double inflow = net->DataValue(b, rowCabin, colExterior);
        ASSERT_GT(inflow, 0.0) << "band " << b;
        result->GetPowerBalanceRow(row.data(), count, subsystems.GetIndex(kCabin), b);
        double neighbour = 0.0;
        for (const QString& name : neighbourRows)
            neighbour += table->GetValue(b, table->FindShellIndex(name), CCavPowerCont::kNonResonant);
        const double want = row[size_t(subsystems.GetIndex(exterior))] + inflow;
        EXPECT_NEAR(neighbour, want, 1e-9 * std::fabs(want)) << "band " << b;

        double transmitted = 0.0;
        for (int i = 0; i < table->GetRowCount(); ++i)
            transmitted += table->GetValue(b, i, CCavPowerCont::kTransmission);
        EXPECT_NEAR(transmitted, table->GetTotal(b), 1e-6 * table->GetTotal(b)) << "band " << b;
    }
}
