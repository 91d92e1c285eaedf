// The result's contribution builders on the sample vehicle solved for four sources: the cabin's
// energy and SPL decompose into contributions that add back up, power rows balance the input
// powers, and the input contribution costs no matrix solve.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEADominantPathData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CInputContribution.h"
#include "model/CSolver.h"
#include "model/RevoStringIds.h"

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

const char* const kSources[] = {"Hood-F", "Undertray-F", "Engine bay-", "Exterior front-"};
const QString kCabin = QStringLiteral("Cabin front-");

class ContributionBuildersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* ext : {"ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext, m_dir.filePath(QStringLiteral("car.") + ext)));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr);
        auto* inputs = new CHSEAGeneralData("Inputs", m_project.get(), ElementType::InputPowerData,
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
    CHSEAResultData* m_result = nullptr;
};

} // namespace

TEST_F(ContributionBuildersTest, BalanceRowsCarryTheInputPowers)
{
    const int count = m_result->GetSubsystemCount();
    std::vector<double> row(size_t(count) + 1);
    const CZoVecFunc* power = m_result->GetInputPowerData();
    for (const QString name : {QString("Engine bay-"), QString("Hood-F"), kCabin}) {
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
