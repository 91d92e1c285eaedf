// The analytical update calculates the plate-cavity radiation CLFs on several threads and stores
// them afterwards in the pairs' order: the data must not depend on the number of threads, to the
// last bit.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "ModelGenerator.h"
#include "model/CHSEAProject.h"

#include "element/CWorkerPool.h"
#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "modeldb/CModelData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace asea_test;

namespace {

/// The same elements under the same names and classes, every function's values bit-equal.
void ExpectIdenticalTree(const CMElement& a, const CMElement& b, const QString& path)
{
    ASSERT_EQ(a.GetName(), b.GetName()) << path.toStdString();
    ASSERT_STREQ(a.GetRuntimeClass()->m_lpszClassName, b.GetRuntimeClass()->m_lpszClassName) << path.toStdString();
    if (const auto* ma = DynamicDowncast<CZoMatFunc>(&a)) {
        ASSERT_EQ(ma->GetValues(), static_cast<const CZoMatFunc&>(b).GetValues()) << path.toStdString();
    } else if (const auto* fa = DynamicDowncast<CZoFuncElement>(&a)) {
        ASSERT_EQ(fa->GetValues(), static_cast<const CZoFuncElement&>(b).GetValues()) << path.toStdString();
    }
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount()) << path.toStdString();
    for (int i = 0; i < a.GetChildCount(); ++i)
        ExpectIdenticalTree(*a.GetChild(i), *b.GetChild(i), path + QLatin1Char('/') + a.GetChild(i)->GetName());
}

class AseaParallelBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CModelData model;
        // A grid of rooms: some 40 plates each facing two rooms, so that the pairs are many more
        // than the threads.
        ASSERT_GT(ModelGenerator::BuildGridModel(model, 60), 50);
        m_file = m_dir.filePath(QStringLiteral("grid.xml"));
        ASSERT_TRUE(model.ExportFor206(m_file, QStringLiteral("test"), true));
        ASSERT_TRUE(ModelGenerator::WriteAseaText(model, m_dir.filePath(QStringLiteral("grid.dat")),
                                                  QStringLiteral("test"), QStringLiteral("01/01/2024 00:00"), nullptr));
    }
    void TearDown() override { CWorkerPool::SetMaxWorkers(0); }

    /// The base model imported and recalculated with at most `threads` threads (0: every core).
    std::unique_ptr<CHSEAProject> Build(int threads)
    {
        CWorkerPool::SetMaxWorkers(threads);
        auto project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {project.get()};
        CASEAModelData* data = project->ImportASEAData(m_file, nullptr, false, 1, 0, 0);
        EXPECT_NE(data, nullptr);
        if (!data)
            return nullptr;
        data->CreateCavityFaceFuncs();
        EXPECT_TRUE(data->Recalculate(true));
        return project;
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace

TEST_F(AseaParallelBuildTest, ManyThreadsGiveTheOneThreadDataBitForBit)
{
    const std::unique_ptr<CHSEAProject> one = Build(1);
    const std::unique_ptr<CHSEAProject> many = Build(0);
    ASSERT_TRUE(one && many);
    const CASEAModelData& reference = *one->GetASEAData();
    // The radiation CLFs are there, both ways, so the comparison below covers them.
    const CZoMatFunc* M = reference.GetEtaMatrix();
    ASSERT_NE(M, nullptr);
    int plateCavity = 0;
    for (int e = 0; e < M->GetCouplingCount(); ++e) {
        const QString row = M->GetRowSubsystem(M->GetCouplingRows()[e]);
        const QString col = M->GetColSubsystem(M->GetCouplingCols()[e]);
        plateCavity += row.endsWith(QLatin1String("-F")) != col.endsWith(QLatin1String("-F")) ? 1 : 0;
    }
    EXPECT_GT(plateCavity, 2 * 40);
    ExpectIdenticalTree(reference, *many->GetASEAData(), reference.GetName());
    EXPECT_TRUE(m_context.ui.messages.isEmpty()) << m_context.ui.messages.join('\n').toStdString();
}
