// The sample vehicle of examples/ solved for a set of input powers: its cabin SPL per band must
// match an independent dense solve of the same matrices, and a hybrid copy with a global CLF
// must match a dense solve of its per-source work matrices.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSolver.h"

#include "archive/CArchive.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

using namespace asea_test;

namespace {

constexpr double kSolveTwoPi = 6.28318530717959;
const char* const kSolveSources[] = {"Hood-F", "Undertray-F", "Engine bay-", "Exterior front-"};

class SampleCarSolveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr);

        m_inputs = new CHSEAGeneralData("Inputs", m_project.get(), ElementType::InputPowerData,
                                        m_data->GetFreqDomainType(), m_data->GetStartFreq(), m_data->GetEndFreq());
        double level = 1e-3;
        for (const char* source : kSolveSources) {
            CZoPowerFunc* f = m_inputs->CreateInputPowerFunc(source, CHSEAGeneralData::kInputPower);
            ASSERT_NE(f, nullptr);
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b) = level * (1.0 + 0.1 * b);
            level *= 3.0;
        }
    }

    CHSEAResultData* Solve(CSEAModelData* data)
    {
        auto* result = new CHSEAResultData(data, "Result", m_project.get(), nullptr);
        EXPECT_TRUE(result->SetInputPower(m_inputs, 0));
        EXPECT_EQ(result->Update(data, 1, 0, 0), 1);
        return result;
    }

    // Dense solve of omega M E = P for one band, on the matrix `matrixOf` gives for a source.
    template <class MatrixOf>
    Eigen::VectorXd DenseEnergies(CSEAModelData* data, const CHSEAResultData* result, int band, MatrixOf matrixOf)
    {
        const CZoVecFunc* p = result->GetInputPowerData();
        const int n = data->GetSubsystemCount();
        Eigen::VectorXd e = Eigen::VectorXd::Zero(n);
        for (const char* source : kSolveSources) {
            const CZoMatFunc* M = matrixOf(source);
            Eigen::MatrixXd a(n, n);
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c)
                    a(r, c) = M->DataValue(band, r, c);
            Eigen::VectorXd load = Eigen::VectorXd::Zero(n);
            load[M->GetColIndex(source)] = p->DataValue(band, p->GetIndex(source));
            e += (kSolveTwoPi * M->DataIndex(band) * a).partialPivLu().solve(load);
        }
        return e;
    }

    void ExpectCabinSpl(CSEAModelData* data, CHSEAResultData* result, const std::function<const CZoMatFunc*(const char*)>& matrixOf)
    {
        const int cabin = data->GetSubsystemTable().GetIndex("Cabin front-");
        ASSERT_GE(cabin, 0);
        CDBFunc* spl = result->GetSPLData("Cabin front-", 1);
        ASSERT_NE(spl, nullptr);
        EXPECT_EQ(result->GetSPLData("Cabin front-", 1), spl);
        const double volume = 1.35;
        const CZoVecFunc* n = data->GetModalDensity();
        for (int b = 0; b < data->GetFreqCount(); ++b) {
            const Eigen::VectorXd e = DenseEnergies(data, result, b, matrixOf);
            const double expected =
                10.0 * std::log10(e[cabin] * n->DataValue(b, cabin) * 1.21 * 343.0 * 343.0 / volume / 4e-10);
            EXPECT_NEAR(spl->DataValue(b), expected, 1e-9) << "band " << b;
            EXPECT_NEAR(result->GetSPLValue("Cabin front-", b), expected, 1e-9);
            EXPECT_GT(expected, 0.0);
        }
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
    CHSEAGeneralData* m_inputs = nullptr;
};

} // namespace

TEST_F(SampleCarSolveTest, CabinSplMatchesDenseSolve)
{
    CHSEAResultData* result = Solve(m_data);
    EXPECT_TRUE(m_context.ui.messages.isEmpty());
    ExpectCabinSpl(m_data, result, [&](const char*) { return m_data->GetEtaMatrix(); });
    // A plate's velocity level follows e n / m; a subsystem without a volume has no SPL.
    const std::unique_ptr<CDBFunc> velocity(result->GetVelocityLevelData("Hood-F", 0));
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->GetParent(), nullptr);
    EXPECT_GT(velocity->DataValue(5), -307.0);
    EXPECT_EQ(result->GetSPLValue("Hood-F", 3), -307.0);

    // The result and its net-power matrix survive a round trip through the archive.
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(result);
    }
    CArchive in(CArchive::load, &bytes);
    std::unique_ptr<CHSEAResultData> copy(in.ReadObjectAs<CHSEAResultData>(CClassAllowList{RUNTIME_CLASS(CHSEAResultData)}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBaseSerialNumber(), m_data->GetSerialNumber());
    EXPECT_EQ(copy->GetFreqIndexMap(), result->GetFreqIndexMap());
    EXPECT_EQ(*copy->GetModalEnergyData(), *result->GetModalEnergyData());
    ASSERT_NE(copy->FindNetPowerData(), nullptr);
    EXPECT_EQ(copy->FindNetPowerData()->GetIndexMap(), result->FindNetPowerData()->GetIndexMap());
}

TEST_F(SampleCarSolveTest, HybridCopyWithGlobalClfMatchesDenseSolveOfWorkMatrices)
{
    auto* hybrid = new CHSEAModelData(m_data, m_project.get());
    CGClfData* global = hybrid->FindGlobalClfData();
    ASSERT_NE(global, nullptr);
    auto* leak = new CZoClfFunc("leak", "Engine bay-", "Cabin front-", hybrid->GetFreqCount(), global->CreateGroup("Engine bay"),
                                ElementType::ClfFunc);
    for (int b = 0; b < hybrid->GetFreqCount(); ++b)
        leak->DataValue(b, 0) = 2e-4;
    CHSEAResultData* result = Solve(hybrid);

    // Work matrices rebuilt per source, as the dense reference needs them side by side.
    std::map<std::string, std::unique_ptr<CZoMatFunc>> work;
    for (const char* source : kSolveSources) {
        const CZoMatFunc* w = hybrid->GetSourceEtaMatrix(QString(source).chopped(source[strlen(source) - 1] == '-' ? 1 : 2));
        auto copy = std::make_unique<CZoMatFunc>(QString(), w->GetRowTable(), w->GetColTable(), w->GetDataCount());
        *copy = *w;
        work[source] = std::move(copy);
    }
    ExpectCabinSpl(hybrid, result, [&](const char* source) { return work[source].get(); });

    // The flow from the engine bay into the cabin through the global CLF is in the net-power matrix.
    const CGcNetPowerData* net = result->FindNetPowerData();
    ASSERT_NE(net, nullptr);
    const int cabin = net->GetRowIndex("Cabin front-");
    const int bay = net->GetRowIndex("Engine bay-");
    EXPECT_GT(net->DataValue(5, cabin, bay), 0.0);
}

// Data > Hybrid > Solved CLF: each direction of the pair is the receiver's total DLF times the
// energy ratio of a solve with one watt at the source, on that source's work matrix (the global
// CLF included). The reference solves the work matrices densely and reads the DLF off the
// hybrid matrix's diagonal.
TEST_F(SampleCarSolveTest, SolvedClfOfAHybridPairMatchesDenseOneWattSolves)
{
    auto* hybrid = new CHSEAModelData(m_data, m_project.get());
    CGClfData* global = hybrid->FindGlobalClfData();
    ASSERT_NE(global, nullptr);
    auto* leak = new CZoClfFunc("leak", "Engine bay-", "Cabin front-", hybrid->GetFreqCount(),
                                global->CreateGroup("Engine bay"), ElementType::ClfFunc);
    for (int b = 0; b < hybrid->GetFreqCount(); ++b)
        leak->DataValue(b, 0) = 2e-4;
    const QString bay = QStringLiteral("Engine bay-");
    const QString cabin = QStringLiteral("Cabin front-");

    CZoClfFunc* solved = CSEAModelData::MakeResultClfData(hybrid, bay, cabin);
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->GetParent(), hybrid);
    EXPECT_TRUE(m_context.ui.messages.isEmpty()) << qPrintable(m_context.ui.messages.join('\n'));
    ASSERT_EQ(solved->GetDataCount(), hybrid->GetFreqCount());

    const CZoMatFunc* M = hybrid->GetEtaMatrix();
    const CZoVecFunc* n = hybrid->GetModalDensity();
    const int size = hybrid->GetSubsystemCount();
    auto expected = [&](const QString& source, const QString& receiver, int band) {
        const CZoMatFunc* W = hybrid->GetSourceEtaMatrix(QString(source).chopped(1));
        Eigen::MatrixXd a(size, size);
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                a(r, c) = W->DataValue(band, r, c);
        Eigen::VectorXd load = Eigen::VectorXd::Zero(size);
        const int s = W->GetColIndex(source);
        const int r = W->GetColIndex(receiver);
        load[s] = 1.0;
        const Eigen::VectorXd e = (kSolveTwoPi * W->DataIndex(band) * a).partialPivLu().solve(load);
        const int ms = M->GetColIndex(receiver);
        const double tdlf = M->DataValue(band, ms, ms) / n->DataValue(band, n->GetIndex(receiver));
        return tdlf * (e[r] * n->DataValue(band, n->GetIndex(receiver)))
               / (e[s] * n->DataValue(band, n->GetIndex(source)));
    };
    for (int b = 0; b < hybrid->GetFreqCount(); ++b) {
        const double there = expected(bay, cabin, b);
        const double back = expected(cabin, bay, b);
        EXPECT_GT(there, 0.0) << b;
        EXPECT_NEAR(solved->DataValue(b, solved->GetIndex(bay)), there, 1e-9 * there) << "band " << b;
        EXPECT_NEAR(solved->DataValue(b, solved->GetIndex(cabin)), back, 1e-9 * back) << "band " << b;
    }

    // Asked again the other way round, the same function is refilled; names the data set lacks,
    // equal names and an element that is no SEA data set give nothing.
    EXPECT_EQ(CSEAModelData::MakeResultClfData(hybrid, cabin, bay), solved);
    EXPECT_EQ(CSEAModelData::MakeResultClfData(hybrid, bay, QStringLiteral("Nowhere-")), nullptr);
    EXPECT_EQ(CSEAModelData::MakeResultClfData(hybrid, bay, bay), nullptr);
    EXPECT_EQ(CSEAModelData::MakeResultClfData(m_inputs, bay, cabin), nullptr);
    EXPECT_EQ(CSEAModelData::MakeResultClfData(nullptr, bay, cabin), nullptr);
}
