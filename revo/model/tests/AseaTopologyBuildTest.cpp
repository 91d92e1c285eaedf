// The analytical build finds its pairs from the model (faces, junctions, trim sets facing
// cavities) instead of visiting every pair of fields. On the sample vehicle it must store exactly
// what a walk over every pair stores: the reference walk below is the build as it was made before.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "model/CHSEAProject.h"
#include "model/ILineJctClfCalc.h"

#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimAFRLimit.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

using namespace asea_test;

namespace {

/// The acoustic CLFs of every pair of fields, in the order of a walk over every pair.
void UpdateAcousticClfsOfEveryPair(CASEAModelData& data)
{
    const CZoMatFunc* M = data.GetEtaMatrix();
    const int count = std::min(M->GetColSubsystemCount(), M->GetRowSubsystemCount());
    for (int i = 0; i < count; ++i) {
        const int wi = CGfxUtil::GetWaveType(M->GetColSubsystem(i), 1);
        for (int j = i + 1; j < count; ++j) {
            const int wj = CGfxUtil::GetWaveType(M->GetRowSubsystem(j), 1);
            if (wi == CGfxUtil::kWaveCavity && wj == CGfxUtil::kWaveCavity) {
                data.UpdateCavityPairClf(i, j);
                data.UpdateCavityPairClf(j, i);
            } else if (wi == CGfxUtil::kWaveFlexural && wj == CGfxUtil::kWaveCavity) {
                data.UpdatePlateCavityClf(i, j);
            } else if (wi == CGfxUtil::kWaveCavity && wj == CGfxUtil::kWaveFlexural) {
                data.UpdatePlateCavityClf(j, i);
            }
        }
    }
}

/// The line-junction CLFs gathered in a dense block of every pair and band, then written column
/// by column with the diagonal keeping each column's sum.
void UpdateJunctionClfsDense(CASEAModelData& data)
{
    const CModelJunctionSet* junctions = data.GetModelData()->GetJunctionSet();
    CZoMatFunc* M = data.GetEtaMatrix();
    const CZoVecFunc* n = data.GetModalDensity();
    const int size = M->GetColSubsystemCount();
    const int bands = std::min({data.GetFreqCount(), M->GetDataCount(), n->GetDataCount()});
    std::vector<double> block(size_t(bands) * size_t(size) * size_t(size), 0.0);
    auto at = [&](int band, int row, int col) -> double& {
        return block[(size_t(band) * size_t(size) + size_t(row)) * size_t(size) + size_t(col)];
    };
    for (int i = 0; i < junctions->GetJunctionCount(); ++i) {
        const auto* line = dynamic_cast<const CModelLineJunction*>(junctions->GetJunction(i));
        if (!line)
            continue;
        std::unique_ptr<ILineJctClfCalc> calc = MakeLineJctClfCalc(&data, line, 0);
        if (!calc || !calc->CalcAll())
            continue;
        for (int j = 0; j < calc->GetPanelCount(); ++j)
            for (int k = j + 1; k < calc->GetPanelCount(); ++k) {
                const int sj = calc->GetPanelIndex(j);
                const int sk = calc->GetPanelIndex(k);
                const double* eta = calc->GetClf(j, k);
                const int nj = sj >= 0 && sj < size ? n->GetIndex(M->GetColSubsystem(sj)) : -1;
                if (!eta || nj < 0 || sk < 0 || sk >= size || sj == sk)
                    continue;
                for (int b = 0; b < bands; ++b) {
                    const double d = n->DataValue(b, nj) * eta[b];
                    if (!std::isfinite(d))
                        continue;
                    at(b, sj, sk) -= d;
                    at(b, sk, sj) -= d;
                }
            }
    }
    for (int b = 0; b < bands; ++b)
        for (int j = 0; j < size; ++j)
            for (int k = 0; k < size; ++k) {
                const double x = at(b, k, j);
                if (k == j || x == 0.0)
                    continue;
                M->DataValue(b, j, j) += M->DataValue(b, k, j) - x;
                M->DataValue(b, k, j) = x;
            }
}

/// Recalculate's steps with the two pair walks above in place of the model's own.
void RecalculateVisitingEveryPair(CASEAModelData& data)
{
    CModelData* model = data.GetModelData(true);
    CZoTrimDatabase* trims = data.GetTrimDatabase();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(trims, nullptr);
    trims->ResetExtDb(*model);
    CZoTrimAFRLimit afr;
    ASSERT_TRUE(afr.AdjustAll(trims));
    ASSERT_TRUE(data.UpdateTrimSets(1));
    data.UpdateWaveData();
    data.UpdateDlfs();
    UpdateAcousticClfsOfEveryPair(data);
    UpdateJunctionClfsDense(data);
    trims->ResetModifiedFlag(0);
    data.SetModified(true);
}

/// Every element below `a` and `b` in the same place under the same name and class; every
/// function's values (a matrix's every entry) equal to 1e-12 of their size.
void ExpectSameTree(const CMElement& a, const CMElement& b, const QString& path)
{
    ASSERT_EQ(a.GetName(), b.GetName()) << path.toStdString();
    ASSERT_STREQ(a.GetRuntimeClass()->m_lpszClassName, b.GetRuntimeClass()->m_lpszClassName) << path.toStdString();
    std::vector<double> va, vb;
    if (const auto* ma = DynamicDowncast<CZoMatFunc>(&a)) {
        va = ma->GetValues();
        vb = static_cast<const CZoMatFunc&>(b).GetValues();
    } else if (const auto* fa = DynamicDowncast<CZoFuncElement>(&a)) {
        va = fa->GetValues();
        vb = static_cast<const CZoFuncElement&>(b).GetValues();
    }
    ASSERT_EQ(va.size(), vb.size()) << path.toStdString();
    for (size_t i = 0; i < va.size(); ++i)
        ASSERT_NEAR(va[i], vb[i], 1e-12 * std::max(std::abs(va[i]), std::abs(vb[i]))) << path.toStdString() << " value " << i;
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount()) << path.toStdString();
    for (int i = 0; i < a.GetChildCount(); ++i)
        ExpectSameTree(*a.GetChild(i), *b.GetChild(i), path + QLatin1Char('/') + a.GetChild(i)->GetName());
}

class AseaTopologyBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        for (auto* project : {&m_topology, &m_everyPair}) {
            *project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
            m_context.projects = {project->get()};
            ASSERT_NE((*project)->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0), nullptr);
            (*project)->GetASEAData()->CreateCavityFaceFuncs();
        }
    }

    /// Builds both projects (each as the document's first), the one by the model's own update
    /// and the other by the walk over every pair, after `change` was made to both models.
    void BuildBoth(const std::function<void(CModelData&)>& change)
    {
        for (auto* project : {&m_topology, &m_everyPair}) {
            m_context.projects = {project->get()};
            CASEAModelData& data = *(*project)->GetASEAData();
            change(*data.GetModelData());
            if (project == &m_topology)
                ASSERT_TRUE(data.Recalculate(false));
            else
                RecalculateVisitingEveryPair(data);
        }
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_topology;
    std::unique_ptr<CHSEAProject> m_everyPair;
};

} // namespace

TEST_F(AseaTopologyBuildTest, StoresWhatAWalkOverEveryPairStores)
{
    // As imported; then again after the dash no longer separates the engine bay from the front
    // cabin and the steering column no longer joins them: the pair keeps its mass-law function
    // from the first build with nothing left between the two, and the build refills it.
    const std::vector<std::pair<const char*, std::function<void(CModelData&)>>> cases = {
        {"as imported", [](CModelData&) {}},
        {"nothing between any more", [](CModelData& model) {
             CModelFace* dash = model.GetSubsystemSet()->GetFaceByNumber(3);
             CModelJunction* column = model.GetJunctionSet()->GetJunction(QStringLiteral("UD-Steering column"));
             ASSERT_NE(dash, nullptr);
             ASSERT_NE(column, nullptr);
             ASSERT_EQ(dash->GetCavityPositive(), QStringLiteral("Cabin front"));
             dash->SetCavityPositive(dash->GetCavityNegative());
             ASSERT_TRUE(column->GetSubsystemTable().Delete(QStringLiteral("Cabin front")));
             ASSERT_TRUE(model.GetPlatesBetweenCavities(QStringLiteral("Cabin front"), QStringLiteral("Engine bay")).isEmpty());
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        BuildBoth(change);
        const CASEAModelData& built = *m_topology->GetASEAData();
        ASSERT_GT(built.GetEtaMatrix()->GetCouplingCount(), built.GetSubsystemCount());
        ExpectSameTree(built, *m_everyPair->GetASEAData(), built.GetName());
        EXPECT_TRUE(m_context.ui.messages.isEmpty()) << m_context.ui.messages.join('\n').toStdString();
    }
    // The leak functions of every cavity pair with leaks between them, made from the topology,
    // are those a walk over every cavity pair makes.
    m_context.projects = {m_topology.get()};
    m_topology->GetASEAData()->UpdateLeakClfs(-1);
    m_context.projects = {m_everyPair.get()};
    CASEAModelData& every = *m_everyPair->GetASEAData();
    for (int i = 0; i < every.GetSubsystemCount(); ++i)
        for (int j = i + 1; j < every.GetSubsystemCount(); ++j)
            if (CGfxUtil::GetWaveType(every.GetSubsystem(i), 1) == CGfxUtil::kWaveCavity
                && CGfxUtil::GetWaveType(every.GetSubsystem(j), 1) == CGfxUtil::kWaveCavity) {
                every.GetLeakClfData(every.GetSubsystem(i), every.GetSubsystem(j));
                every.GetLeakClfData(every.GetSubsystem(j), every.GetSubsystem(i));
            }
    ExpectSameTree(*m_topology->GetASEAData(), every, every.GetName());
}
