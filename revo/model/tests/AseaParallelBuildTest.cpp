// The analytical update calculates the plate-cavity radiation CLFs on several threads and stores
// them afterwards in the pairs' order: the data must not depend on the number of threads, to the
// last bit.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "GridBuildFixture.h"

#include "element/CWorkerPool.h"
#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "modeldb/CModelData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace asea_test;

namespace {

using AseaParallelBuildTest = GridBuildFixture<TestContext>;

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
