// The analytical update with the calculators: the trim sets' TLs are calculated on several
// templates at once and the line-junction CLFs on several threads. Every TL starts from the
// template as loaded, so the data is bit-equal on any number of threads.
#include "CalculatorTestSupport.h"
#include "GridBuildFixture.h"

#include "modify/CRevoModifyCalculators.h"
#include "modify/CTLCalc.h"

#include "element/CWorkerPool.h"
#include "element/CZoFunc.h"
#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "modeldb/CModelData.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ModifyTest;

namespace {

/// The TLs of a set and its maps, in that order (empty where one is missing).
std::vector<std::vector<double>> TLsOf(const CZoTrimMapSet& set)
{
    std::vector<std::vector<double>> out;
    for (const CMElement* tl : {set.GetTL(), set.GetTrimMap(0) ? set.GetTrimMap(0)->GetTL() : nullptr,
                                set.GetTrimMap(1) ? set.GetTrimMap(1)->GetTL() : nullptr}) {
        const auto* f = DynamicDowncast<CZoFunc>(tl);
        out.push_back(f ? f->GetValues() : std::vector<double>{});
    }
    return out;
}

class ParallelBuildTest : public GridBuildFixture<CTestRevoContext> {
protected:
    CRevoModifyCalculators m_calculators;
};

} // namespace

TEST_F(ParallelBuildTest, ManyThreadsGiveTheOneThreadDataBitForBit)
{
    // The templates of the other threads leave the numbering of data sets as one thread does.
    const int start = CZoData::GetCreationCount();
    const std::unique_ptr<CHSEAProject> one = Build(1);
    const int afterOne = CZoData::GetCreationCount();
    const std::unique_ptr<CHSEAProject> many = Build(0);
    ASSERT_TRUE(one && many);
    EXPECT_EQ(CZoData::GetCreationCount() - afterOne, afterOne - start);
    const CASEAModelData& reference = *one->GetASEAData();
    // Every trim set has its TLs, so the comparison below covers them.
    const CZoTrimDatabase* trims = reference.GetTrimDatabase();
    ASSERT_NE(trims, nullptr);
    ASSERT_GT(trims->GetTrimSetCount(), 8);
    for (int i = 0; i < trims->GetTrimSetCount(); ++i)
        for (const std::vector<double>& tl : TLsOf(*trims->GetTrimSet(i)))
            ASSERT_FALSE(tl.empty()) << trims->GetTrimSet(i)->GetName().toStdString();
    ExpectIdenticalTree(reference, *many->GetASEAData(), reference.GetName());
}

TEST_F(ParallelBuildTest, TrimSetTLDoesNotDependOnTheSetsCalculatedBefore)
{
    const std::unique_ptr<CHSEAProject> project = Build(1);
    ASSERT_TRUE(project);
    CASEAModelData& data = *project->GetASEAData();
    CZoTrimDatabase* trims = data.GetTrimDatabase();
    ASSERT_GT(trims->GetTrimSetCount(), 8);
    CZoTrimMapSet* last = trims->GetTrimSet(trims->GetTrimSetCount() - 1);
    // Last after every other set on one template, and alone on a template of its own.
    CTLCalc afterOthers(&data);
    for (int i = 0; i < trims->GetTrimSetCount(); ++i)
        ASSERT_TRUE(afterOthers.CalcTrimSetTL(trims->GetTrimSet(i), 1));
    const std::vector<std::vector<double>> shared = TLsOf(*last);
    CTLCalc alone(&data);
    ASSERT_TRUE(alone.CalcTrimSetTL(last, 1));
    EXPECT_EQ(TLsOf(*last), shared);
}
